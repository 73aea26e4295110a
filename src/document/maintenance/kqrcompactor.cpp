#include "document/maintenance/kqrcompactor.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/maintenance/filesizetext.h"
#include "platform/busycursor.h"
#include "platform/offthread.h"
#include "platform/prompter.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

namespace
{
QString title()
{
    return KQRCompactor::tr("Datenbank bereinigen");
}

// The wait cursor while the command works; taken away on every way out.
class CompactCursor
{
public:
    ~CompactCursor() { restore(); }
    void set()
    {
        if (!shown)
            BusyCursor::set();
        shown = true;
    }
    void restore()
    {
        if (shown)
            BusyCursor::restore();
        shown = false;
    }

private:
    bool shown = false;
};
} // namespace

KQRCompactor::KQRCompactor(KQRDocument *document) : document(document)
{
}

void KQRCompactor::showProgress(const QString &text)
{
    progress = Prompter::instance()->showNotice(DocumentHost::instance()->messageParent(), title(), text);
    QCoreApplication::processEvents();
}

void KQRCompactor::hideProgress()
{
    if (!progress)
        return;
    progress.reset();
    QCoreApplication::processEvents();
}

void KQRCompactor::pause()
{
    if (pauseMilliseconds <= 0)
        return;
    // Events keep being handled (painting, the window manager's pings); input waits.
    QEventLoop loop;
    QTimer::singleShot(pauseMilliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool KQRCompactor::vacuum(QString *error)
{
    // What the window still has to do from before (the calendar reading the days again after a
    // report's day was committed) runs now, while the connection is free for it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!document->isStateValid()) {
        *error = tr("Das Dokument wurde geschlossen.");
        return false;
    }
    QSqlDatabase db = *KQRDocument::database();
    sqlite3 *connection = TrackedDatabase::handle(db);
    // Qt's driver opens the connection without SQLite's lock of it, so nothing of the window may
    // use it while the rebuild runs on another thread. The report indexes made behind the window
    // would: they are made first, or the rebuild holds the window.
    document->finishIndexes();
    if (!connection || !sqlite3_threadsafe() || document->indexesPending()) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("VACUUM")))
            return true;
        *error = query.lastError().text();
        return false;
    }
    // Rewriting a diary of years takes many seconds: it runs on a thread of its own while the
    // window goes on painting, its input waiting as during the pause.
    int result = SQLITE_OK;
    QString message;
    OffThread::runWhileWindowPaints([&] {
        char *text = nullptr;
        result = sqlite3_exec(connection, "VACUUM", nullptr, nullptr, &text);
        if (text) {
            message = QString::fromUtf8(text);
            sqlite3_free(text);
        }
    });
    if (result == SQLITE_OK)
        return true;
    *error = message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(result)) : message;
    return false;
}

int KQRCompactor::removeObsoleteImages()
{
    KQRSqlTableModel *meta = document->modelMeta();
    if (!meta)
        return 1;
    meta->fetch_all();
    for (int row = 0; row < meta->rowCount(); ++row) {
        if (meta->data(row, QStringLiteral("key"), Qt::EditRole).toString() ==
                KQRDocumentSchema::MetaImageDeletion &&
            meta->data(row, QStringLiteral("value"), Qt::EditRole).toString() == QLatin1String("done"))
            return 0;
    }

    QWidget *parent = DocumentHost::instance()->messageParent();
    QSqlDatabase db = *KQRDocument::database();
    QSet<int> used;
    QSqlQuery logos(db);
    if (!logos.exec(QStringLiteral("SELECT logo_image_id, logo2_image_id FROM kqr"))) {
        Prompter::warning(parent, QStringLiteral("SQL Error"), logos.lastError().text());
        return 1;
    }
    while (logos.next()) {
        for (int column : {0, 1}) {
            const int id = logos.value(column).toInt();
            if (id > 0)
                used.insert(id);
        }
    }
    QSqlQuery photos(db);
    if (!photos.exec(QStringLiteral("SELECT photo_image_id FROM entry_photo"))) {
        Prompter::warning(parent, QStringLiteral("SQL Error"), photos.lastError().text());
        return 1;
    }
    while (photos.next())
        used.insert(photos.value(0).toInt());

    // A row that cannot go stays; the rest is still worth removing.
    for (int id : document->getImageIds()) {
        if (!used.contains(id))
            document->deleteImage(id);
    }

    QSqlQuery marker(db);
    if (!marker.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ( 'imageDeletion', 'done' )")))
        Prompter::warning(nullptr, QStringLiteral("SQL Error"), marker.lastError().text());
    return 0;
}

bool KQRCompactor::run()
{
    if (!document || !document->isStateValid())
        return false;
    DocumentHost *host = DocumentHost::instance();
    QWidget *parent = host->messageParent();
    if (document->isDemoProject()) {
        Prompter::warning(parent, title(),
                          tr("Eine Bereinigung der Datenbank ist für das Musterprojekt nicht möglich."));
        return false;
    }
    if (Prompter::instance()->choose(Prompter::Information, parent, title(),
                                     tr(" Verringern der Datenbankgröße durch Bereinigung der "
                                        "Datenbank\n\nBestimmte Datenbankvorgänge, wie "
                                        "z.B. das Löschen von Daten, führen zur Fragmentierung der "
                                        "Datenbank-Datei.\nDurch das Bereinigen der "
                                        "Datenbank werden die Tabellendaten zusammenhängend angeordnet und "
                                        "die Datenbankdatei-Struktur wird "
                                        "neu organisiert.\nDieser Vorgang kann, insbesondere nach dem "
                                        "Löschen von Fotos, zu einer z.T. "
                                        "erheblichen Reduzierung der Dateigröße führen.\n"),
                                     QString(), {tr("Datenbank bereinigen"), tr("Abbrechen")}, 0) != 0)
        return false;

    CompactCursor cursor;
    // The notice goes on every way out.
    struct ProgressGuard {
        KQRCompactor *self;
        ~ProgressGuard() { self->hideProgress(); }
    } progressGuard{this};

    if (doc_modified) {
        if (Prompter::instance()->choose(
                Prompter::Question, parent, title(),
                tr("Das Dokument wurde geändert.\nVor dem Bereinigen der Datenbank werden die Änderungen "
                   "gespeichert.\n"),
                QString(), {tr("Speichern und Bereinigen der Datenbank"), tr("Abbrechen")}, 0) != 0)
            return false;
        cursor.set();
        showProgress(
            tr("Die Datenbank wird jetzt bereinigt.\nDieser Vorgang kann für größere Datenbanken einige "
               "Minuten dauern\n\nUnterbrechen Sie diesen Vorgang nicht und schalten Sie den Computer "
               "nicht aus.\n"));
        pause();
        host->askForSubmit();
        const int saved = document->saveDocument();
        if (saved == 2)
            Prompter::critical(
                parent, title(),
                tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!\nDie Datenbank konnte "
                   "nicht bereinigt werden.\n"));
        if (saved != 0)
            return false;
        doc_modified = false;
    } else {
        cursor.set();
        showProgress(
            tr("Die Datenbank wird jetzt bereinigt.\nDieser Vorgang kann für größere Datenbanken mehrere "
               "Minuten dauern.\n\nUnterbrechen Sie diesen Vorgang nicht und schalten Sie den Computer "
               "nicht aus.\n"));
        pause();
        // A photo row still pending in the editor must not lose its image to the cleanup.
        host->askForSubmit();
        // Their answers would come while the rebuild uses the connection, and damage found then
        // closes the document under it. A save, as in the branch above, waits for them itself.
        QString damage;
        if (!document->awaitOpenWork(&damage)) {
            Prompter::critical(parent, title(),
                               damage + QStringLiteral("\n") +
                                   tr("Die Datenbank konnte nicht bereinigt werden."));
            return false;
        }
    }

    const FileSizeText before(QFileInfo(document->getFilepath()).size());
    const QString sqlFailure = tr("Aufgrund eines SQL-Fehlers konnte die Datenbank nicht bereinigt werden.");
    if (removeObsoleteImages() == 1) {
        Prompter::critical(parent, title(), sqlFailure);
        return false;
    }
    document->readAllModelRows();
    QString vacuumError;
    if (!vacuum(&vacuumError)) {
        hideProgress();
        Prompter::warning(nullptr, QStringLiteral("SQL Error"), vacuumError);
        Prompter::critical(parent, title(), sqlFailure);
        return false;
    }

    cursor.restore();
    const int saved = document->saveDocument();
    hideProgress();
    if (saved == 2)
        Prompter::critical(parent, title(),
                           tr("Beim Speichern der bereinigten Datenbank ist ein Fehler aufgetreten!"));
    if (saved != 0)
        return false;

    const FileSizeText after(QFileInfo(document->getFilepath()).size());
    const QString done = tr("Die Datenbank wurde erfolgreich bereinigt.\n");
    if (FileSizeText::isReduction(before, after))
        Prompter::information(
            parent, title(),
            tr("Die Datenbank wurde erfolgreich bereinigt.\nDie Dateigröße wurde von %1 auf %2 "
               "reduziert.")
                .arg(before.text(), after.text()));
    else
        Prompter::information(parent, title(), done);
    return true;
}
