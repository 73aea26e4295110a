#include "childsaves.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/documentfilewriter.h"
#include "document/lifecycle/documentpreread.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/filedigest.h"
#include "document/lifecycle/settingsbackupfiles.h"
#include "document/lifecycle/workbehind.h"
#include "document/lifecycle/workingcopylock.h"
#include "platform/ownerlesslock.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"
#include "tinymount.h"

#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString childPath()
{
    return QCoreApplication::applicationDirPath() + "/lifecycle_child";
}

// integrity_check result and meta counter of a database file, on a connection of its own.
QPair<QString, int> inspect(const QString &path)
{
    QPair<QString, int> result{"cannot open", -1};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            result.first =
                q.exec("PRAGMA integrity_check") && q.next() ? q.value(0).toString() : "query failed";
            if (q.exec("SELECT value FROM meta WHERE key='counter'") && q.next())
                result.second = q.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("inspect");
    return result;
}

} // namespace

class TestFileLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void digestOfAFile_data();
    void digestOfAFile();
    void threadsBesideMoveOnlyThemselves();
    void readingBesideHandsOnItsThread();
    void backupNames_data();
    void backupNames();
    void rotation_data();
    void rotation();
    void rotationProblemsAreShownAndTheSaveGoesOn();
    void saveKeepsPermissionsAndLeavesNoTemporary();
    void fullDiskLosesNothing();
    void readOnlyFolderLosesNothing();
    void lockRefusedWhileAnotherProcessHoldsIt();
    void lockFileReadsAsQtsOwn();
    void settingsLeftoversOfAKilledRunGo();
    void killedDuringSavesNeverLosesTheFile_data();
    void killedDuringSavesNeverLosesTheFile();

private:
    std::unique_ptr<TestEnv> m_env;
    QString m_dir;
    int m_case = 0;
};

void TestFileLifecycle::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(QFile::exists(childPath()), qPrintable(childPath()));
}

void TestFileLifecycle::init()
{
    m_dir = m_env->file(QStringLiteral("case%1").arg(++m_case));
    QVERIFY(QDir().mkpath(m_dir));
    QSettings().remove(BackupRotation::NumberOfBackupsSettingsKey);
}

void TestFileLifecycle::backupNames_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "/p/Projekt.wl2.bak";
    QTest::newRow("1") << 1 << "/p/Projekt.wl2.01.bak";
    QTest::newRow("9") << 9 << "/p/Projekt.wl2.09.bak";
    QTest::newRow("10") << 10 << "/p/Projekt.wl2.10.bak";
    QTest::newRow("24") << 24 << "/p/Projekt.wl2.24.bak";
}

void TestFileLifecycle::backupNames()
{
    QFETCH(int, generation);
    QTEST(BackupRotation::backupName("/p/Projekt.wl2", generation), "name");
}

void TestFileLifecycle::rotation_data()
{
    QTest::addColumn<int>("setting"); // -1: key absent
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QList<int>>("expected"); // generations present afterwards

    QTest::newRow("default keeps 5") << -1 << QList<int>() << 5 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("default, sixth save drops the oldest")
        << -1 << QList<int>() << 6 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("n = 1") << 1 << QList<int>() << 3 << QList<int>{0};
    QTest::newRow("n = 11") << 11 << QList<int>() << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("n = 0 keeps none") << 0 << QList<int>() << 2 << QList<int>();
    QTest::newRow("gap moves up") << 5 << QList<int>{0, 1, 3} << 1 << QList<int>{0, 1, 2, 4};
    // A save that died before taking the newest left generation 0 free: nothing moves.
    QTest::newRow("newest missing") << 3 << QList<int>{1, 2} << 1 << QList<int>{0, 1, 2};
    QTest::newRow("fewer than before: extra generations stay")
        << 2 << QList<int>{0, 1, 2, 3} << 1 << QList<int>{0, 1, 2, 3};
}

void TestFileLifecycle::rotation()
{
    QFETCH(int, setting);
    QFETCH(QList<int>, existing);
    QFETCH(int, saves);
    QFETCH(QList<int>, expected);
    ScriptedPrompter prompter;
    if (setting >= 0)
        QSettings().setValue(BackupRotation::NumberOfBackupsSettingsKey, setting);
    const QString doc = m_dir + "/Projekt.wl2";
    const QString wc = doc + ".workingcopy";
    QVERIFY(writeFile(doc, "v0"));
    for (int g : existing)
        QVERIFY(writeFile(BackupRotation::backupName(doc, g), "old" + QByteArray::number(g)));
    const int n = BackupRotation::numberOfBackups();
    for (int i = 1; i <= saves; ++i) {
        QVERIFY(writeFile(wc, "v" + QByteArray::number(i)));
        // Every other save leaves the oldest generation to the caller, which removes it later
        // (or a later save takes it as a leftover); the chain is the same either way.
        const QString oldest = BackupRotation::backupName(doc, n - 1);
        const QByteArray oldestBytes = QFileInfo(oldest).isFile() ? readFile(oldest) : QByteArray();
        QString retired;
        QVERIFY(DocumentFileWriter::saveInPlace(wc, doc, n, -1, nullptr, i % 2 ? &retired : nullptr));
        if (retired.isEmpty())
            continue;
        QVERIFY(n > 1 && !oldestBytes.isNull());
        QCOMPARE(QFileInfo(retired).absolutePath(), m_dir);
        QVERIFY(QFileInfo(retired).fileName().startsWith("."));
        QCOMPARE(readFile(retired), oldestBytes);
        if (i % 4 == 1)
            QVERIFY(QFile::remove(retired));
    }
    DurableFile::removeLeftovers(doc);
    QCOMPARE(prompter.log().size(), 0);
    QCOMPARE(readFile(doc), "v" + QByteArray::number(saves));
    QCOMPARE(readFile(wc), "v" + QByteArray::number(saves));
    for (int g = 0; g < 26; ++g) {
        const QString name = BackupRotation::backupName(doc, g);
        QVERIFY2(QFile::exists(name) == expected.contains(g), qPrintable(name));
        // Without older files, generation g holds the document as it was g+1 saves ago.
        if (existing.isEmpty() && expected.contains(g))
            QCOMPARE(readFile(name), "v" + QByteArray::number(saves - 1 - g));
    }
    if (!existing.isEmpty()) {
        QCOMPARE(readFile(BackupRotation::backupName(doc, 0)), QByteArray("v0"));
        QCOMPARE(readFile(BackupRotation::backupName(doc, 1)),
                 existing.contains(0) ? QByteArray("old0") : QByteArray("old1"));
    }
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());
}

void TestFileLifecycle::rotationProblemsAreShownAndTheSaveGoesOn()
{
    // The oldest generation is a folder with contents: it can be neither deleted nor replaced.
    ScriptedPrompter prompter;
    const QString doc = m_dir + "/Projekt.wl2";
    const QString wc = doc + ".workingcopy";
    QVERIFY(writeFile(doc, "v0"));
    for (int g = 0; g < 4; ++g)
        QVERIFY(writeFile(BackupRotation::backupName(doc, g), "old" + QByteArray::number(g)));
    const QString blocked = BackupRotation::backupName(doc, 4);
    QVERIFY(QDir().mkpath(blocked + "/inhalt"));
    QVERIFY(writeFile(wc, "v1"));

    // A folder is never moved away to be removed later.
    QString retired;
    QVERIFY(DocumentFileWriter::saveInPlace(wc, doc, 5, -1, nullptr, &retired));
    QVERIFY(retired.isEmpty());
    QCOMPARE(prompter.log().size(), 2);
    QCOMPARE(prompter.log().at(0).title, QString("Dateifehler"));
    QCOMPARE(prompter.log().at(0).text,
             "Löschen der Backup-Datei\n" + QDir::toNativeSeparators(blocked) + "\n fehlgeschlagen.");
    QCOMPARE(prompter.log().at(1).text, "Umbenennen der Backup-Datei\n" +
                                            QDir::toNativeSeparators(BackupRotation::backupName(doc, 3)) +
                                            "\n fehlgeschlagen.");
    // The others moved up by one; the document holds the new content.
    QCOMPARE(readFile(doc), QByteArray("v1"));
    QCOMPARE(readFile(BackupRotation::backupName(doc, 0)), QByteArray("v0"));
    QCOMPARE(readFile(BackupRotation::backupName(doc, 1)), QByteArray("old0"));
    QCOMPARE(readFile(BackupRotation::backupName(doc, 3)), QByteArray("old2"));
    QVERIFY(QFileInfo(blocked).isDir());
}

void TestFileLifecycle::saveKeepsPermissionsAndLeavesNoTemporary()
{
    const QString doc = m_dir + "/Rechte.wl2";
    const QString wc = m_dir + "/elsewhere.workingcopy";
    QVERIFY(writeFile(doc, "old"));
    QVERIFY(writeFile(wc, "new"));
    QVERIFY(::chmod(QFile::encodeName(doc).constData(), 0640) == 0);
    QVERIFY(DocumentFileWriter::saveInPlace(wc, doc, 0));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(doc).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
    QCOMPARE(readFile(doc), QByteArray("new"));
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Rechte.wl2", "elsewhere.workingcopy"}));

    // Save-as replaces an existing target the same way.
    const QString target = m_dir + "/Kopie.wl2";
    QVERIFY(writeFile(target, "target"));
    QVERIFY(DocumentFileWriter::saveAs(wc, target));
    QCOMPARE(readFile(target), QByteArray("new"));
}

void TestFileLifecycle::fullDiskLosesNothing()
{
    const QString folder = m_dir + "/full";
    TinyMount mount(folder, "256k");
    if (!mount.ok())
        QSKIP("a small file system can only be mounted as root");
    ScriptedPrompter prompter;
    const QString doc = folder + "/Voll.wl2";
    const QString wc = m_dir + "/Voll.wl2.workingcopy";
    const QByteArray old(100 * 1024, 'o');
    QVERIFY(writeFile(doc, old));
    QVERIFY(writeFile(BackupRotation::backupName(doc, 0), "bak0"));
    QVERIFY(writeFile(wc, QByteArray(200 * 1024, 'n')));

    QVERIFY(!DocumentFileWriter::saveInPlace(wc, doc, 5));
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().at(0).title, QString("Dateifehler"));
    // The system's reason is named.
    QCOMPARE(prompter.log().at(0).text, "Kopieren der Datei\n" + QDir::toNativeSeparators(wc) +
                                            "\n fehlgeschlagen.\n" +
                                            QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(readFile(doc), old);
    QCOMPARE(readFile(BackupRotation::backupName(doc, 0)), QByteArray("bak0"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Voll.wl2", "Voll.wl2.bak"}));
    QCOMPARE(readFile(wc).size(), 200 * 1024);
}

void TestFileLifecycle::readOnlyFolderLosesNothing()
{
    const QString folder = m_dir + "/ro";
    TinyMount mount(folder, "1m");
    ScriptedPrompter prompter;
    const QString doc = folder + "/Nur.wl2";
    const QString wc = m_dir + "/Nur.wl2.workingcopy";
    QVERIFY(writeFile(doc, "old"));
    QVERIFY(writeFile(wc, "new"));
    if (mount.ok())
        QVERIFY(mount.makeReadOnly());
    else if (::geteuid() == 0)
        QSKIP("as root without mount, folder permissions cannot be shown");
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    QVERIFY(!DocumentFileWriter::saveInPlace(wc, doc, 5));
    QVERIFY(!DocumentFileWriter::saveAs(wc, folder + "/Neu.wl2"));
    QCOMPARE(prompter.log().size(), 2);
    QCOMPARE(prompter.log().at(1).kind, Prompter::Critical);
    QCOMPARE(prompter.log().at(1).text,
             "Fehler beim Kopieren der Working Copy Datei.\n" +
                 QString::fromLocal8Bit(std::strerror(mount.ok() ? EROFS : EACCES)));
    QCOMPARE(readFile(doc), QByteArray("old"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList{"Nur.wl2"});
    if (!mount.ok())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A run killed while it wrote the settings leaves an empty settings lock (Qt would let every
// later write wait until it is half a minute old) and the backup's temporary file. The start
// takes both away at once, and never what a running copy of the program holds.
// Other versions of the program, and Qt's own test for a dead owner, read the working copy's
// lock file through QLockFile: it holds what QLockFile writes, and its native lock keeps it.
void TestFileLifecycle::lockFileReadsAsQtsOwn()
{
    const QString wc = m_dir + "/Projekt.wl2.workingcopy";
    const QString qtsOwn = m_dir + "/qt.lock";
    QByteArray expected;
    {
        QLockFile reference(qtsOwn);
        QVERIFY(reference.tryLock(0));
        QFile written(qtsOwn);
        QVERIFY(written.open(QIODevice::ReadOnly));
        expected = written.readAll();
    }
    WorkingCopyLock lock;
    QCOMPARE(lock.lock(wc), WorkingCopyLock::Acquired);
    QVERIFY(lock.isLocked());
    const QString lockPath = WorkingCopyLock::lockFilePath(wc);
    {
        QFile written(lockPath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
    }
    QLockFile other(lockPath);
    QVERIFY(!other.tryLock(0));
    QCOMPARE(other.error(), QLockFile::LockFailedError);
    qint64 pid = 0;
    QString host;
    QString app;
    QVERIFY(other.getLockInfo(&pid, &host, &app));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    QCOMPARE(host, QSysInfo::machineHostName());
    QVERIFY(OwnerlessLock::heldNatively(lockPath));
    QVERIFY(!other.removeStaleLockFile());

    // Handed to another holder without a gap, and gone with its release.
    WorkingCopyLock moved;
    moved.swap(lock);
    QVERIFY(moved.isLocked() && !lock.isLocked());
    lock.unlock();
    QVERIFY(QFile::exists(lockPath));
    moved.unlock();
    QVERIFY(!QFile::exists(lockPath));
    QCOMPARE(lock.lock(wc), WorkingCopyLock::Acquired);
}

void TestFileLifecycle::settingsLeftoversOfAKilledRunGo()
{
    const QString lockPath = QSettings().fileName() + ".lock";
    QVERIFY(QDir().mkpath(QFileInfo(lockPath).absolutePath()));
    QVERIFY(writeFile(lockPath, ""));
    {
        QFile held(lockPath); // a copy that made it this moment holds its native lock
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        QVERIFY(!OwnerlessLock::removeFile(lockPath));
        QVERIFY(QFile::exists(lockPath));
    }
    QVERIFY(OwnerlessLock::removeFile(lockPath));
    QVERIFY(!QFile::exists(lockPath));
    QSettings settings;
    settings.setValue("geschrieben", 1);
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
    QVERIFY(!QFile::exists(lockPath));
    // One naming a running program is that program's.
    QVERIFY(writeFile(lockPath, QByteArray::number(QCoreApplication::applicationPid()) + "\nwerkolog\n"));
    QVERIFY(!OwnerlessLock::removeFile(lockPath));
    QVERIFY(QFile::remove(lockPath));
    // A run killed while it took over a dead owner's lock leaves Qt's empty remover lock, which
    // keeps the dead lock in place until it is half a minute old; once it is gone, the dead
    // lock is taken at once.
    QProcess ended;
    ended.start(childPath(), QStringList());
    QVERIFY(ended.waitForStarted(ChildSaves::WaitMs));
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished(ChildSaves::WaitMs));
    QVERIFY(writeFile(lockPath, QByteArray::number(endedPid) + "\nwerkolog\n" +
                                    QSysInfo::machineHostName().toUtf8() + "\n"));
    QVERIFY(writeFile(lockPath + ".rmlock", ""));
    {
        QLockFile dead(lockPath);
        QVERIFY(!dead.tryLock(0));
        QVERIFY(OwnerlessLock::removeFile(lockPath + ".rmlock"));
        QVERIFY(dead.tryLock(0));
    }
    QVERIFY(!QFile::exists(lockPath));

    const QString folder = SettingsBackupFiles::folder();
    QVERIFY(QDir().mkpath(folder));
    const QStringList leftovers{".WKB-Settings.new.sxf", ".WKB-Settings.new.sxf.aB3dE9"};
    for (const QString &name : leftovers + QStringList{"WKB-Settings.01.sxf"})
        QVERIFY(writeFile(folder + '/' + name, "x"));
    {
        // A running copy writing its backup now.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        SettingsBackupFiles::removeLeftovers(folder);
        ::close(fd);
        for (const QString &name : leftovers)
            QVERIFY(QFile::exists(folder + '/' + name));
    }
    SettingsBackupFiles::removeLeftovers(folder);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"WKB-Settings.01.sxf"});
}

void TestFileLifecycle::lockRefusedWhileAnotherProcessHoldsIt()
{
    const QString wc = m_dir + "/Gesperrt.wl2.workingcopy";
    QProcess child;
    child.start(childPath(), {"hold", wc});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(ChildSaves::WaitMs));
    QCOMPARE(child.readLine().trimmed(), QByteArray("locked"));

    WorkingCopyLock lock;
    QCOMPARE(lock.lock(wc), WorkingCopyLock::HeldByOtherProcess);
    QVERIFY(WorkingCopyLock::isHeld(wc));
    QVERIFY(!lock.isLocked());

    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(ChildSaves::WaitMs));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!WorkingCopyLock::isHeld(wc));
    QCOMPARE(lock.lock(wc), WorkingCopyLock::Acquired);

    // While we hold it, the child is refused.
    QProcess second;
    second.start(childPath(), {"hold", wc});
    QVERIFY(second.waitForFinished(ChildSaves::WaitMs));
    QCOMPARE(second.readAll().trimmed(), QByteArray("refused"));
    lock.unlock();

    // A killed holder leaves its lock file behind; it counts as free.
    QProcess killed;
    killed.start(childPath(), {"hold", wc});
    QVERIFY(killed.waitForReadyRead(ChildSaves::WaitMs));
    killed.kill();
    QVERIFY(killed.waitForFinished(ChildSaves::WaitMs));
    QVERIFY(QFile::exists(WorkingCopyLock::lockFilePath(wc)));
    QCOMPARE(lock.lock(wc), WorkingCopyLock::Acquired);
}

void TestFileLifecycle::killedDuringSavesNeverLosesTheFile_data()
{
    QTest::addColumn<int>("backups");
    QTest::newRow("three backups") << 3;
    // The single backup is replaced, never removed first: after the first save there is always one.
    QTest::newRow("one backup") << 1;
}

void TestFileLifecycle::killedDuringSavesNeverLosesTheFile()
{
    QFETCH(int, backups);
    const QString doc = m_dir + "/Absturz.wl2";
    const QString wc = doc + ".workingcopy";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(doc);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
        QVERIFY(q.exec("INSERT INTO meta VALUES('counter','0')"));
        QVERIFY(q.exec("CREATE TABLE filler(id INTEGER PRIMARY KEY, data BLOB)"));
        for (int i = 0; i < 16; ++i)
            QVERIFY(q.exec("INSERT INTO filler(data) VALUES(randomblob(65536))"));
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
    QVERIFY(QFile::copy(doc, wc));

    // Kill moments follow how long a save takes here now, measured on a copy.
    const QString measured = m_dir + "/Messung.wl2";
    QVERIFY(QFile::copy(doc, measured) && QFile::copy(wc, measured + ".workingcopy"));
    const int saveMs = ChildSaves::measureSaveMs(
        childPath(), {"filesave", measured, measured + ".workingcopy", QString::number(backups)});
    QVERIFY2(saveMs > 0, "the save child did not finish three saves");

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int completed = 0;
    int previous = 0;
    // At least 40 kills, more (bounded) while too few saves completed to show anything.
    int kill = 0;
    for (; kill < 40 || (completed < 3 && kill < 120); ++kill) {
        QProcess child;
        child.start(childPath(), {"filesave", doc, wc, QString::number(backups)});
        QVERIFY(child.waitForStarted());
        // Kill at a random moment after the child has started saving.
        QVERIFY(child.waitForReadyRead(ChildSaves::WaitMs));
        QByteArray output = child.readAllStandardOutput();
        // Every fourth run lets one save finish first, so a slow, loaded machine still
        // kills after completed saves and not only inside the first one.
        if (kill % 4 == 3) {
            while (!output.contains("saved ") && child.waitForReadyRead(ChildSaves::WaitMs))
                output += child.readAllStandardOutput();
        }
        QTest::qWait(int(random.bounded(0, 2 * saveMs + 1)));
        child.kill();
        QVERIFY(child.waitForFinished(ChildSaves::WaitMs));
        output += child.readAllStandardOutput();
        const auto [saved, saving] = ChildSaves::read(output);
        completed += saved > 0 ? 1 : 0;
        const auto state = inspect(doc);
        const QString where = QStringLiteral("kill %1, seed %2, before %6, saved %3, saving %4, file %5")
                                  .arg(kill)
                                  .arg(seed)
                                  .arg(saved)
                                  .arg(saving)
                                  .arg(state.second)
                                  .arg(previous);
        QVERIFY2(state.first == "ok", qPrintable(where + ": " + state.first));
        // The file holds the old content (the last completed save, or what it held before
        // this run) or the new content of the interrupted save; never anything else.
        const int old = saved > 0 ? saved : previous;
        QVERIFY2(state.second == old || state.second == saving, qPrintable(where));
        previous = state.second;
        for (int g = 0; g < backups; ++g) {
            const QString backup = BackupRotation::backupName(doc, g);
            if (QFile::exists(backup))
                QVERIFY2(inspect(backup).first == "ok", qPrintable(where + " " + backup));
        }
        // Once a save completed there is a backup; a single one is never missing, more may be
        // between moving up and taking the newest.
        if (completed > 0)
            QVERIFY2(QFile::exists(BackupRotation::backupName(doc, 0)) ||
                         (backups > 1 && QFile::exists(BackupRotation::backupName(doc, 1))),
                     qPrintable(where + ": no backup"));
        QVERIFY2(!QFile::exists(BackupRotation::backupName(doc, backups)), qPrintable(where));
    }
    qInfo("%d kills, %d with a completed save", kill, completed);
    QVERIFY2(completed >= 3, "too few saves completed before a kill; the timing shows nothing");
    // Copies interrupted by a kill are cleared by the next save; at most the last one is left.
    // Each kind of temporary file: at most the one of the last kill is left.
    const QStringList temporaries = QDir(m_dir).entryList(QDir::Files | QDir::Hidden).filter(".tmp");
    for (const char *kind : {".%1.save-", ".%1.bak.save-", ".%1.workingcopy.save-"})
        QVERIFY2(temporaries.filter(QString(kind).arg("Absturz.wl2")).size() <= 1,
                 qPrintable(temporaries.join(' ')));
}

void TestFileLifecycle::digestOfAFile_data()
{
    QTest::addColumn<qint64>("size");
    const qint64 piece = 1 << 20;
    for (qint64 size : {qint64(0), qint64(1), piece - 1, piece, piece + 1, 5 * piece + 4097})
        QTest::addRow("%lld bytes", size) << size;
}

// The digest of each megabyte, digested once more: read by several threads, it must not depend
// on which thread read which piece, nor lose the last short piece.
void TestFileLifecycle::digestOfAFile()
{
    QFETCH(qint64, size);
    const QString path = m_dir + "/Stueck.wl2";
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), size);
    file.close();

    QByteArray pieces;
    for (qint64 at = 0; at < size; at += 1 << 20)
        pieces += QCryptographicHash::hash(bytes.mid(int(at), 1 << 20), QCryptographicHash::Sha256);
    if (pieces.isEmpty())
        pieces = QByteArray(32, '\0');
    const QByteArray expected = QCryptographicHash::hash(pieces, QCryptographicHash::Sha256);
    const FileIdentity state = FileIdentity::of(path);
    QCOMPARE(FileDigest::of(path, state).toHex(), expected.toHex());
    QCOMPARE(FileDigest::of(path, state, nullptr, false).toHex(), expected.toHex());
    // Read behind the window as a save does, and waited for.
    QByteArray behind;
    WorkBehind work;
    work.add([&] { behind = FileDigest::of(path, state, nullptr, false); });
    work.wait();
    QCOMPARE(behind.toHex(), expected.toHex());

    // Another state of the file than the one asked for gives no digest.
    FileIdentity other = state;
    other.modifiedNs += 1;
    QVERIFY(FileDigest::of(path, other).isEmpty());
    QVERIFY(FileDigest::of(m_dir + "/fehlt.wl2", state).isEmpty());
}

// What follows the open's reading of a document runs on the reading's thread once the answers
// are in; a reading nobody hands anything on to ends with its owner, and one handed on reads on
// after its owner is gone.
void TestFileLifecycle::readingBesideHandsOnItsThread()
{
    const QString path = m_dir + "/Lesen.wl2";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "handon");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("CREATE TABLE meta(key TEXT, value TEXT)"));
        QVERIFY(QSqlQuery(db).exec("INSERT INTO meta VALUES('version', '0.3')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("handon");
    {
        DocumentPreRead unused(path, "version");
    }
    std::atomic<bool> firstRan{false};
    std::thread next;
    {
        DocumentPreRead read(path, "version");
        next = read.handOn([&] { firstRan = true; });
    } // gone before it may have read anything
    QVERIFY(next.joinable());
    next.join();
    QVERIFY(firstRan);
    firstRan = false;
    {
        DocumentPreRead read(path, "version");
        next = read.handOn([&] { firstRan = true; });
        QVERIFY(read.upTo(DocumentPreRead::Schema).read);
        QCOMPARE(read.upTo(DocumentPreRead::Schema).version, QString("0.3"));
        QVERIFY(read.upTo(DocumentPreRead::All).read);
        // Handed on once: a second task gets a thread of its own.
        std::atomic<bool> ran{false};
        std::thread second = read.handOn([&] { ran = true; });
        QVERIFY(second.joinable());
        second.join();
        QVERIFY(ran);
    } // gone before its thread may have taken up what was handed on
    QVERIFY(next.joinable());
    next.join();
    QVERIFY(firstRan);
}

// A thread started beside its creator runs off the creator's processor, and moving it never
// moves the creator: a thread that ends at once has no id left to move by.
void TestFileLifecycle::threadsBesideMoveOnlyThemselves()
{
    cpu_set_t before;
    QCOMPARE(::sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2)
        QSKIP("one processor: nothing to move a thread to");
    for (int i = 0; i < 2000; ++i) {
        cpu_set_t own;
        CPU_ZERO(&own);
        // Most threads end at once; the others report where they may run.
        std::thread thread = BackgroundRead::startBeside([&own, i] {
            if (i % 4 == 0)
                ::sched_getaffinity(0, sizeof own, &own);
        });
        thread.join();
        cpu_set_t now;
        QCOMPARE(::sched_getaffinity(0, sizeof now, &now), 0);
        QVERIFY2(CPU_EQUAL(&now, &before), qPrintable(QString("creator moved at start %1").arg(i)));
        if (i % 4 == 0) {
            cpu_set_t both;
            CPU_AND(&both, &own, &before);
            QCOMPARE(CPU_COUNT(&own), CPU_COUNT(&before) - 1);
            QVERIFY(CPU_EQUAL(&both, &own));
        }
    }
}

QTEST_MAIN(TestFileLifecycle)
#include "tst_filelifecycle.moc"
