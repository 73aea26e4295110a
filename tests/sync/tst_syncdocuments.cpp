// One document, the whole list, and taking over a document, on real files.
#include "../lifecycle/tinymount.h"
#include "syncfixture.h"
#include "testenv.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/workingcopylock.h"
#include "filevalue.h"
#include "platform/scriptedprompter.h"
#include "schemadocumentfixture.h"
#include "sync/kqrdropboxsync.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace syncfixture;

namespace
{
// A diary file whose meta counter stands at counter.
bool diary(const QString &path, int counter)
{
    // Creates the folder first, then the fixture builds a database with the counter row and the
    // file version row.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SchemaDocumentFixture::build(
        path, {QString("INSERT INTO meta (key, value) VALUES ('counter', '%1')").arg(counter),
               "INSERT INTO meta (key, value) VALUES ('fileversion', '0.3')"});
}

// The counter of a diary file; -1 when there is none.
int counterIn(const QString &path)
{
    // valueIn gives an invalid value when no counter row is found, and that is how -1 stands for a
    // file that is gone.
    const QVariant counter = valueIn(path, "SELECT value FROM meta WHERE key = 'counter'");
    return counter.isValid() ? counter.toInt() : -1;
}

// The Dropbox client puts a newer version of the source in place just as the copy from
// it has ended.
class ArrivingFileOps : public SyncFileOps
{
public:
    // While this object lives it is the installed file-operation instance, so every copy the sync
    // code makes passes through it; the destructor uninstalls it.
    ArrivingFileOps() { SyncFileOps::setInstance(this); }
    ~ArrivingFileOps() override { SyncFileOps::setInstance(nullptr); }
    QString source;
    QByteArray next;
    QDateTime nextTime;
    bool copy(const QString &from, const QString &to, Error *error) override
    {
        const bool ok = SyncFileOps::copy(from, to, error);
        // Only a successful copy from the watched source triggers the swap, and only once, because
        // next is cleared afterwards.
        if (ok && from == source && !next.isEmpty()) {
            // The new version is written beside the source and given its time, then renamed over
            // the source, so the source is never seen half written.
            const QString arriving = from + ".arriving";
            if (!syncfixture::write(arriving, next) || !syncfixture::touch(arriving, nextTime) ||
                !QFile::remove(from) || !QFile::rename(arriving, from))
                qFatal("the newer version could not be put in place");
            next.clear();
        }
        return ok;
    }
};

QString childProgram()
{
    // The helper program lies under the build folder named in the environment; the tests that need
    // it skip when it is absent.
    return QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/tests/lifecycle/lifecycle_child";
}
} // namespace

// Each test gets a fresh case folder, cleared settings, a new prompter and a new sync object bound
// to the host.
class TestSyncDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void decisionTable_data();
    void decisionTable();
    void localBackupGenerations_data();
    void localBackupGenerations();
    void conflictBackupNames();
    void progressNoteFromElevenMillionBytes();
    void failingCopiesKeepTheFiles();
    void copyOntoAFullDiskFails();
    void openDocumentIsNeverReplaced();
    void crashedWorkMeetsANewerExchangeCopy_data();
    void crashedWorkMeetsANewerExchangeCopy();
    void killedEditsSurviveTheStartSync();
    void startupSyncRemovesOnlyTheMissing();
    void closeQuestionOffersChangedDocuments();
    void takingOverThroughAnotherFolder();
    void takingOverRefusesOpenAndBoundDocuments();
    void exchangeCopyArrivingDuringTheCopyIsNotTakenAsSynced();
    void takingOverIntoTheExchangeFolderIsRefused();
    void brokenExchangeCopyNeverReplacesTheDiary_data();
    void brokenExchangeCopyNeverReplacesTheDiary();
    void pipeInPlaceOfTheCopyHoldsNothingUp_data();
    void pipeInPlaceOfTheCopyHoldsNothingUp();

private:
    // Local documents live in the case's Lokal folder, and exchange copies live in the folder that
    // makeDropbox created.
    QString local(const QString &name) const { return dir + "/Lokal/" + name; }
    QString remote(const QString &name) const { return exchange + "/" + name; }
    // A listed pair Haus.wl2 with stored times base and base+60 s.
    void listedPair(const QString &name, const QByteArray &l, const QByteArray &d);
    // The same with diaries whose counters stand at l and d.
    void listedDiaries(const QString &name, int l, int d);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDropboxSync> sync;
    TestSyncHost host;
    QString dir;
    QString exchange;
    // Numbers the case folders so that each test starts in an empty one.
    int round = 0;
    // The stored local time used by listedPair; the stored exchange time is 60 s later.
    const QDateTime base = QDateTime(QDate(2016, 4, 1), QTime(9, 0, 0, 250));
};

void TestSyncDocuments::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestSyncDocuments::init()
{
    // Clears the settings, since values such as the number of backups would otherwise carry over
    // from the previous test.
    QSettings().clear();
    dir = env->file(QString("case%1").arg(++round));
    QDir().mkpath(dir + "/Lokal");
    exchange = makeDropbox(dir + "/Dropbox");
    prompter = std::make_unique<ScriptedPrompter>();
    // A fresh host, so the recorded actions and opened documents start empty.
    host = TestSyncHost();
    sync = std::make_unique<KQRDropboxSync>(&host);
}

void TestSyncDocuments::cleanup()
{
    // Destroys in the reverse order of init's construction: sync first, then the prompter.
    sync.reset();
    prompter.reset();
}

void TestSyncDocuments::listedPair(const QString &name, const QByteArray &l, const QByteArray &d)
{
    QVERIFY(write(local(name), l));
    QVERIFY(write(remote(name), d));
    QVERIFY(touch(local(name), base));
    QVERIFY(touch(remote(name), base.addSecs(60)));
    // The stored times equal the files' own times, so an untouched pair reads as unchanged.
    sync->list().addSyncFile2List(local(name), {base, base.addSecs(60)});
}

void TestSyncDocuments::listedDiaries(const QString &name, int l, int d)
{
    QVERIFY(diary(local(name), l));
    QVERIFY(diary(remote(name), d));
    QVERIFY(touch(local(name), base));
    QVERIFY(touch(remote(name), base.addSecs(60)));
    sync->list().addSyncFile2List(local(name), {base, base.addSecs(60)});
}

void TestSyncDocuments::decisionTable_data()
{
    QTest::addColumn<bool>("localExists");
    QTest::addColumn<bool>("remoteExists");
    QTest::addColumn<bool>("timesStored");
    // The shifts move the file times against the stored ones: the local file gets base+localShift
    // and the exchange copy gets base+60+remoteShift.
    QTest::addColumn<int>("localShift"); // seconds against the stored local time
    QTest::addColumn<int>("remoteShift");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("localAfter");
    QTest::addColumn<QByteArray>("remoteAfter");
    QTest::addColumn<bool>("conflictBackup");
    QTest::addColumn<QString>("message");

    // The results are -4 both missing, -3 local missing, -2 copy missing, -6 no stored times, 0
    // nothing to do, 1 local file sent out and 2 exchange copy taken in.
    QTest::newRow("both missing") << false << false << true << 0 << 0 << -4 << QByteArray("<missing>")
                                  << QByteArray("<missing>") << false << "Da die Datei nicht existiert";
    QTest::newRow("local missing, copy deleted")
        << false << true << true << 0 << 0 << -3 << QByteArray("<missing>") << QByteArray("<missing>")
        << false << "Soll die zugehörige";
    QTest::newRow("copy missing") << true << false << true << 0 << 0 << -2 << QByteArray("L")
                                  << QByteArray("<missing>") << false
                                  << "Da die Dropbox-Datei nicht existiert";
    QTest::newRow("no stored times") << true << true << false << 0 << 0 << -6 << QByteArray("L")
                                     << QByteArray("D") << false << "kein Datum der letzten Synchronisation";
    // A local file older than its stored time counts as a conflict, like both sides changed: the
    // copy D is kept as a backup beside the document and L goes out.
    QTest::newRow("local older than stored") << true << true << true << -30 << 0 << 1 << QByteArray("L")
                                             << QByteArray("L") << true << "ist älter als bei der letzten";
    QTest::newRow("both changed") << true << true << true << 30 << 30 << 1 << QByteArray("L")
                                  << QByteArray("L") << true << "Sowohl die lokale Datei";
    // A copy older than its stored time counts as changed, just as a newer one does.
    QTest::newRow("copy went back in time, local changed")
        << true << true << true << 30 << -30 << 1 << QByteArray("L") << QByteArray("L") << true << "Sowohl";
    QTest::newRow("unchanged") << true << true << true << 0 << 0 << 0 << QByteArray("L") << QByteArray("D")
                               << false << QString();
    QTest::newRow("copy changed") << true << true << true << 0 << 30 << 2 << QByteArray("D")
                                  << QByteArray("D") << false << QString();
    QTest::newRow("copy went back in time")
        << true << true << true << 0 << -30 << 2 << QByteArray("D") << QByteArray("D") << false << QString();
    QTest::newRow("local changed") << true << true << true << 30 << 0 << 1 << QByteArray("L")
                                   << QByteArray("L") << false << QString();
}

void TestSyncDocuments::decisionTable()
{
    QFETCH(bool, localExists);
    QFETCH(bool, remoteExists);
    QFETCH(bool, timesStored);
    QFETCH(int, localShift);
    QFETCH(int, remoteShift);
    QFETCH(int, result);
    QFETCH(QByteArray, localAfter);
    QFETCH(QByteArray, remoteAfter);
    QFETCH(bool, conflictBackup);
    QFETCH(QString, message);

    const QString l = local("Haus.wl2"), d = remote("Haus.wl2");
    if (localExists) {
        QVERIFY(write(l, "L"));
        QVERIFY(touch(l, base.addSecs(localShift)));
    }
    if (remoteExists) {
        QVERIFY(write(d, "D"));
        QVERIFY(touch(d, base.addSecs(60 + remoteShift)));
    }
    sync->list().addSyncFile2List(l, timesStored ? syncTimes{base, base.addSecs(60)} : syncTimes{});
    // Answers the question about the orphaned exchange copy with the first choice, which deletes
    // it.
    prompter->answerChoice(0); // delete the orphaned copy where asked

    QCOMPARE(sync->syncDropboxFile(l, exchange), result);
    QCOMPARE(read(l), localAfter);
    QCOMPARE(read(d), remoteAfter);
    const QString backup = local("Haus.dropbox_backup.wl2");
    QCOMPARE(QFile::exists(backup), conflictBackup);
    if (conflictBackup)
        QCOMPARE(read(backup), QByteArray("D"));
    if (message.isEmpty())
        QVERIFY2(prompter->log().isEmpty() || !conflictBackup, qPrintable(prompter->dump()));
    else
        QVERIFY2(prompter->hasText(message), qPrintable(prompter->dump()));
    // Taking the copy in keeps the former local content as the .bak generation.
    if (result == 2)
        QCOMPARE(read(l + ".bak"), QByteArray("L"));
    // With the copy missing, the host receives a single action, with the value false.
    if (result == -2)
        QCOMPARE(host.actions, QList<bool>{false});
    if (result >= 0) {
        // The stored times are the files' own now: the next run has nothing to do.
        prompter->clear();
        QCOMPARE(sync->syncDropboxFile(l, exchange), 0);
        QVERIFY(prompter->log().isEmpty());
    }
}

void TestSyncDocuments::localBackupGenerations_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("1") << 1 << QStringList{".bak"};
    // With n generations, the plain .bak and .01 up to .(n-1) are kept, and older ones are
    // dropped.
    QTest::newRow("12") << 12
                        << QStringList{".bak",    ".01.bak", ".02.bak", ".03.bak", ".04.bak", ".05.bak",
                                       ".06.bak", ".07.bak", ".08.bak", ".09.bak", ".10.bak", ".11.bak"};
}

void TestSyncDocuments::localBackupGenerations()
{
    QFETCH(int, n);
    QFETCH(QStringList, kept);
    QSettings().setValue("file/NumberOfBackups", n);
    const QString l = local("Haus.wl2"), d = remote("Haus.wl2");
    QVERIFY(write(l, "v0"));
    sync->list().addSyncFile2List(l, {});
    // Fourteen copies come in and each one rotates the generations: with n = 12 the oldest kept,
    // .11.bak, holds v2, and with n = 1 the only one holds v13.
    for (int i = 1; i <= 14; ++i) {
        QVERIFY(write(d, "v" + QByteArray::number(i)));
        QCOMPARE(sync->copyDropboxFile2LocalFolder(d, l, false), 0);
    }
    QCOMPARE(read(l), QByteArray("v14"));
    // Lists the side files and strips the document name, leaving only the suffixes to compare.
    QStringList found = QDir(dir + "/Lokal").entryList({"Haus.wl2.*"}, QDir::Files, QDir::Name);
    for (QString &f : found)
        f.remove("Haus.wl2");
    found.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(read(l + ".bak"), QByteArray("v13")); // generation 0 is the newest
    QCOMPARE(read(l + kept.last()), "v" + QByteArray::number(14 - n));
}

void TestSyncDocuments::conflictBackupNames()
{
    const QString folder = dir + "/Lokal";
    // The backup marker goes before the final suffix.
    QCOMPARE(KQRDropboxSync::getDropboxFileBackupPath(folder, "Haus.wl2"),
             folder + "/Haus.dropbox_backup.wl2");
    QVERIFY(write(folder + "/Haus.dropbox_backup.wl2", "x"));
    for (int i = 1; i <= 9; ++i)
        QVERIFY(write(folder + QString("/Haus.dropbox_backup.0%1.wl2").arg(i), "x"));
    // Once the plain name and .01 to .09 are taken, the next free name is .10.
    QCOMPARE(KQRDropboxSync::getDropboxFileBackupPath(folder, "Haus.wl2"),
             folder + "/Haus.dropbox_backup.10.wl2");
    // In a name with two .wl2 suffixes the inner one is dropped, so Haus.wl2.alt.wl2 becomes
    // Haus.alt plus the marker.
    QCOMPARE(KQRDropboxSync::getDropboxFileBackupPath(folder, "Haus.wl2.alt.wl2"),
             folder + "/Haus.alt.dropbox_backup.wl2");
}

void TestSyncDocuments::progressNoteFromElevenMillionBytes()
{
    // One size is a byte below 11,000,000 and one is exactly 11,000,000; only the second copy
    // shows a notice.
    for (const qint64 size : {qint64(10999999), qint64(11000000)}) {
        prompter->clear();
        const QString l = local(QString("G%1.wl2").arg(size));
        QFile f(l);
        // resize makes the file the given size, zero-filled, without writing the bytes one by one.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));
        f.close();
        QCOMPARE(sync->copyLocalFile2DropboxFolder(l, remote(QFileInfo(l).fileName()), false), 0);
        QCOMPARE(prompter->count(Prompter::Notice), size >= 11000000 ? 1 : 0);
        QCOMPARE(QFileInfo(remote(QFileInfo(l).fileName())).size(), size);
    }
}

void TestSyncDocuments::failingCopiesKeepTheFiles()
{
    // No backups at all: the local file is all there is.
    QSettings().setValue("file/NumberOfBackups", 0);
    listedPair("Haus.wl2", "L", "D");
    FailingFileOps ops;
    // Copies onto the local document fail from here on.
    ops.failCopyTo << "/Lokal/Haus.wl2";
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120)));
    // The result -7 means the copy in failed: the document keeps L and the error text reaches the
    // user.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -7);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("L"));
    QVERIFY2(prompter->hasText("Fehler 1\nKein Platz"), qPrintable(prompter->dump()));
    // The stored exchange time stays at base+60, so the next run tries again.
    QCOMPARE(sync->list().getDatefromSyncFile(local("Haus.wl2"), 2), base.addSecs(60)); // no times stored

    // The other way round the old exchange copy stays.
    ops.failCopyTo = QStringList{"/Quelmar/Haus.wl2"};
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(60)));
    QVERIFY(touch(local("Haus.wl2"), base.addSecs(30)));
    // The local file is newer than its stored time, so it goes out; the failing copy onto the
    // exchange copy gives -1 and D stays.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -1);
    QCOMPARE(read(remote("Haus.wl2")), QByteArray("D"));

    // A failed conflict backup copies nothing.
    ops.failCopyTo = QStringList{"dropbox_backup.wl2"};
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(90)));
    // Both sides are now newer than stored, so the conflict backup comes first. Its failure gives
    // -5, nothing else is copied, and the document stays listed.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -5);
    QCOMPARE(read(remote("Haus.wl2")), QByteArray("D"));
    QCOMPARE(sync->list().countSyncFiles(), 1);

    // A leftover working copy that cannot be removed: nothing rotated.
    QSettings().setValue("file/NumberOfBackups", 3);
    ops.failCopyTo.clear();
    ops.failRemove << ".workingcopy";
    QVERIFY(QFile::copy(local("Haus.wl2"), local("Haus.wl2.workingcopy"))); // holds nothing new
    // With a leftover working copy that cannot be removed, the copy in gives 1 and no backup
    // generation is made.
    QCOMPARE(sync->copyDropboxFile2LocalFolder(remote("Haus.wl2"), local("Haus.wl2"), false), 1);
    QVERIFY(!QFile::exists(local("Haus.wl2.bak")));
    QVERIFY(prompter->hasText("Die Zieldatei ist momentan zur Bearbeitung geöffnet."));
}

void TestSyncDocuments::copyOntoAFullDiskFails()
{
    const QString folder = dir + "/voll";
    TinyMount disk(folder, "64k");
    if (!disk.ok())
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    const QString target = folder + "/Haus.wl2";
    QVERIFY(write(target, "L"));
    {
        QFile spacer(folder + "/spacer");
        QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 's');
        // Writes unbuffered 4096-byte blocks until one is cut short, which leaves the disk full.
        while (spacer.write(block) == block.size()) {
        }
    }
    // A source that fits the copy's buffer: nothing of it reaches the disk before the end.
    const QString source = dir + "/Neu.wl2";
    QVERIFY(write(source, QByteArray(8192, 'n')));
    SyncFileOps::Error error;
    // The copy fails with an error text, and the target keeps L.
    QVERIFY(!SyncFileOps::instance()->copy(source, target, &error));
    QVERIFY(!error.text.isEmpty());
    QCOMPARE(read(target), QByteArray("L"));
}

void TestSyncDocuments::openDocumentIsNeverReplaced()
{
    listedPair("Haus.wl2", "L", "D");
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120)));
    const QString wc = local("Haus.wl2.workingcopy");
    QVERIFY(write(wc, "W"));
    {
        // Held by this program: removing the working copy would succeed here, so it must
        // not be the test.
        WorkingCopyLock lock;
        QCOMPARE(lock.lock(wc), WorkingCopyLock::Acquired);
        // The working copy is locked, so the copy in is refused with -7 and nothing changes, not
        // even a backup.
        QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -7);
        QCOMPARE(read(local("Haus.wl2")), QByteArray("L"));
        QCOMPARE(read(wc), QByteArray("W"));
        QVERIFY(!QFile::exists(local("Haus.wl2.bak")));
    }
    const QString child =
        QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/tests/lifecycle/lifecycle_child";
    if (!QFile::exists(child))
        QSKIP("no second-process helper in this build");
    QProcess other;
    // Started with hold, the helper takes the lock on the working copy, prints locked, and keeps
    // the lock until its input is closed.
    other.start(child, {"hold", wc});
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("locked"));
    prompter->clear();
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -7);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("L"));
    QVERIFY(prompter->hasText("Die Zieldatei ist momentan zur Bearbeitung geöffnet."));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    // Once the other program is gone the copy comes in; its leftover working copy, which holds
    // no diary, is kept under another name.
    prompter->clear();
    // Now the copy is taken in (result 2), the stale working copy is renamed with .unbrauchbar,
    // and the message names the new path.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), 2);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("D"));
    QVERIFY(!QFile::exists(wc));
    QCOMPARE(read(wc + ".unbrauchbar"), QByteArray("W"));
    QVERIFY2(prompter->hasText(QDir::toNativeSeparators(wc + ".unbrauchbar")), qPrintable(prompter->dump()));
}

// A crashed run's working copy beside a document whose exchange copy is newer: the work in it
// goes only with the user's word; kept, it is the conflict case and both versions stay.
void TestSyncDocuments::crashedWorkMeetsANewerExchangeCopy_data()
{
    QTest::addColumn<QString>("left");
    // The counters start at 0 for the local file, 5 for the exchange copy and 7 for the working
    // copy where work was left.
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("localAfter");
    QTest::addColumn<int>("exchangeAfter");
    QTest::addColumn<int>("workingCopyAfter"); // -1: gone
    QTest::addColumn<int>("backupAfter");      // the exchange copy kept beside; -1: none
    // Yes keeps the work: the document (0) goes out, the exchange version (5) is kept beside it as
    // a backup, and the working copy with 7 stays.
    QTest::newRow("work kept") << "work" << int(QMessageBox::Yes) << 1 << 0 << 0 << 7 << 5;
    // No drops the work: the exchange copy comes in and the working copy is removed.
    QTest::newRow("work discarded") << "work" << int(QMessageBox::No) << 2 << 5 << 5 << -1 << -1;
    // Cancel changes nothing and returns 0; the question comes again at the next run.
    QTest::newRow("not now") << "work" << int(QMessageBox::Cancel) << 0 << 0 << 5 << 7 << -1;
    // A working copy equal to the document holds no work, so the copy comes in without a question.
    QTest::newRow("copy equal to the document") << "same" << 0 << 2 << 5 << 5 << -1 << -1;
    QTest::newRow("damaged copy kept for rescue")
        << "damaged" << int(QMessageBox::Cancel) << 0 << 0 << 5 << 0 << -1;
}

void TestSyncDocuments::crashedWorkMeetsANewerExchangeCopy()
{
    QFETCH(QString, left);
    QFETCH(int, answer);
    QFETCH(int, result);
    listedDiaries("Haus.wl2", 0, 5);
    // The exchange copy is now 60 s newer than its stored time.
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120))); // the mobile device saved
    const QString wc = local("Haus.wl2.workingcopy");
    if (left == "work") {
        QVERIFY(diary(wc, 7));
    } else {
        QVERIFY(QFile::copy(local("Haus.wl2"), wc));
        if (left == "damaged") {
            // A diary with a page of its table tree gone, as a power cut leaves it.
            QFile f(wc);
            // The file must have more than four 4096-byte pages, so that the third page,
            // overwritten next, lies well inside it.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.size() > 4 * 4096);
            QVERIFY(f.seek(2 * 4096) && f.write(QByteArray(4096, '\xff')) == 4096);
        }
    }
    const QByteArray copyBefore = read(wc);
    if (answer)
        prompter->answer(QMessageBox::StandardButton(answer));

    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), result);
    QCOMPARE(prompter->count(Prompter::Question), answer ? 1 : 0);
    if (answer)
        QVERIFY2(prompter->log().first().text.contains(QDir::toNativeSeparators(local("Haus.wl2"))),
                 qPrintable(prompter->dump()));
    QTEST(counterIn(local("Haus.wl2")), "localAfter");
    QTEST(counterIn(remote("Haus.wl2")), "exchangeAfter");
    QTEST(counterIn(wc), "workingCopyAfter");
    const QString backup = local("Haus.dropbox_backup.wl2");
    QTEST(counterIn(backup), "backupAfter");
    // A damaged working copy is left byte for byte as it was.
    if (left == "damaged")
        QCOMPARE(read(wc), copyBefore);
    if (result == 1) {
        // The user is told which file holds which.
        QVERIFY2(prompter->hasText(QDir::toNativeSeparators(backup)) &&
                     prompter->hasText(QDir::toNativeSeparators(wc)),
                 qPrintable(prompter->dump()));
        QCOMPARE(read(remote("Haus.wl2")), read(local("Haus.wl2")));
    }
    // Discarded work leaves the former document, with counter 0, as the .bak.
    if (result == 2 && left == "work")
        QCOMPARE(counterIn(local("Haus.wl2.bak")), 0);
    // In step now (or asked again next time when the user put it off).
    prompter->clear();
    // A deferred question is asked again, so another Cancel is queued.
    if (result == 0)
        prompter->answer(QMessageBox::Cancel);
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), 0);
    QCOMPARE(prompter->count(Prompter::Question), result == 0 ? 1 : 0);
}

// The program is killed with edits in the working copy; meanwhile the mobile device saves.
// The next start's synchronisation asks, and kept work survives with the mobile version beside it.
void TestSyncDocuments::killedEditsSurviveTheStartSync()
{
    if (!QFile::exists(childProgram()))
        QSKIP("no second-process helper in this build");
    // The seed goes into every failure message, so a failing round can be run again with the same
    // waits.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 5; ++round) {
        const QString name = QString("Bau%1.wl2").arg(round);
        const QString path = local(name);
        QVERIFY(diary(path, 0));
        QVERIFY(QFile::copy(path, remote(name)));
        sync->list().addSyncFile2List(path, {mtime(path), mtime(remote(name))});

        QProcess child;
        // Started with edit, the helper keeps editing the document and prints an edited N line as
        // it goes.
        child.start(childProgram(), {"edit", path});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        while (!output.contains("edited ")) {
            QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
            output += child.readAllStandardOutput();
        }
        // A random wait of 0 to 99 ms places the kill at different points of an edit.
        QTest::qWait(int(random.bounded(0, 100)));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        // The last edited line read gives the number of edits seen.
        int edited = 0;
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("edited "))
                edited = line.mid(7).toInt();
        const QString where = QString("round %1 (seed %2): %3 edits seen").arg(round).arg(seed).arg(edited);

        // The mobile app saves a version of its own.
        const QString wc = path + ".workingcopy";
        QVERIFY(QFile::remove(remote(name)));
        // The mobile version gets counter 1000 + round and a time 300 s after the local file.
        QVERIFY(diary(remote(name), 1000 + round));
        QVERIFY(touch(remote(name), mtime(path).addSecs(300)));

        prompter->clear();
        prompter->answer(QMessageBox::Yes);
        // The full-list run, as at start: its one question, answered Yes, keeps the work.
        sync->syncDropboxSyncFileList();
        QVERIFY2(prompter->count(Prompter::Question) == 1, qPrintable(where + prompter->dump()));
        // Both versions on disk: the edits in the working copy, the mobile one beside the document.
        const int kept = counterIn(wc);
        // The working copy must hold at least the edits reported, and at most one more.
        QVERIFY2(kept >= edited && kept <= edited + 1, qPrintable(where + QString(", kept %1").arg(kept)));
        QCOMPARE(counterIn(local(QString("Bau%1.dropbox_backup.wl2").arg(round))), 1000 + round);
        // The document itself is untouched, and it is what went out to the exchange folder.
        QCOMPARE(counterIn(path), 0);
        QCOMPARE(read(remote(name)), read(path));
        QVERIFY(sync->list().isInSyncFilelist(path));

        // The open takes the work up without asking again; saved, the document holds it.
        prompter->clear();
        KQRDocument doc;
        // Opening takes up the working copy's work without asking.
        QCOMPARE(doc.openDocument(path), 0);
        QVERIFY2(prompter->log().isEmpty(), qPrintable(where + prompter->dump()));
        QVERIFY(doc_modified);
        QCOMPARE(doc.saveDocument(), 0);
        QVERIFY(doc.closeDocument());
        // After saving, the document holds the working copy's counter.
        QCOMPARE(counterIn(path), kept);
    }
}

void TestSyncDocuments::startupSyncRemovesOnlyTheMissing()
{
    listedPair("A.wl2", "a", "a");
    listedPair("B.wl2", "b", "b");
    listedPair("C.wl2", "c", "c");
    // A is changed locally and B's exchange copy is removed, while C stays untouched.
    QVERIFY(touch(local("A.wl2"), base.addSecs(10)));
    QVERIFY(QFile::remove(remote("B.wl2")));
    sync->syncDropboxSyncFileList();
    // B is dropped from the list, A is sent out and stays listed, and C stays, so the expected
    // order is C then A.
    QCOMPARE(sync->list().getSyncFilePathList(), (QList<QString>{local("C.wl2"), local("A.wl2")}));
    const auto &log = prompter->log();
    QCOMPARE(log.first().kind, Prompter::Notice);
    // The closing notice lists each document that was switched off, one path per line.
    QCOMPARE(log.last().text,
             "Für folgende Dokumente wurde die Synchronisation über Dropbox ausgeschaltet:\n" +
                 QDir::toNativeSeparators(local("B.wl2")) + "\n");
    QCOMPARE(prompter->count(Prompter::Critical), 1); // B's own message
    QCOMPARE(syncfixture::read(remote("A.wl2")), QByteArray("a"));
    // Index 1 is the stored local time, which is now A's own file time.
    QCOMPARE(sync->list().getDatefromSyncFile(local("A.wl2"), 1), base.addSecs(10));

    // Without the exchange folder: the error, then the offer to switch off.
    prompter->clear();
    // Without the exchange folder the error comes first, then the offer to switch off; answered
    // with the first choice, it empties the list.
    QVERIFY(QDir(exchange).removeRecursively());
    prompter->answerChoice(0);
    sync->syncDropboxSyncFileList();
    QCOMPARE(prompter->log().first().title, QString("Dropbox Fehler"));
    QCOMPARE(sync->list().countSyncFiles(), 0);

    // An empty list shows nothing.
    prompter->clear();
    sync->syncDropboxSyncFileList();
    QVERIFY(prompter->log().isEmpty());
}

void TestSyncDocuments::closeQuestionOffersChangedDocuments()
{
    listedPair("A.wl2", "a", "a");
    listedPair("B.wl2", "b", "b");
    // Nothing has changed yet, so no document is offered.
    QCOMPARE(sync->checkDropboxSyncFileList4Sync(), QList<QString>());
    // B's exchange copy moves to 30 s before its stored time, and an earlier time also counts as
    // changed.
    QVERIFY(touch(remote("B.wl2"), base.addSecs(30))); // the mobile device changed B
    QCOMPARE(sync->checkDropboxSyncFileList4Sync(), QList<QString>{local("B.wl2")});
    prompter->answerChoice(0);
    // Answered with the first choice, the close question syncs the offered documents; B still
    // holds b, since both sides held b.
    sync->askSyncAtClose();
    QVERIFY(prompter->log().first().text.startsWith("Für folgende Dateien liegen neue Versionen vor:\n\n" +
                                                    local("B.wl2") + "\n"));
    QCOMPARE(syncfixture::read(local("B.wl2")), QByteArray("b"));
    QCOMPARE(sync->checkDropboxSyncFileList4Sync(), QList<QString>());
}

void TestSyncDocuments::takingOverThroughAnotherFolder()
{
    QVERIFY(write(remote("Neu.wl2"), "mobil"));
    QVERIFY(touch(remote("Neu.wl2"), base));
    const QString first = dir + "/Erst", second = dir + "/Zweit";
    QVERIFY(write(first + "/Neu.wl2", "alt"));
    QDir().mkpath(second);
    // The answers are queued in the order asked: the exchange copy, the first folder, the choice
    // of another folder since Neu.wl2 exists there, the second folder, three confirmations, and No
    // to opening the document now.
    prompter->answerText(remote("Neu.wl2"));
    prompter->answerText(first);
    prompter->answerChoice(1); // Anderen Ordner wählen
    prompter->answerText(second);
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::No); // not opened now
    sync->newDropboxFile();
    const QString target = second + "/Neu.wl2";
    QCOMPARE(read(target), QByteArray("mobil"));
    QCOMPARE(read(first + "/Neu.wl2"), QByteArray("alt"));
    QCOMPARE(sync->list().getSyncFilePathList(), QList<QString>{target});
    // The stored times are the new local file's own time and the exchange copy's time, so the
    // first sync finds nothing to do.
    QCOMPARE(sync->list().getDatefromSyncFile(target, 1), mtime(target));
    QCOMPARE(sync->list().getDatefromSyncFile(target, 2), base);
    QVERIFY(host.opened.isEmpty());
    QCOMPARE(sync->syncDropboxFile(target, exchange), 0); // in step from the start
}

void TestSyncDocuments::takingOverRefusesOpenAndBoundDocuments()
{
    QVERIFY(write(remote("Neu.wl2"), "mobil"));
    const QString folder = dir + "/Ziel";
    QVERIFY(write(folder + "/Neu.wl2", "meins"));
    const QString wc = folder + "/Neu.wl2.workingcopy";
    // The held lock marks the target as open in a program, which forbids replacing it.
    WorkingCopyLock lock; // the target is open in a program
    QCOMPARE(lock.lock(wc), WorkingCopyLock::Acquired);
    prompter->answerText(remote("Neu.wl2"));
    prompter->answerText(folder);
    prompter->answerChoice(0); // Datei ersetzen
    sync->newDropboxFile();
    QVERIFY2(prompter->log().last().text.endsWith("Das Dokument ist momentan zur Bearbeitung geöffnet."),
             qPrintable(prompter->dump()));
    QCOMPARE(read(folder + "/Neu.wl2"), QByteArray("meins"));
    QCOMPARE(sync->list().countSyncFiles(), 0);
    lock.unlock();

    // The copy already belongs to a listed document of that name.
    prompter->clear();
    // A listed document of the same name already owns the exchange copy, so taking over stops
    // before any folder is asked for.
    listedPair("Neu.wl2", "l", "mobil");
    prompter->answerText(remote("Neu.wl2"));
    sync->newDropboxFile();
    QVERIFY(
        prompter->hasText("Sie haben die Synchronisation bereits für ein anderes Dokument gleichen Namens"));
    QCOMPARE(prompter->count(Prompter::Directory), 0);
    QCOMPARE(sync->list().countSyncFiles(), 1);
}

void TestSyncDocuments::exchangeCopyArrivingDuringTheCopyIsNotTakenAsSynced()
{
    // Taken into the local document: the newer version is still to be taken.
    listedPair("Haus.wl2", "L", "D1");
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120)));
    // From here on, every copy from the watched source is followed by a newer version landing in
    // its place.
    ArrivingFileOps ops;
    ops.source = remote("Haus.wl2");
    ops.next = "D2";
    ops.nextTime = base.addSecs(180);
    // The copy brings D1, so the stored exchange time must be D1's; had the newer file's time been
    // stored, D2 would count as already synced.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), 2);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("D1"));
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), 2);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("D2"));

    // Taken over from another device: likewise.
    QVERIFY(write(remote("Neu.wl2"), "mobil"));
    QVERIFY(touch(remote("Neu.wl2"), base));
    const QString folder = dir + "/Ziel";
    QDir().mkpath(folder);
    ops.source = remote("Neu.wl2");
    ops.next = "mobil2";
    // The newer version again arrives right after the first copy.
    ops.nextTime = base.addSecs(60);
    prompter->answerText(remote("Neu.wl2"));
    prompter->answerText(folder);
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::No); // not opened now
    sync->newDropboxFile();
    const QString target = folder + "/Neu.wl2";
    QCOMPARE(read(target), QByteArray("mobil"));
    // The stored time belongs to the first version, so the next sync takes mobil2 in.
    QCOMPARE(sync->syncDropboxFile(target, exchange), 2);
    QCOMPARE(read(target), QByteArray("mobil2"));
}

void TestSyncDocuments::takingOverIntoTheExchangeFolderIsRefused()
{
    // The exchange copy itself as the local document: switching off would delete it.
    QVERIFY(write(remote("Neu.wl2"), "mobil"));
    // A symlink to the exchange folder has to be refused just like the folder itself.
    QVERIFY(QFile::link(exchange, dir + "/Verweis"));
    for (const QString &folder : {exchange, dir + "/Verweis"}) {
        prompter->clear();
        prompter->answerText(remote("Neu.wl2"));
        prompter->answerText(folder);
        prompter->answerChoice(0); // Datei ersetzen, where it is offered
        sync->newDropboxFile();
        QCOMPARE(sync->list().countSyncFiles(), 0);
        QVERIFY2(prompter->hasText("Wählen Sie einen Ordner außerhalb des Dropbox-Ordners."),
                 qPrintable(prompter->dump()));
        QCOMPARE(read(remote("Neu.wl2")), QByteArray("mobil"));
    }
}

void TestSyncDocuments::brokenExchangeCopyNeverReplacesTheDiary_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("cut short in transfer") << "cut";
    QTest::newRow("no database") << "text";
    QTest::newRow("empty") << "empty";
}

void TestSyncDocuments::brokenExchangeCopyNeverReplacesTheDiary()
{
    QFETCH(QString, kind);
    // Without backups the local diary is the only copy of its content.
    QSettings().setValue("file/NumberOfBackups", 0);
    listedDiaries("Haus.wl2", 1, 2);
    const QByteArray whole = read(remote("Haus.wl2"));
    // The broken copy is half the bytes of the whole copy, a single byte of text, or nothing at
    // all.
    const QByteArray broken = kind == "cut"    ? whole.left(whole.size() / 2)
                              : kind == "text" ? QByteArray("D")
                                               : QByteArray();
    QVERIFY(write(remote("Haus.wl2"), broken));
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120)));
    // A copy that is not a complete document is refused with -7, and the diary keeps counter 1.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -7);
    QCOMPARE(counterIn(local("Haus.wl2")), 1);
    QVERIFY2(prompter->hasText("kein vollständiges Werkolog-Dokument"), qPrintable(prompter->dump()));
    // Not taken as synchronised: the whole version, once it is there, comes in.
    QCOMPARE(sync->list().getDatefromSyncFile(local("Haus.wl2"), 2), base.addSecs(60));
    QVERIFY(write(remote("Haus.wl2"), whole));
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(180)));
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), 2);
    QCOMPARE(counterIn(local("Haus.wl2")), 2);
}

void TestSyncDocuments::pipeInPlaceOfTheCopyHoldsNothingUp_data()
{
    QTest::addColumn<bool>("diaries");
    QTest::newRow("diaries") << true;
    QTest::newRow("plain files") << false;
}

void TestSyncDocuments::pipeInPlaceOfTheCopyHoldsNothingUp()
{
    QFETCH(bool, diaries);
    if (diaries)
        listedDiaries("Haus.wl2", 1, 2);
    else
        listedPair("Haus.wl2", "L", "D");
    const QByteArray before = read(local("Haus.wl2"));
    // The exchange copy is replaced by a named pipe with mode 0600 and no writer, so a plain read
    // on it would wait.
    const QByteArray pipe = QFile::encodeName(remote("Haus.wl2"));
    QVERIFY(QFile::remove(remote("Haus.wl2")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120)));

    // A read that waits for a writer would hold the window for good: one that still waits after
    // a while is let go here, and the wait counts as the fault.
    std::atomic<bool> done{false};
    std::atomic<bool> heldUp{false};
    std::thread watchdog([&] {
        // Allows up to 100 waits of 50 ms, five seconds in all, before the sync counts as held up.
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!done) {
            heldUp = true;
            // Opening the pipe for writing and closing it at once lets a reader waiting on it see
            // end of file, which releases the sync so the test can end.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int result = sync->syncDropboxFile(local("Haus.wl2"), exchange);
    done = true;
    watchdog.join();
    QVERIFY(!heldUp);
    // The pipe is not a complete document, so the result is the refusal -7: the local file stays
    // and the stored exchange time is left as it was.
    QCOMPARE(result, -7);
    QCOMPARE(read(local("Haus.wl2")), before);
    QCOMPARE(sync->list().getDatefromSyncFile(local("Haus.wl2"), 2), base.addSecs(60));
}

QTEST_MAIN(TestSyncDocuments)
#include "tst_syncdocuments.moc"
