/*
 * now() returns the fixed time while a valid one is set, and otherwise the system clock.
 */
#include "platform/clock.h"

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &dt)
{
    g_fixed = dt;
}
