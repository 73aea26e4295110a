// Measuring and drawing cells and rows of cells over page changes.
#include "printing/report/layout/flow.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace
{
// Empty parts are kept, so two newlines in a row give a blank paragraph, and a text without a
// newline is one paragraph.
QStringList paragraphs(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// The height of one line in the painter's current font. Callers advance by it for each blank
// paragraph.
int xyHeight(const CWkPrintout &p, QPainter &painter)
{
    return p.text_area_sl(painter, CWkPrintout::TestText).height();
}

// Where a paragraph measured in a column of the given width is drawn: at least as wide as that
// column. Laid out again in the width of its widest line alone, a line can break once more, and
// the last line then falls below the measured height and is cut off.
QRect paragraphBox(const QRect &measured, int width, int x, int top)
{
    // Example: width 100 and a measured box at (−2, 0), 95 by 40, give left −2 and right max(99,
    // 92) = 99. The box then starts at x − 2 and is 102 wide and 40 high.
    const int left = qMin(0, measured.left());
    const int right = qMax(width - 1, measured.right());
    return QRect(x + left, top, right - left + 1, measured.height());
}
} // namespace

QRect CWkPrintoutReport::cell_rect(QPainter &painter, const QFont &font, int width, const CCell &cell)
{
    return cell_rect(painter, font, QRect(0, 0, width, 0), cell);
}

// Each text's measured box is stacked below the previous one at x = 0. The result is as wide as
// the widest text and as high as all of them together. Example: texts of 80 by 20 and 60 by 30
// give 80 by 50. Empty texts add nothing, and the painter is left with the base font.
QRect CWkPrintoutReport::cell_rect(QPainter &painter, const QFont &font, const QRect &measure,
                                   const CCell &cell, int flags)
{
    painter.setFont(font);
    QRect result;
    int top = 0;
    for (const CText &t : cell) {
        if (t.hasFont) {
            painter.save();
            painter.setFont(t.font);
        }
        QRect r = t.text.isEmpty() ? QRect() : text_area_ml(painter, measure, t.text, flags);
        if (t.hasFont)
            painter.restore();
        if (r.isEmpty())
            continue;
        // Moving the box to x = 0 drops any left offset the measure reported, so only its width
        // counts.
        r.moveTopLeft(QPoint(0, top));
        result = result.united(r);
        top += r.height();
    }
    return result;
}

int CWkPrintoutReport::lineCount(QPainter &painter, int height) const
{
    if (height <= 0)
        return 0;
    const qreal spacing = QFontMetricsF(painter.font(), painter.device()).lineSpacing();
    return qMax(1, qRound(height / qMax(qreal(1), spacing)));
}

// A paragraph taller than a whole page body, as its wrapped lines.
QStringList CWkPrintoutReport::paragraphLines(QPainter &painter, int width, const QString &paragraph) const
{
    // The lines are trimmed because they are drawn joined by newlines without word wrap, and
    // spaces left at a break would be drawn.
    QStringList lines = wrappedLines(painter, width, paragraph, true);
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

int CWkPrintoutReport::draw_cell(QPainter &painter, const QFont &font, const QPoint &pos, int width,
                                 const CCell &cell, int breakLines, int flags, bool fixedFont)
{
    return flowCell(painter, font, pos, width, cell, breakLines, flags, fixedFont, nullptr);
}

// Places the paragraphs from pos and moves to the next page when one does not fit, splitting by
// lines when no page holds it. Returns the y below the last paragraph, on the page where the cell
// ends. While drawCells has set m_rowPages, page changes are only counted until the cell reaches
// the page being shown.
int CWkPrintoutReport::flowCell(QPainter &painter, const QFont &font, const QPoint &pos, int width,
                                const CCell &cell, int breakLines, int flags, bool fixedFont, CellFlow *stats)
{
    painter.setFont(font);
    // The base font's line height. With fixedFont it is the advance for every blank paragraph,
    // even under a text's own font.
    const int h0 = xyHeight(*this, painter);
    int yc = pos.y();
    int lines = 0;
    // Outside a row the paper always turns. Inside one it turns only for the last cell still going
    // on, past the pages already shown; otherwise yc goes back to pageTop and drawing is on only
    // at row->shown. Example: with shown 1, the first change draws on that page; a second change,
    // on a row that is not last, draws nothing. A real turn first draws the row's rules to the
    // foot.
    const auto changePage = [&]() {
        RowPages *row = m_rowPages;
        if (row && (++row->reached <= row->shown || !row->last)) {
            drawing = row->draw && row->reached == row->shown;
            yc = pageTop;
        } else {
            if (row) {
                row->shown = row->reached;
                drawRulesToFoot(painter, row->rules, pageTop);
            }
            const QFont current = painter.font();
            next_page(painter);
            // next_page leaves the headline font set through draw_info, so the text's font is put
            // back.
            painter.setFont(current);
            yc = y;
        }
        if (stats)
            stats->pageChanged();
    };
    for (const CText &t : cell) {
        if (t.hasFont) {
            painter.save();
            painter.setFont(t.font);
        }
        const int lh = fixedFont ? h0 : xyHeight(*this, painter);
        for (const QString &p : paragraphs(t.text)) {
            if (p.isEmpty()) {
                yc += lh;
                lines += 1;
                if (stats)
                    stats->placed(1);
            } else {
                QRect r;
                if (fixedFont) {
                    // With fixedFont the paragraph is measured in the base font, although it is
                    // drawn in the text's own font.
                    painter.save();
                    painter.setFont(font);
                    r = text_area_ml(painter, QRect(0, 0, width, 0), p, measuringFlags(flags));
                    painter.restore();
                } else {
                    r = text_area_ml(painter, QRect(0, 0, width, 0), p, measuringFlags(flags));
                }
                const int h = r.height();
                // In a row a paragraph that no page holds starts beside the other cells, below a
                // blank line before it, rather than alone on the next page.
                const bool splitHere = m_rowPages && pageTop + h - 1 > bodyBottom &&
                                       yc + qMax(1, h / lineCount(painter, h)) - 1 <= bodyBottom;
                // The page changes only when something already stands on it. At pageTop a new page
                // would give no more room.
                if (yc + h - 1 > bodyBottom && yc > pageTop && !splitHere)
                    changePage();
                if (yc + h - 1 > bodyBottom) {
                    // Taller than the whole body: split by lines instead of changing pages without end.
                    const QStringList parts = paragraphLines(painter, width, p);
                    // The height of a line as measured: a word too long for the column is one
                    // line there but two here, and fewer lines per page must not clip the last.
                    const int lineH = qMax(1, h / lineCount(painter, h));
                    int from = 0;
                    while (from < parts.size()) {
                        // At least one line is placed each time, so the loop always advances.
                        // Example: bodyBottom 1000, yc 940 and lineH 15 give 61 / 15 = 4 lines;
                        // with 10 lines left, 4 are drawn and the page changes.
                        const int fit = qBound(1, (bodyBottom - yc + 1) / lineH, int(parts.size()) - from);
                        // The parts are already broken into lines, so they are drawn without word
                        // wrap in a box exactly fit lines high.
                        if (drawing)
                            draw_text_ml(painter, QRect(pos.x(), yc, width, fit * lineH),
                                         parts.mid(from, fit).join(QLatin1Char('\n')),
                                         flags & ~Qt::TextWordWrap);
                        from += fit;
                        yc += fit * lineH;
                        lines += fit;
                        if (stats)
                            stats->placed(fit);
                        if (from < parts.size())
                            changePage();
                    }
                } else {
                    if (drawing)
                        draw_text_ml(painter, paragraphBox(r, width, pos.x(), yc), p, flags);
                    const int n = lineCount(painter, h);
                    lines += n;
                    yc += h;
                    if (stats)
                        stats->placed(n);
                }
            }
            // The page changes only when the running count equals breakLines exactly, after the
            // paragraph that reaches it. A paragraph that carries the count past it changes
            // nothing, and −1 never matches.
            if (lines == breakLines)
                changePage();
        }
        if (t.hasFont)
            painter.restore();
    }
    // yc is on the page where the cell ended, which can be later than the page where it began.
    return yc;
}

int CWkPrintoutReport::drawCells(QPainter &painter, const QFont &font, int top, const QList<int> &xs,
                                 const QList<int> &widths, const QList<CCell> &cells, const QList<int> &flags,
                                 const QList<bool> &fixedFont, const CellsEnded &ended,
                                 const QList<int> &rules)
{
    // Drawn one after the other, a cell after one that went on over the next pages would start
    // on that one's last page. The pages turn once for the whole row instead: on each page every
    // cell still going on is laid out again from its beginning and draws there alone, and the
    // last one going on draws the rest of its pages in one go.
    const int n = cells.size();
    // Drawing is switched off and on for each cell and page, and this value is put back at the
    // end.
    const bool draw = drawing;
    // reached[c] is the page of the row on which cell c ended. It stays −1 until the cell is laid
    // out, and for empty cells.
    QVector<int> end(n, top);
    QVector<int> reached(n, -1);
    int lastPage = 0;
    // Each cell's end on a page of the row, the row's top there for the others.
    const auto rowTop = [&](int page) { return page == 0 ? top : pageTop; };
    // For a cell that ends on that page this is its end; otherwise it is the row's top there.
    const auto endsOn = [&](int page) {
        QList<int> ends;
        for (int c = 0; c < n; ++c)
            ends << (reached[c] == page ? end[c] : rowTop(page));
        return ends;
    };
    const int firstRuleTop = ruleTop;
    RowPages row;
    row.draw = draw;
    row.rules = rules;
    for (int page = 0; page <= lastPage; ++page) {
        QList<int> going;
        for (int c = 0; c < n; ++c) {
            // After page 0, only the cells that end on this page or a later one are laid out.
            if (!cells.at(c).isEmpty() && (page == 0 || reached[c] >= page))
                going << c;
        }
        if (page > 0) {
            drawRulesToFoot(painter, rules, page == 1 ? firstRuleTop : pageTop);
            next_page(painter);
        }
        // When a single cell is left going on, it turns the paper itself in flowCell and draws all
        // its remaining pages, so the loop stops after it.
        row.last = page > 0 && going.size() == 1;
        for (const int c : qAsConst(going)) {
            row.shown = page;
            row.reached = 0;
            // Each cell is laid out again from its beginning with drawing off past page 0.
            // flowCell turns drawing on when the cell reaches row.shown.
            drawing = draw && page == 0;
            m_rowPages = &row;
            end[c] = draw_cell(painter, font, QPoint(xs.at(c), top), widths.at(c), cells.at(c), -1,
                               flags.at(c), fixedFont.at(c));
            m_rowPages = nullptr;
            reached[c] = row.reached;
            lastPage = qMax(lastPage, reached[c]);
        }
        drawing = draw;
        if (row.last)
            break;
        // Cells that end on an intermediate page are reported there; the last page is reported
        // once, after the loop.
        if (ended && page < lastPage && reached.contains(page))
            ended(endsOn(page), rowTop(page));
    }
    const QList<int> ends = endsOn(lastPage);
    if (ended)
        ended(ends, rowTop(lastPage));
    int bottom = rowTop(lastPage);
    for (const int e : ends)
        bottom = qMax(bottom, e);
    return bottom;
}

void CWkPrintoutReport::drawRulesToFoot(QPainter &painter, const QList<int> &rules, int top)
{
    if (!rules.isEmpty())
        drawRules(painter, rules, top, bodyBottom);
}

// Draws a vertical line at each x from top to bottom, only in the drawing pass.
void CWkPrintoutReport::drawRules(QPainter &painter, const QList<int> &rules, int top, int bottom)
{
    if (!drawing)
        return;
    reset_clipping(painter);
    for (const int x : rules)
        painter.drawLine(x, top, x, bottom);
}

// Only with exactly two cells does flowRow give a blank paragraph the height of a line.
int CWkPrintoutReport::draw_row(QPainter &painter, const QFont &font, int x1, int w1, const CCell &c1, int x2,
                                int w2, const CCell &c2, int breakLines)
{
    return flowRow(painter, font, {x1, x2}, {w1, w2}, {c1, c2}, breakLines, nullptr);
}

int CWkPrintoutReport::draw_row(QPainter &painter, const QFont &font, int x1, int w1, const CCell &c1, int x2,
                                int w2, const CCell &c2, int x3, int w3, const CCell &c3, int breakLines)
{
    return flowRow(painter, font, {x1, x2, x3}, {w1, w2, w3}, {c1, c2, c3}, breakLines, nullptr);
}

int CWkPrintoutReport::draw_row(QPainter &painter, const QFont &font, int x1, int w1, const CCell &c1, int x2,
                                int w2, const CCell &c2, int x3, int w3, const CCell &c3, int x4, int w4,
                                const CCell &c4, int breakLines)
{
    return flowRow(painter, font, {x1, x2, x3, x4}, {w1, w2, w3, w4}, {c1, c2, c3, c4}, breakLines, nullptr);
}

// Works through the texts by index. Step i places text i of every cell from a shared rowY, and the
// next step starts below the lowest end. A cell stops at a paragraph that does not fit or at
// breakLines. The page then turns, and each stopped cell resumes from the new top at its paragraph
// and line offset. Returns the y below the last step.
int CWkPrintoutReport::flowRow(QPainter &painter, const QFont &font, const QList<int> &xs,
                               const QList<int> &widths, const QList<CCell> &cells, int breakLines,
                               RowFlow *stats)
{
    const int n = cells.size();
    const bool twoCells = n == 2;
    QVector<int> lines(n, 0);
    QVector<bool> stoppedForCount(n, false);
    if (stats)
        stats->cells = QList<CellFlow>::fromVector(QVector<CellFlow>(n));
    int steps = 0;
    for (const CCell &c : cells)
        steps = qMax(steps, int(c.size()));

    int rowY = y;
    for (int i = 0; i < steps; ++i) {
        QVector<int> para(n, 0);
        QVector<int> lineOffset(n, 0); // lines of a split paragraph already placed
        QVector<bool> done(n, false);
        QVector<int> ends(n, rowY);
        for (int k = 0; k < n; ++k)
            done[k] = i >= cells.at(k).size();
        for (;;) {
            for (int k = 0; k < n; ++k) {
                if (done[k]) {
                    ends[k] = qMax(ends[k], rowY);
                    continue;
                }
                const CText &t = cells.at(k).at(i);
                painter.setFont(t.hasFont ? t.font : font);
                const int lh = xyHeight(*this, painter);
                const QStringList paras = paragraphs(t.text);
                // Each pass starts the cell at rowY, which is the new page's top after a page
                // change.
                int yk = rowY;
                bool stopped = false;
                while (para[k] < paras.size()) {
                    const QString &p = paras.at(para[k]);
                    // With any other number of cells, an empty paragraph measures no height and
                    // takes no room.
                    if (p.isEmpty() && twoCells) {
                        yk += lh;
                        lines[k] += 1;
                        if (stats)
                            stats->cells[k].placed(1);
                        ++para[k];
                        continue;
                    }
                    QRect r = p.isEmpty() ? QRect()
                                          : text_area_ml(painter, QRect(0, 0, widths.at(k), 0), p, wrapFlags);
                    const int h = r.height();
                    // tall means the rest of a split paragraph, or a paragraph too high to fit
                    // even from the top of the body.
                    const bool tall = lineOffset[k] > 0 || (yk + h - 1 > bodyBottom && yk <= pageTop);
                    // A paragraph that does not fit below other text stops the cell, to be tried
                    // again from the top of the next page.
                    if (!tall && yk + h - 1 > bodyBottom) {
                        stopped = true;
                        break;
                    }
                    // Checked only at the start of a paragraph, and with >=. It happens once per
                    // cell in the whole row, because stoppedForCount is never reset. Example: with
                    // breakLines 3 and three lines placed, the next paragraph waits for the next
                    // page.
                    if (lineOffset[k] == 0 && breakLines > 0 && lines[k] >= breakLines &&
                        !stoppedForCount[k]) {
                        stoppedForCount[k] = true;
                        stopped = true;
                        break;
                    }
                    if (tall) {
                        // Taller than the whole body: place the lines that fit, the rest on the next page.
                        const QStringList parts = paragraphLines(painter, widths.at(k), p);
                        const int lineH = qMax(1, h / lineCount(painter, h));
                        const int left = int(parts.size()) - lineOffset[k];
                        const int fit = qBound(1, (bodyBottom - yk + 1) / lineH, qMax(1, left));
                        if (drawing && left > 0)
                            draw_text_ml(painter, QRect(xs.at(k), yk, widths.at(k), fit * lineH),
                                         parts.mid(lineOffset[k], fit).join(QLatin1Char('\n')),
                                         wrapFlags & ~Qt::TextWordWrap);
                        yk += fit * lineH;
                        lines[k] += fit;
                        if (stats)
                            stats->cells[k].placed(fit);
                        // Lines are still left, so the cell resumes at this offset on the next
                        // page.
                        if (fit < left) {
                            lineOffset[k] += fit;
                            stopped = true;
                            break;
                        }
                        lineOffset[k] = 0;
                        ++para[k];
                        continue;
                    }
                    if (drawing && !p.isEmpty())
                        draw_text_ml(painter, paragraphBox(r, widths.at(k), xs.at(k), yk + r.top()), p,
                                     wrapFlags);
                    const int pl = lineCount(painter, h);
                    lines[k] += pl;
                    if (stats)
                        stats->cells[k].placed(pl);
                    yk += h;
                    ++para[k];
                }
                ends[k] = yk;
                if (!stopped)
                    done[k] = true;
            }
            bool all = true;
            for (bool d : qAsConst(done))
                all = all && d;
            if (all) {
                // Every cell has finished this step, so the next step starts at the lowest end.
                rowY = *std::max_element(ends.begin(), ends.end());
                break;
            }
            // Before the page turns, the rules between the columns run down to the foot, half a
            // gap to the left of each column after the first.
            if (drawing) {
                reset_clipping(painter);
                for (int k = 1; k < n; ++k)
                    painter.drawLine(xs.at(k) - halfGapWidth, ruleTop, xs.at(k) - halfGapWidth, bodyBottom);
            }
            next_page(painter);
            // Cells that are done stay done; the others keep their paragraph and line offsets.
            rowY = y;
            ruleTop = ruleBottom = y;
            ends.fill(rowY);
            if (stats) {
                for (CellFlow &c : stats->cells)
                    c.pageChanged();
            }
        }
    }
    return rowY;
}
