/*
 * Qt Test cases for the equipment-use printout. Each test opens the equipment fixture first, then
 * calls CWkPrintoutEquipment directly: its time and remark formatters, getEquipmentData for the
 * three table columns, getEquipmentCompanyData for the per-company summary records, and the static
 * companyWidths split. The later tests run printTable, or the dialog that triggers it, into a PDF
 * and read back its pages, words and word boxes to check layout. Printing tests create a
 * ScriptedPrompter and a RecordingOpener before the printout, so messages and file prompts are
 * logged and answered rather than shown. Tests that need extra rows insert them into
 * entry_equipment through CWkPrintout::database() on top of what init() opened.
 */
#include "equipmentfixture.h"
#include "moreprinthelpers.h"
#include "printsettings.h"
#include "realisticdiary.h"
#include "testenv.h"

#include "app/lists/cwkmangellistedialog.h"
#include "document/kqrcompanyformat.h"
#include "document/models/reportindexes.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "printing/cwktexts.h"
#include "printing/equipment/cwkprintoutequipment.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>

#include <memory>

using MorePrint::bits;
using MorePrint::child;

namespace
{
// The texts of a cell joined by "/", "-" for a cell without texts.
QString joined(const CCell &cell)
{
    // An empty cell maps to "-" rather than being dropped, so separator rows keep their place and
    // list indexes stay aligned with the columns.
    if (cell.isEmpty())
        return QStringLiteral("-");
    QStringList texts;
    for (const CText &t : cell)
        texts << t.text;
    return texts.join(QLatin1Char('/'));
}

// One string per cell, so a whole column compares as a list; a cell holding "Bagger" and "Nord"
// becomes "Bagger/Nord".
QStringList joined(const CColumn &column)
{
    QStringList out;
    for (const CCell &cell : column)
        out << joined(cell);
    return out;
}

// The report's fixture date in the default locale's short format, so expectations never hard-code
// a date string.
QString day(int report)
{
    return QLocale().toString(ListFixture::reportDate(report), QLocale::ShortFormat);
}

} // namespace

// Each private slot is one Qt Test function; a slot ending in _data supplies the rows with which
// its namesake runs once each.
class TestEquipment : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void timeFormats();
    void timesAndRemarks_data();
    void timesAndRemarks();
    void groups();
    void filters_data();
    void filters();
    void equalEntriesKeepStoredOrder_data();
    void equalEntriesKeepStoredOrder();
    void summaryRecords();
    void summaryWidthsStayInside_data();
    void summaryWidthsStayInside();
    void nothingFoundAsksNothing();
    void pdfWithSummary();
    void tallRowsRepeatTheTitle();
    void rowEndingAtTheFootStaysWhole_data();
    void rowEndingAtTheFootStaysWhole();
    void rowTallerThanAPageKeepsItsTimesBeside();
    void twoCellsTallerThanAPageRunSideBySide_data();
    void twoCellsTallerThanAPageRunSideBySide();
    void longWordsStayInTheirColumns();
    void squeezedColumnsDoNotOverlap_data();
    void squeezedColumnsDoNotOverlap();
    void listRun();

private:
    // Created in initTestCase and kept for the whole run; it supplies the file paths of the
    // fixture and of every PDF written.
    std::unique_ptr<TestEnv> m_env;
};

void TestEquipment::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // German for every test, so day() and the expected German strings match what is printed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The expected company strings are built with getCompany4ReportFormat1 and depend on these
    // defaults.
    KQRCompanyFormat::setFormat1Defaults();
    KQRCompanyFormat::setFormat2Defaults();
}

void TestEquipment::init()
{
    // Runs before every test function; a failed open fails that test before its body runs.
    QVERIFY(EquipmentFixture::open(m_env->file(QStringLiteral("equipment.wl2"))));
}

void TestEquipment::timeFormats()
{
    CWkPrintoutEquipment p(nullptr, 1, {});
    // Periods are minutes shown as h:mm with the sign kept: 90 gives 1:30 and -75 gives -1:15,
    // while 600 shows the hour is neither padded nor capped.
    const QList<QPair<int, QString>> periods = {
        {90, "1:30"}, {5, "0:05"}, {0, "0:00"}, {600, "10:00"}, {-75, "-1:15"}};
    for (const auto &c : periods)
        QCOMPARE(p.period2TimeString(c.first), c.second);
    // Empty, unreadable and midnight inputs all give an empty string, so midnight counts as no
    // time; seconds are dropped and the hour padded, so 7:05:00 gives 07:05.
    const QList<QPair<QString, QString>> times = {
        {"", ""}, {"xx", ""}, {"00:00", ""}, {"7:05:00", "07:05"}, {"16:30:00", "16:30"}};
    for (const auto &c : times)
        QCOMPARE(p.reformatTime(c.first), c.second);
}

// Each row gives raw entry and exit strings, operating and down minutes, reasons and a comment,
// then the expected times text and the remarks cell joined with "/".
void TestEquipment::timesAndRemarks_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<int>("operating");
    QTest::addColumn<int>("down");
    QTest::addColumn<QString>("reasons");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("remarks");

    // Down time alone still prints all three lines; Leistungszeit is operating minus down, so 0
    // minus 30 gives -0:30.
    QTest::newRow("down time only")
        << ""
        << "" << 0 << 30 << ""
        << ""
        << "Stillstand: 0:30 Stunden\nEinsatzzeit: 0:00 Stunden\nLeistungszeit: -0:30 Stunden"
        << "-";
    // 480 minutes and no down time: both totals read 8:00, with entry and exit on one line.
    QTest::newRow("entry and exit")
        << "07:00:00"
        << "16:30:00" << 480 << 0 << ""
        << ""
        << "Zugang: 07:00 Uhr  Abgang: 16:30 Uhr\nEinsatzzeit: 8:00 Stunden\nLeistungszeit: 8:00 Stunden"
        << "-";
    // 00:00:00 reformats to empty, so no Zugang line; with minutes booked the remarks open with
    // one empty text.
    QTest::newRow("midnight is no entry time") << "00:00:00"
                                               << "" << 60 << 0 << "Regen"
                                               << ""
                                               << "Einsatzzeit: 1:00 Stunden\nLeistungszeit: 1:00 Stunden"
                                               << "/Stillstandsgründe: Regen";
    // Without booked minutes the times text ends after the exit line with a newline, and the
    // remarks start with the note itself.
    QTest::newRow("exit only, no times") << ""
                                         << "12:00" << 0 << 0 << ""
                                         << "Notiz"
                                         << "Abgang: 12:00 Uhr\n"
                                         << "Notiz: Notiz";
    // An entry time but no minutes: the times text keeps its trailing spaces and newline, and the
    // remarks open with two empty texts.
    QTest::newRow("reasons and comment after an entry time") << "07:00"
                                                             << "" << 0 << 0 << "Regen"
                                                             << "Kette"
                                                             << "Zugang: 07:00 Uhr  \n"
                                                             << "//Stillstandsgründe: Regen/Notiz: Kette";
    // Minutes but no entry time give one empty text before the note, as in the midnight case.
    QTest::newRow("comment after times") << ""
                                         << "" << 60 << 0 << ""
                                         << "Kette"
                                         << "Einsatzzeit: 1:00 Stunden\nLeistungszeit: 1:00 Stunden"
                                         << "/Notiz: Kette";
}

void TestEquipment::timesAndRemarks()
{
    QFETCH(QString, entry);
    QFETCH(QString, exit);
    QFETCH(int, operating);
    QFETCH(int, down);
    QFETCH(QString, reasons);
    QFETCH(QString, comment);
    QFETCH(QString, times);
    QFETCH(QString, remarks);
    CWkPrintoutEquipment p(nullptr, 1, {});
    // The reformatted entry feeds both calls; remarksCell also gets whether any minutes were
    // booked, which decides the leading empty texts.
    const QString in = p.reformatTime(entry);
    QCOMPARE(p.timesText(in, p.reformatTime(exit), operating, down), times);
    QCOMPARE(joined(p.remarksCell(in, operating > 0 || down > 0, reasons, comment)), remarks);
}

void TestEquipment::groups()
{
    // Builds the whole table with filter 010 and sort 01; c1 holds machine, company and zone, c2
    // the date and times, c3 the remarks.
    CWkPrintoutEquipment p(nullptr, 1, {});
    CColumn c1, c2, c3;
    QVERIFY(p.getEquipmentData(c1, c2, c3, bits("010"), bits("01"), false, QDate(), QDate(), {}));
    // The columns must stay index-aligned: one cell per row in each, separators and subtotal rows
    // included.
    QCOMPARE(c2.size(), c1.size());
    QCOMPARE(c3.size(), c1.size());
    const QString alpha = KQRCompanyFormat::getCompany4ReportFormat1(
        QMap<QString, QString>{{"company", "Alpha Bau"}, {"type", "Rohbau"}}, true);
    // Differs from alpha only in letter case; the expected list prints it in a group of its own.
    const QString twin = KQRCompanyFormat::getCompany4ReportFormat1(
        QMap<QString, QString>{{"company", "alpha bau"}, {"type", "Rohbau"}}, true);
    // Same-name companies form one group; a group of one, and one without times, get no
    // subtotal; rows without a valid company follow, grouped by machine alone.
    QCOMPARE(joined(c1),
             (QStringList{"Bagger/" + alpha + "/Nord", "Süd", "-", "-", "Summen:", "Bagger/" + twin + "/Süd",
                          "Kran/Zeta GmbH/", "-", "Walze/Ost", "-", "-", "Summen:"}));
    // Row 4 is the first group's subtotal: 9:00 operating and 0:30 down give 8:30, the 540 and 510
    // minutes summaryRecords expects for company 10.
    QCOMPARE(
        joined(c2.at(4)),
        QStringLiteral("Stillstand: 0:30 Stunden/Einsatzzeit: 9:00 Stunden/Leistungszeit: 8:30 Stunden"));
    // Row 11 closes the rows without a company, the 180 minutes summaryRecords lists for Walze.
    QCOMPARE(
        joined(c2.at(11)),
        QStringLiteral("Stillstand: 0:00 Stunden/Einsatzzeit: 3:00 Stunden/Leistungszeit: 3:00 Stunden"));
    // The date is the first text of an entry's c2 cell; rows 0 and 8 open their groups.
    QCOMPARE(c2.at(0).first().text, day(1));
    QCOMPARE(c2.at(8).first().text, day(2)); // dates ascending within the group
    // Row 1's remarks open with one empty text, as in the timesAndRemarks cases with minutes but
    // no entry time.
    QCOMPARE(joined(c3.at(1)), QStringLiteral("/Stillstandsgründe: Regen/Notiz: Notiz A"));
    // Rows 3 and 10 are separators: empty in c2 and c3 as well as c1.
    for (int separator : {3, 10})
        QVERIFY(joined(c2.at(separator)) == "-" && joined(c3.at(separator)) == "-");
}

void TestEquipment::filters_data()
{
    // Each row sets the filter bits, whether the date range applies, the range, the chosen company
    // ids and the dates of the entry rows expected in printed order.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("useDates");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("dates");

    // The printout is built for report 1; with filter 100 only day(1) entries come back although
    // the date range is switched on.
    QTest::newRow("current report wins over dates")
        << "100" << true << QDate(2026, 3, 9) << QDate(2026, 3, 11) << QList<int>()
        << QStringList{day(1), day(1)};
    // From lies after To, yet the range still selects the two day(2) entries.
    QTest::newRow("swapped dates") << "000" << true << QDate(2026, 3, 6) << QDate(2026, 3, 4) << QList<int>()
                                   << QStringList{day(2), day(2)};
    // An empty id list selects every company; sort bits 00 list the dates newest first within each
    // group.
    QTest::newRow("chosen companies, none chosen means all")
        << "001" << false << QDate() << QDate() << QList<int>()
        << QStringList{day(3), day(2), day(1), day(3), day(2), day(1)};
    // Id 12 keeps Zeta GmbH's entries, and entries without a company stay as well.
    QTest::newRow("one company and those without") << "011" << false << QDate() << QDate() << QList<int>{12}
                                                   << QStringList{day(2), day(1), day(3), day(2)};
}

void TestEquipment::filters()
{
    QFETCH(QString, filter);
    QFETCH(bool, useDates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, dates);
    CWkPrintoutEquipment p(nullptr, 1, {});
    CColumn c1, c2, c3;
    // Sort bits 00 for every row, so the expected dates are newest first.
    QVERIFY(p.getEquipmentData(c1, c2, c3, bits(qPrintable(filter)), bits("00"), useDates, from, to, ids));
    QStringList found;
    // Entry rows have exactly two texts in c2 (date and times); subtotal rows have three and
    // separators none, so this size check skips both.
    for (const CCell &cell : qAsConst(c2))
        if (cell.size() == 2)
            found << cell.first().text;
    QCOMPARE(found, dates);
}

void TestEquipment::equalEntriesKeepStoredOrder_data()
{
    QTest::addColumn<bool>("useDates");
    QTest::addColumn<QString>("sortBits");
    QTest::addColumn<QStringList>("zones");
    // The first group (Bagger, Alpha Bau): entries of one day print in stored order, whichever
    // report holds them and however they were read.
    const QString head = QStringLiteral("Bagger/") +
                         KQRCompanyFormat::getCompany4ReportFormat1(
                             QMap<QString, QString>{{"company", "Alpha Bau"}, {"type", "Rohbau"}}, true) +
                         QLatin1Char('/');
    // Ascending: Nord's day first, then day(2)'s entries in stored order, Süd, Erste, Zweite.
    QTest::newRow("all reports, ascending")
        << false << "01" << QStringList{head + "Nord", "Süd", "Erste", "Zweite", "Süd"};
    // Descending reverses the days but not the order within day(2): Erste still precedes Zweite.
    QTest::newRow("all reports, descending")
        << false << "00" << QStringList{head + "Süd", "-", "Erste", "Zweite", "Nord"};
    // Limited to day(2), only its three entries remain, in the same order for both directions.
    QTest::newRow("one day, ascending") << true << "01" << QStringList{head + "Süd", "Erste", "Zweite"};
    QTest::newRow("one day, descending") << true << "00" << QStringList{head + "Süd", "Erste", "Zweite"};
}

void TestEquipment::equalEntriesKeepStoredOrder()
{
    QFETCH(bool, useDates);
    QFETCH(QString, sortBits);
    QFETCH(QStringList, zones);
    // Report 6 shares report 2's day; an entry added to report 2 later is stored after report 6's.
    ReportFixture f(CWkPrintout::database());
    f.report(
        {{"id", 6}, {"number", "6"}, {"inspection_date", ListFixture::reportDate(2)}, {"deficiencies", ""}});
    QSqlQuery q(CWkPrintout::database());
    QVERIFY(q.exec(QStringLiteral(
        "INSERT INTO entry_equipment VALUES (20, 6, 'Bagger', 'Erste', 10, NULL, NULL, 60, 0, '', '', 1)")));
    QVERIFY(q.exec(QStringLiteral(
        "INSERT INTO entry_equipment VALUES (21, 2, 'Bagger', 'Zweite', 10, NULL, NULL, 60, 0, '', '', 9)")));
    // The fixture collects its own failures; error() becomes the failure message.
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // With the indexes the open makes, SQLite reads a day's entries report by report.
    QVERIFY(ReportIndexes::ensure(CWkPrintout::database()));

    CWkPrintoutEquipment p(nullptr, 1, {});
    CColumn c1, c2, c3;
    const QDate day = ListFixture::reportDate(2);
    // day is passed as both ends of the range and only applies when useDates is set.
    QVERIFY(p.getEquipmentData(c1, c2, c3, bits("000"), bits(qPrintable(sortBits)), useDates, day, day, {}));
    // Only the first zones.size() rows are compared, which covers the first group.
    QCOMPARE(joined(c1).mid(0, zones.size()), zones);
}

void TestEquipment::summaryRecords()
{
    CWkPrintoutEquipment p(nullptr, 1, {});
    QList<CWkPrintoutEquipmentCompanyData> records;
    // One record per company and machine with summed minutes and first and last date; each is
    // formatted as id|company|machine|operating|performance|first|last for one list compare.
    p.getEquipmentCompanyData(bits("010"), bits("01"), false, QDate(), QDate(), {}, records);
    QStringList got;
    for (const CWkPrintoutEquipmentCompanyData &r : qAsConst(records))
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.companyId)
                   .arg(r.companyName, r.equipmentName)
                   .arg(r.operatingTime)
                   .arg(r.performanceTime)
                   .arg(r.firstDate.toString(Qt::ISODate), r.lastDate.toString(Qt::ISODate));
    // Performance is operating minus down (540 minus 30 gives 510); the lowercase company keeps
    // its own record, Zeta's Kran has one despite 0 minutes, and the entries without a company
    // come last with id 0 and an empty name.
    QCOMPARE(got, (QStringList{"10|Alpha Bau|Bagger|540|510|2026-03-02|2026-03-10",
                               "12|Zeta GmbH|Kran|0|0|2026-03-02|2026-03-05",
                               "11|alpha bau|Bagger|60|60|2026-03-10|2026-03-10",
                               "0||Walze|180|180|2026-03-05|2026-03-10"}));
}

void TestEquipment::summaryWidthsStayInside_data()
{
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<int>("m3");
    QTest::newRow("narrow") << 100 << 100 << 100;
    QTest::newRow("wide texts") << 900 << 900 << 900;
    // A last column twice the available width forces it to shrink.
    QTest::newRow("wide last column") << 200 << 150 << 2000;
}

// companyWidths is static: it shares a width of 1000 with two 40-unit gaps among columns whose
// natural widths are m1 to m3.
void TestEquipment::summaryWidthsStayInside()
{
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(int, m3);
    const int width = 1000;
    const int gap = 40;
    int w1 = 0, w2 = 0, w3 = 0;
    CWkPrintoutEquipment::companyWidths(width, gap, m1, m2, m3, w1, w2, w3);
    // No column may exceed its natural width, and all three with both gaps must fit: with 900
    // each, at most 920 of 1000 are left for the columns.
    QVERIFY(w1 <= m1 && w2 <= m2 && w3 <= m3);
    QVERIFY2(w1 + gap + w2 + gap + w3 <= width,
             qPrintable(QStringLiteral("%1 %2 %3").arg(w1).arg(w2).arg(w3)));
}

void TestEquipment::nothingFoundAsksNothing()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    // The printout for report 4 with filter 100 finds nothing: printTable returns 0 after one
    // message and writes no PDF.
    CWkPrintoutEquipment p(nullptr, 4, {});
    const QString pdf = m_env->file(QStringLiteral("none.pdf"));
    QCOMPARE(p.printTable(true, bits("100"), bits("01"), false, QDate(), QDate(), {}, 2, pdf), 0);
    // Only the message is logged, so no file prompt came before it.
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().at(0).title, QStringLiteral("Geräteeinsatz drucken"));
    QCOMPARE(prompter.log().at(0).text,
             QStringLiteral("Der ausgewählte Datumsbereich enthält keinen Geräteeinsatz!"));
    QVERIFY(!QFile::exists(pdf));
}

void TestEquipment::pdfWithSummary()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    // Flag 0 prints the table alone; flag 2 adds a page of the company summary, as the page count
    // checked below shows.
    for (const int flag : {0, 2}) {
        CWkPrintoutEquipment p(nullptr, 1, {});
        const QString pdf = m_env->file(QStringLiteral("equipment%1.pdf").arg(flag));
        QList<QPair<int, int>> steps;
        // Records each (done, total) call so the sequence can be checked after the run.
        p.runProgress = [&](int done, int total) { steps << qMakePair(done, total); };
        QCOMPARE(p.printTable(CWkPrintout::OutputPdf, bits("010"), bits("01"), false, QDate(), QDate(), {},
                              flag, pdf, false),
                 1);
        // The run tells how far it is, step by step to its end.
        QVERIFY(steps.size() > 2);
        // Total stays the same across calls and done never goes back.
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(steps.at(i).second == steps.first().second && steps.at(i).first >= steps.at(i - 1).first);
        // The last call reports completion, done equal to total.
        QCOMPARE(steps.last().first, steps.last().second);
        const QStringList pages = PrintFixture::pdfTexts(pdf);
        // The extracted text must have one entry per page of the PDF.
        QCOMPARE(pages.size(), PdfTools::pdfPages(pdf));
        QCOMPARE(pages.size(), flag ? 2 : 1);
        QVERIFY(pages.first().contains(QStringLiteral("Geräteeinsatz Zusammenfassung")));
        QVERIFY(pages.first().contains(QStringLiteral("Summen:")));
        // The first page holds the table only; the company summary title never appears on it.
        QVERIFY(!pages.first().contains(QStringLiteral("Geräteeinsatz nach Firmen")));
        // Every page carries its own "Seite i/n" exactly once.
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages.at(i).count(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages.size())), 1);
        if (flag) {
            const QString summary = pages.last();
            QVERIFY(summary.contains(QStringLiteral("Geräteeinsatz nach Firmen")));
            // The summary states the span from the first to the last report date.
            QVERIFY(summary.contains(QStringLiteral("vom %1 bis %2").arg(day(1), day(3))));
            // The lowercase company's record starts and ends on day(3), so it is given as a single
            // day with "am".
            QVERIFY(summary.contains(QStringLiteral("am %1").arg(day(3))));
            // Only Alpha Bau has down time (540 versus 510), so "Stillstand: " appears once.
            QCOMPARE(summary.count(QStringLiteral("Stillstand: ")), 1);
            // One line per summary record, four in all.
            QCOMPARE(summary.count(QStringLiteral("Leistungszeiten: ")), 4);
        }
    }
    // Neither run prompted anything.
    QVERIFY(prompter.log().isEmpty());
}

void TestEquipment::longWordsStayInTheirColumns()
{
    // A machine name or a note of one word wider than its column breaks inside the column:
    // it neither runs over the date nor out of the page with its end cut off, in the table
    // and in the company summary.
    const QString machine = QStringLiteral(
        "Autobetonpumpenfahrzeugmitverteilermastundsonderausstattungundhydraulikstuetzenfuerdenhochbau");
    const QString note =
        QStringLiteral("Hydraulikschlauchwechselundoelstandkontrollebeiderpumpeneinheitvorne");
    QSqlQuery q(CWkPrintout::database());
    // A one-word machine name and note with times on report 1, so the machine shows in the table
    // and in the summary.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO entry_equipment VALUES (20, 1, '%1', 'Nord', 10, '07:00:00', "
                                  "'16:30:00', 480, 30, '', '%2', 20)")
                       .arg(machine, note)));
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutEquipment p(nullptr, 1, {});
    const QString pdf = m_env->file(QStringLiteral("words.pdf"));
    // Filter 100 with flag 2 gives the two pages checked below.
    QCOMPARE(p.printTable(CWkPrintout::OutputPdf, bits("100"), bits("01"), false, QDate(), QDate(), {}, 2,
                          pdf, false),
             1);
    struct Word {
        QString text;
        QRectF box;
        int page;
    };
    QList<Word> words;
    double pageWidth = 0;
    int pages = 0;
    // pdftotext -bbox writes one word element per line with its box; the groups capture the four
    // coordinates and the text.
    const QRegularExpression wordRe(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                                   "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // Each page element starts a new page, and its width bounds the right-edge check.
    const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\""));
    for (const QString &line :
         PdfTools::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
             .split(QLatin1Char('\n'))) {
        const auto page = pageRe.match(line);
        if (page.hasMatch()) {
            pageWidth = page.captured(1).toDouble();
            ++pages;
        }
        const auto m = wordRe.match(line);
        if (m.hasMatch())
            words.append({m.captured(5),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                          pages});
    }
    QVERIFY(pageWidth > 0);
    QCOMPARE(pages, 2);
    QString machineSeen, noteSeen;
    for (int i = 0; i < words.size(); ++i) {
        const Word &w = words.at(i);
        // Every word must end more than 20 units inside the page's right edge, so nothing is cut
        // off.
        QVERIFY2(w.box.right() < pageWidth - 20, qPrintable(w.text));
        // A piece of a broken word, however short, goes on with the word begun.
        const auto piece = [&w](QString &seen, const QString &whole) {
            // A piece counts only if it occurs in the whole word; pieces of one or two characters
            // count only when seen stops partway through the word, so a short stray word cannot
            // start a match.
            if (whole.contains(w.text) && (w.text.size() > 2 || seen.size() % whole.size() != 0))
                seen += w.text;
        };
        piece(machineSeen, machine);
        piece(noteSeen, note);
        // Later words on the same page may not overlap this one by 0.5 or more in both directions.
        for (int j = i + 1; j < words.size() && words.at(j).page == w.page; ++j) {
            const QRectF overlap = w.box.intersected(words.at(j).box);
            QVERIFY2(overlap.width() < 0.5 || overlap.height() < 0.5,
                     qPrintable(w.text + QStringLiteral(" / ") + words.at(j).text));
        }
    }
    // The machine name is read twice, once in the table and once in the summary; the note only
    // once.
    QCOMPARE(machineSeen, machine + machine);
    QCOMPARE(noteSeen, note);
}

void TestEquipment::tallRowsRepeatTheTitle()
{
    // Enough machines for several pages: rows move whole, every page opens with the title.
    QSqlQuery q(CWkPrintout::database());
    // Machines 00 to 59, zero-padded, on report 1 with ids 100 to 159, each with Wartung as its
    // reason.
    for (int i = 0; i < 60; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO entry_equipment VALUES (%1, 1, 'Maschine %2', 'Zone', 10, "
                                      "'07:00', '15:00', 480, 15, 'Wartung', 'Notiz', %1)")
                           .arg(100 + i)
                           .arg(i, 2, 10, QLatin1Char('0'))));
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutEquipment p(nullptr, 1, {});
    const QString pdf = m_env->file(QStringLiteral("long.pdf"));
    // Flag 0 prints the table without a summary page.
    QCOMPARE(p.printTable(CWkPrintout::OutputPdf, bits("000"), bits("01"), false, QDate(), QDate(), {}, 0,
                          pdf, false),
             1);
    const QStringList pages = PrintFixture::pdfTexts(pdf);
    QVERIFY(pages.size() > 2);
    QCOMPARE(pages.size(), PdfTools::pdfPages(pdf));
    int machines = 0;
    for (int i = 0; i < pages.size(); ++i) {
        // The table title repeats on every page.
        QVERIFY(pages.at(i).contains(QStringLiteral("Geräteeinsatz Zusammenfassung")));
        QVERIFY(pages.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages.size())));
        machines += pages.at(i).count(QStringLiteral("Maschine "));
        // a row is never split: its remarks stand on the page of its machine
        QCOMPARE(pages.at(i).count(QStringLiteral("Maschine ")),
                 pages.at(i).count(QStringLiteral("Wartung")));
    }
    // Every machine is printed once across all pages.
    QCOMPARE(machines, 60);
}

void TestEquipment::rowEndingAtTheFootStaysWhole_data()
{
    // Pixels by which the second row reaches below the body's last line.
    QTest::addColumn<int>("below");
    QTest::newRow("ending on the last line") << 0;
    QTest::newRow("one pixel lower") << 1;
}

void TestEquipment::rowEndingAtTheFootStaysWhole()
{
    // The body is cut so that the second row ends exactly on its last pixel line, or one below:
    // the row stays whole on the first page, or moves whole to the second.
    QFETCH(int, below);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutEquipment p(nullptr, 1, {});
    const QString pdf = m_env->file(QStringLiteral("foot.pdf"));
    QPainter painter;
    // This test drives the layout steps itself rather than through printTable: measure, set the
    // heading, compute widths, lay out without drawing, then draw.
    QVERIFY(p.start_print(CWkPrintout::OutputPdf, pdf, false, painter));
    p.measure_metrics(painter);
    p.headlineWidth = 0;
    p.heading = CWkTexts::self()->text(69);
    // Two rows; the second has a three-line times text, so it is the taller.
    const CColumn c1 = {{CText(QStringLiteral("Kran"))}, {CText(QStringLiteral("Bagger"))}};
    const CColumn c2 = {
        {CText(QStringLiteral("04.03.2014"))},
        {CText(QStringLiteral("05.03.2014")), CText(QStringLiteral("Zugang\nAbgang\nLetzte"))}};
    const CColumn c3 = {{CText(QStringLiteral("Notiz"))}, {CText(QStringLiteral("Bemerkung"))}};
    int w1 = 0, w2 = 0, w3 = 0;
    // Widths from all three columns, shared by every drawTable call below.
    p.calcColumnWidths(painter, c1, c2, c3, w1, w2, w3);
    // The second row's top and end, from the ends of the table without and with it.
    p.drawing = false;
    QVERIFY(p.drawTable(painter, c1.mid(0, 1), c2.mid(0, 1), c3.mid(0, 1), w1, w2, w3));
    // y after the first row alone is where the second row starts.
    const int top = p.y;
    QVERIFY(p.drawTable(painter, c1, c2, c3, w1, w2, w3));
    QCOMPARE(p.currentPage, 1);
    // Subtracting one line height and one pixel from y after both rows gives the second row's last
    // pixel line.
    const int end = p.y - p.lineHeight - 1;
    // The row must be over two lines tall for the cut to fall inside a real multi-line row.
    QVERIFY(end > top + 2 * p.lineHeight);
    // The body's bottom is moved to that line or one pixel above it; bodyHeight is an inclusive
    // span, so a top of 100 and a bottom of 700 give 601.
    p.bodyBottom = end - below;
    p.bodyHeight = p.bodyBottom - p.bodyTop + 1;
    // This pass counts the pages under the new bottom; pageCount is set from it so the drawn
    // footers can give the total.
    QVERIFY(p.drawTable(painter, c1, c2, c3, w1, w2, w3));
    p.pageCount = p.currentPage;
    p.drawing = true;
    QVERIFY(p.drawTable(painter, c1, c2, c3, w1, w2, w3));
    painter.end();
    QVERIFY(p.after_print());

    // below 0 keeps one page; below 1 gives two, with the second row moved whole.
    const int pages = 1 + below;
    QCOMPARE(PdfTools::pdfPages(pdf), pages);
    const QStringList texts = PrintFixture::pdfTexts(pdf);
    for (int i = 0; i < pages; ++i)
        QVERIFY(texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)));
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    const QList<PdfTools::Word> first = PdfTools::wordsNamed(words, QStringLiteral("Kran"));
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.first().page, 1);
    // Every word of the second row stands once on the last page, so none of it stayed behind.
    for (const char *text : {"Bagger", "05.03.2014", "Zugang", "Abgang", "Letzte", "Bemerkung"}) {
        const QList<PdfTools::Word> found = PdfTools::wordsNamed(words, QString::fromLatin1(text));
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().page == pages, text);
    }
}

void TestEquipment::rowTallerThanAPageKeepsItsTimesBeside()
{
    // A machine text longer than a page runs on over the next pages; its date, times and
    // remarks stand beside its beginning, not pages later beside its end.
    QString machine;
    // Wort0 to Wort499 make a machine text longer than a page.
    for (int i = 0; i < 500; ++i)
        machine += QStringLiteral("Wort%1 ").arg(i);
    QSqlQuery q(CWkPrintout::database());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO entry_equipment VALUES (20, 1, '%1', 'Nord', 10, '06:15:00', "
                                  "'16:30:00', 480, 30, 'Regenpause', 'Notiz', 20)")
                       .arg(machine.trimmed())));
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutEquipment p(nullptr, 1, {});
    const QString pdf = m_env->file(QStringLiteral("tallcell.pdf"));
    // Filter 100 and flag 0: report 1's table alone.
    QCOMPARE(p.printTable(CWkPrintout::OutputPdf, bits("100"), bits("01"), false, QDate(), QDate(), {}, 0,
                          pdf, false),
             1);
    const QStringList pages = PrintFixture::pdfTexts(pdf);
    QCOMPARE(pages.size(), PdfTools::pdfPages(pdf));
    QVERIFY(pages.size() > 2);
    int first = -1, last = -1;
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(pages.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages.size())));
        // first is the page where the text begins, last the page where it ends.
        if (first < 0 && pages.at(i).contains(QStringLiteral("Wort0 ")))
            first = i;
        if (pages.at(i).contains(QStringLiteral("Wort499")))
            last = i;
    }
    QVERIFY(first >= 0 && last > first);
    // Entry time, reasons and note stand on the first page and on no later page.
    for (const char *beside : {"Zugang: 06:15 Uhr", "Stillstandsgründe: Regenpause", "Notiz: Notiz"}) {
        QVERIFY2(pages.at(first).contains(QString::fromUtf8(beside)), beside);
        for (int i = first + 1; i < pages.size(); ++i)
            QVERIFY2(!pages.at(i).contains(QString::fromUtf8(beside)), beside);
    }
}

void TestEquipment::twoCellsTallerThanAPageRunSideBySide_data()
{
    // The string is spliced into the INSERT as the entry, exit, operating, down and reasons
    // values.
    QTest::addColumn<QString>("times");
    // Times put blank lines above the note in the remarks.
    QTest::newRow("no times") << "NULL, NULL, 0, 0, ''";
    QTest::newRow("times and down reasons") << "'06:15:00', '16:30:00', 480, 30, 'Regen'";
}

void TestEquipment::twoCellsTallerThanAPageRunSideBySide()
{
    // Machine text and note both run over pages: both start beside each other on the row's
    // first page, every word once and in order, and the next machine follows the longer one.
    QFETCH(QString, times);
    QStringList machine, note;
    // Numbered words A1 to A500 and R1 to R900, so each printed word is known and its order can be
    // checked.
    for (int i = 1; i <= 500; ++i)
        machine << QStringLiteral("A%1").arg(i);
    for (int i = 1; i <= 900; ++i)
        note << QStringLiteral("R%1").arg(i);
    QSqlQuery q(CWkPrintout::database());
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO entry_equipment VALUES (20, 1, '%1', 'Nord', 10, %2, '%3', 20)")
                   .arg(machine.join(QLatin1Char(' ')), times, note.join(QLatin1Char(' ')))));
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutEquipment p(nullptr, 1, {});
    const QString pdf = m_env->file(QStringLiteral("twotall.pdf"));
    QCOMPARE(p.printTable(CWkPrintout::OutputPdf, bits("100"), bits("01"), false, QDate(), QDate(), {}, 0,
                          pdf, false),
             1);
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // Only whole words of a letter and a number are kept, sorted into the machine or the note list
    // by their letter.
    const QRegularExpression numbered(QStringLiteral("^([AR])\\d+$"));
    QStringList machineSeen, noteSeen;
    QList<PdfTools::Word> machineWords, noteWords;
    for (const PdfTools::Word &w : words) {
        const auto m = numbered.match(w.text);
        if (m.hasMatch())
            (m.captured(1) == QLatin1String("A") ? machineWords : noteWords).append(w);
    }
    for (const PdfTools::Word &w : qAsConst(machineWords))
        machineSeen << w.text;
    for (const PdfTools::Word &w : qAsConst(noteWords))
        noteSeen << w.text;
    // The lists compare equal only if every word appears once and in order across all pages.
    QCOMPARE(machineSeen, machine);
    QCOMPARE(noteSeen, note);
    QVERIFY(machineWords.last().page > machineWords.first().page);
    // The longer note ends on a later page than the machine text.
    QVERIFY(noteWords.last().page > machineWords.last().page);
    QCOMPARE(machineWords.first().page, 1);
    QCOMPARE(noteWords.first().page, 1);
    // Bagger appears once, on the page where the note ends and below its last word.
    const QList<PdfTools::Word> next = PdfTools::wordsNamed(words, QStringLiteral("Bagger"));
    QCOMPARE(next.size(), 1);
    QCOMPARE(next.first().page, noteWords.last().page);
    QVERIFY(next.first().box.top() > noteWords.last().box.bottom());
    // No two words on one page overlap, across all columns.
    for (int i = 0; i < words.size(); ++i) {
        for (int j = i + 1; j < words.size() && words.at(j).page == words.at(i).page; ++j) {
            const QRectF overlap = words.at(i).box.intersected(words.at(j).box);
            QVERIFY2(overlap.width() < 0.5 || overlap.height() < 0.5,
                     qPrintable(words.at(i).text + QStringLiteral(" / ") + words.at(j).text));
        }
    }
    // The note's last page is the document's last page.
    QCOMPARE(PdfTools::pdfPages(pdf), noteWords.last().page);
}

void TestEquipment::squeezedColumnsDoNotOverlap_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("rightMargin");
    // Times that reach only into the gap before the remarks stay on one line, as they always were.
    QTest::newRow("9 pt, default margins") << 9 << 20 << 15;
    QTest::newRow("14 pt") << 14 << 20 << 15;
    QTest::newRow("9 pt, 45 mm margins") << 9 << 45 << 45;
    // The summary's periods and times squeezed too.
    QTest::newRow("14 pt, 45 mm margins") << 14 << 45 << 45;
}

// With a large font or narrow margins the times of a machine no longer fit their column: they
// wrap within it rather than run into the remarks, and so do the summary's periods and times.
void TestEquipment::squeezedColumnsDoNotOverlap()
{
    QFETCH(int, pointSize);
    QFETCH(int, leftMargin);
    QFETCH(int, rightMargin);
    RealisticDiary::Shape shape;
    // Only the first row counts as defaults: 9 pt with a 20 mm left margin.
    const bool defaults = pointSize == 9 && leftMargin == 20;
    // The longest company names of a larger diary leave the times the least room.
    shape.reports = defaults ? 120 : 6;
    QString error;
    // A generated diary replaces the fixture for this test, opened on the printout's document
    // connection.
    QVERIFY2(RealisticDiary::copyAndOpen(shape, m_env->file(QStringLiteral("diary.wl2")),
                                         CWkPrintout::DocumentConnection, &error),
             qPrintable(error));
    const PrintSettings settings(pointSize, leftMargin, rightMargin);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutEquipment p(nullptr, 1, {});
    const QString pdf = m_env->file(QStringLiteral("squeezed.pdf"));
    QCOMPARE(p.printTable(CWkPrintout::OutputPdf, bits("010"), bits("01"), false, QDate(), QDate(), {}, 2,
                          pdf, false),
             1);
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // More than ten exit times make the checks below meaningful.
    QVERIFY(PdfTools::wordsNamed(words, QStringLiteral("Abgang:")).size() > 10);
    // The list names every overlapping pair and is printed when the check fails.
    const QStringList over = PdfTools::overlappingWords(words);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QLatin1Char('\n'))));
    if (defaults) {
        const QList<PdfTools::Word> uhr = PdfTools::wordsNamed(words, QStringLiteral("Uhr"));
        for (const PdfTools::Word &exit : PdfTools::wordsNamed(words, QStringLiteral("Abgang:"))) {
            // An exit time stayed on one line when some "Uhr" lies on the same page, within one
            // unit of its top and to its right.
            const bool sameLine = std::any_of(uhr.cbegin(), uhr.cend(), [&](const PdfTools::Word &w) {
                return w.page == exit.page && qAbs(w.box.top() - exit.box.top()) < 1 &&
                       w.box.left() > exit.box.left();
            });
            QVERIFY2(sameLine, "an exit time wrapped at the default font");
        }
    }
    const QStringList pages = PrintFixture::pdfTexts(pdf);
    QCOMPARE(pages.size(), PdfTools::pdfPages(pdf));
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY(pages.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages.size())));
    // Flag 2 puts the company summary on the last page.
    QVERIFY(pages.last().contains(QStringLiteral("Geräteeinsatz nach Firmen")));
}

void TestEquipment::listRun()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    {
        // Nothing in the current report: the message, and the dialog stays open.
        CWkMangelListeDialog d(nullptr, 4, 9, true);
        d.show();
        child<QRadioButton>(&d, "radioButtonCurrent")->setChecked(true);
        child<QPushButton>(&d, "pushButtonPrint")->click();
        QVERIFY(d.isVisible());
        QCOMPARE(prompter.log().size(), 1);
        QCOMPARE(prompter.log().at(0).text,
                 QStringLiteral("Der ausgewählte Datumsbereich enthält keinen Geräteeinsatz!"));
    }
    const QString pdf = m_env->file(QStringLiteral("Geräte.pdf"));
    // The next text prompt is answered with the PDF path.
    prompter.answerText(pdf);
    CWkMangelListeDialog d(nullptr, 1, 9, true);
    d.projectName = QStringLiteral("Kita");
    d.show();
    // All reports with the company list checked, so the PDF must contain the summary.
    child<QRadioButton>(&d, "radioButtonAll")->setChecked(true);
    child<QCheckBox>(&d, "checkBoxCompanyList")->setChecked(true);
    child<QPushButton>(&d, "pushButtonPrint")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The second prompt is the file prompt, whose suggested name ends with the project name
    // followed by " -  Geräteeinsatz.pdf".
    QCOMPARE(prompter.log().size(), 2);
    QVERIFY(prompter.log().at(1).text.endsWith(QStringLiteral("Kita -  Geräteeinsatz.pdf")));
    QVERIFY(
        PrintFixture::pdfTexts(pdf).join(QString()).contains(QStringLiteral("Geräteeinsatz nach Firmen")));
}

// Generates main(), which runs initTestCase once, then every test slot, each preceded by init.
QTEST_MAIN(TestEquipment)
#include "tst_equipment.moc"
