#include "document/lifecycle/workingcopyfill.h"

#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/fileidentity.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Pieces of the copy: between them a test may hold the copy.
constexpr qint64 PieceSize = 16 << 20;

QMutex &registryMutex()
{
    static QMutex m;
    return m;
}

QHash<QByteArray, std::weak_ptr<WorkingCopyFill>> &registry()
{
    static QHash<QByteArray, std::weak_ptr<WorkingCopyFill>> copies;
    return copies;
}

std::atomic<int> &underWayCount()
{
    static std::atomic<int> count{0};
    return count;
}

std::function<void()> &beforePiece()
{
    static std::function<void()> hook;
    return hook;
}

// The name a file is known by whatever way its folder was reached: SQLite names the file it
// opens by the folder's real path.
QByteArray keyOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved))
        return path;
    return QByteArray(resolved) + '/' + path.mid(slash + 1);
}
} // namespace

std::shared_ptr<WorkingCopyFill> WorkingCopyFill::start(const QString &source, const QString &target,
                                                        QString *error)
{
    std::shared_ptr<WorkingCopyFill> fill(new WorkingCopyFill);
    fill->m_source = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {
    };
    if (fill->m_source < 0 || ::fstat(fill->m_source, &st) != 0) {
        *error = DurableFile::errorText(errno);
        return nullptr;
    }
    fill->m_size = qint64(st.st_size);
    const QString temporary = DurableFile::freeTemporaryName(target);
    fill->m_temporary = QFile::encodeName(temporary);
    fill->m_copy = temporary.isEmpty()
                       ? -1
                       : ::open(fill->m_temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fill->m_copy < 0) {
        *error = DurableFile::errorText(temporary.isEmpty() ? EEXIST : errno);
        return nullptr;
    }
    // As private as the document, and ours to write; marked as in use, so an open of the
    // document elsewhere leaves it alone.
    ::fchmod(fill->m_copy, (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    ::flock(fill->m_copy, LOCK_EX | LOCK_NB);
    fill->m_target = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    fill->m_key = keyOf(fill->m_target);
    {
        QMutexLocker lock(&registryMutex());
        registry().insert(fill->m_key, fill);
        ++underWayCount();
    }
    WorkingCopyFill *self = fill.get();
    // Not behind the window: whatever the user does first that writes waits for this copy.
    fill->m_thread = BackgroundRead::startBeside([self, st] {
        self->run();
        // Written while it was copied: what the connection read and what was copied may
        // belong to different states of the file.
        struct stat after {
        };
        std::unique_lock<std::mutex> lock(self->m_mutex);
        if (self->m_whole && (::fstat(self->m_source, &after) != 0 || !FileIdentity::sameState(st, after))) {
            self->m_whole = false;
            self->m_error = DurableFile::errorText(EIO);
        }
        lock.unlock();
        self->finish();
    });
    return fill;
}

void WorkingCopyFill::run()
{
    QString error;
    bool whole = true;
    for (qint64 from = 0; whole && from < m_size; from += PieceSize) {
        if (beforePiece())
            beforePiece()();
        // Not while the user waits for a read, unless someone waits for the copy itself.
        BackgroundRead::restWhileForeground(&m_awaited);
        whole = DurableFile::copyBytes(m_source, m_copy, from, qMin(PieceSize, m_size - from), &error);
    }
    struct stat st {
    };
    if (whole && (::fstat(m_copy, &st) != 0 || qint64(st.st_size) != m_size)) {
        whole = false;
        error = DurableFile::errorText(EIO);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_whole = whole;
    m_error = error;
}

void WorkingCopyFill::finish()
{
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QString error;
        // The name comes last: until then nothing under it can be taken for a whole copy. Not
        // flushed: a copy lost in a crash is made again from the document, and SQLite flushes
        // the folder with the first write.
        if (m_whole && !DurableFile::replace(QFile::decodeName(m_temporary), QFile::decodeName(m_target),
                                             &error, false)) {
            m_whole = false;
            m_error = error;
        }
        if (!m_whole)
            ::unlink(m_temporary.constData());
        {
            QMutexLocker registryLock(&registryMutex());
            registry().remove(m_key);
            --underWayCount();
        }
        m_ending = true;
        notice = std::move(m_notice);
    }
    // Before anyone waiting goes on: whoever the notice tells may be gone after that.
    if (notice)
        notice();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.store(true, std::memory_order_release);
    }
    m_ended.notify_all();
}

WorkingCopyFill::~WorkingCopyFill()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_copy >= 0)
        ::close(m_copy);
    if (m_source >= 0)
        ::close(m_source);
}

bool WorkingCopyFill::wait(QString *error)
{
    m_awaited = true;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return m_done.load(std::memory_order_acquire); });
    if (error)
        *error = m_error;
    return m_whole;
}

void WorkingCopyFill::whenDone(std::function<void()> notice)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ending) {
            m_notice = std::move(notice);
            return;
        }
    }
    wait();
    notice();
}

std::shared_ptr<WorkingCopyFill> WorkingCopyFill::underWay(const char *path)
{
    if (underWayCount().load() == 0 || !path)
        return nullptr;
    const QByteArray key = keyOf(QByteArray(path));
    QMutexLocker lock(&registryMutex());
    return registry().value(key).lock();
}

bool WorkingCopyFill::claim()
{
    return !m_claimed.exchange(true);
}

int WorkingCopyFill::readSource(void *buffer, int amount, qint64 offset) const
{
    char *bytes = static_cast<char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(m_source, bytes + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        done += int(n);
    }
    if (done == amount)
        return SQLITE_OK;
    std::memset(bytes + done, 0, size_t(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

void WorkingCopyFill::setBeforePieceForTests(std::function<void()> hook)
{
    beforePiece() = std::move(hook);
}
