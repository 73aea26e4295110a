#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// Reads and writes one key of the application's settings store.
class CWkSettings : private QSettings
{
public:
    CWkSettings() = default;
    bool save(const QString &key, const QVariant &value);
    // value becomes invalid first; false when the key does not exist or the store reports an error.
    bool read(const QString &key, QVariant &value);
};
