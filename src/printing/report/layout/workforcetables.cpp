// The workforce and equipment tables: rows kept whole on one page.
#include "printing/report/layout/flow.h"

#include <QPainter>

namespace
{
// Each NoClip set lays a paragraph out at its natural width, which may reach past its column; only
// LeftTopWrap breaks lines at the column's width.
constexpr int LeftTopNoClip = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
constexpr int RightTopNoClip = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip;
constexpr int LeftCentreNoClip = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
constexpr int RightCentreNoClip = Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip;
constexpr int LeftTopWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Columns may differ in length, so a row past a column's end gets an empty cell and lines up as a
// blank.
CCell cellAt(const CColumn &column, int row)
{
    return row < column.size() ? column.at(row) : CCell();
}

// A cell made only of empty text parts counts as blank, the same as a cell with no parts.
bool holdsText(const CCell &cell)
{
    for (const CText &t : cell) {
        if (!t.text.isEmpty())
            return true;
    }
    return false;
}
} // namespace

// Stacks every paragraph of every text part downwards from 0 and returns the union of their
// rectangles, so the height is the sum of the paragraph heights and the width is the widest. A
// cell with no parts returns a null rectangle.
QRect CWkPrintoutReport::cellRect4Workforce(QPainter &painter, const QFont &font, int width,
                                            const CCell &cell, int flags)
{
    painter.setFont(font);
    QRect result;
    int s = 0;
    for (const CText &t : cell) {
        if (t.hasFont) {
            painter.save();
            painter.setFont(t.font);
        }
        // The line height is taken in the part's own font, so an empty line in a larger font is as
        // tall as that font's lines.
        const int lh = text_area_sl(painter, TestText).height();
        for (const QString &p : t.text.split(QLatin1Char('\n'))) {
            // An empty paragraph still takes one line (plus one pixel) but only one pixel of
            // width, so it never widens the result.
            QRect r = p.isEmpty() ? QRect(0, s, 1, lh + 1)
                                  : text_area_ml(painter, QRect(0, 0, width, 0), p, measuringFlags(flags));
            r.moveTopLeft(QPoint(0, s));
            result = result.isNull() ? r : result.united(r);
            s += r.height();
        }
        if (t.hasFont)
            painter.restore();
    }
    return result;
}

// For each non-empty cell, compares its measured width with the space its alignment allows. Cells
// that overflow get wrapping flags that break anywhere and may clip. With height given, it
// receives the tallest cell as measured with the flags returned.
QList<int> CWkPrintoutReport::fittedFlags(QPainter &painter, const QList<CCell> &cells, const QList<int> &xs,
                                          const QList<int> &widths, const QList<int> &flags, int *height)
{
    // The room a cell's lines have reaches from its column's far side to the nearest column on
    // the side they grow to, or to the paper's edge.
    const int paperRight = marginLeft + textWidth + marginRight;
    QList<int> fitted = flags;
    if (height)
        *height = 0;
    for (int c = 0; c < cells.size() && c < flags.size(); ++c) {
        if (cells.at(c).isEmpty())
            continue;
        // A zero width is raised to 1 so that a hidden column can still be measured.
        const int width = qMax(1, widths.at(c));
        const int left = xs.at(c);
        const int right = left + width;
        int nextLeft = paperRight;
        int previousRight = 0;
        // Zero-width columns are skipped, so a hidden column never narrows the room of its
        // neighbours. Columns starting right of this one's left edge set nextLeft; those ending at
        // or before it set previousRight.
        for (int k = 0; k < xs.size(); ++k) {
            if (k == c || widths.at(k) <= 0)
                continue;
            if (xs.at(k) > left)
                nextLeft = qMin(nextLeft, xs.at(k));
            else if (xs.at(k) + widths.at(k) <= left)
                previousRight = qMax(previousRight, xs.at(k) + widths.at(k));
        }
        const int align = flags.at(c) & Qt::AlignHorizontal_Mask;
        // For example, with left 100, width 50, nextLeft 180 and previousRight 80: left-aligned
        // room is 80, right-aligned room is 150 - 80 = 70, and centred room is 50 + 2 * min(20,
        // 30) = 90.
        int room = nextLeft - left;
        if (align & Qt::AlignRight)
            room = right - previousRight;
        else if (align & Qt::AlignHCenter)
            room = width + 2 * qMin(left - previousRight, nextLeft - right);
        QRect measured = cellRect4Workforce(painter, contentsFont, width, cells.at(c), flags.at(c));
        // Taking the larger of width and room means text that fits its own column never wraps,
        // even when a neighbour starts inside that column.
        if (measured.width() > qMax(width, room)) {
            fitted[c] = (flags.at(c) & ~Qt::TextDontClip) | Qt::TextWordWrap | Qt::TextWrapAnywhere;
            // The second measurement is needed only for the height, because wrapping changes the
            // cell's height.
            if (height)
                measured = cellRect4Workforce(painter, contentsFont, width, cells.at(c), fitted.at(c));
        }
        if (height)
            *height = qMax(*height, measured.height());
    }
    return fitted;
}

// Gives the company column whatever the other columns and the 3.2 gaps between them leave over. If
// that is less than both the widest company text and MinCompanyWidth, the column gets
// MinCompanyWidth and the others shrink by one shared factor. For example, width 1000, gap 10 and
// others 950 leave a room of 18, so excess = MinCompanyWidth - 18 and each other column is scaled
// by (950 - excess) / 950, but kept at least 1.
int CWkPrintoutReport::workforceCompanyWidth(int width, int gap, int widest, QList<int> &others)
{
    int used = 0;
    for (int w : qAsConst(others))
        used += w;
    const int room = int(width - used - 3.2 * gap);
    // A room narrower than MinCompanyWidth is still accepted when the widest company text fits in
    // it.
    if (room >= widest || room >= MinCompanyWidth)
        return qMax(room, 1);
    // Not even the minimum is left: the other columns give up what the company column needs.
    const int company = MinCompanyWidth;
    const int excess = company - room;
    if (used > 0) {
        const double factor = qMax(0.0, double(used - excess) / used);
        for (int &w : others)
            w = qMax(1, int(w * factor));
    }
    return company;
}

// An empty column list also counts as all empty, so such a table is left out unless empty
// categories are shown.
bool CWkPrintoutReport::tableLeftOut(const QList<CColumn> &columns) const
{
    bool allEmpty = true;
    for (const CColumn &c : columns)
        allEmpty = allEmpty && (c.isEmpty() || is_empty(c));
    return allEmpty && !displayEmptyCategories;
}

// Returns the row count, which is the length of the longest column. y is left at the headline's
// top, so the first row begins level with the headline.
int CWkPrintoutReport::tableStart(QPainter &painter, const CCell &headline, const QList<CColumn> &columns,
                                  const QList<int> &xs, const QList<int> &widths, const QList<int> &flags,
                                  int &headBottom)
{
    int rows = 0;
    for (const CColumn &c : columns)
        rows = qMax(rows, int(c.size()));
    int hh = 0;
    const int headFlags = headlineFlags(painter, headline, &hh);
    // Tests the headline's last pixel row; when that row falls below the body, the page turns.
    bool turn = y + hh - 1 > bodyBottom;
    // At the top of a page a turn would gain nothing, so the first row is tested only further
    // down.
    if (!turn && rows > 0 && y > pageTop) {
        // A first row that no page holds runs over pages from beside the headline; when not even
        // its beginning has room here, the headline goes to the next page with it rather than
        // standing alone above it.
        QList<CCell> first;
        for (const CColumn &c : columns)
            first << cellAt(c, 0);
        int firstHeight = 0;
        const QList<int> firstFlags = fittedFlags(painter, first, xs, widths, flags, &firstHeight);
        turn = firstHeight > pageRoom() && !rowBeginsAt(painter, y, first, widths, firstFlags);
    }
    if (turn)
        next_page(painter);
    draw_cell(painter, headlineFont, QPoint(marginLeft, y), headlineWidth, headline, -1, headFlags, false);
    headBottom = y + hh - 1;
    continued = false;
    // With no rows, y still moves at least one line below the headline.
    if (rows == 0)
        tableEnd(headBottom);
    return rows;
}

// Returns the tallest non-empty cell; zero widths are raised to 1 as in fittedFlags.
int CWkPrintoutReport::measureRow(QPainter &painter, const QList<CCell> &cells, const QList<int> &widths,
                                  const QList<int> &flags)
{
    int height = 0;
    for (int c = 0; c < cells.size(); ++c) {
        if (!cells.at(c).isEmpty())
            height = qMax(height, cellRect4Workforce(painter, contentsFont, qMax(1, widths.at(c)),
                                                     cells.at(c), flags.at(c))
                                      .height());
    }
    return height;
}

// Tells whether a row can begin at top. Only the first paragraph of each cell's first text part
// has to fit there.
bool CWkPrintoutReport::rowBeginsAt(QPainter &painter, int top, const QList<CCell> &cells,
                                    const QList<int> &widths, const QList<int> &flags)
{
    // Less than two lines of room at top is never enough to begin a row.
    if (top + 2 * lineHeight - 1 > bodyBottom)
        return false;
    for (int c = 0; c < cells.size(); ++c) {
        if (cells.at(c).isEmpty())
            continue;
        CText first = cells.at(c).first();
        first.text = first.text.section(QLatin1Char('\n'), 0, 0);
        const int h =
            cellRect4Workforce(painter, contentsFont, qMax(1, widths.at(c)), {first}, flags.at(c)).height();
        // A paragraph taller than a page is split by lines and begins wherever they do.
        if (h <= pageRoom() && top + h - 1 > bodyBottom)
            return false;
    }
    return true;
}

// Must run before a row is drawn. After a turn, the vertical rules restart at the new page's y.
void CWkPrintoutReport::keepRowWhole(QPainter &painter, int height, bool first)
{
    // A row is never split: it moves to the next page as a whole. One that no page holds moves
    // too, unless it is the first and begins beside its headline.
    if (y + height - 1 > bodyBottom && y > pageTop && !(first && height > pageRoom())) {
        next_page(painter);
        ruleTop = ruleBottom = y;
    }
}

// The separator sits half a line below the row. It is left out after the last row, while only
// measuring, and when it would fall at or past the body's bottom; the next row then begins one
// full line below.
void CWkPrintoutReport::endRow(QPainter &painter, int bottom, int x1, int width, bool last)
{
    y = ruleBottom = bottom;
    if (!last && drawing && bottom + halfLineHeight < bodyBottom) {
        reset_clipping(painter);
        painter.drawLine(x1, bottom + halfLineHeight, x1 + width - 1, bottom + halfLineHeight);
    }
    y = bottom + lineHeight;
}

// A table that continued keeps its y; any other ends at least one line below its headline.
int CWkPrintoutReport::tableEnd(int headBottom)
{
    if (!continued && y < headBottom + lineHeight)
        y = headBottom + lineHeight;
    return y;
}

// Returns false only when the whole table is left out; a table with a headline and no rows still
// returns true.
bool CWkPrintoutReport::draw_table4Workforce(QPainter &painter, const CCell &headline, const CColumn &company,
                                             const CColumn &persons, const CColumn &types,
                                             const CColumn &times, const CColumn &breaks,
                                             const CColumn &hours)
{
    const QList<CColumn> columns = {company, persons, types, times, breaks, hours};
    if (tableLeftOut(columns))
        return false;

    const int g = gapWidth;
    const int w = textWidth - headlineWidth - g;
    const int x1 = marginLeft + headlineWidth + g;
    QList<int> widths;
    // widths gets five entries, for columns 1 to 5, and its indexes 0 to 4 become w2 to w6 below.
    for (int c = 1; c < 6; ++c) {
        int widest = 0;
        for (const CCell &cell : columns.at(c))
            widest = qMax(widest, cell_rect(painter, contentsFont, QRect(0, 0, w, bodyBottom), cell).width());
        widths << widest;
    }
    int used = 0;
    for (int v : qAsConst(widths))
        used += v;
    int w1 = 0;
    for (const CCell &cell : company)
        w1 = qMax(w1, cell_rect(painter, contentsFont, qMax(1, int(w - used - 3.2 * g)), cell).width());
    const int c1 = workforceCompanyWidth(w, g, w1, widths);
    const int w2 = widths[0], w3 = widths[1], w4 = widths[2], w5 = widths[3], w6 = widths[4];
    const int x2 = x1 + c1 + g;
    // The gaps between columns are g, 0.5g, g, 0.2g and 0.5g, which add up to the 3.2g that
    // workforceCompanyWidth subtracts.
    const int x3 = int(x2 + w2 + 0.5 * g);
    const int x4 = x3 + w3 + g;
    const int x5 = int(x4 + w4 + 0.2 * g);
    const int x6 = int(x5 + w5 + 0.5 * g);
    const QList<int> xs = {x1, x2, x3, x4, x5, x6};
    const QList<int> ws = {c1, w2, w3, w4, w5, w6};
    // The company cell is measured wrapped as it is drawn, so that a row with a long comment
    // moves whole to the next page rather than leaving its comment's lines behind.
    const QList<int> flags = {TableFlags,       RightTopNoClip,    LeftTopNoClip,
                              LeftCentreNoClip, RightCentreNoClip, RightTopNoClip};
    int headBottom = 0;
    const int rows = tableStart(painter, headline, columns, xs, ws, flags, headBottom);
    if (rows == 0)
        return true;
    painter.setFont(contentsFont);
    const int h = text_area_sl(painter, TestText).height();
    // A cell drawn taller than one and a half lines holds more than one line, and only then does
    // it get a rule.
    const double threshold = 1.5 * h;
    ruleTop = ruleBottom = y;

    // Vertical rules stand half a gap to the left of the persons and types columns.
    const QList<int> rules = {x2 - halfGapWidth, x4 - halfGapWidth};
    for (int r = 0; r < rows; ++r) {
        QList<CCell> cells;
        for (const CColumn &c : columns)
            cells << cellAt(c, r);
        // Squeezed columns wrap the texts they cannot hold rather than run into the next one.
        int height = 0;
        const QList<int> rowFlags = fittedFlags(painter, cells, xs, ws, flags, &height);
        keepRowWhole(painter, height, r == 0);
        const int page = currentPage;
        int b = y;
        // For columns that wrapped, the extra height their last paragraph takes, so each rule can
        // be raised by it.
        const QList<int> lifts = totalLifts(painter, cells, ws, flags, rowFlags);
        // Zero means the type column keeps its normal flags; otherwise x3 is where the persons
        // rule splits.
        const int wrappedType = rowFlags.at(2) != flags.at(2) ? x3 : 0;
        // Whatever bottom drawSumRules returns becomes b, the row's bottom for endRow. The
        // horizontal rules span the persons and types columns, and the hours column, each inset by
        // 5 on both sides.
        const auto ended = [&](const QList<int> &bottoms, int rowTop) {
            b = drawSumRules(painter, cells, bottoms, rowTop, threshold, x2 + 5, x3 + w3 - 5, x6 + 5,
                             x6 + w6 - 5, lifts, wrappedType);
        };
        drawCells(painter, contentsFont, y, xs, ws, cells, rowFlags, {false, false, false, true, true, false},
                  ended, rules);
        // A row that went on over pages has its rules there already; here they start at the top
        // of its last page.
        if (currentPage != page)
            ruleTop = pageTop;
        endRow(painter, b, x1, w, r == rows - 1);
        drawRules(painter, rules, ruleTop, ruleBottom);
    }
    tableEnd(headBottom);
    return true;
}

// Draws sum rules only while drawing, but always returns the row's bottom. The type column counts
// towards that bottom only when it wrapped.
int CWkPrintoutReport::drawSumRules(QPainter &painter, const QList<CCell> &cells, const QList<int> &bottoms,
                                    int top, double threshold, int personsFrom, int personsTo, int hoursFrom,
                                    int hoursTo, const QList<int> &lifts, int wrappedTypeFrom)
{
    // A column counts only if it was drawn below top and holds text.
    const auto endsHere = [&](int c) { return bottoms.at(c) > top && holdsText(cells.at(c)); };
    const auto drawnHeight = [&](int c) { return bottoms.at(c) - top; };
    const auto ruleAt = [&](int c) {
        // For example, bottom 500, threshold 21 and lift 14 give a rule at 479 - 14 = 465.
        return int(bottoms.at(c) - threshold) - (c < lifts.size() ? lifts.at(c) : 0);
    };
    if (drawing) {
        reset_clipping(painter);
        // A single-line count still gets its rule when the type column beside it runs taller than
        // the threshold.
        if (endsHere(1) && (drawnHeight(1) > threshold || (endsHere(2) && drawnHeight(2) > threshold))) {
            const int ry = ruleAt(1);
            // A wrapped person type no longer stands level with its count: each gets its rule
            // above its own total.
            if (wrappedTypeFrom > 0 && endsHere(2) && ruleAt(2) != ry) {
                painter.drawLine(personsFrom, ry, wrappedTypeFrom - 1, ry);
                painter.drawLine(wrappedTypeFrom, ruleAt(2), personsTo, ruleAt(2));
            } else {
                painter.drawLine(personsFrom, ry, personsTo, ry);
            }
        }
        if (endsHere(5) && drawnHeight(5) > threshold) {
            const int ry = ruleAt(5);
            painter.drawLine(hoursFrom, ry, hoursTo, ry);
        }
    }
    const int bottom =
        qMax(qMax(bottoms.at(0), bottoms.at(1)), qMax(qMax(bottoms.at(3), bottoms.at(4)), bottoms.at(5)));
    return wrappedTypeFrom > 0 ? qMax(bottom, bottoms.at(2)) : bottom;
}

// Returns one entry per cell: zero unless fitting changed that cell's flags. Otherwise it is the
// height the cell's last paragraph gains from wrapping.
QList<int> CWkPrintoutReport::totalLifts(QPainter &painter, const QList<CCell> &cells,
                                         const QList<int> &widths, const QList<int> &flags,
                                         const QList<int> &fitted)
{
    QList<int> lifts;
    for (int c = 0; c < cells.size(); ++c) {
        int lift = 0;
        if (fitted.at(c) != flags.at(c) && !cells.at(c).isEmpty()) {
            CText total = cells.at(c).last();
            total.text = total.text.section(QLatin1Char('\n'), -1);
            const int width = qMax(1, widths.at(c));
            lift = cellRect4Workforce(painter, contentsFont, width, {total}, fitted.at(c)).height() -
                   cellRect4Workforce(painter, contentsFont, width, {total}, flags.at(c)).height();
        }
        lifts << lift;
    }
    return lifts;
}

// With empty columns hidden, two empty columns give the whole width to the third. Otherwise times
// gets t and the rest is split. For example, w 1000, g 10 and t 200 give equipment and remarks
// (1000 - 200 - 20) / 2 = 390 each. An empty times column gets 0 and the other two share w - 2g.
void CWkPrintoutReport::equipmentWidths(int w, int g, int t, bool e1, bool e2, bool e3, bool showEmpty,
                                        int &w1, int &w2, int &w3)
{
    w1 = w2 = w3 = 0;
    if (!showEmpty && e1 && e2) {
        w3 = w;
    } else if (!showEmpty && e1 && e3) {
        w2 = w;
    } else if (!showEmpty && e2 && e3) {
        w1 = w;
    } else if (!e2 && e1) {
        w2 = t, w3 = w - t - 2 * g;
    } else if (!e2 && e3) {
        w1 = w - t - 2 * g, w2 = t;
    } else if (!e2) {
        w1 = (w - t - 2 * g) / 2, w2 = t, w3 = (w - t - 2 * g) / 2;
    } else {
        w1 = (w - 2 * g) / 2, w3 = (w - 2 * g) / 2;
    }
}

bool CWkPrintoutReport::draw_table4Equipment(QPainter &painter, const CCell &headline,
                                             const CColumn &equipment, const CColumn &times,
                                             const CColumn &remarks)
{
    const QList<CColumn> columns = {equipment, times, remarks};
    if (tableLeftOut(columns))
        return false;

    const int g = gapWidth;
    const int w = textWidth - headlineWidth - g;
    const int x1 = marginLeft + headlineWidth + g;
    const bool e1 = equipment.isEmpty() || is_empty(equipment);
    const bool e2 = times.isEmpty() || is_empty(times);
    const bool e3 = remarks.isEmpty() || is_empty(remarks);
    // t is the widest times text, measured within the width left after two gaps.
    int t = 0;
    for (const CCell &cell : times)
        t = qMax(t, cell_rect(painter, contentsFont, w - 2 * g, cell).width());
    // Capping t keeps w - t - 2g from going negative in equipmentWidths.
    t = qMin(t, w - 2 * g);
    int w1 = 0, w2 = 0, w3 = 0;
    equipmentWidths(w, g, t, e1, e2, e3, displayEmptyCategories, w1, w2, w3);
    // An empty column takes no gap, so the next column starts where it would have.
    const int x2 = e1 ? x1 : x1 + w1 + g;
    const int x3 = e2 ? x2 : x2 + w2 + g;

    const QList<int> xs = {x1, x2, x3};
    const QList<int> ws = {w1, w2, w3};
    const QList<int> flags = {LeftTopWrap, LeftTopNoClip, LeftTopWrap};
    int headBottom = 0;
    const int rows = tableStart(painter, headline, columns, xs, ws, flags, headBottom);
    if (rows == 0)
        return true;
    ruleTop = ruleBottom = y;
    QList<int> rules;
    // A rule stands at x2 only when equipment has content and so does a column to its right; it
    // stands at x3 only when both times and remarks have content.
    if (!e1 && (!e2 || !e3))
        rules << x2 - halfGapWidth;
    if (!e2 && !e3)
        rules << x3 - halfGapWidth;
    for (int r = 0; r < rows; ++r) {
        QList<CCell> cells;
        for (const CColumn &c : columns)
            cells << cellAt(c, r);
        // A machine's name or a remark with a word wider than its column breaks inside it.
        int height = 0;
        const QList<int> rowFlags = fittedFlags(painter, cells, xs, ws, flags, &height);
        keepRowWhole(painter, height, r == 0);
        const int page = currentPage;
        // Drawing needs widths of at least 1, while ws keeps its zeros so fittedFlags skips
        // zero-width columns as neighbours.
        const int b = drawCells(painter, contentsFont, y, xs, {qMax(1, w1), qMax(1, w2), qMax(1, w3)}, cells,
                                rowFlags, {false, false, false}, nullptr, rules);
        if (currentPage != page)
            ruleTop = pageTop;
        endRow(painter, b, x1, w, r == rows - 1);
        drawRules(painter, rules, ruleTop, ruleBottom);
    }
    tableEnd(headBottom);
    return true;
}
