#pragma once

#include "printlib/elements_base.h"
#include "printlib/helper_position.h"

namespace print
{
namespace elements
{
// One frame of a layout; next names the frame the flow continues in on the same page.
class LayoutElement : public IndexElement, public LinkElement
{
public:
    LayoutElement(const print::string &name, const print::string &next, const helper::Position &pos)
        : IndexElement(name), LinkElement(next), position_(pos)
    {
    }

    helper::Position getPosition() const { return position_; }

private:
    helper::Position position_;
};
} // namespace elements
} // namespace print
