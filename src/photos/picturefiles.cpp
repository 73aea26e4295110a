/*
 * Lists a folder's picture files for an import and opens them, keeping any name that does not
 * survive decoding and encoding back through the system's file name encoding as raw bytes.
 * inFolder reads the entries with readdir, keeps regular files (following links), sorts them by
 * their name bytes, and splits them by suffix into pictures and other names. A name whose round
 * trip gives back the same bytes becomes a path; any other name keeps its folder and name bytes.
 * OpenedPicture turns such a byte-held file into a readable path by opening it through its folder
 * and pointing at its /proc/self/fd entry, which works only while the object lives.
 */
#include "photos/picturefiles.h"

#include "document/images/kqrimageloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The suffixes of the accepted formats ("png", ...), from the loader's patterns.
bool hasPictureSuffix(const QByteArray &name)
{
    // The last dot counts, so "a.tar.png" gives the suffix "png"; a name without a dot is never a
    // picture.
    const int dot = name.lastIndexOf('.');
    if (dot < 0)
        return false;
    const QByteArray suffix = name.mid(dot + 1).toLower();
    for (const QString &pattern : KQRImageLoader::fileNamePatterns()) {
        // mid(2) drops the first two characters of each pattern, so a pattern "*.png" compares as
        // "png"; the suffix was lowered, so "IMG.PNG" matches too.
        if (pattern.mid(2).toLatin1() == suffix)
            return true;
    }
    return false;
}

// A name that is no text in the system's encoding was most likely written on Windows.
QString readableName(const QByteArray &raw)
{
    QTextCodec *windows = QTextCodec::codecForName("Windows-1252");
    // When that codec is unavailable, Latin-1 maps each byte to one character instead.
    return windows ? windows->toUnicode(raw) : QString::fromLatin1(raw);
}
} // namespace

PictureFiles::Listing PictureFiles::inFolder(const QString &folder)
{
    Listing listing;
    const QByteArray folderBytes = QFile::encodeName(folder);
    // A folder that cannot be opened gives an empty listing, not an error.
    DIR *dir = ::opendir(folderBytes.constData());
    if (!dir)
        return listing;
    // fstatat resolves each entry against this descriptor, so the name from readdir is used as raw
    // bytes and no path string is built.
    const int dirFd = ::dirfd(dir);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // This skips "." and ".." together with hidden files.
        if (name.startsWith('.'))
            continue;
        // Files only, through links: a folder named like a picture is no photo.
        struct stat info;
        // Flags 0 follows symbolic links, so a link to a regular file is kept and a dangling link
        // is dropped.
        if (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        names << name;
    }
    ::closedir(dir);
    // QByteArray compares bytes, so the order is fixed before any decoding and does not depend on
    // the locale.
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : qAsConst(names)) {
        const QString decoded = QFile::decodeName(name);
        if (!hasPictureSuffix(name)) {
            // If encoding the decoded name gives the same bytes back, the decoded text names this
            // very file; otherwise only a readable title is listed.
            listing.others << (QFile::encodeName(decoded) == name ? decoded : readableName(name));
            continue;
        }
        PictureFile file;
        // This is the same round trip; on failure folderBytes and the raw name are kept so that
        // OpenedPicture can still reach the file.
        if (QFile::encodeName(decoded) == name) {
            file.path = QDir(folder).filePath(decoded);
            file.title = decoded;
        } else {
            file.title = readableName(name);
            file.folder = folderBytes;
            file.rawName = name;
        }
        listing.pictures << file;
    }
    return listing;
}

PictureFile PictureFiles::fromPath(const QString &path)
{
    PictureFile file;
    file.path = path;
    file.title = QFileInfo(path).fileName();
    return file;
}

QList<PictureFile> PictureFiles::fromPaths(const QStringList &paths)
{
    QList<PictureFile> files;
    for (const QString &path : paths)
        files << fromPath(path);
    return files;
}

OpenedPicture::OpenedPicture(const PictureFile &file)
{
    // Files from fromPath and round-tripped names have no rawName and are read through their path
    // as is.
    if (file.rawName.isEmpty()) {
        m_path = file.path;
        return;
    }
    // The folder is opened first and the name is opened relative to it, so the name bytes never
    // pass through a QString.
    const int dirFd = ::open(file.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    m_fd = ::openat(dirFd, file.rawName.constData(), O_RDONLY | O_CLOEXEC);
    ::close(dirFd);
    // The descriptor stays open until the destructor, since the /proc path names it; if the open
    // fails, m_path stays empty.
    if (m_fd >= 0)
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

OpenedPicture::~OpenedPicture()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
