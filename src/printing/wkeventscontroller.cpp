/*
 * Keeps, per event type, the set of registered receivers and posts a fresh WkEvent to each of them
 * on every send. Each send increases a counter; its value is stamped on the events and remembered
 * as the latest for that type, which isLatest compares against. A receiver drops out of every set
 * when it is removed or destroyed.
 */
#include "printing/wkeventscontroller.h"

#include "printing/wkevent.h"

#include <QCoreApplication>
#include <QPointer>

namespace
{
// A QPointer turns null if the controller is deleted; instance() then creates another, parented to
// the application object.
QPointer<WkEventsController> g_instance;
}

WkEventsController::WkEventsController(QObject *parent) : QObject(parent)
{
}

WkEventsController *WkEventsController::instance()
{
    if (!g_instance)
        g_instance = new WkEventsController(QCoreApplication::instance());
    return g_instance;
}

bool WkEventsController::append(QObject *receiver, int type)
{
    if (!receiver)
        return false;
    // operator[] creates an empty set for a type not seen before.
    QSet<QObject *> &set = receivers[type];
    if (set.contains(receiver))
        return false;
    set.insert(receiver);
    // A receiver that forgets to remove itself must never get an event posted after
    // it is gone.
    connect(receiver, &QObject::destroyed, this, &WkEventsController::forget, Qt::UniqueConnection);
    return true;
}

void WkEventsController::remove(QObject *receiver)
{
    if (!receiver)
        return;
    // Removal covers every type the receiver was registered for. Disconnecting stops its later
    // destruction from calling forget again.
    forget(receiver);
    disconnect(receiver, &QObject::destroyed, this, &WkEventsController::forget);
}

void WkEventsController::forget(QObject *receiver)
{
    // Sets left empty are erased, so exists and post find no entry for that type.
    for (auto it = receivers.begin(); it != receivers.end();) {
        it->remove(receiver);
        if (it->isEmpty())
            it = receivers.erase(it);
        else
            ++it;
    }
}

bool WkEventsController::exists(QObject *receiver, int type) const
{
    const auto it = receivers.constFind(type);
    return it != receivers.constEnd() && it->contains(receiver);
}

void WkEventsController::post(int type, const QVector<QVariant> &values)
{
    // The counter advances even when nobody listens, so an unheard send still makes older events
    // of its type out of date.
    const quint64 serial = ++sends;
    lastSend[type] = serial;
    const auto it = receivers.constFind(type);
    if (it == receivers.constEnd())
        return;
    const QSet<QObject *> targets = *it;
    for (QObject *receiver : targets) {
        // Each receiver gets its own event object, all carrying the same serial.
        auto *event = new WkEvent(type, values);
        event->serial = serial;
        QCoreApplication::postEvent(receiver, event);
    }
}

bool WkEventsController::isLatest(const WkEvent *event) const
{
    // An event posted by hand, not through the bus, stands for itself.
    return event && (event->serial == 0 || event->serial == lastSend.value(int(event->type())));
}

void WkEventsController::send_event(int type)
{
    post(type, {});
}

void WkEventsController::send_event(int type, const QVariant &v1)
{
    post(type, {v1});
}

void WkEventsController::send_event(int type, const QVariant &v1, const QVariant &v2)
{
    post(type, {v1, v2});
}

void WkEventsController::send_event(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3)
{
    post(type, {v1, v2, v3});
}

void WkEventsController::send_event(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3,
                                    const QVariant &v4)
{
    post(type, {v1, v2, v3, v4});
}
