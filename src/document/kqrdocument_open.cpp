// Opening a document file through its working copy.
#include "document/documenthost.h"
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/lifecycle/documentopenhooks.h"
#include "document/lifecycle/documentpreread.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/fileversionrule.h"
#include "document/lifecycle/leftoverworkingcopy.h"
#include "document/lifecycle/preparedopen.h"
#include "document/lifecycle/workingcopyfill.h"
#include "document/migrations/kqrdocumentmigrations.h"
#include "document/models/reportindexes.h"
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
    // With the schema asked for: its tables and indexes, or why it could not be read.
    bool schemaRead = false;
    QString schemaError;
    QStringList tables;
    QStringList indexes;
};

// Reads one meta value from a file on a read-only connection of its own, so probing never
// changes the file, and with withSchema the names of its tables and indexes on the same
// connection. Query errors of the meta value count as "no value".
Probe probeMeta(const QString &connection, const QString &file, const QString &key, bool withSchema = false)
{
    Probe probe;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        probe.opened = db.open();
        if (!probe.opened) {
            const QString text = DatabaseCheck::inWords(db.lastError().databaseText());
            probe.error = text.isEmpty() ? db.lastError().text() : text;
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            // A view in place of the table would run the file's own SQL: no value then.
            const bool tablesOnly = !DatabaseCheck::holdsViews(TrackedDatabase::handle(db));
            query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
            query.bindValue(QStringLiteral(":key"), key);
            if (tablesOnly && query.exec() && query.next()) {
                probe.hasValue = true;
                probe.value = query.value(0).toString();
            }
            query.finish();
            if (withSchema)
                probe.schemaRead =
                    DatabaseCheck::tableNames(db, &probe.tables, &probe.schemaError, &probe.indexes);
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

// A new working copy at target made from source (the document, or a working copy left in a
// folder we cannot write to), with the journals SQLite left beside source.
bool copyWithJournals(const QString &source, const QString &target, QString *error)
{
    if (!DatabaseCheck::removeJournals(target, error))
        return false;
    // Neither the copy nor its name is flushed: until the first write, which SQLite flushes with
    // the folder, a copy lost in a crash is made again from the document.
    const QString temp = DurableFile::copyToTemporary(source, target, error, false);
    if (temp.isEmpty())
        return false;
    if (!DurableFile::replace(temp, target, error, false)) {
        QFile::remove(temp);
        return false;
    }
    return copyJournals(source, target, error);
}

// A file large enough to be checked while it opens, whose working copy holds the same bytes
// (no journal beside it, not written while it was copied) and, in rollback-journal mode, needs
// nothing rolled back.
bool checkWhileOpen(const QString &path, qint64 size)
{
    return size >= WholenessCheck::CheckedWhileOpenFrom && DatabaseCheck::inRollbackJournalMode(path);
}

bool journalBeside(const QString &document)
{
    for (const QString &journal : DatabaseCheck::journalFiles(document))
        if (QFileInfo::exists(journal))
            return true;
    return false;
}

void removeWithJournals(const QString &path)
{
    QString ignored;
    DatabaseCheck::removeJournals(path, &ignored);
    QFile::remove(path);
}

void cannotMakeWorkingCopy(QWidget *parent, const QString &error)
{
    Prompter::critical(parent, KQRDocument::tr("Dateifehler"),
                       KQRDocument::tr("Die Working Copy Datei konnte nicht erstellt werden.") +
                           (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
}

enum class LeftoverDecision { Take, TakeWithChanges, Fresh, Cancel, Fail };

// A working copy nobody holds was left by a program that did not end normally. It may hold
// unsaved work, or be older than the file: the user decides, we never take it silently.
// candidate is the copy itself, or a copy of it where the folder refuses writes (relocated);
// there nothing beside the document is changed.
LeftoverDecision decideAboutLeftover(QWidget *parent, const QString &path, const QString &candidate,
                                     bool relocated, OpenCursor &cursor)
{
    const QString besideCopy = path + QStringLiteral(".workingcopy");
    const QString native = QDir::toNativeSeparators(path);
    // A copy the user chose to keep a moment ago (the synchronisation asked) was looked at then.
    const bool agreed = !relocated && LeftoverWorkingCopy::isAgreed(besideCopy);
    QString reason;
    const LeftoverWorkingCopy::Kind kind =
        agreed ? LeftoverWorkingCopy::UnsavedWork : LeftoverWorkingCopy::inspect(candidate, path, &reason);
    cursor.restore();
    const QString discardLine =
        relocated ? KQRDocument::tr(
                        "Nein: das gespeicherte Dokument öffnen (die Arbeitskopie bleibt im Ordner liegen)")
                  : KQRDocument::tr("Nein: die Arbeitskopie verwerfen und das gespeicherte Dokument öffnen");
    QString error;
    auto cannotMake = [&]() {
        cannotMakeWorkingCopy(parent, error);
        return LeftoverDecision::Fail;
    };
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    switch (kind) {
    case LeftoverWorkingCopy::SameAsDocument:
        // Nothing to lose either way: taken without a question.
        return LeftoverDecision::Take;
    case LeftoverWorkingCopy::NoDiary: {
        // Holds no work: said, kept under another name, and the document opens.
        QString aside;
        if (!relocated) {
            aside = LeftoverWorkingCopy::moveAside(besideCopy, &error);
            if (aside.isEmpty())
                return cannotMake();
        }
        Prompter::information(
            parent, KQRDocument::tr("Datei öffnen"),
            KQRDocument::tr("Zum Dokument\n%1\nwurde eine Arbeitskopie gefunden, die keine Daten eines "
                            "Werkolog-Dokuments enthält (%2). Sie enthält keine Änderungen, die verloren "
                            "gehen könnten.\n\n")
                    .arg(native, reason) +
                (relocated
                     ? KQRDocument::tr("Sie bleibt unverändert unter\n%1\nliegen.")
                           .arg(QDir::toNativeSeparators(besideCopy))
                     : KQRDocument::tr("Sie wurde umbenannt in\n%1").arg(QDir::toNativeSeparators(aside))) +
                KQRDocument::tr("\n\nDas gespeicherte Dokument wird geöffnet."));
        return LeftoverDecision::Fresh;
    }
    case LeftoverWorkingCopy::UnsavedWork:
        if (agreed)
            return LeftoverDecision::TakeWithChanges;
        answer = Prompter::question(
            parent, KQRDocument::tr("Datei öffnen"),
            KQRDocument::tr("Zum Dokument\n%1\nwurde eine Arbeitskopie mit nicht gespeicherten Änderungen "
                            "gefunden (Stand der Arbeitskopie: %2, Stand des Dokuments: %3).\n"
                            "Das Programm wurde vermutlich nicht regulär beendet.\n\n"
                            "Ja: mit der Arbeitskopie und ihren Änderungen weiterarbeiten\n")
                    .arg(native, timeText(besideCopy), timeText(path)) +
                discardLine,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        break;
    case LeftoverWorkingCopy::Damaged:
        // A damaged copy is never taken up: it would be written over the document.
        answer = Prompter::question(
            parent, KQRDocument::tr("Datei öffnen"),
            KQRDocument::tr("Zum Dokument\n%1\nwurde eine Arbeitskopie gefunden, die beschädigt ist:\n%2\n\n")
                    .arg(native, reason) +
                discardLine +
                KQRDocument::tr("\nAbbrechen: nichts öffnen; die Arbeitskopie\n%1\nbleibt erhalten")
                    .arg(QDir::toNativeSeparators(besideCopy)),
            QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Yes)
            answer = QMessageBox::Cancel;
        break;
    }
    if (answer == QMessageBox::Yes)
        return LeftoverDecision::TakeWithChanges;
    if (answer != QMessageBox::No)
        return LeftoverDecision::Cancel;
    // The user's word: the copy goes, with its journals.
    if (!relocated && !LeftoverWorkingCopy::discard(besideCopy, &error))
        return cannotMake();
    return LeftoverDecision::Fresh;
}

} // namespace

PreparedOpen::~PreparedOpen()
{
    if (taken)
        return;
    // A copy still under way takes its name at its end: only then can the name be taken away.
    if (fill)
        fill->wait();
    if (madeWorkingCopy)
        removeWithJournals(workingCopy);
    lock.unlock();
}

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
    int result = 2;
    std::unique_ptr<PreparedOpen> prepared = prepareOpen(path, &result);
    return prepared ? finishOpen(std::move(prepared)) : result;
}

std::unique_ptr<PreparedOpen> KQRDocument::prepareOpen(const QString &path, int *result)
{
    *result = 2;
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString native = QDir::toNativeSeparators(path);
    const QFileInfo pathInfo(path);
    if (!pathInfo.isFile()) {
        Prompter::critical(parent, tr("Dateifehler"), tr("Die Datei\n%1\nexistiert nicht.").arg(native));
        return nullptr;
    }
    const int nameLength = QFile::encodeName(pathInfo.fileName()).size();
    const int longestName = DurableFile::longestDocumentName(pathInfo.absolutePath());
    if (nameLength > longestName) {
        Prompter::warning(parent, tr("Datei öffnen"),
                          tr("Die Datei\n%1\nkann nicht geöffnet werden: ihr Name ist zu lang (%2 Bytes, "
                             "erlaubt sind höchstens %3 Bytes).\nBenennen Sie die Datei um.")
                              .arg(native)
                              .arg(nameLength)
                              .arg(longestName));
        *result = 1;
        return nullptr;
    }
    const FileIdentity before = FileIdentity::of(path);
    // A journal beside the document makes the copy differ from it once SQLite rolls it back.
    bool withJournal = journalBeside(path);
    // What the open asks of the file is read from the document while it is locked and copied;
    // it counts where the copy holds the same bytes. Begun first, it is read by when the open
    // asks for it. A refused open stops it.
    std::unique_ptr<DocumentPreRead> preRead;
    // A small file's damage check, reading the document while it is copied; its answer counts
    // as the working copy's where the copy holds the same bytes.
    std::unique_ptr<WholenessCheck> checkBeside;
    if (!withJournal && before.isValid()) {
        preRead = std::make_unique<DocumentPreRead>(path, KQRDocumentSchema::MetaFileVersion);
        // A read-only connection to a file in write-ahead mode would make its shared-memory
        // file beside the document.
        if (before.size < WholenessCheck::CheckedWhileOpenFrom && DatabaseCheck::inRollbackJournalMode(path))
            checkBeside = std::make_unique<WholenessCheck>(path, before, std::function<void()>(),
                                                           WholenessCheck::Awaited);
    }

    auto prepared = std::make_unique<PreparedOpen>();
    prepared->path = path;
    const QString besideCopy = path + QStringLiteral(".workingcopy");
    OpenCursor cursor;

    // The marker counts only in the program's own sample project: set in any other file it
    // would make that file unsaveable.
    // Known by device and inode, under any name it is opened by.
    const FileIdentity sample = FileIdentity::of(sampleProjectPath());
    if (before.isValid() && sample.isValid() && before.device == sample.device &&
        before.inode == sample.inode) {
        const Probe demo = probeMeta(QStringLiteral("DEMOTEST"), path, KQRDocumentSchema::MetaDemoProject);
        prepared->demoProject = demo.hasValue && demo.value.toInt() == KQRDocumentSchema::DemoProjectMarker;
    }

    // Only one process works on a document: the working copy is locked while it is open.
    WorkingCopyLock &lock = prepared->lock;
    WorkingCopyLock::State lockState = lock.lock(besideCopy);
    if (lockState == WorkingCopyLock::HeldByOtherHost) {
        // Whether the program there still runs cannot be found out from here: the user decides.
        const WorkingCopyLock::Holder holder = lock.holder();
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
        if (answer != QMessageBox::Yes) {
            *result = 1;
            return nullptr;
        }
        cursor.set();
        lockState = lock.takeOver(besideCopy);
    }
    // The lock is taken by the name the document was opened under; through a symbolic link it
    // is taken under the real name too, or two programs would each save over the other's work.
    const auto heldElsewhere = [](WorkingCopyLock::State state) {
        return state == WorkingCopyLock::HeldByOtherProcess || state == WorkingCopyLock::HeldByOtherHost;
    };
    const QString realPath = pathInfo.canonicalFilePath();
    const bool linked = !realPath.isEmpty() && realPath != QDir::cleanPath(pathInfo.absoluteFilePath());
    if (heldElsewhere(lockState) ||
        (lockState != WorkingCopyLock::Error && linked &&
         heldElsewhere(prepared->realNameLock.lock(realPath + QStringLiteral(".workingcopy"))))) {
        lock.unlock();
        cursor.restore();
        Prompter::warning(
            parent, tr("Datei öffnen"),
            tr("Das Dokument\n%1\nist bereits in einem anderen Werkolog-Programmfenster geöffnet.\n"
               "Schließen Sie es dort, bevor Sie es hier öffnen.")
                .arg(native));
        *result = 1;
        return nullptr;
    }
    if (lockState == WorkingCopyLock::Error) {
        cursor.restore();
        Prompter::critical(
            parent, tr("Dateifehler"),
            tr("Das Dokument\n%1\nkann nicht geöffnet werden: die Arbeitskopie im Ordner\n%2\n"
               "kann nicht gesperrt werden (%3).")
                .arg(native, QDir::toNativeSeparators(pathInfo.absolutePath()), lock.errorText()));
        return nullptr;
    }
    // The folder takes no new file (a read-only folder or medium): no running program works on
    // the document there either. It is opened from a working copy in our private temp folder,
    // so its data stays within reach and can be saved elsewhere; nothing beside it is touched.
    const bool relocated = lockState == WorkingCopyLock::FolderRefuses;
    const QString relocationReason = lock.errorText();
    if (lockState == WorkingCopyLock::Acquired) {
        // What a killed save or open left: nobody else works on the document now.
        DurableFile::removeLeftovers({path, besideCopy, BackupRotation::backupName(path, 0)});
    }
    auto relocate = [&](const QString &source, QString *error) {
        lock.unlock();
        const QString temp = getFreeTempFile(QStringLiteral("wl2"));
        if (temp.isEmpty())
            return false;
        prepared->workingCopy = temp;
        prepared->madeWorkingCopy = true;
        return copyWithJournals(source, temp, error) && lock.lock(temp) == WorkingCopyLock::Acquired;
    };

    // A working copy left by a run that did not end normally.
    bool taken = false;
    bool checked = false;
    if (QFile::exists(besideCopy)) {
        QString error;
        // Where nothing may be written beside the document, a copy of it is looked at.
        if (relocated && !relocate(besideCopy, &error)) {
            cursor.restore();
            cannotMakeWorkingCopy(parent, error);
            return nullptr;
        }
        const QString candidate = relocated ? prepared->workingCopy : besideCopy;
        const LeftoverDecision decision = decideAboutLeftover(parent, path, candidate, relocated, cursor);
        if (decision == LeftoverDecision::Cancel)
            *result = 1;
        if (decision == LeftoverDecision::Cancel || decision == LeftoverDecision::Fail)
            return nullptr;
        taken = decision == LeftoverDecision::Take || decision == LeftoverDecision::TakeWithChanges;
        prepared->recoveredChanges = decision == LeftoverDecision::TakeWithChanges;
        checked = taken;
        if (taken && !relocated)
            prepared->workingCopy = besideCopy;
        if (!taken && relocated) {
            removeWithJournals(prepared->workingCopy);
            prepared->madeWorkingCopy = false;
        }
        cursor.set();
    }

    // A working copy taken over is read on its own. A journal that came beside the document
    // since it was first looked at (while a question waited for its answer) goes with the copy:
    // what was read without it does not hold for the copy, and a copy made while the document
    // opens would leave it behind.
    if (!taken && !withJournal)
        withJournal = journalBeside(path);
    if (taken || withJournal) {
        preRead.reset();
        checkBeside.reset();
    }
    if (!taken) {
        QString error;
        bool made = false;
        if (!relocated) {
            prepared->workingCopy = besideCopy;
            // A large file is copied while it opens; its damage check reads it beside the copy.
            if (preRead && before.size >= WholenessCheck::CheckedWhileOpenFrom &&
                DatabaseCheck::removeJournals(besideCopy, &error)) {
                prepared->fill = WorkingCopyFill::start(path, besideCopy, &error);
                made = prepared->fill != nullptr;
            } else {
                made = copyWithJournals(path, besideCopy, &error);
            }
            prepared->madeWorkingCopy = made || QFile::exists(besideCopy);
        }
        // The sample project may lie in a folder we cannot write to.
        if (relocated || (!made && prepared->demoProject)) {
            if (prepared->madeWorkingCopy)
                removeWithJournals(besideCopy);
            made = relocate(path, &error);
        }
        prepared->fileState = before;
        // The version and tables are read before the file's state is compared: they then
        // belong to it. The later parts are compared again when they are taken.
        if (preRead)
            preRead->upTo(DocumentPreRead::Schema);
        prepared->fileStateKnown =
            made && !withJournal && before.isValid() && FileIdentity::of(path) == before;
        if (!made) {
            cursor.restore();
            cannotMakeWorkingCopy(parent, error);
            return nullptr;
        }
        // The copy is as private as the document (one still being made is already).
        if (!prepared->fill)
            QFile::setPermissions(prepared->workingCopy, QFile(path).permissions() | QFile::ReadOwner |
                                                             QFile::WriteOwner | QFile::ReadUser |
                                                             QFile::WriteUser);
    }
    const QString &workingCopy = prepared->workingCopy;

    QString damage;
    const bool whileOpen = !taken && prepared->fileStateKnown && checkWhileOpen(path, before.size);
    const DocumentPreRead::Answers *read =
        preRead && prepared->fileStateKnown && preRead->upTo(DocumentPreRead::Schema).read
            ? &preRead->upTo(DocumentPreRead::Schema)
            : nullptr;
    // Checked in its working copy, or asked for its version, a file needs that copy whole.
    if (prepared->fill && (!whileOpen || !read)) {
        QString error;
        if (!prepared->fill->wait(&error)) {
            cursor.restore();
            cannotMakeWorkingCopy(parent, error);
            return nullptr;
        }
    }
    if (whileOpen) {
        const int serial = ++wholeness_serials;
        prepared->wholenessSerial = serial;
        const auto done = [this, serial] {
            QMetaObject::invokeMethod(
                this, [this, serial] { wholenessKnown(serial); }, Qt::QueuedConnection);
        };
        // On the thread that read the document beside the copy: no new thread on the open's way.
        prepared->wholeness =
            preRead ? std::make_unique<WholenessCheck>(
                          path, before, done, WholenessCheck::BehindWindow,
                          [&preRead](std::function<void()> work) { return preRead->handOn(std::move(work)); })
                    : std::make_unique<WholenessCheck>(path, before, done);
    } else if (!checked) {
        const WholenessCheck::Answer answer =
            checkBeside && prepared->fileStateKnown ? checkBeside->answer(&damage) : WholenessCheck::Unknown;
        // A document written while it was read is checked in its working copy.
        if (answer == WholenessCheck::Damaged ||
            (answer == WholenessCheck::Unknown && !DatabaseCheck::settle(workingCopy, &damage))) {
            cursor.restore();
            Prompter::warning(nullptr, tr("Datenbankfehler"), damagedFileText(path, damage));
            return nullptr;
        }
    }
    checkBeside.reset();

    // The version rule holds for a recovered working copy too. The tables and indexes are read
    // on the same connection.
    Probe version;
    if (read) {
        version.opened = true;
        version.hasValue = read->hasVersion;
        version.value = read->version;
        version.schemaRead = true;
        version.tables = read->tables;
        version.indexes = read->indexes;
        prepared->readBesideHolds = true;
    } else {
        version =
            probeMeta(QStringLiteral("VERSIONTEST"), workingCopy, KQRDocumentSchema::MetaFileVersion, true);
    }
    if (preRead) {
        preRead->letGo();
        prepared->readBeside = std::move(preRead);
    }
    if (!version.opened) {
        cursor.restore();
        Prompter::warning(nullptr, tr("Datenbankfehler"), version.error);
        return nullptr;
    }
    if (version.hasValue && FileVersionRule::isNewer(version.value, KQRDocumentSchema::FileVersion)) {
        // A copy left beside the file by an earlier run (one ended while it showed this refusal)
        // that holds the file's bytes keeps no work; it would stay for good, as large as the
        // file. Gone before the message, so an end while it shows leaves nothing of it. One with
        // other bytes is unsaved work and stays.
        if (taken && !relocated && lock.isLocked())
            LeftoverWorkingCopy::discardIfSameAs(besideCopy, path);
        cursor.restore();
        Prompter::warning(parent, tr("Datei öffnen"),
                          tr("Die Datei kann nicht geöffnet werden, da sie mit einer neueren Version der "
                             "Werkolog Software erstellt wurde."));
        *result = 1;
        return nullptr;
    }

    if (!version.schemaRead) {
        cursor.restore();
        Prompter::warning(nullptr, tr("Datenbankfehler"), version.schemaError);
        return nullptr;
    }
    const QStringList &tables = version.tables;
    for (const QString &table : {QStringLiteral("kqr"), QStringLiteral("meta"), QStringLiteral("entry_photo"),
                                 QStringLiteral("entry_scheduleddelivery")}) {
        if (!tables.contains(table)) {
            cursor.restore();
            Prompter::warning(nullptr, tr("Datenbankfehler"), tr("Tabelle %1 fehlt").arg(table));
            return nullptr;
        }
    }

    prepared->indexesPresent = ReportIndexes::missing(tables, version.indexes).isEmpty();

    cursor.restore();
    if (relocated && !prepared->demoProject) {
        Prompter::warning(parent, tr("Datei-Warnung"),
                          tr("Im Ordner\n%1\nkann keine Arbeitskopie angelegt werden (%2).\n"
                             "Das Dokument %3 wird mit einer Arbeitskopie im temporären Ordner geöffnet. "
                             "Speichern können Sie es nur unter einem anderen Namen oder in einem anderen "
                             "Ordner: Wählen Sie hierzu im Menü 'Datei' den Menüpunkt 'Speichern unter'.")
                              .arg(QDir::toNativeSeparators(pathInfo.absolutePath()), relocationReason,
                                   pathInfo.fileName()));
    } else if (!QFileInfo(path).isWritable() && !prepared->demoProject) {
        Prompter::warning(parent, tr("Datei-Warnung"),
                          tr("Sie haben keine Schreibrechte für die Datei %1.\nWenn Sie die Datei speichern "
                             "wollen, können Sie dies nur unter einem anderen Namen oder in einen anderen "
                             "Ordner.\nWählen Sie hierzu im Menü 'Datei' den Menüpunkt 'Speichern unter'.")
                              .arg(native));
    }
    *result = 0;
    return prepared;
}

namespace
{
// A part of what was read from the document beside its copy, once it is read; null where the
// document file is no longer in the state the working copy was copied from.
const DocumentPreRead::Answers *laterPart(DocumentPreRead &reading, DocumentPreRead::Part part,
                                          const QString &path, const FileIdentity &state)
{
    const DocumentPreRead::Answers &answers = reading.upTo(part);
    return FileIdentity::of(path) == state ? &answers : nullptr;
}
} // namespace

int KQRDocument::finishOpen(std::unique_ptr<PreparedOpen> prepared)
{
    if (state_valid || !prepared)
        return 1;
    const QString path = prepared->path;
    const QString native = QDir::toNativeSeparators(path);
    QWidget *parent = DocumentHost::instance()->messageParent();
    OpenCursor cursor;
    structure_extended = false;
    files_to_remove.clear();
    demo_project = prepared->demoProject;
    const QString workingCopy = prepared->workingCopy;
    const bool madeWorkingCopy = prepared->madeWorkingCopy;
    working_copy_lock.swap(prepared->lock);
    real_name_lock.swap(prepared->realNameLock);
    prepared->taken = true;

    // Everything this open made is taken away again when it fails: the document file is
    // never touched, and no half-made working copy is left for a later open to pick up.
    auto abandon = [&]() {
        detachConnection();
        // A copy still under way takes its name at its end: only then can the name be taken away.
        if (prepared->fill)
            prepared->fill->wait();
        if (madeWorkingCopy)
            removeWithJournals(workingCopy);
        working_copy_lock.unlock();
        real_name_lock.unlock();
        cursor.restore();
    };

    // A check that answered already decides as the check before an open does.
    if (prepared->wholeness && prepared->wholeness->isDone()) {
        QString damage;
        if (prepared->wholeness->answer(&damage) == WholenessCheck::Damaged) {
            abandon();
            Prompter::warning(nullptr, tr("Datenbankfehler"), damagedFileText(path, damage));
            return 2;
        }
    }

    if (!openConnection(workingCopy)) {
        const QString error = DatabaseCheck::inWords(db.lastError().databaseText());
        abandon();
        Prompter::warning(nullptr, tr("Datenbankfehler"), error.isEmpty() ? db.lastError().text() : error);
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

    // Read in the same reading as the version and the names, so they hold as those do.
    const TablesInfo tables = prepared->readBesideHolds
                                  ? prepared->readBeside->upTo(DocumentPreRead::Columns).tablesInfo
                                  : read_tables_info();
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
    bool upgradeChangedNothing = false;
    {
        SchemaUpgrade upgrade(db);
        upgraded = upgrade.run(tables);
        upgradeError = upgrade.errorText();
        format_upgraded = upgrade.formatUpgraded();
        extended = upgrade.structureExtended();
        photoLinksAdded = upgrade.photoLinksAdded();
        upgradeChangedNothing = upgrade.stepsRun().isEmpty();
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

    // A later part of what was read from the document, once it is read. It holds while the
    // upgrade left the file as it was.
    const bool laterPartsHold = prepared->readBesideHolds && upgradeChangedNothing;
    const auto laterRead = [&](DocumentPreRead::Part part) {
        return laterPartsHold ? laterPart(*prepared->readBeside, part, path, prepared->fileState) : nullptr;
    };

    // Pictures whose rows an interrupted import never wrote: nothing can show them.
    const DocumentPreRead::Answers *images = laterRead(DocumentPreRead::Images);
    dropUnreferencedImages(images && images->imagesKnown ? &images->unreferencedImages : nullptr);
    // Missing indexes are made behind the window: at 32,000 reports they take many times the
    // copy. Set up before the models, whose first readings then read the tables ahead.
    if (!prepared->indexesPresent || !upgradeChangedNothing)
        indexesBehind();
    createModels(
        [&]() -> const QList<int> * {
            const DocumentPreRead::Answers *numbers = laterRead(DocumentPreRead::Numbers);
            return numbers && numbers->numbersKnown ? &numbers->numbersToMend : nullptr;
        },
        true);
    // The days are taken when the calendar first asks for them, by when they are read.
    if (laterPartsHold && model_entry_all) {
        model_entry_all->offerDaysAsRead([reading = prepared->readBeside, path,
                                          state = prepared->fileState](StoredDays *days) {
            const DocumentPreRead::Answers *read = laterPart(*reading, DocumentPreRead::Days, path, state);
            if (!read || !read->daysKnown)
                return false;
            *days = read->days;
            return true;
        });
    }
    // Only a diary without the program's indexes has its texts read beside the copy, together
    // with its numbers: they are in by now.
    const DocumentPreRead::Answers *texts =
        prepared->indexesPresent ? nullptr : laterRead(DocumentPreRead::All);
    if (texts && texts->deficiencyTextsKnown)
        offerDeficiencyTexts(texts->deficiencyTexts);
    state_valid = true;
    state_new = false;
    filepath = path;
    filepath_working_copy = workingCopy;
    takeWholenessCheck(prepared.get());
    takeWorkingCopyFill(prepared->fill);
    getFileVersion();
    noteFileState(prepared->fileStateKnown && !prepared->recoveredChanges && !format_upgraded && !extended,
                  prepared->fileState);
    emit documentOpened(this);
    doc_modified = false;

    DocumentOpenHooks::runMigrations(this, photoLinksAdded);
    // Recovered work is unsaved work: quitting asks before it could be lost.
    if (prepared->recoveredChanges)
        doc_modified = true;
    cursor.restore();
    KQRDocumentMigrations::showUpgradeNotice(this);
    return 0;
}
