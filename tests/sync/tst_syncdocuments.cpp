// One document, the whole list, and taking over a document, on real files.
#include "syncfixture.h"
#include "testenv.h"

#include "document/lifecycle/workingcopylock.h"
#include "platform/scriptedprompter.h"
#include "sync/kqrdropboxsync.h"

#include <QProcess>
#include <QSettings>
#include <QtTest>

using namespace syncfixture;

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
    void openDocumentIsNeverReplaced();
    void startupSyncRemovesOnlyTheMissing();
    void closeQuestionOffersChangedDocuments();
    void takingOverThroughAnotherFolder();
    void takingOverRefusesOpenAndBoundDocuments();

private:
    QString local(const QString &name) const { return dir + "/Lokal/" + name; }
    QString remote(const QString &name) const { return exchange + "/" + name; }
    // A listed pair Haus.wl2 with stored times base and base+60 s.
    void listedPair(const QString &name, const QByteArray &l, const QByteArray &d);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDropboxSync> sync;
    TestSyncHost host;
    QString dir;
    QString exchange;
    int round = 0;
    const QDateTime base = QDateTime(QDate(2016, 4, 1), QTime(9, 0, 0, 250));
};

void TestSyncDocuments::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestSyncDocuments::init()
{
    QSettings().clear();
    dir = env->file(QString("case%1").arg(++round));
    QDir().mkpath(dir + "/Lokal");
    exchange = makeDropbox(dir + "/Dropbox");
    prompter = std::make_unique<ScriptedPrompter>();
    host = TestSyncHost();
    sync = std::make_unique<KQRDropboxSync>(&host);
}

void TestSyncDocuments::cleanup()
{
    sync.reset();
    prompter.reset();
}

void TestSyncDocuments::listedPair(const QString &name, const QByteArray &l, const QByteArray &d)
{
    QVERIFY(write(local(name), l));
    QVERIFY(write(remote(name), d));
    QVERIFY(touch(local(name), base));
    QVERIFY(touch(remote(name), base.addSecs(60)));
    sync->list().addSyncFile2List(local(name), {base, base.addSecs(60)});
}

void TestSyncDocuments::decisionTable_data()
{
    QTest::addColumn<bool>("localExists");
    QTest::addColumn<bool>("remoteExists");
    QTest::addColumn<bool>("timesStored");
    QTest::addColumn<int>("localShift"); // seconds against the stored local time
    QTest::addColumn<int>("remoteShift");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("localAfter");
    QTest::addColumn<QByteArray>("remoteAfter");
    QTest::addColumn<bool>("conflictBackup");
    QTest::addColumn<QString>("message");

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
    QTest::newRow("local older than stored") << true << true << true << -30 << 0 << 1 << QByteArray("L")
                                             << QByteArray("L") << true << "ist älter als bei der letzten";
    QTest::newRow("both changed") << true << true << true << 30 << 30 << 1 << QByteArray("L")
                                  << QByteArray("L") << true << "Sowohl die lokale Datei";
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
    if (result == 2)
        QCOMPARE(read(l + ".bak"), QByteArray("L"));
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
    for (int i = 1; i <= 14; ++i) {
        QVERIFY(write(d, "v" + QByteArray::number(i)));
        QCOMPARE(sync->copyDropboxFile2LocalFolder(d, l, false), 0);
    }
    QCOMPARE(read(l), QByteArray("v14"));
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
    QCOMPARE(KQRDropboxSync::getDropboxFileBackupPath(folder, "Haus.wl2"),
             folder + "/Haus.dropbox_backup.wl2");
    QVERIFY(write(folder + "/Haus.dropbox_backup.wl2", "x"));
    for (int i = 1; i <= 9; ++i)
        QVERIFY(write(folder + QString("/Haus.dropbox_backup.0%1.wl2").arg(i), "x"));
    QCOMPARE(KQRDropboxSync::getDropboxFileBackupPath(folder, "Haus.wl2"),
             folder + "/Haus.dropbox_backup.10.wl2");
    QCOMPARE(KQRDropboxSync::getDropboxFileBackupPath(folder, "Haus.wl2.alt.wl2"),
             folder + "/Haus.alt.dropbox_backup.wl2");
}

void TestSyncDocuments::progressNoteFromElevenMillionBytes()
{
    for (const qint64 size : {qint64(10999999), qint64(11000000)}) {
        prompter->clear();
        const QString l = local(QString("G%1.wl2").arg(size));
        QFile f(l);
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
    ops.failCopyTo << "/Lokal/Haus.wl2";
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(120)));
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -7);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("L"));
    QVERIFY2(prompter->hasText("Fehler 1\nKein Platz"), qPrintable(prompter->dump()));
    QCOMPARE(sync->list().getDatefromSyncFile(local("Haus.wl2"), 2), base.addSecs(60)); // no times stored

    // The other way round the old exchange copy stays.
    ops.failCopyTo = QStringList{"/Quelmar/Haus.wl2"};
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(60)));
    QVERIFY(touch(local("Haus.wl2"), base.addSecs(30)));
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -1);
    QCOMPARE(read(remote("Haus.wl2")), QByteArray("D"));

    // A failed conflict backup copies nothing.
    ops.failCopyTo = QStringList{"dropbox_backup.wl2"};
    QVERIFY(touch(remote("Haus.wl2"), base.addSecs(90)));
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -5);
    QCOMPARE(read(remote("Haus.wl2")), QByteArray("D"));
    QCOMPARE(sync->list().countSyncFiles(), 1);

    // A leftover working copy that cannot be removed: nothing rotated.
    QSettings().setValue("file/NumberOfBackups", 3);
    ops.failCopyTo.clear();
    ops.failRemove << ".workingcopy";
    QVERIFY(write(local("Haus.wl2.workingcopy"), "W"));
    QCOMPARE(sync->copyDropboxFile2LocalFolder(remote("Haus.wl2"), local("Haus.wl2"), false), 1);
    QVERIFY(!QFile::exists(local("Haus.wl2.bak")));
    QVERIFY(prompter->hasText("Die Zieldatei ist momentan zur Bearbeitung geöffnet."));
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
    other.start(child, {"hold", wc});
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("locked"));
    prompter->clear();
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), -7);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("L"));
    QVERIFY(prompter->hasText("Die Zieldatei ist momentan zur Bearbeitung geöffnet."));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    // Once the other program is gone the copy comes in, and its leftover working copy goes.
    QCOMPARE(sync->syncDropboxFile(local("Haus.wl2"), exchange), 2);
    QCOMPARE(read(local("Haus.wl2")), QByteArray("D"));
}

void TestSyncDocuments::startupSyncRemovesOnlyTheMissing()
{
    listedPair("A.wl2", "a", "a");
    listedPair("B.wl2", "b", "b");
    listedPair("C.wl2", "c", "c");
    QVERIFY(touch(local("A.wl2"), base.addSecs(10)));
    QVERIFY(QFile::remove(remote("B.wl2")));
    sync->syncDropboxSyncFileList();
    QCOMPARE(sync->list().getSyncFilePathList(), (QList<QString>{local("C.wl2"), local("A.wl2")}));
    const auto &log = prompter->log();
    QCOMPARE(log.first().kind, Prompter::Notice);
    QCOMPARE(log.last().text,
             "Für folgende Dokumente wurde die Synchronisation über Dropbox ausgeschaltet:\n" +
                 QDir::toNativeSeparators(local("B.wl2")) + "\n");
    QCOMPARE(prompter->count(Prompter::Critical), 1); // B's own message
    QCOMPARE(syncfixture::read(remote("A.wl2")), QByteArray("a"));
    QCOMPARE(sync->list().getDatefromSyncFile(local("A.wl2"), 1), base.addSecs(10));

    // Without the exchange folder: the error, then the offer to switch off.
    prompter->clear();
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
    QCOMPARE(sync->checkDropboxSyncFileList4Sync(), QList<QString>());
    QVERIFY(touch(remote("B.wl2"), base.addSecs(30))); // the mobile device changed B
    QCOMPARE(sync->checkDropboxSyncFileList4Sync(), QList<QString>{local("B.wl2")});
    prompter->answerChoice(0);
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
    listedPair("Neu.wl2", "l", "mobil");
    prompter->answerText(remote("Neu.wl2"));
    sync->newDropboxFile();
    QVERIFY(
        prompter->hasText("Sie haben die Synchronisation bereits für ein anderes Dokument gleichen Namens"));
    QCOMPARE(prompter->count(Prompter::Directory), 0);
    QCOMPARE(sync->list().countSyncFiles(), 1);
}

QTEST_MAIN(TestSyncDocuments)
#include "tst_syncdocuments.moc"
