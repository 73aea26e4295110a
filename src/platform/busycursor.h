#pragma once

// The application-wide wait cursor. set() does not stack a second wait cursor on top
// of one that is already showing; every set() is paired with one restore().
class BusyCursor
{
public:
    static void set();
    static void restore();
};

// Scoped wait cursor: shown for the lifetime of the object, on every way out.
class KQROverrideCursor
{
public:
    KQROverrideCursor() { BusyCursor::set(); }
    ~KQROverrideCursor() { BusyCursor::restore(); }
    KQROverrideCursor(const KQROverrideCursor &) = delete;
    KQROverrideCursor &operator=(const KQROverrideCursor &) = delete;
};
