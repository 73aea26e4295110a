#include "document/lifecycle/settingsbackupfiles.h"

#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const QString TemporaryName = QStringLiteral(".WKB-Settings.new.sxf");

// An advisory lock on the folder while a run writes there. The system drops it with the
// process, so a free lock means that nobody is writing and a temporary file is a leftover.
class FolderLock
{
public:
    FolderLock(const QString &folder, bool wait)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The temporary file and what the exporter's own atomic write may have left of it.
void removeTemporaries(const QString &folder)
{
    QDir dir(folder);
    const QStringList names =
        dir.entryList({TemporaryName, TemporaryName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        dir.remove(name);
}
} // namespace

QString SettingsBackupFiles::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SettingsBackupFiles::fileName(int generation)
{
    return QStringLiteral("WKB-Settings.%1.sxf").arg(generation, 2, 10, QLatin1Char('0'));
}

QString SettingsBackupFiles::filePath(const QString &folder, int generation)
{
    return QDir(folder).filePath(fileName(generation));
}

bool SettingsBackupFiles::write(const QString &folder, const Writer &writer)
{
    return makeFolder(folder) && writeInto(folder, writer);
}

bool SettingsBackupFiles::makeFolder(const QString &folder)
{
    if (QDir().mkpath(folder))
        return true;
    Prompter::critical(nullptr, tr("Fehler"),
                       tr("Ordner %1 \nzum Speichern der Einstellungen konnte nicht angelegt werden!")
                           .arg(QDir::toNativeSeparators(folder)));
    return false;
}

bool SettingsBackupFiles::writeInto(const QString &folder, const Writer &writer)
{
    // Another copy of the program saving at the same moment waits for this one.
    const FolderLock lock(folder, true);
    const QString fresh = QDir(folder).filePath(TemporaryName);
    removeTemporaries(folder);
    if (!writer || !writer(fresh) || !QFile::exists(fresh)) {
        QFile::remove(fresh);
        return false;
    }
    QFile::remove(filePath(folder, Generations));
    for (int generation = Generations - 1; generation >= 1; --generation)
        QFile::rename(filePath(folder, generation), filePath(folder, generation + 1));
    if (QFile::rename(fresh, filePath(folder, 1)))
        return true;
    QFile::remove(fresh);
    return false;
}

void SettingsBackupFiles::removeLeftovers(const QString &folder)
{
    const FolderLock lock(folder, false);
    if (lock.isLocked())
        removeTemporaries(folder);
}
