// Switching synchronisation on and off for a real open document.
#include "syncfixture.h"
#include "testenv.h"

#include "document/documenthost.h"
#include "document/kqrsqltablemodel.h"
#include "filevalue.h"

#include "platform/scriptedprompter.h"
#include "sync/kqrdropboxsync.h"
#include <QSqlQuery>

#include <QSettings>
#include <QSqlQuery>
#include <QtTest>

using namespace syncfixture;

class TestSyncSwitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void switchOnCopiesAndLists();
    void switchOnRefusals();
    void switchOnRefusesANameAnotherDocumentHolds();
    void switchOnKeepsUnsavedChangesOnCancel();
    void switchOffTakesOverMobileChanges();
    void switchOffKeepingLocalChanges();
    void switchOffWithoutExchangeFolder();
    void switchOffAfterChangesOnBothSidesKeepsBoth();
    void saveConflictTakingTheDropboxVersionKeepsMine_data();
    void saveConflictTakingTheDropboxVersionKeepsMine();
    void saveConflictKeepingMineNeedsTheDropboxBackup();
    void mobileVersionArrivingDuringTheSaveIsKept();

private:
    QString saved(const QString &name);
    // A listed Haus.wl2 whose exchange copy the mobile device replaced, and a local change
    // made meanwhile; returns the mobile version's bytes.
    QByteArray bothChanged(const QString &path);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<KQRDropboxSync> sync;
    TestSyncHost host;
    QString dir;
    QString exchange;
    int round = 0;
};

void TestSyncSwitch::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestSyncSwitch::init()
{
    QSettings().clear();
    dir = env->file(QString("case%1").arg(++round));
    QDir().mkpath(dir);
    exchange = makeDropbox(dir + "/Dropbox");
    prompter = std::make_unique<ScriptedPrompter>();
    doc = std::make_unique<KQRDocument>();
    host = TestSyncHost();
    host.doc = doc.get();
    sync = std::make_unique<KQRDropboxSync>(&host);
    doc_modified = false;
}

void TestSyncSwitch::cleanup()
{
    sync.reset();
    if (doc->isStateValid())
        doc->closeDocument();
    doc.reset();
    prompter.reset();
    doc_modified = false;
}

QString TestSyncSwitch::saved(const QString &name)
{
    const QString path = dir + "/" + name;
    if (!doc->createDocument() || doc->saveDocument(path) != 0)
        return QString();
    prompter->clear();
    return path;
}

void TestSyncSwitch::switchOnCopiesAndLists()
{
    const QString path = saved("Haus.wl2");
    QVERIFY(!path.isEmpty());
    QVERIFY(sync->startDropboxSync());
    const QString copy = exchange + "/Haus.wl2";
    QCOMPARE(read(copy), read(path));
    QCOMPARE(sync->list().getSyncFilePathList(), QList<QString>{path});
    QCOMPARE(sync->list().getDatefromSyncFile(path, 1), mtime(path));
    QCOMPARE(sync->list().getDatefromSyncFile(path, 2), mtime(copy));
    QVERIFY(prompter->log().last().text.startsWith("Das Dokument wird jetzt im Hintergrund"));

    // Again: only the message, and still on.
    prompter->clear();
    QVERIFY(sync->startDropboxSync());
    QVERIFY(prompter->hasText("Synchronisation ist für dieses Dokument bereits eingeschaltet."));
    QCOMPARE(sync->list().countSyncFiles(), 1);
}

void TestSyncSwitch::switchOnRefusals()
{
    const QString path = saved("Haus.wl2");
    // A file of that name from elsewhere in the exchange folder.
    QVERIFY(write(exchange + "/Haus.wl2", "fremd"));
    QVERIFY(!sync->startDropboxSync());
    QCOMPARE(prompter->log().last().title, QString("Dropbox Fehler"));
    QCOMPARE(read(exchange + "/Haus.wl2"), QByteArray("fremd"));
    QCOMPARE(sync->list().countSyncFiles(), 0);

    // No exchange folder and no deployment key: the authorization stops with its message.
    prompter->clear();
    QVERIFY(QDir(exchange).removeRecursively());
    qunsetenv("WERKOLOG_CLOUD_KEY");
    QVERIFY(!sync->startDropboxSync());
    QCOMPARE(prompter->log().last().title, QString("Dropbox Autorisierungsfehler"));

    // Cancel on the first question.
    prompter->clear();
    prompter->answer(QMessageBox::Cancel);
    QVERIFY(!sync->startDropboxSync());
    QCOMPARE(prompter->log().size(), 1);
}

void TestSyncSwitch::switchOnRefusesANameAnotherDocumentHolds()
{
    // Haus.wl2 of another folder is listed; the mobile device has just deleted its exchange copy.
    QDir().mkpath(dir + "/Alt");
    const QString listed = saved("Alt/Haus.wl2");
    doc->closeDocument();
    sync->list().addSyncFile2List(listed, syncTimes{mtime(listed), mtime(listed)});
    QDir().mkpath(dir + "/Neu");
    const QString path = saved("Neu/Haus.wl2");
    QVERIFY(!sync->startDropboxSync());
    QVERIFY2(
        prompter->hasText("Sie haben die Synchronisation bereits für ein anderes Dokument gleichen Namens"),
        qPrintable(prompter->dump()));
    // The listed document would take this one's copy for its own mobile changes.
    QVERIFY(!QFile::exists(exchange + "/Haus.wl2"));
    QCOMPARE(sync->list().getSyncFilePathList(), QList<QString>{listed});
    QVERIFY(QFile::exists(path));
}

void TestSyncSwitch::switchOnKeepsUnsavedChangesOnCancel()
{
    const QString path = saved("Haus.wl2");
    const QByteArray onDisk = read(path);
    QVERIFY(doc->modelKqr()->setData(0, "name", "Umbau", Qt::EditRole));
    doc_modified = true;
    prompter->answer(QMessageBox::Ok);
    prompter->answer(QMessageBox::Cancel); // do not save now
    QVERIFY(sync->startDropboxSync());
    QVERIFY(prompter->hasText("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"));
    QCOMPARE(read(exchange + "/Haus.wl2"), onDisk);
    QCOMPARE(read(path), onDisk);
    QVERIFY(doc_modified);
}

void TestSyncSwitch::switchOffTakesOverMobileChanges()
{
    // The mobile device's version is another document.
    const QString other = saved("Mobil.wl2");
    doc->closeDocument();
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    const QString copy = exchange + "/Haus.wl2";
    QVERIFY(QFile::remove(copy) && QFile::copy(other, copy));
    // Even a time that went backwards counts as a change.
    QVERIFY(touch(copy, sync->list().getDatefromSyncFile(path, 2).addSecs(-3600)));
    const QByteArray mobile = read(copy);
    prompter->clear();
    QVERIFY(sync->stopDropboxSync());
    QCOMPARE(read(path), mobile);
    QVERIFY(QFile::exists(path + ".bak"));
    QVERIFY(doc->isStateValid());
    QCOMPARE(doc->getFilepath(), path);
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(sync->list().countSyncFiles(), 0);
    QCOMPARE(host.closed, 1);
}

void TestSyncSwitch::switchOffKeepingLocalChanges()
{
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    const QString copy = exchange + "/Haus.wl2";
    QVERIFY(touch(copy, mtime(copy).addSecs(60)));
    doc_modified = true;
    const QByteArray local = read(path);
    prompter->clear();
    prompter->answerChoice(1); // Änderungen des Mobilgeräts verwerfen
    prompter->answerChoice(1); // Änderungen später speichern
    QVERIFY(sync->stopDropboxSync());
    QVERIFY(doc_modified);
    QVERIFY(doc->isStateValid());
    QCOMPARE(read(path), local);
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(host.closed, 0);
    QCOMPARE(sync->list().countSyncFiles(), 0);
}

void TestSyncSwitch::switchOffWithoutExchangeFolder()
{
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    QVERIFY(QDir(exchange).removeRecursively());
    prompter->clear();
    prompter->answerChoice(1); // Abbrechen
    QVERIFY(!sync->stopDropboxSync());
    QCOMPARE(sync->list().countSyncFiles(), 1);
    prompter->answerChoice(0); // Synchronisation ausschalten
    QVERIFY(sync->stopDropboxSync());
    QCOMPARE(sync->list().countSyncFiles(), 0);
    QVERIFY(prompter->hasText("Der Unterordner 'Apps/Quelmar' existiert nicht im Dropbox-Ordner"));
    QVERIFY(QFile::exists(path));
}

void TestSyncSwitch::switchOffAfterChangesOnBothSidesKeepsBoth()
{
    QSettings().setValue("file/NumberOfBackups", 0);
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    const QByteArray mobile = bothChanged(path);
    QVERIFY(!mobile.isEmpty());
    // Saved while the exchange folder was out of reach: the local change never went across.
    QCOMPARE(doc->saveDocument(), 0);
    prompter->clear();
    QVERIFY(sync->stopDropboxSync());
    // The conflict rule: the local document stays, the mobile version is kept beside it.
    QVERIFY2(prompter->hasText("Es ist ein Datei-Konflikt entstanden"), qPrintable(prompter->dump()));
    QCOMPARE(valueIn(path, "SELECT name FROM kqr WHERE id = 1").toString(), QString("Umbau"));
    QCOMPARE(read(dir + "/Haus.dropbox_backup.wl2"), mobile);
    QVERIFY(!QFile::exists(exchange + "/Haus.wl2"));
    QCOMPARE(sync->list().countSyncFiles(), 0);
    QVERIFY(doc->isStateValid());
}

QByteArray TestSyncSwitch::bothChanged(const QString &path)
{
    const QString copy = exchange + "/Haus.wl2";
    const QDateTime stored = sync->list().getDatefromSyncFile(path, 2);
    // The mobile device renamed the project in its copy.
    bool renamed = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mobile");
        db.setDatabaseName(copy);
        renamed = db.open() && QSqlQuery(db).exec("UPDATE kqr SET name = 'Mobil' WHERE id = 1");
        db.close();
    }
    QSqlDatabase::removeDatabase("mobile");
    if (!renamed || !touch(copy, stored.addSecs(60)))
        return QByteArray();
    if (!doc->modelKqr()->setData(0, "name", "Umbau", Qt::EditRole) || !doc->modelKqr()->submitAll())
        return QByteArray();
    return read(copy);
}

void TestSyncSwitch::saveConflictTakingTheDropboxVersionKeepsMine_data()
{
    QTest::addColumn<int>("backups");
    QTest::newRow("no backups kept") << 0;
    QTest::newRow("two backups kept") << 2;
}

void TestSyncSwitch::saveConflictTakingTheDropboxVersionKeepsMine()
{
    QFETCH(int, backups);
    QSettings().setValue("file/NumberOfBackups", backups);
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    const QByteArray mobile = bothChanged(path);
    QVERIFY(!mobile.isEmpty());
    prompter->clear();
    prompter->answerChoice(1); // Dropbox-Version behalten
    const KQRDropboxSync::SavePlan plan = sync->prepareSave(path);
    QCOMPARE(plan.choice, 2);
    QCOMPARE(doc->saveDocument(), 0);
    QCOMPARE(sync->finishSave(path, plan), 0);
    QVERIFY2(prompter->hasText("Ihre Änderungen finden Sie in der Datei\nHaus.wl2.bak."),
             qPrintable(prompter->dump()));
    QCOMPARE(valueIn(path, "SELECT name FROM kqr WHERE id = 1").toString(), QString("Mobil"));
    // What the message promises: the version just saved is there.
    QCOMPARE(valueIn(path + ".bak", "SELECT name FROM kqr WHERE id = 1").toString(), QString("Umbau"));
    QVERIFY(doc->isStateValid());
}

void TestSyncSwitch::saveConflictKeepingMineNeedsTheDropboxBackup()
{
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    const QByteArray mobile = bothChanged(path);
    QVERIFY(!mobile.isEmpty());
    prompter->clear();
    prompter->answerChoice(0); // Aktuelle Änderungen behalten
    const KQRDropboxSync::SavePlan plan = sync->prepareSave(path);
    QCOMPARE(plan.choice, 1);
    QCOMPARE(doc->saveDocument(), 0);
    FailingFileOps ops;
    ops.failCopyTo << "dropbox_backup.wl2";
    QCOMPARE(sync->finishSave(path, plan), 0);
    QVERIFY2(prompter->hasText("Das Backup der Dropbox-Datei ist fehlgeschlagen."),
             qPrintable(prompter->dump()));
    // Without its backup the mobile device's version is not overwritten, and the conflict stays
    // for the next synchronisation.
    QCOMPARE(read(exchange + "/Haus.wl2"), mobile);
    QVERIFY(sync->checkDropboxSyncFile4Sync(path));
}

void TestSyncSwitch::mobileVersionArrivingDuringTheSaveIsKept()
{
    const QString path = saved("Haus.wl2");
    QVERIFY(sync->startDropboxSync());
    prompter->clear();
    const KQRDropboxSync::SavePlan plan = sync->prepareSave(path);
    QCOMPARE(plan.choice, 0);
    // No conflict when the save began; the mobile device's version comes in while it runs.
    const QByteArray mobile = bothChanged(path);
    QVERIFY(!mobile.isEmpty());
    QCOMPARE(doc->saveDocument(), 0);
    QCOMPARE(sync->finishSave(path, plan), 0);
    // The conflict rule: the saved document goes to the exchange folder, the mobile version
    // beside the document, and the user is told where.
    QCOMPARE(read(dir + "/Haus.dropbox_backup.wl2"), mobile);
    QVERIFY2(prompter->hasText(QDir::toNativeSeparators(dir + "/Haus.dropbox_backup.wl2")),
             qPrintable(prompter->dump()));
    QCOMPARE(read(exchange + "/Haus.wl2"), read(path));
    QCOMPARE(valueIn(path, "SELECT name FROM kqr WHERE id = 1").toString(), QString("Umbau"));
    QVERIFY(!sync->checkDropboxSyncFile4Sync(path));
}

QTEST_MAIN(TestSyncSwitch)
#include "tst_syncswitch.moc"
