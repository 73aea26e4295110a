// Section tables: headline column and one to four columns of rows, with rules.
#include "platform/prompter.h"
#include "printing/report/cwkprintoutreport.h"

#include <QPainter>

namespace
{
CCell cellAt(const CColumn &column, int row)
{
    // A row past the end of a column gets an empty cell.
    return row < column.size() ? column.at(row) : CCell();
}
} // namespace

// Each cell is measured in a column one unit wide, so the result is the widest piece that the
// wrapping leaves unbroken.
int CWkPrintoutReport::widestWord(QPainter &painter, const CColumn &column)
{
    int w = 0;
    for (const CCell &cell : column)
        w = qMax(w, cell_rect(painter, contentsFont, 1, cell).width());
    return w;
}

// Adds TextWrapAnywhere to the report's wrap flags as soon as one column's widest word is wider
// than the column. Nothing is checked when the flag is already set. The flags as they were are
// kept in m_saved.
CWkPrintoutReport::BreakOverlongWords::BreakOverlongWords(CWkPrintoutReport &report, QPainter &painter,
                                                          const QList<const CColumn *> &columns,
                                                          const QList<int> &widths)
    : m_report(report), m_saved(report.wrapFlags)
{
    if (report.wrapFlags & Qt::TextWrapAnywhere)
        return;
    for (int k = 0; k < columns.size(); ++k) {
        if (report.widestWord(painter, *columns.at(k)) > widths.at(k)) {
            report.wrapFlags |= Qt::TextWrapAnywhere;
            return;
        }
    }
}

// Draws a single-column table and returns false when nothing is drawn. The headline and the first
// cell move to a new page together when the cell's start would be orphaned or the headline does
// not fit. Each cell then gets its own widow break.
bool CWkPrintoutReport::draw_table(QPainter &painter, const CCell &headline, const CColumn &column)
{
    const bool empty = column.isEmpty() || is_empty(column);
    if (empty && !displayEmptyCategories)
        return false;
    const int x1 = marginLeft + headlineWidth + gapWidth;
    const int a = textWidth - headlineWidth - gapWidth;
    const BreakOverlongWords breaking(*this, painter, {&column}, {a});
    bool orphan = false;
    if (!column.isEmpty()) {
        painter.setFont(contentsFont);
        orphan = checkCell4OrphanLines(painter, contentsFont, QPoint(x1, y), a, column.first());
    }
    int headHeight = 0;
    const int headFlags = headlineFlags(painter, headline, &headHeight);
    const int hh = headHeight - 1;
    // On a page that holds nothing yet a new page would not give more room, only a blank page.
    if ((orphan || y + hh > bodyBottom) && y > pageTop)
        next_page(painter);
    draw_cell(painter, headlineFont, QPoint(marginLeft, y), headlineWidth, headline, -1, headFlags, false);
    const int headBottom = y + hh;
    // Reset so that a page change among the cells, which sets it again, can be seen below.
    continued = false;
    for (const CCell &cell : column) {
        const int k = checkCell4WidowLines(painter, contentsFont, QPoint(x1, y), a, cell);
        y = draw_cell(painter, contentsFont, QPoint(x1, y), a, cell, k, wrapFlags, false) + lineHeight;
    }
    // When the cells ran over a page, y stays at their end; otherwise y is also kept clear of the
    // headline. Example: y 116 after the cells, headline bottom 130 and lineHeight 16 give y 146.
    if (!column.isEmpty() && continued)
        return true;
    y = qMax(y, headBottom + lineHeight);
    return true;
}

bool CWkPrintoutReport::draw_table(QPainter &painter, const CCell &headline, const CColumn &c1,
                                   const CColumn &c2, Alignment alignment)
{
    const bool empty1 = c1.isEmpty() || is_empty(c1);
    const bool empty2 = c2.isEmpty() || is_empty(c2);
    if (empty1 && empty2 && !displayEmptyCategories)
        return false;
    // When one column is empty, the other is drawn alone.
    if (empty1)
        return draw_table(painter, headline, c2);
    if (empty2)
        return draw_table(painter, headline, c1);

    const int x1 = marginLeft + headlineWidth + gapWidth;
    const int a = textWidth - headlineWidth - gapWidth;
    const int half = (a - gapWidth) / 2;
    const auto widest = [&](const CColumn &column, int width) {
        int w = 0;
        for (const CCell &cell : column)
            w = qMax(w, cell_rect(painter, contentsFont, width, cell).width());
        return w;
    };
    int w1 = 0, w2 = 0;
    // For fit right, the right column shrinks to its widest cell, up to half, and the left column
    // takes the rest. Example: a 800 and gap 20 give half 390; a widest cell of 250 gives w2 250
    // and w1 530.
    if (alignment == AlignFitRight) {
        w2 = qMin(half, widest(c2, half));
        w1 = a - w2 - gapWidth;
    } else if (alignment == AlignFitLeft) {
        w1 = qMin(half, widest(c1, half));
        w2 = a - w1 - gapWidth;
    } else {
        // Example: a 800 and gap 20 give 380 for each column.
        w1 = w2 = (a - 2 * gapWidth) >> 1;
    }
    const int x2 = x1 + w1 + gapWidth;
    const BreakOverlongWords breaking(*this, painter, {&c1, &c2}, {w1, w2});
    drawRows(painter, headline, {c1, c2}, {x1, x2}, {w1, w2}, true);
    return true;
}

// m are the least widths and f the shares of avail; the result is false when the least widths
// together exceed avail. A column whose least width is more than its share gets its least width,
// and the others split the rest by their shares. When two columns are over their shares, the third
// takes what is left. Example: avail 900, shares .5, .25, .25 and least widths 100, 300, 50 give
// w2 300, w1 400, w3 200.
bool CWkPrintoutReport::threeColumnWidths(int avail, int m1, int m2, int m3, double f1, double f2, double f3,
                                          int &w1, int &w2, int &w3)
{
    if (m1 + m2 + m3 > avail)
        return false;
    const int t1 = int(f1 * avail), t2 = int(f2 * avail), t3 = int(f3 * avail);
    if (m1 > t1 && m2 > t2) {
        w1 = m1, w2 = m2, w3 = avail - m1 - m2;
    } else if (m1 > t1 && m3 > t3) {
        w1 = m1, w2 = avail - m1 - m3, w3 = m3;
    } else if (m2 > t2 && m3 > t3) {
        w1 = avail - m2 - m3, w2 = m2, w3 = m3;
    } else if (m1 > t1) {
        w1 = m1, w2 = int((avail - m1) * f2 / (f2 + f3)), w3 = int((avail - m1) * f3 / (f2 + f3));
    } else if (m2 > t2) {
        w1 = int((avail - m2) * f1 / (f1 + f3)), w2 = m2, w3 = int((avail - m2) * f3 / (f1 + f3));
    } else if (m3 > t3) {
        w1 = int((avail - m3) * f1 / (f1 + f2)), w2 = int((avail - m3) * f2 / (f1 + f2)), w3 = m3;
    } else {
        w1 = t1, w2 = t2, w3 = t3;
    }
    return true;
}

// Returns 0 when drawn and −1 when nothing is drawn. It returns −2 when the widest words fit no
// layout at this font size, so the caller can make the font smaller.
int CWkPrintoutReport::draw_table(QPainter &painter, const CCell &headline, const CColumn &c1,
                                  const CColumn &c2, const CColumn &c3, double f1, double f2, double f3)
{
    const bool e1 = c1.isEmpty() || is_empty(c1);
    const bool e2 = c2.isEmpty() || is_empty(c2);
    const bool e3 = c3.isEmpty() || is_empty(c3);
    if (e1 && e2 && e3 && !displayEmptyCategories)
        return -1;
    // Words are broken anywhere once no size fits them: then every width holds whatever the words are.
    const bool anywhere = wrapFlags & Qt::TextWrapAnywhere;
    const int a = textWidth - headlineWidth - gapWidth;
    // The columns left after the empty ones are dropped must hold their widest words too, or a
    // word would be cut at the column's edge.
    const auto fits = [&](const QList<const CColumn *> &columns) {
        if (anywhere)
            return true;
        // One column gets the whole width; two columns share it as the two-column table does.
        const int width = columns.size() == 1 ? a : (a - 2 * gapWidth) >> 1;
        for (const CColumn *c : columns) {
            if (widestWord(painter, *c) > width)
                return false;
        }
        return true;
    };
    const auto delegated = [](bool drawn) { return drawn ? 0 : -1; };
    // With exactly one non-empty column, or none at all, the table is drawn as a single column. An
    // all-empty table skips the fit test.
    const CColumn *only = e1 && e2 ? &c3 : e1 && e3 ? &c2 : e2 && e3 ? &c1 : nullptr;
    if (only) {
        if (!(e1 && e2 && e3) && !fits({only}))
            return -2;
        return delegated(draw_table(painter, headline, *only));
    }
    if (e1 || e2 || e3) {
        // With two non-empty columns, the left one is c1 unless it is empty, and the right one is
        // c3 unless it is empty.
        const CColumn &left = e1 ? c2 : c1;
        const CColumn &right = e3 ? c2 : c3;
        if (!fits({&left, &right}))
            return -2;
        return delegated(draw_table(painter, headline, left, right, AlignEqual));
    }

    const int x1 = marginLeft + headlineWidth + gapWidth;
    const int avail = a - 2 * gapWidth;
    int w1 = 0, w2 = 0, w3 = 0;
    if (anywhere) {
        // With words broken anywhere, the shares alone decide the widths.
        w1 = int(f1 * avail), w2 = int(f2 * avail), w3 = int(f3 * avail);
    } else if (!threeColumnWidths(avail, widestWord(painter, c1), widestWord(painter, c2),
                                  widestWord(painter, c3), f1, f2, f3, w1, w2, w3)) {
        return -2;
    }
    const int x2 = x1 + w1 + gapWidth;
    const int x3 = x2 + w2 + gapWidth;
    drawRows(painter, headline, {c1, c2, c3}, {x1, x2, x3}, {w1, w2, w3}, false);
    return 0;
}

// Returns true without drawing anything, not even the headline, when no column has a row.
bool CWkPrintoutReport::draw_table(QPainter &painter, const CCell &headline, const CColumn &c1,
                                   const CColumn &c2, const CColumn &c3, const CColumn &c4,
                                   Alignment alignment)
{
    const QList<CColumn> columns = {c1, c2, c3, c4};
    bool allEmpty = true;
    bool anyRow = false;
    for (const CColumn &c : columns) {
        allEmpty = allEmpty && (c.isEmpty() || is_empty(c));
        anyRow = anyRow || !c.isEmpty();
    }
    if (allEmpty && !displayEmptyCategories)
        return false;
    if (!anyRow)
        return true;
    const int x1 = marginLeft + headlineWidth + gapWidth;
    // The text width less the headline and four gaps.
    const int b = textWidth - headlineWidth - gapWidth - 3 * gapWidth;
    const auto fitted = [&](const CColumn &column, int width) {
        if (column.isEmpty() || is_empty(column))
            return 0;
        int w = 0;
        for (const CCell &cell : column)
            w = qMax(w, cell_rect(painter, contentsFont, width, cell).width());
        return qMin(width, w);
    };
    int w[4] = {0, 0, 0, 0};
    // For fit left, each column from the left takes its fitted width within an equal share of what
    // remains, and the last column takes the rest. An empty column gets 0. Example: with b 800,
    // column 1 fits in 120 of its 200, so column 2 is offered 680 / 3 = 226.
    if (alignment == AlignFitLeft) {
        w[0] = fitted(c1, b / 4);
        w[1] = fitted(c2, (b - w[0]) / 3);
        w[2] = fitted(c3, (b - w[0] - w[1]) / 2);
        w[3] = b - w[0] - w[1] - w[2];
    } else if (alignment == AlignFitRight) {
        w[3] = fitted(c4, b / 4);
        w[2] = fitted(c3, (b - w[3]) / 3);
        w[1] = fitted(c2, (b - w[3] - w[2]) / 2);
        w[0] = b - w[3] - w[2] - w[1];
    } else if (alignment == AlignFirstWide) {
        // The first column gets 40 per cent, and the other three share the rest equally.
        w[0] = int(0.4 * b);
        w[1] = w[2] = w[3] = (b - w[0]) / 3;
    } else {
        w[0] = w[1] = w[2] = w[3] = b >> 2;
    }
    const int x2 = x1 + w[0] + gapWidth;
    const int x3 = x2 + w[1] + gapWidth;
    const int x4 = x3 + w[2] + gapWidth;
    drawRows(painter, headline, columns, {x1, x2, x3, x4}, {w[0], w[1], w[2], w[3]}, false);
    return true;
}

// Draws the rules in the gaps from ruleTop to ruleBottom, only when drawing.
void CWkPrintoutReport::close_rules(QPainter &painter, const QList<int> &xs)
{
    if (!drawing)
        return;
    reset_clipping(painter);
    for (int k = 1; k < xs.size(); ++k)
        painter.drawLine(xs.at(k) - halfGapWidth, ruleTop, xs.at(k) - halfGapWidth, ruleBottom);
}

// Returns the flags the headline is drawn with and stores its height. Example: with headlineWidth
// 150 and gap 20, a headline up to 170 wide keeps TableFlags.
int CWkPrintoutReport::headlineFlags(QPainter &painter, const CCell &headline, int *height)
{
    const QRect measured = cell_rect(painter, headlineFont, headlineWidth, headline);
    *height = measured.height();
    // Into the gap before the table is as far as it may go as it is.
    if (measured.width() <= headlineWidth + gapWidth)
        return TableFlags;
    const int flags = TableFlags | Qt::TextWrapAnywhere;
    *height = cell_rect(painter, headlineFont, QRect(0, 0, headlineWidth, 0), headline, flags).height();
    return flags;
}

// Draws a table row by row through flowRow. Before each row, the form feed, orphan and widow
// checks decide whether the page changes. The headline is drawn with the first row. Returns y.
int CWkPrintoutReport::drawRows(QPainter &painter, const CCell &headline, const QList<CColumn> &columns,
                                const QList<int> &xs, const QList<int> &widths, bool twoColumnRules)
{
    const int n = columns.size();
    const bool breakRules = n <= 3; // form feed and orphan rules exist for two and three columns
    continued = false;
    // How far the rules reach on this page. A page change starts them again at its top.
    ruleTop = ruleBottom = y;
    int rows = 0;
    for (const CColumn &c : columns)
        rows = qMax(rows, int(c.size()));
    // Two-column tables draw their rules only once the rules have length; other tables always draw
    // them.
    const auto closeRules = [&](bool onlyWhenTall) {
        if (!onlyWhenTall || ruleTop < ruleBottom)
            close_rules(painter, xs);
    };
    const auto changePage = [&]() {
        if (y <= pageTop)
            return; // nothing on this page yet: the next one has no more room
        next_page(painter);
        ruleTop = ruleBottom = y;
    };

    int headBottom = y;
    for (int r = 0; r < rows; ++r) {
        QList<CCell> cells;
        for (const CColumn &c : columns)
            cells << cellAt(c, r);
        int k = -1;
        if (r == 0) {
            int headHeight = 0;
            const int headFlags = headlineFlags(painter, headline, &headHeight);
            const int hh = headHeight - 1;
            bool widowLater = false;
            if (y + hh > bodyBottom) {
                changePage();
                widowLater = true;
            } else if (breakRules && (checkRow4FormFeed(painter, contentsFont, widths, cells) ||
                                      checkRow4OrphanLines(painter, contentsFont, widths, cells))) {
                changePage();
                widowLater = true;
            } else {
                k = checkRow4WidowLines(painter, contentsFont, widths, cells);
                if (k == 0)
                    changePage();
            }
            draw_cell(painter, headlineFont, QPoint(marginLeft, y), headlineWidth, headline, -1, headFlags,
                      false);
            headBottom = y + hh + lineHeight;
            // After a forced page change, the widow check runs from the new page's top.
            if (widowLater)
                k = checkRow4WidowLines(painter, contentsFont, widths, cells);
        } else if (breakRules && (checkRow4FormFeed(painter, contentsFont, widths, cells) ||
                                  checkRow4OrphanLines(painter, contentsFont, widths, cells))) {
            closeRules(twoColumnRules);
            changePage();
            k = checkRow4WidowLines(painter, contentsFont, widths, cells);
        } else {
            k = checkRow4WidowLines(painter, contentsFont, widths, cells);
            if (k == 0) {
                closeRules(true);
                changePage();
            }
        }
        // The row's end sets both y and the bottom of the rules.
        y = ruleBottom = flowRow(painter, contentsFont, xs, widths, cells, k, nullptr);
        // A separator between rows, halfway through the line gap, from the first column to the
        // right edge of the text. It is drawn only when it lies above the foot.
        if (r < rows - 1 && drawing && y + halfLineHeight < bodyBottom) {
            reset_clipping(painter);
            painter.drawLine(xs.first(), y + halfLineHeight, marginLeft + textWidth - 1, y + halfLineHeight);
        }
        y += lineHeight;
    }
    closeRules(twoColumnRules);
    // As in the single-column table.
    if (!continued)
        y = qMax(y, headBottom);
    return y;
}

// Draws the three-column table. While the words do not fit, it makes the contents font a point
// smaller at a time, down to 6. After that it tries the font's own size with words broken
// anywhere. Returns 1 when drawn as is, 2 when drawn smaller, 0 when nothing is drawn, −1 when
// drawn with broken words and −2 when not drawn at all. Example: size 10 tries 10, 9, 8, 7 and 6.
int CWkPrintoutReport::drawTable4ThreeColumns(QPainter &painter, const QString &headline, const QString &note,
                                              const CColumn &c1, const CColumn &c2, const CColumn &c3,
                                              double f1, double f2, double f3)
{
    CCell head{CText(headline)};
    if (!note.isEmpty())
        head << CText(note, smallFont);
    const int s0 = contentsFont.pointSize();
    int next = s0 - 1;
    bool reduced = false;
    int r = draw_table(painter, head, c1, c2, c3, f1, f2, f3);
    while (r == -2) {
        reduced = true;
        if (next <= 5)
            break;
        contentsFont.setPointSize(next--);
        r = draw_table(painter, head, c1, c2, c3, f1, f2, f3);
    }
    // The size is put back whatever the outcome.
    contentsFont.setPointSize(s0);
    if (r == -2) {
        // Not even the smallest size fits the longest words. Leaving the section out would lose
        // what was recorded: it is printed at its own size with the words broken where they must
        // be, and the user is told.
        const int saved = wrapFlags;
        wrapFlags = TableFlags | Qt::TextWrapAnywhere;
        r = draw_table(painter, head, c1, c2, c3, f1, f2, f3);
        wrapFlags = saved;
        if (r != 0)
            return -2;
        groupPrinted = true;
        // The message appears only in the drawing pass.
        if (drawing)
            Prompter::critical(nullptr, tr("Fehler"),
                               tr("Der Bereich %1 konnte nicht formatiert werden.\nBitte wählen Sie eine "
                                  "Schriftgröße kleiner als 6-Punktschrift.")
                                   .arg(headline));
        return -1;
    }
    if (r == 0) {
        groupPrinted = true;
        if (!reduced)
            return 1;
        if (drawing)
            Prompter::warning(nullptr, tr("Warnung"),
                              tr("Der Bereich %1 konnte nicht formatiert werden.\n Die Schriftgröße wurde "
                                 "herabgesetzt.")
                                  .arg(headline));
        return 2;
    }
    if (r == -1)
        return 0;
    return -2;
}
