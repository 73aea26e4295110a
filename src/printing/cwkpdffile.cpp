#include "printing/cwkpdffile.h"

#include "document/lifecycle/durablefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CWkPdfFile::~CWkPdfFile()
{
    discard();
}

bool CWkPdfFile::start(const QString &target, QString *error)
{
    discard();
    const QFileInfo info(target);
    m_target = info.absoluteFilePath();
    if (info.isDir()) { // a rename would not replace it
        *error = DurableFile::errorText(EISDIR);
        return false;
    }
    DurableFile::removeLeftovers(m_target);
    int err = EEXIST;
    for (int attempt = 0; attempt < 10 && err == EEXIST; ++attempt) {
        const QString name = DurableFile::freeTemporaryName(m_target);
        if (name.isEmpty())
            break;
        m_fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            err = 0;
        } else {
            err = errno;
        }
    }
    if (m_fd < 0) {
        *error = DurableFile::errorText(err);
        return false;
    }
    // Held while the run writes: the next run's clean-up leaves a live run's file alone.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    struct stat st;
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0)
        ::fchmod(m_fd, st.st_mode & 07777);
    return true;
}

bool CWkPdfFile::isWholePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(qMax<qint64>(0, file.size() - 64));
    return file.read(64).contains("%%EOF");
}

bool CWkPdfFile::commit(QString *error)
{
    if (m_fd < 0) {
        *error = DurableFile::errorText(EBADF);
        return false;
    }
    bool ok = isWholePdf(m_temporary);
    if (!ok)
        *error =
            QCoreApplication::translate("CWkPdfFile", "Die PDF-Datei wurde nicht vollständig geschrieben.");
    if (ok && ::fsync(m_fd) != 0) {
        *error = DurableFile::errorText(errno);
        ok = false;
    }
    if (ok)
        ok = DurableFile::replace(m_temporary, m_target, error);
    if (!ok) {
        discard();
        return false;
    }
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
    return true;
}

bool CWkPdfFile::rewrite(const std::function<bool(const char *, qint64, QIODevice *)> &write, QString *error)
{
    if (m_fd < 0) {
        *error = DurableFile::errorText(EBADF);
        return false;
    }
    QFile in(m_temporary);
    // Mapped, not read: a run of years may have written a large file before it is rewritten.
    const qint64 size = in.open(QIODevice::ReadOnly) ? in.size() : -1;
    uchar *data = size >= 0 ? in.map(0, size) : nullptr;
    if (!data) {
        *error = in.errorString();
        discard();
        return false;
    }
    // The written file's name goes before the new file is made, so a run killed while it
    // rewrites leaves one temporary file beside the target, as at any other moment; the map
    // keeps its bytes.
    QFile::remove(m_temporary);
    m_temporary.clear();
    CWkPdfFile next;
    bool ok = next.start(m_target, error);
    if (ok) {
        QFile out;
        ok = out.open(next.m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
             write(reinterpret_cast<const char *>(data), size, &out) && out.flush();
        if (!ok)
            *error = out.error() != QFileDevice::NoError
                         ? out.errorString()
                         : QCoreApplication::translate("CWkPdfFile",
                                                       "Die PDF-Datei wurde nicht vollständig geschrieben.");
    }
    in.unmap(data);
    in.close();
    discard();
    if (!ok)
        return false;
    m_temporary = next.m_temporary;
    m_fd = next.m_fd;
    next.m_fd = -1;
    next.m_temporary.clear();
    return true;
}

void CWkPdfFile::discard()
{
    if (m_fd < 0)
        return;
    if (!m_temporary.isEmpty()) // a file being rewritten has lost its name already
        QFile::remove(m_temporary);
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
}
