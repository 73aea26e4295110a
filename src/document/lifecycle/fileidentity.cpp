/*
 * Reads a file's state with stat: of fills an identity only for a regular file it can stat, and
 * sameState compares two stat results, including the change time that the identity leaves out.
 */
#include "document/lifecycle/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

bool FileIdentity::sameState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity identity;
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}
