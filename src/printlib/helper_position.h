#pragma once

namespace print
{
namespace helper
{
namespace flags
{
// Of a fixed type: a form's script may pass any number, and what is unknown places nothing.
enum ALIGN : int { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
enum VALIGN : int { VALIGN_TOP = 0, VALIGN_MIDDLE = 1, VALIGN_BOTTOM = 2 };
enum FITTING : int { FITTING_AUTO = 0, FITTING_MANUAL = 1 };
enum UNIT {
    UNIT_PIXEL = 0,
    UNIT_POINT = 1,
    UNIT_CENTIMETRE = 2,
    UNIT_MILLIMETRE = 3,
    UNIT_LOMETRIC = 4,
    UNIT_HIMETRIC = 5,
    UNIT_PERCENT = 6,
    UNIT_UNDEFINED = 7
};
enum POSITION_FLAGS { POSITION_LEFT = 0, POSITION_CENTER = 1, POSITION_RIGHT = 2 };
} // namespace flags

class Scale
{
public:
    Scale() = default;
    Scale(long value) : value(value) {}
    Scale(flags::UNIT unit, long value) : unit(unit), value(value) {}
    Scale(const Scale &) = default;
    Scale &operator=(const Scale &) = default;
    virtual ~Scale() = default;

    // A percent resolves against the reference; any other unit keeps its value.
    long getAbsolutScale(long reference) const
    {
        return unit == flags::UNIT_PERCENT ? reference * value / 100 : value;
    }

    flags::UNIT unit = flags::UNIT_UNDEFINED;
    long value = 0;
};

class Position
{
public:
    Position() = default;
    Position(long left, long bottom, long right, long top)
        : left(left), bottom(bottom), right(right), top(top)
    {
    }
    Position(flags::UNIT unit, long left, long bottom, long right, long top)
        : unit(unit), left(left), bottom(bottom), right(right), top(top)
    {
    }
    Position(const Position &) = default;
    Position &operator=(const Position &) = default;
    virtual ~Position() = default;

    long width() const { return right - left; }
    long height() const { return bottom - top; }

    flags::UNIT unit = flags::UNIT_UNDEFINED;
    long left = 0;
    long bottom = 0;
    long right = 0;
    long top = 0;
};
} // namespace helper
} // namespace print
