#pragma once

#include <QString>

// The program's platform key in the versions file and its installed version, which the
// about box shows too. The version has the form "<platform> <yyyy-MM-dd>".
namespace PlatformVersion
{
inline QString platformName()
{
    return QStringLiteral("Linux");
}
inline QString versionKey()
{
    return QStringLiteral("Werkolog Linux");
}
inline QString installedVersion()
{
    return QStringLiteral("Linux 2016-01-02");
}
} // namespace PlatformVersion
