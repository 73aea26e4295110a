/*
 * Makes uniquely named temporary files and one temporary directory in the application's temp
 * folder, named wkb_temp, then seconds since boot, then a random number, plus an optional suffix
 * for files. A name is taken only when this call creates the file or directory new, so one already
 * there is never reused; after 1000 clashes, or without a temp folder, the result is empty.
 */
#include "document/kqrdocument.h"
#include "platform/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <ctime>
#include <limits>

namespace
{
qint64 secondsSinceBoot()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return ts.tv_sec;
    // Without the boot clock, names still differ by their random part.
    return 0;
}

QString candidate(const QString &folder, const QString &suffix)
{
    QString name = QStringLiteral("wkb_temp.%1.%2")
                       .arg(secondsSinceBoot())
                       .arg(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max()));
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return folder + QLatin1Char('/') + name;
}

constexpr int MaxAttempts = 1000;
} // namespace

QString KQRDocument::findFreeTempFile(const QString &suffix)
{
    const QString folder = TempFolder::path();
    if (folder.isEmpty())
        return QString();
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const QString path = candidate(folder, suffix);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
    }
    return QString();
}

QString KQRDocument::getFreeTempFile(const QString &suffix)
{
    const QString path = findFreeTempFile(suffix);
    if (!path.isEmpty())
        temp_files.append(path);
    return path;
}

QString KQRDocument::getTempDirectory() const
{
    // Made once, at the first request while the document is valid; later calls return the same
    // path.
    if (temp_directory.isEmpty() && state_valid)
        temp_directory = createTempDirectory();
    return temp_directory;
}

QString KQRDocument::createTempDirectory()
{
    const QString folder = TempFolder::path();
    if (folder.isEmpty())
        return QString();
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const QString path = candidate(folder, QString());
        if (QDir().mkdir(path))
            return path;
    }
    return QString();
}
