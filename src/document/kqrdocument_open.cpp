// Opening a document file through its working copy.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/lifecycle/documentopenhooks.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/fileversionrule.h"
#include "document/migrations/kqrdocumentmigrations.h"
#include "document/upgrade/schemaupgrade.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// The wait cursor of the open: shown while it works, taken away before every message
// and on every way out.
class OpenCursor
{
public:
    OpenCursor() { set(); }
    ~OpenCursor() { restore(); }
    void set()
    {
        if (!m_shown)
            BusyCursor::set();
        m_shown = true;
    }
    void restore()
    {
        if (m_shown)
            BusyCursor::restore();
        m_shown = false;
    }

private:
    bool m_shown = false;
};

struct Probe {
    bool opened = false;
    QString error;
    bool hasValue = false;
    QString value;
};

// Reads one meta value from a file on a read-only connection of its own, so probing never
// changes the file. Query errors count as "no value".
Probe probeMeta(const QString &connection, const QString &file, const QString &key)
{
    Probe probe;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        probe.opened = db.open();
        if (!probe.opened) {
            probe.error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
            query.bindValue(QStringLiteral(":key"), key);
            if (query.exec() && query.next()) {
                probe.hasValue = true;
                probe.value = query.value(0).toString();
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return probe;
}

QString timeText(const QString &path)
{
    return QLocale(QLocale::German)
        .toString(QFileInfo(path).lastModified(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

int KQRDocument::openDocument(const QString &path)
{
    if (state_valid)
        return 1;
    structure_extended = false;
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString native = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        Prompter::critical(parent, tr("Dateifehler"), tr("Die Datei\n%1\nexistiert nicht.").arg(native));
        return 2;
    }
    files_to_remove.clear();
    QString workingCopy = path + QStringLiteral(".workingcopy");
    OpenCursor cursor;

    demo_project = false;
    const Probe demo = probeMeta(QStringLiteral("DEMOTEST"), path, KQRDocumentSchema::MetaDemoProject);
    if (!demo.opened) {
        cursor.restore();
        Prompter::warning(nullptr, tr("Datenbankfehler"), demo.error);
        return 2;
    }
    demo_project = demo.hasValue && demo.value.toInt() == KQRDocumentSchema::DemoProjectMarker;

    // Only one process works on a document: the working copy is locked while it is open.
    WorkingCopyLock::State lockState = working_copy_lock.lock(workingCopy);
    if (lockState == WorkingCopyLock::HeldByOtherProcess) {
        cursor.restore();
        Prompter::warning(
            parent, tr("Datei öffnen"),
            tr("Das Dokument\n%1\nist bereits in einem anderen Werkolog-Programmfenster geöffnet.\n"
               "Schließen Sie es dort, bevor Sie es hier öffnen.")
                .arg(native));
        return 1;
    }

    // A working copy nobody holds was left by a program that did not end normally. It may
    // hold unsaved work, or be older than the file: the user decides, we never take it silently.
    bool recovered = false;
    if (lockState == WorkingCopyLock::Acquired && QFile::exists(workingCopy)) {
        cursor.restore();
        const auto answer = Prompter::question(
            parent, tr("Datei öffnen"),
            tr("Zum Dokument\n%1\nwurde eine Arbeitskopie mit nicht gespeicherten Änderungen gefunden "
               "(Stand der Arbeitskopie: %2, Stand des Dokuments: %3).\n"
               "Das Programm wurde vermutlich nicht regulär beendet.\n\n"
               "Ja: mit der Arbeitskopie und ihren Änderungen weiterarbeiten\n"
               "Nein: die Arbeitskopie verwerfen und das gespeicherte Dokument öffnen")
                .arg(native, timeText(workingCopy), timeText(path)),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel) {
            working_copy_lock.unlock();
            return 1;
        }
        if (answer == QMessageBox::No && !QFile::remove(workingCopy)) {
            working_copy_lock.unlock();
            Prompter::critical(parent, tr("Dateifehler"),
                               tr("Die Working Copy Datei konnte nicht erstellt werden."));
            return 2;
        }
        recovered = answer == QMessageBox::Yes;
        cursor.set();
    }

    // The version rule holds for a recovered working copy too.
    const Probe version = probeMeta(QStringLiteral("VERSIONTEST"), recovered ? workingCopy : path,
                                    KQRDocumentSchema::MetaFileVersion);
    if (!version.opened) {
        working_copy_lock.unlock();
        cursor.restore();
        Prompter::warning(nullptr, tr("Datenbankfehler"), version.error);
        return 2;
    }
    if (version.hasValue && FileVersionRule::isNewer(version.value, KQRDocumentSchema::FileVersion)) {
        working_copy_lock.unlock();
        cursor.restore();
        Prompter::warning(parent, tr("Datei öffnen"),
                          tr("Die Datei kann nicht geöffnet werden, da sie mit einer neueren Version der "
                             "Werkolog Software erstellt wurde."));
        return 1;
    }

    // Everything this open made is taken away again when it fails: the document file is
    // never touched, and no half-made working copy is left for a later open to pick up.
    bool madeWorkingCopy = false;
    auto abandon = [&]() {
        detachConnection();
        if (madeWorkingCopy)
            QFile::remove(workingCopy);
        working_copy_lock.unlock();
        cursor.restore();
    };

    if (!recovered) {
        QString error;
        QString temp;
        if (lockState == WorkingCopyLock::Acquired)
            temp = DurableFile::copyToTemporary(path, workingCopy, &error, false);
        if (!temp.isEmpty() && DurableFile::replace(temp, workingCopy, &error)) {
            madeWorkingCopy = true;
        } else {
            if (!temp.isEmpty())
                QFile::remove(temp);
            working_copy_lock.unlock();
            bool made = false;
            if (demo_project) {
                // The sample project may lie in a folder we cannot write to.
                workingCopy = getFreeTempFile(QStringLiteral("wl2"));
                made = !workingCopy.isEmpty() && QFile::remove(workingCopy) &&
                       QFile::copy(path, workingCopy) &&
                       working_copy_lock.lock(workingCopy) == WorkingCopyLock::Acquired;
            }
            if (!made) {
                cursor.restore();
                Prompter::critical(parent, tr("Dateifehler"),
                                   tr("Die Working Copy Datei konnte nicht erstellt werden."));
                return 2;
            }
            madeWorkingCopy = true;
        }
    }

    const QFileInfo copyInfo(workingCopy);
    if (!copyInfo.isWritable() || !copyInfo.isReadable())
        QFile::setPermissions(workingCopy,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    if (!QFileInfo(path).isWritable() && !demo_project) {
        cursor.restore();
        Prompter::warning(parent, tr("Datei-Warnung"),
                          tr("Sie haben keine Schreibrechte für die Datei %1.\nWenn Sie die Datei speichern "
                             "wollen, können Sie dies nur unter einem anderen Namen oder in einen anderen "
                             "Ordner.\nWählen Sie hierzu im Menü 'Datei' den Menüpunkt 'Speichern unter'.")
                              .arg(native));
        cursor.set();
    }

    if (!openConnection(workingCopy)) {
        const QString error = db.lastError().text();
        abandon();
        Prompter::warning(nullptr, tr("Datenbankfehler"), error);
        return 2;
    }

    const TablesInfo tables = read_tables_info();
    for (const QString &table :
         {QStringLiteral("kqr"), QStringLiteral("entry_photo"), QStringLiteral("entry_scheduleddelivery")}) {
        if (!tables.contains(table)) {
            abandon();
            Prompter::warning(nullptr, tr("Datenbankfehler"), tr("Tabelle %1 fehlt").arg(table));
            return 2;
        }
    }

    // The upgrade object keeps a handle on the connection; it must be gone before the
    // connection may be closed.
    format_upgraded = false;
    SchemaUpgrade::Result upgraded;
    QString upgradeError;
    bool extended = false;
    bool photoLinksAdded = false;
    {
        SchemaUpgrade upgrade(db);
        upgraded = upgrade.run(tables);
        upgradeError = upgrade.errorText();
        format_upgraded = upgrade.formatUpgraded();
        extended = upgrade.structureExtended();
        photoLinksAdded = upgrade.photoLinksAdded();
    }
    if (upgraded != SchemaUpgrade::Succeeded) {
        format_upgraded = false;
        abandon();
        if (upgraded == SchemaUpgrade::SqlError)
            Prompter::warning(nullptr, QStringLiteral("SQL Error"), upgradeError);
        return 2;
    }
    if (extended) {
        structure_extended = true;
        cursor.restore();
        Prompter::warning(
            parent, SchemaUpgrade::closingWarningTitle(),
            SchemaUpgrade::closingWarningText(DocumentHost::instance()->isInSyncFilelist(path)));
        cursor.set();
    }

    createModels();
    state_valid = true;
    state_new = false;
    filepath = path;
    filepath_working_copy = workingCopy;
    temp_directory = createTempDirectory();
    getFileVersion();
    emit documentOpened(this);
    doc_modified = false;

    DocumentOpenHooks::runMigrations(this, photoLinksAdded);
    cursor.restore();
    KQRDocumentMigrations::showUpgradeNotice(this);
    return 0;
}
