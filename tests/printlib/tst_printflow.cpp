/*
 * Tests of the flow layout: how flow items are arranged into an ARRANGE_INFO frame, which holds a
 * cursor, the occupied rows and the spans beside them. They cover spaces, lines, images, text
 * broken into lines and marked with the highlight, tables that split across frames, and layout
 * outputs that chain frames over pages. arrangeFlowItem(info, page, manager, force) places fixed
 * items on the page and returns false when the item did not fit completely; with force set to true
 * an item that was refused is placed anyway. The expected numbers assume the fake back end's text
 * metrics, 100 wide per character and 400 high per line.
 */
#include "fakebackend.h"

#include "printlib/elements_layout.h"
#include "printlib/output.h"
#include "printlib/output_flow.h"

#include <QtTest>

#include <memory>

using namespace print;
using namespace print::helper;
using namespace print::helper::flags;
using namespace print::output;
using namespace print::output::flow;
using Info = LayoutOutput::ARRANGE_INFO;

namespace
{
// [left, top, right, bottom] in print units.
Position box(long left, long top, long right, long bottom)
{
    // Takes the edges in reading order and reorders them into Position's (left, bottom, right,
    // top).
    return Position(UNIT_HIMETRIC, left, bottom, right, top);
}

QString corners(const FakeBackend::Drawn &d)
{
    // Formats a recorded item as "left,top,right,bottom" so that a whole box can be compared in
    // one check.
    return QStringLiteral("%1,%2,%3,%4").arg(d.left).arg(d.top).arg(d.right).arg(d.bottom);
}

// One manager on the fake back end with a page output to arrange into and draw from.
struct Bench {
    // photo.png is registered as 1600 by 1200. The page output has an empty reference, so it has
    // no template page and draws only what was arranged into it.
    Bench()
    {
        adapter.backend.images["photo.png"] = QSize(1600, 1200);
        manager = std::make_unique<PrintManager>(adapter);
        page = manager->createOutputPage("");
    }
    // Clears the record before drawing page 0 so that the result holds only this page's items.
    std::vector<FakeBackend::Drawn> draw()
    {
        adapter.backend.drawn.clear();
        page->drawPage(0);
        return adapter.backend.drawn;
    }
    // Draws first, so the texts come from a fresh drawing of the page.
    QStringList texts()
    {
        draw();
        return adapter.backend.texts();
    }
    FakeAdapter adapter;
    std::unique_ptr<PrintManager> manager;
    PageOutput *page = nullptr;
};

// Frees an item that the test arranges directly, by calling delete_this when the holder leaves
// scope.
template <typename T> struct Owned {
    explicit Owned(T *item) : item(item) {}
    ~Owned() { item->delete_this(); }
    T *operator->() const { return item; }
    T *item;
};
} // namespace

class TestPrintFlow : public QObject
{
    Q_OBJECT
private slots:
    // Simple items
    void newSpaceMovesOnce();
    void halfWidthSpacesStandSideBySide();
    void forcedSpaceHigherThanItsFrame();
    void lineThroughTheMiddle();
    void imageBoxes();
    void unreadableImageIsSkipped();

    // Flowing text
    void emptyText();
    void linesEndAboveTheFrameBottom();
    void textBelowAndBesideImages();
    void lineFeedContinuesInTheNextSpan();
    void longWordsAndNarrowSpans();
    void rightAlignedText();
    void highlightRanges_data();
    void highlightRanges();
    void highlightedPiecesAndSplitTerms();
    void noHighlightTextSearchesNothing();

    // Tables
    void tableRefusals();
    void columnScaling_data();
    void columnScaling();
    void cellSpacing();
    void rowAsHighAsItsTallestCell();
    void borderSets_data();
    void borderSets();
    void rowsSplitAcrossFrames();
    void textBesideAndBelowTables();

    // Outputs
    void emptyLayoutOutput();
    void layoutChain();
    void outputPageOverItsReference();
    void itemsAddedAfterPreparation();

    // Flows that can never be placed end with false
    void unplaceableFlows_data();
    void unplaceableFlows();
};

void TestPrintFlow::newSpaceMovesOnce()
{
    Bench b;
    // The frame starts at 2000. The 500-high space occupies a row from 2000 to 2500 without moving
    // the cursor. The new space then moves the cursor below the occupied rows, to 2500, and a
    // second one finds nothing new to skip.
    Info info(box(0, 2000, 8000, 9000));
    Owned<FlowSpaceItem> space(
        createSpace(POSITION_LEFT, Scale(UNIT_PERCENT, 50), Scale(UNIT_HIMETRIC, 500)));
    QVERIFY(space->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.cursor, 2000L); // a space does not move the cursor
    Owned<FlowNewSpaceItem> newSpace(createNewSpace());
    QVERIFY(newSpace->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.cursor, 2500L);
    QVERIFY(newSpace->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.cursor, 2500L);
}

void TestPrintFlow::halfWidthSpacesStandSideBySide()
{
    Bench b;
    // Half of the 8000 width is 4000: the left space covers 0 to 4000 and the right one 4000 to
    // 8000, both at top 0.
    Info info(box(0, 0, 8000, 3000));
    Owned<FlowSpaceItem> left(
        createSpace(POSITION_LEFT, Scale(UNIT_PERCENT, 50), Scale(UNIT_HIMETRIC, 1000)));
    Owned<FlowSpaceItem> right(
        createSpace(POSITION_RIGHT, Scale(UNIT_PERCENT, 50), Scale(UNIT_HIMETRIC, 1000)));
    QVERIFY(left->arrangeFlowItem(info, *b.page, *b.manager, false));
    QVERIFY(right->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.rows.size(), size_t(2));
    QCOMPARE(info.rows.front().columns.front().right, 4000L);
    QCOMPARE(info.rows.back().columns.front().left, 4000L);
    QCOMPARE(info.rows.back().top, 0L);
    // A third one of the same size goes below, never on top of the first.
    QVERIFY(left->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.rows.back().top, 1000L);
    // Spaces only reserve room and draw nothing.
    QVERIFY(b.draw().empty());
}

void TestPrintFlow::forcedSpaceHigherThanItsFrame()
{
    Bench b;
    // A 5000-high space does not fit a 3000-high frame, so it is refused and leaves no row behind.
    // When forced into the next frame it keeps its full height, 1000 to 6000, past that frame's
    // bottom of 4000, whereas a forced image is cut (see imageBoxes).
    Info first(box(0, 0, 8000, 3000));
    Owned<FlowSpaceItem> tall(
        createSpace(POSITION_LEFT, Scale(UNIT_PERCENT, 100), Scale(UNIT_HIMETRIC, 5000)));
    QVERIFY(!tall->arrangeFlowItem(first, *b.page, *b.manager, false));
    QVERIFY(first.rows.empty());
    Info next(box(0, 1000, 8000, 4000));
    QVERIFY(tall->arrangeFlowItem(next, *b.page, *b.manager, true));
    QCOMPARE(next.rows.front().top, 1000L);
    QCOMPARE(next.rows.front().bottom, 6000L);
}

void TestPrintFlow::lineThroughTheMiddle()
{
    Bench b;
    b.manager->createColor("grau", QColor(128, 128, 128));
    // A 30-thick line occupies the row from 2000 to 2030 and is drawn along its middle, at 2015,
    // across the full frame width from 1000 to 9000.
    Info info(box(1000, 2000, 9000, 9000));
    Owned<FlowLineItem> line(
        createLine(POSITION_LEFT, Scale(UNIT_PERCENT, 100), "grau", Scale(UNIT_HIMETRIC, 30)));
    QVERIFY(line->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.rows.front().top, 2000L);
    QCOMPARE(info.rows.front().bottom, 2030L);
    const auto drawn = b.draw();
    QCOMPARE(drawn.size(), size_t(1));
    QCOMPARE(corners(drawn[0]), QStringLiteral("1000,2015,9000,2015"));
    QCOMPARE(drawn[0].color, QStringLiteral("grau"));
}

void TestPrintFlow::imageBoxes()
{
    Bench b;
    // The three images show three ways of sizing. With a width of 8000, the 1600 by 1200 aspect
    // gives a height of 6000. With no size given, the native 1600 by 1200 is used, and at the
    // right edge that is 20000 - 1600 = 18400. FITTING_MANUAL draws an empty box.
    Info info(box(0, 0, 20000, 29000));
    Owned<FlowImageItem> wide(
        createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(UNIT_HIMETRIC, 8000), Scale(), "photo.png"));
    QVERIFY(wide->arrangeFlowItem(info, *b.page, *b.manager, false));
    Owned<FlowImageItem> natural(
        createExternalImage(POSITION_RIGHT, FITTING_AUTO, Scale(), Scale(), "photo.png"));
    QVERIFY(natural->arrangeFlowItem(info, *b.page, *b.manager, false));
    Owned<FlowImageItem> manual(createExternalImage(POSITION_LEFT, FITTING_MANUAL, Scale(UNIT_HIMETRIC, 8000),
                                                    Scale(UNIT_HIMETRIC, 100), "photo.png"));
    QVERIFY(manual->arrangeFlowItem(info, *b.page, *b.manager, false));
    const auto drawn = b.draw();
    QCOMPARE(drawn.size(), size_t(3));
    QCOMPARE(corners(drawn[0]), QStringLiteral("0,0,8000,6000"));
    QCOMPARE(corners(drawn[1]), QStringLiteral("18400,0,20000,1200"));
    QCOMPARE(corners(drawn[2]), QStringLiteral("0,0,0,0")); // an empty box at the cursor
    // The first fixed item is the wide image: it is centred inside its box, and its height is the
    // computed 6000.
    const auto *fixedImage = dynamic_cast<fixed::FixedImageItem *>(b.page->fixedItems().front());
    QVERIFY(fixedImage);
    QCOMPARE(fixedImage->align, ALIGN_CENTER);
    QCOMPARE(fixedImage->valign, VALIGN_MIDDLE);
    QCOMPARE(fixedImage->height.value, 6000L);

    // Too high for what is left: refused, then forced and cut at the frame bottom.
    Info small(box(0, 0, 20000, 3000));
    QVERIFY(!wide->arrangeFlowItem(small, *b.page, *b.manager, false));
    QVERIFY(wide->arrangeFlowItem(small, *b.page, *b.manager, true));
    // The forced image is cut at the frame bottom: its row ends at 3000 instead of 6000.
    QCOMPARE(small.rows.front().bottom, 3000L);
}

void TestPrintFlow::unreadableImageIsSkipped()
{
    Bench b;
    Info info(box(0, 0, 20000, 29000));
    // An image that cannot be read reports success but takes no row and adds no fixed item, so the
    // flow goes on without it.
    Owned<FlowImageItem> missing(
        createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(UNIT_HIMETRIC, 8000), Scale(), "missing.png"));
    QVERIFY(missing->arrangeFlowItem(info, *b.page, *b.manager, false));
    QVERIFY(info.rows.empty());
    QVERIFY(b.page->fixedItems().empty());
}

void TestPrintFlow::emptyText()
{
    Bench b;
    Info info(box(0, 1000, 8000, 9000));
    // Empty text also succeeds, leaves the cursor where it was and places nothing.
    Owned<FlowTextItem> text(createText("f", "c", ""));
    QVERIFY(text->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.cursor, 1000L);
    QVERIFY(b.page->fixedItems().empty());
}

void TestPrintFlow::linesEndAboveTheFrameBottom()
{
    Bench b;
    // The frame is 1200 high, from 1000 to 2200. "eins" fills 1000 to 1400 and "zwei" 1400 to
    // 1800. "drei" would end exactly at 2200 and is refused, so a line must end above the frame
    // bottom. The text that was not placed stays in content for the next frame.
    Info info(box(0, 1000, 8000, 2200));
    Owned<FlowTextItem> text(createText("f", "c", "eins\nzwei\ndrei"));
    QVERIFY(!text->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.cursor, 1800L);
    QCOMPARE(text->content.toQString(), QStringLiteral("drei"));
    const auto drawn = b.draw();
    QCOMPARE(drawn.size(), size_t(2));
    QCOMPARE(corners(drawn[0]), QStringLiteral("0,1000,8000,1400"));
    QCOMPARE(corners(drawn[1]), QStringLiteral("0,1400,8000,1800"));
    // Each placed line keeps its trailing line feed.
    QCOMPARE(drawn[0].text, QStringLiteral("eins\n"));
    Info next(box(0, 0, 8000, 2200));
    QVERIFY(text->arrangeFlowItem(next, *b.page, *b.manager, false));
    QCOMPARE(b.texts().last(), QStringLiteral("drei"));
}

void TestPrintFlow::textBelowAndBesideImages()
{
    Bench b;
    // The frame is 2000 wide. band.png keeps its native 2000 by 800 and covers 0 to 800. half.png,
    // at 1000 by 1000, sits at the left from 800 to 1800.
    Info info(box(0, 0, 2000, 9000));
    // Full width image of 800: the text starts below it.
    b.adapter.backend.images["band.png"] = QSize(2000, 800);
    Owned<FlowImageItem> band(createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(), Scale(), "band.png"));
    QVERIFY(band->arrangeFlowItem(info, *b.page, *b.manager, false));
    // Half width image of 1000 at the left: the text beside it has half the width.
    b.adapter.backend.images["half.png"] = QSize(1000, 1000);
    Owned<FlowImageItem> half(createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(), Scale(), "half.png"));
    QVERIFY(half->arrangeFlowItem(info, *b.page, *b.manager, false));
    Owned<FlowTextItem> text(createText("f", "c", "aaaa bbbb cccc dddd eeeeeeee ffff gggg hhhh"));
    QVERIFY(text->arrangeFlowItem(info, *b.page, *b.manager, false));
    QStringList placed;
    for (const auto &d : b.draw())
        if (d.kind == 't')
            placed << corners(d) + QLatin1Char(' ') + d.text;
    // Bands 0 to 800 are covered by the band image; 800 to 1800 cross the half image.
    QCOMPARE(placed, (QStringList{"1000,800,2000,1200 aaaa bbbb ", "1000,1200,2000,1600 cccc dddd ",
                                  "1000,1600,2000,2000 eeeeeeee ", "0,2000,2000,2400 ffff gggg hhhh"}));
    QCOMPARE(info.cursor, 2400L);
}

void TestPrintFlow::lineFeedContinuesInTheNextSpan()
{
    Bench b;
    Info wide(box(0, 0, 8000, 9000));
    Owned<FlowTextItem> text(createText("f", "c", "Ein\nZwei"));
    QVERIFY(text->arrangeFlowItem(wide, *b.page, *b.manager, false));
    QCOMPARE(b.texts(), (QStringList{"Ein\n", "Zwei"}));
    QCOMPARE(b.draw()[1].top, 400L);

    Bench split;
    Info info(box(0, 0, 8000, 9000));
    // The registered space cuts the first band into the spans 0 to 3000 and 4000 to 8000. The line
    // feed after "Ein" continues in the second span of the same band, at 4000,0, instead of in the
    // next band.
    info.registerSpace(box(3000, 0, 4000, 400)); // splits the first band in two spans
    Owned<FlowTextItem> again(createText("f", "c", "Ein\nZwei"));
    QVERIFY(again->arrangeFlowItem(info, *split.page, *split.manager, false));
    const auto drawn = split.draw();
    QCOMPARE(split.adapter.backend.texts(), (QStringList{"Ein\n", "Zwei"}));
    QCOMPARE(corners(drawn[1]), QStringLiteral("4000,0,8000,400"));
    QCOMPARE(info.cursor, 400L);
}

void TestPrintFlow::longWordsAndNarrowSpans()
{
    Bench b;
    // A word longer than a line is cut into pieces of four characters, the width that 450 allows.
    Info info(box(0, 0, 450, 9000)); // four characters per line
    Owned<FlowTextItem> word(createText("f", "c", "Betonstahl"));
    QVERIFY(word->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(b.texts(), (QStringList{"Beto", "nsta", "hl"}));

    Bench narrow;
    // A 50-wide span is narrower than one character, yet every line still takes one character, and
    // the space stays with the "b" before it.
    Info slim(box(0, 0, 50, 9000));
    Owned<FlowTextItem> text(createText("f", "c", "ab c"));
    QVERIFY(text->arrangeFlowItem(slim, *narrow.page, *narrow.manager, false));
    QCOMPARE(narrow.texts(), (QStringList{"a", "b ", "c"}));
}

void TestPrintFlow::rightAlignedText()
{
    Bench plain;
    Info info(box(1000, 0, 9000, 9000));
    Owned<FlowTextItem> text(createTextRightAligned("f", "c", "eins\nzwei drei"));
    QVERIFY(text->arrangeFlowItem(info, *plain.page, *plain.manager, false));
    auto drawn = plain.draw();
    // The span keeps the full frame width; the right alignment is done by the text item itself,
    // which is recorded as a right-aligned, single-line item without variables.
    QCOMPARE(corners(drawn[1]), QStringLiteral("1000,400,9000,800")); // the span, aligned right inside
    const auto *first = dynamic_cast<fixed::FixedTextItem *>(plain.page->fixedItems().front());
    QCOMPARE(first->align, ALIGN_RIGHT);
    QVERIFY(first->singleLine);
    QVERIFY(!first->useVars);

    Bench marked;
    marked.manager->setFlowHighlightText("zwei");
    marked.manager->setFlowHighlightColor("gelb");
    Info again(box(1000, 0, 9000, 9000));
    Owned<FlowTextItem> found(createTextRightAligned("f", "c", "eins\nzwei drei"));
    QVERIFY(found->arrangeFlowItem(again, *marked.page, *marked.manager, false));
    // The highlight splits the second line into the segments "zwei" and " drei". Each is sized to
    // its own text: 4 × 100 gives 1000 to 1400, and 5 × 100 gives 1400 to 1900.
    QCOMPARE(marked.texts(), (QStringList{"eins\n", "zwei", " drei"}));
    drawn = marked.draw();
    // Segments are as wide as their text, so they start at the span's left edge.
    QCOMPARE(corners(drawn[1]), QStringLiteral("1000,400,1400,800"));
    QCOMPARE(corners(drawn[2]), QStringLiteral("1400,400,1900,800"));
    QCOMPARE(drawn[1].color, QStringLiteral("gelb"));
}

void TestPrintFlow::highlightRanges_data()
{
    QTest::addColumn<QString>("haystack");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("findWord");
    // ranges lists each match as its first and last character index, both inclusive, separated by
    // spaces.
    QTest::addColumn<QString>("ranges");
    // Case folding covers ASCII only: "BETONSTAHL" matches "Beton", while "ÄRGER" does not match
    // "ärger" (see the umlaut row).
    QTest::newRow("ASCII case folded") << "beton und BETONSTAHL"
                                       << "Beton" << false << false << "0-4 10-14";
    QTest::newRow("case sensitive") << "beton und Beton"
                                    << "Beton" << true << false << "10-14";
    QTest::newRow("whole word") << "Beton und Betonstahl"
                                << "Beton" << false << true << "0-4";
    QTest::newRow("whole word is case sensitive") << "Stahlbeton"
                                                  << "Beton" << false << true << "";
    // For whole words, a non-ASCII letter counts as a separator, so the "B" in "Bäume" is a word
    // of its own, while a digit joins words, so "B2" is not a match.
    QTest::newRow("umlaut separates words") << QStringLiteral("Bäume") << "B" << false << true << "0-0";
    QTest::newRow("digit joins words") << "B2 B"
                                       << "B" << false << true << "3-3";
    QTest::newRow("umlaut not folded")
        << QStringLiteral("ÄRGER ärger") << QStringLiteral("ärger") << false << false << "6-10";
    // Matches of "aa" at indexes 0, 1 and 2 overlap and merge into 0-3, while the touching matches
    // of "ab" at 0 and 2 stay separate.
    QTest::newRow("overlaps merge") << "aaaa"
                                    << "aa" << false << false << "0-3";
    QTest::newRow("neighbours stay apart") << "abab"
                                           << "ab" << false << false << "0-1 2-3";
    QTest::newRow("no match") << "Putz"
                              << "Beton" << false << false << "";
}

void TestPrintFlow::highlightRanges()
{
    QFETCH(QString, haystack);
    QFETCH(QString, needle);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, findWord);
    QFETCH(QString, ranges);
    QStringList found;
    for (const auto &r : FlowTextItem::findHighlightRanges(haystack, needle, caseSensitive, findWord))
        found << QStringLiteral("%1-%2").arg(r.first).arg(r.second);
    QCOMPARE(found.join(' '), ranges);
}

void TestPrintFlow::highlightedPiecesAndSplitTerms()
{
    Bench b;
    b.manager->setFlowHighlightText("roter beton");
    b.manager->setFlowHighlightColor("gelb");
    // Each line holds fourteen characters, so the first "roter beton" is broken across two lines
    // and is marked as two separate pieces, while the second one stays on one line and is marked
    // as one segment.
    Info info(box(0, 0, 1400, 9000)); // fourteen characters a line
    Owned<FlowTextItem> text(createText("f", "schwarz", "Das ist roter beton und dann roter beton."));
    QVERIFY(text->arrangeFlowItem(info, *b.page, *b.manager, false));
    QVERIFY(text->highlightPrepared);
    QStringList segments;
    QString all;
    for (const auto &d : b.draw()) {
        segments << (d.color == QLatin1String("gelb") ? QStringLiteral("[%1]").arg(d.text) : d.text);
        all += d.text;
    }
    // Joining all the drawn segments gives back the whole text, so the splitting loses no
    // characters.
    QCOMPARE(all, QStringLiteral("Das ist roter beton und dann roter beton."));
    QCOMPARE(segments, (QStringList{"Das ist ", "[roter ]", "[beton]", " und dann ", "[roter beton]", "."}));
}

void TestPrintFlow::noHighlightTextSearchesNothing()
{
    Bench b;
    // A highlight colour without any highlight text prepares no search, and the text keeps its own
    // colour "c".
    b.manager->setFlowHighlightColor("gelb");
    Info info(box(0, 0, 8000, 9000));
    Owned<FlowTextItem> text(createText("f", "c", "Beton"));
    QVERIFY(text->arrangeFlowItem(info, *b.page, *b.manager, false));
    QVERIFY(!text->highlightPrepared);
    QCOMPARE(b.draw()[0].color, QStringLiteral("c"));
}

void TestPrintFlow::tableRefusals()
{
    Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    // A row needs at least one column and an item needs a row, so both are refused here.
    QVERIFY(!table->addRow());
    FlowSpaceItem *space = createSpace(POSITION_LEFT, Scale(), Scale());
    QVERIFY(!table->addFlowItem(0, space));
    QVERIFY(table->addColumn(Scale(UNIT_PERCENT, 50)));
    QVERIFY(table->addColumn(Scale(UNIT_PERCENT, 50)));
    QVERIFY(table->addRow());
    // Once a row exists, no further columns can be added, and a column index past the last one, 2
    // with two columns, is refused.
    QVERIFY(!table->addColumn(Scale(UNIT_PERCENT, 50)));
    QCOMPARE(table->columns.size(), size_t(2));
    QVERIFY(!table->addFlowItem(2, space));
    QVERIFY(table->addRow());
    // Items always go into the last row, so the first row's second cell stays empty.
    QVERIFY(table->addFlowItem(1, space));
    QVERIFY(table->rows.front()[1].empty());
    QCOMPARE(table->rows.back()[1].size(), size_t(1));

    Bench b;
    Owned<FlowTableItem> empty(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    Info info(box(0, 500, 8000, 9000));
    // A table without columns or rows takes a zero-height row at the cursor, 500 to 500, and draws
    // nothing.
    QVERIFY(empty->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.rows.size(), size_t(1));
    QCOMPARE(info.rows.front().top, 500L);
    QCOMPARE(info.rows.front().bottom, 500L);
    QVERIFY(b.draw().empty());
}

void TestPrintFlow::columnScaling_data()
{
    QTest::addColumn<long>("first");
    QTest::addColumn<long>("second");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("lines");
    // The table is 8000 wide. Halves give a boundary at 4000. Widths of 6000 and 4000 add up to
    // 10000, so they are scaled by 8000/10000 to 4800 and 3200. Widths of 3000 and 2000 fit and
    // are kept, ending at 5000.
    QTest::newRow("halves") << 50L << 50L << true << "0 4000 8000";
    QTest::newRow("too wide is scaled") << 6000L << 4000L << false << "0 4800 8000";
    QTest::newRow("narrower keeps widths") << 3000L << 2000L << false << "0 3000 5000";
}

void TestPrintFlow::columnScaling()
{
    QFETCH(long, first);
    QFETCH(long, second);
    QFETCH(bool, percent);
    QFETCH(QString, lines);
    Bench b;
    Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    const UNIT unit = percent ? UNIT_PERCENT : UNIT_HIMETRIC;
    table->addColumn(Scale(unit, first));
    table->addColumn(Scale(unit, second));
    table->setDrawBorder(true);
    for (int r = 0; r < 2; ++r) {
        table->addRow();
        table->addFlowItem(0, createText("f", "c", "x"));
    }
    Info info(box(0, 0, 8000, 9000));
    QVERIFY(table->arrangeFlowItem(info, *b.page, *b.manager, false));
    QStringList xs;
    QString horizontal;
    for (const auto &d : b.draw()) {
        // With the outer border on, the first three vertical lines are the left edge, the column
        // boundary and the right end of the first row.
        if (d.left == d.right && xs.size() < 3)
            xs << QString::number(d.left);
        if (d.top == d.bottom)
            horizontal = corners(d);
    }
    QCOMPARE(xs.join(' '), lines);
    QCOMPARE(horizontal, QStringLiteral("0,400,8000,400")); // to the table's right edge
}

void TestPrintFlow::cellSpacing()
{
    Bench b;
    Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    FlowTableItem::CELL_INFO spacing;
    // Spacing of 50 left and right and 30 at the top and bottom, in Position's order.
    spacing.spacing = Position(UNIT_HIMETRIC, 50, 30, 50, 30);
    table->setCellInfo(spacing);
    table->setDrawCellBorder(true);
    table->addRow();
    table->addFlowItem(0, createText("f", "c", "Zeile"));
    table->addRow();
    table->addRow();
    Info info(box(1000, 1000, 9000, 9000));
    QVERIFY(table->arrangeFlowItem(info, *b.page, *b.manager, false));
    QStringList rows;
    for (const auto &d : b.draw()) {
        if (d.kind == 't')
            QCOMPARE(corners(d), QStringLiteral("1050,1030,4950,1430"));
        if (d.kind == 'l' && d.top == d.bottom)
            rows << QString::number(d.top);
    }
    // A row with text is 30 + 400 + 30 = 460 high and ends at 1460. Each empty row is 30 + 30 =
    // 60, which ends the rows at 1520 and 1580. Horizontal lines are drawn only below the first
    // two rows, while the arranged row ends at 1580.
    QCOMPARE(rows, (QStringList{"1460", "1520"})); // 460 for a text row, 60 for an empty one
    QCOMPARE(info.rows.front().bottom, 1580L);
}

void TestPrintFlow::rowAsHighAsItsTallestCell()
{
    Bench b;
    // The image keeps its native 1000 by 1200, which is taller than the one 400 line of text
    // beside it, so the row ends at 1200.
    b.adapter.backend.images["tall.png"] = QSize(1000, 1200);
    Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    table->addRow();
    table->addFlowItem(0, createText("f", "c", "kurz"));
    table->addFlowItem(1, createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(), Scale(), "tall.png"));
    Info info(box(0, 0, 8000, 9000));
    QVERIFY(table->arrangeFlowItem(info, *b.page, *b.manager, false));
    QCOMPARE(info.rows.front().bottom, 1200L);
}

void TestPrintFlow::borderSets_data()
{
    QTest::addColumn<bool>("outer");
    QTest::addColumn<bool>("cells");
    QTest::addColumn<QString>("lines");
    // Three columns of 2000 from x 0, two rows of one text line (400 each).
    QTest::newRow("cell lines only") << false << true
                                     << "|2000:0-400 |4000:0-400 -400 |2000:0-800 |4000:0-800";
    QTest::newRow("outer lines only")
        << true << false
        << "|0:0-400 |2000:0-400 |4000:0-400 |6000:0-400 -400 |0:0-800 |2000:0-800 |4000:0-800 |6000:0-800";
    QTest::newRow("no lines") << false << false << "";
}

void TestPrintFlow::borderSets()
{
    QFETCH(bool, outer);
    QFETCH(bool, cells);
    QFETCH(QString, lines);
    Bench b;
    Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    for (int c = 0; c < 3; ++c)
        table->addColumn(Scale(UNIT_HIMETRIC, 2000));
    table->setDrawBorder(outer);
    table->setDrawCellBorder(cells);
    common::LineItem pen;
    pen.color = "rot";
    pen.thickness = Scale(UNIT_HIMETRIC, 20);
    table->setBorder(pen);
    for (int r = 0; r < 2; ++r) {
        table->addRow();
        table->addFlowItem(0, createText("f", "c", "x"));
    }
    Info info(box(0, 0, 9000, 9000));
    QVERIFY(table->arrangeFlowItem(info, *b.page, *b.manager, false));
    QStringList found;
    for (const auto &d : b.draw()) {
        if (d.kind != 'l')
            continue;
        // Every line uses the pen given to setBorder.
        QCOMPARE(d.color, QStringLiteral("rot"));
        found << (d.left == d.right ? QStringLiteral("|%1:%2-%3").arg(d.left).arg(d.top).arg(d.bottom)
                                    : QStringLiteral("-%1").arg(d.top));
        if (d.top == d.bottom)
            QCOMPARE(d.right, 9000L); // horizontal lines run to the table's right edge
    }
    QCOMPARE(found.join(' '), lines);
}

void TestPrintFlow::rowsSplitAcrossFrames()
{
    Bench b;
    Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100)));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    table->setDrawCellBorder(true);
    table->addRow();
    table->addFlowItem(0, createText("f", "c", "r1"));
    table->addRow();
    table->addFlowItem(0, createText("f", "c", "a\nb\nc"));
    table->addFlowItem(1, createText("f", "c", "x"));
    table->addRow();
    table->addFlowItem(1, createText("f", "c", "r3"));
    // Row 1, "r1", takes 0 to 400. Row 2 places "a" and "b", 400 to 1200, together with "x" in the
    // other cell. "c" would end at 1600, past 1300. The arrangement is refused, and the table
    // keeps what remains: the rest of row 2 and row 3.
    Info first(box(0, 0, 8000, 1300)); // room for three lines: r1, a, b
    QVERIFY(!table->arrangeFlowItem(first, *b.page, *b.manager, false));
    QCOMPARE(b.texts(), (QStringList{"r1", "a\n", "b\n", "x"}));
    QStringList horizontal;
    for (const auto &d : b.draw())
        if (d.kind == 'l' && d.top == d.bottom)
            horizontal << QString::number(d.top);
    QCOMPARE(horizontal, (QStringList{"400", "1200"})); // below r1 and below the part of row 2
    QCOMPARE(first.rows.front().bottom, 1200L);
    QCOMPARE(table->rows.size(), size_t(2));

    Info second(box(0, 100, 8000, 9000));
    QVERIFY(table->arrangeFlowItem(second, *b.page, *b.manager, false));
    // The page still holds the four texts placed in the first frame, so only the texts after them
    // are new.
    QCOMPARE(b.texts().mid(4), (QStringList{"c", "r3"}));
    const auto drawn = b.draw();
    QCOMPARE(drawn[drawn.size() - 2].kind, 't'); // "r3" in the second column, below "c"
    // Once everything is placed, the table has no rows left.
    QVERIFY(table->rows.empty());
}

void TestPrintFlow::textBesideAndBelowTables()
{
    for (const bool half : {true, false}) {
        Bench b;
        Owned<FlowTableItem> table(createTable(POSITION_LEFT, Scale(UNIT_PERCENT, half ? 50 : 100)));
        table->addColumn(Scale(UNIT_PERCENT, 100));
        table->addRow();
        table->addFlowItem(0, createText("f", "c", "Zelle"));
        Info info(box(0, 0, 8000, 9000));
        QVERIFY(table->arrangeFlowItem(info, *b.page, *b.manager, false));
        Owned<FlowTextItem> text(createText("f", "c", "danach"));
        QVERIFY(text->arrangeFlowItem(info, *b.page, *b.manager, false));
        // Beside a half-width table, the text starts at 4000 on the same band; below a full-width
        // table, it starts at 400, under the table's only row.
        QCOMPARE(corners(b.draw().back()),
                 half ? QStringLiteral("4000,0,8000,400") : QStringLiteral("0,400,8000,800"));
    }
}

void TestPrintFlow::emptyLayoutOutput()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    manager.createLayout("A", "A", "", "f")->createElement("f", "", box(0, 0, 1000, 1000));
    LayoutOutput *out = manager.createOutputLayout("A");
    QVERIFY(manager.prepareOutput());
    // An output without items has no pages, and drawing its first page returns false.
    QCOMPARE(out->getPageCount(), 0UL);
    QVERIFY(!out->drawPage(0));
    out->setResetPageNumber(true);
    QVERIFY(out->getResetPageNumber());
}

void TestPrintFlow::layoutChain()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    manager.createPage("pageA")->createText(box(0, 29000, 1000, 29500), "f", "c", ALIGN_LEFT, VALIGN_TOP, "A",
                                            false, true);
    manager.createPage("pageB")->createText(box(0, 29000, 1000, 29500), "f", "c", ALIGN_LEFT, VALIGN_TOP, "B",
                                            false, true);
    elements::Layout *a = manager.createLayout("A", "B", "pageA", "left");
    // A 900-high frame holds two lines, since a third would end at 1200. Page one fills left and
    // then right, four lines, over the template page that shows "A". Layout B links to itself with
    // one frame, so the nine lines need 4 + 2 + 2 + 1 = 4 pages.
    a->createElement("left", "right", box(0, 0, 2000, 900)); // two lines a frame
    a->createElement("right", "", box(3000, 0, 5000, 900));
    manager.createLayout("B", "B", "pageB", "main")->createElement("main", "", box(0, 1000, 2000, 1900));
    LayoutOutput *out = manager.createOutputLayout("A");
    QStringList lines;
    for (int i = 1; i <= 9; ++i)
        lines << QStringLiteral("z%1").arg(i);
    out->addFlowItem(createText("f", "c", lines.join('\n')));
    QVERIFY(manager.prepareOutput());
    QCOMPARE(manager.getPageCount(), 4UL);
    QStringList pages;
    for (unsigned long p = 0; p < 4; ++p) {
        adapter.backend.drawn.clear();
        QVERIFY(out->drawPage(p));
        pages << adapter.backend.texts().join(QString()).remove('\n');
    }
    QCOMPARE(pages, (QStringList{"Az1z2z3z4", "Bz5z6", "Bz7z8", "Bz9"}));
    // Drawing through the output itself, an index past the last page returns false.
    QVERIFY(!out->drawPage(4));

    // A short text fits the start frame of A: one page over A's page.
    FakeAdapter small;
    PrintManager one(small);
    one.createPage("pageA");
    one.createLayout("A", "B", "pageA", "f")->createElement("f", "", box(0, 0, 2000, 900));
    LayoutOutput *short_ = one.createOutputLayout("A");
    short_->addFlowItem(createText("f", "c", "kurz"));
    QVERIFY(one.prepareOutput());
    QCOMPARE(one.getPageCount(), 1UL);
}

void TestPrintFlow::outputPageOverItsReference()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    manager.createPage("vorlage")->createText(box(0, 0, 100, 100), "f", "c", ALIGN_LEFT, VALIGN_TOP, "unten",
                                              false, true);
    // An output page with no reference draws only its own items; one that names a template page
    // draws the template's items first and then its own.
    PageOutput *bare = manager.createOutputPage("");
    bare->createText(box(0, 0, 100, 100), "f", "c", ALIGN_LEFT, VALIGN_TOP, "nur", false, true);
    PageOutput *over = manager.createOutputPage("vorlage");
    over->createText(box(0, 0, 100, 100), "f", "c", ALIGN_LEFT, VALIGN_TOP, "oben", false, true);
    QVERIFY(manager.prepareOutput());
    QCOMPARE(manager.getPageCount(), 2UL);
    QVERIFY(manager.drawPage(0));
    QVERIFY(manager.drawPage(1));
    // The index does not limit an output page: index 5 draws the same items again.
    QVERIFY(over->drawPage(5));
    QCOMPARE(adapter.backend.texts(), (QStringList{"nur", "unten", "oben", "unten", "oben"}));
}

void TestPrintFlow::itemsAddedAfterPreparation()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    manager.createLayout("A", "A", "", "f")->createElement("f", "", box(0, 0, 2000, 900));
    LayoutOutput *out = manager.createOutputLayout("A");
    out->addFlowItem(createText("f", "c", "eins"));
    QVERIFY(manager.prepareOutput());
    out->addFlowItem(createText("f", "c", "später"));
    // Items added after preparation do not change the page count that was prepared.
    QCOMPARE(out->getPageCount(), 1UL);
    // Left waiting; the output frees it (checked under the address sanitizer).
}

void TestPrintFlow::unplaceableFlows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("maxPages");
    // maxPages is an upper bound on the pages produced; result is what prepareOutput must return.
    // Frames are 900 high, which is two lines, and the default flow has five lines.
    QTest::newRow("missing first layout") << "nolayout" << false << 0;
    QTest::newRow("missing start frame") << "noframe" << false << 1;
    QTest::newRow("missing next frame") << "nonextframe" << false << 1;
    QTest::newRow("chain ends with items waiting") << "chainend" << false << 1;
    QTest::newRow("missing template page") << "nopage" << false << 1;
    QTest::newRow("layout without frames") << "noframes" << false << 1;
    // A 300-high frame is lower than a single 400 line, and a spacing of 600 above and 600 below
    // leaves no room for a line in a 900 frame.
    QTest::newRow("frame lower than a line") << "lowframe" << false << 2;
    QTest::newRow("table row that never fits") << "lowtable" << false << 2;
    // A frame that links to itself is filled once per page, so the five lines need 2 + 2 + 1 = 3
    // pages. Seven blank 400-high rows at two per frame need four pages.
    QTest::newRow("frames linked in a circle") << "circle" << true << 3;
    QTest::newRow("table rows without text over pages") << "blankrows" << true << 4;
    QTest::newRow("unreadable image is left out") << "missingimage" << true << 1;
    // The 1200-high image is taller than the 900 frame: it is refused on the first page, then
    // forced and cut on the second.
    QTest::newRow("image taller than every frame is forced") << "tallimage" << true << 2;
    // Twice PageCap plus five line feeds at two per page would need more than PageCap pages, so
    // preparation stops at the cap and fails.
    QTest::newRow("page cap") << "endless" << false << int(LayoutOutput::PageCap);
}

void TestPrintFlow::unplaceableFlows()
{
    QFETCH(QString, kind);
    QFETCH(bool, result);
    QFETCH(int, maxPages);
    FakeAdapter adapter;
    PrintManager manager(adapter);
    const Position frame = box(0, 0, 2000, 900);
    // "gibtsnicht" is a template page that is never created; every other kind uses no template
    // page.
    const print::string page = kind == "nopage" ? "gibtsnicht" : "";
    elements::Layout *layout =
        manager.createLayout("A", kind == "chainend" ? "" : "A", page, kind == "noframe" ? "fehlt" : "f");
    if (kind == "lowframe")
        layout->createElement("f", "", box(0, 0, 2000, 300));
    else if (kind == "nonextframe")
        layout->createElement("f", "fehlt", frame);
    else if (kind == "circle")
        layout->createElement("f", "f", frame);
    else if (kind != "noframes")
        layout->createElement("f", "", frame);
    // For nolayout, the output asks for layout B, which does not exist.
    LayoutOutput *out = manager.createOutputLayout(kind == "nolayout" ? "B" : "A");
    if (kind == "lowtable") {
        // The cell spacing leaves no room for a line in any frame; the borders alone are no progress.
        FlowTableItem *table = createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100));
        table->addColumn(Scale(UNIT_PERCENT, 100));
        table->setDrawBorder(true);
        FlowTableItem::CELL_INFO spacing;
        spacing.spacing = Position(UNIT_HIMETRIC, 0, 600, 0, 600);
        table->setCellInfo(spacing);
        table->addRow();
        table->addFlowItem(0, createText("f", "c", "y"));
        out->addFlowItem(table);
    } else if (kind == "blankrows") {
        // Rows holding only room to write by hand: two a frame, placed page after page.
        FlowTableItem *table = createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100));
        table->addColumn(Scale(UNIT_PERCENT, 50));
        table->addColumn(Scale(UNIT_PERCENT, 50));
        table->setDrawCellBorder(true);
        for (int r = 0; r < 7; ++r) {
            table->addRow();
            table->addFlowItem(
                0, createSpace(POSITION_LEFT, Scale(UNIT_PERCENT, 100), Scale(UNIT_HIMETRIC, 400)));
            table->addFlowItem(1, createText("f", "c", ""));
        }
        out->addFlowItem(table);
    } else if (kind == "tallimage") {
        adapter.backend.images["photo.png"] = QSize(1600, 1200);
        out->addFlowItem(createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(), Scale(), "photo.png"));
    } else if (kind == "missingimage") {
        out->addFlowItem(createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(), Scale(), "fehlt.png"));
    } else if (kind == "endless") {
        out->addFlowItem(
            createText("f", "c", QString(2 * int(LayoutOutput::PageCap) + 5, QLatin1Char('\n'))));
    } else {
        // Five lines at two per frame need more than the single page that several of these kinds
        // allow, so the flow must continue across frames.
        out->addFlowItem(createText("f", "c", "a\nb\nc\nd\ne"));
    }
    QCOMPARE(manager.prepareOutput(), result);
    QVERIFY(out->getPageCount() <= unsigned(maxPages));
    if (kind == "circle") // each frame is filled once a page, never twice
        QCOMPARE(out->getPageCount(), 3UL);
    if (kind == "blankrows")
        QCOMPARE(out->getPageCount(), 4UL);
    if (kind == "tallimage") { // refused on the first page, forced and cut on the second
        QCOMPARE(out->getPageCount(), 2UL);
        adapter.backend.drawn.clear();
        out->drawPage(1);
        // The image placed on the second page is drawn once.
        QCOMPARE(adapter.backend.count('i'), 1);
    }
}

QTEST_GUILESS_MAIN(TestPrintFlow)
#include "tst_printflow.moc"
