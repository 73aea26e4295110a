#pragma once

#include <QString>

// Whether a document written with the given format version is too new for this program:
// only the first two numbers count, and only when all of them are plain numbers.
class FileVersionRule
{
public:
    static bool isNewer(const QString &fileVersion, const QString &currentVersion);
};
