/*
 * Compares dotted version texts by their first two numbers. Any text that is empty, has fewer than
 * two parts or is not numeric counts as not newer, so such a file is not refused.
 */
#include "document/lifecycle/fileversionrule.h"

#include <QStringList>

bool FileVersionRule::isNewer(const QString &fileVersion, const QString &currentVersion)
{
    if (fileVersion.isEmpty())
        return false;
    const QStringList file = fileVersion.split(QLatin1Char('.'));
    const QStringList current = currentVersion.split(QLatin1Char('.'));
    if (file.size() < 2 || current.size() < 2)
        return false;
    bool ok[4];
    const int fileMajor = file.at(0).toInt(&ok[0], 10);
    const int fileMinor = file.at(1).toInt(&ok[1], 10);
    const int major = current.at(0).toInt(&ok[2], 10);
    const int minor = current.at(1).toInt(&ok[3], 10);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return false;
    // "3.10" against "3.9": the majors are equal and 10 > 9, so it is newer.
    return fileMajor > major || (fileMajor == major && fileMinor > minor);
}
