#include "document/lifecycle/trackeddatabase.h"

#include "document/lifecycle/fileidentity.h"
#include "document/lifecycle/workingcopyfill.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUrl>
#include <QVariant>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char *const LayerName = "werkolog-tracked";

// SQLite counts every allocation under one lock that all its connections share, so the
// damage check, the index and the search threads and the window all wait on it in turn.
// Nothing here reads the count. Set before SQLite's first use, hence at load time.
const int allocationCountOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// Pages read ahead for a reading that walks the file forwards (a table without an index read
// whole): SQLite asks for one page at a time, and each read of the system costs more than
// copying the page.
struct ReadAhead {
    static constexpr int Size = 128 * 1024;
    // Off for a connection that finds its rows through indexes: reading ahead of the few pages
    // of one report would copy far more than it spares.
    bool on = false;
    std::unique_ptr<char[]> bytes;
    sqlite3_int64 start = 0;
    int length = 0;
    // Where the last read ended, and how many reads in a row went forwards from there.
    sqlite3_int64 lastEnd = -1;
    int forwards = 0;
    sqlite3_int64 fileSize = -1;

    void forget()
    {
        length = 0;
        lastEnd = -1;
        forwards = 0;
        fileSize = -1;
    }
};

// One open file; SQLite allocates it (szOsFile bytes) with the wrapped file right behind it.
struct TrackedFile {
    sqlite3_file base;
    sqlite3_file *real = nullptr;
    std::unique_ptr<ReadAhead> ahead;
    bool main = false;
    int readFd = -1;
    // The connection wrote since its last sync; the state below is not the file's yet.
    bool dirty = false;
    struct stat own {
    };
    // A working copy still being copied: opened under its temporary name, read from the
    // document file meanwhile, no write before the copy is whole.
    std::shared_ptr<WorkingCopyFill> fill;
    sqlite3_filename temporaryName = nullptr;
    // The state above was taken again once the copy was whole.
    bool settled = false;
};

// The copy under way, if any, for the file's next step.
WorkingCopyFill *filling(const TrackedFile *t)
{
    return t->fill && !t->fill->isDone() ? t->fill.get() : nullptr;
}

QMutex &mutex();

// Once the copy is whole, its state is the one the connection starts from (nothing is written
// before). Called with mutex() held.
void settleFill(TrackedFile *t)
{
    if (t->fill && !t->settled && t->fill->isDone()) {
        t->settled = true;
        if (!t->dirty)
            t->dirty = ::fstat(t->readFd, &t->own) != 0;
    }
}

// A step that may write waits for the whole copy; an error when there is none.
int awaitWhole(TrackedFile *t, int failure)
{
    if (!t->fill)
        return SQLITE_OK;
    if (!t->fill->wait())
        return failure;
    if (!t->settled) {
        QMutexLocker lock(&mutex());
        settleFill(t);
    }
    return SQLITE_OK;
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size);

int readBelow(TrackedFile *t, void *buffer, int amount, sqlite3_int64 offset)
{
    if (const WorkingCopyFill *fill = filling(t))
        return fill->readSource(buffer, amount, offset);
    return t->real->pMethods->xRead(t->real, buffer, amount, offset);
}

QMutex &mutex()
{
    static QMutex m;
    return m;
}

// The main database files open through this layer.
QList<TrackedFile *> &openFiles()
{
    static QList<TrackedFile *> files;
    return files;
}

sqlite3_vfs *root()
{
    static sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

TrackedFile *tracked(sqlite3_file *file)
{
    return reinterpret_cast<TrackedFile *>(file);
}

// The file's state as the connection's own last write left it.
void noteOwnState(TrackedFile *file)
{
    QMutexLocker lock(&mutex());
    file->dirty = ::fstat(file->readFd, &file->own) != 0;
}

int xClose(sqlite3_file *file)
{
    TrackedFile *t = tracked(file);
    const int rc = t->real->pMethods ? t->real->pMethods->xClose(t->real) : SQLITE_OK;
    if (t->main) {
        QMutexLocker lock(&mutex());
        openFiles().removeAll(t);
    }
    // Only now: closing it earlier would drop the locks SQLite holds on the file.
    if (t->readFd >= 0)
        ::close(t->readFd);
    sqlite3_free_filename(t->temporaryName);
    t->~TrackedFile();
    return rc;
}

int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    TrackedFile *t = tracked(f);
    ReadAhead *ahead = t->ahead.get();
    if (!ahead || !ahead->on)
        return readBelow(t, buffer, amount, offset);
    if (offset >= ahead->start && offset + amount <= ahead->start + ahead->length) {
        std::memcpy(buffer, ahead->bytes.get() + (offset - ahead->start), size_t(amount));
        ahead->lastEnd = offset + amount;
        return SQLITE_OK;
    }
    // Only a reading that keeps going forwards reads ahead: one that jumps about would copy
    // pages it never asks for.
    const bool forwards =
        ahead->lastEnd >= 0 && offset >= ahead->lastEnd && offset - ahead->lastEnd < ReadAhead::Size;
    ahead->forwards = forwards ? ahead->forwards + 1 : 0;
    ahead->lastEnd = offset + amount;
    if (ahead->forwards < 2 || amount >= ReadAhead::Size / 2)
        return readBelow(t, buffer, amount, offset);
    if (ahead->fileSize < 0 && xFileSize(f, &ahead->fileSize) != SQLITE_OK)
        ahead->fileSize = 0;
    const int length = int(std::min<sqlite3_int64>(ReadAhead::Size, ahead->fileSize - offset));
    // At the file's end SQLite's own layer answers a short read.
    if (length < amount)
        return readBelow(t, buffer, amount, offset);
    if (!ahead->bytes)
        ahead->bytes.reset(new char[ReadAhead::Size]);
    ahead->length = 0;
    const int rc = readBelow(t, ahead->bytes.get(), length, offset);
    if (rc != SQLITE_OK)
        return readBelow(t, buffer, amount, offset);
    ahead->start = offset;
    ahead->length = length;
    std::memcpy(buffer, ahead->bytes.get(), size_t(amount));
    return SQLITE_OK;
}

int xWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    TrackedFile *t = tracked(f);
    if (const int rc = awaitWhole(t, SQLITE_IOERR_WRITE))
        return rc;
    if (t->ahead)
        t->ahead->forget();
    if (t->main) {
        QMutexLocker lock(&mutex());
        t->dirty = true;
    }
    return t->real->pMethods->xWrite(t->real, buffer, amount, offset);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    TrackedFile *t = tracked(f);
    if (const int rc = awaitWhole(t, SQLITE_IOERR_TRUNCATE))
        return rc;
    if (t->ahead)
        t->ahead->forget();
    if (t->main) {
        QMutexLocker lock(&mutex());
        t->dirty = true;
    }
    const int rc = t->real->pMethods->xTruncate(t->real, size);
    if (t->main && rc == SQLITE_OK)
        noteOwnState(t);
    return rc;
}

int xSync(sqlite3_file *f, int flags)
{
    TrackedFile *t = tracked(f);
    if (const int rc = awaitWhole(t, SQLITE_IOERR_FSYNC))
        return rc;
    const int rc = t->real->pMethods->xSync(t->real, flags);
    if (t->main && rc == SQLITE_OK)
        noteOwnState(t);
    return rc;
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    if (const WorkingCopyFill *fill = filling(tracked(f))) {
        *size = fill->size();
        return SQLITE_OK;
    }
    return tracked(f)->real->pMethods->xFileSize(tracked(f)->real, size);
}

int xLock(sqlite3_file *f, int level)
{
    // Reading needs no whole copy; the locks that lead to a write do.
    if (level > SQLITE_LOCK_SHARED)
        if (const int rc = awaitWhole(tracked(f), SQLITE_IOERR_LOCK))
            return rc;
    return tracked(f)->real->pMethods->xLock(tracked(f)->real, level);
}

int xUnlock(sqlite3_file *f, int level)
{
    // Without a lock of ours, others may change the file: what was read ahead is forgotten.
    if (tracked(f)->ahead && level == SQLITE_LOCK_NONE)
        tracked(f)->ahead->forget();
    return tracked(f)->real->pMethods->xUnlock(tracked(f)->real, level);
}

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return tracked(f)->real->pMethods->xCheckReservedLock(tracked(f)->real, out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    TrackedFile *t = tracked(f);
    if (t->fill) {
        // The file is known by the working copy's name, which it takes once whole.
        if (op == SQLITE_FCNTL_HAS_MOVED) {
            struct stat named {
            };
            struct stat own {
            };
            *static_cast<int *>(arg) =
                t->fill->isDone() && (::stat(t->fill->targetName().constData(), &named) != 0 ||
                                      ::fstat(t->readFd, &own) != 0 || named.st_ino != own.st_ino ||
                                      named.st_dev != own.st_dev);
            return SQLITE_OK;
        }
        // What SQLite tells a file when it opens it; anything else may write, and waits.
        const bool harmless = op == SQLITE_FCNTL_PDB || op == SQLITE_FCNTL_BUSYHANDLER ||
                              op == SQLITE_FCNTL_MMAP_SIZE || op == SQLITE_FCNTL_VFSNAME ||
                              op == SQLITE_FCNTL_LOCKSTATE || op == SQLITE_FCNTL_PRAGMA;
        if (!harmless)
            if (const int rc = awaitWhole(t, SQLITE_IOERR))
                return rc;
    }
    return t->real->pMethods->xFileControl(t->real, op, arg);
}

int xSectorSize(sqlite3_file *f)
{
    return tracked(f)->real->pMethods->xSectorSize(tracked(f)->real);
}

int xDeviceCharacteristics(sqlite3_file *f)
{
    return tracked(f)->real->pMethods->xDeviceCharacteristics(tracked(f)->real);
}

int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    if (const int rc = awaitWhole(tracked(f), SQLITE_IOERR_SHMMAP))
        return rc;
    return tracked(f)->real->pMethods->xShmMap(tracked(f)->real, page, size, extend, out);
}

int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return tracked(f)->real->pMethods->xShmLock(tracked(f)->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *f)
{
    tracked(f)->real->pMethods->xShmBarrier(tracked(f)->real);
}

int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return tracked(f)->real->pMethods->xShmUnmap(tracked(f)->real, deleteFlag);
}

int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    // Mapped, the temporary file would show what is not copied yet: SQLite reads instead.
    if (filling(tracked(f))) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return tracked(f)->real->pMethods->xFetch(tracked(f)->real, offset, amount, out);
}

int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    return tracked(f)->real->pMethods->xUnfetch(tracked(f)->real, offset, p);
}

// One table per version of the wrapped file's methods: SQLite calls only what that version has.
const sqlite3_io_methods *methodsFor(int version)
{
    static const auto tables = [] {
        std::array<sqlite3_io_methods, 3> t{};
        for (int v = 1; v <= 3; ++v) {
            t[v - 1] = {v,
                        xClose,
                        xRead,
                        xWrite,
                        xTruncate,
                        xSync,
                        xFileSize,
                        xLock,
                        xUnlock,
                        xCheckReservedLock,
                        xFileControl,
                        xSectorSize,
                        xDeviceCharacteristics,
                        v >= 2 ? xShmMap : nullptr,
                        v >= 2 ? xShmLock : nullptr,
                        v >= 2 ? xShmBarrier : nullptr,
                        v >= 2 ? xShmUnmap : nullptr,
                        v >= 3 ? xFetch : nullptr,
                        v >= 3 ? xUnfetch : nullptr};
        }
        return t;
    }();
    return &tables[size_t(qBound(1, version, 3) - 1)];
}

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    TrackedFile *t = new (file) TrackedFile;
    t->base.pMethods = nullptr;
    t->real = reinterpret_cast<sqlite3_file *>(t + 1);
    std::shared_ptr<WorkingCopyFill> fill =
        (flags & SQLITE_OPEN_MAIN_DB) ? WorkingCopyFill::underWay(name) : nullptr;
    // Only the document's connection opens a working copy before it is whole; any other waits.
    if (fill && ((flags & SQLITE_OPEN_READONLY) || !fill->claim())) {
        fill->wait();
        fill.reset();
    }
    if (fill) {
        t->temporaryName = sqlite3_create_filename(fill->temporaryName().constData(), "", "", 0, nullptr);
        if (!t->temporaryName) {
            t->~TrackedFile();
            return SQLITE_NOMEM;
        }
    }
    const int rc = root()->xOpen(root(), fill ? t->temporaryName : name, t->real, flags, outFlags);
    if (rc != SQLITE_OK || !t->real->pMethods) {
        // SQLite calls no method of a file that did not open.
        sqlite3_free_filename(t->temporaryName);
        t->~TrackedFile();
        return rc;
    }
    t->fill = std::move(fill);
    t->base.pMethods = methodsFor(t->real->pMethods->iVersion);
    if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY) && name &&
        sqlite3_uri_boolean(name, "readahead", 0)) {
        // A reading of its own, not the document's connection: nothing to track.
        t->ahead = std::make_unique<ReadAhead>();
        t->ahead->on = true;
        return rc;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        t->ahead = std::make_unique<ReadAhead>();
        t->readFd = ::open(t->fill ? t->fill->temporaryName().constData() : name, O_RDONLY | O_CLOEXEC);
        if (t->readFd >= 0) {
            t->main = true;
            noteOwnState(t);
            QMutexLocker lock(&mutex());
            openFiles().append(t);
        }
    }
    return rc;
}

sqlite3_vfs *layer()
{
    static sqlite3_vfs vfs;
    static const bool registered = [] {
        vfs = *root();
        vfs.pNext = nullptr;
        vfs.zName = LayerName;
        vfs.szOsFile = int(sizeof(TrackedFile)) + root()->szOsFile;
        vfs.xOpen = xOpen;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    Q_UNUSED(registered);
    return &vfs;
}

// The open file whose inode path names now.
TrackedFile *findOpen(const QString &path, struct stat *now)
{
    struct stat named {
    };
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return nullptr;
    for (TrackedFile *t : qAsConst(openFiles()))
        if (::fstat(t->readFd, now) == 0 && now->st_dev == named.st_dev && now->st_ino == named.st_ino) {
            settleFill(t);
            return t;
        }
    return nullptr;
}

} // namespace

const char *const TrackedDatabase::ConnectOptions = "QSQLITE_OPEN_URI";

QString TrackedDatabase::uri(const QString &path)
{
    layer();
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
           QStringLiteral("?vfs=") + QLatin1String(LayerName);
}

QByteArray TrackedDatabase::readAheadUri(const QString &path)
{
    return (uri(path) + QStringLiteral("&readahead=1")).toUtf8();
}

void TrackedDatabase::readAhead(const QSqlDatabase &db, bool on)
{
    sqlite3 *connection = handle(db);
    sqlite3_file *file = nullptr;
    if (!connection ||
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xRead != xRead)
        return;
    if (ReadAhead *ahead = tracked(file)->ahead.get()) {
        ahead->forget();
        ahead->on = on;
    }
}

bool TrackedDatabase::unchangedByOthers(const QString &path)
{
    QMutexLocker lock(&mutex());
    struct stat now {
    };
    const TrackedFile *t = findOpen(path, &now);
    return t && !t->dirty && FileIdentity::sameState(now, t->own);
}

void TrackedDatabase::accept(const QString &path)
{
    QMutexLocker lock(&mutex());
    struct stat now {
    };
    if (TrackedFile *t = findOpen(path, &now)) {
        t->own = now;
        t->dirty = false;
    }
}

int TrackedDatabase::readHandle(const QString &path)
{
    QMutexLocker lock(&mutex());
    struct stat now {
    };
    const TrackedFile *t = findOpen(path, &now);
    return t ? t->readFd : -1;
}

sqlite3 *TrackedDatabase::handle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool TrackedDatabase::isIdle(const QSqlDatabase &db)
{
    sqlite3 *connection = handle(db);
    return connection && sqlite3_get_autocommit(connection) != 0;
}

bool TrackedDatabase::wellFormedUtf8(const unsigned char *bytes, int length)
{
    int i = 0;
    while (i < length) {
        // Sixteen ASCII bytes at a time (most of a German text), then on to the first other.
        while (i + 16 <= length) {
            // In the order of the bytes, whatever the processor's.
            const quint64 low = qFromLittleEndian<quint64>(bytes + i) & 0x8080808080808080ULL;
            const quint64 high = qFromLittleEndian<quint64>(bytes + i + 8) & 0x8080808080808080ULL;
            if ((low | high) == 0) {
                i += 16;
                continue;
            }
            i += low ? qCountTrailingZeroBits(low) / 8 : 8 + qCountTrailingZeroBits(high) / 8;
            break;
        }
        if (i >= length)
            break;
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        unsigned int low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + more >= length)
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        // U+FFFE and U+FFFF: SQLite reads them as U+FFFD.
        if (c == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE)
            return false;
        i += more + 1;
    }
    return true;
}

bool TrackedDatabase::eachRow(sqlite3 *db, const QByteArray &sql,
                              const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}

QVariant TrackedDatabase::columnValue(sqlite3_stmt *statement, int column, bool *mended)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        break;
    }
    // The text as stored, without SQLite's conversion (which takes a lock shared by every
    // connection for each value); anything not well-formed goes SQLite's way, as the driver's.
    const auto *text = sqlite3_column_text(statement, column);
    const int length = sqlite3_column_bytes(statement, column);
    // QString::fromUtf8 drops a leading byte order mark, which SQLite keeps.
    const bool mark = length >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF;
    const bool wellFormed = wellFormedUtf8(text, length);
    if (!wellFormed && mended)
        *mended = true;
    if (!mark && wellFormed)
        return QString::fromUtf8(reinterpret_cast<const char *>(text), length);
    return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                   sqlite3_column_bytes16(statement, column) / int(sizeof(QChar)));
}
