#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs for faults the file system must produce (full, read-only); root only.
class TinyMount
{
public:
    TinyMount(const QString &path, const QByteArray &size) : m_path(path)
    {
        QDir().mkpath(path);
        m_ok = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                                           ("size=" + size).constData()) == 0;
    }
    ~TinyMount()
    {
        if (m_ok)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QString m_path;
    bool m_ok = false;
};

// A folder a test can make read-only while it runs, also while files in it are open: as root
// (whom folder permissions do not stop) a read-only bind mount of it over itself, the folder's
// permissions otherwise.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path) { QDir().mkpath(path); }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        if (m_permissions)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Makes it read-only; the errno a write there then fails with (0 when that failed).
    int makeReadOnly()
    {
        const QByteArray dir = QFile::encodeName(m_path);
        if (::geteuid() == 0) {
            m_mounted = ::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) == 0;
            const bool readOnly = m_mounted && ::mount(nullptr, dir.constData(), nullptr,
                                                       MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
            return readOnly ? EROFS : 0;
        }
        m_permissions = QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        return m_permissions ? EACCES : 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_permissions = false;
};
