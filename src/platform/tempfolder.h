#pragma once

#include <QString>

// The process's private temporary folder (mode 0700, removed at exit).
// Nothing of ours is created under a fixed or guessable name in the shared temp folder.
class TempFolder
{
public:
    // The folder's path; created on first use. Empty if it cannot be created.
    static QString path();
    // A path inside the folder for name (not created).
    static QString filePath(const QString &name);
    // A new, unique, empty file inside the folder, created exclusively; empty on failure.
    // The name starts with prefix and ends with suffix (give the dot yourself).
    static QString createFile(const QString &prefix, const QString &suffix = QString());
    // A new, unique, empty subfolder; empty on failure.
    static QString createDir(const QString &prefix);
};
