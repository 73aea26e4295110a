/*
 * Default file operations for synchronisation, plus a switch that lets another SyncFileOps object
 * take their place. copy reads only regular files and writes through QSaveFile. remove and copy
 * report failures through the optional Error. instance returns the object set by setInstance or,
 * when none is set, a static default object. wait runs a nested event loop for the given time
 * unless waitFunction has been replaced.
 */
#include "sync/syncfileops.h"

#include "platform/savefile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
SyncFileOps realOps;
SyncFileOps *current = nullptr;

// Copies the device's error code and text into error when one was passed, and always returns false
// so callers can return the result directly.
bool fail(SyncFileOps::Error *error, const QFileDevice &f)
{
    if (error) {
        error->code = int(f.error());
        error->text = f.errorString();
    }
    return false;
}
} // namespace

bool SyncFileOps::copy(const QString &from, const QString &to, Error *error)
{
    // Only a regular file: a pipe under a diary's name would wait for a writer, a device never
    // end. Opened without waiting, checked, then read as usual.
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {
    };
    const bool known = fd >= 0 && ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // When the file opened and its type is known but it is not regular, code is 0 and the
        // error becomes EINVAL with a translated text. When open, fstat or clearing O_NONBLOCK
        // failed, errno is reported instead.
        const int code = !known || S_ISREG(st.st_mode) ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        if (error) {
            error->code = code != 0 ? code : EINVAL;
            error->text = code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                    : QCoreApplication::translate("SyncFileOps", "keine gewöhnliche Datei");
        }
        return false;
    }
    QFile in;
    // With AutoCloseHandle the QFile closes fd later; the descriptor is closed here only when that
    // open fails.
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, in);
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out);
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return fail(error, in);
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return fail(error, out);
        }
    }
    // The temporary file is committed only after reading has reached the end of the input.
    if (!commitWhole(out))
        return fail(error, out);
    return true;
}

bool SyncFileOps::remove(const QString &path, Error *error)
{
    QFile f(path);
    if (f.remove())
        return true;
    return fail(error, f);
}

bool SyncFileOps::rename(const QString &from, const QString &to)
{
    return QFile::rename(from, to);
}

SyncFileOps *SyncFileOps::instance()
{
    return current ? current : &realOps;
}

void SyncFileOps::setInstance(SyncFileOps *ops)
{
    current = ops;
}

std::function<void(int)> &SyncFileOps::waitFunction()
{
    // A nested event loop quit by a single-shot timer, so events keep being processed during the
    // wait.
    static std::function<void(int)> f = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return f;
}
