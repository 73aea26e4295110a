#include "document/lifecycle/workingcopylock.h"

#include <QLockFile>

namespace
{
std::unique_ptr<QLockFile> makeLock(const QString &workingCopyPath)
{
    auto lock = std::make_unique<QLockFile>(WorkingCopyLock::lockFilePath(workingCopyPath));
    // Only a dead owner makes a lock stale; a document may stay open for days.
    lock->setStaleLockTime(0);
    return lock;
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
    auto lock = makeLock(workingCopyPath);
    if (lock->tryLock(0)) {
        m_path = workingCopyPath;
        m_lock = std::move(lock);
        return Acquired;
    }
    return lock->error() == QLockFile::LockFailedError ? HeldByOtherProcess : Error;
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
