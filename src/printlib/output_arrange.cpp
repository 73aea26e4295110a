/*
 * Tracks the free space of a frame while flow items are placed and finds where the next rectangle
 * fits. Occupied space is kept as rows of horizontal spans. A candidate is free when it starts at
 * or below the cursor, lies inside the frame and overlaps no span of any row that overlaps it
 * vertically. Text lines use getLineParts and invertColumns to turn the occupied spans of a line
 * band into the free gaps around them.
 */
#include "printlib/output.h"

#include <algorithm>

namespace print
{
namespace output
{
using helper::Position;
using namespace helper::flags;

namespace
{
// Spans conflict when an end of one lies strictly inside the other; touching is free.
// Two equal spans of some extent conflict too, or two items of the same size would be
// placed on top of each other.
bool conflict(long a1, long a2, long b1, long b2)
{
    // Example: 0..10 and 10..20 touch and do not conflict, 0..10 and 5..15 do conflict, and 3..3
    // against 3..3 does not conflict because it has no extent.
    if (a1 == b1 && a2 == b2)
        return a1 < a2;
    return (a1 < b1 && b1 < a2) || (a1 < b2 && b2 < a2) || (b1 < a1 && a1 < b2) || (b1 < a2 && a2 < b2);
}
} // namespace

LayoutOutput::ARRANGE_INFO::ARRANGE_INFO(const Position &frame)
    : frame(frame), frameWidth(frame.unit, frame.right - frame.left), cursor(frame.top),
      lowestBottom(frame.top)
{
}

void LayoutOutput::ARRANGE_INFO::registerSpace(const Position &rect)
{
    ROW row;
    row.top = rect.top;
    row.bottom = rect.bottom;
    row.columns.emplace_back(rect.left, rect.right);
    rows.push_back(row);
    lowestBottom = std::max(lowestBottom, rect.bottom);
}

bool LayoutOutput::ARRANGE_INFO::isSpaceAvailable(const Position &rect) const
{
    // Content never goes above the cursor, so space left above it is not reused.
    if (rect.top < cursor || rect.bottom > frame.bottom || rect.left < frame.left || rect.right > frame.right)
        return false;
    for (const ROW &row : rows) {
        if (!conflict(row.top, row.bottom, rect.top, rect.bottom))
            continue;
        for (const ROW::COLUMN &column : row.columns)
            if (conflict(column.left, column.right, rect.left, rect.right))
                return false;
    }
    return true;
}

bool LayoutOutput::ARRANGE_INFO::isSpaceAvailable(POSITION_FLAGS pos, long width, long height,
                                                  Position &out) const
{
    out.unit = frame.unit;
    out.top = cursor;
    out.bottom = cursor + height;
    switch (pos) {
    case POSITION_LEFT:
        out.left = frame.left;
        out.right = frame.left + width;
        break;
    case POSITION_RIGHT:
        out.right = frame.right;
        out.left = frame.right - width;
        break;
    // Odd widths lose one unit: width 5 around centre 50 gives 48..52.
    case POSITION_CENTER: {
        const long c = (frame.left + frame.right) / 2;
        out.left = c - width / 2;
        out.right = c + width / 2;
        break;
    }
    }
    out.left = std::max(out.left, frame.left);
    out.right = std::min(out.right, frame.right);
    if (isSpaceAvailable(out))
        return true;
    // Second try: directly below everything occupied, never in between.
    const long shift = getBottom() - cursor;
    out.top += shift;
    out.bottom += shift;
    return isSpaceAvailable(out);
}

long LayoutOutput::ARRANGE_INFO::getBottom() const
{
    long bottom = cursor;
    for (const ROW &row : rows)
        bottom = std::max(bottom, row.bottom);
    return bottom;
}

// Moves the cursor below all occupied space before forgetting it, so nothing placed later can sit
// beside what came before.
void LayoutOutput::ARRANGE_INFO::clearRows()
{
    cursor = getBottom();
    rows.clear();
}

void LayoutOutput::ARRANGE_INFO::getLineParts(ROW &line) const
{
    for (const ROW &row : rows)
        if (conflict(row.top, row.bottom, line.top, line.bottom))
            line.columns.insert(line.columns.end(), row.columns.begin(), row.columns.end());
    line.simplify();
}

// After sorting, overlapping and touching spans are merged: [0,5], [5,8], [10,12] become [0,8],
// [10,12].
void LayoutOutput::ARRANGE_INFO::ROW::simplify()
{
    columns.sort(); // std::list::sort is stable
    if (columns.size() < 2)
        return;
    auto previous = columns.begin();
    auto current = std::next(previous);
    while (current != columns.end()) {
        if (previous->right < current->left) {
            previous = current++;
        } else {
            previous->right = std::max(previous->right, current->right);
            current = columns.erase(current);
        }
    }
}

void LayoutOutput::ARRANGE_INFO::ROW::invertColumns(long left, long right)
{
    // Spans are first clipped to the bounds and dropped when nothing is left of them.
    for (auto it = columns.begin(); it != columns.end();) {
        it->left = std::max(it->left, left);
        it->right = std::min(it->right, right);
        it = it->left >= it->right ? columns.erase(it) : std::next(it);
    }
    simplify();
    // Example: bounds 0..100 with occupied [20,30] and [50,60] give free [0,20], [30,50],
    // [60,100].
    std::list<COLUMN> gaps;
    long start = left;
    for (const COLUMN &column : columns) {
        if (start < column.left)
            gaps.emplace_back(start, column.left);
        start = column.right;
    }
    if (start < right)
        gaps.emplace_back(start, right);
    columns.swap(gaps);
}
} // namespace output
} // namespace print
