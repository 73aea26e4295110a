/*
 * Tests the hours printout (CWkPrintoutTimeRecording) in two ways. Some tests call its query and
 * layout helpers directly: report lists, the company filter clause, workforce cells, summary
 * records and column widths. Others print to a PDF and inspect the result. Each test function gets
 * a new document from init(), then builds reports, workforce rows and time records through the
 * fixture helpers below. PDF tests mostly go through run(), which answers the save prompt with a
 * path and records the progress callbacks. The output is checked as text per page, as word boxes
 * from pdftotext, and as rules counted in page images rendered at 144 dpi.
 */
#include "../report/reporttestbase.h"
#include "printsettings.h"

#include "app/lists/cwkmangellistedialog.h"
#include "platform/opener.h"
#include "printing/timerecording/cwkprintouttimerecording.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace
{
// Builds a bit array of the given size with only the listed indices set, so bits(3, {1}) is 0,1,0
// and an empty list leaves every bit clear. The tests use it for the printout's row filter and for
// its order flag.
QBitArray bits(int size, std::initializer_list<int> set)
{
    QBitArray b(size);
    for (int i : set)
        b.setBit(i);
    return b;
}

// A word of pdftotext -bbox output with its page.
struct Word {
    // Counts from 1. pdfWords raises it at each page element, and those come before the page's
    // words.
    int page;
    // Taken raw from the HTML, so entities such as &amp; are not decoded.
    QString text;
    // Corners in points as pdftotext reports them, with y growing down the page, so top() is yMin.
    QRectF box;
};

// Runs pdftotext with -bbox and "-" so the HTML comes on standard output. It then scans that
// output line by line. The first word element on each line becomes one Word, tagged with the
// current page count.
QList<Word> pdfWords(const QString &pdf)
{
    QList<Word> words;
    const QString html =
        PdfTools::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Stays 0 until the first page element, so any word before it would carry page 0.
    int page = 0;
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // Relies on pdftotext writing each word element on a line of its own; a second word on the
    // same line would be dropped by the single match.
    for (const QString &line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page ")))
            ++page;
        const auto m = word.match(line);
        if (m.hasMatch())
            words.append({page, m.captured(5),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// Horizontal rules on a page between two heights in points: dark runs of at least 40 pixels
// at 144 dpi, longer than any glyph; the pixel rows of one rule count once.
int horizontalRules(const QString &pdf, int page, double top, double bottom)
{
    // 144 dpi is twice the 72 points per inch of the PDF, so a height in points doubles to a pixel
    // row: a top of 100 pt becomes row 200.
    const QImage image = PdfTools::pageImage(pdf, page, 144);
    // Returns -1 when the page cannot be rendered, which can never equal the rule count a test
    // expects.
    if (image.isNull())
        return -1;
    return PdfTools::horizontalRules(image, int(top * 2), int(bottom * 2), 40, 128);
}
} // namespace

// QtTest test class. Each private slot is a test; the _data slots feed rows to the test of the
// same name. The private helpers insert fixture rows and run the printout.
class TestHours : public ReportTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void reportList_data();
    void reportList();
    void companySelection();
    void workforceCells();
    void rowFilters_data();
    void rowFilters();
    void summaryRecords();
    void columnWidths_data();
    void columnWidths();

    void printout();
    void rowsMoveWholeUnderTheTitle();
    void companyCellOverPages();
    void rowOverPagesKeepsHeaderAndRules();
    void headerGoesWithATallFirstRow();
    void recordsOverPagesStayOnTheirLines();
    void emptyReportWhenAsked();
    void wideColumnsDoNotOverlap();
    void longWordsBreakInTheCompanyColumn();
    void squeezedColumnsDoNotOverlap();
    void emptySelection();
    void unwritablePdf();
    void dialogRun();

private:
    // Inserts a workforce row for a report and returns its id. company may be a null QVariant for
    // no company, or an id with no company row behind it. The comment goes through notNull, and
    // pos orders rows within a report.
    int workforce(int entry, const QVariant &company, const QString &comment = QString(), int pos = 1)
    {
        return fixture->insert(QStringLiteral("entry_workforce"),
                               {{"entry_id", entry},
                                {"company_id", company},
                                {"comment", PrintFixture::notNull(comment)},
                                {"pos", pos}});
    }
    // Inserts one time record for a workforce row. hours is stored as given and is not derived
    // from from, to or breaks. pos comes from m_pos, so records keep the order in which a test
    // inserts them.
    void record(int entry, int wf, int persons, const QString &type, double hours, QTime from = QTime(7, 0),
                QTime to = QTime(16, 0), int breaks = 60)
    {
        fixture->insert(QStringLiteral("entry_time_recording"), {{"entry_id", entry},
                                                                 {"workforce_id", wf},
                                                                 {"person_count", persons},
                                                                 {"person_type", type},
                                                                 {"time_from", from},
                                                                 {"time_to", to},
                                                                 {"breaks", breaks},
                                                                 {"hours", hours},
                                                                 {"pos", ++m_pos}});
    }
    // Creates a report with the given inspection date and returns its id; the printout labels and
    // sorts reports by this date.
    int dated(const QDate &date) { return fixture->report({{"inspection_date", date}}); }
    // A report of 4 March 2014 whose one workforce row has a comment of 150 lines, longer
    // than a page; its id.
    int tallRowReport()
    {
        // The comment lines have no space, so each is one pdftotext word; "Bemerkung149" then
        // marks the row's last line exactly.
        const int r = dated(QDate(2014, 3, 4));
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("Bemerkung%1").arg(i);
        record(r,
               workforce(r, fixture->company(QStringLiteral("Rohbau Keller")), lines.join(QLatin1Char('\n'))),
               2, QStringLiteral("Facharbeiter"), 16);
        return r;
    }
    // Runs the printout to a PDF through the save dialog; empty when nothing was written.
    QString run(const QBitArray &filter, int companyList = 2, int selected = -1, bool useRange = false,
                QDate from = QDate(), QDate to = QDate(), const QList<int> &ids = {})
    {
        // The old file is removed first so a PDF left over from an earlier run cannot make an
        // empty result look written.
        const QString pdf = m_env->file(QStringLiteral("hours.pdf"));
        QFile::remove(pdf);
        // The queued answer is the path the printout's save prompt receives.
        m_prompter->answerText(pdf);
        CWkPrintoutTimeRecording p(nullptr, selected, {});
        m_steps.clear();
        // Records every (done, total) pair the printout reports, for the progress checks in
        // printout().
        p.runProgress = [this](int done, int total) { m_steps << qMakePair(done, total); };
        // bits(2, {1}) is the ascending order flag, as reportList shows. A false return means
        // nothing was written, so the caller gets an empty string.
        if (!p.printTable(true, filter, bits(2, {1}), useRange, from, to, ids, companyList,
                          QStringLiteral("Projekt -  Baubesetzung.pdf")))
            return QString();
        return pdf;
    }
    // Flattens each cell of a column to its text lines joined by '/'. "Rohbau Keller/Kolonne 1" is
    // a two-line cell, and "1//1" has an empty middle line.
    static QStringList cells(const CColumn &column)
    {
        QStringList out;
        for (const CCell &cell : column) {
            QStringList lines;
            for (const CText &t : cell)
                lines << t.text;
            out << lines.join(QLatin1Char('/'));
        }
        return out;
    }

    // Never reset by init(), so positions keep growing across test functions; only their order
    // within a test matters.
    int m_pos = 0;
    // Cleared at the start of each run(), so it holds only the latest printout's progress.
    QList<QPair<int, int>> m_steps; // the last run's progress
};

// Runs once before all tests to set up the shared test environment from the base class.
void TestHours::initTestCase()
{
    setUpEnvironment();
}

// QtTest calls this before every test function, so each one starts from a new, empty document.
void TestHours::init()
{
    newDocument();
}

// Filter bit 0 asks for the current report only, and selected names that report. Reports dated 3,
// 4 and 5 March get ids 1, 2 and 3. The rows show that swapped range bounds give the same list as
// ordered ones. A current report overrides the range, an unknown id gives nothing, and a range
// after the last report is empty.
void TestHours::reportList_data()
{
    QTest::addColumn<QBitArray>("filter");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("useRange");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("expected");
    const QDate d1(2014, 3, 3), d3(2014, 3, 5);
    QTest::newRow("all ascending") << bits(3, {}) << true << false << QDate() << QDate() << -1
                                   << QList<int>{1, 2, 3};
    QTest::newRow("all descending") << bits(3, {}) << false << false << QDate() << QDate() << -1
                                    << QList<int>{3, 2, 1};
    QTest::newRow("range") << bits(3, {}) << true << true << d1 << QDate(2014, 3, 4) << -1
                           << QList<int>{1, 2};
    QTest::newRow("reversed range") << bits(3, {}) << true << true << QDate(2014, 3, 4) << d1 << -1
                                    << QList<int>{1, 2};
    QTest::newRow("current overrides range")
        << bits(3, {0}) << true << true << d1 << d1 << 3 << QList<int>{3};
    QTest::newRow("unknown current") << bits(3, {0}) << true << false << QDate() << QDate() << 99
                                     << QList<int>{};
    QTest::newRow("empty range") << bits(3, {}) << true << true << d3.addDays(1) << d3.addDays(9) << -1
                                 << QList<int>{};
}

// Fetches the report list as (id, label) pairs and compares the ids. When the first report is id
// 1, its label must be the long German weekday and short date, "Montag, 03.03.14".
void TestHours::reportList()
{
    QFETCH(QBitArray, filter);
    QFETCH(bool, ascending);
    QFETCH(bool, useRange);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, selected);
    QFETCH(QList<int>, expected);
    dated(QDate(2014, 3, 3));
    dated(QDate(2014, 3, 4));
    dated(QDate(2014, 3, 5));
    CWkPrintoutTimeRecording p(nullptr, selected, {});
    CWkPrintoutTimeRecording::Reports reports;
    p.getEntries2Print(filter, ascending ? bits(2, {1}) : bits(2, {}), useRange, from, to, reports);
    QList<int> ids;
    for (const auto &r : reports)
        ids << r.first;
    QCOMPARE(ids, expected);
    if (!reports.isEmpty() && expected.first() == 1)
        QCOMPARE(reports.first().second, QStringLiteral("Montag, 03.03.14"));
}

// With no company ids the clause is a null string, so no filter is added. Otherwise the prefix,
// table and ids are joined into an IN list with no spaces, as in "(3,7,12)".
void TestHours::companySelection()
{
    const CWkPrintoutTimeRecording p(nullptr, -1, {});
    QVERIFY(p.getCompanySelection(QStringLiteral(" AND "), QStringLiteral("entry_workforce"), {}).isNull());
    QCOMPARE(p.getCompanySelection(QStringLiteral(" AND "), QStringLiteral("entry_workforce"), {3, 7, 12}),
             QStringLiteral(" AND entry_workforce.company_id IN (3,7,12)"));
}

void TestHours::workforceCells()
{
    // Rows are listed by id, and wf1 has pos 2, wf2 has pos 1 and the third row pos 3, so id order
    // differs from pos order.
    const int id = dated(QDate(2014, 3, 4));
    const int rohbau = fixture->company(QStringLiteral("Rohbau Keller"));
    const int elektro = fixture->company(QStringLiteral("Elektro Brandt"));
    // Higher position first: this printout lists workforce by id.
    const int wf1 = workforce(id, rohbau, QStringLiteral("Kolonne 1"), 2);
    record(id, wf1, 2, QStringLiteral("Facharbeiter"), 4);
    // The second record of wf1 ends at 00:00 with a 30-minute break; its time and break lines come
    // out empty in the expectations below.
    record(id, wf1, 3, QStringLiteral("Helfer mit sehr langer Bezeichnung"), 5, QTime(7, 0), QTime(0, 0), 30);
    const int wf2 = workforce(id, elektro, QString(), 1);
    // Zero hours: wf2's hours cell shows empty lines and no sum, while its persons still total 1,
    // as "Person" in the singular.
    record(id, wf2, 1, QStringLiteral("Elektriker"), 0, QTime(8, 0), QTime(12, 0), 0);
    // A row without records still gets its company cell, with empty cells in the other columns.
    workforce(id, rohbau, QString(), 3);

    CWkPrintoutTimeRecording p(nullptr, -1, {});
    CColumn company, persons, types, times, breaks, hours;
    double total = 0;
    QCOMPARE(
        p.getTimeRecordingData(id, company, persons, types, times, breaks, hours, bits(3, {}), {}, total), 6);
    // 4 + 5 + 0 = 9 hours over all records of the report.
    QCOMPARE(total, 9.0);
    QCOMPARE(cells(company),
             QStringList({QStringLiteral("Rohbau Keller/Kolonne 1"), QStringLiteral("Elektro Brandt/"),
                          QStringLiteral("Rohbau Keller/")}));
    // The type cell cuts the long type to "Helfer mit sehr langer...". Each row's persons end with
    // a blank line and the sum: 2 + 3 = 5 as "Personen" for wf1.
    QCOMPARE(cells(persons), QStringList({QStringLiteral("2/3//5"), QStringLiteral("1//1"), QString()}));
    QCOMPARE(cells(types), QStringList({QStringLiteral("Facharbeiter/Helfer mit sehr langer...//Personen"),
                                        QStringLiteral("Elektriker//Person"), QString()}));
    QCOMPARE(cells(times),
             QStringList({QStringLiteral("07:00-16:00 Uhr/"), QStringLiteral("08:00-12:00 Uhr"), QString()}));
    QCOMPARE(cells(breaks), QStringList({QStringLiteral("(- 60 min)/"), QString(), QString()}));
    QCOMPARE(cells(hours), QStringList({QStringLiteral("4,00 Mannstunden/5,00 Mannstunden//9,00 Mannstunden"),
                                        QStringLiteral("//"), QString()}));

    // No workforce: an empty company column and one empty cell in each other column.
    const int empty = dated(QDate(2014, 3, 5));
    CColumn c1, c2, c3, c4, c5, c6;
    QCOMPARE(p.getTimeRecordingData(empty, c1, c2, c3, c4, c5, c6, bits(3, {}), {}, total), 0);
    QVERIFY(c1.isEmpty());
    for (const CColumn *c : {&c2, &c3, &c4, &c5, &c6})
        QCOMPARE(c->size(), 1);
}

// Bit 1 adds rows without a company; both the null company and the deleted id 999 show as "- ohne
// Firmenzuordnung -". Bit 2 keeps only the companies passed in, and then rows without a company
// never appear, even with bit 1 set.
void TestHours::rowFilters_data()
{
    QTest::addColumn<QBitArray>("filter");
    QTest::addColumn<QStringList>("companies");
    QTest::newRow("with company only") << bits(3, {}) << QStringList{"Rohbau Keller", "Elektro Brandt"};
    QTest::newRow("also without") << bits(3, {1})
                                  << QStringList{"Rohbau Keller", "- ohne Firmenzuordnung -",
                                                 "Elektro Brandt", "- ohne Firmenzuordnung -"};
    QTest::newRow("chosen companies") << bits(3, {2}) << QStringList{"Elektro Brandt"};
    QTest::newRow("chosen never without") << bits(3, {1, 2}) << QStringList{"Elektro Brandt"};
}

void TestHours::rowFilters()
{
    QFETCH(QBitArray, filter);
    QFETCH(QStringList, companies);
    const int id = dated(QDate(2014, 3, 4));
    const int rohbau = fixture->company(QStringLiteral("Rohbau Keller"));
    const int elektro = fixture->company(QStringLiteral("Elektro Brandt"));
    // Each record has one hour, so the total equals the number of rows kept, which the last
    // compare relies on.
    record(id, workforce(id, rohbau), 1, QStringLiteral("A"), 1);
    record(id, workforce(id, QVariant()), 1, QStringLiteral("B"), 1);
    record(id, workforce(id, elektro), 1, QStringLiteral("C"), 1);
    record(id, workforce(id, 999), 1, QStringLiteral("D"), 1); // deleted company
    CWkPrintoutTimeRecording p(nullptr, -1, {});
    CColumn company, persons, types, times, breaks, hours;
    double total = 0;
    p.getTimeRecordingData(id, company, persons, types, times, breaks, hours, filter, {elektro}, total);
    QStringList names;
    for (const CCell &c : company)
        names << c.first().text;
    QCOMPARE(names, companies);
    QCOMPARE(total, double(companies.size()));
}

void TestHours::summaryRecords()
{
    const int r1 = dated(QDate(2014, 3, 3));
    const int r2 = dated(QDate(2014, 3, 7));
    // A report whose date is not a date: Zeta's record there gives no first date in the summary.
    const int r3 = fixture->report({{"inspection_date", QStringLiteral("kein Datum")}});
    const int a = fixture->company(QStringLiteral("Alpha Bau"));
    const int twin = fixture->company(QStringLiteral("Alpha Bau"));
    const int unnamed1 = fixture->company(QString(), QStringLiteral("Maier"));
    const int unnamed2 = fixture->company(QString(), QStringLiteral("Huber"));
    const int zeta = fixture->company(QStringLiteral("Zeta"));
    // Worked sums: the two "Alpha Bau" companies give 8 + 4 = 12 under a's id. The null and
    // deleted companies give 3 + 2 = 5 under id 0, dated 3 to 7 March. Maier has 5 and Huber 6,
    // kept apart. Zeta has 0 hours, with only its last date, 7 March.
    record(r1, workforce(r1, a), 2, QStringLiteral("X"), 8);
    record(r2, workforce(r2, twin), 1, QStringLiteral("X"), 4);
    record(r1, workforce(r1, QVariant()), 1, QStringLiteral("X"), 3);
    record(r2, workforce(r2, 999), 1, QStringLiteral("X"), 2); // deleted company
    record(r1, workforce(r1, unnamed1), 1, QStringLiteral("X"), 5);
    record(r2, workforce(r2, unnamed2), 1, QStringLiteral("X"), 6);
    workforce(r2, zeta);
    record(r3, workforce(r3, zeta), 1, QStringLiteral("X"), 0);

    CWkPrintoutTimeRecording p(nullptr, -1, {});
    QList<CWkPrintoutTimeRecordingCompanyData> records;
    p.getTimeRecordingCompanyData(bits(3, {1}), false, QDate(), QDate(), {}, records);
    QStringList got;
    for (const auto &r : records)
        got << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.companyId)
                   .arg(r.companyName)
                   .arg(r.hours)
                   .arg(r.firstDate.toString(Qt::ISODate), r.lastDate.toString(Qt::ISODate));
    // Workforce without a company stays one record of its own; companies without a name are
    // kept apart; namesakes merge under the first one's id.
    QCOMPARE(got, QStringList({QStringLiteral("0||5|2014-03-03|2014-03-07"),
                               QStringLiteral("%1|Maier|5|2014-03-03|2014-03-03").arg(unnamed1),
                               QStringLiteral("%1|Huber|6|2014-03-07|2014-03-07").arg(unnamed2),
                               QStringLiteral("%1|Alpha Bau|12|2014-03-03|2014-03-07").arg(a),
                               QStringLiteral("%1|Zeta|0||2014-03-07").arg(zeta)}));

    records.clear();
    // No bit 1, so rows without a company drop out. The swapped range 5 to 1 March covers only r1
    // of 3 March. That leaves two records: Maier, and Alpha Bau with only r1's 8 hours.
    p.getTimeRecordingCompanyData(bits(3, {}), true, QDate(2014, 3, 5), QDate(2014, 3, 1), {}, records);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).companyName, QStringLiteral("Alpha Bau"));
    QCOMPARE(records.at(1).hours, 8.0);
}

// The five widths are persons, type, times, breaks and hours. The start widths fit beside a
// company column, while the very wide ones sum to 2000, beyond the 1100 text width, and must
// shrink.
void TestHours::columnWidths_data()
{
    QTest::addColumn<QList<int>>("others");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("start widths") << QList<int>{30, 100, 100, 70, 150} << false;
    QTest::newRow("very wide") << QList<int>{400, 500, 300, 200, 600} << true;
}

// The six returned widths are the company column followed by the other five. With the start widths
// kept, the company column can take at most 1100 - 450 - 4.2 * 20 = 566. Every width must stay
// positive, and the company column must keep its minimum.
void TestHours::columnWidths()
{
    QFETCH(QList<int>, others);
    QFETCH(bool, shrunk);
    const int textWidth = 1100, gap = 20;
    const QList<int> w = CWkPrintoutTimeRecording::columnWidths(textWidth, gap, others.at(0), others.at(1),
                                                                others.at(2), others.at(3), others.at(4));
    QCOMPARE(w.size(), 6);
    QVERIFY(w.at(0) >= CWkPrintoutReport::MinCompanyWidth);
    int sum = 0;
    for (int v : w) {
        QVERIFY(v > 0);
        sum += v;
    }
    QVERIFY(sum + 4.2 * gap <= textWidth);
    // The five given widths come back unchanged exactly when no shrinking was expected.
    QCOMPARE(w.mid(1) != others, shrunk);
}

void TestHours::printout()
{
    // Counts the files the printout opens after writing, so the test can check the PDF is opened
    // once.
    RecordingOpener opener;
    const int r1 = dated(QDate(2014, 3, 4));
    const int r2 = dated(QDate(2014, 3, 6));
    dated(QDate(2014, 3, 5)); // without workforce: left out
    const int rohbau = fixture->company(QStringLiteral("Rohbau Keller"));
    const int maler = fixture->company(QStringLiteral("Maler Weiß"));
    record(r1, workforce(r1, rohbau, QStringLiteral("Kolonne 1")), 3, QStringLiteral("Facharbeiter"), 24);
    record(r2, workforce(r2, rohbau), 2, QStringLiteral("Helfer"), 16);
    workforce(r2, maler);

    // The default company list of 2 adds a summary page. That gives two pages: the reports, then
    // the summary.
    QString pdf = run(bits(3, {}));
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(opener.opened.size(), 1);
    // The run tells how far it is, report by report to its end.
    QVERIFY(m_steps.size() > 2);
    for (int i = 1; i < m_steps.size(); ++i)
        QVERIFY(m_steps.at(i).second == m_steps.first().second &&
                m_steps.at(i).first >= m_steps.at(i - 1).first);
    QCOMPARE(m_steps.last().first, m_steps.last().second);
    const int pages = PdfTools::pdfPages(pdf);
    QCOMPARE(pages, 2);
    const QStringList texts = PdfTools::pdfTexts(pdf);
    const QString first = texts.at(0);
    QVERIFY(first.contains(QStringLiteral("Baubesetzung und Stundenlisten:")));
    QVERIFY(first.contains(QStringLiteral("Baustellenbesetzung am Dienstag, 04.03.14:")));
    QVERIFY(first.contains(QStringLiteral("3 Personen")));
    QVERIFY(first.contains(QStringLiteral("24,00 Mannstunden")));
    QVERIFY(first.indexOf(QStringLiteral("04.03.14")) < first.indexOf(QStringLiteral("06.03.14")));
    QVERIFY(!first.contains(QStringLiteral("05.03.14")));
    QVERIFY(first.contains(QStringLiteral("Ort        Datum")) ||
            first.contains(QStringLiteral("Unterschrift")));
    // The summary on a page of its own.
    const QString summary = texts.at(1);
    QVERIFY(summary.contains(QStringLiteral("Gesamtstunden nach Firmen:")));
    QVERIFY(!summary.contains(QStringLiteral("Baustellenbesetzung")));
    // Worked summary: Rohbau Keller has 24 + 16 = 40 hours from 4 to 6 March. Maler Weiß has a
    // workforce row on 6 March but no records, so it reads "am 06.03.14" and "keine Stunden
    // erfasst".
    QVERIFY(summary.contains(QStringLiteral("vom 04.03.14 bis 06.03.14")));
    QVERIFY(summary.contains(QStringLiteral("40,00 Mannstunden")));
    QVERIFY(summary.contains(QStringLiteral("am 06.03.14")));
    QVERIFY(summary.contains(QStringLiteral("keine Stunden erfasst")));
    // Every page carries "Seite i/n" with the final page count.
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY(texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)));

    // Without the company list: report pages only, descending dates.
    m_prompter->answerText(m_env->file(QStringLiteral("plain.pdf")));
    CWkPrintoutTimeRecording p(nullptr, -1, {});
    // A company list of 0 leaves the summary out, and the cleared order flag lists 6 March before
    // 4 March.
    QVERIFY(p.printTable(true, bits(3, {}), bits(2, {}), false, QDate(), QDate(), {}, 0, QString()));
    pdf = m_env->file(QStringLiteral("plain.pdf"));
    QCOMPARE(PdfTools::pdfPages(pdf), 1);
    const QString plain = PdfTools::pdfTexts(pdf).join(QString());
    QVERIFY(!plain.contains(QStringLiteral("Gesamtstunden")));
    QVERIFY(plain.indexOf(QStringLiteral("06.03.14")) < plain.indexOf(QStringLiteral("04.03.14")));
    QVERIFY(plain.contains(QStringLiteral("Seite 1/1")));

    // Current report only.
    pdf = run(bits(3, {0}), 0, r2);
    const QString current = PdfTools::pdfTexts(pdf).join(QString());
    QVERIFY(current.contains(QStringLiteral("06.03.14")));
    QVERIFY(!current.contains(QStringLiteral("04.03.14")));
}

void TestHours::rowsMoveWholeUnderTheTitle()
{
    RecordingOpener opener;
    const int company = fixture->company(QStringLiteral("Rohbau Keller"));
    // 12 reports, each with three rows of 2 + 1 persons at 16 + 8 = 24 hours, so each report
    // totals 72 hours. This is enough to fill at least three pages.
    for (int d = 0; d < 12; ++d) {
        const int r = dated(QDate(2014, 3, 1).addDays(d));
        for (int w = 0; w < 3; ++w) {
            const int wf = workforce(r, company, QStringLiteral("Kolonne %1").arg(w));
            record(r, wf, 2, QStringLiteral("Facharbeiter"), 16);
            record(r, wf, 1, QStringLiteral("Polier"), 8);
        }
    }
    // Company list 0 keeps the pages to report content only.
    const QString pdf = run(bits(3, {}), 0);
    const int pages = PdfTools::pdfPages(pdf);
    QVERIFY(pages >= 3);
    const QStringList texts = PdfTools::pdfTexts(pdf);
    QCOMPARE(texts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        const QString page = texts.at(i);
        QVERIFY2(page.contains(QStringLiteral("Baubesetzung und Stundenlisten:")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)));
        // Rows and headers are whole: each row's total and each header's sum stand on its page.
        QCOMPARE(page.count(QStringLiteral("Kolonne")), page.count(QStringLiteral("24,00 Mannstunden")));
        QCOMPARE(page.count(QStringLiteral("Baustellenbesetzung am")),
                 page.count(QStringLiteral("72,00 Mannstunden")));
    }
}

void TestHours::companyCellOverPages()
{
    RecordingOpener opener;
    const int r = dated(QDate(2014, 3, 4));
    const int company = fixture->company(QStringLiteral("Rohbau Keller"));
    QStringList lines;
    // With spaces, each comment line is two words, and "Bemerkung 149" marks the end of the text.
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("Bemerkung %1").arg(i);
    record(r, workforce(r, company, lines.join(QLatin1Char('\n'))), 2, QStringLiteral("Facharbeiter"), 16);
    const QString pdf = run(bits(3, {}), 0);
    const QStringList texts = PdfTools::pdfTexts(pdf);
    QVERIFY(texts.size() >= 2);
    QCOMPARE(texts.size(), PdfTools::pdfPages(pdf));
    for (const QString &page : texts) {
        QVERIFY(page.contains(QStringLiteral("Baubesetzung und Stundenlisten:")));
        // Continued pages repeat only the printout's title; these two report header texts must not
        // appear.
        QVERIFY(!page.contains(QStringLiteral("Baubericht-Nr.")));
        QVERIFY(!page.contains(QStringLiteral("Baubegehung vom")));
    }
    QVERIFY(texts.join(QString()).contains(QStringLiteral("Bemerkung 149")));
    // The title stands above the continued lines.
    const QString second = texts.at(1);
    QVERIFY(second.indexOf(QStringLiteral("Baubesetzung und Stundenlisten:")) <
            second.indexOf(QStringLiteral("Bemerkung")));
    // The persons stand beside the company's beginning, with the rules above their totals.
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    const QList<PdfTools::Word> name = PdfTools::wordsNamed(words, QStringLiteral("Keller"));
    const QList<PdfTools::Word> type = PdfTools::wordsNamed(words, QStringLiteral("Facharbeiter"));
    const QList<PdfTools::Word> total = PdfTools::wordsNamed(words, QStringLiteral("Personen"));
    QCOMPARE(name.size(), 1);
    QCOMPARE(type.size(), 1);
    QVERIFY(!total.isEmpty());
    QCOMPARE(type.first().page, name.first().page);
    QCOMPARE(total.last().page, name.first().page);
    // On the name's page, between the bottom of the type line and the top of the last "Personen"
    // total, exactly two horizontal rules stand above the totals.
    QCOMPARE(horizontalRules(pdf, name.first().page, type.first().box.bottom(), total.last().box.top()), 2);
}

namespace
{
// Page of the one word with this exact text; -1 when it is missing or appears more than once, so a
// duplicate fails the compare.
int pageOf(const QList<PdfTools::Word> &words, const QString &text)
{
    const QList<PdfTools::Word> found = PdfTools::wordsNamed(words, text);
    return found.size() == 1 ? found.first().page : -1;
}
} // namespace

void TestHours::rowOverPagesKeepsHeaderAndRules()
{
    // A row longer than a page starts under its report's header, and the two rules between its
    // columns stand beside its lines on every page it reaches.
    RecordingOpener opener;
    tallRowReport();
    const QString pdf = run(bits(3, {}), 0);
    QVERIFY(!pdf.isEmpty());
    const int pages = PdfTools::pdfPages(pdf);
    QVERIFY(pages >= 3);
    const QStringList texts = PdfTools::pdfTexts(pdf);
    for (int p = 1; p <= pages; ++p)
        QVERIFY(texts.at(p - 1).contains(QStringLiteral("Seite %1/%2").arg(p).arg(pages)));
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    QCOMPARE(pageOf(words, QStringLiteral("Baustellenbesetzung")), 1);
    QCOMPARE(pageOf(words, QStringLiteral("Keller")), 1);
    // The comment's last line lands on the last page, so the row runs through the whole printout.
    QCOMPARE(pageOf(words, QStringLiteral("Bemerkung149")), pages);
    QMap<int, QPair<double, double>> rowOnPage;
    // Per page, the vertical span from the highest top to the lowest bottom of the comment's
    // words.
    for (const PdfTools::Word &w : words) {
        if (!w.text.startsWith(QLatin1String("Bemerkung")))
            continue;
        auto it = rowOnPage.find(w.page);
        if (it == rowOnPage.end())
            rowOnPage.insert(w.page, qMakePair(w.box.top(), w.box.bottom()));
        else
            *it = qMakePair(qMin(it->first, w.box.top()), qMax(it->second, w.box.bottom()));
    }
    QCOMPARE(rowOnPage.size(), pages);
    for (auto it = rowOnPage.cbegin(); it != rowOnPage.cend(); ++it) {
        const QImage image = PdfTools::pageImage(pdf, it.key(), 144);
        QVERIFY(!image.isNull());
        int beside = 0;
        // Vertical rules at least 60 pixels long; one counts as beside the row when it spans the
        // row's span within 4 pixels, that is 2 points, at each end.
        for (const QRect &rule : PdfTools::verticalRules(image, 0, image.height(), 60, 128)) {
            if (rule.top() <= int(it.value().first * 2) + 4 &&
                rule.bottom() >= int(it.value().second * 2) - 4)
                ++beside;
        }
        QVERIFY2(beside == 2, qPrintable(QStringLiteral("page %1: %2 rules").arg(it.key()).arg(beside)));
    }
}

void TestHours::headerGoesWithATallFirstRow()
{
    // Wherever a report's header comes near a page's foot, a first row longer than a page
    // begins on the header's page, right under it: the header goes to the next page with the
    // row when the row's beginning has no room under it.
    const int r = tallRowReport();
    // Every start height from 2 to 14 free lines above the body's foot is tried, to catch the
    // header at any distance from the foot.
    for (int left = 2; left <= 14; ++left) {
        RecordingOpener opener;
        const QString pdf = m_env->file(QStringLiteral("header%1.pdf").arg(left));
        CWkPrintoutTimeRecording p(nullptr, -1, {});
        QPainter painter;
        // Drives the print steps by hand in this order: start the PDF, measure, set up and open
        // the first page, place y, print one entry, close the page, end the painter, then finish.
        QVERIFY(p.start_print(CWkPrintout::OutputPdf, pdf, false, painter));
        p.measure_metrics(painter);
        p.headlineWidth = 0;
        p.title = CWkTexts::self()->text(50);
        p.drawing = true;
        p.pageCount = 1;
        p.firstPage(painter);
        // One unit below the top of the last `left` lines, so slightly less than `left` full lines
        // are free.
        p.y = p.bodyBottom - left * p.lineHeight + 1;
        p.printTimeRecordings4Entry(
            painter, bits(3, {}), {}, qMakePair(r, QStringLiteral("Dienstag, 04.03.14")),
            CWkPrintoutTimeRecording::columnWidths(
                p.textWidth, p.gapWidth, CWkPrintoutTimeRecording::StartPersonsWidth,
                CWkPrintoutTimeRecording::StartTypeWidth, CWkPrintoutTimeRecording::StartTimeWidth,
                CWkPrintoutTimeRecording::StartBreaksWidth, CWkPrintoutTimeRecording::StartHoursWidth));
        p.after_print_page(painter);
        painter.end();
        QVERIFY(p.after_print());
        const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
        const QList<PdfTools::Word> header =
            PdfTools::wordsNamed(words, QStringLiteral("Baustellenbesetzung"));
        const QList<PdfTools::Word> company = PdfTools::wordsNamed(words, QStringLiteral("Keller"));
        QCOMPARE(header.size(), 1);
        QCOMPARE(company.size(), 1);
        QVERIFY2(company.first().page == header.first().page,
                 qPrintable(QStringLiteral("%1 lines left: header on page %2, row on page %3")
                                .arg(left)
                                .arg(header.first().page)
                                .arg(company.first().page)));
        // The row's company starts below the header on that page, and the comment's last line lies
        // on a later page.
        QVERIFY(company.first().box.top() > header.first().box.bottom());
        QVERIFY(pageOf(words, QStringLiteral("Bemerkung149")) > company.first().page);
    }
}

void TestHours::recordsOverPagesStayOnTheirLines()
{
    // A workforce row with more records than a page holds: its persons, types, times and hours
    // run over the pages side by side, each record on one line, from the row's first page on.
    RecordingOpener opener;
    const int r = dated(QDate(2014, 3, 4));
    const int wf = workforce(r, fixture->company(QStringLiteral("Rohbau Keller")), QStringLiteral("Kolonne"));
    const int count = 90;
    // Persons 1001 to 1090 make each record's persons a unique four-digit word starting with "10",
    // and types Typ1 to Typ90 are unique too.
    for (int i = 1; i <= count; ++i)
        record(r, wf, 1000 + i, QStringLiteral("Typ%1").arg(i), 8);
    const QString pdf = run(bits(3, {}), 0);
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    QList<PdfTools::Word> persons, types;
    for (const PdfTools::Word &w : words) {
        if (w.text.size() == 4 && w.text.startsWith(QLatin1String("10")))
            persons << w;
        else if (w.text.startsWith(QLatin1String("Typ")))
            types << w;
    }
    const QList<PdfTools::Word> hours = PdfTools::wordsNamed(words, QStringLiteral("8,00"));
    const QList<PdfTools::Word> times = PdfTools::wordsNamed(words, QStringLiteral("07:00-16:00"));
    const QList<PdfTools::Word> breaks = PdfTools::wordsNamed(words, QStringLiteral("(-"));
    QCOMPARE(persons.size(), count);
    QCOMPARE(types.size(), count);
    QCOMPARE(hours.size(), count);
    QCOMPARE(times.size(), count);
    QCOMPARE(breaks.size(), count);
    QVERIFY(persons.last().page > persons.first().page);
    const QList<PdfTools::Word> company = PdfTools::wordsNamed(words, QStringLiteral("Keller"));
    QCOMPARE(company.size(), 1);
    QCOMPARE(persons.first().page, company.first().page);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i + 1);
        QCOMPARE(persons.at(i).text, QString::number(1001 + i));
        QCOMPARE(types.at(i).text, QStringLiteral("Typ") + n);
        // Type and hours share the persons' line: same page and tops within one point.
        for (const PdfTools::Word &w : {types.at(i), hours.at(i)}) {
            QVERIFY2(w.page == persons.at(i).page && qAbs(w.box.top() - persons.at(i).box.top()) < 1,
                     qPrintable(n));
        }
        // Times and breaks are smaller, centred on the line: a slip of a fraction of a point
        // per line adds up over the records.
        for (const PdfTools::Word &w : {times.at(i), breaks.at(i)}) {
            QVERIFY2(w.page == persons.at(i).page &&
                         qAbs(w.box.center().y() - persons.at(i).box.center().y()) < 1,
                     qPrintable(QStringLiteral("%1 %2 on page %3 at %4, its persons on page %5 at %6")
                                    .arg(n, w.text)
                                    .arg(w.page)
                                    .arg(w.box.center().y())
                                    .arg(persons.at(i).page)
                                    .arg(persons.at(i).box.center().y())));
        }
    }
}

void TestHours::emptyReportWhenAsked()
{
    // With empty categories shown, a report without workforce keeps its header.
    newDocument(true);
    RecordingOpener opener;
    dated(QDate(2014, 3, 4));
    const int r = dated(QDate(2014, 3, 5));
    record(r, workforce(r, fixture->company(QStringLiteral("A"))), 1, QStringLiteral("X"), 1);
    const QString text = PdfTools::pdfTexts(run(bits(3, {}), 0)).join(QString());
    QVERIFY(text.contains(QStringLiteral("Baustellenbesetzung am Dienstag, 04.03.14:")));
    QVERIFY(text.contains(QStringLiteral("Baustellenbesetzung am Mittwoch, 05.03.14:")));
}

void TestHours::wideColumnsDoNotOverlap()
{
    RecordingOpener opener;
    const int r = dated(QDate(2014, 3, 4));
    const int company = fixture->company(QStringLiteral("Rohbaugesellschaft Keller und Söhne"));
    const int wf = workforce(r, company, QStringLiteral("Kolonne Nord"));
    // Two billion still fits in an int; the huge persons and hours stretch their columns as far as
    // they go.
    record(r, wf, 2000000000, QStringLiteral("Facharbeiterinnenmeisterin"), 123456789012.5);
    record(r, wf, 1, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWW"), 98765432109.25);
    const QString pdf = run(bits(3, {}), 0);
    QVERIFY(!pdf.isEmpty());
    const QList<Word> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    bool sawCompany = false;
    // Compares every pair of words on a page; boxes may touch but not overlap by half a point in
    // both width and height.
    for (int i = 0; i < words.size(); ++i) {
        // The squeezed column may break the name's first word.
        sawCompany = sawCompany || words.at(i).text.startsWith(QStringLiteral("Rohbaugesell"));
        for (int j = i + 1; j < words.size(); ++j) {
            if (words.at(i).page != words.at(j).page)
                continue;
            const QRectF overlap = words.at(i).box.intersected(words.at(j).box);
            QVERIFY2(overlap.width() < 0.5 || overlap.height() < 0.5,
                     qPrintable(words.at(i).text + QStringLiteral(" / ") + words.at(j).text));
        }
    }
    QVERIFY(sawCompany);
}

void TestHours::longWordsBreakInTheCompanyColumn()
{
    // A company name or comment of one word wider than the company column breaks inside the
    // column: it is neither cut off at the column's edge nor printed over the persons.
    RecordingOpener opener;
    const QString name = QStringLiteral("Rohbaugesellschaftkellerundsoehnegmbhundcokgniederlassungsued");
    const QString comment = QStringLiteral("Kolonnenfuehrerbesprechungsprotokollnummerzweiundzwanzig");
    const int r = dated(QDate(2014, 3, 4));
    record(r, workforce(r, fixture->company(name), comment), 1, QStringLiteral("Helfer"), 8);
    const QString pdf = run(bits(3, {}), 0);
    QVERIFY(!pdf.isEmpty());
    const QList<Word> words = pdfWords(pdf);
    QString nameSeen, commentSeen;
    for (int i = 0; i < words.size(); ++i) {
        // Only pieces longer than three characters are collected; joined in pdftotext order, the
        // name's pieces must rebuild the whole name, so no part is cut off.
        if (words.at(i).text.size() > 3 && name.contains(words.at(i).text))
            nameSeen += words.at(i).text;
        if (words.at(i).text.size() > 3 && comment.contains(words.at(i).text))
            commentSeen += words.at(i).text;
        for (int j = i + 1; j < words.size(); ++j) {
            const QRectF overlap = words.at(i).box.intersected(words.at(j).box);
            // The overlap check is the same as in wideColumnsDoNotOverlap, with the page test
            // folded into the condition.
            QVERIFY2(words.at(i).page != words.at(j).page || overlap.width() < 0.5 || overlap.height() < 0.5,
                     qPrintable(words.at(i).text + QStringLiteral(" / ") + words.at(j).text));
        }
    }
    QCOMPARE(nameSeen, name);
    QCOMPARE(commentSeen, comment);
}

void TestHours::squeezedColumnsDoNotOverlap()
{
    // A large font on a narrow page: the summary's date ranges and hours wrap within their
    // columns instead of running over the company before them, and the rules above squeezed
    // totals stay clear of them.
    RecordingOpener opener;
    const int r1 = dated(QDate(2000, 1, 5));
    const int r2 = dated(QDate(2000, 1, 6));
    const int maier = fixture->company(QStringLiteral("Abdichtung Maier GmbH & Co. KG"));
    const int koehler = fixture->company(QStringLiteral("Aufzug Köhler e.K."));
    record(r1, workforce(r1, maier), 8, QStringLiteral("Facharbeiter"), 48, QTime(6, 6), QTime(16, 6));
    record(r2, workforce(r2, maier), 2, QStringLiteral("Helfer"), 16, QTime(6, 6), QTime(15, 6));
    record(r2, workforce(r2, koehler, QString(), 2), 1, QStringLiteral("Facharbeiter"), 9, QTime(7, 12),
           QTime(17, 12));
    // The settings are held for the run below, which prints with them.
    const PrintSettings settings(14, 45, 45);
    const QString pdf = run(bits(3, {}));
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    QVERIFY(!PdfTools::wordsNamed(words, QStringLiteral("Köhler")).isEmpty());
    const QStringList over = PdfTools::overlappingWords(words);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QLatin1Char('\n'))));
    const QStringList texts = PdfTools::pdfTexts(pdf);
    // Helper checks over the page texts and words; any fault found is printed in the failure
    // message.
    const QStringList faults = PdfTools::pageFaults(pdf, texts, words);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(texts.last().contains(QStringLiteral("Gesamtstunden nach Firmen:")));
}

void TestHours::emptySelection()
{
    dated(QDate(2014, 3, 4));
    CWkPrintoutTimeRecording p(nullptr, -1, {});
    // The 2015 range holds no report, so printTable fails before writing anything.
    QVERIFY(!p.printTable(true, bits(3, {}), bits(2, {1}), true, QDate(2015, 1, 1), QDate(2015, 2, 1), {}, 2,
                          QStringLiteral("x.pdf")));
    // A single log entry, the information message, shows that no save prompt was raised.
    QCOMPARE(m_prompter->log().size(), 1);
    QCOMPARE(m_prompter->log().at(0).kind, Prompter::Information);
    QCOMPARE(m_prompter->log().at(0).title, QStringLiteral("Baubesetzung drucken"));
    QCOMPARE(m_prompter->log().at(0).text,
             QStringLiteral("Der ausgewählte Datumsbereich enthält keine Berichte!"));
}

void TestHours::unwritablePdf()
{
    RecordingOpener opener;
    // The target folder does not exist, so writing fails with one critical message and nothing is
    // opened.
    const int r = dated(QDate(2014, 3, 4));
    record(r, workforce(r, fixture->company(QStringLiteral("A"))), 1, QStringLiteral("X"), 1);
    m_prompter->answerText(m_env->file(QStringLiteral("missing/folder/out.pdf")));
    CWkPrintoutTimeRecording p(nullptr, -1, {});
    QVERIFY(!p.printTable(true, bits(3, {}), bits(2, {1}), false, QDate(), QDate(), {}, 2,
                          QStringLiteral("x.pdf")));
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
    QVERIFY(opener.opened.isEmpty());
}

void TestHours::dialogRun()
{
    RecordingOpener opener;
    const int r = dated(QDate(2014, 3, 4));
    record(r, workforce(r, fixture->company(QStringLiteral("A"))), 1, QStringLiteral("X"), 1);
    {
        // Nothing in the range: the message, and the dialog stays open.
        CWkMangelListeDialog d(nullptr, r, 8, true);
        d.show();
        d.findChild<QRadioButton *>(QStringLiteral("radioButtonAll"))->setChecked(true);
        d.findChild<QCheckBox *>(QStringLiteral("checkBoxDate"))->setChecked(true);
        auto *button = d.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"));
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(m_prompter->hasText(QStringLiteral("Der ausgewählte Datumsbereich enthält keine Berichte!")));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
    }
    m_prompter->clear();
    CWkMangelListeDialog d(nullptr, r, 8, true);
    // A project name with "../": the proposed file name must not keep it.
    d.projectName = QStringLiteral("Neubau ../Halle");
    d.show();
    d.findChild<QRadioButton *>(QStringLiteral("radioButtonCurrent"))->setChecked(true);
    // An unwritable target: one message, nothing opened, the dialog stays open.
    m_prompter->answerText(m_env->file(QStringLiteral("missing/folder/out.pdf")));
    // Current report, but the target cannot be written: one critical message, and the dialog stays
    // open and not accepted.
    d.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
    QVERIFY(opener.opened.isEmpty());
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
    m_prompter->clear();
    const QString pdf = m_env->file(QStringLiteral("dialog.pdf"));
    m_prompter->answerText(pdf);
    // The second attempt writes the file and accepts the dialog. Its only prompt is the save
    // prompt, whose text is the proposed file name.
    d.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(m_prompter->log().size(), 1);
    const QString proposed = m_prompter->log().at(0).text;
    QVERIFY2(proposed.endsWith(QStringLiteral(" Baubesetzung.pdf")) &&
                 !proposed.contains(QStringLiteral("../")),
             qPrintable(proposed));
    QVERIFY(PdfTools::pdfTexts(pdf).join(QString()).contains(QStringLiteral("Baustellenbesetzung am")));
}

// Creates the application object and runs every test slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHours)
#include "tst_hours.moc"
