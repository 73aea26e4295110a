#pragma once

#include "document/lifecycle/settingsbackupfiles.h"

#include <QString>

#include <functional>

class QWidget;

// The automatic settings backup written after every save: the settings-exchange file in
// the user's data folder, kept in twelve generations "WKB-Settings.01.sxf" (newest) to
// "WKB-Settings.12.sxf".
class KQRSettingsBackup
{
public:
    static constexpr int Generations = SettingsBackupFiles::Generations;

    // The per-user application data folder that holds the generations.
    static QString folder();
    // "WKB-Settings.NN.sxf" for generation 1 to 12.
    static QString fileName(int generation);
    static QString filePath(const QString &folder, int generation);

    using Writer = std::function<bool(const QString &path)>;

    // Writes a new newest generation with the writer (the settings-exchange writer by
    // default) and moves the older ones up by one, dropping the twelfth. The new file is
    // written first: when that fails the existing generations stay untouched and the
    // result is false. A folder that cannot be made is reported (without parent).
    static bool save(const Writer &writer = Writer());
    static bool save(const QString &folder, const Writer &writer);
};
