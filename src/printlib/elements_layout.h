/*
 * Declares a layout: a named set of frames tied to a page name and a start frame name, and chained
 * to the next layout by name. The layout creates and owns its frames and looks them up by name,
 * returning null for names it does not hold.
 */
#pragma once

#include "printlib/elements_layoutelement.h"

#include <map>
#include <memory>
#include <vector>

namespace print
{
namespace elements
{
class Layout : public IndexElement, public LinkElement
{
public:
    Layout(const print::string &name, const print::string &next);
    Layout(const print::string &name, const print::string &next, const print::string &page,
           const print::string &startelement);
    ~Layout() override;

    // Both names are kept as given; nothing here checks that a page or frame of that name exists.
    print::string getPage() const { return page_; }
    print::string getStartElement() const { return startelement_; }

    LayoutElement *createElement(const print::string &name, const print::string &next,
                                 const helper::Position &pos);
    LayoutElement *getElement(const print::string &name) const;

private:
    print::string page_;
    print::string startelement_;
    // The map owns its values, and ~Layout deletes them.
    std::map<print::string, LayoutElement *> frames_;
    // Frames created under a name already taken: never found, freed with the layout.
    std::vector<std::unique_ptr<LayoutElement>> unregistered_;
};
} // namespace elements
} // namespace print
