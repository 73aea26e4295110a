/*
 * Holds a table of columns and rows of flow items and places it into a frame one row at a time.
 * Each cell gets its own ARRANGE_INFO, running from below the rows placed so far down to the
 * bottom of the outer frame, and its items are arranged there like a small flow. A row that cannot
 * be finished stops the table. Its remaining items and the column force flags are kept, so the
 * next frame carries on where this one ended.
 */
#include "printlib/output_flow.h"

#include <algorithm>

namespace print
{
namespace output
{
namespace flow
{
using namespace helper;
using namespace helper::flags;

FlowTableItem::~FlowTableItem()
{
    // Deletes only the items still waiting; placed items were already deleted in arrangeFlowItem.
    for (Row &row : rows)
        for (Cell &cell : row)
            for (FlowItemBase *item : cell)
                item->delete_this();
}

bool FlowTableItem::addColumn(const Scale &columnWidth)
{
    if (!rows.empty())
        return false;
    columns.push_back(columnWidth);
    columnForce.push_back(false);
    return true;
}

bool FlowTableItem::addRow()
{
    if (columns.empty())
        return false;
    rows.emplace_back(columns.size());
    return true;
}

bool FlowTableItem::addFlowItem(unsigned long column, FlowItemBase *item)
{
    if (rows.empty() || column >= rows.back().size())
        return false;
    // Items always go into the last added row.
    rows.back()[column].push_back(item);
    return true;
}

// The force argument is ignored; columnForce carries force per column instead.
bool FlowTableItem::arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool)
{
    const UNIT unit = manager.getPrintUnit();
    const Position &frame = info.frame;
    const long w = manager.convert2PrintUnit(width, info.frameWidth);
    // Starts with no height at the cursor, and each row pushes its bottom down.
    Position table(unit, 0, info.cursor, 0, info.cursor);
    switch (pos) {
    case POSITION_LEFT:
        table.left = frame.left;
        table.right = frame.left + w;
        break;
    case POSITION_RIGHT:
        table.left = frame.right - w;
        table.right = frame.right;
        break;
    case POSITION_CENTER:
        table.left = (frame.left + frame.right - w) / 2;
        table.right = (frame.left + frame.right + w) / 2;
        break;
    }
    table.left = std::max(table.left, frame.left);
    table.right = std::min(table.right, frame.right);

    std::vector<long> widths;
    long sum = 0;
    for (const Scale &column : columns) {
        widths.push_back(manager.convert2PrintUnit(column, Scale(unit, table.width())));
        sum += widths.back();
    }
    // Oversized columns shrink in proportion: a table 100 wide with columns 60 and 60 gets 50 and
    // 50.
    if (sum > table.width())
        for (long &c : widths)
            c = c * table.width() / sum;

    Position gap(unit, 0, 0, 0, 0);
    if (cellInfo.spacing.unit != UNIT_UNDEFINED)
        manager.convert2PrintUnit(cellInfo.spacing, gap);

    while (!rows.empty()) {
        Row &row = rows.front();
        long rowBottom = table.bottom + gap.top;
        long x = 0;
        for (size_t j = 0; j < row.size() && j < widths.size() && j < columnForce.size(); ++j) {
            const Position cellFrame(unit, table.left + x + gap.left, frame.bottom,
                                     table.left + x + widths[j] - gap.right, table.bottom + gap.top);
            ARRANGE_INFO cell(cellFrame);
            cell.rows = info.rows; // cell content avoids what is occupied around the table
            Cell &items = row[j];
            while (!items.empty()) {
                if (!items.front()->arrangeFlowItem(cell, page, manager, columnForce[j])) {
                    columnForce[j] = true;
                    break;
                }
                columnForce[j] = false;
                // Rows of spaces or lines alone add no text, yet the table moves on.
                page.countPlacedItem();
                items.front()->delete_this();
                items.pop_front();
            }
            // Text moves the cursor without registering space, so both the lowest registered
            // bottom and the cursor count.
            rowBottom = std::max({rowBottom, cell.lowestBottom, cell.cursor});
            x += widths[j];
        }
        table.bottom = rowBottom + gap.bottom;
        bool complete = true;
        for (const Cell &cell : row)
            complete = complete && cell.empty();
        // A row is removed only once every one of its cells is empty.
        if (complete)
            rows.pop_front();

        if (drawBorder || drawCellBorder) {
            const auto vertical = [&](long at) {
                page.createLine(Position(unit, at, table.bottom, at, table.top), border.color,
                                border.thickness);
            };
            if (drawBorder)
                vertical(table.left);
            long edge = table.left;
            // Example: left edge 10 with widths 30 and 40 gives an edge at 40, always drawn, and
            // one at 80, drawn only with drawBorder.
            for (size_t k = 0; k < widths.size(); ++k) {
                edge += widths[k];
                if (k + 1 < widths.size() || drawBorder)
                    vertical(edge);
            }
            // A horizontal line goes under the row only while rows remain, so the last row gets
            // none.
            if (!rows.empty())
                page.createLine(Position(unit, table.left, table.bottom, table.right, table.bottom),
                                border.color, border.thickness);
        }
        if (!complete)
            break;
    }
    // The table's full area is registered, so later items in the frame go around or below it; the
    // result is true only when all rows are done.
    info.registerSpace(table);
    return rows.empty();
}
} // namespace flow
} // namespace output
} // namespace print
