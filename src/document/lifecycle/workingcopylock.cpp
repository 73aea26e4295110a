#include "document/lifecycle/workingcopylock.h"

#include "document/lifecycle/durablefile.h"
#include "platform/ownerlesslock.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
std::unique_ptr<QLockFile> makeLock(const QString &workingCopyPath)
{
    auto lock = std::make_unique<QLockFile>(WorkingCopyLock::lockFilePath(workingCopyPath));
    // Only a dead owner makes a lock stale; a document may stay open for days.
    lock->setStaleLockTime(0);
    return lock;
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

WorkingCopyLock::WorkingCopyLock() = default;

WorkingCopyLock::~WorkingCopyLock()
{
    unlock();
}

WorkingCopyLock::State WorkingCopyLock::lock(const QString &workingCopyPath)
{
    unlock();
    m_holder = Holder();
    m_error.clear();
    auto lock = makeLock(workingCopyPath);
    bool locked = lock->tryLock(0);
    // A start killed between making a lock file and writing its owner into it leaves a file
    // that never turns stale: the lock itself (its stale time is off), or the lock Qt takes
    // while it removes a dead owner's lock, which then keeps every start out for half a minute.
    if (!locked && lock->error() == QLockFile::LockFailedError &&
        (OwnerlessLock::remove(*lock) ||
         OwnerlessLock::removeFile(lockFilePath(workingCopyPath) + QStringLiteral(".rmlock"))))
        locked = lock->tryLock(0);
    if (locked) {
        m_path = workingCopyPath;
        m_lock = std::move(lock);
        return Acquired;
    }
    const QString lockPath = lockFilePath(workingCopyPath);
    if (lock->error() == QLockFile::LockFailedError) {
        QString host;
        QString app;
        lock->getLockInfo(&m_holder.pid, &host, &app);
        m_holder.hostName = host;
        m_holder.since = QFileInfo(lockPath).lastModified();
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            return HeldByOtherHost;
        // An empty lock file is held by a program that is just starting.
        if (processAlive(m_holder.pid) || OwnerlessLock::heldNatively(lockPath))
            return HeldByOtherProcess;
        // A dead owner's lock that could not be cleared: the folder refuses changes.
    }
    // The folder refuses new files (read-only medium or folder): nobody can work there.
    m_error = DurableFile::writeRefusal(QFileInfo(lockPath).absolutePath());
    if (!m_error.isEmpty())
        return FolderRefuses;
    m_error = QString::fromLocal8Bit(std::strerror(EACCES));
    return Error;
}

WorkingCopyLock::State WorkingCopyLock::takeOver(const QString &workingCopyPath)
{
    unlock();
    auto lock = makeLock(workingCopyPath);
    lock->removeStaleLockFile();
    return this->lock(workingCopyPath);
}

void WorkingCopyLock::unlock()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_path.clear();
}

void WorkingCopyLock::swap(WorkingCopyLock &other)
{
    std::swap(m_path, other.m_path);
    std::swap(m_lock, other.m_lock);
}

bool WorkingCopyLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

QString WorkingCopyLock::lockFilePath(const QString &workingCopyPath)
{
    return workingCopyPath + QStringLiteral(".lock");
}

bool WorkingCopyLock::isHeld(const QString &workingCopyPath)
{
    auto probe = makeLock(workingCopyPath);
    if (probe->tryLock(0)) {
        probe->unlock();
        return false;
    }
    return probe->error() == QLockFile::LockFailedError;
}
