/*
 * Layout owns the frames it creates. Each frame goes into a map keyed by name, or into a side list
 * when that name is already taken. The destructor deletes the map's entries, and the side list
 * frees its own.
 */
#include "printlib/elements_layout.h"

namespace print
{
namespace elements
{
// This form leaves the page and start element names empty.
Layout::Layout(const print::string &name, const print::string &next) : IndexElement(name), LinkElement(next)
{
}

Layout::Layout(const print::string &name, const print::string &next, const print::string &page,
               const print::string &startelement)
    : IndexElement(name), LinkElement(next), page_(page), startelement_(startelement)
{
}

Layout::~Layout()
{
    for (auto &entry : frames_)
        delete entry.second;
}

LayoutElement *Layout::createElement(const print::string &name, const print::string &next,
                                     const helper::Position &pos)
{
    auto *frame = new LayoutElement(name, next, pos);
    // On a duplicate name the first frame keeps the slot; the new frame is still returned for the
    // caller to use, but getElement never finds it.
    if (!frames_.emplace(name, frame).second)
        unregistered_.emplace_back(frame);
    return frame;
}

LayoutElement *Layout::getElement(const print::string &name) const
{
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}
} // namespace elements
} // namespace print
