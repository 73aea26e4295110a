/*
 * Checks how CWkPrintoutReport turns one report row and its child rows into printable columns:
 * free text, print flags, the sample line, times, the report number, the inspection line, the
 * weather line and the company-keyed sections. Every test builds rows through the fixture from
 * ReportTestBase, builds a report over those ids, calls one getter and compares the cell texts
 * that texts() returns. Because init makes a new document before each test, no rows carry over
 * from one test to the next. Some cases use a report that does not exist or a statement that
 * fails, and they count what reaches the prompter log.
 */
#include "reporttestbase.h"

#include <QApplication>

class TestReportSections : public ReportTestBase
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the environment it sets up is shared by
    // every test below.
    void initTestCase() { setUpEnvironment(); }
    // Qt Test runs init before each test function and before each data row, so each case starts
    // from an empty document.
    void init() { newDocument(); }

    void freeText_data();
    void freeText();
    void missingReport();
    void flagsAndSample();
    void reformatTime_data();
    void reformatTime();
    void reportNumber();
    void inspectionLine_data();
    void inspectionLine();
    void weather_data();
    void weather();
    void companyRowsInterleaveByPosition();
    void companySectionsKeepEveryRow();
    void failingStatementReportsOnceAndGoesOn();
};

void TestReportSections::freeText_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("printed");
    // A null QVariant of string type stands for a NULL column. It must still give one cell whose
    // text is empty, not a column without cells.
    QTest::newRow("null") << QVariant(QVariant::String) << QString();
    // Only the ends are trimmed: " a\n\n b  " becomes "a\n\n b", so the blank line inside and the
    // space before b stay.
    QTest::newRow("ends trimmed, inner blank line kept")
        << QVariant(QStringLiteral(" a\n\n b  ")) << QStringLiteral("a\n\n b");
    // Text made only of blanks and line feeds trims to nothing, so is_empty must be true, as in
    // the null case.
    QTest::newRow("blanks and line feeds only") << QVariant(QStringLiteral(" \n \n")) << QString();
}

void TestReportSections::freeText()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, printed);
    // The same value goes into both columns, so get_notice and get_tests are held to one
    // expectation.
    const int id = fixture->report({{"notice", stored}, {"tests", stored}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn notice, tests;
    report.get_notice(id, notice);
    report.get_tests(id, tests);
    QCOMPARE(texts(notice), QStringList{printed});
    QCOMPARE(texts(tests), QStringList{printed});
    // is_empty judges the column by its printed text, so it agrees with whether the expected
    // string is empty.
    QCOMPARE(report.is_empty(notice), printed.isEmpty());
}

void TestReportSections::missingReport()
{
    // Id 99 is never created, so every getter below looks up a report that has no row.
    CWkPrintoutReport report(nullptr, {99});
    CColumn progress, sample, weather;
    report.get_progress(99, progress);
    report.get_sample(99, sample);
    report.get_weather(99, weather);
    // A missing report gives columns with no cells at all. A report that exists but has no sample
    // still gives one empty cell, as flagsAndSample shows.
    QVERIFY(progress.isEmpty() && sample.isEmpty() && weather.isEmpty());
    // Both print flags read as unset when the report is missing.
    QVERIFY(!report.get_printStatus4Notice(99));
    QVERIFY(!report.get_printStatus4TelephoneNotice(99));
    // A missing report is not an error, so nothing is logged; if something is, dump() puts the log
    // into the failure message.
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
}

void TestReportSections::flagsAndSample()
{
    // print_notice is 2 here and still reads as set, so the flag does not have to equal 1.
    const int on = fixture->report({{"print_notice", 2}, {"construction_material_sample", 1}});
    // This report sets only the telephone flag to 0 and leaves print_notice at its default, which
    // must read as unset.
    const int off = fixture->report({{"print_telephone_notice", 0}});
    CWkPrintoutReport report(nullptr, {on, off});
    QVERIFY(report.get_printStatus4Notice(on));
    QVERIFY(!report.get_printStatus4Notice(off));
    CColumn sample, none;
    report.get_sample(on, sample);
    report.get_sample(off, none);
    // With the sample flag set, the one cell holds entry 31 of the CWkTexts table, so the
    // expectation follows whatever that table holds.
    QCOMPARE(texts(sample), QStringList{CWkTexts::self()->text(31)});
    QCOMPARE(texts(none), QStringList{QString()});
}

void TestReportSections::reformatTime_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    // Any time before one minute past midnight prints empty: the seconds are dropped first, and
    // 00:00 counts as no time.
    QTest::newRow("midnight") << "00:00:00"
                              << "";
    QTest::newRow("seconds after midnight") << "00:00:59"
                                            << "";
    QTest::newRow("one minute") << "00:01:00"
                                << "00:01";
    QTest::newRow("seconds dropped") << "13:05:42"
                                     << "13:05";
    // A trailing fraction of a second, as Qt's driver returns it, is ignored, and only hours and
    // minutes print.
    QTest::newRow("fraction from Qt's driver") << "08:00:00.000"
                                               << "08:00";
    // Empty or unreadable input prints empty and does not fail.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no time") << "x"
                             << "";
}

void TestReportSections::reformatTime()
{
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    // reformat_time is static, so it is tested without building a report.
    QCOMPARE(CWkPrintoutReport::reformat_time(stored), printed);
}

void TestReportSections::reportNumber()
{
    // The suffix " (Entwurf)" is cut from the number, so this draft and the locked report with the
    // same number print the same line.
    const int draft = fixture->report({{"number", QStringLiteral("012a (Entwurf)")}});
    const int locked = fixture->report({{"number", QStringLiteral("012a")}, {"locked", 1}});
    CWkPrintoutReport report(nullptr, {draft, locked});
    // get_report_number takes no id; it reads the report that currentReportId selects.
    report.currentReportId = draft;
    QCOMPARE(report.get_report_number(), QStringLiteral("Baubericht-Nr.: 012a"));
    report.currentReportId = locked;
    QCOMPARE(report.get_report_number(), QStringLiteral("Baubericht-Nr.: 012a"));
    // An unknown id leaves only the label, with no space after the colon.
    report.currentReportId = 99;
    QCOMPARE(report.get_report_number(), QStringLiteral("Baubericht-Nr.:"));
}

void TestReportSections::inspectionLine_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("line");
    // With both times set, "08:00-12:30 Uhr" follows the weekday and the short date.
    QTest::newRow("from and to") << "2014-03-04"
                                 << "08:00:00"
                                 << "12:30:00"
                                 << "Baubegehung vom Dienstag, 04.03.14 08:00-12:30 Uhr";
    // When the start time is midnight, only the end time prints, and without "Uhr".
    QTest::newRow("to only") << "2014-03-04"
                             << "00:00:00"
                             << "12:30:00"
                             << "Baubegehung vom Dienstag, 04.03.14 12:30";
    // When the end time is midnight, only the start time prints, followed by "Uhr".
    QTest::newRow("from only") << "2014-03-04"
                               << "08:00:00"
                               << "00:00:00"
                               << "Baubegehung vom Dienstag, 04.03.14 08:00 Uhr";
    QTest::newRow("no times") << "2014-03-04"
                              << "00:00:00"
                              << "00:00:00"
                              << "Baubegehung vom Dienstag, 04.03.14";
    // 30 February is not a valid date, so the weekday and the date drop out. This leaves the
    // label, two spaces and then the start time.
    QTest::newRow("invalid date") << "2014-02-30"
                                  << "08:00:00"
                                  << "00:00:00"
                                  << "Baubegehung vom  08:00 Uhr";
}

void TestReportSections::inspectionLine()
{
    QFETCH(QString, date);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, line);
    const int id = fixture->report(
        {{"inspection_date", date}, {"inspection_time_from", from}, {"inspection_time_to", to}});
    CWkPrintoutReport report(nullptr, {id});
    // Like the report number, the inspection line reads the report that currentReportId selects.
    report.currentReportId = id;
    QCOMPARE(report.get_inspection_datime(), line);
}

void TestReportSections::weather_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("line");
    // Temperature alone prints with its label and "°C".
    QTest::newRow("temperature only") << QVariantMap{{"env_temperature", "7"}} << "Temperatur: 7°C";
    QTest::newRow("second text only") << QVariantMap{{"env_weather2", "windig"}} << "windig";
    // A time alone prints nothing; the time only joins a line that already holds weather text.
    QTest::newRow("time only") << QVariantMap{{"env_time", "09:15:00"}} << "";
    // The parts are joined by ", ", and the time follows after two spaces as "um 09:15 Uhr".
    QTest::newRow("first text, humidity, time")
        << QVariantMap{{"env_weather1", "sonnig"}, {"env_humidity", "60"}, {"env_time", "09:15:00"}}
        << "sonnig, Luftfeuchtigkeit: 60%  um 09:15 Uhr";
}

void TestReportSections::weather()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, line);
    const int id = fixture->report(values);
    CWkPrintoutReport report(nullptr, {id});
    CColumn column;
    report.get_weather(id, column);
    QCOMPARE(texts(column), QStringList{line});
}

void TestReportSections::companyRowsInterleaveByPosition()
{
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller GmbH"));
    const int gone = fixture->company(QStringLiteral("Weg GmbH"));
    // The company is deleted after its id is taken, so the third concern row points at a company
    // that no longer exists.
    QSqlQuery(CWkPrintout::database()).exec(QStringLiteral("DELETE FROM company WHERE id=%1").arg(gone));
    const QString table = QStringLiteral("entry_concern");
    fixture->insert(table, {{"entry_id", id}, {"company_id", keller}, {"description", "eins"}, {"pos", 1}});
    // This row has no company, and its padded description must print trimmed.
    fixture->insert(table, {{"entry_id", id}, {"description", "  zwei  "}, {"pos", 2}});
    fixture->insert(table, {{"entry_id", id}, {"company_id", gone}, {"description", "drei"}, {"pos", 3}});
    fixture->insert(table, {{"entry_id", id}, {"company_id", keller}, {"description", "vier"}, {"pos", 4}});
    // This row belongs to the next report id and must not appear.
    fixture->insert(table, {{"entry_id", id + 1}, {"description", "anderer Bericht"}, {"pos", 1}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn companies, descriptions;
    report.get_concerns(id, companies, descriptions);
    // Rows come out in pos order whether or not they have a company.
    QCOMPARE(texts(descriptions), (QStringList{"eins", "zwei", "drei", "vier"}));
    QCOMPARE(texts(companies).at(1), QString());
    QCOMPARE(texts(companies).at(2), QString()); // deleted company prints as none
    // The company cell is only checked to contain the name, because it may hold more text.
    QVERIFY(texts(companies).at(0).contains(QStringLiteral("Keller GmbH")));
    QVERIFY(texts(companies).at(3).contains(QStringLiteral("Keller GmbH")));

    CColumn none1, none2;
    // This report has no acceptance rows, so both columns stay without cells.
    report.get_acceptance(id, none1, none2);
    QVERIFY(none1.isEmpty() && none2.isEmpty());
}

void TestReportSections::companySectionsKeepEveryRow()
{
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller GmbH"));
    // Two rows sharing a position, one with and one without company: both print, by id.
    fixture->insert(QStringLiteral("entry_task"),
                    {{"id", 20}, {"entry_id", id}, {"type", 1}, {"description", "ohne"}, {"pos", 1}});
    // This row has id 10 and is inserted after id 20 at the same pos. Ties are ordered by id, so
    // "mit" prints before "ohne".
    fixture->insert(QStringLiteral("entry_task"), {{"id", 10},
                                                   {"entry_id", id},
                                                   {"type", 1},
                                                   {"company_id", keller},
                                                   {"description", "mit"},
                                                   {"pos", 1}});
    // This row is of type 2, and get_tasks filters by the type passed, so it appears only in the
    // second call.
    fixture->insert(QStringLiteral("entry_task"),
                    {{"id", 30}, {"entry_id", id}, {"type", 2}, {"description", "Zusatz"}, {"pos", 1}});
    fixture->insert(QStringLiteral("entry_attendee"), {{"entry_id", id}, {"comment", "Polier"}, {"pos", 1}});
    CWkPrintoutReport report(nullptr, {id});
    CColumn c1, t1, c2, t2, ca, ta;
    report.get_tasks(id, 1, c1, t1);
    report.get_tasks(id, 2, c2, t2);
    report.get_attendee(id, ca, ta);
    QCOMPARE(texts(t1), (QStringList{"mit", "ohne"}));
    QCOMPARE(c1.size(), 2);
    QCOMPARE(texts(t2), QStringList{"Zusatz"});
    QCOMPARE(ta.size(), 1);
    // The attendee comment carries the report's smallFont, while the task description texts carry
    // no font of their own.
    QVERIFY(ta.first().first().hasFont);
    QCOMPARE(ta.first().first().font.pointSize(), report.smallFont.pointSize());
    QVERIFY(!t1.first().first().hasFont);
}

void TestReportSections::failingStatementReportsOnceAndGoesOn()
{
    const int id = fixture->report();
    fixture->insert(QStringLiteral("entry_attendee"),
                    {{"entry_id", id}, {"comment", "ohne Firma"}, {"pos", 1}});
    QSqlQuery q(CWkPrintout::database());
    // Dropping this column makes the statement in get_tests fail when it runs.
    QVERIFY2(q.exec(QStringLiteral("ALTER TABLE entry DROP COLUMN tests")), qPrintable(q.lastError().text()));
    CWkPrintoutReport report(nullptr, {id});
    CColumn tests, companies, comments;
    report.get_tests(id, tests);
    // get_attendee runs its own statement, so it still prints after the get_tests failure.
    report.get_attendee(id, companies, comments);
    QVERIFY(tests.isEmpty());
    QCOMPARE(texts(comments), QStringList{"ohne Firma"});
    // The failure is reported once, as a critical message naming get_tests. A total of one
    // critical message shows that the attendee section reported none.
    QCOMPARE(criticalsNaming(QStringLiteral("get_tests")), 1);
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
}

QTEST_MAIN(TestReportSections)
#include "tst_reportsections.moc"
