// Creating a new, untitled document in a temporary database.
#include "document/kqrdocument.h"
#include "document/lifecycle/wholenesscheck.h"

#include "document/completiondefaults.h"
#include "document/documenthost.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QFile>
#include <QSqlError>

// Builds a new document in a free temporary file: opens the connection, writes the schema and the
// starting rows in one transaction, then marks the document valid and new. Returns false if a
// document is already open or any step fails; each failure path closes the connection, deletes the
// temporary file and clears the working-copy path.
bool KQRDocument::createDocument()
{
    if (state_valid)
        return false;

    // Clears what a previous document left behind before anything can fail.
    forgetWholeness();
    files_to_remove.clear();
    demo_project = false;
    format_upgraded = false;
    structure_extended = false;

    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString path = findFreeTempFile();
    if (path.isEmpty()) {
        Prompter::critical(parent, tr("Datenbankfehler"),
                           tr("Im temporären Ordner kann keine Datenbank angelegt werden."));
        return false;
    }
    if (!openConnection(path)) {
        // The error is read before detachConnection releases the database.
        Prompter::critical(parent, tr("Datenbankfehler"), db.lastError().text());
        detachConnection();
        QFile::remove(path);
        filepath_working_copy.clear();
        return false;
    }

    // Nothing of the user's is in a new document yet: its first contents need no flush to
    // disk, which would only delay the start. Later edits are flushed as usual.
    const int flushMode = pauseFlushing();

    // Everything below goes into the file together or not at all.
    beginTransaction();
    QString error;
    // Shows the message, rolls back, closes the connection and deletes the file, then returns
    // false, so each step below can return fail(...) directly.
    const auto fail = [&](const QString &detail) {
        QString text = tr("Datenbank-Initialisierung fehlgeschlagen.");
        if (!detail.isEmpty())
            text += QLatin1Char('\n') + detail;
        Prompter::critical(parent, tr("interner Fehler"), text);
        rollbackTransaction();
        detachConnection();
        QFile::remove(path);
        filepath_working_copy.clear();
        return false;
    };
    const auto modelError = [](KQRSqlTableModel *model) { return model->lastError().text(); };

    // The schema runs inside its own begin and end pair, within the transaction begun above.
    if (!runSchema(&error))
        return fail(error);

    // The models are set up only once the schema's tables exist.
    initModels();
    file_version = KQRDocumentSchema::FileVersion;

    if (modelMeta()->appendRow({{QStringLiteral("key"), KQRDocumentSchema::MetaFileVersion},
                                {QStringLiteral("value"), KQRDocumentSchema::FileVersion}}) < 0)
        return fail(modelError(modelMeta()));
    const QString empty = QStringLiteral("");
    // The project row gets id 1, a null logo image and an entry counter of 0.
    const QHash<QString, QVariant> project{
        {QStringLiteral("id"), 1},
        {QStringLiteral("name"), tr("Neues Werkolog")},
        {QStringLiteral("logo_image_id"), QVariant(QVariant::Int)},
        {QStringLiteral("logo_align"), 2},
        {QStringLiteral("headline_left"), tr("Neues Werkolog")},
        {QStringLiteral("headline_center"), empty},
        {QStringLiteral("headline_right"), empty},
        {QStringLiteral("footer_left"), tr("Quelmar")},
        {QStringLiteral("footer_center"), tr("Werkolog")},
        {QStringLiteral("footer_right"), tr("www.quelmar.de")},
        {QStringLiteral("createdate"), Clock::today()},
        {QStringLiteral("entrycounter"), 0},
        {QStringLiteral("email_subject"), empty},
        {QStringLiteral("email_body"), empty},
        {QStringLiteral("display_empty_categories"), false},
    };
    if (modelKqr()->appendRow(project) < 0)
        return fail(modelError(modelKqr()));
    // The rows are appended first and submitted afterwards, the meta row before the project row.
    if (!modelMeta()->submitAll())
        return fail(modelError(modelMeta()));
    if (!modelKqr()->submitAll())
        return fail(modelError(modelKqr()));

    // Three default companies, each appended and then submitted together.
    for (const QString &type : {tr("Bauherr"), tr("Bauleitung"), tr("Architekt")})
        if (appendCompany1(type) < 0)
            return fail(modelError(modelCompany1()));
    if (!modelCompany1()->submitAll())
        return fail(modelError(modelCompany1()));

    // A new document starts with one report.
    if (appendEntry() < 0)
        return fail(modelError(modelEntryAll()));
    if (!modelEntryAll()->submitAll())
        return fail(modelError(modelEntryAll()));

    if (!endTransaction()) {
        error = db.lastError().text();
        // The levels are closed already; only the connection and the file remain to go.
        Prompter::critical(parent, tr("interner Fehler"),
                           tr("Datenbank-Initialisierung fehlgeschlagen.") + QLatin1Char('\n') + error);
        detachConnection();
        QFile::remove(path);
        filepath_working_copy.clear();
        return false;
    }

    // The flush mode is restored only on success; the failure paths close the connection instead.
    resumeFlushing(flushMode);

    // These are set only after the commit, so a failed create leaves state_valid false and the
    // next create can open a connection again.
    state_valid = true;
    state_new = true;
    filepath.clear();
    filepath_working_copy = path;
    emit documentOpened(this);

    CompletionDefaults::writeMissing();
    // Cleared last, after everything else, so the new document starts out unmodified.
    doc_modified = false;
    return true;
}
