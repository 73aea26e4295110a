#include "document/lifecycle/workingcopylock.h"

#include "document/lifecycle/durablefile.h"
#include "platform/ownerlesslock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/statfs.h>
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

// The owner as QLockFile writes it (pid, program, host, machine and boot), so every version of
// the program, and Qt's own test for a dead owner, read our lock file as theirs. Empty where
// the program's name cannot be found as Qt finds it.
QByteArray ownerText()
{
    static const QByteArray text = []() -> QByteArray {
        char exe[4096];
        const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
        if (length <= 0 || length >= ssize_t(sizeof exe))
            return QByteArray();
        QByteArray program(exe, int(length));
        static const QByteArray deleted(" (deleted)");
        if (program.endsWith(deleted))
            program.chop(deleted.size());
        const QString name = QFileInfo(QFile::decodeName(program)).fileName();
        return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + name.toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
               QSysInfo::bootUniqueId() + '\n';
    }();
    return text;
}

// Every process that reads a lock file in this folder runs on this computer and sees what we
// wrote at once; on a network share another computer sees the owner only once it is flushed.
bool onLocalDisk(const QByteArray &folder)
{
    struct statfs fs;
    if (::statfs(folder.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// Takes the lock as QLockFile does (a new file, its native locks, the owner written into it)
// but without flushing the owner to disk on a local disk: the native lock and the file's
// existence keep others out, and after a power cut the owner is gone with the boot, whatever
// the file holds. The handle, or -1 where QLockFile is to decide (a file there already).
int quickLock(const QString &lockPath)
{
    const QByteArray owner = ownerText();
    const QByteArray name = QFile::encodeName(lockPath);
    if (owner.isEmpty() || !onLocalDisk(QFile::encodeName(QFileInfo(lockPath).absolutePath())))
        return -1;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
    qint64 written = 0;
    while (ok && written < owner.size()) {
        const ssize_t n = ::write(fd, owner.constData() + written, size_t(owner.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += n;
    }
    if (!ok) {
        ::unlink(name.constData());
        ::close(fd);
        return -1;
    }
    return fd;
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
    m_handle = quickLock(lockFilePath(workingCopyPath));
    if (m_handle >= 0) {
        m_path = workingCopyPath;
        m_handlePath = lockFilePath(workingCopyPath);
        return Acquired;
    }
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
    m_error = DurableFile::errorText(EACCES);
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
    if (m_handle >= 0) {
        // Removed while its native lock still keeps others from taking it for a dead owner's.
        ::unlink(QFile::encodeName(m_handlePath).constData());
        ::close(m_handle);
    }
    m_handle = -1;
    m_handlePath.clear();
    m_path.clear();
}

void WorkingCopyLock::swap(WorkingCopyLock &other)
{
    std::swap(m_path, other.m_path);
    std::swap(m_lock, other.m_lock);
    std::swap(m_handle, other.m_handle);
    std::swap(m_handlePath, other.m_handlePath);
}

bool WorkingCopyLock::isLocked() const
{
    return m_handle >= 0 || (m_lock && m_lock->isLocked());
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

bool WorkingCopyLock::isInUse(const QString &path)
{
    // Only a working copy's lock file: another file named "*.lock" may be anything.
    static const QString lockSuffix = QStringLiteral(".lock");
    static const QString copyLockSuffix = QStringLiteral(".workingcopy") + lockSuffix;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &name : {path, canonical}) {
        if (name.isEmpty())
            continue;
        if (isHeld(name) || (name.endsWith(copyLockSuffix) && isHeld(name.chopped(lockSuffix.size()))))
            return true;
    }
    return false;
}
