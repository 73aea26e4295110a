/*
 * Constructors that turn a bus type into a QEvent type and store zero to four values, or a whole
 * vector, in values. serial stays 0 until the bus stamps it.
 */
#include "printing/wkevent.h"

WkEvent::WkEvent(int type) : QEvent(QEvent::Type(type))
{
}

WkEvent::WkEvent(int type, const QVariant &v1) : QEvent(QEvent::Type(type)), values{v1}
{
}

WkEvent::WkEvent(int type, const QVariant &v1, const QVariant &v2)
    : QEvent(QEvent::Type(type)), values{v1, v2}
{
}

WkEvent::WkEvent(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3)
    : QEvent(QEvent::Type(type)), values{v1, v2, v3}
{
}

WkEvent::WkEvent(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3, const QVariant &v4)
    : QEvent(QEvent::Type(type)), values{v1, v2, v3, v4}
{
}

WkEvent::WkEvent(int type, const QVector<QVariant> &values) : QEvent(QEvent::Type(type)), values(values)
{
}
