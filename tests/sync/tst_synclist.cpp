// The synchronisation list and finding the Dropbox folder.
#include "syncfixture.h"
#include "testenv.h"

#include "platform/scriptedprompter.h"
#include "sync/kqrdropboxsync.h"
#include "sync/kqrsynclist.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace syncfixture;

class TestSyncList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listOperations();
    void settingsRoundTrip();
    void relativePathKeepsTimes();
    void timesOutlastAChangeOfTimeZone();
    void completerFileFollowsTheList();
    void base64Decoding_data();
    void base64Decoding();
    void dropboxFolderFromHostDb();
    void chosenFolderLastsTheRun();
    void cancelledFolderOffersToSwitchOff();

private:
    std::unique_ptr<TestEnv> env;
};

void TestSyncList::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestSyncList::init()
{
    // Clearing the default QSettings empties any sync list a previous test stored, so each test
    // starts from an empty list.
    QSettings().clear();
    // Without host.db, getDropboxPath starts from its no-configuration result of 2 in
    // dropboxFolderFromHostDb.
    QFile::remove(QDir::homePath() + "/.dropbox/host.db");
}

void TestSyncList::listOperations()
{
    KQRSyncList list;
    const QDateTime t1(QDate(2016, 3, 1), QTime(10, 0, 0, 123));
    const QDateTime t2(QDate(2016, 3, 2), QTime(11, 0));
    list.addSyncFile2List("/x/Hochhaus.wl2", {t1, t2});
    list.addSyncFile2List("/x/Halle.wl2", {t2, t1});
    QCOMPARE(list.getSyncFilePathList(), (QList<QString>{"/x/Halle.wl2", "/x/Hochhaus.wl2"})); // newest first
    QVERIFY(list.isInSyncFilelist("/x/Halle.wl2"));
    // Lookup is case-sensitive, so the lower-case name does not match the stored entry.
    QVERIFY(!list.isInSyncFilelist("/x/halle.wl2"));
    QVERIFY(!list.isInSyncFilelist("Halle.wl2")); // resolves against the current folder
    // checkSyncFileList4DropboxFile accepts a name that is only a substring of a listed path,
    // while syncFileWithName below needs the exact file name.
    QCOMPARE(list.checkSyncFileList4DropboxFile("haus.wl2"), QString("/x/Hochhaus.wl2")); // a substring
    QVERIFY(list.checkSyncFileList4DropboxFile("Villa.wl2").isNull());
    QVERIFY(list.syncFileWithName("haus.wl2").isNull()); // the exact test finds no Hochhaus
    QCOMPARE(list.syncFileWithName("Hochhaus.wl2"), QString("/x/Hochhaus.wl2"));
    // Index 1 and 2 pick the first and second time of the stored pair; index 3 or an unlisted path
    // gives an invalid QDateTime.
    QCOMPARE(list.getDatefromSyncFile("/x/Hochhaus.wl2", 1), t1);
    QCOMPARE(list.getDatefromSyncFile("/x/Hochhaus.wl2", 2), t2);
    QVERIFY(!list.getDatefromSyncFile("/x/Hochhaus.wl2", 3).isValid());
    QVERIFY(!list.getDatefromSyncFile("/x/Villa.wl2", 1).isValid());
    // setDate4SyncFile reports false for a path that is not listed instead of adding it.
    QVERIFY(!list.setDate4SyncFile("/x/Villa.wl2", t1, t1));
    list.removeFromSyncFilelist("/x/Halle.wl2");
    // Only Hochhaus is left after Halle is removed.
    QCOMPARE(list.countSyncFiles(), 1);
}

void TestSyncList::settingsRoundTrip()
{
    QSettings().setValue("syncFileList/stale", 1);
    KQRSyncList list;
    const QDateTime t(QDate(2016, 3, 1), QTime(10, 0, 0, 456));
    list.addSyncFile2List("/x/A.wl2", {t, t.addSecs(5)});
    list.addSyncFile2List("/x/B.wl2", {t.addSecs(7), QDateTime()});
    QVERIFY(!QSettings().contains("syncFileList/stale")); // the group is written afresh
    // Two added files give an array size of 2 under syncFileList/syncFiles.
    QCOMPARE(QSettings().value("syncFileList/syncFiles/size").toInt(), 2);

    KQRSyncList again;
    again.readSyncFileList();
    // A fresh list reads back the same QSettings; B, added last, comes first.
    QCOMPARE(again.getSyncFilePathList(), (QList<QString>{"/x/B.wl2", "/x/A.wl2"}));
    // t carries 456 ms, so equality shows that the stored form keeps milliseconds.
    QCOMPARE(again.getDatefromSyncFile("/x/A.wl2", 1), t); // milliseconds survive
    QCOMPARE(again.getDatefromSyncFile("/x/A.wl2", 2), t.addSecs(5));
    // B was stored with an invalid second time, and it reads back invalid.
    QVERIFY(!again.getDatefromSyncFile("/x/B.wl2", 2).isValid());
}

void TestSyncList::relativePathKeepsTimes()
{
    // A document opened by a relative path must still get its times stored.
    KQRSyncList list;
    // The entry is expected under Haus.wl2 resolved against the current directory.
    const QString absolute = QDir::current().absoluteFilePath("Haus.wl2");
    list.addSyncFile2List("Haus.wl2", {});
    QCOMPARE(list.getSyncFilePathList().first(), absolute);
    const QDateTime t(QDate(2016, 1, 2), QTime(8, 0));
    // Setting times through the relative name must find the entry that is stored under its
    // absolute path.
    QVERIFY(list.setDate4SyncFile("Haus.wl2", t, t));
    QCOMPARE(list.getDatefromSyncFile(absolute, 1), t);
}

void TestSyncList::timesOutlastAChangeOfTimeZone()
{
    // A notebook taken into another time zone: the files are as they were, so the stored times
    // must still equal theirs, or every listed document meets a false conflict.
    const QByteArray zone = qgetenv("TZ");
    // tzset makes the C library apply the new TZ at once; a null value unsets TZ, so an originally
    // unset zone is restored as unset.
    auto setZone = [](const QByteArray &z) {
        if (z.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", z);
        tzset();
    };
    setZone("Europe/Berlin");
    const QString file = env->file("Zeitzone/Haus.wl2");
    QVERIFY(write(file, "L"));
    {
        // The scope ends this list before the zone changes, so the next list sees only what
        // reached QSettings.
        KQRSyncList list;
        list.addSyncFile2List(file, {mtime(file), mtime(file)});
    }
    setZone("America/New_York");
    KQRSyncList again;
    again.readSyncFileList();
    // Taken as moments while the zone is still in force.
    const QDateTime stored = again.getDatefromSyncFile(file, 1).toUTC();
    const QDateTime onDisk = mtime(file).toUTC();
    setZone(zone);
    QCOMPARE(stored, onDisk);
}

void TestSyncList::completerFileFollowsTheList()
{
    KQRSyncList list;
    QStringList calls;
    // The hooks are recorded instead of touching files. The trace is add A create, add B nothing,
    // remove A nothing, remove B delete, add C create, clear delete.
    list.createCompleterXMLFile = [&] { calls << "create"; };
    list.deleteCompleterXMLFile = [&] { calls << "delete"; };
    QSignalSpy changed(&list, &KQRSyncList::listChanged);
    list.addSyncFile2List("/x/A.wl2", {});
    list.addSyncFile2List("/x/B.wl2", {});
    list.removeFromSyncFilelist("/x/A.wl2");
    list.removeFromSyncFilelist("/x/B.wl2");
    list.addSyncFile2List("/x/C.wl2", {});
    list.clearSyncFilelist();
    QCOMPARE(calls, (QStringList{"create", "delete", "create", "delete"}));
    // Each of the six list operations above emits listChanged once.
    QCOMPARE(changed.count(), 6);

    // The hooks are left unset here, and the test passes if add and clear run without calling
    // them.
    KQRSyncList unfilled; // without the completion exchange nothing is called
    unfilled.addSyncFile2List("/x/A.wl2", {});
    unfilled.clearSyncFilelist();
}

void TestSyncList::base64Decoding_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("line end skipped") << QByteArray("L2hvbWUvYQ==\n") << QByteArray("/home/a");
    QTest::newRow("foreign characters skipped") << QByteArray("L2h*vb W\nUv-YQ==") << QByteArray("/home/a");
    // Decoding stops at the first '=', so only the complete block before it yields "/ho".
    QTest::newRow("first = ends") << QByteArray("L2hv=bWUv") << QByteArray("/ho");
    // The last two characters form no full four-character block and give no output.
    QTest::newRow("partial block dropped") << QByteArray("L2hvbW") << QByteArray("/ho");
    QTest::newRow("zero byte ends a block") << QByteArray("AEFC") << QByteArray("");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestSyncList::base64Decoding()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    char buffer[64];
    // A room of 63 leaves one byte of the 64 for the terminator; every row expects a return of 0.
    QCOMPARE(KQRDropboxSync::base64Decode(in.constData(), buffer, 63), 0);
    // QByteArray(buffer) reads up to the first zero byte, so base64Decode must terminate its
    // output.
    QCOMPARE(QByteArray(buffer), out);
    // The output never grows past its room.
    char small[4];
    // A room of 3 in a 4-byte buffer cuts a long input to three characters plus the terminator.
    KQRDropboxSync::base64Decode("L2hvbWUvYWJjZGVm", small, 3);
    QCOMPARE(QByteArray(small), QByteArray("/ho"));
}

void TestSyncList::dropboxFolderFromHostDb()
{
    ScriptedPrompter prompter;
    KQRDropboxSync sync(nullptr);
    QString folder;
    // Seen return codes are 2 without host.db, 0 when a folder is found, and 1 when the user
    // cancels.
    QCOMPARE(KQRDropboxSync::getDropboxPath(folder), 2); // no configuration file
    makeDropbox(env->file("home/Dropbox"));
    QCOMPARE(KQRDropboxSync::getDropboxPath(folder), 0);
    QCOMPARE(folder, env->file("home/Dropbox"));
    QCOMPARE(sync.getDropboxFolder(folder), 0);
    // A folder that exists is used without any question.
    QCOMPARE(prompter.log().size(), 0);

    // A configuration naming a folder that is gone: asked, and cancelling gives 1.
    write(QDir::homePath() + "/.dropbox/host.db", "x\n" + QByteArray("/nicht/da").toBase64() + "\n");
    folder.clear();
    prompter.answerChoice(1);
    QCOMPARE(sync.getDropboxFolder(folder), 1);
    QVERIFY(folder.isEmpty());
    // The sync list is empty, so no offer to switch synchronisation off follows, unlike in
    // cancelledFolderOffersToSwitchOff.
    QCOMPARE(prompter.log().size(), 1); // empty list: no second question
    QCOMPARE(prompter.log().first().title, QString("Dropbox Fehler"));
    QVERIFY(
        prompter.log().first().text.contains("festgelegt haben, klicken Sie auf \"Dropbox-Ordner wählen\""));
}

void TestSyncList::chosenFolderLastsTheRun()
{
    ScriptedPrompter prompter;
    const QString chosen = env->file("home/Gewählt");
    QDir().mkpath(chosen);
    KQRDropboxSync sync(nullptr);
    QString folder;
    // Choice 0 takes the option to choose a folder, and answerText supplies the path for the
    // directory dialog.
    prompter.answerChoice(0);
    prompter.answerText(chosen);
    QCOMPARE(sync.getDropboxFolder(folder), 0);
    QCOMPARE(folder, chosen);
    folder.clear();
    // The second call reuses the folder kept in this object, so the count of Directory prompts
    // stays at 1.
    QCOMPARE(sync.getDropboxFolder(folder), 0); // no dialog the second time
    QCOMPARE(folder, chosen);
    QCOMPARE(prompter.count(Prompter::Directory), 1);
    // A new object has no chosen folder, so the choice lasts only as long as the object.
    QCOMPARE(KQRDropboxSync(nullptr).chosenFolder(), QString()); // never stored
}

void TestSyncList::cancelledFolderOffersToSwitchOff()
{
    ScriptedPrompter prompter;
    KQRDropboxSync sync(nullptr);
    // With a non-empty list, cancelling leads to a second question offering to switch
    // synchronisation off.
    sync.list().addSyncFile2List("/x/A.wl2", {});
    QString folder;
    prompter.answerChoice(1); // Abbrechen
    prompter.answerChoice(0); // Synchronisation ausschalten
    // The result is still 1, and choosing to switch off empties the list.
    QCOMPARE(sync.getDropboxFolder(folder), 1);
    QCOMPARE(sync.list().countSyncFiles(), 0);
    // The last question names the synced path followed by a line end.
    QVERIFY(prompter.log().last().text.contains("/x/A.wl2\n"));
}

QTEST_MAIN(TestSyncList)
#include "tst_synclist.moc"
