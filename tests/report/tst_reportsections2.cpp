/*
 * Tests the remaining report sections through the CWkPrintoutReport getters and a full printPdf
 * run, and tests the SectionQuery and SectionStatements helpers directly. Each test inserts rows
 * for a fresh report through the fixture, builds a report over its id, calls one getter and
 * compares the cell texts. In the expected strings, the texts of one cell are separated by '|'.
 * The static helpers time_span and equipment_sums are called without a report. Several cases check
 * that a deleted, missing or id-0 company, a midnight time or an invalid date yields an empty part
 * rather than an error.
 */
#include "reporttestbase.h"

#include "printing/report/sections/sectionquery.h"
#include "printing/report/sections/workforcecells.h"

#include <QSqlError>

// Materials, deficiencies, delays, obstructions, plans, telephone notes, measures, workforce and
// equipment as the printed report gathers them.
class TestReportSections2 : public ReportTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpEnvironment(); }
    void init() { newDocument(); }

    void materials_data();
    void materials();
    void materialsInterleaveAndKeepEveryRow();
    void progressRows_data();
    void progressRows();
    void statementAFailsBStillPrints();
    void statementsKeptForARun();
    void documents();
    void telephoneAndMeasures();
    void workforceExample();
    void workforcePersonsAndTotals();
    void workforceRowsSharingPosition();
    void workforceCompanies();
    void equipment_data();
    void equipment();
    void headlineSums();

private:
    int m_report = 0;
};

void TestReportSections2::materials_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QStringList>("cell");
    // Fills a row with a material and pos 1, and lets each case override or add columns.
    const auto row = [](const QVariantMap &v) {
        QVariantMap m = {{"material", "Beton"}, {"pos", 1}};
        for (auto it = v.constBegin(); it != v.constEnd(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    // A fraction prints with German separators and two decimals, then the unit follows after a
    // space, and the cell ends with a full stop.
    QTest::newRow("fraction gets two decimals")
        << row({{"quantity", 2.5}, {"unit", "m³"}}) << QStringList{"Beton, 2,50 m³."};
    // A whole number prints without decimals.
    QTest::newRow("whole number stays")
        << row({{"quantity", 3.0}, {"unit", "m³"}}) << QStringList{"Beton, 3 m³."};
    // 1234.5 prints as "1.234,50". With no unit, the space before the unit stays, leaving " ." at
    // the end.
    QTest::newRow("group separator") << row({{"quantity", 1234.5}}) << QStringList{"Beton, 1.234,50 ."};
    // With no quantity, the empty quantity and the unit's space leave two spaces after the comma.
    QTest::newRow("unit without quantity") << row({{"unit", "m³"}}) << QStringList{"Beton,  m³."};
    // A temperature of zero or below is left out.
    QTest::newRow("temperature 0") << row({{"material_temperature", 0}}) << QStringList{"Beton."};
    QTest::newRow("temperature below 0") << row({{"material_temperature", -1}}) << QStringList{"Beton."};
    // A positive temperature is added with its label and "°C".
    QTest::newRow("temperature 12") << row({{"material_temperature", 12}})
                                    << QStringList{"Beton, Baustofftemperatur: 12°C."};
    // The closing full stop is added whatever the note ends with, so "fertig." becomes "fertig..".
    QTest::newRow("note ending in a full stop")
        << row({{"note", "fertig."}}) << QStringList{"Beton, fertig.."};
    // Process, conditions and workflow follow the material in this order; the last two carry
    // labels.
    QTest::newRow("all parts")
        << row({{"process", "gepumpt"}, {"conditions", "trocken"}, {"workflow", "zügig"}})
        << QStringList{"Beton, gepumpt, Verarbeitungsbedingungen: trocken, Arbeitsabläufe: zügig."};
    // An empty material still gives one text made of the lone full stop.
    QTest::newRow("all empty") << QVariantMap{{"material", ""}, {"pos", 1}} << QStringList{"."};
    // A document adds a second text to the same cell, and the "_17" before the extension is
    // removed from the file name.
    QTest::newRow("document only") << QVariantMap{{"material", ""},
                                                  {"document", "Grundriss_17.pdf"},
                                                  {"pos", 1}}
                                   << QStringList{".", "Dokument: Grundriss.pdf"};
}

void TestReportSections2::materials()
{
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, cell);
    const int id = fixture->report();
    values.insert(QStringLiteral("entry_id"), id);
    fixture->insert(QStringLiteral("entry_constructionmaterial"), values);
    CWkPrintoutReport report(nullptr, {id});
    CColumn column;
    report.get_materials(id, column);
    // One material row gives one cell. The loop collects each text of that cell, so the
    // expectation can list several texts.
    QCOMPARE(column.size(), 1);
    QStringList got;
    for (const CText &t : column.first())
        got << t.text;
    QCOMPARE(got, cell);
}

void TestReportSections2::materialsInterleaveAndKeepEveryRow()
{
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller GmbH"));
    const int gone = fixture->company(QStringLiteral("Weg GmbH"));
    QSqlQuery(CWkPrintout::database()).exec(QStringLiteral("DELETE FROM company WHERE id=%1").arg(gone));
    const QString t = QStringLiteral("entry_constructionmaterial");
    // Rows are inserted out of pos order, and the result must follow pos.
    fixture->insert(t, {{"entry_id", id}, {"material", "zwei"}, {"pos", 2}});
    fixture->insert(t, {{"entry_id", id}, {"material", "eins"}, {"company_id", keller}, {"pos", 1}});
    // This row's company was deleted, so it prints without the company part.
    fixture->insert(t, {{"entry_id", id}, {"material", "drei"}, {"company_id", gone}, {"pos", 3}});
    // This row shares pos 3 with "drei". Both print, and the row inserted first comes first.
    fixture->insert(t, {{"entry_id", id}, {"material", "auch drei"}, {"company_id", keller}, {"pos", 3}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn column;
    report.get_materials(id, column);
    // A company that resolves is added as ", von Firma: <name>" before the closing full stop.
    QCOMPARE(texts(column), (QStringList{"eins, von Firma: Keller GmbH.", "zwei.", "drei.",
                                         "auch drei, von Firma: Keller GmbH."}));
}

void TestReportSections2::progressRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("date");
    // The room name comes first, then the room book number in parentheses, then the photo count
    // with the plural "Bilder". The description follows on a new line.
    QTest::newRow("room, book number, photos") << 4
                                               << QVariantMap{{"roomname", "Küche"},
                                                              {"roombook_number", "1.04"},
                                                              {"image_cnt", 3},
                                                              {"description", "Riss"}}
                                               << "Küche (1.04) - 3 Bilder im Anhang\nRiss"
                                               << "";
    // One photo gives the singular "Bild". Without a room name, the book number stands without
    // parentheses.
    QTest::newRow("book number, one photo")
        << 4 << QVariantMap{{"roombook_number", "1.04"}, {"image_cnt", 1}} << "1.04 - 1 Bild im Anhang"
        << "";
    QTest::newRow("room only") << 4 << QVariantMap{{"roomname", "Bad"}, {"description", "Fliese"}}
                               << "Bad\nFliese"
                               << "";
    // A photo count of zero or below adds no photo text.
    QTest::newRow("no photos for 0") << 4 << QVariantMap{{"image_cnt", 0}, {"description", "x"}} << "x"
                                     << "";
    QTest::newRow("no photos for -1") << 4 << QVariantMap{{"image_cnt", -1}, {"description", "x"}} << "x"
                                      << "";
    // Type 4 labels the due date "Beseitigung bis" and prints it as dd.MM.yy.
    QTest::newRow("deficiency due date")
        << 4 << QVariantMap{{"description", "x"}, {"date", "2014-03-10"}} << "x"
        << "Beseitigung bis: 10.03.14";
    // Spaces around the stored date do not stop it from being read.
    QTest::newRow("obstruction due date")
        << 2 << QVariantMap{{"description", "x"}, {"date", " 2014-03-10 "}} << "x"
        << "Beseitigung bis: 10.03.14";
    // Type 1 uses the label "Aufarbeitung bis" instead.
    QTest::newRow("delay due date") << 1 << QVariantMap{{"description", "x"}, {"date", "2014-03-10"}} << "x"
                                    << "Aufarbeitung bis: 10.03.14";
    // An invalid date such as 30 February prints an empty date cell.
    QTest::newRow("invalid date") << 1 << QVariantMap{{"description", "x"}, {"date", "2014-02-30"}} << "x"
                                  << "";
    QTest::newRow("empty date") << 2 << QVariantMap{{"description", "x"}, {"date", ""}} << "x"
                                << "";
}

void TestReportSections2::progressRows()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, values);
    QFETCH(QString, description);
    QFETCH(QString, date);
    const int id = fixture->report();
    values.insert(QStringLiteral("entry_id"), id);
    values.insert(QStringLiteral("type"), type);
    values.insert(QStringLiteral("pos"), 1);
    fixture->insert(QStringLiteral("entry_progress"), values);
    CWkPrintoutReport report(nullptr, {id});
    CColumn companies, descriptions, dates;
    // One table feeds all three getters, and the type chooses which one reads the row: 1 goes to
    // get_advantage, 2 to get_invalidities and any other value to get_defects.
    if (type == 1)
        report.get_advantage(id, companies, descriptions, dates);
    else if (type == 2)
        report.get_invalidities(id, companies, descriptions, dates);
    else
        report.get_defects(id, companies, descriptions, dates);
    QCOMPARE(texts(descriptions), QStringList{description});
    QCOMPARE(texts(dates), QStringList{date});
    // A row without a company still gets one company cell with empty text.
    QCOMPARE(texts(companies), QStringList{QString()});
}

void TestReportSections2::statementAFailsBStillPrints()
{
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller GmbH"));
    fixture->insert(
        QStringLiteral("entry_progress"),
        {{"entry_id", id}, {"type", 4}, {"company_id", keller}, {"description", "mit"}, {"pos", 1}});
    fixture->insert(QStringLiteral("entry_progress"),
                    {{"entry_id", id}, {"type", 4}, {"description", "ohne"}, {"pos", 2}});
    QSqlQuery q(CWkPrintout::database());
    // Dropping a company column makes the statement named get_defects.1, which reads the row that
    // has a company, fail. The statement named get_defects.2 still runs.
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE company DROP COLUMN telefax")));
    // The whole print must still produce a file despite the failing statement.
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    // During this print, the failure of get_defects.1 is logged exactly twice, and get_defects.2
    // logs nothing.
    QCOMPARE(criticalsNaming(QStringLiteral("get_defects.1")), 2);
    QCOMPARE(criticalsNaming(QStringLiteral("get_defects.2")), 0);
    const QString text = PrintFixture::pdfTexts(pdf).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("ohne")));
    // The row with a company is missing from the PDF, while the row without one is printed.
    QVERIFY(!text.contains(QStringLiteral("mit")));
}

// A run prepares each statement once: a statement in use is not handed out again, every use
// binds its own values, and a statement read only in part holds no read on the document after
// its use, so another program's write goes through meanwhile.
void TestReportSections2::statementsKeptForARun()
{
    QSqlQuery setUp(CWkPrintout::database());
    QVERIFY(setUp.exec(QStringLiteral("CREATE TABLE kept_rows (x INTEGER)")));
    QVERIFY(setUp.exec(QStringLiteral("INSERT INTO kept_rows VALUES (1), (2), (3)")));
    const QString echo = QStringLiteral("SELECT :v AS v");
    // Binds :v, runs the statement and reads the first row. It returns -1 if either the run or the
    // read fails.
    const auto value = [&](SectionQuery &q, int v) {
        q.bind(QStringLiteral(":v"), v);
        return q.exec() && q.next() ? q.integer(QStringLiteral("v")) : -1;
    };
    // Stays in scope for every query below, so they all belong to one run.
    SectionStatements run;
    {
        SectionQuery outer(echo, QStringLiteral("outer"), __LINE__);
        QCOMPARE(value(outer, 1), 1);
        {
            // This query has the same text while outer is still in use, so it must get its own
            // statement.
            SectionQuery inner(echo, QStringLiteral("inner"), __LINE__);
            QCOMPARE(value(inner, 2), 2);
        }
        // outer still reads 1 after inner bound and read 2, so the two did not share a statement.
        QCOMPARE(outer.integer(QStringLiteral("v")), 1);
    }
    {
        // Both earlier queries are gone, so the same text is used again, and the new bind must
        // give 3.
        SectionQuery again(echo, QStringLiteral("again"), __LINE__);
        QCOMPARE(value(again, 3), 3);
    }
    {
        // Reads only the first of three rows before it goes out of scope.
        SectionQuery part(QStringLiteral("SELECT x FROM kept_rows ORDER BY x"), QStringLiteral("part"),
                          __LINE__);
        QVERIFY(part.exec() && part.next());
        QCOMPARE(part.integer(QStringLiteral("x")), 1);
    }
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(m_env->file(QStringLiteral("report.wl2")));
        // A busy timeout of 0 makes the write fail at once, instead of waiting, if the run still
        // holds a read.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        QSqlQuery write(other);
        QVERIFY2(write.exec(QStringLiteral("INSERT INTO kept_rows VALUES (4)")),
                 qPrintable(write.lastError().text()));
        other.close();
    }
    // The block above has already destroyed the database handle and the query, so the named
    // connection can be removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    SectionQuery count(QStringLiteral("SELECT count(*) AS n FROM kept_rows"), QStringLiteral("count"),
                       __LINE__);
    QVERIFY(count.exec() && count.next());
    // A count of 4 shows that the other connection's insert was stored.
    QCOMPARE(count.integer(QStringLiteral("n")), 4);
    QCOMPARE(m_prompter->log().size(), 0);
}

void TestReportSections2::documents()
{
    const int id = fixture->report();
    const int statik = fixture->company(QStringLiteral("Statik Plus"));
    // A company with an empty name still resolves, unlike an id that has no company row.
    const int blank = fixture->company(QString());
    const QString t = QStringLiteral("entry_scheduleddelivery");
    fixture->insert(t, {{"entry_id", id},
                        {"deliverynumber", "12"},
                        {"company_id", statik},
                        {"comment", "EG"},
                        {"document", "Grundriss_17.pdf"},
                        {"deliverydate", "2014-03-04"},
                        {"pos", 3}});
    fixture->insert(t, {{"entry_id", id}, {"deliveryindex", "B"}, {"company_id", blank}, {"pos", 1}});
    // Company id 99 has no row, and "x" is not a date.
    fixture->insert(t, {{"entry_id", id},
                        {"deliverynumber", "12"},
                        {"deliveryindex", "B"},
                        {"company_id", 99},
                        {"comment", "weg"},
                        {"deliverydate", "x"},
                        {"pos", 2}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn numbers, dates, handovers;
    // The return value is the number of rows, here 3.
    QCOMPARE(report.get_documents(id, numbers, dates, handovers), 3);
    // Rows follow pos. Number and index are joined by a space in the first text; the second text
    // is the document name with "_17" removed, or empty when there is none.
    QCOMPARE(texts(numbers), (QStringList{"B|", "12 B|", "12|Grundriss.pdf"}));
    // The unreadable date "x" gives an empty cell; a valid date prints with its weekday.
    QCOMPARE(texts(dates), (QStringList{"Dienstag, 04.03.14", "", "Dienstag, 04.03.14"}));
    // A company that resolves, even with an empty name, gives the "Übergeben an: " text with the
    // comment as the second text. A company id without a row gives only the comment.
    QCOMPARE(texts(handovers), (QStringList{"Übergeben an: |", "weg", "Übergeben an: Statik Plus|EG"}));
}

void TestReportSections2::telephoneAndMeasures()
{
    const int id = fixture->report();
    const int brandt = fixture->company(QStringLiteral("Elektro Brandt"));
    fixture->insert(
        QStringLiteral("entry_telephone_notice"),
        {{"entry_id", id}, {"company_id", brandt}, {"time", "14:30:00"}, {"description", "a"}, {"pos", 1}});
    fixture->insert(QStringLiteral("entry_telephone_notice"),
                    {{"entry_id", id}, {"time", "14:30:00"}, {"description", "b"}, {"pos", 2}});
    fixture->insert(QStringLiteral("entry_telephone_notice"),
                    {{"entry_id", id}, {"company_id", brandt}, {"description", "c"}, {"pos", 3}});
    fixture->insert(QStringLiteral("entry_constructionmeasure"),
                    {{"entry_id", id}, {"location", ""}, {"description", "Betonage"}, {"pos", 1}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn companies, descriptions, times;
    report.get_telephone_notice(id, companies, descriptions, times);
    // The time gets "Uhr" only in the row that also has a company. Without a company the bare time
    // prints, and with no time the cell is empty.
    QCOMPARE(texts(times), (QStringList{"14:30 Uhr", "14:30", ""}));
    QCOMPARE(texts(companies), (QStringList{"Elektro Brandt", "", "Elektro Brandt"}));
    CColumn measures, spans;
    report.get_measures(id, measures, spans);
    // The measure cell holds the empty location and then the description, and the description text
    // carries a font.
    QCOMPARE(texts(measures), QStringList{"|Betonage"});
    QVERIFY(measures.first().last().hasFont);

    // time_span puts spaces around the dash, unlike the inspection line, and treats 00:00 as a
    // missing time at either end.
    const QStringList spansExpected = {"08:00 - 10:30 Uhr", "10:30 Uhr", "08:00 Uhr", ""};
    const QList<QPair<QString, QString>> times2 = {{"08:00:00", "10:30:00"},
                                                   {"00:00:00", "10:30:00"},
                                                   {"08:00:00", "00:00:00"},
                                                   {"00:00:00", "00:00:00"}};
    for (int i = 0; i < times2.size(); ++i)
        QCOMPARE(CWkPrintoutReport::time_span(times2.at(i).first, times2.at(i).second), spansExpected.at(i));
}

void TestReportSections2::workforceExample()
{
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller GmbH"));
    // The comment's surrounding spaces are trimmed in the company cell.
    const int wf =
        fixture->insert(QStringLiteral("entry_workforce"),
                        {{"entry_id", id}, {"company_id", keller}, {"comment", " Kolonne "}, {"pos", 1}});
    fixture->insert(QStringLiteral("entry_time_recording"), {{"entry_id", id},
                                                             {"workforce_id", wf},
                                                             {"person_count", 3},
                                                             {"person_type", "Facharbeiter"},
                                                             {"time_from", "07:00:00"},
                                                             {"time_to", "16:00:00"},
                                                             {"breaks", 60},
                                                             {"hours", 24.0},
                                                             {"pos", 1}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn company, persons, types, times, breaks, hours;
    double manHours = -1;
    // The return value is the total person count, here 3. manHours is the sum of the stored hours,
    // 24.0.
    QCOMPARE(report.get_workforce(id, company, persons, types, times, breaks, hours, manHours), 3);
    QCOMPARE(manHours, 24.0);
    QCOMPARE(texts(company), QStringList{"Keller GmbH|Kolonne"});
    // The cell lists each record's count, then an empty text, then the row's total.
    QCOMPARE(texts(persons), QStringList{"3||3"});
    QCOMPARE(texts(types), QStringList{"Facharbeiter||Personen"});
    // Times print as "from-to Uhr", without spaces around the dash.
    QCOMPARE(texts(times), QStringList{"07:00-16:00 Uhr"});
    QCOMPARE(texts(breaks), QStringList{"(- 60 min)"});
    // Hours print with two decimals and a decimal comma, once for the record and once as the row's
    // total.
    QCOMPARE(texts(hours), QStringList{"24,00 Mannstunden||24,00 Mannstunden"});
    QVERIFY(times.first().first().hasFont && company.first().last().hasFont);

    // No workforce rows: no company cell, one cell without text in each other column.
    const int empty = fixture->report();
    CColumn c2, p2, t2, ti2, b2, h2;
    QCOMPARE(report.get_workforce(empty, c2, p2, t2, ti2, b2, h2, manHours), 0);
    // manHours was 24 after the first call and is now 0, so each call overwrites it rather than
    // adding to it.
    QCOMPARE(manHours, 0.0);
    QVERIFY(c2.isEmpty());
    QCOMPARE(p2.size(), 1);
    QVERIFY(p2.first().isEmpty() && h2.first().isEmpty());
}

void TestReportSections2::workforcePersonsAndTotals()
{
    const int id = fixture->report();
    // Inserts one workforce row at pos, then its time records. Each record is given the row's id
    // and pos 1 unless it sets its own pos.
    const auto row = [&](int pos, const QList<QVariantMap> &records) {
        const int wf = fixture->insert(QStringLiteral("entry_workforce"), {{"entry_id", id}, {"pos", pos}});
        for (QVariantMap r : records) {
            r.insert(QStringLiteral("entry_id"), id);
            r.insert(QStringLiteral("workforce_id"), wf);
            r.insert(QStringLiteral("pos"), r.value(QStringLiteral("pos"), 1));
            fixture->insert(QStringLiteral("entry_time_recording"), r);
        }
    };
    // Counts 1 and 0 give "1|||1": a zero count prints empty, and a total of 1 is labelled
    // "Person".
    row(1, {{{"person_count", 1}}, {{"person_count", 0}, {"pos", 2}}});
    row(2, {{{"person_count", 1}}, {{"person_count", 1}, {"pos", 2}}});
    // A single record with count 0 prints as "||": the count, the separator text and the total are
    // all empty.
    row(3, {{{"person_count", 0},
             {"hours", 1234.5},
             {"time_from", "00:00:00"},
             {"time_to", "10:00:00"},
             {"breaks", 30}}});
    // Types up to 25 characters stay whole. Longer ones are cut to 22 characters plus "...", so 26
    // b become 22 b and "...".
    row(4, {{{"person_count", 2}, {"person_type", QString(25, QLatin1Char('a'))}},
            {{"person_count", 0}, {"person_type", QString(26, QLatin1Char('b'))}, {"pos", 2}},
            {{"person_count", 0}, {"person_type", QString(30, QLatin1Char('c'))}, {"pos", 3}}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn company, persons, types, times, breaks, hours;
    double manHours = 0;
    // The total person count returned is 1 + 2 + 0 + 2 = 5.
    QCOMPARE(report.get_workforce(id, company, persons, types, times, breaks, hours, manHours), 5);
    QCOMPARE(texts(persons), (QStringList{"1|||1", "1|1||2", "||", "2||||2"}));
    QCOMPARE(texts(types).at(0), QStringLiteral("|||Person"));
    QCOMPARE(texts(types).at(1), QStringLiteral("|||Personen"));
    QCOMPARE(texts(types).at(2), QStringLiteral("||"));
    QCOMPARE(texts(types).at(3), QString(25, QLatin1Char('a')) + "|" + QString(22, QLatin1Char('b')) +
                                     "...|" + QString(22, QLatin1Char('c')) + "...||Personen");
    QCOMPARE(texts(hours).at(2), QStringLiteral("1.234,50 Mannstunden||1.234,50 Mannstunden"));
    QCOMPARE(texts(times).at(2), QString()); // a time from 00:00 counts as missing, and so do its breaks
    QCOMPARE(texts(breaks).at(2), QString());
}

void TestReportSections2::workforceRowsSharingPosition()
{
    const int id = fixture->report();
    // Both workforce rows share pos 1, and their records are inserted alternately below.
    const int a = fixture->insert(QStringLiteral("entry_workforce"), {{"entry_id", id}, {"pos", 1}});
    const int b = fixture->insert(QStringLiteral("entry_workforce"), {{"entry_id", id}, {"pos", 1}});
    for (int pos = 1; pos <= 2; ++pos) {
        for (int wf : {a, b})
            fixture->insert(
                QStringLiteral("entry_time_recording"),
                {{"entry_id", id}, {"workforce_id", wf}, {"person_count", wf == a ? 1 : 2}, {"pos", pos}});
    }
    CWkPrintoutReport report(nullptr, {id});
    CColumn company, persons, types, times, breaks, hours;
    double manHours = 0;
    report.get_workforce(id, company, persons, types, times, breaks, hours, manHours);
    // One row per workforce row, its records together.
    QCOMPARE(texts(persons), (QStringList{"1|1||2", "2|2||4"}));
}

// The company cell names the row's company whatever its id: a diary made elsewhere may hold a
// company of id 0, which the other sections of the report name too.
void TestReportSections2::workforceCompanies()
{
    const int id = fixture->report();
    // The company is inserted with an explicit id of 0.
    const int zero = fixture->insert(QStringLiteral("company"), {{"id", 0}, {"company", "Null GmbH"}});
    const int gone = fixture->company(QStringLiteral("Weg GmbH"));
    QVERIFY(
        QSqlQuery(CWkPrintout::database()).exec(QStringLiteral("DELETE FROM company WHERE id=%1").arg(gone)));
    const QString t = QStringLiteral("entry_workforce");
    fixture->insert(t, {{"entry_id", id}, {"company_id", zero}, {"comment", "a"}, {"pos", 1}});
    fixture->insert(t, {{"entry_id", id}, {"company_id", gone}, {"comment", "b"}, {"pos", 2}});
    fixture->insert(t, {{"entry_id", id}, {"comment", "c"}, {"pos", 3}});
    fixture->insert(QStringLiteral("entry_attendee"), {{"entry_id", id}, {"company_id", zero}, {"pos", 1}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn company, persons, types, times, breaks, hours;
    double manHours = 0;
    report.get_workforce(id, company, persons, types, times, breaks, hours, manHours);
    // A deleted company and a missing company both leave the first text empty, and the comment
    // still prints.
    QCOMPARE(texts(company), (QStringList{"Null GmbH|a", "|b", "|c"}));
    CColumn attendees, comments;
    report.get_attendee(id, attendees, comments);
    QCOMPARE(texts(attendees), QStringList{"Null GmbH"});
}

void TestReportSections2::equipment_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("times");
    // Times are stored in minutes and print as h:mm. The productive time is operating time minus
    // downtime, so 480 - 30 = 450 prints as 7:30.
    QTest::newRow("operating and down") << QVariantMap{{"operating_time", 480}, {"downtime", 30}}
                                        << "Stillstand: 0:30 Stunden|Einsatzzeit: 8:00 Stunden|"
                                           "Leistungszeit: 7:30 Stunden";
    // A negative productive time keeps its sign: 30 - 60 = -30 prints as "-0:30".
    QTest::newRow("signed productive") << QVariantMap{{"operating_time", 30}, {"downtime", 60}}
                                       << "Stillstand: 1:00 Stunden|Einsatzzeit: 0:30 Stunden|"
                                          "Leistungszeit: -0:30 Stunden";
    // When the two are equal, a productive time of zero is left out.
    QTest::newRow("equal") << QVariantMap{{"operating_time", 60}, {"downtime", 60}}
                           << "Stillstand: 1:00 Stunden|Einsatzzeit: 1:00 Stunden";
    QTest::newRow("downtime only") << QVariantMap{{"downtime", 5}} << "Stillstand: 0:05 Stunden";
    // Arrival alone keeps the two spaces that would separate it from a departure.
    QTest::newRow("arrival only") << QVariantMap{{"entry_time", "07:00:00"}} << "Zugang: 07:00 Uhr  ";
    QTest::newRow("departure only") << QVariantMap{{"exit_time", "16:00:00"}} << "Abgang: 16:00 Uhr";
    QTest::newRow("both") << QVariantMap{{"entry_time", "07:00:00"}, {"exit_time", "16:00:00"}}
                          << "Zugang: 07:00 Uhr  Abgang: 16:00 Uhr";
    // An arrival at midnight counts as missing, so the line is empty.
    QTest::newRow("midnight is missing") << QVariantMap{{"entry_time", "00:00:00"}} << "";
}

void TestReportSections2::equipment()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, times);
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller GmbH"));
    values.insert(QStringLiteral("entry_id"), id);
    values.insert(QStringLiteral("equipment"), QStringLiteral("Bagger"));
    values.insert(QStringLiteral("company_id"), keller);
    values.insert(QStringLiteral("pos"), 1);
    fixture->insert(QStringLiteral("entry_equipment"), values);
    fixture->insert(QStringLiteral("entry_equipment"), {{"entry_id", id},
                                                        {"equipment", "Kran"},
                                                        {"operating_zone", "Nord"},
                                                        {"comment", "neu"},
                                                        {"downtime_reasons", "Wind"},
                                                        {"operating_time", 60},
                                                        {"pos", 2}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn equipment, timeLines, remarks;
    int operating = 100, down = 0;
    // operating starts at 100 to show that the call adds to the caller's totals rather than
    // resetting them.
    report.get_equipment(id, equipment, timeLines, remarks, operating, down);
    QCOMPARE(texts(timeLines).first(), times);
    // The first row's second text is its company; the second row has no company, and its second
    // text is the operating zone.
    QCOMPARE(texts(equipment), (QStringList{"Bagger|Keller GmbH", "Kran|Nord"}));
    // Remarks list the downtime reasons and then the note, and stay empty when a row has neither.
    QCOMPARE(texts(remarks), (QStringList{"", "Stillstandsgründe: Wind|Notiz: neu"}));
    // Both rows add their operating time: 100 + the case's value + 60. Downtime adds only this
    // case's value, because the second row has none.
    QCOMPARE(operating, 100 + values.value(QStringLiteral("operating_time")).toInt() + 60);
    QCOMPARE(down, values.value(QStringLiteral("downtime")).toInt());
}

void TestReportSections2::headlineSums()
{
    // 307 minutes print as 5:07 and 45 as 0:45. A part whose value is zero is left out, and both
    // at zero give an empty string.
    QCOMPARE(CWkPrintoutReport::equipment_sums(307, 45),
             QStringLiteral("Einsatzzeiten:\n5:07 Stunden\nStillstandszeiten:\n0:45 Stunden"));
    QCOMPARE(CWkPrintoutReport::equipment_sums(0, 90), QStringLiteral("Stillstandszeiten:\n1:30 Stunden"));
    QCOMPARE(CWkPrintoutReport::equipment_sums(60, 0), QStringLiteral("Einsatzzeiten:\n1:00 Stunden"));
    QCOMPARE(CWkPrintoutReport::equipment_sums(0, 0), QString());
}

QTEST_MAIN(TestReportSections2)
#include "tst_reportsections2.moc"
