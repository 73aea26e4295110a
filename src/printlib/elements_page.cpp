/*
 * A page keeps its fixed items in a list in creation order and draws them in that order through
 * the manager it was built with. Each create method fills a new item from its arguments, appends
 * it and returns it. The caller can then adjust the item, while the page keeps ownership and frees
 * each item with delete_this. Texts and images raise the content counter; lines do not.
 */
#include "printlib/elements_page.h"

namespace print
{
namespace elements
{
using namespace output::fixed;

Page::Page(const print::string &name, PrintManager &manager) : IndexElement(name), OutputItem(manager)
{
}

Page::~Page()
{
    for (FixedItemBase *item : items_)
        item->delete_this();
}

// The index is not used, since a Page reports exactly one page.
bool Page::drawPage(unsigned long)
{
    // A failing item does not stop the page.
    for (FixedItemBase *item : items_)
        item->drawFixedItem(getManager());
    return true;
}

FixedTextItem *Page::createText(const helper::Position &pos, const print::string &font,
                                const print::string &color, helper::flags::ALIGN align,
                                helper::flags::VALIGN valign, const print::string &content, bool useVars,
                                bool singleLine)
{
    auto *item = new FixedTextItem;
    item->position = pos;
    item->font = font;
    item->color = color;
    item->align = align;
    item->valign = valign;
    item->content = content;
    item->useVars = useVars;
    item->singleLine = singleLine;
    items_.push_back(item);
    // Counted so the flow can tell the page received content; a page holding only lines stays at
    // zero.
    ++contentItems_;
    return item;
}

FixedLineItem *Page::createLine(const helper::Position &pos, const print::string &color,
                                const helper::Scale &thickness)
{
    auto *item = new FixedLineItem;
    item->position = pos;
    item->color = color;
    item->thickness = thickness;
    items_.push_back(item);
    return item;
}

FixedImageItem *Page::createFileImage(const helper::Position &pos, const print::string &path,
                                      helper::flags::ALIGN align, helper::flags::VALIGN valign,
                                      helper::flags::FITTING fitting, const helper::Scale &width,
                                      const helper::Scale &height)
{
    auto *item = new FixedImageItem;
    item->position = pos;
    // Only file images are built here: isFile is set and path names the file to load.
    item->isFile = true;
    item->path = path;
    item->align = align;
    item->valign = valign;
    item->fitting = fitting;
    item->width = width;
    item->height = height;
    items_.push_back(item);
    ++contentItems_;
    return item;
}
} // namespace elements
} // namespace print
