#pragma once

#include <QDateTime>
#include <QMetaType>

// The last-modified times of a synchronised document's local file and of its exchange
// copy when the two were last made equal.
struct syncTimes {
    QDateTime localSyncTime;
    QDateTime dropboxSyncTime;
};
Q_DECLARE_METATYPE(syncTimes)
