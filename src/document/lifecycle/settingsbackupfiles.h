#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

// The settings-exchange files kept after every save: twelve generations
// "WKB-Settings.01.sxf" (newest) to "WKB-Settings.12.sxf" in the program's data folder. A new
// one is written under a temporary name first, so a failed export never pushes the oldest
// good generation out.
class SettingsBackupFiles
{
    Q_DECLARE_TR_FUNCTIONS(KQRDocument)
public:
    static constexpr int Generations = 12;
    using Writer = std::function<bool(const QString &path)>;

    // The per-user data folder that holds the generations.
    static QString folder();
    static QString fileName(int generation);
    static QString filePath(const QString &folder, int generation);

    // Writes a new newest generation with writer and moves the older ones up by one. False
    // when nothing new was written (the generations stay as they were); a folder that cannot
    // be made is reported.
    static bool write(const QString &folder, const Writer &writer);
    // The two halves of write: the folder, made or reported on the window's thread, and the
    // files, written on any thread.
    static bool makeFolder(const QString &folder);
    static bool writeInto(const QString &folder, const Writer &writer);
    // Removes what a run killed while writing left under the temporary name; never what a
    // running copy of the program is writing now.
    static void removeLeftovers(const QString &folder);
};
