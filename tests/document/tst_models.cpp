/*
 * Tests the KQRSqlTableModel models of a KQRDocument: access by field name and id, type conversion
 * on writes, display roles, pending rows, and the company and photo link helpers. Most of the
 * tests are about the all-reports model KQRAllEntryTableModel. init attaches a small fixture for
 * each slot, and the heavier tests swap it for a realistic diary of a chosen size through
 * attachRealistic. The report-list tests compare the model with direct SQL on KQRDocument::db.
 * Columns outside listFields are read on demand, and after writes made behind the model a select
 * may read only the written reports, which listReadAgainWhereWritten counts by tracing SQLite's
 * statements. reportDatesChanged carries the sorted report days, taken from the rows when edits
 * are pending and otherwise from the file.
 */
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/models/keptcolumnsresult.h"
#include "documentfixture.h"
#include "realisticdiary.h"
#include "testenv.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sqlite3.h>

using M = KQRSqlTableModel;

// Slots get a fresh small document from init, and some replace it with a realistic diary through
// attachRealistic. cleanup detaches whichever one is attached.
class TestModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modelsPassTheModelTester();
    void readAndWriteByFieldNameAndId();
    void timesAreStoredWithoutMilliseconds();
    void flagsReadAsNo_data();
    void flagsReadAsNo();
    void setDataConvertsToColumnType_data();
    void setDataConvertsToColumnType();
    void checkStateWritesBool();
    void emptyAndNullValues();
    void pendingRowsAreColoured();
    void minutesDisplay();
    void maxPosAndLastId();
    void rowByIdBeyondFirstFetch();
    void rowByIdFollowsRowChanges();
    void refusedSubmitKeepsPendingRows();
    void draftSuffixFollowsLockState();
    void companyListsShowTheirSnapshots();
    void companyIdsAndPhotoLinks();
    void reportDates();
    void reportDaysAsStored_data();
    void reportDaysAsStored();
    void daysReadAtOpenHoldUntilAWrite();
    void flagsOfCells();
    void longReportTextsReadOnDemand();
    void everyReportsListColumnsAsStored();
    void listColumnsOfAnyStoredKind();
    void listRowsEndWithTheirConnection();
    void listReadAgainWhereWritten_data();
    void firstRowOfDay_data();
    void firstRowOfDay();
    void listReadAgainWhereWritten();
    void daysOfReportsWrittenSinceTheList_data();
    void daysOfReportsWrittenSinceTheList();
    void listWithoutAColumnOfItsOrder();
    void longReportTextEdits_data();
    void longReportTextEdits();
    void editsAreWrittenReportByReport_data();
    void editsAreWrittenReportByReport();

private:
    // Owns the place the test files are created in and lives for the whole test case.
    std::unique_ptr<TestEnv> m_env;
    KQRDocument *m_doc = nullptr;
    // Numbers test files. init uses it, and so do data-driven slots that attach a realistic diary,
    // so every data row gets a file of its own.
    int m_count = 0;
};

void TestModels::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestModels::init()
{
    // Raised before use, so the first file is models1.
    const QString path = m_env->file(QStringLiteral("models%1.wl2.workingcopy").arg(++m_count));
    QVERIFY(DocumentFixture::build(path));
    m_doc = new KQRDocument;
    QVERIFY(m_doc->attachConnection(path));
}

void TestModels::cleanup()
{
    // Detach before delete, then clear the pointer so no stale document is left.
    m_doc->detachConnection();
    delete m_doc;
    m_doc = nullptr;
}

void TestModels::modelsPassTheModelTester()
{
    // Ten models of different kinds, each watched by its own tester.
    QList<QAbstractItemModel *> models{m_doc->modelMeta(),         m_doc->modelKqr(),
                                       m_doc->modelCompany1(),     m_doc->modelCompany2(),
                                       m_doc->modelEntryAll(),     m_doc->modelAddresslist(),
                                       m_doc->modelEntryDfcy(1),   m_doc->modelEntryAttendee(1),
                                       m_doc->modelEntryPhoto2(1), m_doc->modelEntryTimeRecording(1)};
    // Every complaint of the testers counts.
    static QStringList complaints;
    // complaints is static because the handler has to be a captureless lambda to convert to a
    // QtMessageHandler pointer. It is cleared so a run starts empty.
    complaints.clear();
    // While installed, the handler keeps only messages of category qt.modeltest and drops all
    // others rather than passing them on.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (context.category && qstrcmp(context.category, "qt.modeltest") == 0)
                complaints << message;
        });
    // In Warning mode a tester logs each failure instead of aborting, so every complaint is
    // gathered.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel *model : models)
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning));
    // Edits, inserts, removals and a submit under the testers' eyes.
    QVERIFY(m_doc->appendEntryDfcy(1) >= 0);
    QVERIFY(m_doc->appendEntryAttendee(1) >= 0);
    QVERIFY(m_doc->modelEntryAttendee(1)->removeRows(0, 1));
    QVERIFY(m_doc->modelEntryAttendee(1)->submitAll());
    QVERIFY(m_doc->appendEntryPhoto2(1, QDate(2015, 3, 2), "Foto", 0) >= 0);
    QVERIFY(m_doc->modelEntryPhoto2(1)->submitAll());
    QVERIFY(m_doc->modelEntryAll()->setData(0, "env_weather1", "Schnee", Qt::EditRole));
    QVERIFY(m_doc->modelEntryAll()->submitAll());
    // The testers are destroyed while the handler still collects, and only then is the previous
    // handler restored.
    testers.clear();
    qInstallMessageHandler(previous);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));
}

void TestModels::readAndWriteByFieldNameAndId()
{
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    // In the fixture, report 2 has weather Regen, temperature 8 and inspection day 2015-03-05.
    const int row = all->rowById(2);
    QVERIFY(row >= 0);
    QCOMPARE(all->data(row, "env_weather1", Qt::EditRole).toString(), QString("Regen"));
    QCOMPARE(all->dataById(2, "env_temperature", Qt::EditRole).toString(), QString("8"));
    QCOMPARE(all->dataById(2, "inspection_date", Qt::EditRole).toDate(), QDate(2015, 3, 5));
    // Both writes find their row by id and stay pending until submitAll writes them.
    QVERIFY(all->setDataById(2, "env_weather1", "Hagel", Qt::EditRole));
    QVERIFY(all->setData(all->rowById(1), "progress", "Rohbau fertig", Qt::EditRole));
    QVERIFY(all->submitAll());
    QCOMPARE(DocumentFixture::rawValue("SELECT env_weather1 FROM entry WHERE id = 2").toString(),
             QString("Hagel"));
    QCOMPARE(DocumentFixture::rawValue("SELECT progress FROM entry WHERE id = 1").toString(),
             QString("Rohbau fertig"));

    // Missing ids: nothing found, nothing written.
    QCOMPARE(all->rowById(77), -1);
    QVERIFY(!all->indexById(77, "number").isValid());
    QVERIFY(!all->dataById(77, "number").isValid());
    QVERIFY(!all->setDataById(77, "number", "x"));
    // record_position gives the same row as rowById for id 2.
    QCOMPARE(all->record_position(2), row);

    // fieldName knows the names given with setType.
    QCOMPARE(all->fieldName(all->fieldIndex("number")), QString("number"));
    KQRSqlTableModel *company = m_doc->modelCompany1();
    // A column never named through setType reports its index as its name, so the company list's
    // pos comes back as a number.
    QCOMPARE(company->fieldName(company->fieldIndex("pos")), QString::number(company->fieldIndex("pos")));
    // Header labels come from the model's own names: street reads Straße, and the workforce's
    // person_count reads Σ.
    QCOMPARE(company->headerData(company->fieldIndex("street"), Qt::Horizontal).toString(),
             QString("Straße"));
    QCOMPARE(m_doc->modelEntryWorkforce(1)
                 ->headerData(m_doc->modelEntryWorkforce(1)->fieldIndex("person_count"), Qt::Horizontal)
                 .toString(),
             QString(QChar(0x03A3)));
}

void TestModels::timesAreStoredWithoutMilliseconds()
{
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    // A time with 123 ms is stored as 07:30:00. A date-time written to a time column keeps only
    // its time, and written to a date column only its day.
    QVERIFY(all->setDataById(1, "inspection_time_from", QTime(7, 30, 0, 123), Qt::EditRole));
    QVERIFY(all->setDataById(1, "env_time", QDateTime(QDate(2015, 3, 2), QTime(9, 15)), Qt::EditRole));
    QVERIFY(
        all->setDataById(1, "inspection_date", QDateTime(QDate(2015, 3, 4), QTime(10, 20)), Qt::EditRole));
    QVERIFY(all->submitAll());
    QCOMPARE(DocumentFixture::rawValue("SELECT inspection_time_from FROM entry WHERE id = 1").toString(),
             QString("07:30:00"));
    QCOMPARE(DocumentFixture::rawValue("SELECT env_time FROM entry WHERE id = 1").toString(),
             QString("09:15:00"));
    QCOMPARE(DocumentFixture::rawValue("SELECT inspection_date FROM entry WHERE id = 1").toString(),
             QString("2015-03-04"));
    // Read back, the time has no milliseconds.
    QCOMPARE(all->dataById(1, "inspection_time_from", Qt::EditRole).toTime(), QTime(7, 30));

    // Date-time columns are stored in ISO form to the second, so the 500 ms vanish.
    QVERIFY(m_doc->modelKqr()->setData(0, "createdate", QDateTime(QDate(2016, 1, 2), QTime(8, 5, 9, 500)),
                                       Qt::EditRole));
    QVERIFY(m_doc->modelKqr()->submitAll());
    QCOMPARE(DocumentFixture::rawValue("SELECT createdate FROM kqr").toString(),
             QString("2016-01-02T08:05:09"));

    // Appended rows with "now" go the same way.
    const int row = m_doc->appendEntryTelephoneNotice(1);
    QVERIFY(row >= 0);
    QVERIFY(m_doc->modelEntryTelephoneNotice(1)->submitAll());
    const QString stored = DocumentFixture::rawValue("SELECT time FROM entry_telephone_notice").toString();
    // The time comes from the clock's "now", so only its form is checked: hours, minutes and
    // seconds with no fraction.
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(stored).hasMatch(), qPrintable(stored));
}

void TestModels::flagsReadAsNo_data()
{
    QTest::addColumn<int>("entryId");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("flag");
    // The fixture stores flags as integer 0 or 1 and as text 0, false, empty or x. 0, false and
    // empty read as false, and the others as true.
    QTest::newRow("integer 0") << 1 << "construction_material_sample" << false;
    QTest::newRow("text 0") << 1 << "print_notice" << false;
    QTest::newRow("text false") << 1 << "print_telephone_notice" << false;
    QTest::newRow("empty text") << 2 << "print_notice" << false;
    QTest::newRow("integer 1") << 2 << "construction_material_sample" << true;
    QTest::newRow("text x") << 2 << "print_telephone_notice" << true;
}

void TestModels::flagsReadAsNo()
{
    QFETCH(int, entryId);
    QFETCH(QString, field);
    QFETCH(bool, flag);
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    // The edit role gives a bool, and the check state role gives the matching Qt::Checked or
    // Qt::Unchecked.
    QCOMPARE(all->dataById(entryId, field, Qt::EditRole), QVariant(flag));
    QCOMPARE(all->dataById(entryId, field, Qt::CheckStateRole).toInt(),
             flag ? int(Qt::Checked) : int(Qt::Unchecked));
}

void TestModels::setDataConvertsToColumnType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("stored"); // raw value in the file; invalid: NULL
    // Each value is converted to its column's type before it is stored. A date-time in a date
    // column keeps its day, text and doubles in an integer column become 12, 42 in a text column
    // becomes text, and an empty value stores NULL.
    QTest::newRow("date-time to date")
        << "date" << QVariant(QDateTime(QDate(2015, 3, 4), QTime(10, 20))) << QVariant("2015-03-04");
    QTest::newRow("text to date") << "date" << QVariant("2015-03-04") << QVariant("2015-03-04");
    QTest::newRow("empty to date") << "date" << QVariant() << QVariant();
    QTest::newRow("text to int") << "company_id" << QVariant("12") << QVariant(12);
    QTest::newRow("double to int") << "company_id" << QVariant(12.0) << QVariant(12);
    QTest::newRow("empty to int") << "company_id" << QVariant() << QVariant();
    QTest::newRow("int to string") << "description" << QVariant(42) << QVariant("42");
}

void TestModels::setDataConvertsToColumnType()
{
    QFETCH(QString, field);
    QFETCH(QVariant, written);
    QFETCH(QVariant, stored);
    KQRSqlTableModel *dfcy = m_doc->modelEntryDfcy(1);
    // Row id 2 of report 1's deficiency list lives in entry_progress, where the raw value is read
    // back.
    QVERIFY(dfcy->setDataById(2, field, written, Qt::EditRole));
    QVERIFY(dfcy->submitAll());
    const QVariant raw =
        DocumentFixture::rawValue(QStringLiteral("SELECT %1 FROM entry_progress WHERE id = 2").arg(field));
    // Raw values are compared as text, so an integer 12 and a text 12 both match 12.
    if (!stored.isValid())
        QVERIFY2(raw.isNull(), qPrintable(raw.toString()));
    else
        QCOMPARE(raw.toString(), stored.toString());
}

void TestModels::checkStateWritesBool()
{
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    const QModelIndex notice = all->indexById(2, "print_notice");
    // Qt::Checked written through the check state role is stored as a flag that readFlag reads as
    // true, and Unchecked as one it reads as false.
    QVERIFY(all->setData(notice, int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(all->submitAll());
    QVERIFY(KQRDocumentSchema::readFlag(
        DocumentFixture::rawValue("SELECT print_notice FROM entry WHERE id = 2")));
    QVERIFY(all->setData(all->indexById(2, "print_notice"), int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(all->submitAll());
    QVERIFY(!KQRDocumentSchema::readFlag(
        DocumentFixture::rawValue("SELECT print_notice FROM entry WHERE id = 2")));
    // On a column that is not Bool the check state goes to the base, which refuses it.
    QVERIFY(!all->setData(all->indexById(2, "env_weather1"), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(!all->data(all->indexById(2, "env_weather1"), Qt::CheckStateRole).isValid());
}

void TestModels::emptyAndNullValues()
{
    KQRSqlTableModel *times = m_doc->modelEntryTimeRecording(1);
    const QModelIndex hours = times->index(0, "hours");
    // Double NULL: empty and right-aligned.
    QVERIFY(!times->data(hours, Qt::DisplayRole).isValid());
    QCOMPARE(times->data(hours, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    // Once set, the double shows as itself.
    QVERIFY(times->setData(hours, 2.5, Qt::EditRole));
    QCOMPARE(times->data(hours, Qt::DisplayRole), QVariant(2.5));
    // Int NULL: a null Int.
    KQRSqlTableModel *dfcy = m_doc->modelEntryObstruction(1);
    const QVariant company = dfcy->data(0, "company_id", Qt::EditRole);
    QCOMPARE(company.type(), QVariant::Int);
    QVERIFY(company.isNull());
    // A cleared text editor writes NULL.
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    // A text is written and submitted first, so the NULL write below replaces a stored value.
    QVERIFY(all->setDataById(1, "tests", "geprüft", Qt::EditRole));
    QVERIFY(all->submitAll());
    QVERIFY(all->setDataById(1, "tests", QVariant(), Qt::EditRole));
    QVERIFY(all->submitAll());
    QVERIFY(DocumentFixture::rawValue("SELECT tests FROM entry WHERE id = 1").isNull());
    // Text columns are not aligned.
    QVERIFY(!times->data(times->index(0, "person_type"), Qt::TextAlignmentRole).isValid());
}

void TestModels::pendingRowsAreColoured()
{
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(1);
    const int added = m_doc->appendEntryAttendee(1);
    // An appended row is coloured green until it is submitted.
    QCOMPARE(attendees->data(attendees->index(added, 0), Qt::BackgroundRole).value<QColor>(),
             QColor(120, 255, 120));
    // A removed row stays in the model, coloured red, until the submit takes it away. An untouched
    // row gets no colour.
    QVERIFY(attendees->removeRows(0, 1));
    QCOMPARE(attendees->data(attendees->index(0, 0), Qt::BackgroundRole).value<QColor>(),
             QColor(255, 120, 120));
    QVERIFY(!attendees->data(attendees->index(1, 0), Qt::BackgroundRole).isValid());
    QVERIFY(attendees->submitAll());
    // After submitAll nothing is pending, so no row is coloured.
    for (int row = 0; row < attendees->rowCount(); ++row)
        QVERIFY(!attendees->data(attendees->index(row, 0), Qt::BackgroundRole).isValid());
}

void TestModels::minutesDisplay()
{
    KQRSqlTableModel *times = m_doc->modelEntryTimeRecording(1);
    const QModelIndex breaks = times->index(0, "breaks");
    // Minutes show with a unit, the edit role gives the bare number, and zero shows as nothing.
    QCOMPARE(times->data(breaks, Qt::DisplayRole).toString(), QString("45 min"));
    QCOMPARE(times->data(breaks, Qt::EditRole), QVariant(45));
    QVERIFY(times->setData(breaks, 0, Qt::EditRole));
    QVERIFY(!times->data(breaks, Qt::DisplayRole).isValid());
}

void TestModels::maxPosAndLastId()
{
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(1);
    // Report 1's attendees have highest position 2 and highest id 2.
    QCOMPARE(attendees->maxPos(), 2);
    QCOMPARE(attendees->last_id(), 2);
    // maxPos counts the pending edit at once, before any submit.
    QVERIFY(attendees->setData(0, "pos", 7, Qt::EditRole));
    QCOMPARE(attendees->maxPos(), 7);
    QCOMPARE(m_doc->modelEntryEquipment(1)->maxPos(), 0); // empty
    QCOMPARE(m_doc->modelMeta()->maxPos(), 0);            // no pos column
    QCOMPARE(m_doc->modelEntryEquipment(1)->last_id(), 0);
}

void TestModels::rowByIdBeyondFirstFetch()
{
    QSqlQuery q(KQRDocument::db);
    // 600 equipment rows for report 5 are written in one transaction with pos equal to id, so in
    // pos order id n sits at row n-1.
    QVERIFY(q.exec("BEGIN"));
    QVERIFY(
        q.prepare("INSERT INTO entry_equipment (id, entry_id, equipment, operating_zone, downtime_reasons, "
                  "comment, pos) VALUES (:id, 5, '', '', '', '', :id)"));
    for (int id = 1; id <= 600; ++id) {
        q.bindValue(":id", id);
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec("COMMIT"));
    KQRSqlTableModel *equipment = m_doc->modelEntryEquipment(5);
    // The lookup finds id 590 at row 589, and afterwards the model holds all 600 rows.
    QCOMPARE(equipment->rowById(590), 589);
    QCOMPARE(equipment->rowCount(), 600);
}

void TestModels::rowByIdFollowsRowChanges()
{
    // Each step moves rows or changes ids after the last lookup; rows are in pos order (ids 2, 1).
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(1);
    QCOMPARE(attendees->rowById(1), 1);
    // The inserted row gets an id at once, above the fixture's highest, 3, and pushes report 1's
    // id 1 from row 1 to row 2.
    QVERIFY(attendees->insertRow(0, {{"entry_id", 1}, {"comment", "neu"}, {"pos", 0}}));
    const int newId = attendees->data(0, "id", Qt::EditRole).toInt();
    QVERIFY(newId > 3);
    QCOMPARE(attendees->rowById(1), 2);
    QCOMPARE(attendees->rowById(newId), 0);
    // Changing the id itself moves the lookup: 99 now names row 0 and the old id names none.
    QVERIFY(attendees->setData(0, "id", 99, Qt::EditRole));
    QCOMPARE(attendees->rowById(99), 0);
    QCOMPARE(attendees->rowById(newId), -1);
    // Reverting the inserted row takes it out, so 99 is gone and id 1 is back on row 1.
    attendees->revertRow(0);
    QCOMPARE(attendees->rowById(99), -1);
    QCOMPARE(attendees->rowById(1), 1);
    // A deletion behind the model's back shows only after select.
    QVERIFY(QSqlQuery(KQRDocument::db).exec("DELETE FROM entry_attendee WHERE id = 2"));
    QVERIFY(attendees->select());
    QCOMPARE(attendees->rowById(2), -1);
    QCOMPARE(attendees->rowById(1), 0);
}

void TestModels::refusedSubmitKeepsPendingRows()
{
    KQRSqlTableModel *attendees = m_doc->modelEntryAttendee(1);
    const int row = m_doc->appendEntryAttendee(1);
    QVERIFY(attendees->setData(row, "comment", QVariant(), Qt::EditRole)); // NOT NULL column
    // The refused submit sets lastError and keeps all three rows, with the pending one marked * in
    // the vertical header.
    QVERIFY(!attendees->submitAll());
    QVERIFY(attendees->lastError().isValid());
    QCOMPARE(attendees->rowCount(), 3);
    QCOMPARE(attendees->headerData(row, Qt::Vertical).toString(), QString("*"));
    // Once the value is valid, the same pending row is written, giving four attendees in the file
    // across both reports.
    QVERIFY(attendees->setData(row, "comment", "jetzt", Qt::EditRole));
    QVERIFY(attendees->submitAll());
    QCOMPARE(DocumentFixture::rawValue("SELECT count(*) FROM entry_attendee").toInt(), 4);
}

void TestModels::draftSuffixFollowsLockState()
{
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    // The model shows report numbers mended from their lock state: 001 for report 1 and 002
    // (Entwurf) for report 2, while the file still holds the other texts.
    QCOMPARE(all->dataById(1, "number", Qt::EditRole).toString(), QString("001"));
    QCOMPARE(all->dataById(2, "number", Qt::EditRole).toString(), QString("002 (Entwurf)"));
    // The file keeps its text until the model is submitted.
    QCOMPARE(DocumentFixture::rawValue("SELECT number FROM entry WHERE id = 1").toString(),
             QString("001 (Entwurf)"));
    QCOMPARE(DocumentFixture::rawValue("SELECT number FROM entry WHERE id = 2").toString(), QString("002"));
    QVERIFY(all->submitAll());
    QCOMPARE(DocumentFixture::rawValue("SELECT number FROM entry WHERE id = 1").toString(), QString("001"));

    // Letters stay; a locked number is cut after its letter.
    QVERIFY(all->setDataById(2, "number", "007a", Qt::EditRole));
    // entrySetNumberText rewrites the row's number from its lock state, so an unlocked 007a gains
    // the draft suffix.
    m_doc->entrySetNumberText(all->rowById(2));
    QCOMPARE(all->dataById(2, "number", Qt::EditRole).toString(), QString("007a (Entwurf)"));
    QVERIFY(all->setDataById(2, "locked", 1, Qt::EditRole));
    m_doc->entrySetNumberText(all->rowById(2));
    QCOMPARE(all->dataById(2, "number", Qt::EditRole).toString(), QString("007a"));
    // A second run on the locked number leaves it as it is.
    m_doc->entrySetNumberText(all->rowById(2));
    QCOMPARE(all->dataById(2, "number", Qt::EditRole).toString(), QString("007a"));
}

void TestModels::companyListsShowTheirSnapshots()
{
    // List 1 holds three companies.
    KQRSqlTableModel *list1 = m_doc->modelCompany1();
    QCOMPARE(list1->rowCount(), 3);
    QStringList order;
    for (int row = 0; row < list1->rowCount(); ++row)
        order << list1->data(row, "id", Qt::EditRole).toString();
    QCOMPARE(order, QStringList({"2", "1", "4"})); // by pos, snapshot row included
    QCOMPARE(m_doc->modelCompany2()->rowCount(), 1);
    // The type column's header differs per list: Typ in the first and Gewerk in the second, both
    // looked up with list 1's column index.
    QCOMPARE(list1->headerData(list1->fieldIndex("type"), Qt::Horizontal).toString(), QString("Typ"));
    QCOMPARE(m_doc->modelCompany2()->headerData(list1->fieldIndex("type"), Qt::Horizontal).toString(),
             QString("Gewerk"));
}

void TestModels::companyIdsAndPhotoLinks()
{
    // getCompanyIds enters each company a model refers to with -1 and leaves entries already
    // present, so company 1 keeps 99.
    QMap<int, int> ids{{1, 99}};
    m_doc->modelEntryAttendee(1)->getCompanyIds(&ids);
    m_doc->modelEntryDelay(1)->getCompanyIds(&ids);
    m_doc->modelEntryObstruction(1)->getCompanyIds(&ids); // NULL company: nothing
    QCOMPARE(ids, (QMap<int, int>{{1, 99}, {2, -1}, {3, -1}}));

    // updateCompanyIds rewrites references whose mapped value is not -1, and the file shows it
    // with no submit in between. 3 becomes 30 in entry_progress and 1 becomes 99 in
    // entry_attendee, while company 2, mapped to -1, stays.
    ids[3] = 30;
    m_doc->modelEntryDelay(1)->updateCompanyIds(&ids);
    m_doc->modelEntryAttendee(1)->updateCompanyIds(&ids);
    QCOMPARE(DocumentFixture::rawValue("SELECT company_id FROM entry_progress WHERE id = 1").toInt(), 30);
    QCOMPARE(DocumentFixture::rawValue("SELECT company_id FROM entry_attendee WHERE id = 2").toInt(), 99);
    QCOMPARE(DocumentFixture::rawValue("SELECT company_id FROM entry_attendee WHERE id = 1").toInt(),
             2); // -1 kept

    KQRSqlTableModel *photos = m_doc->modelEntryPhoto2(1);
    // Four new deficiency photos: the third points at relation 6 and the others at 5.
    for (int i = 0; i < 4; ++i) {
        const int row = m_doc->appendEntryPhoto2(1, QDate(2015, 3, 2), "Foto", 0);
        QVERIFY(photos->setData(row, "relation_id", i == 2 ? 6 : 5, Qt::EditRole));
    }
    photos->updateCompany4PhotoModel(5, 12, 3);
    QCOMPARE(photos->data(0, "company_id", Qt::EditRole).toInt(), 12);
    QCOMPARE(photos->data(1, "company_id", Qt::EditRole).toInt(), 12);
    QVERIFY(photos->data(2, "company_id", Qt::EditRole).isNull()); // another deficiency
    QVERIFY(photos->data(3, "company_id", Qt::EditRole).isNull()); // the row left out
    // Relation 5 is cut to -1, and relation 6 stays.
    photos->removeRelationsFromPhotoModel(5);
    QCOMPARE(photos->data(0, "relation_id", Qt::EditRole).toInt(), -1);
    QCOMPARE(photos->data(2, "relation_id", Qt::EditRole).toInt(), 6);
}

void TestModels::reportDates()
{
    auto *all = m_doc->modelEntryAllTyped();
    // The spy collects reportDatesChanged, whose argument is the sorted list of distinct report
    // days.
    QSignalSpy spy(all, &KQRAllEntryTableModel::reportDatesChanged);
    // A direct call emits at once with the fixture's two days.
    all->updateDates();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).value<QList<QDate>>(),
             (QList<QDate>{QDate(2015, 3, 2), QDate(2015, 3, 5)}));

    // A weather edit schedules nothing, a date edit does.
    QVERIFY(all->setDataById(1, "env_weather1", "Nebel", Qt::EditRole));
    // qWait(0) lets pending events run, and a weather edit still emits nothing.
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(all->setDataById(1, "inspection_date", QDate(2015, 3, 5), Qt::EditRole));
    // A date edit emits later rather than inside setData, so QTRY_COMPARE waits for it. With both
    // reports now on 2015-03-05, that day is told once.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).value<QList<QDate>>(), (QList<QDate>{QDate(2015, 3, 5)}));

    // Date edits of one command are told once, as they stand at its end.
    QVERIFY(all->setDataById(1, "inspection_date", QDate(2015, 3, 2), Qt::EditRole));
    QVERIFY(all->setDataById(2, "inspection_date", QDate(2015, 3, 9), Qt::EditRole));
    QTRY_COMPARE(spy.count(), 1);
    // Waiting on shows that the second edit brought no second emission.
    QTest::qWait(20);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).value<QList<QDate>>(),
             (QList<QDate>{QDate(2015, 3, 2), QDate(2015, 3, 9)}));

    // With nothing pending the days are read from the file, under the model's filter.
    all->revertAll();
    all->setFilter(QStringLiteral("id = 1"));
    QVERIFY(all->select());
    spy.clear();
    // The days now come from the file, filtered to report 1.
    all->updateDates();
    QCOMPARE(spy.takeFirst().at(0).value<QList<QDate>>(), (QList<QDate>{QDate(2015, 3, 2)}));
    all->setFilter(QString());
    QVERIFY(all->select());
}

void TestModels::reportDaysAsStored_data()
{
    // Forms report 1's inspection_date is stored in: valid and invalid days, other formats, a
    // number and empty text.
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("a day") << QVariant(QStringLiteral("2015-03-04"));
    QTest::newRow("a day and a time") << QVariant(QStringLiteral("2015-03-04T10:00:00"));
    QTest::newRow("no such day") << QVariant(QStringLiteral("2015-02-30"));
    QTest::newRow("German form") << QVariant(QStringLiteral("04.03.2015"));
    QTest::newRow("digits not padded") << QVariant(QStringLiteral("2015-3-4"));
    QTest::newRow("a number") << QVariant(20150304);
    QTest::newRow("empty") << QVariant(QString(""));
}

// The days read from the file with nothing pending are the days the model's rows give.
void TestModels::reportDaysAsStored()
{
    QFETCH(QVariant, stored);
    auto *all = m_doc->modelEntryAllTyped();
    // The value is bound as it is, so a number stays a number in the file.
    const auto storeDay = [](const QVariant &day) {
        QSqlQuery update(*KQRDocument::database());
        update.prepare(QStringLiteral("UPDATE entry SET inspection_date = ? WHERE id = 1"));
        update.addBindValue(day);
        return update.exec();
    };
    QVERIFY(storeDay(stored));
    QVERIFY(all->select());
    QSignalSpy spy(all, &KQRAllEntryTableModel::reportDatesChanged);
    // The first update runs with nothing pending and reads the file.
    all->updateDates();
    // A pending edit of another column sends the days through the model's rows.
    QVERIFY(all->setDataById(2, "env_weather1", "Nebel", Qt::EditRole));
    // The second runs with an edit pending and goes through the rows. Both lists must agree and
    // contain report 2's 2015-03-05, whatever report 1 holds.
    all->updateDates();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).value<QList<QDate>>(), spy.at(1).at(0).value<QList<QDate>>());
    QVERIFY(spy.at(0).at(0).value<QList<QDate>>().contains(QDate(2015, 3, 5)));

    // The pending edit is dropped and report 1's fixture day is put back.
    all->revertAll();
    QVERIFY(storeDay(QStringLiteral("2015-03-02")));
    QVERIFY(all->select());
}

// The days read from the document while its working copy was made stand in for the file's own
// only while the file cannot differ from them: nothing written since, and no filter. They are
// asked for when taken; a reading that has none leaves the file's own.
void TestModels::daysReadAtOpenHoldUntilAWrite()
{
    auto *all = m_doc->modelEntryAllTyped();
    QSignalSpy spy(all, &KQRAllEntryTableModel::reportDatesChanged);
    // The days the file holds, and the one day the reading at open claims.
    const QList<QDate> inFile{QDate(2015, 3, 2), QDate(2015, 3, 5)};
    const QList<QDate> offered{QDate(2001, 1, 1)};
    int asked = 0;
    // offer hands the model a callback that fills StoredDays with the offered days and returns
    // whether it knew them. asked counts how often the model calls it.
    const auto offer = [all, &offered, &asked](bool known = true) {
        all->offerDaysAsRead([&offered, &asked, known](StoredDays *days) {
            ++asked;
            days->isoDays = QVector<QDate>(offered.cbegin(), offered.cend());
            return known;
        });
    };
    // told takes the days of the latest emission.
    const auto told = [&spy] { return spy.takeLast().at(0).value<QList<QDate>>(); };
    // The fixture's draft numbers wait to be mended: pending edits are read through the rows.
    all->revertAll();
    QVERIFY(!all->isDirty());

    offer();
    // The callback is not called when it is offered, only when days are needed.
    QCOMPARE(asked, 0);
    all->updateDates();
    QCOMPARE(told(), offered);
    QCOMPARE(asked, 1);
    // Taken once: the next update reads the file.
    all->updateDates();
    QCOMPARE(told(), inFile);
    QCOMPARE(asked, 1);

    // A callback answering false is still called once, and the file's days are told.
    offer(false);
    all->updateDates();
    QCOMPARE(told(), inFile);
    QCOMPARE(asked, 2);

    offer();
    QSqlQuery update(*KQRDocument::database());
    // A weather write changes no day, yet after it the offered days are not used.
    QVERIFY(update.exec(QStringLiteral("UPDATE entry SET env_weather1 = 'Nebel' WHERE id = 1")));
    all->updateDates();
    QCOMPARE(told(), inFile);

    offer();
    // With a filter set, the file's days under that filter are told instead.
    all->setFilter(QStringLiteral("id = 1"));
    QVERIFY(all->select());
    all->updateDates();
    QCOMPARE(told(), QList<QDate>{QDate(2015, 3, 2)});
    all->setFilter(QString());
    QVERIFY(all->select());
}

void TestModels::flagsOfCells()
{
    KQRSqlTableModel *kqr = m_doc->modelKqr();
    // Only cells are dragged; the root takes no drag flag.
    QCOMPARE(kqr->flags(QModelIndex()), kqr->QSqlTableModel::flags(QModelIndex()));
    QVERIFY(!(kqr->flags(QModelIndex()) & Qt::ItemIsDragEnabled));
    QVERIFY(kqr->flags(kqr->index(0, 0)) & Qt::ItemIsDragEnabled);
    KQRSqlTableModel *dfcy = m_doc->modelEntryDfcy(1);
    // A deficiency's description cell takes both drops and edits.
    const Qt::ItemFlags cell = dfcy->flags(dfcy->index(0, "description"));
    QVERIFY(cell & Qt::ItemIsDropEnabled);
    QVERIFY(cell & Qt::ItemIsEditable);
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    const QModelIndex flag = all->index(0, "print_notice");
    // A flag cell becomes checkable only while editorsEnabled is set, and it takes no drops either
    // way.
    QVERIFY(!(all->flags(flag) & Qt::ItemIsUserCheckable));
    all->editorsEnabled = true;
    QVERIFY(all->flags(flag) & Qt::ItemIsUserCheckable);
    QVERIFY(!(all->flags(flag) & Qt::ItemIsDropEnabled));
}

namespace
{
QVariant stored(const QString &sql)
{
    // Runs one statement on the document's connection and returns its first value. When the
    // statement fails or finds no row it returns the text <no row>, so a missing row never equals
    // a null value.
    QSqlQuery q(KQRDocument::db);
    return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
}

// The report columns the all-reports model reads on demand.
QStringList onDemandFields()
{
    // Every column of entry that listFields does not name, in the table's column order.
    QStringList fields;
    const QSqlRecord columns = KQRDocument::db.record(QStringLiteral("entry"));
    for (int i = 0; i < columns.count(); ++i)
        if (!KQRAllEntryTableModel::listFields().contains(columns.fieldName(i)))
            fields << columns.fieldName(i);
    return fields;
}

// A working copy of a realistic diary attached in place of the small fixture.
bool attachRealistic(KQRDocument *&doc, const QString &path, int reports)
{
    // The current connection is let go of first, and the document stays detached if the copy
    // fails.
    doc->detachConnection();
    RealisticDiary::Shape shape;
    shape.reports = reports;
    if (!RealisticDiary::copy(shape, path))
        return false;
    return doc->attachConnection(path);
}
} // namespace

void TestModels::longReportTextsReadOnDemand()
{
    // A realistic diary of 80 reports.
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("texts.wl2.workingcopy")), 80));
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    // In the list's order, so the reports read together are not those stored together.
    all->sort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
    all->fetch_all();
    QCOMPARE(all->rowCount(), 80);
    for (int row = 0; row < all->rowCount(); ++row) {
        const int id = all->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
        for (const QString &field : onDemandFields()) {
            const QVariant value = all->data(row, field, Qt::EditRole);
            // Times become HH:mm:ss and flags 0 or 1, the forms the stored text takes, so each
            // on-demand value compares with the file as text.
            const QString shown = value.userType() == QMetaType::QTime  ? value.toTime().toString("HH:mm:ss")
                                  : value.userType() == QMetaType::Bool ? QString::number(value.toInt())
                                                                        : value.toString();
            QCOMPARE(
                shown,
                stored(QStringLiteral("SELECT %1 FROM entry WHERE id = %2").arg(field).arg(id)).toString());
            // What the model holds for every report stays small.
            QSqlQuery held = all->query();
            QVERIFY(held.seek(row));
            QVERIFY(held.value(field).isNull());
        }
        QVERIFY(!all->data(row, QStringLiteral("progress"), Qt::EditRole).toString().isEmpty());
    }

    // Written behind the model's back and read again: the new text, not the one read before.
    QVERIFY(QSqlQuery(KQRDocument::db).exec(QStringLiteral("UPDATE entry SET notice = 'Neu' WHERE id = 40")));
    QVERIFY(all->select());
    QCOMPARE(all->dataById(40, QStringLiteral("notice"), Qt::EditRole).toString(), QStringLiteral("Neu"));

    // A new report holds its texts until it is written.
    const int row = m_doc->appendEntry();
    QVERIFY(row >= 0);
    QVERIFY(all->setData(row, QStringLiteral("progress"), QStringLiteral("Baustelle eingerichtet.")));
    QCOMPARE(all->data(row, QStringLiteral("progress"), Qt::EditRole).toString(),
             QStringLiteral("Baustelle eingerichtet."));
    // The new report's id, used to read its text from the file after the submit.
    const int id = all->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    QVERIFY(all->submitAll());
    QCOMPARE(stored(QStringLiteral("SELECT progress FROM entry WHERE id = %1").arg(id)).toString(),
             QStringLiteral("Baustelle eingerichtet."));
    QCOMPARE(all->dataById(id, QStringLiteral("progress"), Qt::EditRole).toString(),
             QStringLiteral("Baustelle eingerichtet."));
}

void TestModels::everyReportsListColumnsAsStored()
{
    // A diary of 1000 reports. The filter drops ids 1, 4, ..., 1000, the 334 with remainder 1, so
    // 666 remain.
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("list.wl2.workingcopy")), 1000));
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    all->setFilter(QStringLiteral("id % 3 <> 1"));
    all->setSort(all->fieldIndex(QStringLiteral("inspection_date")), Qt::DescendingOrder);
    // The views hear of one reset.
    QSignalSpy resets(all, &QAbstractItemModel::modelReset);
    QVERIFY(all->select());
    QCOMPARE(resets.count(), 1);
    // Every column of entry is present, the on-demand ones included.
    QCOMPARE(all->columnCount(), KQRDocument::db.record(QStringLiteral("entry")).count());

    QSqlQuery expected(KQRDocument::db);
    // The expected rows come from SQL with the same filter and order, with ties broken by id.
    QVERIFY(expected.exec(QStringLiteral("SELECT id, locked, number, inspection_date FROM entry "
                                         "WHERE id % 3 <> 1 ORDER BY inspection_date DESC, id")));
    QVector<QVariantList> rows;
    while (expected.next())
        rows << QVariantList{expected.value(0), expected.value(1), expected.value(2), expected.value(3)};
    QVERIFY(rows.size() > 600);
    all->fetch_all();
    QCOMPARE(all->rowCount(), rows.size());
    // Rows are reached as the views reach them: the last one first, then back and forth.
    QVector<int> order{rows.size() - 1, 0, 300, 299, 301, 5};
    for (int row = 0; row < rows.size(); ++row)
        order << (row * 7919) % rows.size();
    for (const int row : qAsConst(order)) {
        const int id = all->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
        // Reports of the same day keep no fixed order: found by id among them.
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [&](const QVariantList &r) { return r.at(0).toInt() == id; });
        QVERIFY(found != rows.cend());
        // The day must match the one expected at that position, even where a different report of
        // that day stands there.
        QCOMPARE(found->at(3), rows.at(row).at(3));
        QCOMPARE(all->data(row, QStringLiteral("locked"), Qt::EditRole).toInt(), found->at(1).toInt());
        QCOMPARE(all->data(row, QStringLiteral("number"), Qt::EditRole).toString(), found->at(2).toString());
        QCOMPARE(all->data(row, QStringLiteral("inspection_date"), Qt::EditRole).toDate(),
                 QDate::fromString(found->at(3).toString(), Qt::ISODate));
    }
    const int lastId = rows.last().at(0).toInt();
    // rowById also finds the last report of the list.
    QCOMPARE(all->data(all->rowById(lastId), QStringLiteral("id"), Qt::EditRole).toInt(), lastId);

    // A statement SQLite refuses fails as before, and the model reads again once it is mended.
    all->setFilter(QStringLiteral("no_such_column = 1"));
    QVERIFY(!all->select());
    QVERIFY(all->lastError().isValid());
    all->setFilter(QString());
    QVERIFY(all->select());
    all->fetch_all();
    // All 1000 reports are back after the filter is cleared.
    QCOMPARE(all->rowCount(), 1000);
    QCOMPARE(all->dataById(1000, QStringLiteral("number"), Qt::EditRole).toString(),
             stored(QStringLiteral("SELECT number FROM entry WHERE id = 1000")).toString());
}

// Values of any kind SQLite stores in the list's columns reach the model as the driver reads
// them: the same type and value, text that is not well-formed UTF-8 included.
void TestModels::listColumnsOfAnyStoredKind()
{
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("kinds.wl2.workingcopy")), 12));
    // Each statement puts a value of another kind into a list column: integers, reals, blobs, text
    // cast from raw bytes, non-ASCII text, a day as a blob or a number, and flags as text or
    // negative zero.
    const QStringList odd{
        "UPDATE entry SET number = 17 WHERE id = 1",
        "UPDATE entry SET number = 2.5, inspection_date = X'3230' WHERE id = 2",
        "UPDATE entry SET number = X'00FF41' WHERE id = 3",
        "UPDATE entry SET number = CAST(X'C328A0' AS TEXT) WHERE id = 4",
        "UPDATE entry SET number = CAST(X'EFBBBF303035' AS TEXT) WHERE id = 5",
        "UPDATE entry SET number = 'Nr. 6 – Süd', inspection_date = 20240105 WHERE id = 6",
        "UPDATE entry SET locked = 'ja' WHERE id = 7",
        "UPDATE entry SET locked = -0.0 WHERE id = 8",
    };
    QSqlQuery change(KQRDocument::db);
    for (const QString &sql : odd)
        QVERIFY2(change.exec(sql), qPrintable(change.lastError().text()));
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    all->setSort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
    QVERIFY(all->select());
    all->fetch_all();

    QSqlQuery expected(KQRDocument::db);
    QVERIFY(
        expected.exec(QStringLiteral("SELECT id, locked, number, inspection_date FROM entry ORDER BY id")));
    // held is the model's own query, so seeking it to a row shows what the model stores for that
    // report.
    QSqlQuery held = all->query();
    int seen = 0;
    while (expected.next()) {
        const int id = expected.value(0).toInt();
        const int row = all->rowById(id);
        QVERIFY(row >= 0);
        QVERIFY(held.seek(row));
        for (const QString &field : KQRAllEntryTableModel::listFields()) {
            const QVariant driver = expected.value(field);
            const QVariant model = held.value(field);
            // Type, nullness and value are all checked, because QVariant equality alone can match
            // values of different types.
            QVERIFY2(model.userType() == driver.userType() && model.isNull() == driver.isNull() &&
                         model == driver,
                     qPrintable(QStringLiteral("report %1, %2: %3 against %4")
                                    .arg(id)
                                    .arg(field, model.toString(), driver.toString())));
        }
        ++seen;
    }
    // All 12 reports were found, and the model lists 12.
    QCOMPARE(seen, 12);
    QCOMPARE(all->rowCount(), 12);
}

// Rows read as they are asked for end when their connection closes: the driver has let go of
// their statement then.
void TestModels::listRowsEndWithTheirConnection()
{
    const QString path = m_env->file(QStringLiteral("closing.wl2"));
    RealisticDiary::Shape shape;
    shape.reports = 600;
    QVERIFY(RealisticDiary::copy(shape, path));
    {
        // A connection of its own, so closing it touches nothing of the document's.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("closing"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlRecord fields;
        fields.append(QSqlField(QStringLiteral("id"), QVariant::Int));
        fields.append(QSqlField(QStringLiteral("shown"), QVariant::String));
        fields.append(QSqlField(QStringLiteral("number"), QVariant::String));
        // The mapping {0, -1, 1} takes id from the statement's first column, leaves shown NULL and
        // takes number from its second, as the checks below show. The QSqlQuery owns the result.
        QSqlQuery rows(new KeptColumnsResult(db, fields, {0, -1, 1}));
        QVERIFY(rows.exec(QStringLiteral("SELECT id, number, NULL FROM entry ORDER BY id")));
        // Half of the 600 rows are read before the connection closes.
        for (int id = 1; id <= 300; ++id) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toInt(), id);
            QVERIFY(rows.value(1).isNull());
            QVERIFY(!rows.value(2).toString().isEmpty());
        }
        db.close();
        // After close, the next row cannot be read and an error is set.
        QVERIFY(!rows.next());
        QVERIFY(rows.lastError().isValid());
        // What was read stays readable.
        QVERIFY(rows.seek(299));
        QCOMPARE(rows.value(0).toInt(), 300);
    }
    // removeDatabase runs after the block, once no QSqlDatabase or QSqlQuery of the connection is
    // left, as Qt requires.
    QSqlDatabase::removeDatabase(QStringLiteral("closing"));
}

void TestModels::longReportTextEdits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("written"); // what the file holds afterwards; invalid: no change
    QTest::newRow("new text") << "progress" << QVariant(QStringLiteral("Decke betoniert."))
                              << QVariant(QStringLiteral("Decke betoniert."));
    QTest::newRow("emptied") << "notice" << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    // A null string is stored as NULL, which coalesce below reads back as <null>.
    QTest::newRow("null where allowed")
        << "tests" << QVariant(QVariant::String) << QVariant(QStringLiteral("<null>"));
    // Writing the stored text itself changes nothing and leaves the model clean.
    QTest::newRow("the stored text again") << "interventions" << QVariant() << QVariant();
}

void TestModels::longReportTextEdits()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, written);
    QVERIFY(
        attachRealistic(m_doc, m_env->file(QStringLiteral("edits%1.wl2.workingcopy").arg(++m_count)), 20));
    KQRSqlTableModel *all = m_doc->modelEntryAll();
    all->fetch_all();
    // coalesce turns NULL into the marker <null> so it compares as text.
    const QString sql = QStringLiteral("SELECT coalesce(%1, '<null>') FROM entry WHERE id = 7").arg(field);
    const QString before = stored(sql).toString();
    // Report 7's other on-demand texts, read straight from the file.
    const auto others = [&] {
        QStringList texts;
        for (const QString &other : onDemandFields())
            if (other != field)
                texts << stored(QStringLiteral("SELECT coalesce(%1, '<null>') FROM entry WHERE id = 7")
                                    .arg(other))
                             .toString();
        return texts;
    };
    const QStringList othersBefore = others();
    const int row = all->rowById(7);
    // An invalid value stands for the stored text itself.
    const QVariant set = value.isValid() ? value : QVariant(before);
    QVERIFY(all->setData(row, field, set));
    // The model becomes dirty only when the value differs from the stored one.
    QCOMPARE(all->isDirty(), written.isValid());
    if (written.isValid())
        QCOMPARE(all->data(row, field, Qt::EditRole).toString(), set.toString());

    // Dropped edits show the stored text again; kept ones reach the file.
    all->revertAll();
    // The marker <null> stands for an empty value in the model.
    QCOMPARE(all->data(row, field, Qt::EditRole).toString(), before == "<null>" ? QString() : before);
    QVERIFY(all->setData(row, field, set));
    QVERIFY(all->submitAll());
    // An unchanged text leaves the file as it was.
    QCOMPARE(stored(sql).toString(), written.isValid() ? written.toString() : before);
    // The report's other texts, never read by the model, are written as they were.
    QCOMPARE(others(), othersBefore);
}

void TestModels::editsAreWrittenReportByReport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readAgain"); // the whole list read again, as submitAll does
    // "edits" writes texts, times and flags. "sorted" and "tie" also move a day under a sort,
    // "new" adds a report, and "record" sets a whole record.
    QTest::newRow("texts, times and flags") << "edits" << false;
    QTest::newRow("a column the list is sorted by") << "sorted" << true;
    QTest::newRow("a day that orders equal numbers") << "tie" << true;
    QTest::newRow("with a new report") << "new" << true;
    QTest::newRow("a whole record set") << "record" << false;
}

// Storing the editor's edits writes the edited reports alone, exactly as writing every
// pending change and reading all reports again would.
void TestModels::editsAreWrittenReportByReport()
{
    QFETCH(QString, kind);
    QFETCH(bool, readAgain);
    QVERIFY(
        attachRealistic(m_doc, m_env->file(QStringLiteral("byreport%1.wl2.workingcopy").arg(++m_count)), 20));
    // The typed model is needed for submitEdits.
    auto *all = static_cast<KQRAllEntryTableModel *>(m_doc->modelEntryAll());
    if (kind == "sorted") {
        all->sort(all->fieldIndex(QStringLiteral("inspection_date")), Qt::AscendingOrder);
    } else if (kind == "tie") {
        // Report 12 takes report 11's number and locked state, so only a later key orders the two.
        QVERIFY(QSqlQuery(KQRDocument::db)
                    .exec(QStringLiteral("UPDATE entry SET (number, locked) = (SELECT number, locked FROM "
                                         "entry WHERE id = 11) WHERE id = 12")));
        all->sort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
    }
    all->fetch_all();
    const QHash<QString, QVariant> edits{{"progress", QStringLiteral("Decke betoniert.")},
                                         {"inspection_time_from", QTime(7, 30)},
                                         {"env_temperature", QStringLiteral("12")},
                                         {"print_notice", true}};
    // quote() shows each stored value with its SQL kind, so text, integers and NULL differ.
    const auto storedRow = [&](int id) {
        QStringList values;
        for (auto it = edits.cbegin(); it != edits.cend(); ++it)
            values << stored(
                          QStringLiteral("SELECT quote(%1) FROM entry WHERE id = %2").arg(it.key()).arg(id))
                          .toString();
        return values;
    };
    // The same edits through a full submit: what the file must hold afterwards.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        QVERIFY(all->setData(all->rowById(3), it.key(), it.value()));
    // Report 3's stored values after a full submit are the reference.
    QVERIFY(all->submitAll());
    const QStringList expected = storedRow(3);

    QSignalSpy resets(all, &QAbstractItemModel::modelReset);
    // The same edits are left pending on reports 7 and 12.
    for (int id : {7, 12})
        for (auto it = edits.cbegin(); it != edits.cend(); ++it)
            QVERIFY(all->setData(all->rowById(id), it.key(), it.value()));
    int added = -1;
    if (kind == "sorted" || kind == "tie") {
        if (kind == "tie")
            QCOMPARE(all->rowById(12), all->rowById(11) - 1);
        // Moving report 12's day to 1999 changes its place in the sorted list.
        QVERIFY(all->setData(all->rowById(12), QStringLiteral("inspection_date"), QDate(1999, 1, 1)));
    } else if (kind == "new") {
        added = m_doc->appendEntry();
        QVERIFY(added >= 0);
        added = all->data(added, QStringLiteral("id"), Qt::EditRole).toInt();
    } else if (kind == "record") {
        QSqlRecord record = all->record(all->rowById(15));
        record.setValue(QStringLiteral("notice"), QStringLiteral("Gesetzt"));
        // Only notice is marked generated, so setRecord writes notice alone.
        for (int i = 0; i < record.count(); ++i)
            record.setGenerated(i, record.fieldName(i) == QLatin1String("notice"));
        QVERIFY(all->setRecord(all->rowById(15), record));
    }
    // submitEdits writes the pending reports and leaves the model clean. A full reading, seen as a
    // reset, happens only where the list's order changes or a report is added.
    QVERIFY(all->submitEdits());
    QVERIFY(!all->isDirty());
    QCOMPARE(resets.count() > 0, readAgain);
    QCOMPARE(storedRow(7), expected);
    QCOMPARE(storedRow(12), expected);
    QCOMPARE(all->data(all->rowById(7), QStringLiteral("progress"), Qt::EditRole).toString(),
             QStringLiteral("Decke betoniert."));
    if (kind == "sorted") {
        // The earliest day puts report 12 first in ascending date order.
        QCOMPARE(all->rowById(12), 0);
    } else if (kind == "tie") {
        // Its earlier day puts it just below report 11 in descending order.
        QCOMPARE(all->rowById(12), all->rowById(11) + 1);
    } else if (kind == "new") {
        QVERIFY(stored(QStringLiteral("SELECT count(*) FROM entry WHERE id = %1").arg(added)).toInt() == 1);
    } else if (kind == "record") {
        QCOMPARE(stored(QStringLiteral("SELECT notice FROM entry WHERE id = 15")).toString(),
                 QStringLiteral("Gesetzt"));
    }
}

// After a write, the report list reads again only the reports written where it can tell which
// they were, and otherwise all of them; either way its rows are those of a reading of the whole
// table in the list's order. "select" in the writes reads the list in between, "read" only its
// first rows, and "fetch" the rest.
void TestModels::listReadAgainWhereWritten_data()
{
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("alone");

    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    // A copy of the first report under another id, number and day.
    const auto insert = [](int id, const char *number, const char *day) {
        return QStringList{"CREATE TEMP TABLE copied AS SELECT * FROM entry WHERE id = 1",
                           QStringLiteral("UPDATE copied SET id = %1, number = '%2', inspection_date = '%3'")
                               .arg(id)
                               .arg(QLatin1String(number), QLatin1String(day)),
                           "INSERT INTO entry SELECT * FROM copied", "DROP TABLE copied"};
    };
    // Id 900 lies past the 300 reports, and id 0 before the first.
    QTest::newRow("new report, by id") << QString() << asc << insert(900, "00250", "2019-01-01") << true;
    QTest::newRow("report before the first, by id")
        << QString() << asc << insert(0, "00000", "2001-01-01") << true;
    QTest::newRow("deleted, by number descending")
        << "number" << desc << QStringList{"DELETE FROM entry WHERE id IN (5, 77)"} << true;
    QTest::newRow("renumbered, by number")
        << "number" << asc << QStringList{"UPDATE entry SET number = '00007x' WHERE id = 100"} << true;
    // Three reports take report 10's number in stages, one with its lock flipped and one with a
    // new day. The list is read between two of the writes.
    QTest::newRow("equal numbers, by number descending")
        << "number" << desc
        << QStringList{"UPDATE entry SET number = (SELECT number FROM entry WHERE id = 10) WHERE id IN (20, "
                       "30)",
                       "UPDATE entry SET locked = 1 - locked WHERE id = 30",
                       "UPDATE entry SET inspection_date = '2031-01-01' WHERE id = 20", "select",
                       "UPDATE entry SET number = (SELECT number FROM entry WHERE id = 10) WHERE id = 40"}
        << true;
    QTest::newRow("new day, by date descending")
        << "inspection_date" << desc
        << QStringList{"UPDATE entry SET inspection_date = '2030-01-01' WHERE id = 3"} << true;
    QTest::newRow("texts beyond ASCII, by number")
        << "number" << asc
        << QStringList{QString::fromUtf8("UPDATE entry SET number = '\xc3\x84' WHERE id = 1"),
                       QString::fromUtf8("UPDATE entry SET number = '\xf0\x9f\x98\x80' WHERE id = 3"),
                       QString::fromUtf8("UPDATE entry SET number = '\xee\x80\x80' WHERE id = 4")}
        << true;
    // A write to every report is still read back without a whole reading.
    QTest::newRow("every report written, by number")
        << "number" << desc << QStringList{"UPDATE entry SET locked = 1 - locked"} << true;
    QTest::newRow("new report, list read in between")
        << "number" << desc
        << insert(901, "00251", "2019-01-02") + QStringList{"select", "DELETE FROM entry WHERE id = 901"}
        << true;
    // Text SQLite had to mend reads with this character, whose order is not the stored bytes'.
    QTest::newRow("replacement character")
        << "number" << asc
        << QStringList{QString::fromUtf8("UPDATE entry SET number = '\xef\xbf\xbd' WHERE id = 2")} << false;
    // Ill-formed bytes that SQLite reads as characters other than U+FFFD, in another order.
    for (const int dir : {asc, desc})
        QTest::addRow("text SQLite mends into other characters, %s", dir == asc ? "ascending" : "descending")
            << "number" << dir
            << QStringList{"UPDATE entry SET number = CAST(x'B0' AS TEXT) WHERE id = 2", "select",
                           "UPDATE entry SET number = CAST(x'E08281' AS TEXT) WHERE id = 3",
                           "UPDATE entry SET number = CAST(x'C280' AS TEXT) WHERE id = 4"}
            << false;
    QTest::newRow("number stored as bytes")
        << "number" << asc << QStringList{"UPDATE entry SET number = x'3137' WHERE id = 4"} << false;
    QTest::newRow("day stored as a number")
        << "inspection_date" << asc << QStringList{"UPDATE entry SET inspection_date = 20150305 WHERE id = 6"}
        << false;
    QTest::newRow("every report deleted at once")
        << QString() << asc << QStringList{"DELETE FROM entry"} << false;
    // A schema change, here a new index, brings a whole reading.
    QTest::newRow("new index") << "number" << asc
                               << QStringList{"CREATE INDEX entry_test_index ON entry (locked)"} +
                                      insert(902, "00252", "2019-01-03")
                               << false;
    // Writes rolled back after being read in between need no whole reading.
    QTest::newRow("new report rolled back")
        << "number" << desc
        << QStringList{"BEGIN"} + insert(903, "00253", "2019-01-04") + QStringList{"select", "ROLLBACK"}
        << true;
    QTest::newRow("renumbering rolled back to a savepoint")
        << "number" << asc
        << QStringList{"SAVEPOINT s", "UPDATE entry SET number = '00001' WHERE id = 50", "select",
                       "ROLLBACK TO s", "RELEASE s"}
        << true;
    // An update names a report by its new id alone: the old one is gone unheard.
    QTest::newRow("id changed, by number")
        << "number" << asc << QStringList{"UPDATE entry SET id = 5000 WHERE id = 5"} << false;
    // A report removed unheard is missing from a reading in the transaction; the rollback
    // brings it back along with the schema the reading was compared with, and the old row of a
    // report given another id makes up the count.
    QTest::newRow("unheard removal read in a transaction, then rolled back")
        << "number" << desc
        << QStringList{"BEGIN",
                       "CREATE UNIQUE INDEX entry_test_unique ON entry (number)",
                       "CREATE TEMP TABLE copied AS SELECT * FROM entry WHERE id = 1",
                       "UPDATE copied SET id = 904, number = (SELECT number FROM entry WHERE id = 10)",
                       "INSERT OR REPLACE INTO entry SELECT * FROM copied",
                       "DROP TABLE copied",
                       "select",
                       "ROLLBACK",
                       "UPDATE entry SET id = 5000 WHERE id = 20"}
        << false;
    // The same with the rows of a whole reading before the transaction read on inside it.
    QTest::newRow("unheard removal read on in a transaction, then rolled back")
        << "number" << desc
        << QStringList{"CREATE INDEX entry_test_index ON entry (locked)",
                       "read",
                       "BEGIN",
                       "CREATE UNIQUE INDEX entry_test_unique ON entry (number)",
                       "CREATE TEMP TABLE copied AS SELECT * FROM entry WHERE id = 1",
                       "UPDATE copied SET id = 904, number = (SELECT number FROM entry WHERE id = 10)",
                       "INSERT OR REPLACE INTO entry SELECT * FROM copied",
                       "fetch",
                       "ROLLBACK",
                       "UPDATE entry SET id = 5000 WHERE id = 20"}
        << false;
    // Statements naming the table read a temporary one of that name instead.
    QTest::newRow("temporary table in the table's place")
        << "number" << asc
        << QStringList{"CREATE TEMP TABLE entry AS SELECT * FROM main.entry WHERE id < 10", "select",
                       "UPDATE main.entry SET number = '00500' WHERE id = 3", "DROP TABLE temp.entry"}
        << false;
    QTest::newRow("temporary table in the table's place, still there")
        << "number" << asc << QStringList{"CREATE TEMP TABLE entry AS SELECT * FROM main.entry WHERE id < 10"}
        << false;
    // Report 5 takes id 6, replacing the report that held it.
    QTest::newRow("id taken over from another report, by id")
        << QString() << asc << QStringList{"UPDATE OR REPLACE entry SET id = 6 WHERE id = 5"} << false;
}

void TestModels::listReadAgainWhereWritten()
{
    QFETCH(QString, sortField);
    QFETCH(int, order);
    QFETCH(QStringList, writes);
    QFETCH(bool, alone);
    // A realistic diary of 300 reports.
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("again.wl2.workingcopy")), 300));
    auto *all = m_doc->modelEntryAllTyped();
    if (!sortField.isEmpty())
        all->setSort(all->fieldIndex(sortField), Qt::SortOrder(order));
    // The list is read whole before any write, with no trace installed yet.
    QVERIFY(all->select());
    all->fetch_all();

    // Which readings of the list the connection runs.
    struct Readings {
        int whole = 0;
        int some = 0;
    } readings;
    // The SQLite handle under the Qt connection, used to trace every statement it runs.
    sqlite3 *db = TrackedDatabase::handle(KQRDocument::db);
    QVERIFY(db);
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
            auto *counted = static_cast<Readings *>(context);
            // Only the list's own statements count, recognised by their column list. Those ending
            // in LIMIT 0 read no rows and are skipped.
            if (sql.startsWith(QLatin1String("SELECT \"id\", \"locked\"")) &&
                !sql.endsWith(QLatin1String("LIMIT 0")))
                ++(sql.contains(QLatin1String(" IN (")) ? counted->some : counted->whole);
            return 0;
        },
        &readings);
    QSqlQuery query(KQRDocument::db);
    // Writes run on a separate query of the same connection, while select, read and fetch drive
    // the model between them.
    for (const QString &write : qAsConst(writes)) {
        if (write == QLatin1String("select") || write == QLatin1String("read")) {
            QVERIFY(all->select());
            if (write == QLatin1String("select"))
                all->fetch_all();
        } else if (write == QLatin1String("fetch")) {
            all->fetch_all();
        } else {
            QVERIFY2(query.exec(write), qPrintable(query.lastError().text()));
        }
    }
    // The spy starts after the writes, so only the final update's days are counted.
    QSignalSpy dates(all, &KQRAllEntryTableModel::reportDatesChanged);
    QVERIFY(all->select());
    all->fetch_all();
    all->updateDates();
    // Tracing stops before the checks, so their own statements are not counted.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    // When alone is set, no reading of the whole list ran after the initial one.
    if (alone)
        QCOMPARE(readings.whole, 0);
    else
        QVERIFY(readings.whole > 0);
    QVERIFY(readings.some + readings.whole > 0);

    // The order the list must match: by id by default, by number with locked, day and id breaking
    // ties all in one direction, or else by the field and then id.
    const QString dir = order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QString orderBy = QStringLiteral("id ASC");
    if (sortField == QLatin1String("number"))
        orderBy = "number" + dir + ", locked" + dir + ", inspection_date" + dir + ", id" + dir;
    else if (!sortField.isEmpty())
        orderBy = sortField + dir + ", id" + dir;
    QVERIFY(query.exec("SELECT id, locked, number, inspection_date FROM entry ORDER BY " + orderBy));
    int row = 0;
    QSet<QDate> days;
    for (; query.next(); ++row) {
        for (int column = 0; column < 4; ++column) {
            const QString field = query.record().fieldName(column);
            // storedValue gives what the model holds for a row, compared with the file in value,
            // type and nullness.
            const QVariant stored = all->storedValue(row, field);
            QVERIFY2(stored == query.value(column) && stored.userType() == query.value(column).userType() &&
                         stored.isNull() == query.value(column).isNull(),
                     qPrintable(QStringLiteral("row %1 %2: %3 for %4")
                                    .arg(row)
                                    .arg(field, stored.toString(), query.value(column).toString())));
        }
        // Days that do not parse as ISO are left out of the expected set.
        const QDate day = QDate::fromString(query.value(3).toString(), Qt::ISODate);
        if (day.isValid())
            days.insert(day);
    }
    QCOMPARE(all->rowCount(), row);
    QList<QDate> expected = days.values();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(dates.count(), 1);
    QCOMPARE(dates.at(0).at(0).value<QList<QDate>>(), expected);
    // Every 37th row checks that rowById agrees with the rows read again.
    for (int r = 0; r < row; r += 37)
        QCOMPARE(all->rowById(all->storedValue(r, QStringLiteral("id")).toInt()), r);

    // A day written since the list was read: the days are the file's.
    if (row > 0) {
        // The newest report gets a day no reading has seen, so updateDates must tell the file's
        // days.
        QVERIFY(query.exec(
            "UPDATE entry SET inspection_date = '2040-02-02' WHERE id = (SELECT max(id) FROM entry)"));
        all->updateDates();
        QCOMPARE(dates.count(), 2);
        QVERIFY(dates.at(1).at(0).value<QList<QDate>>().contains(QDate(2040, 2, 2)));
    }
}

// The calendar's days after writes the list has not read yet are the file's, also where a
// report took another id.
void TestModels::daysOfReportsWrittenSinceTheList_data()
{
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("id and day changed")
        << QStringList{"UPDATE entry SET id = 5000, inspection_date = '2041-01-01' WHERE id = 5"};
    QTest::newRow("id changed, then deleted")
        << QStringList{"UPDATE entry SET id = 5000 WHERE id = 5", "DELETE FROM entry WHERE id = 5000"};
}

void TestModels::daysOfReportsWrittenSinceTheList()
{
    QFETCH(QStringList, writes);
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("days.wl2.workingcopy")), 120));
    auto *all = m_doc->modelEntryAllTyped();
    QSqlQuery query(KQRDocument::db);
    // Report 5 alone on its day.
    QVERIFY(query.exec(QStringLiteral("UPDATE entry SET inspection_date = '2045-05-05' WHERE id = 5")));
    QVERIFY(all->select());
    all->fetch_all();
    // The writes move report 5 to id 5000, with a new day or deleted, after the list was read.
    for (const QString &write : qAsConst(writes))
        QVERIFY2(query.exec(write), qPrintable(query.lastError().text()));
    QSignalSpy dates(all, &KQRAllEntryTableModel::reportDatesChanged);
    all->updateDates();
    // ISO days sort as text in date order, so ORDER BY 1 matches the sorted list that is told.
    QVERIFY(query.exec(QStringLiteral("SELECT DISTINCT inspection_date FROM entry ORDER BY 1")));
    QList<QDate> expected;
    while (query.next())
        expected << QDate::fromString(query.value(0).toString(), Qt::ISODate);
    // 2045-05-05 belonged to report 5 alone and must be gone.
    QVERIFY(!expected.contains(QDate(2045, 5, 5)));
    QCOMPARE(dates.count(), 1);
    QCOMPARE(dates.at(0).at(0).value<QList<QDate>>(), expected);
}

// A file whose reports lack a column that orders equal numbers still lists every report by
// number, also once one of them is written again.
void TestModels::listWithoutAColumnOfItsOrder()
{
    // A realistic diary of 40 reports.
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("unlocked.wl2.workingcopy")), 40));
    QSqlQuery change(KQRDocument::db);
    // Indexes that could name locked are dropped first, because SQLite refuses to drop an indexed
    // column.
    for (const char *statement :
         {"DROP INDEX IF EXISTS entry_list_index", "DROP INDEX IF EXISTS entry_number_index",
          "ALTER TABLE entry DROP COLUMN locked"})
        QVERIFY2(change.exec(QLatin1String(statement)), qPrintable(change.lastError().text()));
    auto *all = m_doc->modelEntryAllTyped();
    // The sort is cleared before reading, because dropping locked shifts the indexes of the
    // columns after it.
    all->setSort(-1, Qt::AscendingOrder);
    QVERIFY(all->select());
    // The model sees the new layout, which has no locked column.
    QCOMPARE(all->fieldIndex(QStringLiteral("locked")), -1);
    all->setSort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
    QVERIFY(all->select());
    all->fetch_all();
    QCOMPARE(all->rowCount(), 40);
    // Report 40 lists first by number, descending.
    QCOMPARE(all->storedValue(0, QStringLiteral("id")).toInt(), 40);
    // A higher number written behind the model's back moves report 7 to the top after select.
    QVERIFY(change.exec(QStringLiteral("UPDATE entry SET number = '99999' WHERE id = 7")));
    QVERIFY(all->select());
    all->fetch_all();
    QCOMPARE(all->rowCount(), 40);
    QCOMPARE(all->storedValue(0, QStringLiteral("id")).toInt(), 7);
    QCOMPARE(all->storedValue(1, QStringLiteral("id")).toInt(), 40);
}

// The calendar's day finds the first report the list shows of it, its day read as the list
// reads it whatever form it is stored in.
void TestModels::firstRowOfDay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("as written") << QVariant("2016-07-01");
    QTest::newRow("other separators") << QVariant("2016/07/01");
    QTest::newRow("with a time") << QVariant("2016-07-01T08:00");
    QTest::newRow("another day") << QVariant("2016-07-02");
    QTest::newRow("no such day") << QVariant("2016-02-30");
    QTest::newRow("German form") << QVariant("01.07.2016");
    QTest::newRow("a number") << QVariant(20160701);
}

void TestModels::firstRowOfDay()
{
    QFETCH(QVariant, stored);
    QVERIFY(attachRealistic(m_doc, m_env->file(QStringLiteral("day.wl2.workingcopy")), 60));
    auto *all = m_doc->modelEntryAllTyped();
    QSqlQuery update(KQRDocument::db);
    // Reports 40 and 50 get the stored form of the day under test.
    update.prepare(QStringLiteral("UPDATE entry SET inspection_date = ? WHERE id IN (40, 50)"));
    update.addBindValue(stored);
    QVERIFY(update.exec());
    all->setSort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
    QVERIFY(all->select());
    all->fetch_all();
    // The day of the last listed report, a third day to look up.
    const QDate last =
        all->data(all->rowCount() - 1, QStringLiteral("inspection_date"), Qt::EditRole).toDate();
    for (const QDate &day : {QDate(2016, 7, 1), QDate(2016, 7, 2), last}) {
        int expected = -1;
        // The expected row is the first whose day, as the list reads it, equals the day, or -1
        // when none does.
        for (int row = 0; row < all->rowCount() && expected < 0; ++row)
            if (all->data(row, QStringLiteral("inspection_date"), Qt::EditRole).toDate() == day)
                expected = row;
        QCOMPARE(all->firstRowOfDay(day), expected);
    }
    // The last report's day is not the first row's, so the search has to go past row 0.
    QVERIFY(all->firstRowOfDay(last) > 0);
}

// QTEST_MAIN runs the slots in their declared order. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestModels)
#include "tst_models.moc"
