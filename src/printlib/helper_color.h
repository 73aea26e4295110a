/*
 * A named color that items refer to by name; without an explicit QColor it is opaque black, and
 * PrintManager::createColor registers it under its name.
 */
#pragma once

#include "printlib/elements_base.h"

#include <QColor>

namespace print
{
namespace helper
{
class Color : public elements::IndexElement
{
public:
    explicit Color(const print::string &name) : IndexElement(name), color_(0, 0, 0, 255) {}
    Color(const print::string &name, const QColor &color) : IndexElement(name), color_(color) {}

    QColor getColor() const { return color_; }

private:
    QColor color_;
};
} // namespace helper
} // namespace print
