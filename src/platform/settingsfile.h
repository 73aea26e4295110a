#pragma once

#include "platform/tempfolder.h"

#include <QFile>
#include <QSettings>

namespace SettingsFile
{
// A value read back from the file is the one meant; an empty list is written as no value.
inline bool readAsWritten(const QVariant &read, const QVariant &meant)
{
    if (!read.isValid())
        return !meant.isValid() || (meant.type() == QVariant::StringList && meant.toStringList().isEmpty()) ||
               (meant.type() == QVariant::List && meant.toList().isEmpty());
    return read == meant;
}

// Writes settings to their file and tells whether the file holds them whole. Qt's settings put
// a file in place whose last buffered bytes the disk refused and report no error; read back
// apart from the settings' own cache (which holds what was meant), a cut file lacks keys or ends
// in a cut value.
inline bool syncedWhole(QSettings &settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    const QString copyPath = TempFolder::createFile(QStringLiteral("settings-"), QStringLiteral(".conf"));
    QFile file(settings.fileName());
    QFile copy(copyPath);
    bool whole = !copyPath.isEmpty() && file.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    if (whole) {
        const QByteArray bytes = file.readAll();
        whole = copy.write(bytes) == bytes.size() && copy.flush();
        copy.close();
    }
    if (whole) {
        QSettings fresh(copyPath, QSettings::IniFormat);
        fresh.beginGroup(settings.group());
        const QStringList keys = settings.allKeys();
        whole = fresh.allKeys().size() == keys.size();
        for (int i = 0; whole && i < keys.size(); ++i)
            whole = readAsWritten(fresh.value(keys.at(i)), settings.value(keys.at(i)));
    }
    if (!copyPath.isEmpty())
        QFile::remove(copyPath);
    return whole;
}
} // namespace SettingsFile
