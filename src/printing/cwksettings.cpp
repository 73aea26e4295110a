/*
 * Wraps the privately inherited QSettings so each write or read reports success through status().
 */
#include "printing/cwksettings.h"

bool CWkSettings::save(const QString &key, const QVariant &value)
{
    setValue(key, value);
    return status() == QSettings::NoError;
}

bool CWkSettings::read(const QString &key, QVariant &value)
{
    value = QVariant();
    if (!contains(key))
        return false;
    value = QSettings::value(key);
    return status() == QSettings::NoError;
}
