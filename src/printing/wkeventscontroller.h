#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QVector>

class WkEvent;

// The process-wide event bus between the report list, the report editor, the table
// views and the main window. Receivers register for event types; send_event posts one
// WkEvent per registered receiver, so every reaction runs later in the event loop.
class WkEventsController : public QObject
{
    Q_OBJECT
public:
    enum EventType {
        SelectReportRow = 1001,   // row of the report list
        CurrentRowChanged = 1002, // current row, previous row, the view (QObject *)
        SetCurrentRow = 1003,     // row to make current in every table view
        DisableEditors = 1006,    // flag
        SaveMetrics = 1007,       // id of the report being left
        RestoreMetrics = 1008,    // id of the report now selected
    };

    static WkEventsController *instance();

    // False (and nothing changes) when the receiver is already registered for the type.
    bool append(QObject *receiver, int type);
    void remove(QObject *receiver);
    bool exists(QObject *receiver, int type) const;

    void send_event(int type);
    void send_event(int type, const QVariant &v1);
    void send_event(int type, const QVariant &v1, const QVariant &v2);
    void send_event(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3);
    void send_event(int type, const QVariant &v1, const QVariant &v2, const QVariant &v3, const QVariant &v4);

    // Whether no event of the same type was sent through the bus after this one. Events carry absolute rows
    // and arrive later; a row selection overtaken by a newer one must not be applied, or a
    // view pulls the others back to a report the user has already left.
    bool isLatest(const WkEvent *event) const;

private:
    explicit WkEventsController(QObject *parent);
    void post(int type, const QVector<QVariant> &values);
    void forget(QObject *receiver);

    QMap<int, QSet<QObject *>> receivers;
    quint64 sends = 0;
    QMap<int, quint64> lastSend;
};
