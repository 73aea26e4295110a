/*
 * Creates flow items and places the simpler ones into a frame. Each create function allocates with
 * new and hands the item to the caller, who releases it with delete_this. Spaces, lines and images
 * ask ARRANGE_INFO for room at the cursor and register the box they take. Without room they return
 * false unless forced; when forced they keep the last candidate box even where it does not fit.
 */
#include "printlib/output_flow.h"

#include "printlib/backend.h"

namespace print
{
namespace output
{
namespace flow
{
using namespace helper;
using namespace helper::flags;

FlowTextItem *createText(const print::string &font, const print::string &color, const print::string &content)
{
    auto *item = new FlowTextItem;
    item->font = font;
    item->color = color;
    item->content = content;
    // Only items made here get highlighting turned on; a FlowTextItem defaults to off.
    item->highlightEnabled = true;
    return item;
}

FlowTextItem *createTextRightAligned(const print::string &font, const print::string &color,
                                     const print::string &content)
{
    FlowTextItem *item = createText(font, color, content);
    item->align = ALIGN_RIGHT;
    return item;
}

FlowTableItem *createTable(POSITION_FLAGS pos, const Scale &width)
{
    auto *item = new FlowTableItem;
    item->pos = pos;
    item->width = width;
    return item;
}

FlowSpaceItem *createSpace(POSITION_FLAGS pos, const Scale &width, const Scale &height)
{
    auto *item = new FlowSpaceItem;
    item->pos = pos;
    item->width = width;
    item->height = height;
    return item;
}

FlowLineItem *createLine(POSITION_FLAGS pos, const Scale &width, const print::string &color,
                         const Scale &thickness)
{
    auto *item = new FlowLineItem;
    item->pos = pos;
    item->width = width;
    item->color = color;
    item->thickness = thickness;
    return item;
}

FlowImageItem *createExternalImage(POSITION_FLAGS pos, FITTING fitting, const Scale &width,
                                   const Scale &height, const print::string &path)
{
    auto *item = new FlowImageItem;
    item->pos = pos;
    item->fitting = fitting;
    item->width = width;
    item->height = height;
    item->isFile = true;
    item->path = path;
    return item;
}

FlowNewSpaceItem *createNewSpace()
{
    return new FlowNewSpaceItem;
}

bool FlowNewSpaceItem::arrangeFlowItem(ARRANGE_INFO &info, PageOutput &, PrintManager &, bool)
{
    // Always succeeds: the cursor moves below everything placed so far.
    info.clearRows();
    return true;
}

bool FlowSpaceItem::arrangeFlowItem(ARRANGE_INFO &info, PageOutput &, PrintManager &manager, bool force)
{
    const long h = manager.convert2PrintUnit(height);
    // Width is converted against the frame width, so relative widths scale with the frame.
    const long w = manager.convert2PrintUnit(width, info.frameWidth);
    Position box;
    if (!info.isSpaceAvailable(pos, w, h, box) && !force)
        return false;
    info.registerSpace(box);
    return true;
}

bool FlowLineItem::arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force)
{
    const long h = manager.convert2PrintUnit(thickness);
    const long w = manager.convert2PrintUnit(width, info.frameWidth);
    Position box;
    if (!info.isSpaceAvailable(pos, w, h, box) && !force)
        return false;
    info.registerSpace(box);
    // The line is drawn through the vertical middle of its box: top 100 and bottom 104 give a line
    // at 102.
    box.top = box.bottom = (box.top + box.bottom) / 2;
    page.createLine(box, color, thickness);
    return true;
}

bool FlowImageItem::arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool force)
{
    Scale w0, h0;
    // An image that cannot be read would fail in every frame: it is left out instead.
    if (!manager.getAdapter().getBackend().getImageSize(&manager, this, w0, h0) || w0.value <= 0 ||
        h0.value <= 0)
        return true;
    long w = 0;
    long h = 0;
    // When a width is given, the height keeps the image's proportions: natural size 200 by 100
    // with width 50 gives height 25. Without a width, the natural size is used.
    if (fitting == FITTING_AUTO) {
        if (width.value != 0) {
            w = manager.convert2PrintUnit(width, info.frameWidth);
            h = h0.value * w / w0.value;
        } else {
            w = w0.value;
            h = h0.value;
        }
    }
    Position box;
    if (!info.isSpaceAvailable(pos, w, h, box) && !force)
        return false;
    // A forced image is cut off at the frame bottom, so it registers no space below the frame.
    if (force && box.bottom > info.frame.bottom)
        box.bottom = info.frame.bottom;
    info.registerSpace(box);
    if (isFile)
        page.createFileImage(box, path, ALIGN_CENTER, VALIGN_MIDDLE, fitting,
                             Scale(manager.getPrintUnit(), w), Scale(manager.getPrintUnit(), h));
    return true;
}
} // namespace flow
} // namespace output
} // namespace print
