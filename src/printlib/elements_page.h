/*
 * Declares a one-page output element that owns fixed texts, lines and file images and draws them
 * all. It is created through PrintManager::createPage, which stores it by name and frees it with
 * delete_this. Its content counter lets flow code check whether anything other than lines was
 * placed on it.
 */
#pragma once

#include "printlib/elements_base.h"
#include "printlib/output_base.h"
#include "printlib/output_items.h"

#include <list>

namespace print
{
namespace elements
{
class Page : public IndexElement, public output::OutputItem
{
public:
    Page(const print::string &name, PrintManager &manager);
    ~Page() override;

    bool prepareOutput() override { return true; }
    // Frees the page as its full type when the owner holds it through a base; PrintManager's
    // destructor uses this for its page registry.
    void delete_this() override { delete this; }
    unsigned long getPageCount() override { return 1; }
    bool drawPage(unsigned long page) override;

    output::fixed::FixedTextItem *createText(const helper::Position &pos, const print::string &font,
                                             const print::string &color, helper::flags::ALIGN align,
                                             helper::flags::VALIGN valign, const print::string &content,
                                             bool useVars, bool singleLine);
    output::fixed::FixedLineItem *createLine(const helper::Position &pos, const print::string &color,
                                             const helper::Scale &thickness);
    output::fixed::FixedImageItem *createFileImage(const helper::Position &pos, const print::string &path,
                                                   helper::flags::ALIGN align, helper::flags::VALIGN valign,
                                                   helper::flags::FITTING fitting, const helper::Scale &width,
                                                   const helper::Scale &height);

    // The page still owns these items, so pointers taken from the list are valid only while the
    // page exists.
    const std::list<output::fixed::FixedItemBase *> &fixedItems() const { return items_; }
    // Texts and images added so far, and items a table placed in its cells: how the flow
    // tells a page that received content.
    unsigned long contentItemCount() const { return contentItems_; }
    void countPlacedItem() { ++contentItems_; }

private:
    std::list<output::fixed::FixedItemBase *> items_;
    unsigned long contentItems_ = 0;
};
} // namespace elements
} // namespace print
