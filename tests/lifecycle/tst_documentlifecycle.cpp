#include "boundedchild.h"
#include "childsaves.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/documentopenhooks.h"
#include "document/lifecycle/documentpreread.h"
#include "document/lifecycle/filedigest.h"
#include "document/lifecycle/fileversionrule.h"
#include "document/lifecycle/wholenesscheck.h"
#include "document/lifecycle/workingcopyfill.h"
#include "document/lifecycle/workingcopylock.h"
#include "document/migrations/kqrdocumentmigrations.h"
#include "document/models/reportindexes.h"
#include "document/upgrade/schemaupgrade.h"
#include "filevalue.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "schemafixtures.h"
#include "testenv.h"
#include "tinymount.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QSysInfo>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString childPath()
{
    return QCoreApplication::applicationDirPath() + "/lifecycle_child";
}

// Starts the child's open of path with the environment variable that holds it at one point.
void startHeldOpen(QProcess &child, const char *hold, const QString &path)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(hold), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(childPath(), {"open", path});
}

// A value read through the open document's own connection.
QVariant valueOpen(const QString &sql)
{
    QSqlQuery q(KQRDocument::db);
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// The rows that give a document some bulk (blobs of 64 KB): a transaction over them spills
// pages into the file.
QStringList fillerRows(int blobs = 16)
{
    QStringList rows{"CREATE TABLE filler(data BLOB)"};
    for (int i = 0; i < blobs; ++i)
        rows << "INSERT INTO filler VALUES(randomblob(65536))";
    return rows;
}

// Rows that make a document larger than 32 MB, far beyond the size from which it is opened
// while its file is checked and copied.
QStringList largeFillerRows()
{
    QStringList rows{"CREATE TABLE filler(data BLOB)"};
    for (int i = 0; i < 17; ++i)
        rows << "INSERT INTO filler VALUES(randomblob(2097152))";
    return rows;
}

// What a crash in the middle of a transaction leaves: source as it lies on disk, with pages
// of the unfinished transaction already written, copied to target together with its hot
// journal, which alone can restore it.
bool tornCopy(const QString &source, const QString &target)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "torn");
        db.setDatabaseName(source);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec("PRAGMA cache_size = 10") && q.exec("BEGIN") &&
                 q.exec("UPDATE meta SET value = '99' WHERE key = 'counter'") &&
                 q.exec("UPDATE filler SET data = zeroblob(65536)") && QFile::copy(source, target) &&
                 QFile::copy(source + "-journal", target + "-journal") &&
                 QFileInfo(target + "-journal").size() > 0;
            q.exec("ROLLBACK");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("torn");
    return ok;
}

// Zeroes pages of a database file, as a power cut leaves them.
bool zeroPages(const QString &path, int first, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(first) * 4096))
        return false;
    return f.write(QByteArray(count * 4096, '\0')) == count * 4096;
}

int metaRow(KQRSqlTableModel *meta, const QString &key)
{
    meta->fetch_all();
    for (int row = 0; row < meta->rowCount(); ++row)
        if (meta->data(row, "key", Qt::EditRole).toString() == key)
            return row;
    return -1;
}

class TestHost : public DocumentHost
{
public:
    bool inSyncList = false;
    QString askedPath;
    int exports = 0;
    bool isInSyncFilelist(const QString &path) override
    {
        askedPath = path;
        return inSyncList;
    }
    bool exportSettings(const QString &path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("settings " + QByteArray::number(++exports));
        return true;
    }
};

// Runs something while the next question is on screen (another program at work meanwhile),
// then answers as scripted.
class PrompterActingWhileAsked : public ScriptedPrompter
{
public:
    std::function<void()> whileAsked;
    QMessageBox::StandardButton message(Kind kind, QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        if (kind == Question && whileAsked)
            std::exchange(whileAsked, nullptr)();
        return ScriptedPrompter::message(kind, parent, title, text, buttons, defaultButton);
    }
};

} // namespace

class TestDocumentLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openSaveCloseRoundTrip();
    void versionRule_data();
    void versionRule();
    void refusedFilesStayUntouched_data();
    void refusedFilesStayUntouched();
    void failedUpgradeLeavesNoWorkingCopy();
    void olderFormatIsUpgradedAndSaved_data();
    void olderFormatIsUpgradedAndSaved();
    void staleWorkingCopyIsOfferedForRecovery_data();
    void staleWorkingCopyIsOfferedForRecovery();
    void killedAtTheRefusalOfANewerFile_data();
    void killedAtTheRefusalOfANewerFile();
    void secondProcessIsRefused();
    void linkedDocumentIsHeldUnderItsRealName();
    void refusedSubmitStopsTheSave();
    void saveAsOntoOwnFileAndOntoLeftovers();
    void newDocumentSavedAsMovesItsWorkingCopy();
    void fileRemovedWhileOpenIsSavedAsAgain();
    void savedRemovalsStayInsideTheAttachmentFolder();
    void settingsBackupKeepsTwelveGenerations();
    void fullDiskKeepsDocumentOpen();
    void saveAsIntoReadOnlyFolderKeepsDocumentOpen();
    void writeProtectedDocumentOpensWithWarning();
    void sampleProjectCannotBeSaved();
    void killedWhileSavingKeepsAWholeDocument();
    void recoveredWorkIsUnsavedWork();
    void journalsNeverMeetAFreshCopy_data();
    void journalsNeverMeetAFreshCopy();
    void journalComingWhileAskedGoesWithTheCopy();
    void damagedFilesAreNeverTaken_data();
    void damagedFilesAreNeverTaken();
    void plantedCodeNeverRuns_data();
    void plantedCodeNeverRuns();
    void endlessViewsHoldNoRead_data();
    void endlessViewsHoldNoRead();
    void lockHolderIsNamed();
    void emptyLockFileOfAKilledStart_data();
    void emptyLockFileOfAKilledStart();
    void readOnlyFolderAfterACrash_data();
    void readOnlyFolderAfterACrash();
    void folderTurningReadOnlyNamesTheReason();
    void oddWorkingCopiesHoldNoWork_data();
    void oddWorkingCopiesHoldNoWork();
    void leftoversOfKilledRunsAreRemoved();
    void workingCopyTakesTheDocumentsModeAndNamesFit();
    void sampleMarkerCountsOnlyInTheSampleProject();
    void numbersFollowTheLockStateAtOpen_data();
    void numbersFollowTheLockStateAtOpen();
    void largeFilesAreCheckedWhileOpen_data();
    void largeFilesAreCheckedWhileOpen();
    void largeFilesOpenWhileTheirCopyIsMade_data();
    void largeFilesOpenWhileTheirCopyIsMade();
    void killedWhileItsCopyIsMadeLeavesNoWorkingCopy();
    void filesAroundTheCheckedWhileOpenSize_data();
    void filesAroundTheCheckedWhileOpenSize();
    void smallFilesHeldElsewhereAreCheckedInTheirCopy_data();
    void smallFilesHeldElsewhereAreCheckedInTheirCopy();
    void wholeBytesAreCheckedOnce();
    void unreferencedPicturesGoAtOpen_data();
    void unreferencedPicturesGoAtOpen();
    void documentWrittenWhileItsPartsAreReadCountsNot();

private:
    QString newDocument(const QString &name, const QString &version = QStringLiteral("0.3"),
                        const QStringList &rows = QStringList());
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    TestHost m_host;
    QString m_dir;
    int m_case = 0;
};

void TestDocumentLifecycle::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    DocumentHost::setInstance(&m_host);
}

void TestDocumentLifecycle::init()
{
    m_dir = m_env->file(QStringLiteral("case%1").arg(++m_case));
    QVERIFY(QDir().mkpath(m_dir));
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_host.inSyncList = false;
    doc_modified = true;
}

void TestDocumentLifecycle::cleanup()
{
    m_prompter.reset();
    DocumentOpenHooks::setMigrations(nullptr);
}

QString TestDocumentLifecycle::newDocument(const QString &name, const QString &version,
                                           const QStringList &rows)
{
    const QString path = m_dir + '/' + name;
    const QString error = fixtures::buildCurrent(path, version, rows);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return path;
}

void TestDocumentLifecycle::openSaveCloseRoundTrip()
{
    const QString path = newDocument("Projekt.wl2");
    const QByteArray original = hashOf(path);
    const QString wc = path + ".workingcopy";
    // Two generations: the third save removes the oldest, behind the window.
    QSettings().setValue(BackupRotation::NumberOfBackupsSettingsKey, 2);
    const auto restore = qScopeGuard([] { QSettings().remove(BackupRotation::NumberOfBackupsSettingsKey); });
    KQRDocument doc;
    QStringList events;
    connect(&doc, &KQRDocument::documentOpened, this, [&] { events << "opened"; });
    connect(&doc, &KQRDocument::documentClosed, this, [&] { events << "closed"; });
    bool migrated = false;
    DocumentOpenHooks::setMigrations(
        [&](KQRDocument *d, bool photoLinks) { migrated = d == &doc && !photoLinks && d->isStateValid(); });

    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(migrated);
    QCOMPARE(events, QStringList{"opened"});
    QVERIFY(doc.isStateValid());
    QVERIFY(!doc.isStateNew());
    QVERIFY(!doc_modified);
    QCOMPARE(doc.getFilepath(), path);
    QCOMPARE(doc.getFilepathWorkingCopy(), wc);
    QCOMPARE(doc.fileVersion(), QString("0.3"));
    QVERIFY(QFile::exists(wc));
    QVERIFY(WorkingCopyLock::isHeld(wc));
    const QString tempDir = doc.getTempDirectory();
    QVERIFY(QFileInfo(tempDir).isDir());
    QCOMPARE(doc.openDocument(path), 1); // already open: nothing shown
    QCOMPARE(m_prompter->log().size(), 0);

    // An edit reaches the file only by saving; the old file becomes the newest backup. The
    // working copy holds only what the connection wrote: the models stay as they are.
    KQRSqlTableModel *kqr = doc.modelKqr();
    QVERIFY(kqr->setData(0, "name", "Umbau", Qt::EditRole));
    QCOMPARE(hashOf(path), original);
    doc_modified = true;
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(events, QStringList{"opened"});
    QVERIFY(doc.savedWithoutReopening());
    QCOMPARE(doc.modelKqr(), kqr);
    QVERIFY(!doc_modified);
    // Copied without taking away the connection's hold on it: another process cannot read it.
    QProcess peek;
    peek.start(childPath(), {"peek", wc});
    QVERIFY(peek.waitForFinished(ChildSaves::WaitMs));
    QCOMPARE(peek.readAllStandardOutput().trimmed(), QByteArray("locked"));
    QVERIFY(doc.isStateValid());
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Umbau"));
    QCOMPARE(hashOf(BackupRotation::backupName(path, 0)), original);
    QCOMPARE(doc.modelKqr()->data(0, "name", Qt::EditRole).toString(), QString("Umbau"));
    QCOMPARE(m_prompter->log().size(), 0);
    // Touched by anything else (here only its time is set), it is closed, checked whole and
    // opened again before it is written.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(wc).constData(), nullptr, 0), 0);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(!doc.savedWithoutReopening());
    QCOMPARE(events, (QStringList{"opened", "closed", "opened"}));
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Umbau"));
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(doc.savedWithoutReopening());

    // Close removes the working copy, its lock and our temp folder, never the folder above.
    QVERIFY(doc.closeDocument());
    QCOMPARE(events.last(), QString("closed"));
    QVERIFY(!doc.isStateValid());
    QVERIFY(!QFile::exists(wc));
    QVERIFY(!QFile::exists(WorkingCopyLock::lockFilePath(wc)));
    QVERIFY(!QFileInfo::exists(tempDir));
    QVERIFY(QFileInfo(QFileInfo(tempDir).absolutePath()).isDir());
    QCOMPARE(doc.getFilepath(), path);
    QVERIFY(!doc.closeDocument());
    QCOMPARE(m_prompter->log().size(), 0);
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Projekt.wl2", "Projekt.wl2.01.bak", "Projekt.wl2.bak"}));
}

void TestDocumentLifecycle::versionRule_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0.4") << "0.4" << true;
    QTest::newRow("0.10") << "0.10" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("0.3") << "0.3" << false;
    QTest::newRow("0.2") << "0.2" << false;
    QTest::newRow("0.1") << "0.1" << false;
    QTest::newRow("0.3.7") << "0.3.7" << false;
    QTest::newRow("no dot") << "4" << false;
    QTest::newRow("not a number") << "x.y" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDocumentLifecycle::versionRule()
{
    QFETCH(QString, version);
    QFETCH(bool, refused);
    QCOMPARE(FileVersionRule::isNewer(version, "0.3"), refused);
    if (version != "0.4" && version != "0.3" && version != "")
        return;
    // Through the open for a few of them.
    const QString path = newDocument("Version.wl2", version);
    const QByteArray before = hashOf(path);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path) == 0, !refused);
    if (refused) {
        QCOMPARE(m_prompter->log().size(), 1);
        QCOMPARE(m_prompter->log().at(0).title, QString("Datei öffnen"));
        QCOMPARE(
            m_prompter->log().at(0).text,
            QString("Die Datei kann nicht geöffnet werden, da sie mit einer neueren Version der Werkolog "
                    "Software erstellt wurde."));
        QCOMPARE(hashOf(path), before);
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Version.wl2"});
    } else {
        QVERIFY(doc.closeDocument());
    }
}

void TestDocumentLifecycle::refusedFilesStayUntouched_data()
{
    // How the file is spoiled, and what the one message says (the path stands for %1).
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString damaged = "Die Datei\n%1\nist kein Werkolog-Dokument oder beschädigt:\n";
    QTest::newRow("not a database") << "text"
                                    << "Datenbankfehler" << damaged + "keine Datenbank";
    QTest::newRow("broken header") << "header"
                                   << "Datenbankfehler" << damaged + "keine Datenbank";
    QTest::newRow("truncated") << "truncate"
                               << "Datenbankfehler" << damaged + "Datenbankdatei beschädigt";
    QTest::newRow("empty file") << "empty"
                                << "Datenbankfehler"
                                << "Tabelle kqr fehlt";
    QTest::newRow("no kqr table") << "DROP TABLE kqr"
                                  << "Datenbankfehler"
                                  << "Tabelle kqr fehlt";
    QTest::newRow("no meta table") << "DROP TABLE meta"
                                   << "Datenbankfehler"
                                   << "Tabelle meta fehlt";
    QTest::newRow("no photo table") << "DROP TABLE entry_photo"
                                    << "Datenbankfehler"
                                    << "Tabelle entry_photo fehlt";
    QTest::newRow("no delivery table") << "DROP TABLE entry_scheduleddelivery"
                                       << "Datenbankfehler"
                                       << "Tabelle entry_scheduleddelivery fehlt";
    QTest::newRow("missing file") << "missing"
                                  << "Dateifehler"
                                  << "Die Datei\n%1\nexistiert nicht.";
}

void TestDocumentLifecycle::refusedFilesStayUntouched()
{
    QFETCH(QString, spoil);
    QFETCH(QString, text);
    const QString path = m_dir + "/Kaputt.wl2";
    if (spoil.startsWith("DROP")) {
        newDocument("Kaputt.wl2", "0.3", {spoil});
    } else if (spoil != "missing") {
        newDocument("Kaputt.wl2");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (spoil == "text") {
            QVERIFY(f.resize(0));
            f.write("Dies ist keine Datenbank, nur Text.\n");
        } else if (spoil == "header") {
            f.write("SQLite format 2\0");
        } else if (spoil == "truncate") {
            QVERIFY(f.size() > 8 * 4096);
            QVERIFY(f.resize(f.size() / 2));
        } else if (spoil == "empty") {
            QVERIFY(f.resize(0));
        }
    }
    const QByteArray before = hashOf(path);
    const QStringList filesBefore = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 2);
    QVERIFY(!doc.isStateValid());
    QVERIFY2(m_prompter->log().size() == 1, qPrintable(m_prompter->dump()));
    QTEST(m_prompter->log().at(0).title, "title");
    QCOMPARE(m_prompter->log().at(0).text,
             text.contains("%1") ? text.arg(QDir::toNativeSeparators(path)) : text);
    QCOMPARE(hashOf(path), before);
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), filesBefore);
    QVERIFY(!KQRDocument::db.isOpen());
}

void TestDocumentLifecycle::failedUpgradeLeavesNoWorkingCopy()
{
    // A damaged old file: step 35 fails after many steps have run.
    fixtures::Format format = fixtures::oldest();
    format.rows.append("INSERT INTO id_generator VALUES('entry_time_recording',9)");
    const QString path = m_dir + "/Alt.wl2";
    QCOMPARE(fixtures::build(path, format), QString());
    const QByteArray before = hashOf(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_prompter->clear();
        KQRDocument doc;
        QCOMPARE(doc.openDocument(path), 2);
        QVERIFY(!doc.isStateValid());
        QCOMPARE(doc.transactionDepth(), 0);
        QCOMPARE(m_prompter->log().size(), 1);
        QCOMPARE(m_prompter->log().at(0).title, QString("SQL Error"));
        QVERIFY(m_prompter->log().at(0).text.contains("UNIQUE"));
        QCOMPARE(hashOf(path), before);
        // Nothing for the next open to take up: it fails the same way, never "upgraded".
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Alt.wl2"});
    }
}

void TestDocumentLifecycle::olderFormatIsUpgradedAndSaved_data()
{
    QTest::addColumn<bool>("inSyncList");
    QTest::newRow("not synchronised") << false;
    QTest::newRow("synchronised") << true;
}

void TestDocumentLifecycle::olderFormatIsUpgradedAndSaved()
{
    QFETCH(bool, inSyncList);
    m_host.inSyncList = inSyncList;
    const QString path = m_dir + "/Alt.wl2";
    QCOMPARE(fixtures::build(path, fixtures::oldest()), QString());
    const QByteArray before = hashOf(path);
    bool photoLinks = false;
    DocumentOpenHooks::setMigrations([&](KQRDocument *d, bool links) {
        photoLinks = links;
        KQRDocumentMigrations::migrateAfterOpen(d, links);
    });
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(photoLinks);
    QCOMPARE(m_host.askedPath, path); // the document's file, not its working copy
    QVERIFY(doc.isFormatUpgraded());
    QVERIFY(doc.isStructureExtended());
    QCOMPARE(doc.fileVersion(), QString("0.0"));
    QCOMPARE(m_prompter->log().size(), 2);
    QCOMPARE(m_prompter->log().at(0).title, QString("Datei-Warnung"));
    QCOMPARE(m_prompter->log().at(0).text, SchemaUpgrade::closingWarningText(inSyncList));
    QCOMPARE(
        m_prompter->log().at(0).text.contains("Synchronisation mit einem mobilen Endgerät eingeschaltet"),
        inSyncList);
    QVERIFY(m_prompter->log().at(1).text.startsWith("Sie öffnen ein Dokument, das mit einer früheren "
                                                    "Programmversion erstellt wurde.\nWenn Sie das Dokument "
                                                    "speichern"));
    QCOMPARE(hashOf(path), before); // the upgrade works on the working copy only

    // Saving asks first; Cancel changes nothing.
    m_prompter->clear();
    m_prompter->answer(QMessageBox::Cancel);
    QCOMPARE(doc.saveDocument(), 1);
    QCOMPARE(hashOf(path), before);
    QVERIFY(m_prompter->log().at(0).text.endsWith("Vorgang fortsetzen?"));
    // Nor does a save-as cancelled there: the leftover working copy of the target stays.
    const QString other = m_dir + "/Anderes.wl2";
    const QString leftover = other + ".workingcopy";
    QCOMPARE(fixtures::build(leftover, fixtures::oldest()), QString());
    const QByteArray leftoverBefore = hashOf(leftover);
    m_prompter->answer(QMessageBox::Cancel);
    QCOMPARE(doc.saveDocument(other), 1);
    QCOMPARE(hashOf(leftover), leftoverBefore);
    QVERIFY(!QFile::exists(other));
    QVERIFY(QFile::remove(leftover));
    m_prompter->answer(QMessageBox::Ok);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(!doc.isStructureExtended());
    QCOMPARE(valueIn(path, "SELECT value FROM meta WHERE key='fileversion'").toString(), QString("0.3"));
    QCOMPARE(valueIn(path, "SELECT person_type FROM entry_workforce WHERE id=10").toString(),
             QString("A, B, C"));
    QVERIFY(doc.closeDocument());

    // The saved file is of the current format: opening it shows nothing.
    m_prompter->clear();
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(!doc.isFormatUpgraded() && !doc.isStructureExtended() && !photoLinks);
    QCOMPARE(m_prompter->log().size(), 0);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::staleWorkingCopyIsOfferedForRecovery_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("counter"); // what the open document shows
    QTest::addColumn<QString>("copyVersion");
    QTest::newRow("recover") << int(QMessageBox::Yes) << 0 << "7"
                             << "0.3";
    QTest::newRow("discard") << int(QMessageBox::No) << 0 << "0"
                             << "0.3";
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << 1 << ""
                            << "0.3";
    // The version rule holds for a working copy taken up, too.
    QTest::newRow("recover, copy of a newer version") << int(QMessageBox::Yes) << 1 << ""
                                                      << "0.4";
}

void TestDocumentLifecycle::staleWorkingCopyIsOfferedForRecovery()
{
    QFETCH(int, answer);
    QFETCH(QString, counter);
    const QString path = newDocument("Absturz.wl2");
    const QString wc = path + ".workingcopy";
    // What a crashed session leaves: a working copy with unsaved work and a dead lock.
    QFETCH(QString, copyVersion);
    QCOMPARE(fixtures::buildCurrent(wc, copyVersion, {"UPDATE meta SET value='7' WHERE key='counter'"}),
             QString());
    QFile lockFile(WorkingCopyLock::lockFilePath(wc));
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write("999999\nwerkolog\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lockFile.close();
    const QByteArray before = hashOf(path);
    const QByteArray staleCopy = hashOf(wc);

    m_prompter->answer(QMessageBox::StandardButton(answer));
    KQRDocument doc;
    QTEST(doc.openDocument(path), "result");
    QCOMPARE(m_prompter->count(Prompter::Question), 1);
    QVERIFY(m_prompter->log().at(0).text.contains("Arbeitskopie"));
    QVERIFY(m_prompter->log().at(0).text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(hashOf(path), before);
    if (counter.isEmpty()) {
        QCOMPARE(m_prompter->log().last().text.contains("neueren Version"), copyVersion == "0.4");
        QCOMPARE(hashOf(wc), staleCopy);
        QVERIFY(!WorkingCopyLock::isHeld(wc));
        return;
    }
    QCOMPARE(doc.modelMeta()->data(metaRow(doc.modelMeta(), "counter"), "value", Qt::EditRole).toString(),
             counter);
    QVERIFY(doc.closeDocument());
}

// A run killed while it shows the refusal of a newer file leaves the working copy it made and
// its lock. The next refusal takes away a copy that holds the file's bytes; one that differs
// holds unsaved work and is offered as before.
void TestDocumentLifecycle::killedAtTheRefusalOfANewerFile_data()
{
    QTest::addColumn<QString>("edit"); // written into the copy after the kill
    QTest::newRow("copy of the refused file") << "";
    QTest::newRow("unsaved work, same size") << "UPDATE meta SET value='7' WHERE key='counter'";
    QTest::newRow("unsaved work, grown") << "CREATE TABLE notiz AS SELECT randomblob(50000) AS data";
}

void TestDocumentLifecycle::killedAtTheRefusalOfANewerFile()
{
    QFETCH(QString, edit);
    const QString path = newDocument("Neuer.wl2", "0.4");
    const QString wc = path + ".workingcopy";
    const QByteArray before = hashOf(path);
    QProcess child;
    startHeldOpen(child, "LIFECYCLE_HOLD_AT_MESSAGE", path);
    QVERIFY(child.waitForReadyRead(ChildSaves::WaitMs));
    QCOMPARE(QString::fromUtf8(child.readLine().trimmed()), QString("shown Datei öffnen"));
    QVERIFY(QFile::exists(wc));
    QVERIFY(WorkingCopyLock::isHeld(wc));
    child.kill();
    QVERIFY(child.waitForFinished(ChildSaves::WaitMs));
    QVERIFY(QFile::exists(WorkingCopyLock::lockFilePath(wc)));
    QCOMPARE(hashOf(wc), before);
    if (!edit.isEmpty()) {
        QVERIFY(execIn(wc, edit));
        QVERIFY(hashOf(wc) != before);
        QCOMPARE(QFileInfo(wc).size() == QFileInfo(path).size(), edit.startsWith("UPDATE"));
    }
    const QByteArray copy = hashOf(wc);

    // Unsaved work is offered (taken up by default) and refused with its file.
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 1);
    QVERIFY(!doc.isStateValid());
    QCOMPARE(m_prompter->count(Prompter::Question), edit.isEmpty() ? 0 : 1);
    QCOMPARE(m_prompter->log().size(), edit.isEmpty() ? 1 : 2);
    QCOMPARE(m_prompter->log().last().title, QString("Datei öffnen"));
    QVERIFY(m_prompter->log().last().text.contains("neueren Version"));
    QCOMPARE(hashOf(path), before);
    QVERIFY(!WorkingCopyLock::isHeld(wc));
    QStringList left{"Neuer.wl2"};
    if (!edit.isEmpty()) {
        QCOMPARE(hashOf(wc), copy);
        left << "Neuer.wl2.workingcopy";
    }
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
}

void TestDocumentLifecycle::linkedDocumentIsHeldUnderItsRealName()
{
    const QString path = newDocument("Echt.wl2");
    const QString link = m_dir + "/Verweis.wl2";
    QVERIFY(QFile::link(path, link));
    // Whichever name another program opened, the other name is refused here, and opens once
    // that program has closed it.
    for (const QStringList &names : {QStringList{path, link}, QStringList{link, path}}) {
        QProcess child;
        child.start(childPath(), {"open", names.at(0)});
        QVERIFY(child.waitForReadyRead(ChildSaves::WaitMs));
        QCOMPARE(child.readLine().trimmed(), QByteArray("opened"));
        m_prompter->clear();
        KQRDocument doc;
        QCOMPARE(doc.openDocument(names.at(1)), 1);
        QVERIFY(!doc.isStateValid());
        QCOMPARE(m_prompter->log().size(), 1);
        QVERIFY(m_prompter->log().at(0).text.contains("bereits in einem anderen Werkolog-Programmfenster"));
        QVERIFY(!QFile::exists(names.at(1) + ".workingcopy"));

        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(ChildSaves::WaitMs));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(doc.openDocument(names.at(1)), 0);
        QVERIFY(doc.closeDocument());
        QCOMPARE(QDir(m_dir).entryList({"*.lock", "*.workingcopy"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
}

void TestDocumentLifecycle::secondProcessIsRefused()
{
    const QString path = newDocument("Geteilt.wl2");
    QProcess child;
    child.start(childPath(), {"open", path});
    QVERIFY(child.waitForReadyRead(ChildSaves::WaitMs));
    QCOMPARE(child.readLine().trimmed(), QByteArray("opened"));
    const QByteArray copyBefore = hashOf(path + ".workingcopy");

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 1);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).title, QString("Datei öffnen"));
    QVERIFY(m_prompter->log().at(0).text.contains("bereits in einem anderen Werkolog-Programmfenster"));
    QCOMPARE(hashOf(path + ".workingcopy"), copyBefore);

    // Save-as onto the document the child holds is refused as well.
    const QString other = newDocument("Anderes.wl2");
    QCOMPARE(doc.openDocument(other), 0);
    QCOMPARE(doc.saveDocument(path), 1);
    QVERIFY(doc.isStateValid());
    QVERIFY(m_prompter->log().last().text.contains("kann nicht überschrieben werden"));
    // So is save-as onto the working copy the child works on, onto our own, and onto its lock
    // (which the close would remove with the new file in its place).
    for (const QString &copy : {path + ".workingcopy", other + ".workingcopy", other + ".workingcopy.lock"}) {
        QCOMPARE(doc.saveDocument(copy), 1);
        QVERIFY(doc.isStateValid());
        QCOMPARE(doc.getFilepath(), other);
        QCOMPARE(m_prompter->log().last().text,
                 "Die Datei\n" + copy +
                     "\ngehört zu einem geöffneten Dokument und kann nicht überschrieben werden.");
    }
    QCOMPARE(hashOf(path + ".workingcopy"), copyBefore);
    QVERIFY(!QFile::exists(other + ".workingcopy.workingcopy"));
    QVERIFY(WorkingCopyLock::isHeld(other + ".workingcopy"));
    QVERIFY(doc.closeDocument());

    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(ChildSaves::WaitMs));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!QFile::exists(path + ".workingcopy"));
    m_prompter->clear();
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->log().size(), 0);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::refusedSubmitStopsTheSave()
{
    const QString path = newDocument("Pflicht.wl2");
    const QByteArray before = hashOf(path);
    KQRDocument doc;
    QSignalSpy closed(&doc, &KQRDocument::documentClosed);
    QCOMPARE(doc.openDocument(path), 0);
    KQRSqlTableModel *kqr = doc.modelKqr();
    QVERIFY(kqr->setData(0, "headline_left", "Kopfzeile", Qt::EditRole));
    // name is NOT NULL: the database refuses this row.
    QVERIFY(kqr->setData(kqr->index(0, kqr->fieldIndex("name")), QVariant(QVariant::String), Qt::EditRole));
    QCOMPARE(doc.saveDocument(), 2);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).kind, Prompter::Critical);
    QVERIFY2(m_prompter->log().at(0).text.contains("NOT NULL"), qPrintable(m_prompter->dump()));
    // Still open, the edits still pending, the file as it was.
    QCOMPARE(closed.count(), 0);
    QVERIFY(doc.isStateValid());
    QCOMPARE(doc.modelKqr(), kqr);
    QVERIFY(kqr->isDirty());
    QCOMPARE(kqr->data(0, "headline_left", Qt::EditRole).toString(), QString("Kopfzeile"));
    QCOMPARE(hashOf(path), before);

    QVERIFY(kqr->setData(0, "name", "Neubau 2", Qt::EditRole));
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(valueIn(path, "SELECT headline_left FROM kqr").toString(), QString("Kopfzeile"));
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::saveAsOntoOwnFileAndOntoLeftovers()
{
    const QString path = newDocument("Eigen.wl2");
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    // Save-as onto its own file (another spelling of it) is a save in place.
    QCOMPARE(doc.saveDocument(m_dir + "/./Eigen.wl2"), 0);
    QVERIFY(doc.isStateValid());
    QCOMPARE(doc.getFilepath(), path);
    QVERIFY(QFile::exists(BackupRotation::backupName(path, 0)));

    // A target with a working copy nobody holds: the leftover goes, the save goes through.
    const QString target = newDocument("Ziel.wl2");
    QCOMPARE(fixtures::buildCurrent(target + ".workingcopy", "0.3", {"UPDATE kqr SET name='alt'"}),
             QString());
    QVERIFY(doc.modelKqr()->setData(0, "name", "Kopie", Qt::EditRole));
    QCOMPARE(doc.saveDocument(target), 0);
    QCOMPARE(doc.getFilepath(), target);
    QCOMPARE(doc.getFilepathWorkingCopy(), target + ".workingcopy");
    QVERIFY(!QFile::exists(path + ".workingcopy"));
    QVERIFY(WorkingCopyLock::isHeld(target + ".workingcopy"));
    QVERIFY(!WorkingCopyLock::isHeld(path + ".workingcopy"));
    QCOMPARE(valueIn(target, "SELECT name FROM kqr").toString(), QString("Kopie"));
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Neubau"));
    QCOMPARE(doc.modelKqr()->data(0, "name", Qt::EditRole).toString(), QString("Kopie"));
    QVERIFY(!QFile::exists(BackupRotation::backupName(target, 0))); // save-as keeps no backups
    QCOMPARE(m_prompter->log().size(), 0);
    QVERIFY(doc.closeDocument());
    QVERIFY(!QFile::exists(target + ".workingcopy"));
}

void TestDocumentLifecycle::newDocumentSavedAsMovesItsWorkingCopy()
{
    // A new document's database lives in the private temp folder until it gets a name.
    KQRDocument doc;
    QVERIFY(doc.createDocument());
    const QString temp = doc.getFilepathWorkingCopy();
    QVERIFY(temp.startsWith(TempFolder::path()));
    QVERIFY(doc.isStateNew());
    QCOMPARE(doc.saveDocument(), 1); // no path yet: only "Speichern unter"
    QCOMPARE(m_prompter->log().at(0).title, QString("Speicher-Fehler"));
    const QString target = m_dir + "/Neu.wl2";
    QCOMPARE(doc.saveDocument(target), 0);
    QVERIFY(!doc.isStateNew());
    QVERIFY(!QFile::exists(temp));
    QCOMPARE(doc.getFilepathWorkingCopy(), target + ".workingcopy");
    QCOMPARE(valueIn(target, "SELECT count(*) FROM entry").toInt(), 1);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(QFile::exists(BackupRotation::backupName(target, 0)));
    QVERIFY(doc.closeDocument());
}

// A file removed while it is open (by hand, by a synchronisation) is written again under its
// own name with save-as; the working copy stays the one the document works on.
void TestDocumentLifecycle::fileRemovedWhileOpenIsSavedAsAgain()
{
    const QString path = newDocument("Weg.wl2");
    const QString wc = path + ".workingcopy";
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.modelKqr()->setData(0, "name", "Gerettet", Qt::EditRole));
    QVERIFY(QFile::remove(path));
    QCOMPARE(doc.saveDocument(path), 0);
    QCOMPARE(m_prompter->log().size(), 0);
    QVERIFY(doc.isStateValid());
    QCOMPARE(doc.getFilepath(), path);
    QCOMPARE(doc.getFilepathWorkingCopy(), wc);
    QVERIFY(WorkingCopyLock::isHeld(wc));
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Gerettet"));
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(QFile::exists(BackupRotation::backupName(path, 0)));
    QVERIFY(doc.closeDocument());
    QVERIFY(!QFile::exists(wc));
}

void TestDocumentLifecycle::savedRemovalsStayInsideTheAttachmentFolder()
{
    const QString path = newDocument("Anhang.wl2");
    const QString folder = m_dir + "/Anhang_files";
    QVERIFY(QDir().mkpath(folder));
    const QString inside = folder + "/0001_plan.pdf";
    const QString outside = m_dir + "/wichtig.txt";
    const QString elsewhere = m_env->file("fremd.txt");
    const QString link = folder + "/0002_link.pdf";
    for (const QString &f : {inside, outside, elsewhere}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(elsewhere, link));

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    doc.addFileToDocumentFilesToRemove(inside);
    doc.addFileToDocumentFilesToRemove(folder + "/../wichtig.txt");
    doc.addFileToDocumentFilesToRemove(folder + "/../../fremd.txt");
    doc.addFileToDocumentFilesToRemove(link);
    doc.addFileToDocumentFilesToRemove(path);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(!QFile::exists(inside));
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(elsewhere));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFile::exists(path));
    QVERIFY(doc.filesToRemove().isEmpty());
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::settingsBackupKeepsTwelveGenerations()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(folder).removeRecursively();
    m_host.exports = 0;
    KQRDocument doc;
    for (int i = 0; i < 13; ++i)
        doc.saveSettings();
    QStringList expected;
    for (int k = 1; k <= 12; ++k)
        expected << QStringLiteral("WKB-Settings.%1.sxf").arg(k, 2, 10, QLatin1Char('0'));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(hashOf(folder + "/WKB-Settings.01.sxf"),
             QCryptographicHash::hash("settings 13", QCryptographicHash::Sha256));
    QCOMPARE(hashOf(folder + "/WKB-Settings.12.sxf"),
             QCryptographicHash::hash("settings 2", QCryptographicHash::Sha256));

    // An export that writes nothing leaves the generations as they are.
    DocumentHost quietHost;
    DocumentHost::setInstance(&quietHost);
    doc.saveSettings();
    DocumentHost::setInstance(&m_host);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(hashOf(folder + "/WKB-Settings.12.sxf"),
             QCryptographicHash::hash("settings 2", QCryptographicHash::Sha256));

    // And once after every successful save.
    const QString path = newDocument("Einstellungen.wl2");
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(m_host.exports, 14);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::fullDiskKeepsDocumentOpen()
{
    const QString folder = m_dir + "/voll";
    QVERIFY(QDir().mkpath(folder));
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{folder};

    const QString path = folder + "/Voll.wl2";
    QCOMPARE(fixtures::buildCurrent(path), QString());
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    {
        QSqlQuery q(KQRDocument::db);
        QVERIFY(q.exec("CREATE TABLE ballast(data BLOB)"));
        QVERIFY(q.exec("INSERT INTO ballast VALUES(randomblob(160000))"));
    }
    const QByteArray before = hashOf(path);
    const qint64 copySize = QFileInfo(doc.getFilepathWorkingCopy()).size();
    // Fill the disk so that the working copy no longer fits beside the document.
    const QString spacer = folder + "/spacer";
    {
        QFile f(spacer);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const qint64 room = QStorageInfo(folder).bytesAvailable() - copySize / 2;
        QVERIFY(room > 0);
        QVERIFY(f.write(QByteArray(int(room), 's')) == room);
    }
    QVERIFY(doc.modelKqr()->setData(0, "name", "Groß", Qt::EditRole));
    m_prompter->clear();
    QCOMPARE(doc.saveDocument(), 2);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).title, QString("Dateifehler"));
    QCOMPARE(m_prompter->log().at(0).text,
             "Kopieren der Datei\n" + QDir::toNativeSeparators(doc.getFilepathWorkingCopy()) +
                 "\n fehlgeschlagen.\n" + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(hashOf(path), before);
    // The document is open again on its working copy, with the edit.
    QVERIFY(doc.isStateValid());
    QCOMPARE(doc.modelKqr()->data(0, "name", Qt::EditRole).toString(), QString("Groß"));

    // Once there is room again, the same document saves.
    QVERIFY(QFile::remove(spacer));
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Groß"));
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::saveAsIntoReadOnlyFolderKeepsDocumentOpen()
{
    const QString folder = m_dir + "/nurlesen";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray native = QFile::encodeName(folder);
    const bool mounted =
        ::geteuid() == 0 && ::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted)
        QVERIFY(::mount(nullptr, native.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
                0);
    else if (::geteuid() == 0)
        QSKIP("as root without mount, folder permissions cannot be shown");
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    struct Restore {
        QString folder;
        bool mounted;
        ~Restore()
        {
            if (mounted)
                ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
            else
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore{folder, mounted};

    const QString path = newDocument("Quelle.wl2");
    const QByteArray before = hashOf(path);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.modelKqr()->setData(0, "name", "Entwurf", Qt::EditRole));
    QCOMPARE(doc.saveDocument(folder + "/Ziel.wl2"), 2);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).kind, Prompter::Critical);
    // With the system's reason: a read-only file system, or no permission.
    const QString text = m_prompter->log().at(0).text;
    QVERIFY2(text == "Fehler beim Kopieren der Working Copy Datei.\n" +
                         QString::fromLocal8Bit(std::strerror(EROFS)) ||
                 text == "Fehler beim Kopieren der Working Copy Datei.\n" +
                             QString::fromLocal8Bit(std::strerror(EACCES)),
             qPrintable(text));
    QVERIFY(doc.isStateValid());
    QCOMPARE(doc.getFilepath(), path);
    QCOMPARE(doc.modelKqr()->data(0, "name", Qt::EditRole).toString(), QString("Entwurf"));
    QCOMPARE(hashOf(path), before);
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Entwurf"));
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::writeProtectedDocumentOpensWithWarning()
{
    if (::geteuid() == 0)
        QSKIP("root may write to any file; the warning cannot be shown");
    const QString path = newDocument("Geschuetzt.wl2");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).title, QString("Datei-Warnung"));
    QVERIFY(m_prompter->log().at(0).text.startsWith("Sie haben keine Schreibrechte für die Datei"));
    QVERIFY(QFileInfo(doc.getFilepathWorkingCopy()).isWritable());
    QCOMPARE(doc.saveDocument(), 1);
    QCOMPARE(m_prompter->log().last().title, QString("Speicher-Fehler"));
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::sampleProjectCannotBeSaved()
{
    const QString folder = m_dir + "/muster";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/Musterprojekt.wl2";
    QCOMPARE(fixtures::buildCurrent(path, "0.3", {"INSERT INTO meta VALUES('isdp','42')"}), QString());
    KQRDocument::setSampleProjectPath(path);
    const bool mounted = ::geteuid() == 0 &&
                         ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(folder).constData(),
                                 nullptr, MS_BIND, nullptr) == 0 &&
                         ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                                 MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (!mounted && ::geteuid() != 0)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool readOnly = mounted || ::geteuid() != 0;

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.isDemoProject());
    QCOMPARE(m_prompter->log().size(), 0); // no write-permission warning for the sample
    if (readOnly)
        QVERIFY(doc.getFilepathWorkingCopy().startsWith(TempFolder::path()));
    QCOMPARE(doc.saveDocument(), 1);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).title, QString("Speichern"));
    QCOMPARE(m_prompter->log().at(0).text, QString("Das Musterprojekt kann nicht gespeichert werden."));
    const QString wc = doc.getFilepathWorkingCopy();
    QVERIFY(doc.closeDocument());
    QVERIFY(!QFile::exists(wc));
    if (mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    KQRDocument::setSampleProjectPath(QString());
}

void TestDocumentLifecycle::killedWhileSavingKeepsAWholeDocument()
{
    const QString path = newDocument("Absturz.wl2", "0.3", fillerRows());

    // Kill moments follow how long a save takes here now: up to four saves after the first line.
    const QString measured = m_dir + "/Messung.wl2";
    QVERIFY(QFile::copy(path, measured));
    const int saveMs = ChildSaves::measureSaveMs(childPath(), {"docsave", measured});
    QVERIFY2(saveMs > 0, "the save child did not finish three saves");
    const int killWindowMs = 4 * saveMs + 1;

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int previous = 0;
    int completed = 0;
    int opened = 0;
    // What the working copy holds at least (the last completed save or what a child took up),
    // and at most (the largest counter a child began to save).
    int inCopyAtLeast = 0;
    int inCopyAtMost = 0;
    // The file-level test kills a lighter child 40 times; here every start pays for a whole
    // application, so fewer kills, more (bounded) while too few saves completed. Every third
    // kill lands at a random moment of the start: in the open, the recovery or the first save.
    for (int kill = 0; kill < 30 || (completed < 3 && kill < 60); ++kill) {
        QProcess child;
        child.start(childPath(), {"docsave", path});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        if (kill % 3 == 1) {
            QTest::qWait(int(random.bounded(0, killWindowMs + 200)));
        } else {
            QVERIFY2(child.waitForReadyRead(ChildSaves::WaitMs),
                     qPrintable(QStringLiteral("kill %1: no output, state %2, stderr: %3")
                                    .arg(kill)
                                    .arg(int(child.state()))
                                    .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
            output = child.readAllStandardOutput();
            QTest::qWait(int(random.bounded(0, killWindowMs)));
        }
        child.kill();
        QVERIFY(child.waitForFinished(ChildSaves::WaitMs));
        output += child.readAllStandardOutput();
        const auto [saved, saving] = ChildSaves::read(output);
        completed += saved > 0 ? 1 : 0;
        const QString integrity = valueIn(path, "PRAGMA integrity_check").toString();
        const int counter = valueIn(path, "SELECT value FROM meta WHERE key='counter'").toInt();
        const QString where = QStringLiteral("kill %1 (seed %2): before %3, saved %4, saving %5, file %6")
                                  .arg(kill)
                                  .arg(seed)
                                  .arg(previous)
                                  .arg(saved)
                                  .arg(saving)
                                  .arg(counter);
        QVERIFY2(integrity == "ok", qPrintable(where + " " + integrity));
        QVERIFY2(counter == (saved > 0 ? saved : previous) || counter == saving, qPrintable(where));
        for (int g = 0; g < BackupRotation::DefaultNumberOfBackups; ++g) {
            const QString backup = BackupRotation::backupName(path, g);
            if (QFile::exists(backup))
                QVERIFY2(valueIn(backup, "PRAGMA integrity_check").toString() == "ok",
                         qPrintable(where + backup));
        }
        // Nothing recovered is lost: the child took up the newest work, and work that is not
        // in the document counts as unsaved.
        const int at = output.indexOf("opened ");
        if (at >= 0) {
            ++opened;
            const QList<QByteArray> fields = output.mid(at).split('\n').first().split(' ');
            const int found = fields.value(1).toInt();
            QVERIFY2(found >= qMax(inCopyAtLeast, previous) && found <= qMax(inCopyAtMost, previous),
                     qPrintable(where + QStringLiteral(", opened with %1").arg(found)));
            if (found != previous)
                QVERIFY2(fields.value(2) == "1", qPrintable(where + ": recovered work not marked"));
            // Saves from a working copy elsewhere would leave the one beside the document behind.
            QVERIFY2(fields.value(3) == "0", qPrintable(where + ": working copy not beside the document"));
            inCopyAtLeast = found;
        }
        inCopyAtLeast = qMax(inCopyAtLeast, saved);
        inCopyAtMost = qMax(inCopyAtMost, saving);
        previous = counter;
    }
    QVERIFY2(completed >= 3,
             qPrintable(QStringLiteral("too few saves completed before a kill (a save took %1 ms "
                                       "when measured); the timing shows nothing")
                            .arg(saveMs)));
    QVERIFY(opened >= 3);
    // Copies of killed saves are cleared by the next open; at most the last one is left.
    // Each kind of temporary file: at most the one of the last kill is left; beside the
    // document's new copy that may be the oldest backup, which a save moves aside under a name
    // of the same form before the copy takes the document's name.
    const QStringList temporaries = QDir(m_dir).entryList(QDir::Files | QDir::Hidden).filter(".tmp");
    for (const auto &[kind, most] :
         {std::pair<const char *, int>{".%1.save-", 2}, {".%1.bak.save-", 1}, {".%1.workingcopy.save-", 1}})
        QVERIFY2(temporaries.filter(QString(kind).arg("Absturz.wl2")).size() <= most,
                 qPrintable(temporaries.join(' ')));

    // The last working copy is taken up as the children did, marked unsaved where it differs.
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    const int found = valueOpen("SELECT value FROM meta WHERE key='counter'").toInt();
    QVERIFY(found >= qMax(inCopyAtLeast, previous) && found <= qMax(inCopyAtMost, previous));
    QCOMPARE(doc_modified, m_prompter->count(Prompter::Question) == 1);
    if (found != previous)
        QVERIFY(doc_modified);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::recoveredWorkIsUnsavedWork()
{
    const QString path = newDocument("Absturz.wl2");
    const QString wc = path + ".workingcopy";
    // Taken up, a copy with unsaved work counts as modified: quitting asks before it is lost.
    QCOMPARE(fixtures::buildCurrent(wc, "0.3", {"UPDATE meta SET value='7' WHERE key='counter'"}), QString());
    m_prompter->answer(QMessageBox::Yes);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->count(Prompter::Question), 1);
    QCOMPARE(valueOpen("SELECT value FROM meta WHERE key='counter'").toString(), QString("7"));
    QVERIFY(doc_modified);
    QVERIFY(doc.closeDocument());

    // A copy equal to the document has nothing to lose: taken without a question.
    QVERIFY(QFile::copy(path, wc));
    doc_modified = true;
    m_prompter->clear();
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    QVERIFY(!doc_modified);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::journalsNeverMeetAFreshCopy_data()
{
    QTest::addColumn<QString>("left");
    QTest::newRow("document with its own hot journal") << "document";
    QTest::newRow("discarded copy with its journal") << "copy";
    QTest::newRow("journal without a copy") << "journal";
}

void TestDocumentLifecycle::journalsNeverMeetAFreshCopy()
{
    QFETCH(QString, left);
    const QString path = m_dir + "/Journal.wl2";
    const QString wc = path + ".workingcopy";
    // An older state of the diary, half-way through a transaction: its journal holds pages
    // with counter 5.
    const QString other = newDocument("Anderes.wl2", "0.3",
                                      fillerRows() << "UPDATE meta SET value = '5' WHERE key = 'counter'");
    if (left == "document") {
        QVERIFY(QFile::copy(other, m_dir + "/Quelle.wl2"));
        QVERIFY(tornCopy(m_dir + "/Quelle.wl2", path));
    } else {
        newDocument("Journal.wl2", "0.3", fillerRows());
        QVERIFY(tornCopy(other, wc));
        if (left == "journal")
            QVERIFY(QFile::remove(wc));
    }
    const QByteArray before = hashOf(path);
    m_prompter->answer(QMessageBox::No);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->count(Prompter::Question), left == "copy" ? 1 : 0);
    QCOMPARE(valueOpen("PRAGMA integrity_check").toString(), QString("ok"));
    // The copy holds the document's last whole state: an unfinished transaction of the document
    // is rolled back, and pages of another state never come in.
    QCOMPARE(valueOpen("SELECT value FROM meta WHERE key='counter'").toString(),
             QString(left == "document" ? "5" : "0"));
    QCOMPARE(valueOpen("SELECT count(*) FROM filler WHERE data = zeroblob(65536)").toInt(), 0);
    QVERIFY(!QFile::exists(wc + "-journal"));
    // The document itself is never written by an open, not even its journal.
    QCOMPARE(hashOf(path), before);
    QCOMPARE(QFile::exists(path + "-journal"), left == "document");
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(doc.closeDocument());
    // The journal belonged to the file the save replaced; the saved state opens as it was saved.
    QVERIFY(!QFile::exists(path + "-journal"));
    QCOMPARE(valueIn(path, "PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(valueOpen("SELECT value FROM meta WHERE key='counter'").toString(),
             QString(left == "document" ? "5" : "0"));
    QVERIFY(doc.closeDocument());
}

// A document replaced, with its hot journal, while the user answers about a leftover copy: the
// journal goes with the copy, which then holds the document's last whole state. Large enough
// to be copied while it opens, which copies no journal.
void TestDocumentLifecycle::journalComingWhileAskedGoesWithTheCopy()
{
    const QStringList rows = fillerRows(80);
    const QString path = newDocument("Unterwegs.wl2", "0.3", rows);
    QVERIFY(QFileInfo(path).size() >= WholenessCheck::CheckedWhileOpenFrom);
    const QString wc = path + ".workingcopy";
    QCOMPARE(fixtures::buildCurrent(wc, "0.3", {"UPDATE meta SET value = '7' WHERE key = 'counter'"}),
             QString());
    const QString torn = m_dir + "/Zerrissen.wl2";
    QVERIFY(tornCopy(newDocument("Anderes.wl2", "0.3",
                                 QStringList(rows) << "UPDATE meta SET value = '5' WHERE key = 'counter'"),
                     torn));

    auto prompter = std::make_unique<PrompterActingWhileAsked>();
    bool replaced = false;
    prompter->whileAsked = [&] {
        replaced = ::rename(QFile::encodeName(torn).constData(), QFile::encodeName(path).constData()) == 0 &&
                   QFile::rename(torn + "-journal", path + "-journal");
    };
    prompter->answer(QMessageBox::No);
    m_prompter = std::move(prompter);
    KQRDocument doc;
    const int opened = doc.openDocument(path);
    QVERIFY(replaced);
    QCOMPARE(m_prompter->count(Prompter::Question), 1);
    QVERIFY2(opened == 0, qPrintable(m_prompter->dump()));
    QCOMPARE(valueOpen("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(valueOpen("SELECT value FROM meta WHERE key='counter'").toString(), QString("5"));
    QCOMPARE(valueOpen("SELECT count(*) FROM filler WHERE data = zeroblob(65536)").toInt(), 0);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::damagedFilesAreNeverTaken_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::newRow("left working copy") << "copy";
    QTest::newRow("document") << "document";
    QTest::newRow("working copy before the save") << "save";
    QTest::newRow("working copy before a save as") << "save as";
}

void TestDocumentLifecycle::damagedFilesAreNeverTaken()
{
    QFETCH(QString, damaged);
    const QString path = newDocument("Strom.wl2", "0.3", fillerRows());
    const QString wc = path + ".workingcopy";
    if (damaged == "copy") {
        QVERIFY(QFile::copy(path, wc));
        QVERIFY(zeroPages(wc, 3, 4));
    } else if (damaged == "document") {
        QVERIFY(zeroPages(path, 3, 4));
    }
    const QByteArray before = hashOf(path);
    const QByteArray copyBefore = hashOf(wc);
    KQRDocument doc;
    if (damaged == "copy") {
        // Said to be damaged; not even Yes takes it up, and the default keeps it for rescue.
        m_prompter->answer(QMessageBox::Yes);
        QCOMPARE(doc.openDocument(path), 1);
        QCOMPARE(doc.openDocument(path), 1);
        QCOMPARE(m_prompter->count(Prompter::Question), 2);
        QVERIFY(m_prompter->log().at(0).text.contains("beschädigt"));
        QVERIFY(m_prompter->log().at(0).text.contains(QDir::toNativeSeparators(wc)));
        QCOMPARE(hashOf(wc), copyBefore);
        // Discarded, the saved document opens.
        m_prompter->answer(QMessageBox::No);
        QCOMPARE(doc.openDocument(path), 0);
        QCOMPARE(valueOpen("PRAGMA integrity_check").toString(), QString("ok"));
        QVERIFY(doc.closeDocument());
    } else if (damaged == "document") {
        QCOMPARE(doc.openDocument(path), 2);
        QCOMPARE(m_prompter->log().size(), 1);
        QVERIFY2(m_prompter->log().at(0).text.contains("beschädigt"), qPrintable(m_prompter->dump()));
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Strom.wl2"});
    } else {
        // Damaged by someone else while open: no save takes it, under any name.
        QCOMPARE(doc.openDocument(path), 0);
        QVERIFY(zeroPages(doc.getFilepathWorkingCopy(), 3, 4));
        const QString target = damaged == "save as" ? m_dir + "/Kopie.wl2" : QString();
        QCOMPARE(doc.saveDocument(target), 2);
        QVERIFY2(m_prompter->hasText("beschädigt"), qPrintable(m_prompter->dump()));
        QVERIFY(!QFile::exists(BackupRotation::backupName(path, 0)));
        QVERIFY(!QFile::exists(m_dir + "/Kopie.wl2"));
        QCOMPARE(doc.getFilepath(), path);
        QVERIFY(doc.closeDocument());
    }
    QCOMPARE(hashOf(path), before);
}

void TestDocumentLifecycle::plantedCodeNeverRuns_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("name");
    QTest::newRow("DELETE on update") << "CREATE TRIGGER wipe AFTER UPDATE ON meta BEGIN DELETE FROM kqr; END"
                                      << "wipe";
    QTest::newRow("UPDATE of the version")
        << "CREATE TRIGGER version AFTER UPDATE ON meta BEGIN UPDATE meta SET value = '9.9' WHERE key = "
           "'fileversion'; END"
        << "version";
    QTest::newRow("INSERT on update")
        << "CREATE TRIGGER plant BEFORE UPDATE ON meta BEGIN INSERT INTO meta VALUES ('planted', '1'); END"
        << "plant";
    QTest::newRow("RAISE blocks writes")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON meta BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"
        << "refuse";
    QTest::newRow("on insert into the photo table")
        << "CREATE TRIGGER photos AFTER INSERT ON entry_photo BEGIN DELETE FROM kqr; END"
        << "photos";
    QTest::newRow("view") << "CREATE VIEW sicht AS SELECT key FROM meta"
                          << "sicht";
    QTest::newRow("name that is SQL")
        << "CREATE TRIGGER \"x\"\"; DROP TABLE kqr; --\" AFTER UPDATE ON meta BEGIN DELETE FROM kqr; END"
        << "x\"; DROP TABLE kqr; --";
}

void TestDocumentLifecycle::plantedCodeNeverRuns()
{
    QFETCH(QString, planted);
    QFETCH(QString, name);
    const QString path = newDocument("Fremd.wl2", "0.3", {planted});
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    // Said once, with what was removed.
    QCOMPARE(m_prompter->log().size(), 1);
    QVERIFY2(m_prompter->log().at(0).text.contains(name), qPrintable(m_prompter->dump()));
    QCOMPARE(valueOpen("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')").toInt(), 0);
    QVERIFY(doc.appendEntry() >= 0);
    QVERIFY(doc.appendEntryPhoto1(doc.maxEntryID(), QDate(2026, 3, 5), "Foto", 0) >= 0);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(doc.closeDocument());
    QCOMPARE(valueIn(path, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')").toInt(),
             0);
    QCOMPARE(valueIn(path, "SELECT count(*) FROM kqr").toInt(), 1);
    QCOMPARE(valueIn(path, "SELECT value FROM meta WHERE key='fileversion'").toString(), QString("0.3"));
    QVERIFY(!valueIn(path, "SELECT value FROM meta WHERE key='planted'").isValid());
    QCOMPARE(valueIn(path, "SELECT count(*) FROM entry_photo").toInt(), 1);
    // The saved file opens again without a word.
    m_prompter->clear();
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::endlessViewsHoldNoRead_data()
{
    // Read before the views are dropped (beside the copy, or as the file is probed), an endless
    // view would hold the open for good or take all memory.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("meta") << "meta" << "'anders' AS key, '0.3' AS value";
    QTest::newRow("entry") << "entry"
                           << "x AS id, 'B' AS number, 0 AS locked, '2020-01-01' AS inspection_date, '' AS "
                              "deficiencies";
    QTest::newRow("image") << "image" << "x AS id, NULL AS image, NULL AS thumbnail";
}

void TestDocumentLifecycle::endlessViewsHoldNoRead()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    const QString path = newDocument(
        "Endlos.wl2", "0.3",
        {"DROP TABLE " + table, "CREATE VIEW " + table +
                                    " AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT " +
                                    columns + " FROM c"});
    const BoundedChild::Outcome outcome = BoundedChild::run([&] {
        KQRDocument doc;
        const int opened = doc.openDocument(path);
        // Opened, the view is named as removed; refused, the user is told why.
        const bool told = !m_prompter->log().isEmpty() &&
                          (opened != 0 || m_prompter->log().at(0).text.contains(table));
        if (opened == 0)
            doc.closeDocument();
        return told ? 0 : 10 + opened;
    });
    QVERIFY2(outcome.ended, "the open did not end within 20 s");
    QVERIFY2(outcome.exited, qPrintable(QStringLiteral("the open ended by signal %1").arg(-outcome.code)));
    QCOMPARE(outcome.code, 0);
}

void TestDocumentLifecycle::lockHolderIsNamed()
{
    const QString path = newDocument("Netz.wl2");
    const QString lockFile = WorkingCopyLock::lockFilePath(path + ".workingcopy");
    QFile f(lockFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("4242\nwerkolog\nbaustelle-laptop\n");
    f.close();
    const QByteArray lockBefore = hashOf(lockFile);

    KQRDocument doc;
    m_prompter->answer(QMessageBox::No);
    QCOMPARE(doc.openDocument(path), 1);
    QCOMPARE(m_prompter->log().size(), 1);
    const QString text = m_prompter->log().at(0).text;
    QVERIFY2(text.contains("\"baustelle-laptop\"") && text.contains("4242"), qPrintable(text));
    QCOMPARE(hashOf(lockFile), lockBefore);
    QVERIFY(!QFile::exists(path + ".workingcopy"));

    // Taken over after the question: the lock is ours now.
    m_prompter->answer(QMessageBox::Yes);
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(hashOf(lockFile) != lockBefore);
    QVERIFY(WorkingCopyLock::isHeld(path + ".workingcopy"));
    QVERIFY(doc.closeDocument());
    QVERIFY(!QFile::exists(lockFile));
}

// A start killed right after making the lock file leaves it empty; nobody holds it, so the
// next open takes it. One a running program holds (its native lock) is never taken.
void TestDocumentLifecycle::emptyLockFileOfAKilledStart_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("deadOwner");    // the lock names a process that has ended
    QTest::addColumn<bool>("emptyRemover"); // beside it the empty lock of a killed lock taker
    QTest::newRow("left by a killed start") << false << false << false;
    QTest::newRow("held by a running program") << true << false << false;
    // A start killed while it took over a dead run's lock: the taker's own lock file stays
    // empty and, without help, blocks every open for half a minute.
    QTest::newRow("dead owner, killed lock taker") << false << true << true;
}

void TestDocumentLifecycle::emptyLockFileOfAKilledStart()
{
    QFETCH(bool, held);
    QFETCH(bool, deadOwner);
    QFETCH(bool, emptyRemover);
    const QString path = newDocument("Leer.wl2");
    const QString lockFile = WorkingCopyLock::lockFilePath(path + ".workingcopy");
    QFile f(lockFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (held)
        QCOMPARE(::flock(f.handle(), LOCK_EX | LOCK_NB), 0);
    if (deadOwner) {
        QProcess ended;
        ended.start(childPath(), {});
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished(ChildSaves::WaitMs));
        f.write(
            QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(childPath(), QSysInfo::machineHostName()).toUtf8());
    }
    const QString remover = lockFile + ".rmlock";
    if (emptyRemover) {
        QFile r(remover);
        QVERIFY(r.open(QIODevice::WriteOnly));
    }

    KQRDocument doc;
    if (held) {
        QCOMPARE(doc.openDocument(path), 1);
        QCOMPARE(m_prompter->log().size(), 1);
        QVERIFY(m_prompter->log().at(0).text.contains("bereits in einem anderen Werkolog-Programmfenster"));
        QVERIFY(QFile::exists(lockFile));
        QCOMPARE(QFileInfo(lockFile).size(), qint64(0));
        return;
    }
    f.close();
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    QVERIFY(QFileInfo(lockFile).size() > 0);
    QVERIFY(WorkingCopyLock::isHeld(path + ".workingcopy"));
    QVERIFY(!QFile::exists(remover));
    QVERIFY(doc.closeDocument());
    QVERIFY(!QFile::exists(lockFile));
}

// After a crash the folder became read-only: nothing beside the document can be written, and
// the data is reached through a working copy in the private temp folder, saved elsewhere.
void TestDocumentLifecycle::readOnlyFolderAfterACrash_data()
{
    QTest::addColumn<QString>("left"); // what the crash left beside the document
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("counter");
    QTest::newRow("unsaved work, kept") << "work" << int(QMessageBox::Yes) << "7";
    QTest::newRow("unsaved work, not taken") << "work" << int(QMessageBox::No) << "0";
    QTest::newRow("working copy that is no diary") << "text" << 0 << "0";
    QTest::newRow("only a dead lock") << "lock" << 0 << "0";
}

void TestDocumentLifecycle::readOnlyFolderAfterACrash()
{
    QFETCH(QString, left);
    QFETCH(int, answer);
    QFETCH(QString, counter);
    const QString folder = m_dir + "/nurlesen";
    ReadOnlyFolder readOnly(folder);
    const QString path = folder + "/Alt.wl2";
    const QString wc = path + ".workingcopy";
    QCOMPARE(fixtures::buildCurrent(path), QString());
    if (left == "work")
        QCOMPARE(fixtures::buildCurrent(wc, "0.3", {"UPDATE meta SET value='7' WHERE key='counter'"}),
                 QString());
    if (left == "text") {
        QFile f(wc);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kein Dokument") > 0);
    }
    QFile lockFile(WorkingCopyLock::lockFilePath(wc));
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write("999999\nwerkolog\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lockFile.close();
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        before.insert(name, hashOf(folder + '/' + name));
    const int refusal = readOnly.makeReadOnly();
    if (refusal == 0)
        QSKIP("as root a folder refuses writes only on a read-only mount, and mounting is not allowed here");
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal));

    if (answer)
        m_prompter->answer(QMessageBox::StandardButton(answer));
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.getFilepathWorkingCopy().startsWith(TempFolder::path()));
    QCOMPARE(valueOpen("SELECT value FROM meta WHERE key='counter'").toString(), counter);
    QCOMPARE(doc_modified, counter == "7");
    // The way to the data is said, with the system's reason and the folder.
    const auto &log = m_prompter->log();
    QCOMPARE(log.last().title, QString("Datei-Warnung"));
    QVERIFY2(log.last().text.contains("kann keine Arbeitskopie angelegt werden (" + reason + ")") &&
                 log.last().text.contains(QDir::toNativeSeparators(folder)) &&
                 log.last().text.contains("'Speichern unter'"),
             qPrintable(m_prompter->dump()));
    QCOMPARE(m_prompter->count(Prompter::Question), left == "work" ? 1 : 0);
    if (left == "work")
        QVERIFY(log.first().text.contains("die Arbeitskopie bleibt im Ordner liegen"));
    if (left == "text")
        QVERIFY(m_prompter->hasText("keine Daten eines Werkolog-Dokuments"));

    // Saved in place it cannot be, with the reason; saved elsewhere it is, with what was taken up.
    m_prompter->clear();
    QCOMPARE(doc.saveDocument(), 1);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).title, QString("Speicher-Fehler"));
    QVERIFY2(m_prompter->log().at(0).text.endsWith("\n" + reason), qPrintable(m_prompter->dump()));
    const QString elsewhere = m_dir + "/Gerettet.wl2";
    QCOMPARE(doc.saveDocument(elsewhere), 0);
    QCOMPARE(valueIn(elsewhere, "SELECT value FROM meta WHERE key='counter'").toString(), counter);
    QCOMPARE(doc.getFilepathWorkingCopy(), elsewhere + ".workingcopy");
    QVERIFY(doc.closeDocument());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(hashOf(folder + '/' + it.key()), it.value());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), before.size());
}

// A folder that turns read-only while the document is open: saving in place says why it cannot,
// and the work still goes elsewhere.
void TestDocumentLifecycle::folderTurningReadOnlyNamesTheReason()
{
    const QString folder = m_dir + "/wird-schreibgeschuetzt";
    ReadOnlyFolder readOnly(folder);
    const QString path = folder + "/Bau.wl2";
    QCOMPARE(fixtures::buildCurrent(path, "0.3", {"UPDATE kqr SET name = 'Vor dem Schreibschutz'"}),
             QString());
    const QByteArray before = hashOf(path);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    const int refusal = readOnly.makeReadOnly();
    if (refusal == 0)
        QSKIP("as root a folder refuses writes only on a read-only mount, and mounting is not allowed here");
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal));

    QCOMPARE(doc.saveDocument(), 1);
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).title, QString("Speicher-Fehler"));
    QVERIFY2(m_prompter->log().at(0).text.endsWith("zu speichern.\n" + reason),
             qPrintable(m_prompter->dump()));
    QVERIFY(doc.isStateValid());

    // An edit the working copy can no longer take is refused with the same reason, and kept.
    m_prompter->clear();
    QVERIFY(doc.modelKqr()->setData(0, "name", "Danach", Qt::EditRole));
    const QString elsewhere = m_dir + "/Anderswo.wl2";
    QCOMPARE(doc.saveDocument(elsewhere), 2);
    QCOMPARE(m_prompter->log().size(), 1);
    QVERIFY2(m_prompter->log().at(0).text.endsWith("\n" + reason), qPrintable(m_prompter->dump()));
    QCOMPARE(doc.modelKqr()->data(0, "name", Qt::EditRole).toString(), QString("Danach"));
    doc.modelKqr()->revertAll();

    // What the working copy holds is saved elsewhere.
    m_prompter->clear();
    QCOMPARE(doc.saveDocument(elsewhere), 0);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    QCOMPARE(valueIn(elsewhere, "SELECT name FROM kqr").toString(), QString("Vor dem Schreibschutz"));
    QVERIFY(doc.closeDocument());
    QCOMPARE(hashOf(path), before);
}

// A working copy that is no database, or holds no diary, has no work in it: it is not offered,
// it is moved aside under a name the message gives, and the saved document opens.
void TestDocumentLifecycle::oddWorkingCopiesHoldNoWork_data()
{
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("reason");
    QTest::newRow("0 bytes") << "empty"
                             << "leere Datei";
    QTest::newRow("half a page") << "half"
                                 << "Datenbankdatei beschädigt";
    QTest::newRow("random bytes") << "random"
                                  << "keine Datenbank";
    QTest::newRow("another program's SQLite file") << "foreign"
                                                   << "enthält kein Werkolog-Dokument";
}

void TestDocumentLifecycle::oddWorkingCopiesHoldNoWork()
{
    QFETCH(QString, odd);
    QFETCH(QString, reason);
    const QString path = newDocument("Seltsam.wl2", "0.3", fillerRows());
    const QString wc = path + ".workingcopy";
    QFile f(wc);
    if (odd == "foreign") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(wc);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url TEXT)"));
            QVERIFY(q.exec("INSERT INTO moz_places(url) VALUES('https://example.org')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
    } else {
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (odd == "half") {
            QFile source(path);
            QVERIFY(source.open(QIODevice::ReadOnly));
            f.write(source.read(2048));
        } else if (odd == "random") {
            QByteArray bytes(9000, '\0');
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            f.write(bytes);
        }
        f.close();
    }
    const QByteArray oddBytes = hashOf(wc);
    const QByteArray before = hashOf(path);

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->count(Prompter::Question), 0);
    QCOMPARE(m_prompter->log().size(), 1);
    const QString text = m_prompter->log().at(0).text;
    const QString aside = wc + ".unbrauchbar";
    QVERIFY2(text.contains("keine Daten eines Werkolog-Dokuments enthält (" + reason + ")") &&
                 text.contains(QDir::toNativeSeparators(aside)),
             qPrintable(text));
    QCOMPARE(hashOf(aside), oddBytes);
    QVERIFY(!doc_modified);
    QCOMPARE(valueOpen("SELECT name FROM kqr").toString(), QString("Neubau"));
    QVERIFY(doc.closeDocument());
    QCOMPARE(hashOf(path), before);

    // A second one beside the first gets a name of its own.
    QVERIFY(QFile::copy(aside, wc));
    m_prompter->clear();
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(m_prompter->hasText(QDir::toNativeSeparators(aside + "-2")));
    QCOMPARE(hashOf(aside + "-2"), oddBytes);
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::leftoversOfKilledRunsAreRemoved()
{
    const QString path = newDocument("Rest.wl2");
    const QStringList leftovers{".Rest.wl2.save-a1b2c3.tmp", ".Rest.wl2.workingcopy.save-d4e5f6.tmp",
                                ".Rest.wl2.bak.save-g7h8i9.tmp"};
    // Still written by a live process, and a copy of another document: both stay.
    const QStringList kept{".Rest.wl2.save-j1k2l3.tmp", ".Andere.wl2.save-m4n5o6.tmp"};
    for (const QString &name : leftovers + kept) {
        QFile f(m_dir + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QFile held(m_dir + '/' + kept.first());
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(m_dir + '/' + name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(m_dir + '/' + name), qPrintable(name));
    QVERIFY(doc.closeDocument());
}

void TestDocumentLifecycle::workingCopyTakesTheDocumentsModeAndNamesFit()
{
    const QString path = newDocument("Privat.wl2");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    const mode_t mask = ::umask(022);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(doc.getFilepathWorkingCopy()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QVERIFY(doc.closeDocument());
    ::umask(mask);

    // The longest name leaves room for every file made beside it; one byte more is refused
    // with the reason.
    const long max = ::pathconf(QFile::encodeName(m_dir).constData(), _PC_NAME_MAX);
    const int longest = int(max) - 29;
    const QString fits = newDocument(QString(longest - 4, QChar('l')) + ".wl2");
    QCOMPARE(doc.openDocument(fits), 0);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(QFile::exists(BackupRotation::backupName(fits, 0)));
    // Save-as never writes a name that the open would refuse.
    const QString longTarget = m_dir + '/' + QString(longest - 3, QChar('k')) + ".wl2";
    QCOMPARE(doc.saveDocument(longTarget), 1);
    QVERIFY(doc.isStateValid());
    QCOMPARE(doc.getFilepath(), fits);
    QVERIFY(!QFile::exists(longTarget));
    QCOMPARE(m_prompter->log().last().text,
             QStringLiteral("Die Datei\n%1\nkann nicht gespeichert werden: ihr Name ist zu lang (%2 Bytes, "
                            "erlaubt sind höchstens %3 Bytes).\nWählen Sie einen kürzeren Namen.")
                 .arg(longTarget)
                 .arg(longest + 1)
                 .arg(longest));
    QVERIFY(doc.closeDocument());
    const QString tooLong = newDocument(QString(longest - 3, QChar('l')) + ".wl2");
    m_prompter->clear();
    QCOMPARE(doc.openDocument(tooLong), 1);
    QCOMPARE(m_prompter->log().size(), 1);
    QVERIFY2(m_prompter->log().at(0).text.contains(
                 QStringLiteral("zu lang (%1 Bytes, erlaubt sind höchstens %2 Bytes)")
                     .arg(longest + 1)
                     .arg(longest)),
             qPrintable(m_prompter->dump()));
}

void TestDocumentLifecycle::sampleMarkerCountsOnlyInTheSampleProject()
{
    // A sender may set the sample marker in any file; it must not make that file unsaveable.
    const QString path = newDocument("Geschickt.wl2", "0.3", {"INSERT INTO meta VALUES('isdp','42')"});
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(!doc.isDemoProject());
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(doc.saveDocument(m_dir + "/Kopie.wl2"), 0);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    QVERIFY(doc.closeDocument());

    // The sample project is one file, under any name: not a copy of it, but a link to it.
    const QString sample = m_dir + "/Musterprojekt.wl2";
    QVERIFY(QFile::copy(m_dir + "/Kopie.wl2", sample));
    KQRDocument::setSampleProjectPath(sample);
    const QString link = m_dir + "/Verknuepft.wl2";
    QVERIFY(QFile::link(sample, link));
    QCOMPARE(doc.openDocument(m_dir + "/Kopie.wl2"), 0);
    QVERIFY(!doc.isDemoProject());
    QVERIFY(doc.closeDocument());
    QCOMPARE(doc.openDocument(link), 0);
    QVERIFY(doc.isDemoProject());
    QVERIFY(doc.closeDocument());
    KQRDocument::setSampleProjectPath(QString());
}

QTEST_MAIN(TestDocumentLifecycle)
// Every open brings each report's number in line with its lock state, whether it learns the
// numbers from the document while it copies it or from the working copy afterwards.
void TestDocumentLifecycle::numbersFollowTheLockStateAtOpen_data()
{
    QTest::addColumn<QString>("beside"); // what lies beside the document before the open
    QTest::addColumn<bool>("indexed");   // the document has the program's indexes
    QTest::newRow("document with the program's indexes") << "" << true;
    QTest::newRow("document without them") << "" << false;
    QTest::newRow("unchanged working copy of a crash") << "workingcopy" << true;
    QTest::newRow("empty journal beside the document") << "journal" << true;
}

void TestDocumentLifecycle::numbersFollowTheLockStateAtOpen()
{
    QFETCH(QString, beside);
    QStringList rows;
    const QString entry = "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
                          "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, "
                          "env_temperature, env_humidity, progress, deficiencies, "
                          "construction_material_sample, print_notice, print_telephone_notice) VALUES "
                          "(%1, %2, '%3', '2015-03-02', '07:30:00', '16:00:00', '08:00:00', 'sonnig', '', "
                          "'', '12', '', '', '', 0, 1, 1)";
    rows << entry.arg(1).arg(1).arg("001 (Entwurf)") << entry.arg(2).arg(0).arg("002")
         << entry.arg(3).arg(1).arg("003") << entry.arg(4).arg(0).arg("004 (Entwurf)");
    const QString path = newDocument("Nummern.wl2", "0.3", rows);
    QFETCH(bool, indexed);
    if (indexed)
        QVERIFY(ReportIndexes::ensure(path));
    if (beside == "workingcopy")
        QVERIFY(QFile::copy(path, path + ".workingcopy"));
    if (beside == "journal") {
        QFile journal(path + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
    }
    const QByteArray before = hashOf(path);

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->log().size(), 0);
    KQRSqlTableModel *all = doc.modelEntryAll();
    QCOMPARE(all->dataById(1, "number", Qt::EditRole).toString(), QString("001"));
    QCOMPARE(all->dataById(2, "number", Qt::EditRole).toString(), QString("002 (Entwurf)"));
    QCOMPARE(all->dataById(3, "number", Qt::EditRole).toString(), QString("003"));
    QCOMPARE(all->dataById(4, "number", Qt::EditRole).toString(), QString("004 (Entwurf)"));
    QVERIFY(doc.closeDocument());
    QCOMPARE(hashOf(path), before);
}

void TestDocumentLifecycle::largeFilesAreCheckedWhileOpen_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("then");
    QTest::newRow("whole, saved") << false << "save";
    QTest::newRow("damaged, found while open") << true << "wait";
    QTest::newRow("damaged, found by the save") << true << "save";
    QTest::newRow("changed while checked, saved") << false << "change";
    QTest::newRow("closed while checked") << false << "close";
}

// A file this large is read for damage on a thread of its own while it opens. Another
// connection holding the file decides when that reading can start.
void TestDocumentLifecycle::largeFilesAreCheckedWhileOpen()
{
    QFETCH(bool, damaged);
    QFETCH(QString, then);
    const QString path = newDocument("Gross.wl2", "0.3", largeFillerRows());
    QVERIFY(QFileInfo(path).size() > 32 * 1024 * 1024);
    // Deep inside the filler: nothing the open reads, only the whole-file check.
    if (damaged)
        QVERIFY(zeroPages(path, 5000, 4));
    const QByteArray before = hashOf(path);
    const QString wc = path + ".workingcopy";

    auto holder = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "holder"));
    holder->setDatabaseName(path);
    QVERIFY(holder->open());
    auto release = [&] {
        if (!holder)
            return;
        QSqlQuery(*holder).exec("ROLLBACK");
        holder->close();
        holder.reset();
        QSqlDatabase::removeDatabase("holder");
    };
    QVERIFY(QSqlQuery(*holder).exec("BEGIN EXCLUSIVE"));

    KQRDocument doc;
    QStringList events;
    connect(&doc, &KQRDocument::documentOpened, this, [&] { events << "opened"; });
    connect(&doc, &KQRDocument::documentClosed, this, [&] { events << "closed"; });
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->log().size(), 0);
    QVERIFY(doc.isStateValid());
    QVERIFY(!doc.isDamaged());
    QVERIFY(QSqlQuery(KQRDocument::db).exec("UPDATE kqr SET name = 'Neu'"));
    events.clear();

    if (then == "close") {
        // The reading stops at once; it does not wait for the file to be free.
        QElapsedTimer t;
        t.start();
        QVERIFY(doc.closeDocument());
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        release();
        QVERIFY(!QFile::exists(wc));
        QCOMPARE(hashOf(path), before);
        return;
    }
    if (then == "change") {
        // Written by someone else while it waits: what it would read is not what was copied.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    release();

    if (then == "wait") {
        QTRY_VERIFY_WITH_TIMEOUT(!doc.isStateValid(), 120000);
        QCOMPARE(m_prompter->log().size(), 1);
        QVERIFY2(m_prompter->log().at(0).text.contains("beschädigt"), qPrintable(m_prompter->dump()));
        QCOMPARE(events, QStringList{"closed"});
    } else if (damaged) {
        QCOMPARE(doc.saveDocument(), 2);
        QVERIFY(doc.isDamaged());
        QVERIFY2(m_prompter->hasText("nicht gespeichert"), qPrintable(m_prompter->dump()));
        // Closed unsaved once nothing uses it any more.
        QTRY_VERIFY_WITH_TIMEOUT(!doc.isStateValid(), 120000);
    } else {
        QCOMPARE(doc.saveDocument(), 0);
        QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Neu"));
        // Checked whole, the working copy is copied while the document stays open; a file that
        // changed under the check has its working copy checked whole with the connection closed.
        const QStringList expected = then == "change" ? QStringList{"closed", "opened"} : QStringList();
        QCOMPARE(events, expected);
        QVERIFY(doc.closeDocument());
        QCOMPARE(valueIn(path, "PRAGMA quick_check").toString(), QString("ok"));
        return;
    }
    QCOMPARE(hashOf(path), before);
    QVERIFY(!QFile::exists(wc));
    QVERIFY(!QFile::exists(BackupRotation::backupName(path, 0)));
}

void TestDocumentLifecycle::largeFilesOpenWhileTheirCopyIsMade_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("written, saved") << "write";
    QTest::newRow("closed") << "close";
    QTest::newRow("document written meanwhile") << "changed";
    QTest::newRow("written while the user waits for a read") << "foreground";
}

// A large file's working copy is made while the document opens: the open reads the document
// file meanwhile, writes wait for the whole copy, and the copy takes its name only once whole.
void TestDocumentLifecycle::largeFilesOpenWhileTheirCopyIsMade()
{
    QFETCH(QString, then);
    const QString path = newDocument("Gross.wl2", "0.3", largeFillerRows());
    QVERIFY(QFileInfo(path).size() > 32 * 1024 * 1024);
    const QString wc = path + ".workingcopy";
    const QString name = valueIn(path, "SELECT name FROM kqr").toString();

    // The copy is held before its first piece until the test lets it go (or, where the window
    // waits for it, gives up after a while).
    std::atomic<bool> held{true};
    std::atomic<bool> gaveUp{false};
    std::atomic<int> pieces{0};
    WorkingCopyFill::setBeforePieceForTests([&] {
        ++pieces;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (held.load() && !gaveUp.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gaveUp = std::chrono::steady_clock::now() > until;
        }
    });
    auto unhook = qScopeGuard([&] {
        held = false;
        WorkingCopyFill::setBeforePieceForTests({});
    });
    auto letGoLater = [&] {
        return std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            held = false;
        });
    };

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(m_prompter->log().size(), 0);
    QVERIFY(doc.isStateValid());
    // Open and read with nothing copied yet, and no working copy under its name.
    QTRY_COMPARE(pieces.load(), 1);
    QVERIFY(!QFile::exists(wc));
    QCOMPARE(valueOpen("SELECT name FROM kqr").toString(), name);
    QCOMPARE(valueOpen("SELECT count(*) FROM filler WHERE length(data) = 2097152").toInt(), 17);
    QCOMPARE(doc.modelKqr()->data(0, "name").toString(), name);
    // The indexes the file lacks wait for the whole copy: made now, they would hold the window
    // until the copy's end.
    const auto indexes = [] {
        return valueOpen("SELECT count(*) FROM sqlite_master WHERE type = 'index'").toInt();
    };
    const int indexesBefore = indexes();
    QTest::qWait(300);
    QVERIFY(!gaveUp);
    QCOMPARE(indexes(), indexesBefore);

    if (then == "write") {
        std::thread letGo = letGoLater();
        // Waits for the whole copy, then lands in it.
        QVERIFY(QSqlQuery(KQRDocument::db).exec("UPDATE kqr SET name = 'Neu'"));
        letGo.join();
        QVERIFY(!gaveUp);
        QVERIFY(QFile::exists(wc));
        QCOMPARE(valueOpen("SELECT name FROM kqr").toString(), QString("Neu"));
        // Made once the copy is whole.
        QTRY_VERIFY(indexes() > indexesBefore);
        QCOMPARE(doc.saveDocument(), 0);
        QVERIFY(doc.closeDocument());
        QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Neu"));
        QCOMPARE(valueIn(path, "SELECT count(*) FROM filler WHERE length(data) = 2097152").toInt(), 17);
        QCOMPARE(valueIn(path, "PRAGMA quick_check").toString(), QString("ok"));
        QCOMPARE(m_prompter->log().size(), 0);
    } else if (then == "foreground") {
        // The copy rests while the user waits for a search...
        std::optional<BackgroundRead::Foreground> foreground(std::in_place);
        held = false;
        QTest::qWait(300);
        QVERIFY(!QFile::exists(wc));
        // ...but not for a write that waits for it: a read that ends only after the write would
        // never end. A watchdog ends the read where the copy does not go on.
        std::mutex mutex;
        std::condition_variable written;
        bool done = false;
        bool stuck = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!written.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
                stuck = true;
                foreground.reset();
            }
        });
        const bool ok = QSqlQuery(KQRDocument::db).exec("UPDATE kqr SET name = 'Neu'");
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        written.notify_all();
        watchdog.join();
        QVERIFY(!stuck);
        QVERIFY(ok);
        foreground.reset();
        QVERIFY(QFile::exists(wc));
        QCOMPARE(doc.saveDocument(), 0);
        QVERIFY(doc.closeDocument());
        QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Neu"));
    } else if (then == "close") {
        const QByteArray before = hashOf(path);
        std::thread letGo = letGoLater();
        QVERIFY(doc.closeDocument());
        letGo.join();
        QCOMPARE(hashOf(path), before);
    } else {
        // Written in place by another program while it is copied: the copy may hold parts of
        // both states, and the document closes unsaved.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 1));
            const QByteArray last = file.read(1);
            QVERIFY(file.seek(file.size() - 1));
            QCOMPARE(file.write(last), qint64(1));
        }
        const QByteArray before = hashOf(path);
        held = false;
        QCOMPARE(doc.saveDocument(), 2);
        QVERIFY2(m_prompter->hasText("Working Copy Datei konnte nicht erstellt werden"),
                 qPrintable(m_prompter->dump()));
        QVERIFY2(m_prompter->hasText("nicht gespeichert"), qPrintable(m_prompter->dump()));
        QTRY_VERIFY(!doc.isStateValid());
        QCOMPARE(hashOf(path), before);
    }
    // Nothing of the copy is left beside the document.
    QVERIFY(!QFile::exists(wc));
    const QStringList left = QDir(m_dir).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

// A run killed while it copies a large file has no working copy under the copy's name: the next
// open asks nothing and copies the document again.
void TestDocumentLifecycle::killedWhileItsCopyIsMadeLeavesNoWorkingCopy()
{
    const QString path = newDocument("Gross.wl2", "0.3", largeFillerRows());
    const QByteArray before = hashOf(path);
    QProcess child;
    startHeldOpen(child, "LIFECYCLE_HOLD_COPY", path);
    QVERIFY(child.waitForReadyRead(ChildSaves::WaitMs));
    QCOMPARE(child.readLine().trimmed(), QByteArray("opened"));
    QVERIFY(!QFile::exists(path + ".workingcopy"));
    QCOMPARE(QDir(m_dir).entryList({".Gross.wl2.workingcopy.save-*.tmp"}, QDir::Files | QDir::Hidden).size(),
             1);
    child.kill();
    QVERIFY(child.waitForFinished(ChildSaves::WaitMs));

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.awaitWorkingCopy());
    QCOMPARE(m_prompter->log().size(), 0);
    QCOMPARE(valueOpen("SELECT count(*) FROM filler").toInt(), 17);
    QVERIFY(doc.closeDocument());
    QCOMPARE(hashOf(path), before);
    const QStringList left = QDir(m_dir).entryList({"*.tmp", "*.workingcopy*"}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

void TestDocumentLifecycle::filesAroundTheCheckedWhileOpenSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("whileOpen");
    QTest::addColumn<bool>("damaged");
    const qint64 from = WholenessCheck::CheckedWhileOpenFrom;
    QTest::newRow("just below, whole") << from - 256 * 1024 << false << false;
    QTest::newRow("just above, whole") << from + 64 * 1024 << true << false;
    QTest::newRow("just below, damaged") << from - 256 * 1024 << false << true;
    QTest::newRow("just above, damaged") << from + 64 * 1024 << true << true;
    // A diary of a thousand reports: a copy before the open would double its time.
    QTest::newRow("8 MB, damaged") << qint64(8500000) << true << true;
}

// Just below the size from which a file is copied and checked while it opens, a damaged file is
// refused before anything opens; from that size on, it opens and is closed unsaved once the
// check finds the damage. Either way a whole one opens, takes an edit and saves it, and a
// damaged one is never written.
void TestDocumentLifecycle::filesAroundTheCheckedWhileOpenSize()
{
    QFETCH(qint64, size);
    QFETCH(bool, whileOpen);
    QFETCH(bool, damaged);
    const QString basis = newDocument("Basis.wl2", "0.3", {"CREATE TABLE filler(data BLOB)"});
    const qint64 baseSize = QFileInfo(basis).size();
    QVERIFY(QFile::remove(basis));
    const qint64 blob = size - baseSize;
    const QString path = newDocument(
        "Grenze.wl2", "0.3",
        {"CREATE TABLE filler(data BLOB)", QString("INSERT INTO filler VALUES(randomblob(%1))").arg(blob)});
    const qint64 made = QFileInfo(path).size();
    // On the side of the size it was made for.
    const qint64 from = WholenessCheck::CheckedWhileOpenFrom;
    QVERIFY2((made >= from) == (size >= from) && qAbs(made - size) < 64 * 1024,
             qPrintable(QString::number(made)));
    // In the middle of the filler: nothing the open reads, only the whole-file check.
    if (damaged)
        QVERIFY(zeroPages(path, int((baseSize + blob / 2) / 4096), 4));
    const QByteArray before = hashOf(path);

    // Holding the file keeps a check behind the window from answering before the open ends.
    auto holder = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "holder"));
    const auto release = qScopeGuard([&] {
        if (holder && holder->isOpen()) {
            QSqlQuery(*holder).exec("ROLLBACK");
            holder->close();
        }
        holder.reset();
        QSqlDatabase::removeDatabase("holder");
    });
    if (damaged && whileOpen) {
        holder->setDatabaseName(path);
        QVERIFY(holder->open());
        QVERIFY(QSqlQuery(*holder).exec("BEGIN EXCLUSIVE"));
    }

    KQRDocument doc;
    QStringList events;
    connect(&doc, &KQRDocument::documentOpened, this, [&] { events << "opened"; });
    connect(&doc, &KQRDocument::documentClosed, this, [&] { events << "closed"; });
    const int opened = doc.openDocument(path);
    if (!damaged) {
        QCOMPARE(opened, 0);
        QVERIFY(QSqlQuery(KQRDocument::db).exec("UPDATE kqr SET name = 'Neu'"));
        QCOMPARE(doc.saveDocument(), 0);
        QVERIFY(doc.closeDocument());
        QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
        QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Neu"));
        QCOMPARE(valueIn(path, "SELECT length(data) FROM filler").toLongLong(), blob);
        QCOMPARE(valueIn(path, "PRAGMA quick_check").toString(), QString("ok"));
        return;
    }
    if (whileOpen) {
        QCOMPARE(opened, 0);
        QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
        QVERIFY(doc.isStateValid());
        QSqlQuery(*holder).exec("ROLLBACK");
        QTRY_VERIFY_WITH_TIMEOUT(!doc.isStateValid(), 60000);
        QCOMPARE(events, (QStringList{"opened", "closed"}));
    } else {
        QCOMPARE(opened, 2);
        QVERIFY(events.isEmpty());
    }
    QCOMPARE(m_prompter->log().size(), 1);
    QVERIFY2(m_prompter->log().at(0).text.contains("beschädigt"), qPrintable(m_prompter->dump()));
    QCOMPARE(hashOf(path), before);
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Grenze.wl2"});
}

void TestDocumentLifecycle::smallFilesHeldElsewhereAreCheckedInTheirCopy_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("whole") << false;
    QTest::newRow("damaged") << true;
}

// A small file is read for damage while it is copied, and the open waits for the answer. One
// that another program holds is checked in its working copy instead, without waiting for it.
void TestDocumentLifecycle::smallFilesHeldElsewhereAreCheckedInTheirCopy()
{
    QFETCH(bool, damaged);
    const QString path = newDocument("Gehalten.wl2", "0.3", fillerRows());
    if (damaged)
        QVERIFY(zeroPages(path, 3, 4));
    const QByteArray before = hashOf(path);
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
        KQRDocument doc;
        QElapsedTimer t;
        t.start();
        QCOMPARE(doc.openDocument(path), damaged ? 2 : 0);
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        if (damaged) {
            QCOMPARE(m_prompter->log().size(), 1);
            QVERIFY2(m_prompter->log().at(0).text.contains("beschädigt"), qPrintable(m_prompter->dump()));
            QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Gehalten.wl2"});
        } else {
            QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
            QCOMPARE(valueOpen("PRAGMA quick_check").toString(), QString("ok"));
            QVERIFY(doc.closeDocument());
        }
        QSqlQuery(holder).exec("ROLLBACK");
        holder.close();
    }
    QSqlDatabase::removeDatabase("holder");
    QCOMPARE(hashOf(path), before);
}

// A small file's bytes are read for damage once: bytes the check found whole, or that a save
// wrote from a working copy known whole, open again without it; any other bytes are checked.
void TestDocumentLifecycle::wholeBytesAreCheckedOnce()
{
    const auto digest = [](const QString &file) { return FileDigest::of(file, FileIdentity::of(file)); };
    const QString path = newDocument("Einmal.wl2", "0.3", fillerRows());
    {
        KQRDocument doc;
        QCOMPARE(doc.openDocument(path), 0);
        QVERIFY(doc.closeDocument());
    }
    QVERIFY(FileDigest::knownWhole().contains(digest(path)));

    // One page changed deep in the filler, which only the whole-file check reads.
    QVERIFY(zeroPages(path, 200, 1));
    {
        KQRDocument doc;
        QCOMPARE(doc.openDocument(path), 2);
        QVERIFY2(m_prompter->hasText("beschädigt"), qPrintable(m_prompter->dump()));
    }
    QVERIFY(!FileDigest::knownWhole().contains(digest(path)));

    // Remembered as whole, the same damaged bytes open unchecked: the check is not run again.
    FileDigest::rememberWhole(digest(path));
    m_prompter->clear();
    {
        KQRDocument doc;
        QCOMPARE(doc.openDocument(path), 0);
        QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
        QVERIFY(doc.closeDocument());
    }

    // A save remembers the file it wrote; the close waits for its digest. So does a diary of a
    // thousand reports, which is checked behind the window when it opens: the next open needs
    // its digest only.
    const QStringList sized = {"CREATE TABLE filler(data BLOB)",
                               QString("INSERT INTO filler VALUES(randomblob(%1))")
                                   .arg(WholenessCheck::CheckedWhileOpenFrom + 1024 * 1024)};
    for (const QString &saved :
         {newDocument("Gespeichert.wl2", "0.3", fillerRows()), newDocument("Tausend.wl2", "0.3", sized)}) {
        {
            KQRDocument doc;
            QCOMPARE(doc.openDocument(saved), 0);
            QVERIFY(doc.awaitWorkingCopy());
            QVERIFY(QSqlQuery(KQRDocument::db).exec("UPDATE kqr SET name = 'Neu'"));
            QCOMPARE(doc.saveDocument(), 0);
            QVERIFY(doc.closeDocument());
        }
        QCOMPARE(valueIn(saved, "SELECT name FROM kqr").toString(), QString("Neu"));
        QVERIFY2(FileDigest::knownWhole().contains(digest(saved)), qPrintable(saved));
    }
}

void TestDocumentLifecycle::unreferencedPicturesGoAtOpen_data()
{
    QTest::addColumn<bool>("journal"); // an empty journal beside the document
    QTest::newRow("read from the document while it is copied") << false;
    QTest::newRow("read from the working copy") << true;
}

// Pictures no row refers to (what a killed import of an earlier version left) go at every open,
// whether the open learns of them from the document while it copies it or from the working copy.
void TestDocumentLifecycle::unreferencedPicturesGoAtOpen()
{
    QFETCH(bool, journal);
    const QString image = "INSERT INTO image (id, image, image_ct, image_width, image_height, thumbnail, "
                          "thumbnail_ct, thumbnail_width, thumbnail_height) VALUES (%1, x'00', 'image/jpeg', "
                          "1, 1, x'00', 'image/jpeg', 1, 1)";
    const QString path = newDocument(
        "Bilder.wl2", "0.3",
        {image.arg(1), image.arg(2), image.arg(3),
         "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, date) VALUES "
         "(1, 1, 1, 1, 1, 'a', '', '2015-03-02')",
         "UPDATE kqr SET logo_image_id = 3"});
    QVERIFY(ReportIndexes::ensure(path));
    if (journal) {
        QFile file(path + "-journal");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray before = hashOf(path);
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    QCOMPARE(doc.getImageIds(), (QList<int>{1, 3}));
    QVERIFY(doc.closeDocument());
    QCOMPARE(hashOf(path), before);
}

// What the open reads beside the copy after the version and tables counts only while the document
// file is as it was copied: a document written in place meanwhile (by a program that ignores
// SQLite's locks) no longer holds what the working copy holds, and a picture the working copy
// still shows must not go.
void TestDocumentLifecycle::documentWrittenWhileItsPartsAreReadCountsNot()
{
    const QString image = "INSERT INTO image (id, image, image_ct, image_width, image_height, thumbnail, "
                          "thumbnail_ct, thumbnail_width, thumbnail_height) VALUES (%1, x'00', 'image/jpeg', "
                          "1, 1, x'00', 'image/jpeg', 1, 1)";
    const QString path = newDocument(
        "Teile.wl2", "0.3",
        {image.arg(1), image.arg(2),
         "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, date) VALUES "
         "(1, 1, 1, 1, 1, 'a', '', '2015-03-02')"});
    QVERIFY(ReportIndexes::ensure(path));
    // The same file with the photo on the other picture: the same size, the same pages.
    const QString other = m_dir + "/Teile-anders.wl2";
    QVERIFY(QFile::copy(path, other));
    QVERIFY(execIn(other, "UPDATE entry_photo SET photo_image_id = 2 WHERE id = 1"));
    QCOMPARE(QFileInfo(other).size(), QFileInfo(path).size());
    QFile changed(other);
    QVERIFY(changed.open(QIODevice::ReadOnly));
    const QByteArray otherBytes = changed.readAll();

    bool written = false;
    DocumentPreRead::setAfterSchemaForTests([&] {
        // Once the open has compared the file's state for the version and tables.
        QThread::msleep(100);
        QFile file(path);
        written = file.open(QIODevice::ReadWrite) && file.write(otherBytes) == otherBytes.size();
    });
    KQRDocument doc;
    const int opened = doc.openDocument(path);
    DocumentPreRead::setAfterSchemaForTests(nullptr);
    QCOMPARE(opened, 0);
    QVERIFY(written);
    // The working copy is the file as it was: its photo shows picture 1, and picture 2 is the
    // one no row refers to.
    QCOMPARE(doc.getImageIds(), QList<int>{1});
    QVERIFY(doc.closeDocument());
}

#include "tst_documentlifecycle.moc"
