/*
 * Describes the drawable items of a fixed page. Common classes hold the text, line and image data,
 * and each final Fixed class adds a position, alignment or sizing, and sends drawing through
 * drawFixedItem. The base destructor is protected, so owners release an item through delete_this,
 * which deletes it as its concrete type.
 */
#pragma once

#include "printlib/helper_position.h"
#include "printlib/print_string.h"

namespace print
{
class PrintManager;

namespace output
{
namespace common
{
class TextItem
{
public:
    print::string font;
    print::string color;
    print::string content;
};

class LineItem
{
public:
    print::string color;
    helper::Scale thickness;
};

class ImageItem
{
public:
    bool isFile = false;
    long reserved64 = 0;
    int reserved32 = 0;
    print::string path;
};
} // namespace common

namespace fixed
{
class FixedItemBase
{
public:
    // Each override is just delete this, which runs the protected virtual destructor from inside
    // the class.
    virtual void delete_this() = 0;
    virtual bool drawFixedItem(PrintManager &manager) = 0;

    helper::Position position;

protected:
    virtual ~FixedItemBase() = default;
};

class FixedTextItem final : public common::TextItem, public FixedItemBase
{
public:
    void delete_this() override { delete this; }
    bool drawFixedItem(PrintManager &manager) override;

    // By default the text sits at the top left of its position, with useVars and singleLine off.
    helper::flags::ALIGN align = helper::flags::ALIGN_LEFT;
    helper::flags::VALIGN valign = helper::flags::VALIGN_TOP;
    bool useVars = false;
    bool singleLine = false;
};

class FixedLineItem final : public common::LineItem, public FixedItemBase
{
public:
    void delete_this() override { delete this; }
    bool drawFixedItem(PrintManager &manager) override;
};

class FixedImageItem final : public common::ImageItem, public FixedItemBase
{
public:
    void delete_this() override { delete this; }
    bool drawFixedItem(PrintManager &manager) override;

    helper::flags::ALIGN align = helper::flags::ALIGN_LEFT;
    helper::flags::VALIGN valign = helper::flags::VALIGN_TOP;
    helper::flags::FITTING fitting = helper::flags::FITTING_AUTO;
    helper::Scale width;
    helper::Scale height;
};
} // namespace fixed
} // namespace output
} // namespace print
