#include "childsaves.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/documentopenhooks.h"
#include "document/lifecycle/fileversionrule.h"
#include "document/lifecycle/workingcopylock.h"
#include "document/migrations/kqrdocumentmigrations.h"
#include "document/upgrade/schemaupgrade.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "schemafixtures.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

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

// A value read straight from a database file, on a connection of its own.
QVariant valueIn(const QString &path, const QString &sql)
{
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                result = q.value(0);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("peek");
    return result;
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
    void secondProcessIsRefused();
    void refusedSubmitStopsTheSave();
    void saveAsOntoOwnFileAndOntoLeftovers();
    void newDocumentSavedAsMovesItsWorkingCopy();
    void savedRemovalsStayInsideTheAttachmentFolder();
    void settingsBackupKeepsTwelveGenerations();
    void fullDiskKeepsDocumentOpen();
    void saveAsIntoReadOnlyFolderKeepsDocumentOpen();
    void writeProtectedDocumentOpensWithWarning();
    void sampleProjectCannotBeSaved();
    void killedWhileSavingKeepsAWholeDocument();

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

    // An edit reaches the file only by saving; the old file becomes the newest backup.
    QVERIFY(doc.modelKqr()->setData(0, "name", "Umbau", Qt::EditRole));
    QCOMPARE(hashOf(path), original);
    doc_modified = true;
    QCOMPARE(doc.saveDocument(), 0);
    QCOMPARE(events, (QStringList{"opened", "closed", "opened"}));
    QVERIFY(!doc_modified);
    QVERIFY(doc.isStateValid());
    QCOMPARE(valueIn(path, "SELECT name FROM kqr").toString(), QString("Umbau"));
    QCOMPARE(hashOf(BackupRotation::backupName(path, 0)), original);
    QCOMPARE(doc.modelKqr()->data(0, "name", Qt::EditRole).toString(), QString("Umbau"));
    QCOMPARE(m_prompter->log().size(), 0);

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
             (QStringList{"Projekt.wl2", "Projekt.wl2.bak"}));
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
                                    << "Datenbankfehler" << damaged + "file is not a database";
    QTest::newRow("broken header") << "header"
                                   << "Datenbankfehler" << damaged + "file is not a database";
    QTest::newRow("truncated") << "truncate"
                               << "Datenbankfehler" << damaged + "database disk image is malformed";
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

void TestDocumentLifecycle::secondProcessIsRefused()
{
    const QString path = newDocument("Geteilt.wl2");
    QProcess child;
    child.start(childPath(), {"open", path});
    QVERIFY(child.waitForReadyRead(10000));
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
    QVERIFY(doc.closeDocument());

    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(10000));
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
    QCOMPARE(m_prompter->log().at(0).text, "Kopieren der Datei\n" +
                                               QDir::toNativeSeparators(doc.getFilepathWorkingCopy()) +
                                               "\n fehlgeschlagen.");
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
    QCOMPARE(m_prompter->log().at(0).text, QString("Fehler beim Kopieren der Working Copy Datei."));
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
    const QString path = newDocument("Absturz.wl2", "0.3", {"CREATE TABLE filler(data BLOB)"});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (int i = 0; i < 16; ++i)
            QVERIFY(q.exec("INSERT INTO filler VALUES(randomblob(65536))"));
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int previous = 0;
    int completed = 0;
    // The file-level test kills a lighter child 40 times; here every start pays for a whole
    // application, so fewer kills, more (bounded) while too few saves completed.
    for (int kill = 0; kill < 20 || (completed < 3 && kill < 60); ++kill) {
        QProcess child;
        child.start(childPath(), {"docsave", path});
        QVERIFY(child.waitForStarted());
        // Kill at a random moment after the child has started saving.
        QVERIFY(child.waitForReadyRead(10000));
        QByteArray output = child.readAllStandardOutput();
        QTest::qWait(int(random.bounded(0, 150)));
        child.kill();
        QVERIFY(child.waitForFinished(5000));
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
        previous = counter;
        for (int g = 0; g < BackupRotation::DefaultNumberOfBackups; ++g) {
            const QString backup = BackupRotation::backupName(path, g);
            if (QFile::exists(backup))
                QVERIFY2(valueIn(backup, "PRAGMA integrity_check").toString() == "ok",
                         qPrintable(where + backup));
        }
    }
    QVERIFY2(completed >= 3, "too few saves completed before a kill; the timing shows nothing");
}

QTEST_MAIN(TestDocumentLifecycle)
#include "tst_documentlifecycle.moc"
