#include "sync/syncfileops.h"

#include "platform/savefile.h"

#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace
{
SyncFileOps realOps;
SyncFileOps *current = nullptr;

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
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in);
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
    static std::function<void(int)> f = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return f;
}
