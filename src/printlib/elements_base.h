/*
 * Two bases for named elements. IndexElement holds a name that cannot change, and PrintManager and
 * Layout use it as the registry key. LinkElement holds the name of the element that follows. Both
 * have virtual destructors, so owners can free derived objects through either base.
 */
#pragma once

#include "printlib/print_string.h"

namespace print
{
namespace elements
{
class IndexElement
{
public:
    explicit IndexElement(const print::string &name) : name_(name) {}
    virtual ~IndexElement() = default;
    print::string getIndexName() const { return name_; }

private:
    const print::string name_;
};

class LinkElement
{
public:
    explicit LinkElement(const print::string &next) : next_(next) {}
    virtual ~LinkElement() = default;
    print::string getLinkNext() const { return next_; }

private:
    const print::string next_;
};
} // namespace elements
} // namespace print
