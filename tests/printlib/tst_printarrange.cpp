/*
 * Checks the layout's space bookkeeping, ARRANGE_INFO, in hundredths of a millimetre. The fixed
 * frame runs from 1000 to 9000 across and from 2000 to 20000 down. Boxes given to registerSpace
 * become occupied rows. isSpaceAvailable either tests a given rectangle or finds a place for a
 * width and height at the cursor, beside or below what is taken. clearRows moves the cursor down
 * past everything registered. Each row holds occupied column spans: simplify merges them,
 * invertColumns turns them into the free spans of a range, and getLineParts collects the spans
 * crossing a band.
 */
#include "printlib/output.h"

#include <QtTest>

using namespace print::helper;
using namespace print::helper::flags;
using Info = print::output::LayoutOutput::ARRANGE_INFO;
using Row = Info::ROW;

// Lets QFETCH carry the position enum as a data column; Spans below needs the same.
Q_DECLARE_METATYPE(print::helper::flags::POSITION_FLAGS)

namespace
{
// Rectangles are written as [left, top, right, bottom], as on the page.
using Rect = QVector<long>;

// Position's constructor is given left, bottom, right, top, so the page-ordered list is reordered;
// corners reads the fields back in page order.
Position rect(const Rect &r)
{
    return Position(UNIT_HIMETRIC, r[0], r[3], r[2], r[1]);
}

Rect corners(const Position &p)
{
    return Rect{p.left, p.top, p.right, p.bottom};
}

Info frame()
{
    // The frame is 8000 wide and 18000 high; placements on a fresh Info start at its top, 2000.
    return Info(rect({1000, 2000, 9000, 20000}));
}

QVector<QPair<long, long>> spans(const Row &row)
{
    QVector<QPair<long, long>> out;
    for (const Row::COLUMN &c : row.columns)
        out << qMakePair(c.left, c.right);
    return out;
}

// Columns are added in the given order with no sorting, so tests can feed unsorted and overlapping
// spans.
Row row(const QVector<QPair<long, long>> &columns)
{
    Row r;
    for (const auto &c : columns)
        r.columns.emplace_back(c.first, c.second);
    return r;
}
} // namespace

using Spans = QVector<QPair<long, long>>;
Q_DECLARE_METATYPE(Spans)

class TestPrintArrange : public QObject
{
    Q_OBJECT
private slots:
    void placeBox_data();
    void placeBox();
    void freeRectangles_data();
    void freeRectangles();
    void clearRows();
    void invertColumns_data();
    void invertColumns();
    void simplify_data();
    void simplify();
    void lineParts();
};

void TestPrintArrange::placeBox_data()
{
    QTest::addColumn<Rect>("registered"); // empty: nothing registered
    QTest::addColumn<POSITION_FLAGS>("pos");
    QTest::addColumn<long>("width");
    QTest::addColumn<long>("height");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<Rect>("placed");
    const Rect none;
    // Placed boxes start at the cursor, 2000. Right alignment gives 9000 - 3000 = 6000, and
    // centring gives 1000 + (8000 - 3000) / 2 = 3500.
    QTest::newRow("left") << none << POSITION_LEFT << 3000L << 500L << true << Rect{1000, 2000, 4000, 2500};
    QTest::newRow("right") << none << POSITION_RIGHT << 3000L << 500L << true << Rect{6000, 2000, 9000, 2500};
    QTest::newRow("center") << none << POSITION_CENTER << 3000L << 500L << true
                            << Rect{3500, 2000, 6500, 2500};
    // A width of 3001 comes back 3000 wide, still starting at 3500.
    QTest::newRow("odd width centred is one narrower")
        << none << POSITION_CENTER << 3001L << 500L << true << Rect{3500, 2000, 6500, 2500};
    QTest::newRow("bottom exactly on the frame")
        << none << POSITION_LEFT << 3000L << 18000L << true << Rect{1000, 2000, 4000, 20000};
    // Even when no place is found, out holds the rectangle tried, here ending one unit below the
    // frame.
    QTest::newRow("one unit too high, second try fails")
        << none << POSITION_LEFT << 3000L << 18001L << false << Rect{1000, 2000, 4000, 20001};
    // A box wider than the frame is cut to the frame's 8000.
    QTest::newRow("too wide is narrowed")
        << none << POSITION_LEFT << 12000L << 500L << true << Rect{1000, 2000, 9000, 2500};
    const Rect taken{1000, 2000, 4000, 2500};
    // A box may reach lower than a neighbour on its row: 800 high beside one 500 high.
    QTest::newRow("beside a registered box")
        << taken << POSITION_RIGHT << 3000L << 800L << true << Rect{6000, 2000, 9000, 2800};
    // The full width cannot share the row, so the box goes down to the registered bottom, 2500.
    QTest::newRow("below a registered box")
        << taken << POSITION_LEFT << 9000L << 800L << true << Rect{1000, 2500, 9000, 3300};
    // Although 4000 to 9000 stays free at the top, a left-aligned box of the same size is placed
    // under the taken one at 2500.
    QTest::newRow("same box again goes below it")
        << taken << POSITION_LEFT << 3000L << 500L << true << Rect{1000, 2500, 4000, 3000};
}

void TestPrintArrange::placeBox()
{
    QFETCH(Rect, registered);
    QFETCH(POSITION_FLAGS, pos);
    QFETCH(long, width);
    QFETCH(long, height);
    QFETCH(bool, fits);
    QFETCH(Rect, placed);
    Info info = frame();
    // An empty Rect means nothing is registered, so rect() is never called on it.
    if (!registered.isEmpty())
        info.registerSpace(rect(registered));
    Position out;
    // out is compared whether or not the call succeeds.
    QCOMPARE(info.isSpaceAvailable(pos, width, height, out), fits);
    QCOMPARE(corners(out), placed);
    QCOMPARE(out.unit, UNIT_HIMETRIC);
}

void TestPrintArrange::freeRectangles_data()
{
    QTest::addColumn<Rect>("test");
    QTest::addColumn<bool>("free");
    // Registered: [2000, 3000, 4000, 4000].
    QTest::newRow("touching below") << Rect{2000, 4000, 4000, 4500} << true;
    QTest::newRow("touching right") << Rect{4000, 3000, 5000, 4000} << true;
    QTest::newRow("overlapping corner") << Rect{3000, 3500, 5000, 4500} << false;
    QTest::newRow("inside") << Rect{2500, 3200, 3500, 3800} << false;
    QTest::newRow("same spans, taller") << Rect{2000, 2500, 4000, 4500} << false;
    QTest::newRow("exactly the same rectangle") << Rect{2000, 3000, 4000, 4000} << false;
    // Anything above the cursor at 2000, or outside the frame, is refused, even where no box is
    // registered.
    QTest::newRow("above the cursor") << Rect{5000, 1999, 6000, 2500} << false;
    QTest::newRow("left of the frame") << Rect{999, 5000, 2000, 6000} << false;
    QTest::newRow("below the frame") << Rect{5000, 19000, 6000, 20001} << false;
    QTest::newRow("free elsewhere") << Rect{5000, 3000, 9000, 4000} << true;
    // A zero-width rectangle on the registered box's right edge overlaps nothing.
    QTest::newRow("zero-width at the span's edge") << Rect{4000, 3000, 4000, 4000} << true;
}

void TestPrintArrange::freeRectangles()
{
    QFETCH(Rect, test);
    QFETCH(bool, free);
    Info info = frame();
    info.registerSpace(rect({2000, 3000, 4000, 4000}));
    QCOMPARE(info.isSpaceAvailable(rect(test)), free);
}

void TestPrintArrange::clearRows()
{
    Info info = frame();
    // On an empty Info, clearing rows leaves the cursor at the frame top.
    info.clearRows();
    QCOMPARE(info.cursor, 2000L);
    info.registerSpace(rect({1000, 2000, 3000, 7000}));
    info.registerSpace(rect({5000, 2000, 6000, 4000}));
    // lowestBottom keeps the greatest bottom registered, here 7000 of 7000 and 4000.
    QCOMPARE(info.lowestBottom, 7000L);
    QCOMPARE(info.cursor, 2000L); // registering never moves the cursor
    QCOMPARE(info.getBottom(), 7000L);
    info.clearRows();
    // Clearing moves the cursor down to lowestBottom and drops every row, while the frame width,
    // 9000 - 1000, is kept.
    QCOMPARE(info.cursor, 7000L);
    QVERIFY(info.rows.empty());
    QCOMPARE(info.lowestBottom, 7000L);
    QCOMPARE(info.frameWidth.value, 8000L);
}

void TestPrintArrange::invertColumns_data()
{
    QTest::addColumn<Spans>("occupied");
    QTest::addColumn<Spans>("free");
    // Occupied spans are merged and clipped to 100..500 first. 50..150 and 140..200 become
    // 100..200, and 450..600 becomes 450..500, which leaves 200..450 free.
    QTest::newRow("clipped and merged") << Spans{{50, 150}, {140, 200}, {450, 600}} << Spans{{200, 450}};
    QTest::newRow("nothing occupied") << Spans{} << Spans{{100, 500}};
    QTest::newRow("all occupied") << Spans{{0, 1000}} << Spans{};
    // Unsorted input still gives sorted free spans, and spans touching the range ends leave no
    // zero-width gaps.
    QTest::newRow("unsorted, touching edges")
        << Spans{{300, 400}, {100, 200}} << Spans{{200, 300}, {400, 500}};
    // Spans outside the range that only touch its ends take nothing from it.
    QTest::newRow("outside the edges") << Spans{{0, 100}, {500, 900}} << Spans{{100, 500}};
}

void TestPrintArrange::invertColumns()
{
    QFETCH(Spans, occupied);
    QFETCH(Spans, free);
    Row r = row(occupied);
    // The free spans replace the row's columns.
    r.invertColumns(100, 500);
    QCOMPARE(spans(r), free);
}

void TestPrintArrange::simplify_data()
{
    QTest::addColumn<Spans>("in");
    QTest::addColumn<Spans>("out");
    // Merging needs overlap or a shared edge; a gap of one unit keeps spans apart.
    QTest::newRow("touching merge") << Spans{{10, 20}, {20, 30}} << Spans{{10, 30}};
    QTest::newRow("gap of one stays") << Spans{{10, 20}, {21, 30}} << Spans{{10, 20}, {21, 30}};
    // The result is sorted by left edge, and a span inside another disappears.
    QTest::newRow("contained") << Spans{{30, 40}, {10, 50}} << Spans{{10, 50}};
    // Merging carries along: 10..20 and 15..25 give 10..25, which overlaps 24..40, giving 10..40.
    QTest::newRow("chain") << Spans{{10, 20}, {15, 25}, {24, 40}, {50, 60}} << Spans{{10, 40}, {50, 60}};
    QTest::newRow("single") << Spans{{5, 6}} << Spans{{5, 6}};
}

void TestPrintArrange::simplify()
{
    QFETCH(Spans, in);
    QFETCH(Spans, out);
    Row r = row(in);
    r.simplify();
    QCOMPARE(spans(r), out);
}

void TestPrintArrange::lineParts()
{
    Info info = frame();
    // Three boxes: one ending at the band's top 2400, one crossing the band, and one exactly
    // filling it.
    info.registerSpace(rect({1000, 2000, 4000, 2400}));
    info.registerSpace(rect({3000, 2200, 5000, 3000}));
    info.registerSpace(rect({7000, 2400, 8000, 2800}));
    Row line;
    line.top = 2400;
    line.bottom = 2800;
    info.getLineParts(line);
    // The first row ends where the band starts: it adds nothing.
    QCOMPARE(spans(line), (Spans{{3000, 5000}, {7000, 8000}}));
    // Inverting over the frame's width turns the occupied parts into the free stretches a line
    // could use.
    line.invertColumns(info.frame.left, info.frame.right);
    QCOMPARE(spans(line), (Spans{{1000, 3000}, {5000, 7000}, {8000, 9000}}));
}

// Needs no GUI application, since only layout arithmetic is tested.
QTEST_GUILESS_MAIN(TestPrintArrange)
#include "tst_printarrange.moc"
