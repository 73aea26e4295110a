#pragma once

#include <QEvent>
#include <QVariant>
#include <QVector>

// One posted event of the application event bus: a bus type (1001..1008) and up to
// four values. The Qt event queue owns and deletes it after delivery.
class WkEvent : public QEvent
{
public:
    explicit WkEvent(int type);
    WkEvent(int type, const QVariant &v1);
    WkEvent(int type, const QVariant &v1, const QVariant &v2);
    WkEvent(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3);
    WkEvent(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3, const QVariant &v4);
    WkEvent(int type, const QVector<QVariant> &values);

    // The value at index i, or an invalid variant when there is none.
    QVariant value(int i) const { return i >= 0 && i < values.size() ? values.at(i) : QVariant(); }

    QVector<QVariant> values;
    // Which send this event came from; the bus counts its sends (0: not sent through the bus).
    quint64 serial = 0;
};
