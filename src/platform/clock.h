#pragma once

#include <QDate>
#include <QDateTime>

// "Today" and "now" for the whole program; tests fix them.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime &dt); // an invalid value goes back to the system clock
};
