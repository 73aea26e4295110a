/*
 * Opens a SQLite file under a named Qt connection, either writable to settle it or read-only to
 * quick-check it or list its tables and indexes, and removes that connection once its handle has
 * gone out of scope. Other helpers work on the file without Qt SQL: they delete its journal side
 * files, compare two files byte for byte, and read its 100-byte header directly. Each failure
 * leaves a reason, and SQLite's own English messages pass through inWords first.
 */
#include "document/lifecycle/databasecheck.h"

#include "document/lifecycle/durablefile.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The driver's own message is preferred; Qt's text is used only when the driver gave none. The
// result then goes through inWords, so known SQLite messages come out translated.
QString reasonOf(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return DatabaseCheck::inWords(text.isEmpty() ? error.text().trimmed() : text);
}

// The QSqlDatabase lives in the inner block so that no handle to the connection is left when
// removeDatabase runs. The result is true only when quick_check yields exactly one row reading
// "ok". Otherwise reason holds the open error, the failing statement's error, or up to five
// problem lines from quick_check.
bool check(const QString &connection, const QString &path, bool readOnly, QString *reason)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *reason = reasonOf(db.lastError());
        } else {
            // The queries run in order: the journal-mode switch (writable only), the small-cache
            // statement, then quick_check. The first one that fails stops the rest.
            QSqlQuery query(db);
            // The first statement reads the file: a hot journal is rolled back here.
            if (!readOnly && !query.exec(QStringLiteral("PRAGMA journal_mode = DELETE"))) {
                *reason = reasonOf(query.lastError());
            } else if (!query.exec(QLatin1String(DatabaseCheck::SmallCacheStatement)) ||
                       !query.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
                *reason = reasonOf(query.lastError());
            } else {
                QStringList lines;
                while (query.next())
                    lines.append(query.value(0).toString());
                // One row "ok" gives true. Two rows, or one row with any other text, give false,
                // and the rows are joined with newlines as the reason.
                ok = lines == QStringList{QStringLiteral("ok")};
                if (!ok)
                    *reason = lines.join(QLatin1Char('\n'));
            }
            // The statement is finished and the database closed before the block ends, so nothing
            // still holds the file when the connection is removed.
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

bool DatabaseCheck::settle(const QString &path, QString *reason)
{
    // Writable, so the journal_mode statement runs and a hot journal is rolled back before the
    // check.
    return check(QStringLiteral("WKBSETTLE"), path, false, reason);
}

bool DatabaseCheck::quickCheck(const QString &path, QString *reason)
{
    // Read-only: the file is checked as it stands, and the journal-mode switch is skipped.
    return check(QStringLiteral("WKBCHECK"), path, true, reason);
}

QStringList DatabaseCheck::journalFiles(const QString &path)
{
    // SQLite's rollback journal, write-ahead log and shared-memory index, in that order.
    return {path + QStringLiteral("-journal"), path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

bool DatabaseCheck::removeJournals(const QString &path, QString *reason)
{
    for (const QString &journal : journalFiles(path)) {
        const QByteArray name = QFile::encodeName(journal);
        struct stat st;
        // Checked first: a read-only folder refuses even the removal of a name that is not there.
        if (::lstat(name.constData(), &st) != 0)
            continue;
        // ENOENT is accepted because the file may vanish between lstat and unlink. Any other error
        // stops the loop, so the journals after it stay in place.
        if (::unlink(name.constData()) != 0 && errno != ENOENT) {
            *reason = DurableFile::errorText(errno);
            return false;
        }
    }
    return true;
}

// All names are collected, and the SELECT is finished, before any DROP runs, so sqlite_master is
// not read while it changes. The first failing drop ends the call, and dropped then holds only the
// names dropped so far; dropped must not be null.
bool DatabaseCheck::dropTriggersAndViews(QSqlDatabase &db, QStringList *dropped, QString *reason)
{
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view')"))) {
        *reason = reasonOf(query.lastError());
        return false;
    }
    QList<QPair<QString, QString>> found;
    while (query.next())
        found.append({query.value(0).toString(), query.value(1).toString()});
    query.finish();
    for (const auto &[type, name] : qAsConst(found)) {
        // The name comes from the file: quoted as an identifier, never spliced in as SQL.
        QString quoted = name;
        // For example, the name a"b becomes "a""b" inside the quotes.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString sql = (type == QLatin1String("view") ? QStringLiteral("DROP VIEW IF EXISTS \"%1\"")
                                                           : QStringLiteral("DROP TRIGGER IF EXISTS \"%1\""))
                                .arg(quoted);
        if (!query.exec(sql)) {
            *reason = reasonOf(query.lastError());
            return false;
        }
        dropped->append(name);
    }
    return true;
}

bool DatabaseCheck::holdsViews(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    const bool asked = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'view' LIMIT 1", -1,
                                          &statement, nullptr) == SQLITE_OK;
    const int step = asked ? sqlite3_step(statement) : SQLITE_ERROR;
    sqlite3_finalize(statement);
    // Only SQLITE_DONE, meaning no view row, gives false. A failed prepare or step also counts as
    // holding views.
    return step != SQLITE_DONE;
}

// False when either file cannot be opened or the sizes differ. Two empty files compare equal
// without any read, and the files are compared in 1 MiB chunks.
bool DatabaseCheck::sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(Chunk);
        // An empty read before the end is a read error and counts as a difference.
        if (x.isEmpty() || x != fb.read(Chunk))
            return false;
    }
    return true;
}

bool DatabaseCheck::tableNames(const QString &path, QStringList *names, QString *reason,
                               QStringList *indexNames)
{
    // This delegates to the connection overload through a read-only connection, which is removed
    // again after its handle's scope ends, the same pattern check uses.
    const QString connection = QStringLiteral("WKBTABLES");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *reason = reasonOf(db.lastError());
        } else {
            ok = tableNames(db, names, reason, indexNames);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool DatabaseCheck::tableNames(const QSqlDatabase &db, QStringList *names, QString *reason,
                               QStringList *indexNames)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok =
        query.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')"));
    if (!ok)
        *reason = reasonOf(query.lastError());
    // Names are appended, never cleared. Rows of type 'table' go to names; index rows go to
    // indexNames only when it is given, and are skipped otherwise.
    while (ok && query.next()) {
        if (query.value(0).toString() == QLatin1String("table"))
            names->append(query.value(1).toString());
        else if (indexNames)
            indexNames->append(query.value(1).toString());
    }
    return ok;
}

QByteArray DatabaseCheck::header(const QString &path)
{
    // No QFile: read first on a reading thread of the open, a QObject would make Qt adopt that
    // thread, which cost the open a tenth of a millisecond.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes this check.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes(100, Qt::Uninitialized);
    int got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file: a file shorter than the header leaves got short, and the
        // result is empty.
        if (n <= 0)
            break;
        got += int(n);
    }
    ::close(fd);
    // The header is returned only when all 100 bytes were read and they begin with the 16-byte
    // SQLite magic string, terminating NUL included. Otherwise the result is empty.
    return got == bytes.size() && bytes.startsWith(QByteArray("SQLite format 3\0", 16)) ? bytes
                                                                                        : QByteArray();
}

bool DatabaseCheck::inRollbackJournalMode(const QString &path)
{
    const QByteArray bytes = header(path);
    // Header bytes 18 and 19 hold the write and read format versions. Both at 1 mean
    // rollback-journal mode, while 2 would mean WAL.
    return !bytes.isEmpty() && bytes.at(18) == 1 && bytes.at(19) == 1;
}

// Matches the trimmed text case-insensitively against known SQLite messages. An unknown text is
// returned as given, untrimmed.
QString DatabaseCheck::inWords(const QString &sqliteText)
{
    // SQLite's messages for its result codes, as sqlite3_errstr gives them.
    static const struct {
        const char *sqlite;
        // QT_TR_NOOP only marks the text for translation; tr translates it when it is returned.
        const char *words;
    } known[] = {
        {"file is not a database", QT_TR_NOOP("keine Datenbank")},
        {"database disk image is malformed", QT_TR_NOOP("Datenbankdatei beschädigt")},
        {"unable to open database file", QT_TR_NOOP("Datenbankdatei kann nicht geöffnet werden")},
        {"attempt to write a readonly database", QT_TR_NOOP("Datenbank ist schreibgeschützt")},
        {"disk I/O error", QT_TR_NOOP("Lese- oder Schreibfehler des Datenträgers")},
        {"database or disk is full", QT_TR_NOOP("Datenbank oder Datenträger ist voll")},
        {"database is locked", QT_TR_NOOP("Datenbank ist gesperrt")},
        {"database table is locked", QT_TR_NOOP("Datenbanktabelle ist gesperrt")},
        {"access permission denied", QT_TR_NOOP("Zugriff verweigert")},
        {"out of memory", QT_TR_NOOP("nicht genügend Arbeitsspeicher")},
    };
    const QString text = sqliteText.trimmed();
    for (const auto &entry : known)
        if (text.compare(QLatin1String(entry.sqlite), Qt::CaseInsensitive) == 0)
            return tr(entry.words);
    return sqliteText;
}
