// Page starts with the title line, the report table and the company table.
#include "printing/timerecording/cwkprintouttimerecording.h"

#include <QPainter>

namespace
{
constexpr int LeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int LeftTopNoClip = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
constexpr int RightTopNoClip = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip;
constexpr int LeftCentreNoClip = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
constexpr int RightCentreNoClip = Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip;
constexpr int Wrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// The six columns' flags while their texts fit them.
const QList<int> &columnFlags()
{
    static const QList<int> flags = {CWkPrintoutReport::TableFlags | Qt::TextWrapAnywhere,
                                     RightTopNoClip,
                                     LeftTopNoClip,
                                     LeftCentreNoClip,
                                     RightCentreNoClip,
                                     RightTopNoClip};
    return flags;
}

CCell cellAt(const CColumn &column, int row)
{
    return row < column.size() ? column.at(row) : CCell();
}
} // namespace

void CWkPrintoutTimeRecording::firstPage(QPainter &painter)
{
    m_footDrawn = false;
    firstTitledPage(painter, title);
}

void CWkPrintoutTimeRecording::nextPage(QPainter &painter)
{
    nextTitledPage(painter, title, !m_footDrawn);
    m_footDrawn = false;
    // Vertical rules of a table start again on the new page.
    ruleTop = ruleBottom = y;
}

void CWkPrintoutTimeRecording::next_page(QPainter &painter)
{
    nextPage(painter);
}

bool CWkPrintoutTimeRecording::drawTable4Entry(QPainter &painter, const CColumn &company,
                                               const CColumn &persons, const CColumn &personType,
                                               const CColumn &time, const CColumn &breaks,
                                               const CColumn &hours, const int &wCompany, const int &wPersons,
                                               const int &wType, const int &wTime, const int &wBreaks,
                                               const int &wHours)
{
    const QList<CColumn> columns = {company, persons, personType, time, breaks, hours};
    int n = 0;
    for (const CColumn &c : columns)
        n = qMax(n, int(c.size()));
    if (is_empty(company) && is_empty(persons) && is_empty(personType) && is_empty(time) &&
        !displayEmptyCategories)
        return false;
    continued = false;
    if (n == 0)
        return true;

    // The sum rules stand against the header's font, which the header left on the painter.
    const double k15 = 1.5 * text_area_sl(painter, TestText).height();
    QList<int> xs, ws, flags;
    entryColumns({wCompany, wPersons, wType, wTime, wBreaks, wHours}, xs, ws, flags);
    const int x0 = xs.at(0), xPersons = xs.at(1), xType = xs.at(2), xTime = xs.at(3), xHours = xs.at(5);
    const int xEnd = x0 + textWidth - 1 - gapWidth;
    const QList<int> rules = {xPersons - halfGapWidth, xTime - halfGapWidth};

    ruleTop = ruleBottom = y;
    for (int i = 0; i < n; ++i) {
        QList<CCell> cells;
        for (const CColumn &c : columns)
            cells << cellAt(c, i);
        const int height = measureRow(painter, cells, ws, flags);
        // A first row that no page holds begins under its header (see printTimeRecordings4Entry).
        if (y + height - 1 > bodyBottom && y > pageTop && !(i == 0 && height > pageRoom())) {
            nextPage(painter);
            ruleTop = ruleBottom = y;
        }
        int bottom = y;
        // Totals wrapped in a squeezed column keep their rules above them.
        const QList<int> lifts = totalLifts(painter, cells, ws, columnFlags(), flags);
        const int wrappedType = flags.at(2) != columnFlags().at(2) ? xType : 0;
        const auto ended = [&](const QList<int> &bottoms, int rowTop) {
            bottom = drawSumRules(painter, cells, bottoms, rowTop, k15, xPersons + 5, xType + wType - 5,
                                  xHours + 5, xHours + wHours - 5, lifts, wrappedType);
        };
        drawCells(painter, contentsFont, y, xs, ws, cells, flags, {false, false, false, true, true, false},
                  ended, rules);
        y = ruleBottom = bottom;
        if (drawing) {
            reset_clipping(painter);
            painter.drawLine(x0, bottom + halfLineHeight, xEnd, bottom + halfLineHeight);
        }
        y = bottom + lineHeight;
        drawRules(painter, rules, ruleTop, ruleBottom + halfLineHeight);
    }
    return true;
}

void CWkPrintoutTimeRecording::entryColumns(const QList<int> &widths, QList<int> &xs, QList<int> &ws,
                                            QList<int> &flags) const
{
    const int gap = gapWidth;
    const int x0 = marginLeft + headlineWidth + gap;
    const int xPersons = x0 + gap + widths.at(0);
    const int xType = int(xPersons + widths.at(1) + 0.5 * gap);
    const int xTime = xType + widths.at(2) + gap;
    const int xBreaks = int(xTime + widths.at(3) + 0.2 * gap);
    const int xHours = int(xBreaks + widths.at(4) + 0.5 * gap);
    xs = {x0, xPersons, xType, xTime, xBreaks, xHours};
    ws.clear();
    for (const int w : widths)
        ws << qMax(1, w);
    // Company cells are measured as they are drawn, wrapped, so a row moves whole instead of
    // running into the page foot; a narrow column whose texts do not fit wraps rather than
    // overlapping its neighbour.
    // A company name or comment of one word wider than its column breaks inside the column.
    flags = columnFlags();
    for (int c = 1; c < 6; ++c) {
        if (c - 1 < m_needed.size() && m_needed.at(c - 1) > ws.at(c))
            flags[c] = (flags.at(c) & ~Qt::TextDontClip) | Wrap;
    }
}

void CWkPrintoutTimeRecording::drawTable4Companies(QPainter &painter, const CColumn &names,
                                                   const CColumn &dates, const CColumn &hours)
{
    if (is_empty(names) && is_empty(dates) && is_empty(hours))
        return;
    const int n = qMax(int(names.size()), qMax(int(dates.size()), int(hours.size())));
    continued = false;
    if (n == 0)
        return;

    const auto widest = [&](const CColumn &column, int budget) {
        int w = 0;
        for (const CCell &cell : column)
            w = qMax(w, cell_rect(painter, contentsFont, qMax(1, budget), cell).width());
        return qMin(w, budget);
    };
    const int nameBudget = int((textWidth - 2 * gapWidth) * 0.5);
    const int wName = widest(names, nameBudget);
    const int wDate = widest(dates, (textWidth - wName) / 2);
    // The gaps between the columns come out of the hours' room, so the table ends inside the
    // text area.
    const int wHours = widest(hours, textWidth - wName - wDate - 2 * gapWidth);
    const int xName = marginLeft;
    const int xDate = xName + wName + gapWidth;
    const int xHours = xDate + wDate + gapWidth;
    const QList<int> xs = {xName, xDate, xHours};
    const QList<int> ws = {qMax(1, wName), qMax(1, wDate), qMax(1, wHours)};
    const QList<int> flags = {LeftTop | Qt::TextWordWrap, RightTopNoClip, RightTopNoClip};

    ruleTop = ruleBottom = y;
    for (int i = 0; i < n; ++i) {
        const QList<CCell> cells = {cellAt(names, i), cellAt(dates, i), cellAt(hours, i)};
        // A date range or hours wider than their share wrap within it instead of running over
        // the column before them.
        int height = 0;
        QList<int> rowFlags = fittedFlags(painter, cells, xs, ws, flags, &height);
        if (y + height - 1 > bodyBottom && y > pageTop) {
            nextPage(painter);
            ruleTop = ruleBottom = y;
        }
        const int top = y;
        int bottom = top;
        // Names are drawn with their tabs expanded.
        rowFlags[0] = TableFlags | (rowFlags.at(0) & Qt::TextWrapAnywhere);
        for (int c = 0; c < 3; ++c) {
            if (!cells.at(c).isEmpty())
                bottom = qMax(bottom, draw_cell(painter, contentsFont, QPoint(xs.at(c), top), ws.at(c),
                                                cells.at(c), -1, rowFlags.at(c), false));
        }
        y = ruleBottom = bottom;
        y = bottom + lineHeight;
    }
}
