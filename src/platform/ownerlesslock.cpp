#include "platform/ownerlesslock.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool OwnerlessLock::remove(QLockFile &lock)
{
    if (lock.getLockInfo(nullptr, nullptr, nullptr))
        return false;
    // A program that made the file this very moment writes its owner now.
    QThread::msleep(100);
    // removeStaleLockFile respects the native lock a live owner holds.
    return !lock.getLockInfo(nullptr, nullptr, nullptr) && lock.removeStaleLockFile();
}

bool OwnerlessLock::removeFile(const QString &lockPath)
{
    if (!QFileInfo::exists(lockPath))
        return false;
    QLockFile lock(lockPath);
    return remove(lock);
}

bool OwnerlessLock::heldNatively(const QString &lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
