/*
 * Builds paged output by flowing a queue of items through a chain of layouts, then draws the pages
 * that result. LayoutOutput::prepareOutput starts at the named layout and follows each layout's
 * next link. Each visit creates one PageOutput and offers its frames, which are linked by their
 * own next links, to the front item until the queue is empty. An item is deleted as soon as it
 * reports itself fully placed. The pages stay owned by LayoutOutput until it is destroyed. A
 * PageOutput prepares and draws its reference page before itself.
 */
#include "printlib/output.h"

#include "printlib/elements_layout.h"
#include "printlib/output_flow.h"

#include <set>

namespace print
{
namespace output
{
PageOutput::PageOutput(PrintManager &manager, const print::string &referencePage)
    : Page(print::string(), manager), referencePage_(referencePage)
{
}

// When a reference page is named, it must be found and prepared first, and any failure there fails
// this page too.
bool PageOutput::prepareOutput()
{
    if (!referencePage_.empty()) {
        elements::Page *reference = getManager().findPage(referencePage_);
        if (!reference || !reference->prepareOutput())
            return false;
    }
    return Page::prepareOutput();
}

// The index is ignored: the reference page and this page are each drawn with index 0.
bool PageOutput::drawPage(unsigned long)
{
    if (!referencePage_.empty()) {
        elements::Page *reference = getManager().findPage(referencePage_);
        if (!reference || !reference->drawPage(0))
            return false;
    }
    return Page::drawPage(0);
}

LayoutOutput::LayoutOutput(PrintManager &manager, const print::string &layout)
    : OutputItem(manager), layout_(layout)
{
}

LayoutOutput::~LayoutOutput()
{
    for (flow::FlowItemBase *item : items_)
        item->delete_this();
    for (PageOutput *page : pages_)
        page->delete_this();
}

bool LayoutOutput::addFlowItem(flow::FlowItemBase *item)
{
    items_.push_back(item);
    return true;
}

bool LayoutOutput::prepareOutput()
{
    PrintManager &manager = getManager();
    print::string next = layout_;
    bool force = false;
    // Layouts that placed nothing while forced since something was last placed: meeting one
    // again means a whole pass over the chain placed nothing, and the flow would never end.
    std::set<print::string> idle;
    while (!items_.empty()) {
        const elements::Layout *layout = manager.findLayout(next);
        // Fails on an unknown layout name, after PageCap pages, or on meeting an idle layout
        // again. A layout becomes idle only when it placed nothing and either started forced or
        // had no frames; otherwise its failing item sets force and gets a forced try first.
        // Example: chain A to B to A with an item that fits nowhere: A fails unforced, B and then
        // A place nothing while forced, and meeting B again returns false.
        if (!layout || pages_.size() >= PageCap || idle.count(next))
            return false;
        const print::string name = next;
        const bool forcedAtStart = force;
        int frames = 0;
        next = layout->getLinkNext();
        auto *page = new PageOutput(manager, layout->getPage());
        pages_.push_back(page);
        bool progress = false;
        print::string element = layout->getStartElement();
        // A frame chain that comes back to a frame ends the page: the frame is full already.
        std::set<print::string> used;
        while (!element.empty() && !items_.empty() && used.insert(element).second) {
            const elements::LayoutElement *frame = layout->getElement(element);
            if (!frame)
                return false;
            ++frames;
            element = frame->getLinkNext();
            helper::Position rect = frame->getPosition();
            manager.convert2PrintUnit(rect);
            ARRANGE_INFO info(rect);
            while (!items_.empty()) {
                // Counting page content also catches items that drew something but still report
                // themselves unfinished.
                const unsigned long content = page->contentItemCount();
                const bool placed = items_.front()->arrangeFlowItem(info, *page, manager, force);
                progress = progress || placed || page->contentItemCount() != content;
                if (!placed) {
                    force = true;
                    break;
                }
                force = false;
                items_.front()->delete_this();
                items_.pop_front();
            }
        }
        if (!page->prepareOutput())
            return false;
        if (progress)
            idle.clear();
        else if (forcedAtStart || frames == 0)
            idle.insert(name);
    }
    return true;
}

bool LayoutOutput::drawPage(unsigned long index)
{
    return index < pages_.size() && pages_[index]->drawPage(0);
}
} // namespace output
} // namespace print
