/*
 * Finds the folder holding one kind of the program's data files. It tries the build layout beside
 * the executable first, then the installed share folder, and names the build path when neither
 * exists.
 */
#include "platform/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolders::installedDataFolder()
{
    // cleanPath folds the "..", so an executable in /usr/bin gives a folder under /usr/share
    // rather than /usr/bin/../share.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/werkolog"));
}

QString ProgramFolders::folder(const QString &name)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // The report templates stand in the program's own folder, the rest one folder up.
    const QString built =
        QDir::cleanPath(name == QLatin1String("reports") ? appDir + QLatin1Char('/') + name
                                                         : appDir + QStringLiteral("/../") + name);
    if (QFileInfo(built).isDir())
        return built;
    const QString installed = installedDataFolder() + QLatin1Char('/') + name;
    if (QFileInfo(installed).isDir())
        return installed;
    // With neither folder present, the build path is returned, so error messages name one concrete
    // path.
    return built;
}
