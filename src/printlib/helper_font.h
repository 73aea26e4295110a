/*
 * A named font description, regular 10-point Arial by default, which PrintManager::createFont
 * overwrites and registers so prepareOutput can hand it to the backend.
 */
#pragma once

#include "printlib/elements_base.h"
#include "printlib/helper_position.h"

namespace print
{
namespace helper
{
class Font : public elements::IndexElement
{
public:
    explicit Font(const print::string &name) : IndexElement(name) {}

    print::string fontname = "Arial";
    Scale fontsize{flags::UNIT_POINT, 10};
    bool stylebold = false;
    bool styleitalic = false;
};
} // namespace helper
} // namespace print
