#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/databasecheck.h"
#include "document/models/reportindexes.h"
#include "document/upgrade/schemainfo.h"
#include "document/upgrade/schemaupgrade.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

// The indexes on the report column that the program adds to every diary it opens: the file
// stays what older versions and the mobile app read and write.
class TestReportIndexes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void savedDiaryPassesTheEarlierSchemaChecks();
    void reportModelsReadThroughTheIndex();
    void indexesAreMadeBehindTheWindow();
    void readingsWithoutIndexesSeeEveryWrite();

private:
    std::unique_ptr<TestEnv> env;
};

namespace
{
// Runs work on a plain connection of its own to the file, as another program would.
void withFile(const QString &path, const std::function<void(QSqlDatabase)> &work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

QStringList indexesOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                          "'sqlite_autoindex_%' ORDER BY name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList allIndexes()
{
    QStringList names;
    for (const ReportIndexes::Index &index : ReportIndexes::all())
        names << index.name;
    names.sort();
    return names;
}

RealisticDiary::Shape smallDiary()
{
    RealisticDiary::Shape shape;
    shape.reports = 30;
    // As an earlier version left it: the open makes the indexes.
    shape.withIndexes = false;
    return shape;
}
} // namespace

void TestReportIndexes::savedDiaryPassesTheEarlierSchemaChecks()
{
    ScriptedPrompter prompter;
    const QString path = env->file(QStringLiteral("Tagebuch.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copy(smallDiary(), path, &error), qPrintable(error));
    withFile(path, [](QSqlDatabase db) { QVERIFY(indexesOf(db).isEmpty()); });
    const QByteArray before = hashOf(path);

    // The open indexes its working copy, never the document itself; the save takes them along,
    // also those not made yet.
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(hashOf(path), before);
    QVERIFY(doc.indexesPending());
    const QStringList expected = allIndexes();
    QVERIFY(indexesOf(KQRDocument::db) != expected);
    doc.modelEntryAll()->setData(0, QStringLiteral("env_weather2"), QStringLiteral("windig"));
    QVERIFY(doc.modelEntryAll()->submitAll());
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(doc.closeDocument());
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));

    // The earlier program's checks: the tables and columns of its own schema, nothing for its
    // upgrade to do, a whole file.
    const QString plain = env->file(QStringLiteral("Schema.wl2"));
    TablesInfo schema;
    withFile(plain, [&](QSqlDatabase db) {
        QVERIFY(KQRDocumentSchema::createSchema(db));
        schema = SchemaInfo::readTables(db);
    });
    QVERIFY(DatabaseCheck::quickCheck(path, &error));
    withFile(path, [&](QSqlDatabase db) {
        QCOMPARE(indexesOf(db), expected);
        const TablesInfo saved = SchemaInfo::readTables(db);
        QCOMPARE(saved.keys().size(), schema.keys().size());
        for (auto it = schema.cbegin(); it != schema.cend(); ++it)
            QVERIFY2(saved.value(it.key()) == it.value(), qPrintable(it.key()));
        SchemaUpgrade upgrade(db);
        QCOMPARE(upgrade.run(saved), SchemaUpgrade::Succeeded);
        QVERIFY(upgrade.stepsRun().isEmpty());
        QVERIFY(!upgrade.formatUpgraded());
        QVERIFY(!upgrade.structureExtended());

        // A writer that knows nothing of the indexes, as the mobile app: SQLite keeps them right.
        QSqlQuery q(db);
        QVERIFY2(
            q.exec(QStringLiteral("INSERT INTO entry_progress (id, entry_id, type, description, roomname, "
                                  "roombook_number, pos) VALUES (900001, 7, 4, 'Fuge offen', '', '', 9)")),
            qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("UPDATE entry_attendee SET entry_id = 8 WHERE entry_id = 7")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM entry_equipment WHERE entry_id = 9")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM entry_progress WHERE entry_id = 7 AND type = 4 "
                                      "AND description = 'Fuge offen'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    });
    QVERIFY(QFile::remove(plain));
}

void TestReportIndexes::reportModelsReadThroughTheIndex()
{
    // Every section model of a report reads its rows through an index: a filter that kept
    // SQLite from using one would make every report change read whole tables again.
    const QString path = env->file(QStringLiteral("Plan.wl2.workingcopy"));
    QString error;
    QVERIFY2(RealisticDiary::copy(smallDiary(), path, &error), qPrintable(error));
    KQRDocument doc;
    QVERIFY(doc.attachConnection(path));
    using Getter = KQRSqlTableModel *(KQRDocument::*)(int);
    const Getter getters[] = {&KQRDocument::modelEntryAttendee,
                              &KQRDocument::modelEntryWorkforce,
                              &KQRDocument::modelEntryTimeRecording,
                              &KQRDocument::modelEntryDelay,
                              &KQRDocument::modelEntryObstruction,
                              &KQRDocument::modelEntryDfcy,
                              &KQRDocument::modelEntryAcceptance,
                              &KQRDocument::modelEntryPhoto1,
                              &KQRDocument::modelEntryPhoto2,
                              &KQRDocument::modelEntryPhoto3,
                              &KQRDocument::modelEntryPhoto4,
                              &KQRDocument::modelEntryPhoto5,
                              &KQRDocument::modelEntryDirective,
                              &KQRDocument::modelEntryAuxiliaryservice,
                              &KQRDocument::modelEntryTelephoneNotice,
                              &KQRDocument::modelEntryConcern,
                              &KQRDocument::modelEntryConstructionmeasure,
                              &KQRDocument::modelEntryConstructionmaterial,
                              &KQRDocument::modelEntryScheduleddelivery,
                              &KQRDocument::modelEntryEquipment};
    for (Getter getter : getters) {
        KQRSqlTableModel *model = (doc.*getter)(5);
        QVERIFY(model->rowCount() >= 0);
        const QString statement = model->query().lastQuery();
        QSqlQuery q(KQRDocument::db);
        QVERIFY2(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement), qPrintable(q.lastError().text()));
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX ") +
                               ReportIndexes::sectionIndexName(model->tableName())),
                 qPrintable(statement + QLatin1Char('\n') + plan));
    }

    // The list and the calendar read every report from an index alone, not from the rows with
    // their long texts, and in the order asked for without sorting them all first: by id, and by
    // number as the list shows them.
    const auto planOf = [](const QString &statement) {
        QSqlQuery q(KQRDocument::db);
        q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + QLatin1Char('\n');
        return plan;
    };
    KQRSqlTableModel *all = doc.modelEntryAll();
    QString plan = planOf(all->query().lastQuery());
    QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX entry_list_index")) &&
                 !plan.contains("TEMP B-TREE"),
             qPrintable(plan));
    all->sort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
    plan = planOf(all->query().lastQuery());
    QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX entry_number_index")) &&
                 !plan.contains("TEMP B-TREE"),
             qPrintable(plan));
    plan = planOf(QStringLiteral("SELECT id FROM entry WHERE deficiencies > ''"));
    QVERIFY2(plan.contains(QStringLiteral("entry_deficiencies_index")), qPrintable(plan));
    doc.detachConnection();
}

void TestReportIndexes::indexesAreMadeBehindTheWindow()
{
    ScriptedPrompter prompter;
    const QString path = env->file(QStringLiteral("Spaeter.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copy(smallDiary(), path, &error), qPrintable(error));
    const QStringList expected = allIndexes();
    int progressRows = 0;
    withFile(path, [&](QSqlDatabase db) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM entry_progress")) && q.next());
        progressRows = q.value(0).toInt();
    });
    QVERIFY(progressRows > 3);

    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.indexesPending());
    QVERIFY(indexesOf(KQRDocument::db).isEmpty());

    // A read still going on when an index is made reads on to its end.
    QSqlQuery reading(KQRDocument::db);
    reading.setForwardOnly(true);
    QVERIFY(reading.exec(QStringLiteral("SELECT id FROM entry_progress")));
    for (int i = 0; i < 3; ++i)
        QVERIFY(reading.next());

    // Inside a transaction nothing is made: its rollback would take the index along.
    QVERIFY(doc.beginTransaction());
    doc.finishIndexes();
    QVERIFY(doc.indexesPending());
    // Longer than the window gets before the first index.
    QTest::qWait(150);
    QVERIFY(indexesOf(KQRDocument::db).isEmpty());
    QVERIFY(doc.endTransaction());

    // Behind the window, one after the other.
    QTRY_COMPARE(indexesOf(KQRDocument::db), expected);
    QVERIFY(!doc.indexesPending());
    int read = 3;
    while (reading.next())
        ++read;
    QCOMPARE(read, progressRows);
    reading.finish();
    QVERIFY(doc.closeDocument());

    // The user's first key press makes the rest before the key does anything.
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.indexesPending());
    QObject receiver;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &press);
    QVERIFY(!doc.indexesPending());
    QCOMPARE(indexesOf(KQRDocument::db), expected);
    QVERIFY(doc.closeDocument());
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    withFile(path, [](QSqlDatabase db) { QVERIFY(indexesOf(db).isEmpty()); });
}

void TestReportIndexes::readingsWithoutIndexesSeeEveryWrite()
{
    // Until its indexes are made, the working copy's tables are read whole, ahead of what SQLite
    // asks for: a write, also in the middle of a reading, leaves nothing old to read.
    ScriptedPrompter prompter;
    const QString path = env->file(QStringLiteral("Vorauslesen.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copy(smallDiary(), path, &error), qPrintable(error));
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QVERIFY(doc.indexesPending());
    QSqlQuery pragma(KQRDocument::db);
    // Pages SQLite does not keep are read from the file again.
    QVERIFY(pragma.exec(QStringLiteral("PRAGMA cache_size = 2")));

    for (const QString &mark : {QStringLiteral(" #"), QStringLiteral(" *")}) {
        QSqlQuery reading(KQRDocument::db);
        reading.setForwardOnly(true);
        QVERIFY(reading.exec(QStringLiteral("SELECT id, progress FROM entry ORDER BY id")));
        QVERIFY(reading.next() && reading.next());
        const int at = reading.value(0).toInt();
        // Rows on the pages just read ahead.
        QSqlQuery write(KQRDocument::db);
        QVERIFY2(write.exec(QStringLiteral("UPDATE entry SET progress = progress || '%1' || id "
                                           "WHERE id > %2 AND id <= %2 + 8")
                                .arg(mark)
                                .arg(at)),
                 qPrintable(write.lastError().text()));
        QCOMPARE(write.numRowsAffected(), 8);
        int changed = 0;
        while (reading.next()) {
            const QString id = reading.value(0).toString();
            if (reading.value(1).toString().endsWith(mark + id))
                ++changed;
        }
        QCOMPARE(changed, write.numRowsAffected());
    }
    // A rolled back change is read as it was before.
    QVERIFY(doc.beginTransaction());
    QSqlQuery(KQRDocument::db).exec(QStringLiteral("UPDATE entry SET progress = 'weg'"));
    doc.rollbackTransaction();
    QSqlQuery after(KQRDocument::db);
    QVERIFY(after.exec(QStringLiteral("SELECT count(*) FROM entry WHERE progress = 'weg'")) && after.next());
    QCOMPARE(after.value(0).toInt(), 0);
    after.finish();
    QVERIFY(doc.closeDocument());
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
}

QTEST_MAIN(TestReportIndexes)
#include "tst_reportindexes.moc"
