/*
 * Keeps one private temporary folder per process, created on first use and removed with its
 * contents when the static QTemporaryDir is destroyed at exit. Files and subfolders get random
 * XXXXXX names inside it. Their own auto-removal is turned off so they outlive the local objects
 * that create them.
 */
#include "platform/tempfolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {
QTemporaryDir &folder()
{
    // QTemporaryDir creates the folder with mode 0700 and an unpredictable name.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/werkolog-XXXXXX"));
    return dir;
}
} // namespace

QString TempFolder::path()
{
    // An invalid folder gives an empty path, which createFile and createDir check before building
    // anything.
    return folder().isValid() ? folder().path() : QString();
}

QString TempFolder::filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString TempFolder::createFile(const QString &prefix, const QString &suffix)
{
    if (path().isEmpty())
        return QString();
    QTemporaryFile file(filePath(prefix + QStringLiteral("XXXXXX") + suffix));
    // Turned off so the file survives this local object, which closes it on return.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

QString TempFolder::createDir(const QString &prefix)
{
    if (path().isEmpty())
        return QString();
    QTemporaryDir dir(filePath(prefix + QStringLiteral("XXXXXX")));
    if (!dir.isValid())
        return QString();
    // Turned off only after isValid, so a failed creation leaves nothing behind.
    dir.setAutoRemove(false);
    return dir.path();
}
