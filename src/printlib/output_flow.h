/*
 * Declares the items a LayoutOutput flows into frames and the functions that create them. Each
 * item implements arrangeFlowItem, which places what it can into the given ARRANGE_INFO and
 * PageOutput and reports whether anything is left. Text and tables can be placed in parts over
 * several frames, keeping their remainder between calls. Items are allocated with new and released
 * only through delete_this.
 */
#pragma once

#include "printlib/output.h"
#include "printlib/output_items.h"

#include <list>
#include <utility>
#include <vector>

namespace print
{
namespace output
{
namespace flow
{
using ARRANGE_INFO = LayoutOutput::ARRANGE_INFO;

class FlowItemBase
{
public:
    virtual void delete_this() = 0;
    // True when the whole item is placed; force asks an item that failed before to place something.
    virtual bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) = 0;

    // Horizontal placement within the frame; width is converted against the frame width.
    helper::flags::POSITION_FLAGS pos = helper::flags::POSITION_LEFT;
    helper::Scale width;

protected:
    // Protected and non-virtual, so no item can be deleted through a base pointer; delete_this
    // deletes the complete object.
    ~FlowItemBase() = default;
};

class FlowSpaceItem final : public FlowItemBase
{
public:
    void delete_this() override { delete this; }
    bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) override;

    helper::Scale height;
};

class FlowNewSpaceItem final : public FlowItemBase
{
public:
    void delete_this() override { delete this; }
    bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) override;
};

class FlowLineItem final : public FlowItemBase, public common::LineItem
{
public:
    void delete_this() override { delete this; }
    bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) override;
};

class FlowImageItem final : public FlowItemBase, public common::ImageItem
{
public:
    void delete_this() override { delete this; }
    bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) override;

    helper::flags::FITTING fitting = helper::flags::FITTING_AUTO;
    helper::Scale height;
};

class FlowTextItem final : public FlowItemBase, public common::TextItem
{
public:
    using Range = std::pair<int, int>;

    void delete_this() override { delete this; }
    bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) override;

    // Inclusive byte ranges of every occurrence of needle in haystack, overlaps merged.
    static std::list<Range> findHighlightRanges(print::string haystack, print::string needle,
                                                bool caseSensitive, bool findWord);

    helper::flags::ALIGN align = helper::flags::ALIGN_LEFT;
    bool highlightEnabled = false;
    // Kept relative to the start of the remaining content. Each placed piece shifts them left by
    // its length, so ranges already consumed go negative.
    std::list<Range> highlightRanges;
    // Set once the ranges are computed, so the search runs only on the first arrange, while the
    // content is still whole.
    bool highlightPrepared = false;

private:
    // Draws the first count characters of content into one free span of a line band, split into
    // highlighted segments when needed.
    bool placePiece(const ARRANGE_INFO::ROW &band, const ARRANGE_INFO::ROW::COLUMN &span, long count,
                    PageOutput &page, PrintManager &manager);
};

class FlowTableItem final : public FlowItemBase
{
public:
    struct CELL_INFO {
        helper::Position spacing;
    };
    using Cell = std::list<FlowItemBase *>;
    using Row = std::vector<Cell>;

    void delete_this() override { delete this; }
    bool arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force) override;
    virtual ~FlowTableItem();

    // Only allowed before the first row, so every row has exactly one cell per column.
    bool addColumn(const helper::Scale &width);
    bool addRow();
    bool addFlowItem(unsigned long column, FlowItemBase *item);
    void setDrawBorder(bool on) { drawBorder = on; }
    void setDrawCellBorder(bool on) { drawCellBorder = on; }
    void setBorder(const common::LineItem &line) { border = line; }
    void setCellInfo(const CELL_INFO &info) { cellInfo = info; }

    std::vector<helper::Scale> columns;
    std::list<Row> rows;
    bool drawBorder = false;
    bool drawCellBorder = false;
    common::LineItem border;
    CELL_INFO cellInfo;
    // A force flag per column, kept parallel to columns by addColumn. It survives between frames,
    // so a cell that failed is forced in the next frame.
    std::vector<bool> columnForce;
};

// Each function allocates with new; the caller owns the result.
FlowTextItem *createText(const print::string &font, const print::string &color, const print::string &content);
FlowTextItem *createTextRightAligned(const print::string &font, const print::string &color,
                                     const print::string &content);
FlowTableItem *createTable(helper::flags::POSITION_FLAGS pos, const helper::Scale &width);
FlowSpaceItem *createSpace(helper::flags::POSITION_FLAGS pos, const helper::Scale &width,
                           const helper::Scale &height);
FlowLineItem *createLine(helper::flags::POSITION_FLAGS pos, const helper::Scale &width,
                         const print::string &color, const helper::Scale &thickness);
FlowImageItem *createExternalImage(helper::flags::POSITION_FLAGS pos, helper::flags::FITTING fitting,
                                   const helper::Scale &width, const helper::Scale &height,
                                   const print::string &path);
FlowNewSpaceItem *createNewSpace();
} // namespace flow
} // namespace output
} // namespace print
