/*
 * Tests how a KQRDocument draws row ids from a per-table counter in the id_generator table, and
 * how its append methods fill in ids, positions and default columns. init builds a fresh fixture
 * file for every test slot and attaches it, and cleanup detaches and deletes the document.
 * initTestCase fixes the clock once, so defaults taken from "now" are predictable. Each check
 * reads the file directly through DocumentFixture::rawValue and compares the counter and the
 * stored rows with what the models hold. The last test breaks id_generator in three ways and
 * checks that the append is taken back and reported once through a ScriptedPrompter.
 */
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "documentfixture.h"
#include "platform/clock.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QtTest>

// Each slot runs against its own freshly built file. QtTest calls initTestCase once before all
// slots, and init and cleanup around every slot.
class TestIdGenerator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstIdCreatesTheCounter();
    void kindsOfOneTableShareTheCounter();
    void idsAreNeverHandedOutTwice();
    void recordWithIdKeepsIt();
    void positions();
    void photoPositionsSkipGaps();
    void everyAppendWritesAValidRow();
    void onlyTablesWithIdsDrawIds();
    void failedGeneratorStopsTheInsert_data();
    void failedGeneratorStopsTheInsert();

private:
    // Reads one table's counter straight from the file, giving 0 when that table has no counter
    // row yet. The first query only tells by its count whether the row exists, and the second then
    // reads the value. The table name is spliced into the SQL as text, so callers pass plain table
    // names such as "entry_attendee".
    int counter(const QString &table)
    {
        const QVariant v = DocumentFixture::rawValue(
            QStringLiteral("SELECT count(*), max(id_counter) FROM id_generator WHERE id_table = '%1'")
                .arg(table));
        return v.toInt() == 0
                   ? 0
                   : DocumentFixture::rawValue(QStringLiteral("SELECT id_counter FROM id_generator "
                                                              "WHERE id_table = '%1'")
                                                   .arg(table))
                         .toInt();
    }

    // Owns the place the fixture files are created in and lives for the whole test case.
    std::unique_ptr<TestEnv> m_env;
    KQRDocument *m_doc = nullptr;
    // Numbers each test's file, so every slot attaches a file of its own (ids1, ids2, ...).
    int m_count = 0;
};

void TestIdGenerator::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // Fixes "now" for the whole run. Rows that default to the current time or day get 09:41:07 and
    // 2015-03-06, which everyAppendWritesAValidRow checks, with the 300 ms gone once stored.
    Clock::setFixed(QDateTime(QDate(2015, 3, 6), QTime(9, 41, 7, 300)));
}

void TestIdGenerator::init()
{
    // The counter is raised before it is used, so the first file is ids1.
    const QString path = m_env->file(QStringLiteral("ids%1.wl2.workingcopy").arg(++m_count));
    // A QVERIFY failing in init aborts the current test before its body runs.
    QVERIFY(DocumentFixture::build(path));
    m_doc = new KQRDocument;
    QVERIFY(m_doc->attachConnection(path));
}

void TestIdGenerator::cleanup()
{
    // The connection is let go of before the document is deleted, and the pointer is cleared so no
    // stale document is left for the next slot.
    m_doc->detachConnection();
    delete m_doc;
    m_doc = nullptr;
}

void TestIdGenerator::firstIdCreatesTheCounter()
{
    // A row of another report with a high id: SQLite alone would continue after it.
    QVERIFY(
        QSqlQuery(KQRDocument::db)
            .exec("INSERT INTO entry_equipment (id, entry_id, equipment, operating_zone, downtime_reasons, "
                  "comment, pos) VALUES (50, 2, '', '', '', '', 1)"));
    KQRSqlTableModel *equipment = m_doc->modelEntryEquipment(1);
    QCOMPARE(counter("entry_equipment"), 0);
    // The first append returns model row 0 and draws id 1 from a newly created counter, not 51
    // after the id 50 of report 2.
    const int first = m_doc->appendEntryEquipment(1);
    QCOMPARE(first, 0);
    // The id is there before the caller sets anything.
    QCOMPARE(equipment->data(first, "id", Qt::EditRole).toInt(), 1);
    QCOMPARE(counter("entry_equipment"), 1);
    // The second append continues the same counter: row 1, id 2, counter 2.
    QCOMPARE(m_doc->appendEntryEquipment(1), 1);
    QCOMPARE(equipment->data(1, "id", Qt::EditRole).toInt(), 2);
    QCOMPARE(counter("entry_equipment"), 2);
    // The drawn ids reach the file, not SQLite's own rowids.
    QVERIFY(equipment->submitAll());
    QCOMPARE(DocumentFixture::rawValue("SELECT group_concat(id) FROM entry_equipment WHERE entry_id = 1")
                 .toString(),
             QString("1,2"));
}

void TestIdGenerator::kindsOfOneTableShareTheCounter()
{
    // Delays and deficiencies are both stored in entry_progress, whose counter stands at 4 in the
    // fixture. The delay therefore draws 5 and the deficiency 6, while each kind numbers its own
    // positions and both start at pos 1.
    const int delay = m_doc->appendEntryDelay(2);
    const int dfcy = m_doc->appendEntryDfcy(2);
    KQRSqlTableModel *delays = m_doc->modelEntryDelay(2);
    KQRSqlTableModel *dfcys = m_doc->modelEntryDfcy(2);
    QCOMPARE(delays->data(delay, "id", Qt::EditRole).toInt(), 5);
    QCOMPARE(dfcys->data(dfcy, "id", Qt::EditRole).toInt(), 6);
    QCOMPARE(delays->data(delay, "pos", Qt::EditRole).toInt(), 1);
    QCOMPARE(dfcys->data(dfcy, "pos", Qt::EditRole).toInt(), 1);
    QVERIFY(delays->submitAll());
    QVERIFY(dfcys->submitAll());
    // The deficiency drawn as id 6 reaches the file with type 4, and the shared counter ends at 6.
    QCOMPARE(DocumentFixture::rawValue("SELECT type FROM entry_progress WHERE id = 6").toInt(), 4);
    QCOMPARE(counter("entry_progress"), 6);
}

void TestIdGenerator::idsAreNeverHandedOutTwice()
{
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(2);
    // The fixture's attendee counter stands at 3, so the first append draws 4.
    int row = m_doc->appendEntryAttendee(2);
    QCOMPARE(attendees->data(row, "id", Qt::EditRole).toInt(), 4);
    QVERIFY(attendees->submitAll());
    // Deleting id 4 from the file does not move the counter back.
    QVERIFY(attendees->removeRows(attendees->rowById(4), 1));
    QVERIFY(attendees->submitAll());

    // The next append after the deletion draws 5, not the freed 4.
    row = m_doc->appendEntryAttendee(2);
    QCOMPARE(attendees->data(row, "id", Qt::EditRole).toInt(), 5);
    attendees->revertAll(); // a discarded row keeps its id used
    // The reverted row spent 5, so this append gets 6. Only ids 3 and 6 end up stored for report
    // 2.
    row = m_doc->appendEntryAttendee(2);
    QCOMPARE(attendees->data(row, "id", Qt::EditRole).toInt(), 6);
    QVERIFY(attendees->submitAll());
    QCOMPARE(counter("entry_attendee"), 6);
    QCOMPARE(DocumentFixture::rawValue("SELECT group_concat(id) FROM entry_attendee WHERE entry_id = 2")
                 .toString(),
             QString("3,6"));
}

void TestIdGenerator::recordWithIdKeepsIt()
{
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(1);
    QSqlRecord record = attendees->record();
    record.setValue("id", 17);
    // A record that already carries a nonzero id keeps it and draws nothing, so the counter stays
    // at the fixture's 3.
    QCOMPARE(m_doc->assignId(attendees, record), 17);
    QCOMPARE(counter("entry_attendee"), 3);
    // An id of 0 counts as none: assignId draws 4, writes it into the record and returns it.
    record.setValue("id", 0);
    QCOMPARE(m_doc->assignId(attendees, record), 4);
    QCOMPARE(record.value("id").toInt(), 4);
    QCOMPARE(counter("entry_attendee"), 4);
}

void TestIdGenerator::positions()
{
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(1);
    QVERIFY(attendees->setData(0, "pos", 5, Qt::EditRole)); // positions 5 and 2
    // The new position is one past the highest position, not one past the row count: positions 5
    // and 2 give 6. An empty concern list starts at 1.
    const int row = m_doc->appendEntryAttendee(1);
    QCOMPARE(attendees->data(row, "pos", Qt::EditRole).toInt(), 6);
    QCOMPARE(m_doc->modelEntryConcern(1)->data(m_doc->appendEntryConcern(1), "pos", Qt::EditRole).toInt(), 1);

    // Company lists count the snapshot rows too (positions 1, 2, 3 in list 1).
    const int company = m_doc->appendCompany1("Architekt");
    // appendCompany1 files the company under category 1 with the given type and draws id 5.
    QCOMPARE(m_doc->modelCompany1()->data(company, "pos", Qt::EditRole).toInt(), 4);
    QCOMPARE(m_doc->modelCompany1()->data(company, "category", Qt::EditRole).toInt(), 1);
    QCOMPARE(m_doc->modelCompany1()->data(company, "type", Qt::EditRole).toString(), QString("Architekt"));
    QCOMPARE(m_doc->modelCompany1()->data(company, "id", Qt::EditRole).toInt(), 5);
}

void TestIdGenerator::photoPositionsSkipGaps()
{
    KQRSqlTableModel *photos = m_doc->modelEntryPhoto1(1);
    // Three photos of report 1 get positions 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        m_doc->appendEntryPhoto1(1, QDate(2015, 3, 2), QStringLiteral("Foto %1").arg(i), 0);
    QCOMPARE(photos->data(2, "pos", Qt::EditRole).toInt(), 3);
    QVERIFY(photos->submitAll());
    // The middle photo goes: positions 1 and 3 remain.
    QVERIFY(photos->removeRows(1, 1));
    QVERIFY(photos->submitAll());
    const int row = m_doc->appendEntryPhoto1(1, QDate(2015, 3, 2), "neu", 0);
    QCOMPARE(photos->data(row, "pos", Qt::EditRole).toInt(), 4); // not 3, which is taken
    QVERIFY(photos->submitAll());
    // Positions 1, 3 and 4 leave three distinct values in entry_photo.
    QCOMPARE(DocumentFixture::rawValue("SELECT count(DISTINCT pos) FROM entry_photo").toInt(), 3);

    // A photo without image stores NULL and belongs to no deficiency.
    KQRSqlTableModel *dfcyPhotos = m_doc->modelEntryPhoto2(1);
    // With 0 as the last argument the photo has no image. A deficiency photo appended this way is
    // linked to nothing (relation_id -1) and keeps its day as ISO text.
    QVERIFY(m_doc->appendEntryPhoto2(1, QDate(2015, 3, 2), "Riss", 0) >= 0);
    QVERIFY(dfcyPhotos->submitAll());
    QVERIFY(DocumentFixture::rawValue("SELECT photo_image_id FROM entry_photo WHERE type = 2").isNull());
    QCOMPARE(DocumentFixture::rawValue("SELECT relation_id FROM entry_photo WHERE type = 2").toInt(), -1);
    QCOMPARE(DocumentFixture::rawValue("SELECT date FROM entry_photo WHERE type = 2").toString(),
             QString("2015-03-02"));
}

void TestIdGenerator::everyAppendWritesAValidRow()
{
    // Each append's defaults satisfy the table's NOT NULL columns and land where they belong.
    const int e = 2;
    // A braced list is evaluated left to right. Each append therefore runs before its model is
    // fetched, and report 2 gains one row of each kind in the order listed.
    const QList<QPair<int, KQRSqlTableModel *>> appended{
        {m_doc->appendEntryAttendee(e), m_doc->modelEntryAttendee(e)},
        {m_doc->appendEntryWorkforce(e), m_doc->modelEntryWorkforce(e)},
        {m_doc->appendEntryTimeRecording(e, 1), m_doc->modelEntryTimeRecording(e)},
        {m_doc->appendEntryDelay(e), m_doc->modelEntryDelay(e)},
        {m_doc->appendEntryObstruction(e), m_doc->modelEntryObstruction(e)},
        {m_doc->appendEntryAcceptance(e), m_doc->modelEntryAcceptance(e)},
        {m_doc->appendEntryDfcy(e), m_doc->modelEntryDfcy(e)},
        {m_doc->appendEntryDirective(e), m_doc->modelEntryDirective(e)},
        {m_doc->appendEntryAuxiliaryservice(e), m_doc->modelEntryAuxiliaryservice(e)},
        {m_doc->appendEntryConstructionmeasure(e), m_doc->modelEntryConstructionmeasure(e)},
        {m_doc->appendEntryConstructionmaterial(e), m_doc->modelEntryConstructionmaterial(e)},
        {m_doc->appendEntryScheduleddelivery(e), m_doc->modelEntryScheduleddelivery(e)},
        {m_doc->appendEntryTelephoneNotice(e), m_doc->modelEntryTelephoneNotice(e)},
        {m_doc->appendEntryConcern(e), m_doc->modelEntryConcern(e)},
        {m_doc->appendEntryEquipment(e), m_doc->modelEntryEquipment(e)},
        {m_doc->appendEntryPhoto3(e, QDate(2015, 3, 5), "a", 0), m_doc->modelEntryPhoto3(e)},
        {m_doc->appendEntryPhoto4(e, QDate(2015, 3, 5), "b", 0), m_doc->modelEntryPhoto4(e)},
        {m_doc->appendEntryPhoto5(e, QDate(2015, 3, 5), "c", 0), m_doc->modelEntryPhoto5(e)},
        {m_doc->appendCompany2(), m_doc->modelCompany2()},
        {m_doc->appendAddresslist(), m_doc->modelAddresslist()},
        {m_doc->appendAddresslistItem(1), m_doc->modelAddresslistItem(1)}};
    for (const auto &entry : appended) {
        // The model's objectName names the failing kind. When submitAll refuses the defaults an
        // append filled in, lastError tells which constraint refused them.
        QVERIFY2(entry.first >= 0, qPrintable(entry.second->objectName()));
        QVERIFY2(entry.second->submitAll(),
                 qPrintable(entry.second->objectName() + ": " + entry.second->lastError().text()));
    }
    // After the submits the file is checked for the defaults. These are entry_task types 1 and 2
    // for report 2, the start time and delivery day from the fixed clock, the address list's
    // default name and bcc flag, and category 2 for the second list's company, id 5.
    QCOMPARE(DocumentFixture::rawValue("SELECT count(*) FROM entry_progress WHERE entry_id = 2").toInt(), 4);
    QCOMPARE(
        DocumentFixture::rawValue("SELECT group_concat(type) FROM entry_task WHERE entry_id = 2").toString(),
        QString("1,2"));
    QCOMPARE(DocumentFixture::rawValue("SELECT timefrom FROM entry_constructionmeasure").toString(),
             QString("09:41:07"));
    QCOMPARE(DocumentFixture::rawValue("SELECT deliverydate FROM entry_scheduleddelivery").toString(),
             QString("2015-03-06"));
    QCOMPARE(DocumentFixture::rawValue("SELECT name FROM addresslist").toString(),
             QString("Neue Adressliste"));
    QCOMPARE(DocumentFixture::rawValue("SELECT bcc FROM addresslist_item").toInt(), 1);
    QCOMPARE(DocumentFixture::rawValue("SELECT category FROM company WHERE id = 5").toInt(), 2);
}

void TestIdGenerator::onlyTablesWithIdsDrawIds()
{
    // Rows appended to meta and external_entry_number create no counter row for those tables.
    QVERIFY(m_doc->modelMeta()->appendRow({{"key", "x"}, {"value", "y"}}) >= 0);
    QVERIFY(m_doc->modelMeta()->submitAll());
    QVERIFY(m_doc->modelExternalEntryNumber()->appendRow({{"number", "041"}, {"filepath", "/a.wl2"}}) >= 0);
    QCOMPARE(DocumentFixture::rawValue("SELECT count(*) FROM id_generator WHERE id_table IN "
                                       "('meta', 'external_entry_number')")
                 .toInt(),
             0);
    // maxEntryID is 2 for the fixture's reports and 0 once all reports are deleted and the list is
    // read again.
    QCOMPARE(m_doc->maxEntryID(), 2);
    QSqlQuery(KQRDocument::db).exec("DELETE FROM entry");
    m_doc->modelEntryAll()->select();
    QCOMPARE(m_doc->maxEntryID(), 0);
}

void TestIdGenerator::failedGeneratorStopsTheInsert_data()
{
    // SQL run just before the append to break the id generator.
    QTest::addColumn<QString>("sabotage");
    // entry_equipment has no counter row in the fixture, so only the rows that pick it reach the
    // step that creates one.
    QTest::addColumn<bool>("newTable"); // the table has no counter row yet
    // Text that must appear in the reported error.
    QTest::addColumn<QString>("reason");
    QTest::newRow("select fails") << "DROP TABLE id_generator" << false << "no such table: id_generator";
    QTest::newRow("update fails") << "CREATE TRIGGER t BEFORE UPDATE ON id_generator BEGIN "
                                     "SELECT RAISE(ABORT, 'counter locked'); END"
                                  << false << "counter locked";
    QTest::newRow("insert fails") << "CREATE TRIGGER t BEFORE INSERT ON id_generator BEGIN "
                                     "SELECT RAISE(ABORT, 'no new counters'); END"
                                  << true << "no new counters";
}

void TestIdGenerator::failedGeneratorStopsTheInsert()
{
    QFETCH(QString, sabotage);
    QFETCH(bool, newTable);
    QFETCH(QString, reason);
    // The prompter collects the messages raised during the append, so they can be counted and
    // read.
    ScriptedPrompter prompter;
    KQRSqlTableModel *model = newTable ? m_doc->modelEntryEquipment(1) : m_doc->modelEntryAttendee(1);
    // Row count before the append, used to show that the inserted row is taken out again.
    const int rows = model->rowCount();
    QVERIFY(QSqlQuery(KQRDocument::db).exec(sabotage));

    const int row = newTable ? m_doc->appendEntryEquipment(1) : m_doc->appendEntryAttendee(1);
    // A failed draw makes the append return -1.
    QCOMPARE(row, -1);
    QCOMPARE(model->rowCount(), rows); // the row is gone again
    QVERIFY(!model->isDirty());
    // No transaction is left open after the failure.
    QCOMPARE(m_doc->transactionDepth(), 0);
    // Exactly one critical message. It must name sqlTableIdGenerator and carry SQLite's own
    // reason, and dump() prints the whole log when a check fails.
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().at(0).kind, Prompter::Critical);
    QVERIFY2(prompter.log().at(0).text.contains("Function name: sqlTableIdGenerator"),
             qPrintable(prompter.dump()));
    QVERIFY2(prompter.log().at(0).text.contains(reason), qPrintable(prompter.dump()));
    // Nothing half-written: the model still submits cleanly.
    QVERIFY(model->submitAll());
}

// QTEST_MAIN runs the slots in their declared order. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestIdGenerator)
#include "tst_idgenerator.moc"
