#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/maintenance/filesizetext.h"
#include "document/maintenance/kqrcompactor.h"
#include "document/models/reportindexes.h"
#include "maintfixture.h"
#include "realisticdiary.h"
#include "testenv.h"

#include <QtTest>

#include <atomic>
#include <sqlite3.h>
#include <thread>

using namespace MaintFixture;

class TestCompaction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sizeText_data();
    void sizeText();
    void reduction_data();
    void reduction();
    void compactsAndReports();
    void cleanupMarker_data();
    void cleanupMarker();
    void modifiedDocumentAsksFirst();
    void neverSavedDocument();
    void diaryOfYears();
    void windowAnswersWhileRebuilding();
    void connectionLeftAloneWhileRebuilding();
    void damageFoundBeforeRebuilding();
    void calendarReadBeforeRebuilding();

private:
    bool openDocument(const QStringList &extra = {});
    // Opens a diary of 1,000 reports: more than a model reads at once, so the rest waits behind
    // an open statement.
    void openDiaryOfYears();
    QList<int> imageIds();

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<TestHost> host;
    QString path;
    int round = 0;
};

void TestCompaction::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestCompaction::init()
{
    path = env->file(QStringLiteral("bericht-%1.wl2").arg(++round));
    prompter->clear();
    doc_modified = false;
    doc = std::make_unique<KQRDocument>();
    host = std::make_unique<TestHost>(doc.get());
}

void TestCompaction::cleanup()
{
    if (doc->isStateValid())
        doc->closeDocument();
    host.reset();
    doc.reset();
}

bool TestCompaction::openDocument(const QStringList &extra)
{
    // Image 1 is the logo, 2 only the second logo, 3 only a photo; 4 and 5 are used by nothing.
    const QStringList statements =
        QStringList{
            "UPDATE kqr SET logo_image_id = 1, logo2_image_id = 2",
            "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, company_id, "
            "date, relation_id) VALUES (1, 1, 1, 1, 3, 'Foto', '', NULL, '2015-03-02', -1)"} +
        extra;
    const bool built = build(path, statements, [](QSqlDatabase db) {
        bool ok = true;
        for (int id : {1, 2, 3})
            ok = ok && addImage(db, id, 40);
        for (int id : {4, 5})
            ok = ok && addImage(db, id, 300);
        return ok;
    });
    // As the program saves a diary: with its report indexes, so the sizes compare what the
    // compaction removes.
    if (!built || !ReportIndexes::ensure(path) || doc->openDocument(path) != 0)
        return false;
    prompter->clear();
    return true;
}

QList<int> TestCompaction::imageIds()
{
    QList<int> ids;
    for (const QVariantList &row : rows(path, "SELECT id FROM image ORDER BY id"))
        ids << row.first().toInt();
    return ids;
}

void TestCompaction::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 KB";
    QTest::newRow("just below 1 MB") << qint64(1023999) << "999 KB";
    QTest::newRow("1 MB") << qint64(1024000) << "1 MB";
    QTest::newRow("5,300,000") << qint64(5300000) << "5 MB";
    QTest::newRow("binary MB counts as 1 MB") << qint64(1048576) << "1 MB";
}

void TestCompaction::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileSizeText(bytes).text(), text);
}

void TestCompaction::reduction_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<bool>("reduced");
    QTest::newRow("1 MB to 976 KB") << qint64(1100000) << qint64(1000000) << true;
    QTest::newRow("5 MB both") << qint64(5200000) << qint64(5150000) << false;
    QTest::newRow("5 MB to 3 MB") << qint64(5200000) << qint64(3100000) << true;
    QTest::newRow("KB to MB") << qint64(1000000) << qint64(1100000) << false;
    QTest::newRow("fewer KB") << qint64(900000) << qint64(500000) << true;
}

void TestCompaction::reduction()
{
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    QFETCH(bool, reduced);
    QCOMPARE(FileSizeText::isReduction(FileSizeText(before), FileSizeText(after)), reduced);
}

void TestCompaction::compactsAndReports()
{
    QVERIFY(openDocument());
    const QByteArray original = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const FileSizeText before(original.size());

    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    QVERIFY2(compactor.run(), qPrintable(prompter->dump()));

    const FileSizeText after(QFileInfo(path).size());
    QVERIFY(QFileInfo(path).size() < original.size() - 500000);
    QVERIFY(FileSizeText::isReduction(before, after));
    const auto shown = messages(*prompter);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().text.left(40), QStringLiteral(" Verringern der Datenbankgröße durch Ber"));
    QCOMPARE(shown.first().buttons, (QStringList{"Datenbank bereinigen", "Abbrechen"}));
    QCOMPARE(shown.last().title, QStringLiteral("Datenbank bereinigen"));
    QCOMPARE(shown.last().text, QStringLiteral("Die Datenbank wurde erfolgreich bereinigt.\nDie Dateigröße "
                                               "wurde von %1 auf %2 reduziert.")
                                    .arg(before.text(), after.text()));
    const QStringList notices = entries(*prompter, Prompter::Notice);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().startsWith(
        "Datenbank bereinigen: Die Datenbank wird jetzt bereinigt.\nDieser Vorgang "
        "kann für größere Datenbanken mehrere Minuten dauern.\n"));
    QCOMPARE(host->calls, QStringList{"submit"});

    // Orphans gone, everything used kept, the cleanup marked as done, the old file kept as backup.
    QCOMPARE(imageIds(), (QList<int>{1, 2, 3}));
    QCOMPARE(value(path, "SELECT value FROM meta WHERE key = 'imageDeletion'").toString(),
             QStringLiteral("done"));
    QFile backup(BackupRotation::backupName(path, 0));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QVERIFY(backup.readAll() == original);
    QVERIFY(doc->isStateValid());
}

void TestCompaction::cleanupMarker_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QList<int>>("images");
    QTest::addColumn<bool>("sqlWarning");
    // The open already dropped the pictures nothing refers to; the marker only spares the
    // compaction its own pass.
    QTest::newRow("done before") << "done" << QList<int>{1, 2, 3} << false;
    QTest::newRow("other value") << "later" << QList<int>{1, 2, 3} << true;
}

void TestCompaction::cleanupMarker()
{
    QFETCH(QString, marker);
    QFETCH(QList<int>, images);
    QFETCH(bool, sqlWarning);
    QVERIFY(openDocument(
        {QStringLiteral("INSERT INTO meta (key, value) VALUES ('imageDeletion', '%1')").arg(marker)}));
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    QVERIFY2(compactor.run(), qPrintable(prompter->dump()));
    QCOMPARE(imageIds(), images);
    QCOMPARE(prompter->count(Prompter::Warning), sqlWarning ? 1 : 0);
    if (sqlWarning)
        QCOMPARE(messages(*prompter).at(1).title, QStringLiteral("SQL Error"));
    QVERIFY(prompter->log().last().text.startsWith("Die Datenbank wurde erfolgreich bereinigt.\n"));
}

void TestCompaction::modifiedDocumentAsksFirst()
{
    QVERIFY(openDocument());
    doc_modified = true;
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    prompter->answerChoice(0); // explanation: "Datenbank bereinigen"
    prompter->answerChoice(1); // save question: "Abbrechen"
    QVERIFY(!compactor.run());
    QCOMPARE(prompter->log().last().text,
             QStringLiteral("Das Dokument wurde geändert.\nVor dem Bereinigen der "
                            "Datenbank werden die Änderungen gespeichert.\n"));
    QCOMPARE(imageIds(), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(!QFile::exists(BackupRotation::backupName(path, 0)));

    prompter->clear();
    QVERIFY2(compactor.run(), qPrintable(prompter->dump()));
    QVERIFY(!doc_modified);
    QVERIFY(entries(*prompter, Prompter::Notice).first().contains("einige Minuten dauern\n"));
    QCOMPARE(imageIds(), (QList<int>{1, 2, 3}));
}

void TestCompaction::neverSavedDocument()
{
    QVERIFY(doc->createDocument());
    prompter->clear();
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    QVERIFY(!compactor.run());
    // The save refuses with its own message; no size report follows.
    QCOMPARE(prompter->count(Prompter::Information), 1);
    QVERIFY(!prompter->hasText("erfolgreich bereinigt"));
}

void TestCompaction::openDiaryOfYears()
{
    RealisticDiary::Shape shape;
    shape.reports = 1000;
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    QCOMPARE(doc->openDocument(path), 0);
    prompter->clear();
}

void TestCompaction::diaryOfYears()
{
    openDiaryOfYears();
    if (QTest::currentTestFailed())
        return;
    const QVariant reports = value(path, "SELECT count(*) FROM entry");
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    QVERIFY2(compactor.run(), qPrintable(prompter->dump()));
    QVERIFY(prompter->log().last().text.startsWith("Die Datenbank wurde erfolgreich bereinigt.\n"));
    QCOMPARE(value(path, "SELECT count(*) FROM entry"), reports);
    QVERIFY(doc->isStateValid());
}

namespace
{
std::atomic<bool> rebuilding{false};
std::atomic<bool> tickedWhileRebuilding{false};
} // namespace

void TestCompaction::windowAnswersWhileRebuilding()
{
    // The rebuild of a diary of years takes seconds. Here it waits at its start until the
    // window's event loop has run once more: where it blocked the loop, it would wait in vain.
    openDiaryOfYears();
    if (QTest::currentTestFailed())
        return;
    sqlite3 *connection = TrackedDatabase::handle(*KQRDocument::database());
    QVERIFY(connection);
    rebuilding = false;
    tickedWhileRebuilding = false;
    bool sawTick = false;
    sqlite3_trace_v2(
        connection, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *, void *sql) {
            if (qstrcmp(static_cast<const char *>(sql), "VACUUM") != 0)
                return 0;
            rebuilding = true;
            for (int waited = 0; !tickedWhileRebuilding && waited < 10000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *static_cast<bool *>(context) = tickedWhileRebuilding;
            return 0;
        },
        &sawTick);
    QTimer ticker;
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, [] {
        if (rebuilding)
            tickedWhileRebuilding = true;
    });
    ticker.start();
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    const bool ran = compactor.run();
    ticker.stop();
    if (sqlite3 *now = TrackedDatabase::handle(*KQRDocument::database()))
        sqlite3_trace_v2(now, 0, nullptr, nullptr);
    QVERIFY2(ran, qPrintable(prompter->dump()));
    QVERIFY(rebuilding);
    QVERIFY(sawTick);
    QVERIFY(prompter->log().last().text.startsWith("Die Datenbank wurde erfolgreich bereinigt.\n"));
}

namespace
{
std::atomic<bool> holdingRebuild{false};
std::atomic<int> windowStatementsWhileRebuilding{0};
std::atomic<int> rebuildHoldMs{0};
std::atomic<bool> closedWhileRebuilding{false};
std::thread::id rebuildThread;

// Holds the start of the rebuild up to holdMs, or until another thread used the connection, and
// counts the statements other threads start on it while the rebuild runs.
void countWindowStatements(sqlite3 *connection, int holdMs)
{
    holdingRebuild = false;
    windowStatementsWhileRebuilding = 0;
    closedWhileRebuilding = false;
    rebuildHoldMs = holdMs;
    sqlite3_trace_v2(
        connection, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
        [](unsigned type, void *, void *, void *sql) {
            if (type == SQLITE_TRACE_PROFILE) {
                if (std::this_thread::get_id() == rebuildThread)
                    holdingRebuild = false;
                return 0;
            }
            if (qstrcmp(static_cast<const char *>(sql), "VACUUM") == 0) {
                // A slow start of the rebuild: the window's timers and notices run meanwhile.
                rebuildThread = std::this_thread::get_id();
                holdingRebuild = true;
                for (int waited = 0;
                     waited < rebuildHoldMs && windowStatementsWhileRebuilding == 0 && !closedWhileRebuilding;
                     ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (holdingRebuild && std::this_thread::get_id() != rebuildThread) {
                ++windowStatementsWhileRebuilding;
            }
            return 0;
        },
        nullptr);
}

void stopCounting()
{
    if (sqlite3 *now = TrackedDatabase::handle(*KQRDocument::database()))
        sqlite3_trace_v2(now, 0, nullptr, nullptr);
}
} // namespace

void TestCompaction::connectionLeftAloneWhileRebuilding()
{
    // The rebuild runs on a thread of its own on the document's connection, which Qt's driver
    // opens without SQLite's lock of it: nothing of the window may use the connection
    // meanwhile. The report indexes still to be made behind the window would.
    RealisticDiary::Shape shape;
    shape.reports = 1000;
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    {
        sqlite3 *file = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &file), SQLITE_OK);
        for (const ReportIndexes::Index &index : ReportIndexes::all())
            sqlite3_exec(file, ("DROP INDEX IF EXISTS " + index.name.toUtf8()).constData(), nullptr, nullptr,
                         nullptr);
        QCOMPARE(sqlite3_close(file), SQLITE_OK);
    }
    QCOMPARE(doc->openDocument(path), 0);
    prompter->clear();
    QVERIFY(doc->indexesPending());
    sqlite3 *connection = TrackedDatabase::handle(*KQRDocument::database());
    QVERIFY(connection);
    countWindowStatements(connection, 300);
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    const bool ran = compactor.run();
    stopCounting();
    QVERIFY2(ran, qPrintable(prompter->dump()));
    QCOMPARE(windowStatementsWhileRebuilding.load(), 0);
    QVERIFY(prompter->log().last().text.startsWith("Die Datenbank wurde erfolgreich bereinigt.\n"));
}

void TestCompaction::damageFoundBeforeRebuilding()
{
    // A file this large is read for damage while it is open, and nothing waits for the answer
    // when no save comes first. Another connection holding the file keeps that reading waiting
    // until the compaction has begun; damage found in the middle of the rebuild would close the
    // document under it.
    QStringList filler{"CREATE TABLE filler(data BLOB)"};
    for (int i = 0; i < 17; ++i)
        filler << "INSERT INTO filler VALUES(randomblob(2097152))";
    QVERIFY(build(path, filler));
    QVERIFY(QFileInfo(path).size() > 32 * 1024 * 1024);
    {
        // Deep inside the filler: nothing the open reads, only the whole-file check.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(qint64(5000) * 4096));
        QCOMPARE(file.write(QByteArray(4 * 4096, '\0')), qint64(4 * 4096));
    }
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                           : QByteArray();
    }();
    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(doc->openDocument(path), 0);
    prompter->clear();
    QVERIFY(!doc->isDamaged());
    connect(doc.get(), &KQRDocument::documentClosed, this, [] {
        if (holdingRebuild)
            closedWhileRebuilding = true;
    });
    sqlite3 *connection = TrackedDatabase::handle(*KQRDocument::database());
    QVERIFY(connection);
    countWindowStatements(connection, 60000);
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    const bool ran = compactor.run();
    release.join();
    stopCounting();
    QVERIFY(!closedWhileRebuilding);
    QCOMPARE(windowStatementsWhileRebuilding.load(), 0);
    QVERIFY(!ran);
    QVERIFY2(prompter->hasText("beschädigt"), qPrintable(prompter->dump()));
    QVERIFY2(prompter->hasText("nicht bereinigt"), qPrintable(prompter->dump()));
    QVERIFY(!prompter->hasText("erfolgreich bereinigt"));
    // Closed unsaved once the window is free; the file stays as it was.
    QTRY_VERIFY_WITH_TIMEOUT(!doc->isStateValid(), 30000);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(after.readAll(), QCryptographicHash::Sha1), before);
}

namespace
{
std::atomic<bool> rebuildBegun{false};
std::atomic<int> daysReadBesideRebuild{0};
} // namespace

void TestCompaction::calendarReadBeforeRebuilding()
{
    // A report's day the editor commits as the compaction begins makes the calendar read the
    // days again once the window is free: that reading must come before the rebuild starts on
    // its thread, not beside it.
    openDiaryOfYears();
    if (QTest::currentTestFailed())
        return;
    KQRSqlTableModel *all = doc->modelEntryAll();
    host->onSubmit = [all] {
        all->setData(0, QStringLiteral("inspection_date"), QDate(2031, 5, 6));
        all->submitAll();
    };
    QSignalSpy days(all, SIGNAL(reportDatesChanged(QList<QDate>)));
    sqlite3 *connection = TrackedDatabase::handle(*KQRDocument::database());
    QVERIFY(connection);
    rebuildBegun = false;
    daysReadBesideRebuild = 0;
    // The days' reading on the window's thread waits a moment: where the rebuild's thread was
    // already started, its VACUUM begins meanwhile.
    sqlite3_trace_v2(
        connection, SQLITE_TRACE_STMT,
        [](unsigned, void *, void *, void *sql) {
            const char *text = static_cast<const char *>(sql);
            if (qstrcmp(text, "VACUUM") == 0) {
                rebuildBegun = true;
            } else if (qstrncmp(text, "SELECT \"inspection_date\"", 24) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (rebuildBegun)
                    ++daysReadBesideRebuild;
            }
            return 0;
        },
        nullptr);
    KQRCompactor compactor(doc.get());
    compactor.setPauseMilliseconds(0);
    const bool ran = compactor.run();
    stopCounting();
    QVERIFY2(ran, qPrintable(prompter->dump()));
    QVERIFY(rebuildBegun);
    QCOMPARE(daysReadBesideRebuild.load(), 0);
    QVERIFY(!days.isEmpty());
    QVERIFY(days.last().first().value<QList<QDate>>().contains(QDate(2031, 5, 6)));
}

QTEST_MAIN(TestCompaction)
#include "tst_compaction.moc"
