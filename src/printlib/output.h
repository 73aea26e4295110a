/*
 * Declares the paged output types. PageOutput is a page that draws an optional reference page
 * first. LayoutOutput owns both the flow items waiting to be placed and the pages built from them.
 * ARRANGE_INFO tracks one frame during placement: rows records occupied rectangles, and cursor is
 * the top edge below which new content goes.
 */
#pragma once

#include "printlib/elements_page.h"
#include "printlib/helper_position.h"
#include "printlib/output_base.h"

#include <list>
#include <vector>

namespace print
{
namespace output
{
namespace flow
{
class FlowItemBase;
}

class PageOutput : public elements::Page
{
public:
    PageOutput(PrintManager &manager, const print::string &referencePage);

    bool prepareOutput() override;
    bool drawPage(unsigned long index) override;
    void delete_this() override { delete this; }

private:
    print::string referencePage_;
};

class LayoutOutput : public OutputItem
{
public:
    // The free space of one frame while flow items are placed into it.
    class ARRANGE_INFO
    {
    public:
        // A horizontal band from top to bottom; columns hold occupied spans until invertColumns
        // turns them into the free spans inside given bounds.
        class ROW
        {
        public:
            class COLUMN
            {
            public:
                COLUMN() = default;
                COLUMN(long left, long right) : left(left), right(right) {}
                // Orders by left edge only, so a stable sort keeps spans with equal left edges in
                // insertion order.
                bool operator<(const COLUMN &other) const { return left < other.left; }
                long left = 0;
                long right = 0;
            };

            void simplify();
            void invertColumns(long left, long right);

            long top = 0;
            long bottom = 0;
            std::list<COLUMN> columns;
        };

        explicit ARRANGE_INFO(const helper::Position &frame);

        void registerSpace(const helper::Position &rect);
        bool isSpaceAvailable(const helper::Position &rect) const;
        bool isSpaceAvailable(helper::flags::POSITION_FLAGS pos, long width, long height,
                              helper::Position &out) const;
        long getBottom() const;
        void clearRows();
        void getLineParts(ROW &line) const;

        // Each registered rectangle becomes one row with one column, and rows may overlap
        // vertically.
        std::list<ROW> rows;
        helper::Position frame;
        // The frame width as a Scale, passed as the reference when relative item widths are
        // converted.
        helper::Scale frameWidth;
        long cursor;
        // The largest bottom ever registered, starting at the frame top; clearRows does not reset
        // it.
        long lowestBottom;
    };

    // A flow that still has content after this many pages is stopped.
    static constexpr unsigned long PageCap = 10000;

    LayoutOutput(PrintManager &manager, const print::string &layout);
    ~LayoutOutput() override;

    bool addFlowItem(flow::FlowItemBase *item);
    bool prepareOutput() override;
    unsigned long getPageCount() override { return pages_.size(); }
    bool drawPage(unsigned long index) override;
    void delete_this() override { delete this; }

private:
    print::string layout_;
    // Items still waiting to be placed; each is deleted once placed or when this object is
    // destroyed.
    std::list<flow::FlowItemBase *> items_;
    std::vector<PageOutput *> pages_;
};
} // namespace output
} // namespace print
