// Opening a document file through its working copy.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/documentopenhooks.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/fileversionrule.h"
#include "document/migrations/kqrdocumentmigrations.h"
#include "document/upgrade/schemaupgrade.h"
#include "platform/busycursor.h"
#include "platform/programfolders.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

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

QString timeText(const QDateTime &time)
{
    return QLocale(QLocale::German).toString(time, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString timeText(const QString &path)
{
    return timeText(QFileInfo(path).lastModified());
}

QString &sampleProjectOverride()
{
    static QString path;
    return path;
}

// Beside a document we make names up to this much longer than its own: the hidden
// temporary copy of the working copy, ".<name>.workingcopy.save-XXXXXX.tmp".
constexpr int LongestAddedName = 29;

int longestDocumentName(const QString &folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return int(max > 0 ? max : 255) - LongestAddedName;
}

// A journal SQLite left beside the document goes with its copy, so SQLite rolls the copy
// back to the last whole transaction; the document itself is never written.
bool copyJournals(const QString &document, const QString &workingCopy, QString *error)
{
    const QStringList from = DatabaseCheck::journalFiles(document);
    const QStringList to = DatabaseCheck::journalFiles(workingCopy);
    for (int i = 0; i < 2; ++i) {
        if (!QFileInfo(from.at(i)).isFile())
            continue;
        QFile source(from.at(i));
        if (!source.copy(to.at(i))) {
            *error = source.errorString();
            return false;
        }
    }
    return true;
}

} // namespace

QString KQRDocument::sampleProjectPath()
{
    if (!sampleProjectOverride().isEmpty())
        return sampleProjectOverride();
    return ProgramFolders::folder(QStringLiteral("Projects")) + QStringLiteral("/Musterprojekt.wl2");
}

void KQRDocument::setSampleProjectPath(const QString &path)
{
    sampleProjectOverride() = path;
}

int KQRDocument::openDocument(const QString &path)
{
    if (state_valid)
        return 1;
    structure_extended = false;
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString native = QDir::toNativeSeparators(path);
    const QFileInfo pathInfo(path);
    if (!pathInfo.isFile()) {
        Prompter::critical(parent, tr("Dateifehler"), tr("Die Datei\n%1\nexistiert nicht.").arg(native));
        return 2;
    }
    const int nameLength = QFile::encodeName(pathInfo.fileName()).size();
    const int longestName = longestDocumentName(pathInfo.absolutePath());
    if (nameLength > longestName) {
        Prompter::warning(parent, tr("Datei öffnen"),
                          tr("Die Datei\n%1\nkann nicht geöffnet werden: ihr Name ist zu lang (%2 Bytes, "
                             "erlaubt sind höchstens %3 Bytes).\nBenennen Sie die Datei um.")
                              .arg(native)
                              .arg(nameLength)
                              .arg(longestName));
        return 1;
    }
    files_to_remove.clear();
    QString workingCopy = path + QStringLiteral(".workingcopy");
    OpenCursor cursor;

    // The marker counts only in the program's own sample project: set in any other file it
    // would make that file unsaveable.
    demo_project = false;
    if (pathInfo.canonicalFilePath() == QFileInfo(sampleProjectPath()).canonicalFilePath()) {
        const Probe demo = probeMeta(QStringLiteral("DEMOTEST"), path, KQRDocumentSchema::MetaDemoProject);
        demo_project = demo.hasValue && demo.value.toInt() == KQRDocumentSchema::DemoProjectMarker;
    }

    // Only one process works on a document: the working copy is locked while it is open.
    WorkingCopyLock::State lockState = working_copy_lock.lock(workingCopy);
    if (lockState == WorkingCopyLock::HeldByOtherHost) {
        // Whether the program there still runs cannot be found out from here: the user decides.
        const WorkingCopyLock::Holder holder = working_copy_lock.holder();
        cursor.restore();
        const auto answer = Prompter::question(
            parent, tr("Datei öffnen"),
            tr("Das Dokument\n%1\nist auf dem Computer \"%2\" geöffnet (Prozess %3, seit %4).\n\n"
               "Läuft Werkolog dort nicht mehr, etwa nach einem Absturz, können Sie die Sperre "
               "aufheben und das Dokument hier öffnen. Läuft es dort noch, gehen Änderungen verloren.\n\n"
               "Sperre aufheben und das Dokument öffnen?")
                .arg(native, holder.hostName)
                .arg(holder.pid)
                .arg(timeText(holder.since)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return 1;
        cursor.set();
        lockState = working_copy_lock.takeOver(workingCopy);
    }
    if (lockState == WorkingCopyLock::HeldByOtherProcess || lockState == WorkingCopyLock::HeldByOtherHost) {
        cursor.restore();
        Prompter::warning(
            parent, tr("Datei öffnen"),
            tr("Das Dokument\n%1\nist bereits in einem anderen Werkolog-Programmfenster geöffnet.\n"
               "Schließen Sie es dort, bevor Sie es hier öffnen.")
                .arg(native));
        return 1;
    }
    if (lockState == WorkingCopyLock::Error && !demo_project) {
        cursor.restore();
        Prompter::critical(
            parent, tr("Dateifehler"),
            tr("Das Dokument\n%1\nkann nicht geöffnet werden: im Ordner\n%2\nkann keine "
               "Arbeitskopie angelegt werden (%3).\nKopieren Sie das Dokument in einen Ordner, "
               "in dem Sie schreiben dürfen.")
                .arg(native, QDir::toNativeSeparators(pathInfo.absolutePath()),
                     working_copy_lock.errorText()));
        return 2;
    }
    if (lockState == WorkingCopyLock::Acquired) {
        // What a killed save or open left: nobody else works on the document now.
        for (const QString &target : {path, workingCopy, BackupRotation::backupName(path, 0)})
            DurableFile::removeLeftovers(target);
    }

    // A working copy nobody holds was left by a program that did not end normally. It may
    // hold unsaved work, or be older than the file: the user decides, we never take it silently.
    bool recovered = false;
    bool recoveredChanges = false;
    bool checked = false;
    if (lockState == WorkingCopyLock::Acquired && QFile::exists(workingCopy)) {
        QString damage;
        const bool whole = DatabaseCheck::settle(workingCopy, &damage);
        auto answer = QMessageBox::Yes;
        if (whole && DatabaseCheck::sameContent(workingCopy, path)) {
            // Nothing to lose either way: taken without a question.
        } else if (whole) {
            cursor.restore();
            answer = Prompter::question(
                parent, tr("Datei öffnen"),
                tr("Zum Dokument\n%1\nwurde eine Arbeitskopie mit nicht gespeicherten Änderungen gefunden "
                   "(Stand der Arbeitskopie: %2, Stand des Dokuments: %3).\n"
                   "Das Programm wurde vermutlich nicht regulär beendet.\n\n"
                   "Ja: mit der Arbeitskopie und ihren Änderungen weiterarbeiten\n"
                   "Nein: die Arbeitskopie verwerfen und das gespeicherte Dokument öffnen")
                    .arg(native, timeText(workingCopy), timeText(path)),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            recoveredChanges = true;
        } else {
            // A damaged copy is never taken up: it would be written over the document.
            cursor.restore();
            answer = Prompter::question(
                parent, tr("Datei öffnen"),
                tr("Zum Dokument\n%1\nwurde eine Arbeitskopie gefunden, die beschädigt ist:\n%2\n\n"
                   "Nein: die Arbeitskopie verwerfen und das gespeicherte Dokument öffnen\n"
                   "Abbrechen: nichts öffnen; die Arbeitskopie\n%3\nbleibt erhalten")
                    .arg(native, damage, QDir::toNativeSeparators(workingCopy)),
                QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
            if (answer == QMessageBox::Yes)
                answer = QMessageBox::Cancel;
        }
        if (answer == QMessageBox::Cancel) {
            working_copy_lock.unlock();
            return 1;
        }
        if (answer == QMessageBox::No) {
            // The copy's journals go with it: a new copy must never meet an old journal.
            QString error;
            if (!DatabaseCheck::removeJournals(workingCopy, &error) || !QFile::remove(workingCopy)) {
                if (error.isEmpty())
                    error = QFile(workingCopy).errorString();
                working_copy_lock.unlock();
                Prompter::critical(parent, tr("Dateifehler"),
                                   tr("Die Working Copy Datei konnte nicht erstellt werden.") +
                                       QStringLiteral("\n") + error);
                return 2;
            }
            recoveredChanges = false;
        }
        recovered = answer == QMessageBox::Yes;
        checked = recovered;
        cursor.set();
    }

    // Everything this open made is taken away again when it fails: the document file is
    // never touched, and no half-made working copy is left for a later open to pick up.
    bool madeWorkingCopy = false;
    auto abandon = [&]() {
        detachConnection();
        if (madeWorkingCopy) {
            QString ignored;
            DatabaseCheck::removeJournals(workingCopy, &ignored);
            QFile::remove(workingCopy);
        }
        working_copy_lock.unlock();
        cursor.restore();
    };

    if (!recovered) {
        QString error;
        QString temp;
        if (lockState == WorkingCopyLock::Acquired && DatabaseCheck::removeJournals(workingCopy, &error))
            temp = DurableFile::copyToTemporary(path, workingCopy, &error, false);
        if (!temp.isEmpty() && DurableFile::replace(temp, workingCopy, &error)) {
            madeWorkingCopy = true;
            if (!copyJournals(path, workingCopy, &error)) {
                abandon();
                Prompter::critical(parent, tr("Dateifehler"),
                                   tr("Die Working Copy Datei konnte nicht erstellt werden.") +
                                       QStringLiteral("\n") + error);
                return 2;
            }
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
                                   tr("Die Working Copy Datei konnte nicht erstellt werden.") +
                                       (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
                return 2;
            }
            madeWorkingCopy = true;
        }
        // The copy is as private as the document.
        QFile::setPermissions(workingCopy, QFile(path).permissions() | QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ReadUser | QFile::WriteUser);
    }

    QString damage;
    if (!checked && !DatabaseCheck::settle(workingCopy, &damage)) {
        abandon();
        Prompter::warning(
            nullptr, tr("Datenbankfehler"),
            tr("Die Datei\n%1\nist kein Werkolog-Dokument oder beschädigt:\n%2").arg(native, damage));
        return 2;
    }

    // The version rule holds for a recovered working copy too.
    const Probe version =
        probeMeta(QStringLiteral("VERSIONTEST"), workingCopy, KQRDocumentSchema::MetaFileVersion);
    if (!version.opened) {
        abandon();
        Prompter::warning(nullptr, tr("Datenbankfehler"), version.error);
        return 2;
    }
    if (version.hasValue && FileVersionRule::isNewer(version.value, KQRDocumentSchema::FileVersion)) {
        abandon();
        Prompter::warning(parent, tr("Datei öffnen"),
                          tr("Die Datei kann nicht geöffnet werden, da sie mit einer neueren Version der "
                             "Werkolog Software erstellt wurde."));
        return 1;
    }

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

    // A document is data: code that came with the file never runs on our writes.
    QStringList dropped;
    QString dropError;
    if (!DatabaseCheck::dropTriggersAndViews(db, &dropped, &dropError)) {
        abandon();
        Prompter::warning(nullptr, tr("Datenbankfehler"), dropError);
        return 2;
    }

    const TablesInfo tables = read_tables_info();
    for (const QString &table : {QStringLiteral("kqr"), QStringLiteral("meta"), QStringLiteral("entry_photo"),
                                 QStringLiteral("entry_scheduleddelivery")}) {
        if (!tables.contains(table)) {
            abandon();
            Prompter::warning(nullptr, tr("Datenbankfehler"), tr("Tabelle %1 fehlt").arg(table));
            return 2;
        }
    }
    if (!dropped.isEmpty()) {
        cursor.restore();
        Prompter::warning(
            parent, tr("Datei öffnen"),
            tr("Das Dokument\n%1\nenthielt Trigger oder Sichten, die nicht zu Werkolog gehören "
               "(%2). Sie wurden entfernt und werden nicht ausgeführt; beim Speichern entfallen "
               "sie auch in der Datei.")
                .arg(native, dropped.join(QStringLiteral(", "))));
        cursor.set();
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
        else
            Prompter::warning(nullptr, tr("Datenbankfehler"),
                              tr("Die Datei\n%1\nist kein vollständiges Werkolog-Dokument: eine benötigte "
                                 "Tabelle fehlt.")
                                  .arg(native));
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

    // Pictures whose rows an interrupted import never wrote: nothing can show them.
    dropUnreferencedImages();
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
    // Recovered work is unsaved work: quitting asks before it could be lost.
    if (recoveredChanges)
        doc_modified = true;
    cursor.restore();
    KQRDocumentMigrations::showUpgradeNotice(this);
    return 0;
}
