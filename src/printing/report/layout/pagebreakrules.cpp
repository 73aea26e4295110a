// Whether a cell or row starts on this page, and where it breaks, so that no single line is
// left alone at the foot or the head of a page.
#include "printing/report/layout/flow.h"

#include <QPainter>

#include <algorithm>

namespace
{
// The fewest lines that may stand alone at the foot or the head of a page.
constexpr int MinLines = 2;
// A paragraph of more lines than this is not pulled onto the next page to keep widow lines
// company.
constexpr int LargestPulled = 11;

int xyHeight(const CWkPrintout &p, QPainter &painter)
{
    return p.text_area_sl(painter, CWkPrintout::TestText).height();
}
} // namespace

// True when a paragraph fails to fit below bodyBottom before the cell has MinLines lines placed.
// Example: one blank line fits, then a paragraph of three lines does not, so the result is true. A
// cell with fewer lines that all fit gives false.
bool CWkPrintoutReport::checkCell4OrphanLines(QPainter &painter, const QFont &font, const QPoint &pos,
                                              int width, const CCell &cell)
{
    painter.setFont(font);
    int yc = pos.y();
    int lines = 0;
    for (const CText &t : cell) {
        if (t.hasFont) {
            painter.save();
            painter.setFont(t.font);
        }
        const int lh = xyHeight(*this, painter);
        bool orphan = false;
        for (const QString &p : t.text.split(QLatin1Char('\n'))) {
            if (p.isEmpty()) {
                yc += lh;
                lines += 1;
            } else {
                const int h = text_area_ml(painter, QRect(0, 0, width, 0), p, wrapFlags).height();
                if (yc + h - 1 > bodyBottom) {
                    orphan = true;
                    break;
                }
                lines += lineCount(painter, h);
                yc += h;
            }
            if (lines >= MinLines)
                break;
        }
        if (t.hasFont)
            painter.restore();
        if (orphan)
            return true;
        if (lines >= MinLines)
            return false;
    }
    return false;
}

// Runs flowCell without drawing, with the layout saved and restored. If the last page gets fewer
// than MinLines lines, it returns the line count to break after, pulling in whole paragraphs from
// before the last change. Example: total 10, last page 1, paraLines newest first [1, 3, 4] and
// parasLast 1 give 9 first, then 9 − 3 = 6, which leaves 4 lines on the last page. Returns −1 when
// the last page already has enough lines.
int CWkPrintoutReport::checkCell4WidowLines(QPainter &painter, const QFont &font, const QPoint &pos,
                                            int width, const CCell &cell)
{
    const LayoutState saved = saveLayout();
    drawing = false;
    CellFlow flow;
    flowCell(painter, font, pos, width, cell, -1, wrapFlags, false, &flow);
    restoreLayout(saved);

    QList<int> before = flow.paraLines.mid(flow.parasLast);
    int lastPage = flow.lastPage;
    int result = -1;
    while (lastPage < MinLines) {
        if (result == -1)
            result = flow.total - lastPage;
        if (before.isEmpty())
            break;
        const int e = before.takeFirst();
        if (e > LargestPulled)
            break;
        result -= e;
        lastPage += e;
    }
    return result;
}

// True when the first paragraph of any cell's first text would not fit from y.
bool CWkPrintoutReport::checkRow4FormFeed(QPainter &painter, const QFont &font, const QList<int> &widths,
                                          const QList<CCell> &cells)
{
    for (int k = 0; k < cells.size(); ++k) {
        if (cells.at(k).isEmpty())
            continue;
        const CText &t = cells.at(k).first();
        painter.setFont(t.hasFont ? t.font : font);
        const QString p = t.text.section(QLatin1Char('\n'), 0, 0);
        const int h =
            p.isEmpty() ? 0 : text_area_ml(painter, QRect(0, 0, widths.at(k), 0), p, wrapFlags).height();
        if (y + h - 1 > bodyBottom)
            return true;
    }
    return false;
}

// Works through the texts as flowRow does and adds up the lines of each cell. It stops once a cell
// has MinLines lines or a paragraph does not fit. It returns true only when a paragraph failed
// while no cell had more than one line. Empty paragraphs count no lines here.
bool CWkPrintoutReport::checkRow4OrphanLines(QPainter &painter, const QFont &font, const QList<int> &widths,
                                             const QList<CCell> &cells)
{
    int rowY = y;
    QVector<int> lines(cells.size(), 0);
    int steps = 0;
    for (const CCell &c : cells)
        steps = qMax(steps, int(c.size()));
    bool orphan = false;
    int most = 0;
    for (int i = 0; i < steps; ++i) {
        int lowest = rowY;
        for (int k = 0; k < cells.size(); ++k) {
            if (i >= cells.at(k).size())
                continue;
            const CText &t = cells.at(k).at(i);
            painter.setFont(t.hasFont ? t.font : font);
            int yk = rowY;
            for (const QString &p : t.text.split(QLatin1Char('\n'))) {
                const int h =
                    p.isEmpty() ? 0
                                : text_area_ml(painter, QRect(0, 0, widths.at(k), 0), p, wrapFlags).height();
                if (yk + h - 1 > bodyBottom) {
                    orphan = true;
                    break;
                }
                lines[k] += lineCount(painter, h);
                yk += h;
            }
            lowest = qMax(lowest, yk);
        }
        most = *std::max_element(lines.begin(), lines.end());
        if (orphan || most >= MinLines)
            break;
        rowY = lowest;
    }
    return orphan && most <= 1;
}

// Runs flowRow without drawing. Then, for each cell whose last page holds exactly one line, it
// takes the newest paragraph with lines from before the last change. If that paragraph has at most
// LargestPulled lines, breaking at totalAtChange − e moves it onto the last page. Example: 8 lines
// at the change and a last paragraph of 3 give 5. The smallest value over all cells is kept, or −1
// if there is none.
int CWkPrintoutReport::checkRow4WidowLines(QPainter &painter, const QFont &font, const QList<int> &widths,
                                           const QList<CCell> &cells)
{
    const LayoutState saved = saveLayout();
    drawing = false;
    RowFlow flow;
    QList<int> xs;
    // Nothing is drawn in this run, so the x positions do not matter.
    for (int k = 0; k < cells.size(); ++k)
        xs << 0;
    flowRow(painter, font, xs, widths, cells, -1, &flow);
    restoreLayout(saved);

    int best = -1;
    for (const CellFlow &c : qAsConst(flow.cells)) {
        if (c.lastPage != 1)
            continue;
        const QList<int> before = c.paraLines.mid(c.parasLast);
        for (int e : before) {
            if (e < 1)
                continue;
            if (e <= LargestPulled) {
                const int candidate = c.totalAtChange - e;
                if (candidate < c.totalAtChange && (best == -1 || candidate < best))
                    best = candidate;
            }
            break;
        }
    }
    return best;
}
