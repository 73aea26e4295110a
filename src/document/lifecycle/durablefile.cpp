/*
 * Puts files in place so that a target always holds a whole file. copyToTemporary copies a source
 * into a hidden temporary beside the target named from temporaryPrefix, checks its length against
 * the source, optionally flushes it, gives it the target's permissions and leaves it locked until
 * closed; replace then renames it over the target and syncs the folder. removeLeftovers deletes
 * temporaries of that name pattern that no live process holds locked. linkOrCopyReplacing gives a
 * file a second name, or a flushed copy where links are refused, and copyRange does the byte
 * copying for all of them.
 */
#include "document/lifecycle/durablefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Copies the bytes of fdIn from offset on, up to length of them (all with a negative length),
// to the same places of fdOut; the kernel copies without a detour through us where it can.
// Neither handle's own offset is used, so shared handles may be given.
bool copyRange(int fdIn, int fdOut, loff_t offset, qint64 length, int *err)
{
    // A negative length means up to the end of the file: offset 4096 with length 8192 gives end
    // 12288.
    const loff_t end = length < 0 ? std::numeric_limits<loff_t>::max() : offset + length;
    for (;;) {
        if (offset >= end)
            return true;
        // The kernel advances offset and to separately; to starts each round at offset, so each
        // byte lands at the same place in fdOut. Chunks are at most 1 GiB.
        loff_t to = offset;
        const ssize_t n =
            ::copy_file_range(fdIn, &offset, fdOut, &to, size_t(std::min<loff_t>(end - offset, 1 << 30)), 0);
        // Zero bytes copied means the source has ended.
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These errors say the call cannot work for this pair of files, such as across file
        // systems; any other error is a real failure.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            *err = errno;
            return false;
        }
        break; // not supported here: plain reads and writes from where it stopped
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (offset >= end)
            return true;
        // pread and pwrite take explicit positions, so both handles' own offsets stay untouched
        // here too.
        const ssize_t r =
            ::pread(fdIn, buffer.data(), size_t(std::min<loff_t>(end - offset, buffer.size())), offset);
        if (r == 0)
            return true;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        // at keeps where this block belongs while offset already points at the next read.
        const loff_t at = offset;
        offset += r;
        ssize_t done = 0;
        // pwrite may write less than asked: after 600000 of 1048576 bytes, the next call writes
        // the remaining 448576 at at + 600000.
        while (done < r) {
            const ssize_t w = ::pwrite(fdOut, buffer.constData() + done, size_t(r - done), at + done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                *err = errno;
                return false;
            }
            done += w;
        }
    }
}

mode_t currentUmask()
{
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

namespace
{
QString temporaryPrefix(const QString &target)
{
    const QFileInfo info(target);
    // For "/a/diary.kqr" this gives ".diary.kqr.save-"; the leading dot hides it, and
    // removeLeftovers matches names by it.
    return QLatin1Char('.') + info.fileName() + QStringLiteral(".save-");
}
} // namespace

QString DurableFile::errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool DurableFile::copyBytes(int sourceHandle, int targetHandle, qint64 from, qint64 length, QString *error)
{
    int err = 0;
    if (copyRange(sourceHandle, targetHandle, loff_t(from), length, &err))
        return true;
    *error = errorText(err);
    return false;
}

QString DurableFile::copyToTemporary(const QString &source, const QString &target, QString *error, bool flush)
{
    const int fdIn = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (fdIn < 0) {
        *error = errorText(errno);
        return QString();
    }
    const QString temp = copyToTemporary(fdIn, target, error, flush);
    ::close(fdIn);
    return temp;
}

QString DurableFile::copyToTemporary(int sourceHandle, const QString &target, QString *error, bool flush)
{
    const QString targetFolder = QFileInfo(target).absolutePath();
    // The temporary sits in the target's folder, so the later rename stays on one file system and
    // replaces the target at once.
    QTemporaryFile temp(targetFolder + QLatin1Char('/') + temporaryPrefix(target) +
                        QStringLiteral("XXXXXX.tmp"));
    // Every early return below removes the partial copy.
    temp.setAutoRemove(true);
    if (!temp.open()) {
        *error = temp.errorString();
        return QString();
    }
    // Marks the copy as in use, so an open of the document elsewhere leaves it alone.
    ::flock(temp.handle(), LOCK_EX | LOCK_NB);
    int err = 0;
    // The copy starts at offset 0, whatever position the source handle has.
    bool ok = copyRange(sourceHandle, temp.handle(), 0, -1, &err);
    // What was written is all there is: a source that changed its length while it was copied
    // gives no copy.
    struct stat in;
    struct stat out;
    if (ok &&
        (::fstat(sourceHandle, &in) != 0 || ::fstat(temp.handle(), &out) != 0 || in.st_size != out.st_size)) {
        err = EIO;
        ok = false;
    }
    // With flush, the bytes are on disk before a rename can make them the document.
    if (ok && flush && ::fsync(temp.handle()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        *error = errorText(err);
        return QString();
    }
    // The copy takes the target's permission bits, or those a new file gets: 0666 with umask 022
    // gives 0644.
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        ::fchmod(temp.handle(), st.st_mode & 07777);
    else
        ::fchmod(temp.handle(), 0666 & ~currentUmask());
    // From here the file belongs to the caller; closing it no longer removes it.
    temp.setAutoRemove(false);
    temp.close();
    return temp.fileName();
}

void DurableFile::removeLeftovers(const QString &target)
{
    removeLeftovers(QStringList{target});
}

void DurableFile::removeLeftovers(const QStringList &targets)
{
    // The prefixes of each folder, listed once: an open asks for three names at every start.
    QMap<QString, QList<QByteArray>> prefixes;
    for (const QString &target : targets) {
        const QFileInfo info(target);
        prefixes[info.absolutePath()] << QFile::encodeName(temporaryPrefix(target));
    }
    static const QByteArray suffix(".tmp");
    // Six characters match the XXXXXX of the template: prefix ".diary.kqr.save-" (16 characters)
    // gives names 26 characters long.
    constexpr int RandomPart = 6;
    for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it) {
        const QByteArray folder = QFile::encodeName(it.key());
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        // Names are collected first and removed after closedir, so the folder is not changed while
        // it is listed.
        QList<QByteArray> found;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (!name.endsWith(suffix))
                continue;
            for (const QByteArray &prefix : *it) {
                if (name.size() == prefix.size() + RandomPart + suffix.size() && name.startsWith(prefix)) {
                    found << name;
                    break;
                }
            }
        }
        ::closedir(dir);
        for (const QByteArray &name : qAsConst(found)) {
            const QByteArray file = folder + '/' + name;
            struct stat st;
            // lstat keeps symbolic links and other non-regular entries from being followed or
            // removed.
            if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            // A copy a live process is still writing is not a leftover.
            const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
            // A lock refused means another process holds the copy; the lock taken here is kept
            // until after the unlink.
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
            ::unlink(file.constData());
            if (fd >= 0)
                ::close(fd);
        }
    }
}

QString DurableFile::freeTemporaryName(const QString &target)
{
    const QString stem = QFileInfo(target).absolutePath() + QLatin1Char('/') + temporaryPrefix(target);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 100 random names of six characters from 62; an empty name when each one tried exists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = stem;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        name += QStringLiteral(".tmp");
        if (!QFileInfo::exists(name))
            return name;
    }
    return QString();
}

bool DurableFile::replace(const QString &temporary, const QString &target, QString *error, bool flush)
{
    // rename replaces an existing target in one step, so the target never holds part of a file.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = errorText(errno);
        return false;
    }
    // Syncing the folder makes the rename itself survive a crash.
    if (flush)
        syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool DurableFile::linkOrCopyReplacing(const QString &from, const QString &to, QString *error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    // Where `to` is free, the link takes its name at once; otherwise it is made under a free
    // name and renamed over `to`, so there is never a moment without `to`.
    struct stat st;
    // lstat counts a symbolic link at `to` as taken, so the link itself is replaced, not its
    // target.
    const bool taken = ::lstat(dst.constData(), &st) == 0;
    const QString temp = taken ? freeTemporaryName(to) : to;
    if (temp.isEmpty()) {
        *error = errorText(EEXIST);
        return false;
    }
    const QByteArray name = QFile::encodeName(temp);
    if (::link(src.constData(), name.constData()) != 0) {
        // These errors mean this file system or this pair of paths takes no hard link; only then a
        // copy is tried.
        if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP) {
            *error = errorText(errno);
            return false;
        }
        // No links here: a flushed copy instead.
        const QString copy = copyToTemporary(from, to, error);
        if (copy.isEmpty())
            return false;
        // The copy is renamed straight over `to`, whether or not a file was there.
        if (::rename(QFile::encodeName(copy).constData(), dst.constData()) != 0) {
            *error = errorText(errno);
            QFile::remove(copy);
            return false;
        }
        return true;
    }
    // Where `to` was free, the link already carries its name and nothing is renamed.
    if (taken && ::rename(name.constData(), dst.constData()) != 0) {
        *error = errorText(errno);
        ::unlink(name.constData());
        return false;
    }
    return true;
}

void DurableFile::syncFolder(const QString &folder)
{
    // Opening a folder that cannot be opened is skipped silently; the sync is then not done.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString DurableFile::writeRefusal(const QString &path)
{
    // Empty when writable, otherwise the system's reason, such as permission denied.
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return QString();
    return errorText(errno);
}

int DurableFile::longestDocumentName(const QString &folder)
{
    // ".<name>.workingcopy.save-XXXXXX.tmp"
    constexpr int LongestAddedName = 29;
    // pathconf gives -1 where it knows no limit; 255 is used then, leaving 226 characters for a
    // document name.
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return int(max > 0 ? max : 255) - LongestAddedName;
}
