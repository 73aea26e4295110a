/*
 * Checks the layout of the daily report printout at three levels. Static width calculations are
 * called with fixed numbers. A ReportHarness exposes the page state of one report (y, currentPage,
 * drawing, fonts) so single cells, rows and tables can be simulated or drawn. Whole reports are
 * printed to PDF and read back through PdfTools as words with boxes and page numbers, page texts
 * or rendered images. Test data comes from the fixture's inserted rows, or from a copied realistic
 * diary changed by SQL statements. Each test then checks positions, order and counts in the PDF,
 * and the warnings and critical messages logged by m_prompter.
 */
#include "reportharness.h"
#include "reporttestbase.h"

#include "pdftools.h"
#include "printsettings.h"
#include "realisticdiary.h"

#include <QRegularExpression>
#include <QSqlError>

#include <cerrno>
#include <cstring>

// Qt Test class: each private slot is a test function, and each slot ending in _data supplies rows
// for the slot of the same name without the suffix, which reads them with QFETCH. fixture, m_env
// and m_prompter come from ReportTestBase.
class TestReportLayout : public ReportTestBase
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the first test function, so this environment is
    // shared by every test in the class.
    void initTestCase() { setUpEnvironment(); }
    // Qt Test calls init before each test function and before each data row, so newDocument runs
    // once per row.
    void init() { newDocument(); }

    void cellRules_data();
    void cellRules();
    void rowWidowPullsOneParagraph();
    void overTallParagraphEnds();
    void threeColumnWidths_data();
    void threeColumnWidths();
    void emptyColumnsDelegate();
    void shrinkingWarnsOnceInDrawingPass();
    void unfittableSectionStillPrints();
    void freeTextDeficienciesUnderTheirOwnHeadline();
    void frameSizesAndDates();
    void wordFittingNoSizeIsNamedAndKept_data();
    void overlongWordsBreakInOtherSections_data();
    void overlongWordsBreakInOtherSections();
    void wordFittingNoSizeIsNamedAndKept();

    void infoBlockOnEveryPage();
    void longTextFlowsOverPages();
    void everyLastLinePrints();
    void everyTextPrintsWhole_data();
    void everyTextPrintsWhole();
    void emptySectionsAndPrintFlags();
    void failingStatementOneMessagePerPass();
    void unwritablePdfIsReported();

    void everySectionInOrder();
    void workforceCompanyWidth_data();
    void workforceCompanyWidth();
    void workforceRowsStayWhole();
    void workforceTotalRules();
    void rowCellsOverPagesStartBesideTheRow_data();
    void rowCellsOverPagesStartBesideTheRow();
    void tallFirstRowStaysWithItsHeadline_data();
    void tallFirstRowStaysWithItsHeadline();
    void workforceRowMovesWholeWithItsComment();
    void columnRulesOnEveryPageOfARow_data();
    void columnRulesOnEveryPageOfARow();
    void equipmentWidths_data();
    void equipmentWidths();
    void textsStayInTheirColumns_data();
    void textsStayInTheirColumns();
};

void TestReportLayout::cellRules_data()
{
    // Each entry is the line count of one paragraph of the cell, as the row names show ("five-line
    // paragraph" is {5}).
    QTest::addColumn<QList<int>>("paragraphs");
    // Lines of the contents font left between the current line and the page foot, set through
    // leaveLines.
    QTest::addColumn<int>("freeLines");
    // Expected result of checkCell4OrphanLines for that cell at that point.
    QTest::addColumn<bool>("orphan");
    // Expected result of checkCell4WidowLines; the rows expect -1, 0 or a line count.
    QTest::addColumn<int>("widow");
    QTest::newRow("three lines, one fits") << QList<int>{1, 1, 1} << 1 << true << -1;
    QTest::newRow("three lines, two fit") << QList<int>{1, 1, 1} << 2 << false << 1;
    QTest::newRow("five-line paragraph, four fit") << QList<int>{5} << 4 << true << -1;
    QTest::newRow("two lines fit") << QList<int>{1, 1} << 10 << false << -1;
    QTest::newRow("one line fits") << QList<int>{1} << 10 << false << 0;
    QTest::newRow("3 and 1, first fits") << QList<int>{3, 1} << 3 << false << 0;
    // Paragraphs of 2, 3 and 1 lines with five lines free: the first two paragraphs fill exactly 5
    // lines and the widow check is expected to return 2.
    QTest::newRow("2, 3 and 1, two fit") << QList<int>{2, 3, 1} << 5 << false << 2;
    // Twelve free lines and a 12-line paragraph followed by a one-line paragraph: the widow check
    // is expected to return 12.
    QTest::newRow("12 lines are never pulled") << QList<int>{12, 1} << 12 << false << 12;
}

void TestReportLayout::cellRules()
{
    QFETCH(QList<int>, paragraphs);
    QFETCH(int, freeLines);
    QFETCH(bool, orphan);
    QFETCH(int, widow);
    ReportHarness h(fixture->report());
    QVERIFY(h.begin(m_env->file(QStringLiteral("rules.pdf"))));
    // The checks run with drawing switched off; the last assertions expect it still off afterwards
    // and no page change.
    h.drawing = false;
    // Moves y so that only freeLines lines of the contents font remain above the page foot.
    h.leaveLines(freeLines);
    const CCell cell = ReportHarness::cellOf(paragraphs);
    const QPoint at(h.marginLeft, h.y);
    // The orphan check runs first. yBefore is taken between the two checks, so the widow check
    // must leave y where the orphan check left it.
    QCOMPARE(h.checkCell4OrphanLines(h.painter, h.contentsFont, at, 1, cell), orphan);
    const int yBefore = h.y;
    QCOMPARE(h.checkCell4WidowLines(h.painter, h.contentsFont, at, 1, cell), widow);
    // The simulation leaves the layout as it found it.
    QCOMPARE(h.y, yBefore);
    QCOMPARE(h.currentPage, 1);
    // The checks must not set the continued state or switch drawing on; either would leak into the
    // next row laid out.
    QVERIFY(!h.continued && !h.drawing);
}

void TestReportLayout::rowWidowPullsOneParagraph()
{
    ReportHarness h(fixture->report());
    QVERIFY(h.begin(m_env->file(QStringLiteral("row.pdf"))));
    // Simulation only: no check below may draw or turn the page, which the final page check
    // confirms.
    h.drawing = false;
    h.leaveLines(6);
    // A row of a one-line cell and a cell of paragraphs of 4, 2 and 1 lines.
    const QList<CCell> cells = {ReportHarness::cellOf({1}), ReportHarness::cellOf({4, 2, 1})};
    // With six lines left, the widow check is expected to return 4, the line count of the taller
    // cell's first paragraph.
    QCOMPARE(h.checkRow4WidowLines(h.painter, h.contentsFont, {1, 1}, cells), 4);
    // Six lines hold that 4-line first paragraph, so no page change is needed before the row.
    QVERIFY(!h.checkRow4FormFeed(h.painter, h.contentsFont, {1, 1}, cells));
    // A first paragraph taller than the rest of the page forces the page change before the row.
    h.leaveLines(3);
    // Three lines left cannot hold the 4-line first paragraph, so the page change is expected.
    QVERIFY(h.checkRow4FormFeed(h.painter, h.contentsFont, {1, 1}, cells));
    // With three lines left, cells of one line and of two one-line paragraphs raise no orphan
    // case.
    QVERIFY(!h.checkRow4OrphanLines(h.painter, h.contentsFont, {1, 1},
                                    {cells.at(0), ReportHarness::cellOf({1, 1})}));
    h.leaveLines(1);
    // With a single line left, the two-paragraph cell is expected to trigger the orphan check.
    QVERIFY(h.checkRow4OrphanLines(h.painter, h.contentsFont, {1, 1},
                                   {ReportHarness::cellOf({1, 1}), cells.at(0)}));
    // None of the checks above turned the page.
    QCOMPARE(h.currentPage, 1);
}

void TestReportLayout::overTallParagraphEnds()
{
    ReportHarness h(fixture->report());
    QVERIFY(h.begin(m_env->file(QStringLiteral("tall.pdf"))));
    h.drawing = false;
    // Lines a page body holds from the current line. For example, bodyBottom - y + 1 = 700 pixels
    // at a lineHeight of 14 gives 50 lines, and the cell below asks for 150.
    const int perPage = (h.bodyBottom - h.y + 1) / h.lineHeight;
    // One paragraph three pages tall.
    const CCell tall = ReportHarness::cellOf({3 * perPage});
    const int y0 = h.y;
    // The simulations end and leave the layout as they found it.
    h.checkCell4WidowLines(h.painter, h.contentsFont, QPoint(h.marginLeft, y0), 1, tall);
    h.checkRow4WidowLines(h.painter, h.contentsFont, {1, 1}, {tall, tall});
    QCOMPARE(h.currentPage, 1);
    QCOMPARE(h.y, y0);
    // Split by lines over a bounded number of pages, never into the page foot. In a column one
    // point wide every word breaks into lines of a letter or two, each a line's height.
    const int end = h.draw_cell(h.painter, h.contentsFont, QPoint(h.marginLeft, h.y), 1, tall, -1,
                                CWkPrintoutReport::TableFlags, false);
    // The returned bottom may be bodyBottom + 1, the first pixel below the body, and never lower.
    QVERIFY(end <= h.bodyBottom + 1);
    const int cellPages = h.currentPage;
    // The cell spans at least its three pages. Counting one letter per line plus two pages gives
    // the upper bound: with 50 lines a page and 400 characters, at most 8 + 2 = 10 pages.
    QVERIFY(cellPages >= 3 && cellPages <= tall.first().text.size() / perPage + 2);
    // The row starts at the first line of the page the cell ended on, which is page cellPages.
    h.y = h.firstLine();
    const int rowEnd =
        h.draw_row(h.painter, h.contentsFont, h.marginLeft, 1, tall, h.marginLeft + 200, 1, tall, -1);
    QVERIFY(rowEnd <= h.bodyBottom + 1);
    // The row spans cellPages pages starting on page cellPages, so it ends on cellPages +
    // cellPages - 1. For cellPages 4 that is page 7.
    QCOMPARE(h.currentPage, 2 * cellPages - 1);
}

void TestReportLayout::threeColumnWidths_data()
{
    // The widest word of each column; the shares passed later are 0.2, 0.6 and 0.2 of a total
    // width of 1000.
    QTest::addColumn<QList<int>>("minimums");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<bool>("fits");
    // Minimums below every target: the columns get their shares exactly, 200, 600 and 200.
    QTest::newRow("targets") << QList<int>{50, 50, 50} << QList<int>{200, 600, 200} << true;
    // The first column needs 300. The remaining 700 is split 0.6 : 0.2 between the others, that is
    // 700 * 0.75 = 525 and 700 * 0.25 = 175.
    QTest::newRow("wide first word") << QList<int>{300, 50, 50} << QList<int>{300, 525, 175} << true;
    // The first and last columns keep their minimums of 300 and 250, and the middle one gets the
    // remaining 1000 - 300 - 250 = 450.
    QTest::newRow("wide first and last") << QList<int>{300, 50, 250} << QList<int>{300, 450, 250} << true;
    // Minimums of 400 + 400 + 300 = 1100 exceed the 1000 available, so no layout fits.
    QTest::newRow("words too wide") << QList<int>{400, 400, 300} << QList<int>{0, 0, 0} << false;
}

void TestReportLayout::threeColumnWidths()
{
    QFETCH(QList<int>, minimums);
    QFETCH(QList<int>, widths);
    QFETCH(bool, fits);
    // All three start at zero; the failing row expects them still to read zero after the call.
    int w1 = 0, w2 = 0, w3 = 0;
    QCOMPARE(CWkPrintoutReport::threeColumnWidths(1000, minimums[0], minimums[1], minimums[2], 0.2, 0.6, 0.2,
                                                  w1, w2, w3),
             fits);
    QCOMPARE((QList<int>{w1, w2, w3}), widths);
}

void TestReportLayout::emptyColumnsDelegate()
{
    ReportHarness h(fixture->report());
    const QString pdf = m_env->file(QStringLiteral("delegate.pdf"));
    QVERIFY(h.begin(pdf));
    // A column whose only text is two spaces, which the calls below treat like a column with no
    // paragraphs.
    const CColumn blank = {{CText(QStringLiteral("  "))}};
    const CColumn none;
    const CCell head{CText(QStringLiteral("Kopf:"))};
    const int y0 = h.y;
    // The two-column form with one blank and one absent column draws nothing and returns false.
    QVERIFY(!h.draw_table(h.painter, head, blank, none, CWkPrintoutReport::AlignEqual));
    // The three-column form with no text in any column returns -1, and y must not move for either
    // empty table.
    QCOMPARE(h.draw_table(h.painter, head, none, blank, none, 0.2, 0.6, 0.2), -1);
    QCOMPARE(h.y, y0);
    // A single non-empty column is enough for the two-column form to draw.
    QVERIFY(h.draw_table(h.painter, head, blank, {{CText(QStringLiteral("nur Spalte zwei"))}},
                         CWkPrintoutReport::AlignEqual));
    // The three-column form with an empty middle column is expected to return 0 and still print
    // both outer texts.
    QCOMPARE(h.draw_table(h.painter, head, {{CText(QStringLiteral("links"))}}, none,
                          {{CText(QStringLiteral("rechts"))}}, 0.2, 0.6, 0.2),
             0);
    QVERIFY(h.y > y0);
    // The PDF is read back only after the harness has finished it.
    h.finish();
    const QString text = PrintFixture::pdfPageText(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("nur Spalte zwei")));
    QVERIFY(text.contains(QStringLiteral("links")) && text.contains(QStringLiteral("rechts")));
}

namespace
{
// A word as wide as the given share of the columns beside the headline, in the contents font.
// The pieces of a word broken over lines, in reading order; a piece that reaches past the
// text area's right edge (where the footer's right text ends) comes back empty.
QStringList brokenWord(const QString &pdf, const QString &word)
{
    // The right edge of the last "rechts" word marks the text area's right border on the page.
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    const double right = PdfTools::wordsNamed(words, QStringLiteral("rechts")).last().box.right();
    QStringList pieces;
    for (const PdfTools::Word &w : words) {
        // Words of three letters or fewer are skipped, so short page words that happen to occur
        // inside the long word are not taken as its pieces.
        if (w.text.size() > 3 && word.contains(w.text))
            pieces << (w.box.right() <= right + 1 ? w.text : QString());
    }
    return pieces;
}

QString wideWord(ReportHarness &h, double share)
{
    h.painter.setFont(h.contentsFont);
    // Room for the three columns beside the headline: the text width less the headline column and
    // three gaps.
    const int avail = h.textWidth - h.headlineWidth - 3 * h.gapWidth;
    QString word = QStringLiteral("Beton");
    // Grows the word by "stahl" until it reaches the share, so its width is at least share * avail
    // and less than that plus one "stahl".
    while (h.painter.fontMetrics().horizontalAdvance(word) < share * avail)
        word += QStringLiteral("stahl");
    return word;
}
} // namespace

void TestReportLayout::shrinkingWarnsOnceInDrawingPass()
{
    ReportHarness h(fixture->report());
    QVERIFY(h.begin(m_env->file(QStringLiteral("shrink.pdf"))));
    const int s0 = h.contentsFont.pointSize();
    // At least 0.36 of the room, more than a 0.2 column's share, and three copies need at least
    // 1.08 times the room, so the table cannot fit at the starting size.
    const QString word = wideWord(h, 0.36);
    const CColumn c = {{CText(word)}};
    // The same table is laid out in the measuring pass and then in the drawing pass.
    for (bool drawing : {false, true}) {
        h.drawing = drawing;
        // Reset on each pass, so each pass must set it again itself.
        h.groupPrinted = false;
        QCOMPARE(
            h.drawTable4ThreeColumns(h.painter, QStringLiteral("Mängel:"), QString(), c, c, c, 0.2, 0.6, 0.2),
            2);
        QVERIFY(h.groupPrinted);
        QCOMPARE(h.contentsFont.pointSize(), s0);
        // The warning count accumulates across passes: 0 after the measuring pass and 1 after the
        // drawing pass, so only the drawing pass warns.
        QCOMPARE(m_prompter->count(Prompter::Warning), drawing ? 1 : 0);
    }
    // The first logged message is that single warning.
    QCOMPARE(m_prompter->log().first().title, QStringLiteral("Warnung"));
    QVERIFY(m_prompter->log().first().text.contains(
        QStringLiteral("Der Bereich Mängel: konnte nicht formatiert")));
}

void TestReportLayout::unfittableSectionStillPrints()
{
    ReportHarness h(fixture->report());
    const QString pdf = m_env->file(QStringLiteral("unfit.pdf"));
    QVERIFY(h.begin(pdf));
    const int s0 = h.contentsFont.pointSize();
    // Three times the whole room beside the headline, so no shrinking can make the word fit.
    const QString word = wideWord(h, 3.0);
    const CColumn c = {{CText(word)}};
    const int y0 = h.y;
    h.groupPrinted = false;
    // Shares 0.15, 0.15 and 0.7; the unfittable word stands in the narrowest column.
    QCOMPARE(h.drawTable4ThreeColumns(h.painter, QStringLiteral("Pläne:"), QString(), c, {{CText("b")}},
                                      {{CText("c")}}, 0.15, 0.15, 0.7),
             -1);
    QVERIFY(h.groupPrinted);
    QCOMPARE(h.contentsFont.pointSize(), s0);
    QVERIFY(h.y > y0 + 2 * h.lineHeight);
    // A single critical message and no warning: the failure is reported instead of the shrink
    // warning.
    QCOMPARE(m_prompter->count(Prompter::Warning), 0);
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
    h.finish();
    QString text = PrintFixture::pdfPageText(pdf, 1);
    // The other columns' "b" and "c" stand on the word's first line; the word has neither.
    text.remove(QRegularExpression(QStringLiteral("[\\sbc]")));
    // The message shows the page text before removal.
    QVERIFY2(text.contains(word), qPrintable(PrintFixture::pdfPageText(pdf, 1)));
}

void TestReportLayout::freeTextDeficienciesUnderTheirOwnHeadline()
{
    // Free text in the report's deficiencies (an import writes it there) beside a deficiency row.
    const int id = fixture->report({{"deficiencies", QStringLiteral("Putz bröckelt")}});
    // A progress row with a company and a description, printed in the table the free text must
    // follow.
    fixture->insert(QStringLiteral("entry_progress"),
                    {{"entry_id", id},
                     {"type", 4},
                     {"company_id", fixture->company(QStringLiteral("Muster Bau"))},
                     {"description", QStringLiteral("Riss in Wand")},
                     {"pos", 1}});
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // Box of a word that occurs exactly once in the PDF; a missing or repeated word gives a null
    // box, which the check below rejects.
    const auto one = [&](const QString &text) {
        const QList<PdfTools::Word> found = PdfTools::wordsNamed(words, text);
        return found.size() == 1 ? found.first().box : QRectF();
    };
    const QList<PdfTools::Word> maengel = PdfTools::wordsNamed(words, QStringLiteral("Mängel"));
    const QList<PdfTools::Word> sectionHead = PdfTools::wordsNamed(words, QStringLiteral("Mängel:"));
    // "Mängel" without a colon belongs to the free text's headline, and "Mängel:" to the section
    // headline above the rows; each occurs once.
    QCOMPARE(maengel.size(), 1);
    QCOMPARE(sectionHead.size(), 1);
    const QRectF ohne = one(QStringLiteral("ohne"));
    const QRectF zuordnung = one(QStringLiteral("Firmenzuordnung:"));
    const QRectF putz = one(QStringLiteral("Putz"));
    const QRectF riss = one(QStringLiteral("Riss"));
    QVERIFY(!ohne.isNull() && !zuordnung.isNull() && !putz.isNull() && !riss.isNull());
    const QRectF headline = maengel.first().box;
    // The headline "Mängel ohne Firmenzuordnung:" stands in the headline column, under the
    // deficiency section, and the free text begins on its first line to its right.
    QCOMPARE(headline.left(), sectionHead.first().box.left());
    // The free text's headline begins below the row's description.
    QVERIFY(headline.top() > riss.bottom());
    QVERIFY(qAbs(ohne.top() - headline.top()) < 0.5);
    // "Firmenzuordnung:" wraps onto the next line of the headline, under its first word, with half
    // a point of tolerance.
    QVERIFY(zuordnung.top() >= headline.bottom() - 0.5);
    QCOMPARE(zuordnung.left(), headline.left());
    // The free text starts on the headline's first line, to the right of both headline lines.
    QVERIFY(qAbs(putz.top() - headline.top()) < 0.5);
    QVERIFY(putz.left() > qMax(ohne.right(), zuordnung.right()));
    // where the deficiency rows begin too
    QVERIFY(qAbs(putz.left() - one(QStringLiteral("Muster")).left()) < 0.5);
    // The layout must produce no warning or error at all.
    QVERIFY(m_prompter->log().isEmpty());
}

void TestReportLayout::frameSizesAndDates()
{
    const int id = fixture->fullReport();
    // A progress photo taken on another day, and a plan of an earlier date.
    const int photo =
        fixture->photo(id, 1, 1, PrintFixture::encoded(PrintFixture::picture(160, 120, Qt::gray), "JPEG"),
                       160, 120, QStringLiteral("Decke"));
    QSqlQuery q(CWkPrintout::database());
    // The photo's date is moved to a day other than the inspection's.
    QVERIFY(q.exec(QStringLiteral("UPDATE entry_photo SET date='2014-03-03' WHERE id=%1").arg(photo)));
    fixture->insert(QStringLiteral("entry_scheduleddelivery"), {{"entry_id", id},
                                                                {"deliverynumber", QStringLiteral("13")},
                                                                {"document", QStringLiteral("Schalplan.pdf")},
                                                                {"deliverydate", QDate(2014, 3, 1)},
                                                                {"pos", 2}});
    // Collected insert errors are checked once, after all inserts.
    QVERIFY2(fixture->ok(), qPrintable(fixture->error()));
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // Text height per point of font size, from the boxes of words of one font each.
    const auto perPoint = [&](const QString &text, double points, bool lowest) {
        QList<PdfTools::Word> found = PdfTools::wordsNamed(words, text);
        if (found.isEmpty())
            return 0.0;
        std::sort(found.begin(), found.end(),
                  [](const PdfTools::Word &a, const PdfTools::Word &b) { return a.box.top() < b.box.top(); });
        return (lowest ? found.last() : found.first()).box.height() / points;
    };
    // Header 10 pt, footer 7 pt, bottom line 5 pt: the sizes of the printout configuration,
    // not the nearest whole device pixel (5 pt came out as 4.8 pt).
    const double header = perPoint(QStringLiteral("Neubau"), 10, false);
    const double footer = perPoint(QStringLiteral("Fusszeile"), 7, true);
    // Sanity range for the header's height per point.
    QVERIFY2(header > 1.0 && header < 1.3, qPrintable(QString::number(header)));
    // The footer's height per point must be within 1% of the header's, which holds only if its 7
    // pt size reached the PDF unrounded.
    QVERIFY2(qAbs(footer / header - 1) < 0.01, qPrintable(QString::number(footer / header)));
    for (const char *bottom :
         {"Alle", "vorbehalten.", "Seite", "Ort", "Datum", "Unterschrift", "Bauleitung"}) {
        // Each word of the bottom lines at 5 pt must scale like the header, within 1%.
        const double ratio = perPoint(QString::fromUtf8(bottom), 5, true) / header;
        QVERIFY2(qAbs(ratio - 1) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(bottom).arg(ratio)));
    }
    // The signature block ends at the right margin, where the footer's right text ends.
    const double right = PdfTools::wordsNamed(words, QStringLiteral("rechts")).last().box.right();
    // The signature block's last word ends within 1.5 points of the footer's right text.
    QVERIFY(qAbs(PdfTools::wordsNamed(words, QStringLiteral("Bauleitung")).last().box.right() - right) < 1.5);

    // Dates in the locale's forms: the day's name, a comma and the short date where a date
    // stands for a day (inspection, photo, plan), the short date alone behind a due date's prefix.
    const QString text = PdfTools::pdfTexts(pdf).join(QLatin1Char('\n')).simplified();
    for (const char *date : {"Baubegehung vom Dienstag, 04.03.14 08:00-12:30 Uhr", "Datum: Montag, 03.03.14",
                             "Beseitigung bis: 05.03.14", "Samstag, 01.03.14"})
        QVERIFY2(text.contains(QString::fromUtf8(date)), qPrintable(QString::fromUtf8(date) + " in " + text));
    // Due dates in narrow cells go below their prefix.
    for (const char *date : {"10.03.14", "12.03.14"})
        QVERIFY2(!PdfTools::wordsNamed(words, QString::fromUtf8(date)).isEmpty(), date);
    // No date in the whole printout may carry a four-digit year.
    const QRegularExpression longYear(QStringLiteral("\\b\\d\\d\\.\\d\\d\\.\\d{4}\\b"));
    QVERIFY2(!text.contains(longYear), qPrintable(longYear.match(text).captured()));
}

void TestReportLayout::overlongWordsBreakInOtherSections_data()
{
    QTest::addColumn<bool>("twoColumns");
    QTest::newRow("free text") << false;       // "Leistungsstand:"
    QTest::newRow("company and text") << true; // "Abnahmen:"
}

void TestReportLayout::overlongWordsBreakInOtherSections()
{
    QFETCH(bool, twoColumns);
    // A long web address, say: a word no column holds, in sections that never shrink their font.
    const QString word = QStringLiteral("Abcdefghij").repeated(15);
    // With two columns, the report's free text is ordinary and the long word goes into a progress
    // row's description instead.
    const int id = fixture->report({{"progress", twoColumns ? QString("Decke betoniert.") : word}});
    if (twoColumns)
        fixture->insert(QStringLiteral("entry_progress"),
                        {{"entry_id", id},
                         {"type", 3},
                         {"company_id", fixture->company(QStringLiteral("Muster Bau"))},
                         {"description", word},
                         {"pos", 1}});
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    // These sections break the word without any message.
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
    const QStringList pieces = brokenWord(pdf, word);
    // A piece past the right edge comes back empty from brokenWord, so an empty entry means the
    // word ran out of the text area.
    QVERIFY2(!pieces.contains(QString()), "a piece reaches past the text area");
    // The pieces in reading order must rebuild the word exactly: nothing lost or repeated.
    QCOMPARE(pieces.join(QString()), word);
    // Ordinary text keeps breaking between words.
    if (twoColumns)
        QVERIFY(!PdfTools::wordsNamed(PdfTools::pdfWords(pdf), QStringLiteral("betoniert.")).isEmpty());
}

void TestReportLayout::wordFittingNoSizeIsNamedAndKept_data()
{
    QTest::addColumn<bool>("company");
    QTest::addColumn<bool>("date");
    // The word's column alone, beside one other column, or all three.
    QTest::newRow("description only") << false << false;
    QTest::newRow("with due date") << false << true;
    QTest::newRow("company and due date") << true << true;
}

void TestReportLayout::wordFittingNoSizeIsNamedAndKept()
{
    QFETCH(bool, company);
    QFETCH(bool, date);
    // The same 150-letter word as in the test above, here in a progress row's description.
    const QString word = QStringLiteral("Abcdefghij").repeated(15);
    // Sections printed before and after the row, to check that nothing around the failed section
    // is lost.
    const int id = fixture->report({{"special_incidents", QStringLiteral("Anlieferung verspätet.")},
                                    {"tests", QStringLiteral("Druckprobe bestanden.")}});
    fixture->insert(
        QStringLiteral("entry_progress"),
        {{"entry_id", id},
         {"type", 4},
         {"company_id", company ? QVariant(fixture->company(QStringLiteral("Muster Bau"))) : QVariant()},
         {"description", word},
         {"date", date ? QVariant(QDate(2026, 12, 14)) : QVariant()},
         {"pos", 1}});
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    // Exactly one critical message and no warning.
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
    QCOMPARE(m_prompter->count(Prompter::Warning), 0);
    QCOMPARE(m_prompter->log().first().title, QStringLiteral("Fehler"));
    // The exact text of the message naming the section and the smallest font size.
    QCOMPARE(m_prompter->log().first().text,
             QStringLiteral("Der Bereich Mängel: konnte nicht formatiert werden.\nBitte wählen Sie eine "
                            "Schriftgröße kleiner als 6-Punktschrift."));
    // Nothing is lost: the whole word, broken over lines, and the sections before and after it.
    const QString page = PrintFixture::pdfPageText(pdf, 1);
    QString joined = page;
    // Whitespace is removed so the positions of headlines and word pieces compare in one string,
    // whatever the line breaks.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(joined.indexOf(QStringLiteral("Vorkommnisse:")) < joined.indexOf(QStringLiteral("Mängel:")),
             qPrintable(page));
    QVERIFY2(joined.indexOf(QStringLiteral("Mängel:")) < joined.indexOf(QStringLiteral("Abcdefghij")),
             qPrintable(page));
    QVERIFY2(joined.lastIndexOf(QStringLiteral("Abcdefghij")) < joined.indexOf(QStringLiteral("Messungen:")),
             qPrintable(page));
    // No line is wider than the page's text area: the word was broken, not cut at the edge.
    const QStringList pieces = brokenWord(pdf, word);
    QVERIFY2(!pieces.contains(QString()), "a piece reaches past the text area");
    // More than one piece: the word was broken over lines rather than printed on one line.
    QVERIFY(pieces.size() > 1);
    QCOMPARE(pieces.join(QString()), word);
    // The words beside it are broken between words only, never inside a date or a name.
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // Each neighbouring cell's text must appear as a whole word in the PDF.
    if (date)
        QVERIFY2(!PdfTools::wordsNamed(words, QStringLiteral("14.12.26")).isEmpty(), qPrintable(page));
    if (company)
        QVERIFY2(!PdfTools::wordsNamed(words, QStringLiteral("Muster")).isEmpty(), qPrintable(page));
}

void TestReportLayout::infoBlockOnEveryPage()
{
    const int id = fixture->fullReport();
    QStringList lines;
    // 120 lines, enough to push the report over at least two pages.
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Prüfung %1").arg(i);
    // The lines hold no quotes, so they can go straight into the statement text.
    QSqlQuery(CWkPrintout::database())
        .exec(QStringLiteral("UPDATE entry SET tests='%1' WHERE id=%2")
                  .arg(lines.join(QLatin1Char('\n')))
                  .arg(id));
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const int pages = PrintFixture::pdfPages(pdf);
    QVERIFY(pages >= 2);
    // The report number, page count and inspection line must repeat on every page.
    for (int page = 1; page <= pages; ++page) {
        const QString text = PrintFixture::pdfPageText(pdf, page).simplified();
        QVERIFY2(text.contains(QStringLiteral("Baubericht-Nr.: 017a")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Entwurf")));
        QVERIFY(text.contains(QStringLiteral("Seite %1/%2").arg(page).arg(pages)));
        QVERIFY(text.contains(QStringLiteral("Baubegehung vom Dienstag, 04.03.14 08:00-12:30 Uhr")));
    }
    const QString first = PrintFixture::pdfPageText(pdf, 1).simplified();
    // Sections above the long test field stay on the first page.
    for (const char *expected :
         {"Wetter:", "bewölkt, windig, Temperatur: 7°C, Luftfeuchtigkeit: 80% um 09:15 Uhr",
          "Anwesende:", "Rohbau Keller GmbH", "Bauherr Weidner",
          "Leistungsstand:", "Abnahmen:", "Weisungen:", "Bedenkenanmeldungen:", "Zusatzleistungen:"})
        QVERIFY2(first.contains(QString::fromUtf8(expected)), expected);
    // The later sections are looked for in the whole printout, since they may fall on any page.
    const QString last = PrintFixture::pdfTexts(pdf).join(QLatin1Char('\n')).simplified();
    QVERIFY(last.contains(QStringLiteral("Sonstige Notizen:")));
    QVERIFY(last.contains(QStringLiteral("Probekörper:")));
    QVERIFY(m_prompter->log().isEmpty());
}

void TestReportLayout::longTextFlowsOverPages()
{
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("Zeile%1x").arg(i);
    const int id = fixture->report({{"progress", lines.join(QLatin1Char('\n'))}});
    // One paragraph far taller than a page.
    QStringList words;
    for (int i = 1; i <= 300; ++i)
        words << QStringLiteral("Zeile%1x Beton Schalung Bewehrung Estrich Putz").arg(i);
    const int tall = fixture->report({{"number", "002"}, {"progress", words.join(QLatin1Char(' '))}});
    // The same as a table row, beside its company.
    const int row = fixture->report({{"number", "003"}});
    // The same long text as the comment of an attendee row.
    fixture->insert(QStringLiteral("entry_attendee"), {{"entry_id", row},
                                                       {"company_id", fixture->company(QStringLiteral("Muster Bau"))},
                                                       {"comment", words.join(QLatin1Char(' '))},
                                                       {"pos", 1}});
    // Three reports in one PDF; each is found by its own page 1.
    const QString pdf = printPdf({tall, id, row});
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = PrintFixture::pdfTexts(pdf);
    QCOMPARE(pages.size(), PrintFixture::pdfPages(pdf));
    // Each report numbers its own pages; the first report is 001.
    QList<int> firstOf;
    for (int p = 0; p < pages.size(); ++p) {
        // "Seite 1/" marks a report's first page. "Seite 11/" does not match, because a "1" and
        // not a slash follows "Seite 1".
        if (pages.at(p).contains(QStringLiteral("Seite 1/")))
            firstOf << p;
    }
    QCOMPARE(firstOf.size(), 3);
    for (int r = 0; r < 3; ++r) {
        const int from = firstOf.at(r);
        // The last report runs to the end of the PDF.
        const int to = r < 2 ? firstOf.at(r + 1) : pages.size();
        // Each of the three texts is expected to fill at least two pages.
        QVERIFY(to - from >= 2);
        QString all;
        for (int p = from; p < to; ++p) {
            // Page numbers count within each report: its n-th page of m shows "Seite n/m".
            QVERIFY(pages.at(p).contains(QStringLiteral("Seite %1/%2").arg(p - from + 1).arg(to - from)));
            // No page of a report is left blank in front of a text too tall for any page.
            QVERIFY2(pages.at(p).contains(QStringLiteral("Zeile")), qPrintable(QString::number(p + 1)));
            all += pages.at(p);
        }
        for (int i = 1; i <= 300; ++i)
            QCOMPARE(all.count(QStringLiteral("Zeile%1x").arg(i)), 1);
    }
}

// A paragraph is drawn with the line breaks it was measured with: laid out again in the
// width of its widest line, a line may break once more and the last line fall below the room
// measured for it. Texts of a site manager's diary, each closed by a mark of its own.
void TestReportLayout::everyLastLinePrints()
{
    RealisticDiary::Shape shape;
    // Forty reports of the realistic diary are printed together.
    shape.reports = 40;
    const QString path = m_env->file(QStringLiteral("diary.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copyAndOpen(shape, path, CWkPrintout::DocumentConnection, &error),
             qPrintable(error));
    QSqlDatabase db = QSqlDatabase::database(CWkPrintout::DocumentConnection, false);
    QSqlQuery q(db);
    // One-column sections (free texts) and sections of two and three columns.
    for (const char *column : {"progress", "special_incidents", "interventions", "tests"})
        QVERIFY(q.exec(QStringLiteral("UPDATE entry SET %1=%1||' Ende'||id||'%1' WHERE trim(%1)<>''")
                           .arg(QLatin1String(column))));
    // The same for the description of three table kinds, with the table name in the mark.
    for (const char *table : {"entry_progress", "entry_task", "entry_concern"})
        QVERIFY(q.exec(QStringLiteral("UPDATE %1 SET description=description||' Ende'||id||'%1' "
                                      "WHERE trim(description)<>''")
                           .arg(QLatin1String(table))));
    QStringList marks;
    // Builds the list of expected marks with the same expressions and the same non-blank filters
    // as the updates above.
    QVERIFY(q.exec(QStringLiteral(
        "SELECT 'Ende'||id||'progress' FROM entry WHERE trim(progress)<>'' UNION ALL "
        "SELECT 'Ende'||id||'special_incidents' FROM entry WHERE trim(special_incidents)<>'' UNION ALL "
        "SELECT 'Ende'||id||'interventions' FROM entry WHERE trim(interventions)<>'' UNION ALL "
        "SELECT 'Ende'||id||'tests' FROM entry WHERE trim(tests)<>'' UNION ALL "
        "SELECT 'Ende'||id||'entry_progress' FROM entry_progress WHERE trim(description)<>'' UNION ALL "
        "SELECT 'Ende'||id||'entry_task' FROM entry_task WHERE trim(description)<>'' UNION ALL "
        "SELECT 'Ende'||id||'entry_concern' FROM entry_concern WHERE trim(description)<>''")));
    while (q.next())
        marks << q.value(0).toString();
    // Ensures the diary gives enough texts for the check to mean something.
    QVERIFY(marks.size() > 200);
    QList<int> ids;
    for (int id = 1; id <= shape.reports; ++id)
        ids << id;
    const QString pdf = printPdf(ids);
    QVERIFY(!pdf.isEmpty());
    const QString text = PrintFixture::pdfTexts(pdf).join(QLatin1Char('\n'));
    QStringList missing;
    for (const QString &mark : qAsConst(marks)) {
        // Word boundaries stop a mark from counting when it only stands inside a longer word.
        if (!text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(mark))))
            missing << mark;
    }
    // Lists every mark whose text lost its last line.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestReportLayout::everyTextPrintsWhole_data()
{
    // Statements that make the diary's texts harder to lay out.
    QTest::addColumn<QStringList>("changes");
    // Rows taller than a page make pages by the hundred: a few reports show it.
    QTest::addColumn<int>("reports");
    // The diary's texts unchanged.
    QTest::newRow("as kept") << QStringList() << 40;
    // Paragraphs of several hundred words cross page breaks, rows grow taller than a page.
    QTest::newRow("long paragraphs")
        << QStringList{QStringLiteral("UPDATE entry SET progress=progress||' '||tests||' '||interventions||' '||"
                                      "special_incidents||' '||progress, tests=tests||' '||tests||' '||tests"),
                       QStringLiteral("UPDATE entry_progress SET description=description||' '||description||' '||"
                                      "description||' '||description||' '||description||' '||description"),
                       QStringLiteral("UPDATE entry_task SET description=description||' '||description||' '||"
                                      "description||' '||description||' '||description||' '||description")}
        << 40;
    // Free texts and rows of every kind of table taller than a page, between rows of a few lines.
    const QString x8 = QStringLiteral("%1=%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1");
    // QString::arg replaces only the lowest-numbered marker, so "%3" in "id%3=0" survives as the
    // SQL modulo and picks every third row. Statements listed twice apply twice, making those
    // texts 8 * 8 = 64 copies long.
    const QStringList tall{QStringLiteral("UPDATE entry SET %1 WHERE id%3=0").arg(x8.arg("progress")),
                       QStringLiteral("UPDATE entry_progress SET %1 WHERE id%3=0").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_progress SET %1 WHERE id%3=0").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_task SET %1 WHERE id%2=0").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_task SET %1 WHERE id%2=0").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_concern SET %1").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_telephone_notice SET %1 WHERE id%2=0").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_constructionmeasure SET %1 WHERE id%4=0").arg(x8.arg("description")),
                       QStringLiteral("UPDATE entry_scheduleddelivery SET %1 WHERE id%4=0").arg(x8.arg("comment")),
                       QStringLiteral("UPDATE entry_equipment SET %1 WHERE id%5=0").arg(x8.arg("comment")),
                       QStringLiteral("UPDATE entry_workforce SET comment=comment||' '||(SELECT progress FROM entry "
                                      "WHERE entry.id=entry_workforce.entry_id) WHERE id%5=0"),
                       QStringLiteral("UPDATE entry_attendee SET comment=comment||' '||(SELECT tests FROM entry "
                                      "WHERE entry.id=entry_attendee.entry_id) WHERE id%5=0")};
    // Only ten reports, since rows this tall produce pages by the hundred.
    QTest::newRow("rows taller than a page") << tall << 10;
    // Words wider than their column in paragraphs taller than a page.
    const QString huge = QStringLiteral("'Übergangsbereichsabschlusstürenverschlussüberwachungsanlage'");
    // Puts huge words into the long texts, then applies the whole list of tall-row statements.
    QTest::newRow("huge words in rows taller than a page")
        << QStringList{QStringLiteral("UPDATE entry SET progress=%1||' '||progress").arg(huge),
                       QStringLiteral("UPDATE entry_progress SET description=description||' '||%1").arg(huge),
                       QStringLiteral("UPDATE entry_task SET description=%1||' '||description").arg(huge)} +
               tall
        << 10;
    // A line of its own for every few words, in every section.
    QTest::newRow("many short lines")
        << QStringList{QStringLiteral("UPDATE entry SET progress=replace(progress,' ',char(10)), "
                                      "tests=replace(tests,' e',char(10)||'e')"),
                       QStringLiteral("UPDATE entry_progress SET description=replace(description,' ',char(10))"),
                       QStringLiteral("UPDATE entry_task SET description=replace(description,' ',char(10))"),
                       QStringLiteral("UPDATE entry_concern SET description=replace(description,' ',char(10))"),
                       QStringLiteral("UPDATE entry_constructionmeasure SET description=replace(description,' ',"
                                      "char(10)), location=location||char(10)||kks"),
                       QStringLiteral("UPDATE entry_equipment SET comment=replace(comment,' ',char(10))")}
        << 40;
    // Words wider than their column, umlauts among them.
    QTest::newRow("huge words")
        << QStringList{QStringLiteral("UPDATE entry SET tests=tests||' Grundstücksentwässerungsanlagenüberprüfungs"
                                      "protokollergänzungsvereinbarungsentwurfsfassungsänderungsübersicht'"),
                       QStringLiteral("UPDATE entry_progress SET roomname=roomname||'Übergangsbereichsabschluss"
                                      "türenverschlussüberwachungsanlage' WHERE type=4"),
                       QStringLiteral("UPDATE entry_constructionmeasure SET location=location||"
                                      "'Außenwandbekleidungsunterkonstruktionsbefestigungsmittel', "
                                      "kks=kks||'Achsenübergreifendeselementanordnungsbezeichnung'"),
                       QStringLiteral("UPDATE entry_equipment SET operating_zone=operating_zone||"
                                      "'Baustelleneinrichtungsflächenbegrenzungszaun'"),
                       QStringLiteral("UPDATE entry_workforce SET comment=comment||' Übergangsbereichsabschluss"
                                      "türenverschlussüberwachungsanlage'"),
                       QStringLiteral("UPDATE entry_attendee SET comment=comment||' Übergangsbereichsabschluss"
                                      "türenverschlussüberwachungsanlage'")}
        << 40;
}

// Every stored text the daily report shows prints whole: its words in their order in the
// PDF, none lost at a page break, a row moved on or a column's edge.
void TestReportLayout::everyTextPrintsWhole()
{
    QFETCH(QStringList, changes);
    QFETCH(int, reports);
    RealisticDiary::Shape shape;
    shape.reports = reports;
    // Sets one photo per three reports in the generated diary.
    shape.reportsPerPhoto = 3;
    const QString path = m_env->file(QStringLiteral("diary.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copyAndOpen(shape, path, CWkPrintout::DocumentConnection, &error),
             qPrintable(error));
    QSqlDatabase db = QSqlDatabase::database(CWkPrintout::DocumentConnection, false);
    QSqlQuery q(db);
    // Switches on both print flags so the notice texts print and are checked too.
    QVERIFY(q.exec(QStringLiteral("UPDATE entry SET print_notice=1, print_telephone_notice=1")));
    // Each change statement must succeed; its error text is shown otherwise.
    for (const QString &change : qAsConst(changes))
        QVERIFY2(q.exec(change), qPrintable(q.lastError().text()));
    // A mark of its own after every fourth word of the longer texts: none may print twice, as
    // a line drawn again on the next page would.
    int marks = 0;
    for (const auto &column : QVector<QPair<const char *, const char *>>{
             {"entry", "progress"},
             {"entry", "tests"},
             {"entry", "interventions"},
             {"entry", "special_incidents"},
             {"entry", "notice"},
             {"entry_progress", "description"},
             {"entry_task", "description"},
             {"entry_concern", "description"},
             {"entry_telephone_notice", "description"},
             {"entry_constructionmeasure", "description"},
             {"entry_scheduleddelivery", "comment"},
             {"entry_equipment", "comment"},
             {"entry_workforce", "comment"},
             {"entry_attendee", "comment"}}) {
        const QString table = QLatin1String(column.first), name = QLatin1String(column.second);
        QVERIFY(q.exec(QStringLiteral("SELECT id, %1 FROM %2").arg(name, table)));
        QVector<QPair<int, QString>> marked;
        while (q.next()) {
            // Four words, each followed by whitespace.
            static const QRegularExpression word(QStringLiteral("(\\S+\\s+){4}"));
            QString text = q.value(1).toString();
            // Inserts a mark after every fourth word. "a b c d e" becomes "a b c d Z1z e": the
            // match "a b c d " is 8 long, the mark goes at 8, and the search resumes at 12, after
            // the mark, where "e" alone does not match again.
            for (int at = 0; (at = text.indexOf(word, at)) >= 0;) {
                // One counter across all columns and tables, so every mark is unique in the
                // printout.
                const QString mark = QStringLiteral("Z%1z ").arg(++marks);
                at += word.match(text, at).capturedLength();
                text.insert(at, mark);
                at += mark.size();
            }
            marked.append({q.value(0).toInt(), text});
        }
        QSqlQuery u(db);
        // A prepared statement with bound values, so the texts' own quotes never enter the
        // statement text.
        QVERIFY(u.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?").arg(table, name)));
        for (const auto &m : qAsConst(marked)) {
            u.addBindValue(m.second);
            u.addBindValue(m.first);
            QVERIFY(u.exec());
        }
    }
    // Ensures enough marks per report for the duplicate check to mean something.
    QVERIFY(marks > 75 * reports);
    // Every text the report is expected to show, each read back after the marks were added.
    const QStringList shown = {
        "SELECT progress FROM entry", "SELECT tests FROM entry", "SELECT interventions FROM entry",
        "SELECT special_incidents FROM entry", "SELECT construction_material_sample FROM entry",
        "SELECT notice FROM entry", "SELECT comment FROM entry_attendee",
        "SELECT comment FROM entry_workforce", "SELECT person_type FROM entry_workforce",
        "SELECT description FROM entry_progress", "SELECT roomname FROM entry_progress WHERE type=4",
        "SELECT description FROM entry_task", "SELECT description FROM entry_telephone_notice",
        "SELECT description FROM entry_concern", "SELECT description FROM entry_constructionmeasure",
        "SELECT location FROM entry_constructionmeasure", "SELECT kks FROM entry_constructionmeasure",
        "SELECT material FROM entry_constructionmaterial", "SELECT note FROM entry_constructionmaterial",
        "SELECT workflow FROM entry_constructionmaterial", "SELECT conditions FROM entry_constructionmaterial",
        "SELECT comment FROM entry_scheduleddelivery", "SELECT equipment FROM entry_equipment",
        "SELECT operating_zone FROM entry_equipment", "SELECT comment FROM entry_equipment",
        "SELECT caption FROM entry_photo"};
    QStringList texts;
    for (const QString &select : shown) {
        QVERIFY2(q.exec(select), qPrintable(select));
        while (q.next())
            texts << q.value(0).toString();
    }
    // Ensures enough texts per report for the completeness check to mean something.
    QVERIFY(texts.size() > 25 * reports);
    QList<int> ids;
    for (int id = 1; id <= shape.reports; ++id)
        ids << id;
    const QString pdf = printPdf(ids);
    QVERIFY(!pdf.isEmpty());
    QVERIFY(PdfTools::pdfPages(pdf) > 0);
    const QStringList words = PdfTools::pdfWordStream(pdf);
    // The stored texts whose words are not all found, in order, in the PDF's word stream.
    const QStringList missing = PdfTools::unprintedTexts(words, texts);
    QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + QLatin1String(" cut short:\n") +
                                           missing.join(QLatin1Char('\n'))));
    QHash<QString, int> printed;
    for (const QString &w : words) {
        // Counts each printed word that starts with Z and ends with z, the form of the marks.
        if (w.startsWith(QLatin1Char('Z')) && w.endsWith(QLatin1Char('z')))
            ++printed[w];
    }
    QStringList twice;
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
        if (it.value() > 1)
            twice << it.key();
    }
    // A mark printed more than once means a line was drawn again, for example on the next page.
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(' '))));
    // Every mark inserted was printed.
    QCOMPARE(printed.size(), marks);
}

void TestReportLayout::emptySectionsAndPrintFlags()
{
    // A report with only a notice whose print flag is off.
    const int id = fixture->report({{"notice", QStringLiteral("nicht drucken")}, {"print_notice", 0}});
    QString text = PrintFixture::pdfPageText(printPdf({id}), 1);
    // Without the option for empty sections, empty sections leave out their headlines; the page
    // still carries its page number.
    QVERIFY(!text.contains(QStringLiteral("Wetter:")));
    QVERIFY(!text.contains(QStringLiteral("Leistungsstand:")));
    QVERIFY(text.contains(QStringLiteral("Seite 1/1")));

    // A new document for the second half; the checks below expect the headlines of empty sections
    // to print in it.
    newDocument(true);
    const int shown = fixture->report({{"notice", QStringLiteral("nicht drucken")}, {"print_notice", 0}});
    const QString pdf = printPdf({shown}, QStringLiteral("empty.pdf"));
    text = PrintFixture::pdfTexts(pdf).join(QLatin1Char('\n'));
    for (const char *headline :
         {"Wetter:", "Anwesende:", "Leistungsstand:", "Abnahmen:", "Besondere Vorkommnisse:", "Weisungen:",
          "Eingriffe in Tragwerke:", "Mängel ohne Firmenzuordnung:", "Bedenkenanmeldungen:",
          "Zusatzleistungen:", "Prüfungen / Messungen:", "Probekörper:"})
        QVERIFY2(text.contains(QString::fromUtf8(headline).section(QLatin1Char(' '), -1)), headline);
    // The notice section stays out while its print flag is off, even with empty sections shown.
    QVERIFY(!text.contains(QStringLiteral("Sonstige Notizen:")));
    QVERIFY(!text.contains(QStringLiteral("nicht drucken")));
}

void TestReportLayout::failingStatementOneMessagePerPass()
{
    const int id = fixture->report({{"progress", QStringLiteral("Rohbau fertig")}});
    QSqlQuery q(CWkPrintout::database());
    // Removing the column makes the statement that reads it fail while the report is printed.
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE entry DROP COLUMN tests")));
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    // Exactly two critical messages, both naming get_tests, and no other critical message.
    QCOMPARE(criticalsNaming(QStringLiteral("get_tests")), 2);
    QCOMPARE(m_prompter->count(Prompter::Critical), 2);
    // The rest of the report still prints.
    QVERIFY(PrintFixture::pdfPageText(pdf, 1).contains(QStringLiteral("Rohbau fertig")));
}

void TestReportLayout::unwritablePdfIsReported()
{
    const int id = fixture->report();
    // No parent and a single report id.
    CWkPrintoutReport report(nullptr, {id});
    QVERIFY(
        !report.print(CWkPrintout::OutputPdf, m_env->file(QStringLiteral("missing/folder/out.pdf")), false));
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
    // The file and the system's reason.
    QVERIFY(m_prompter->log().first().text.contains(
        QStringLiteral("missing/folder/out.pdf\nkann nicht geschrieben")));
    // The message ends with the system's text for a missing file or directory.
    QVERIFY(m_prompter->log().first().text.endsWith(QString::fromLocal8Bit(std::strerror(ENOENT))));
    // An empty list of reports prints nothing, reports failure and leaves no file behind.
    QVERIFY(!CWkPrintoutReport(nullptr, {})
                 .print(CWkPrintout::OutputPdf, m_env->file(QStringLiteral("none.pdf")), false));
    QVERIFY(!QFile::exists(m_env->file(QStringLiteral("none.pdf"))));
}

void TestReportLayout::everySectionInOrder()
{
    const int id = fixture->fullReport();
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = PrintFixture::pdfTexts(pdf);
    QCOMPARE(pages.size(), PrintFixture::pdfPages(pdf));
    // Each page shows its own number and the total.
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY(pages.at(p).contains(QStringLiteral("Seite %1/%2").arg(p + 1).arg(pages.size())));
    const QString all = pages.join(QLatin1Char('\n')).simplified();
    // Headlines by their last word, which a narrow headline column never breaks.
    int at = 0;
    for (const char *headline : {"Wetter:",           "Anwesende:",
                                 "Besetzung:",        "Leistungsstand:",
                                 "Abnahmen:",         "Vorkommnisse:",
                                 "Baumaßnahmen:",     "Weisungen:",
                                 "Tragwerke:",        "Mängel:",
                                 "Firmenzuordnung:",  "Verzüge:",
                                 "Behinderungen:",    "Bedenkenanmeldungen:",
                                 "Zusatzleistungen:", "Messungen:",
                                 "Telefonnotizen:",   "Notizen:",
                                 "Baustoffe:",        "Probekörper:",
                                 "Dokumente:",        "Maschinen:"}) {
        const int next = all.indexOf(QString::fromUtf8(headline), at);
        QVERIFY2(next >= at, headline);
        at = next;
    }
    // Content from the full report's tables; these are checked for presence only, not for order.
    for (const char *content : {"5 Personen",
                                "36,00 Mannstunden",
                                "Facharbeiter",
                                "07:00-16:00 Uhr",
                                "(- 60 min)",
                                "Personen",
                                "Küche (1.04) - 2 Bilder im Anhang",
                                "Beseitigung bis:",
                                "10.03.14",
                                "Aufarbeitung bis:",
                                "12.03.14",
                                "Beseitigung bis: 05.03.14",
                                "Übergeben an:",
                                "14:30 Uhr",
                                "08:00 - 10:30 Uhr",
                                "12,50 m³",
                                "Dokument: Lieferschein.pdf",
                                "Bewehrung_EG.pdf",
                                "Zugang: 07:00 Uhr Abgang: 16:00 Uhr",
                                "Leistungszeit: 7:30 Stunden",
                                "Einsatzzeiten:",
                                "Stillstandsgründe: Wind",
                                "Notiz: Wartung fällig"})
        QVERIFY2(all.contains(QString::fromUtf8(content)), content);
    // The full report lays out without any warning or error.
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));
}

void TestReportLayout::workforceCompanyWidth_data()
{
    // Widths of the other five workforce columns; widest is the company column's widest word;
    // company is the expected company width, in a table 1000 wide with a gap of 20.
    QTest::addColumn<QList<int>>("others");
    QTest::addColumn<int>("widest");
    QTest::addColumn<int>("company");
    // 1000 - 3.2 * 20 - (50 + 100 + 100 + 60 + 150) = 1000 - 64 - 460 = 476, the room left for the
    // company.
    QTest::newRow("takes the room left") << QList<int>{50, 100, 100, 60, 150} << 100 << 476;
    // A widest word of 900 does not widen the column beyond the 476 left.
    QTest::newRow("wide word, room above minimum") << QList<int>{50, 100, 100, 60, 150} << 900 << 476;
    // The others already take 950 + 64 = 1014 of 1000, and the company column is expected to get
    // 150.
    QTest::newRow("no room at all") << QList<int>{150, 300, 200, 100, 200} << 100 << 150;
    // Only 1000 - 64 - 850 = 86 is left, and the company column is expected to get 150.
    QTest::newRow("room below minimum") << QList<int>{150, 300, 100, 100, 200} << 120 << 150;
}

void TestReportLayout::workforceCompanyWidth()
{
    QFETCH(QList<int>, others);
    QFETCH(int, widest);
    QFETCH(int, company);
    const int width = 1000, gap = 20;
    QCOMPARE(CWkPrintoutReport::workforceCompanyWidth(width, gap, widest, others), company);
    // Sums the other columns after the call, as the call left them, so every column must keep a
    // positive width and the total must stay within the table.
    int used = company + int(3.2 * gap);
    for (int w : others) {
        QVERIFY(w > 0);
        used += w;
    }
    QVERIFY2(used <= width, qPrintable(QString::number(used)));
}

void TestReportLayout::workforceRowsStayWhole()
{
    ReportHarness h(fixture->report());
    QVERIFY(h.begin(m_env->file(QStringLiteral("workforce.pdf"))));
    const CCell head{CText(QStringLiteral("Bau-Besetzung:"))};
    // A company cell with its name and an empty second paragraph in the small font.
    const CColumn company = {{CText(QStringLiteral("Keller")), CText(QString(), h.smallFont)}};
    // Two person counts with an empty paragraph between them.
    const CColumn persons = {{CText(QStringLiteral("3")), CText(), CText(QStringLiteral("3"))}};
    const CColumn none = {{CText()}};
    // cellRect4Workforce counts an empty paragraph as one line and a pixel.
    const int lineH =
        h.cellRect4Workforce(h.painter, h.contentsFont, 100, {CText(QStringLiteral("3"))}, 0x222).height();
    const int rowH = h.cellRect4Workforce(h.painter, h.contentsFont, 100, persons.first(), 0x222).height();
    // Two lines of text plus the empty paragraph.
    QCOMPARE(rowH, 2 * lineH + h.lineHeight + 1);
    for (int extra : {0, 1}) {
        h.drawing = false;
        h.currentPage = 1;
        // With extra 0 the row ends exactly at bodyBottom and stays on the page. One pixel lower,
        // it must move whole to page 2. For example, with bodyBottom 800 and rowH 45 the row
        // starts at 756 or 757.
        h.y = h.bodyBottom - rowH + 1 + extra;
        QVERIFY(h.draw_table4Workforce(h.painter, head, company, persons, none, none, none, none));
        QCOMPARE(h.currentPage, extra == 0 ? 1 : 2);
    }
    // Nothing to show: left out, unless empty sections are shown.
    const int y0 = h.y;
    // No company rows: the table is left out and y stays.
    QVERIFY(!h.draw_table4Workforce(h.painter, head, {}, none, none, none, none, none));
    QCOMPARE(h.y, y0);
    h.displayEmptyCategories = true;
    // With displayEmptyCategories set, the same empty table prints its headline and moves y.
    QVERIFY(h.draw_table4Workforce(h.painter, head, {}, none, none, none, none, none));
    QVERIFY(h.y > y0);
}

namespace
{
// Horizontal rules on the picture: dark runs of at least 30 pixels, longer than any glyph.
int horizontalRules(const QImage &page, int top, int bottom)
{
    // The last argument is passed on unchanged to PdfTools.
    return PdfTools::horizontalRules(page, top, bottom, 30, 100);
}
} // namespace

void TestReportLayout::workforceTotalRules()
{
    const CCell head{CText(QStringLiteral("Bau-Besetzung:"))};
    for (bool totals : {true, false}) {
        // A fresh harness for each case, so the rule count of one case does not include the
        // other's drawing.
        ReportHarness h(fixture->report());
        // No file name: the rules are counted on the harness's page image.
        QVERIFY(h.begin(QString()));
        const CColumn company = {{CText(QStringLiteral("Keller")), CText(QString(), h.smallFont)}};
        // With totals, each column gets a total paragraph after an empty one; without, a single
        // paragraph.
        const CColumn persons = {totals ? CCell{CText("3"), CText(), CText("3")} : CCell{CText()}};
        const CColumn types = {totals ? CCell{CText("Facharbeiter"), CText(), CText("Personen")}
                                      : CCell{CText("Facharbeiter")}};
        const CColumn hours = {totals ? CCell{CText("24,00 Mannstunden"), CText(), CText("24,00 Mannstunden")}
                                      : CCell{CText()}};
        const CColumn none = {{CText(QString(), h.smallFont)}};
        const int top = h.y;
        QVERIFY(h.draw_table4Workforce(h.painter, head, company, persons, types, none, none, hours));
        // Two horizontal rules with totals and none without, counted between the table's top and
        // the y it ended at.
        QCOMPARE(horizontalRules(h.pageImage, top, h.y), totals ? 2 : 0);
    }
}

void TestReportLayout::rowCellsOverPagesStartBesideTheRow_data()
{
    // The table and column that hold a text longer than a page; the row's first word and the
    // first words of its other cells.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("beside");
    // The long text in the workforce comment: the row starts with the company name, with persons,
    // type and hours beside it.
    QTest::newRow("workforce comment") << "entry_workforce"
                                       << "comment"
                                       << "Keller" << QStringList{"3", "Facharbeiter", "24,00"};
    // The long text in the equipment name itself, so the row starts with its first word, W1.
    QTest::newRow("equipment") << "entry_equipment"
                               << "equipment"
                               << "W1" << QStringList{"Zugang:", "Stillstandsgründe:"};
}

namespace
{
// A workforce row of the report with three skilled workers from 7 to 16 o'clock.
void addWorkforce(ReportFixture &fixture, int report, const QVariantMap &row)
{
    // Returns the new row's id, which links the time record to it. The row map must carry its own
    // entry_id.
    const int wf = fixture.insert(QStringLiteral("entry_workforce"), row);
    fixture.insert(QStringLiteral("entry_time_recording"), {{"entry_id", report},
                                                            {"workforce_id", wf},
                                                            {"person_count", 3},
                                                            {"person_type", QStringLiteral("Facharbeiter")},
                                                            {"time_from", QTime(7, 0)},
                                                            {"time_to", QTime(16, 0)},
                                                            {"hours", 24.0},
                                                            {"pos", 1}});
}
} // namespace

void TestReportLayout::rowCellsOverPagesStartBesideTheRow()
{
    // A cell that runs over pages does not take the row's other cells with it: they stand
    // beside the row's beginning, and the long text prints whole, once and in order.
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, first);
    QFETCH(QStringList, beside);
    QStringList longText;
    // 900 numbered words, more than a page holds in one cell.
    for (int i = 1; i <= 900; ++i)
        longText << QStringLiteral("W%1").arg(i);
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller"));
    addWorkforce(*fixture, id, {{"entry_id", id}, {"company_id", keller}, {"pos", 1}});
    fixture->insert(QStringLiteral("entry_equipment"), {{"entry_id", id},
                                                        {"equipment", QStringLiteral("Bagger")},
                                                        {"entry_time", QTime(7, 0)},
                                                        {"exit_time", QTime(16, 0)},
                                                        {"operating_time", 480},
                                                        {"downtime", 30},
                                                        {"downtime_reasons", QStringLiteral("Wind")},
                                                        {"pos", 1}});
    QSqlQuery q(CWkPrintout::database());
    QVERIFY(q.prepare(QStringLiteral("UPDATE %1 SET %2=?").arg(table, column)));
    q.addBindValue(longText.join(QLatin1Char(' ')));
    QVERIFY(q.exec());
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    static const QRegularExpression numberedWord(QStringLiteral("^W\\d+$"));
    QStringList seen;
    QList<PdfTools::Word> numbered;
    for (const PdfTools::Word &w : words) {
        // Only the numbered words of the long text, in PDF reading order.
        if (numberedWord.match(w.text).hasMatch()) {
            seen << w.text;
            numbered << w;
        }
    }
    // Each numbered word is printed exactly once and in order.
    QCOMPARE(seen, longText);
    const QList<PdfTools::Word> starts = PdfTools::wordsNamed(words, first);
    QCOMPARE(starts.size(), 1);
    const PdfTools::Word start = starts.first();
    // The long text ends on a later page than the one the row starts on.
    QVERIFY(numbered.last().page > start.page);
    for (const QString &text : qAsConst(beside)) {
        // The first of these right of the headline column; the headline's own totals stand in it.
        const PdfTools::Word *cell = nullptr;
        for (const PdfTools::Word &w : words) {
            // The first occurrence at or right of the row's first word, less a point of tolerance,
            // skipping totals in the headline column.
            if (w.text == text && w.box.left() >= start.box.left() - 1) {
                cell = &w;
                break;
            }
        }
        QVERIFY2(cell, qPrintable(text));
        // Each other cell's first word starts on the row's first page, within 2 points of its top.
        QVERIFY2(cell->page == start.page && qAbs(cell->box.top() - start.box.top()) < 2,
                 qPrintable(QStringLiteral("%1 on page %2 at %3, the row begins on page %4 at %5")
                                .arg(text)
                                .arg(cell->page)
                                .arg(cell->box.top())
                                .arg(start.page)
                                .arg(start.box.top())));
    }
}

namespace
{
QString numberedWords(const QString &prefix, int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << prefix + QString::number(i);
    return words.join(QLatin1Char(' '));
}
} // namespace

void TestReportLayout::tallFirstRowStaysWithItsHeadline_data()
{
    // The table, and the lines of the contents font left below the headline's top (0: the
    // headline starts a page); the page the headline and the row begin on.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("page");
    for (const char *table : {"workforce", "equipment"}) {
        QTest::addRow("%s at a page's top", table) << table << 0 << 1;
        QTest::addRow("%s, three lines left", table) << table << 3 << 1;
        QTest::addRow("%s, one line left", table) << table << 1 << 2;
    }
}

void TestReportLayout::tallFirstRowStaysWithItsHeadline()
{
    // A first row longer than a page runs over pages whatever page it starts on: it starts
    // beside its headline, and where not even its beginning fits there, the headline goes to the
    // next page with it, rather than standing alone above an empty table.
    QFETCH(QString, table);
    QFETCH(int, lines);
    QFETCH(int, page);
    ReportHarness h(fixture->report());
    QVERIFY(h.begin(m_env->file(QStringLiteral("tallfirst.pdf"))));
    if (lines > 0)
        h.leaveLines(lines);
    // 3000 numbered words, far more than one page holds.
    const QString tall = numberedWords(QStringLiteral("W"), 3000);
    if (table == QLatin1String("workforce")) {
        const CCell head{CText(QStringLiteral("Besetzung:"))};
        const CColumn none = {{CText(QString(), h.smallFont)}};
        // The tall text is the company's small-font comment, the second paragraph of its cell.
        QVERIFY(h.draw_table4Workforce(
            h.painter, head, {{CText(QStringLiteral("Keller")), CText(tall, h.smallFont)}},
            {{CText(QStringLiteral("3"))}}, {{CText(QStringLiteral("Facharbeiter"))}}, none, none, none));
    } else {
        // The tall text is the second paragraph of the equipment cell.
        QVERIFY(h.draw_table4Equipment(
            h.painter, {CText(QStringLiteral("Geräte:"))}, {{CText(QStringLiteral("Bagger")), CText(tall)}},
            {{CText(QStringLiteral("Zugang"))}}, {{CText(QStringLiteral("Notiz"))}}));
    }
    h.finish();
    const QList<PdfTools::Word> words = PdfTools::pdfWords(m_env->file(QStringLiteral("tallfirst.pdf")));
    const QList<PdfTools::Word> head =
        PdfTools::wordsNamed(words, table == QLatin1String("workforce") ? QStringLiteral("Besetzung:")
                                                                        : QStringLiteral("Geräte:"));
    const QList<PdfTools::Word> first = PdfTools::wordsNamed(
        words, table == QLatin1String("workforce") ? QStringLiteral("Keller") : QStringLiteral("Bagger"));
    const QList<PdfTools::Word> last = PdfTools::wordsNamed(words, QStringLiteral("W3000"));
    QCOMPARE(head.size(), 1);
    QCOMPARE(first.size(), 1);
    QCOMPARE(last.size(), 1);
    // The headline and the row's first word share a page and a line, within 2 points.
    QCOMPARE(head.first().page, page);
    QCOMPARE(first.first().page, page);
    QVERIFY(qAbs(first.first().box.top() - head.first().box.top()) < 2);
    // The tall text runs beyond that page.
    QVERIFY(last.first().page > page);
}

void TestReportLayout::workforceRowMovesWholeWithItsComment()
{
    // A company comment wraps in its column: the row is as tall as the wrapped lines, and a row
    // that a page holds moves whole to the next one rather than leaving its comment behind.
    ReportHarness h(fixture->report());
    const QString pdf = m_env->file(QStringLiteral("comment.pdf"));
    QVERIFY(h.begin(pdf));
    // Six lines left: room for the first row but not for the second row's wrapped comment.
    h.leaveLines(6);
    const CColumn none = {{CText(QString(), h.smallFont)}, {CText(QString(), h.smallFont)}};
    const CColumn company = {
        {CText(QStringLiteral("Keller")), CText(QString(), h.smallFont)},
        {CText(QStringLiteral("Maler")), CText(numberedWords(QStringLiteral("Bemerkung"), 80), h.smallFont)}};
    const CColumn persons = {{CText(QStringLiteral("3"))}, {CText(QStringLiteral("2"))}};
    QVERIFY(h.draw_table4Workforce(h.painter, {CText(QStringLiteral("Besetzung:"))}, company, persons, none,
                                   none, none, none));
    h.finish();
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // Page of a word that occurs exactly once, or -1.
    const auto pageOf = [&words](const QString &text) {
        const QList<PdfTools::Word> found = PdfTools::wordsNamed(words, text);
        return found.size() == 1 ? found.first().page : -1;
    };
    // The first row stays on page 1, while the second row with all of its comment and its person
    // count moves to page 2.
    QCOMPARE(pageOf(QStringLiteral("Keller")), 1);
    QCOMPARE(pageOf(QStringLiteral("Maler")), 2);
    QCOMPARE(pageOf(QStringLiteral("Bemerkung1")), 2);
    QCOMPARE(pageOf(QStringLiteral("Bemerkung80")), 2);
    QCOMPARE(pageOf(QStringLiteral("2")), 2);
}

void TestReportLayout::columnRulesOnEveryPageOfARow_data()
{
    // The table and column given a text longer than a page, and the rules between its columns.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("rules");
    // The expected count of vertical rules beside the row's lines on each page: two in the
    // workforce and equipment tables, one beside attendees.
    QTest::newRow("workforce comment") << "entry_workforce"
                                       << "comment" << 2;
    QTest::newRow("equipment") << "entry_equipment"
                               << "equipment" << 2;
    QTest::newRow("attendees") << "entry_attendee"
                               << "comment" << 1;
}

void TestReportLayout::columnRulesOnEveryPageOfARow()
{
    // A row that runs over pages has the rules between its columns on every page it reaches,
    // beside all of its lines there, not only on its last page.
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, rules);
    const int id = fixture->report();
    const int keller = fixture->company(QStringLiteral("Keller"));
    const QString tall = numberedWords(QStringLiteral("W"), 3000);
    if (table == QLatin1String("entry_workforce")) {
        addWorkforce(*fixture, id, {{"entry_id", id}, {"company_id", keller}, {"comment", tall}, {"pos", 1}});
    } else if (table == QLatin1String("entry_equipment")) {
        fixture->insert(table, {{"entry_id", id},
                                {"equipment", tall},
                                {"entry_time", QTime(7, 0)},
                                {"exit_time", QTime(16, 0)},
                                {"operating_time", 480},
                                {"downtime", 30},
                                {"downtime_reasons", QStringLiteral("Wind")},
                                {"pos", 1}});
    } else {
        fixture->insert(table, {{"entry_id", id}, {"company_id", keller}, {column, tall}, {"pos", 1}});
    }
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    static const QRegularExpression numbered(QStringLiteral("^W\\d+$"));
    // Top and bottom of the numbered words on each page, so the row's extent per page can be
    // compared with the rules found there.
    QMap<int, QPair<double, double>> rowOnPage; // the row's lines on each page it reaches, in points
    for (const PdfTools::Word &w : words) {
        if (!numbered.match(w.text).hasMatch())
            continue;
        auto it = rowOnPage.find(w.page);
        if (it == rowOnPage.end())
            rowOnPage.insert(w.page, qMakePair(w.box.top(), w.box.bottom()));
        else
            *it = qMakePair(qMin(it->first, w.box.top()), qMax(it->second, w.box.bottom()));
    }
    // The row reaches at least three pages and ends on the printout's last page.
    QVERIFY(rowOnPage.size() >= 3);
    const int pages = PdfTools::pdfPages(pdf);
    QCOMPARE(rowOnPage.lastKey(), pages);
    const QStringList texts = PdfTools::pdfTexts(pdf);
    // Every page carries its own page number.
    for (int p = 1; p <= pages; ++p)
        QVERIFY(texts.at(p - 1).contains(QStringLiteral("Seite %1/%2").arg(p).arg(pages)));
    for (auto it = rowOnPage.cbegin(); it != rowOnPage.cend(); ++it) {
        // 144 dpi: two pixels a point.
        const QImage image = PdfTools::pageImage(pdf, it.key(), 144);
        QVERIFY(!image.isNull());
        // Converts the row's extent from points to pixels.
        const int top = int(it.value().first * 2), bottom = int(it.value().second * 2);
        int beside = 0;
        // The last two arguments are passed on unchanged to PdfTools.
        for (const QRect &rule : PdfTools::verticalRules(image, 0, image.height(), 60, 128)) {
            // A rule counts if it spans the row's lines on that page, with 4 pixels (2 points) of
            // slack at either end.
            if (rule.top() <= top + 4 && rule.bottom() >= bottom - 4)
                ++beside;
        }
        QVERIFY2(
            beside == rules,
            qPrintable(QStringLiteral("page %1: %2 rules beside the row's lines").arg(it.key()).arg(beside)));
    }
}

void TestReportLayout::equipmentWidths_data()
{
    QTest::addColumn<QList<bool>>("empty");
    QTest::addColumn<bool>("showEmpty");
    QTest::addColumn<QList<int>>("widths");
    // Table width 1000, gap 20, widest times cell 300.
    QTest::newRow("all three") << QList<bool>{false, false, false} << false << QList<int>{330, 300, 330};
    // A single remarks column takes the whole width.
    QTest::newRow("remarks only") << QList<bool>{true, true, false} << false << QList<int>{0, 0, 1000};
    // With empty sections shown, the empty times column keeps width 0 and the other two share 960
    // equally.
    QTest::newRow("remarks only, empty shown")
        << QList<bool>{true, true, false} << true << QList<int>{480, 0, 480};
    QTest::newRow("no times") << QList<bool>{false, true, false} << false << QList<int>{480, 0, 480};
    QTest::newRow("no equipment") << QList<bool>{true, false, false} << false << QList<int>{0, 300, 660};
    QTest::newRow("no remarks") << QList<bool>{false, false, true} << false << QList<int>{660, 300, 0};
}

void TestReportLayout::equipmentWidths()
{
    QFETCH(QList<bool>, empty);
    QFETCH(bool, showEmpty);
    QFETCH(QList<int>, widths);
    // Starting at -1, so a width the call does not set fails the comparison.
    int w1 = -1, w2 = -1, w3 = -1;
    CWkPrintoutReport::equipmentWidths(1000, 20, 300, empty[0], empty[1], empty[2], showEmpty, w1, w2, w3);
    QCOMPARE((QList<int>{w1, w2, w3}), widths);
}

void TestReportLayout::textsStayInTheirColumns_data()
{
    // The contents font size and the left and right margins in millimetres.
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("rightMargin");
    // An optional SQL statement applied to the copied diary before printing.
    QTest::addColumn<QString>("change");
    // The workforce columns squeezed.
    QTest::newRow("9 pt, 45 mm margins") << 9 << 45 << 45 << QString();
    // A page head wider than the paper; the remarks column squeezed too.
    QTest::newRow("13 pt") << 13 << 20 << 15 << QString();
    // A headline word reaching into its table.
    QTest::newRow("14 pt") << 14 << 20 << 15 << QString();
    // An equipment name of one long word with no break in it.
    QTest::newRow("machine of one long word")
        << 9 << 20 << 15
        << QStringLiteral("UPDATE entry_equipment SET equipment='Baustelleneinrichtungsflaechen"
                          "begrenzungszaunueberpruefungsgeraet' WHERE entry_id=1");
}

// With a large font or narrow margins no text of the daily report is printed over another,
// cut at the paper's edge or struck through by a rule, and every page is numbered of the
// pages printed.
void TestReportLayout::textsStayInTheirColumns()
{
    QFETCH(int, pointSize);
    QFETCH(int, leftMargin);
    QFETCH(int, rightMargin);
    QFETCH(QString, change);
    RealisticDiary::Shape shape;
    // Six reports are generated; only report 1 is printed.
    shape.reports = 6;
    QString error;
    QVERIFY2(RealisticDiary::copyAndOpen(shape, m_env->file(QStringLiteral("diary.wl2")),
                                         CWkPrintout::DocumentConnection, &error),
             qPrintable(error));
    if (!change.isEmpty()) {
        QSqlQuery q(CWkPrintout::database());
        QVERIFY2(q.exec(change), qPrintable(q.lastError().text()));
    }
    // Constructed before printPdf and kept in scope across it.
    const PrintSettings settings(pointSize, leftMargin, rightMargin);
    const QString pdf = printPdf({1});
    QVERIFY(!pdf.isEmpty());
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // Ensures report 1 produces enough words for the checks to mean something.
    QVERIFY(words.size() > 500);
    // No two words' boxes may overlap.
    const QStringList over = PdfTools::overlappingWords(words);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QLatin1Char('\n'))));
    // Width of an A4 page in points; no word may end beyond it.
    constexpr double A4Width = 595;
    for (const PdfTools::Word &w : words)
        QVERIFY2(w.box.right() <= A4Width, qPrintable(w.text));
    // Page numbering and any other faults found in the pages' texts and words.
    const QStringList faults = PdfTools::pageFaults(pdf, PrintFixture::pdfTexts(pdf), words);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
