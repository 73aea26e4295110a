#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QSqlDatabase;
struct sqlite3;

// Checks on database files that come from a crash or from someone else, each on a
// connection of its own.
class DatabaseCheck
{
    Q_DECLARE_TR_FUNCTIONS(DatabaseCheck)
public:
    // For a connection that reads a whole file once: every page it reads is read once, and a
    // cache that grows with them costs more in fresh memory than it saves.
    static constexpr const char *SmallCacheStatement = "PRAGMA cache_size = 16";
    // Opens the file for writing once, so SQLite rolls back a journal left beside it, turns a
    // write-ahead log into the file and runs its quick check. False with SQLite's own reason.
    static bool settle(const QString &path, QString *reason);
    // The quick check alone, read-only. False with SQLite's own reason.
    static bool quickCheck(const QString &path, QString *reason);
    // The journal files SQLite keeps beside a database file.
    static QStringList journalFiles(const QString &path);
    // Removes the journal files beside path; false (with the system's reason) when one stays.
    static bool removeJournals(const QString &path, QString *reason);
    // Drops every trigger and view in the database: our schema has none, so any there came
    // with the file and would run on our writes. Their names go to *dropped.
    static bool dropTriggersAndViews(QSqlDatabase &db, QStringList *dropped, QString *reason);
    // True where the file holds a view, or where that cannot be read. A read of a view runs the
    // file's own SQL, and an endless one holds the reader for good: what reads a file whose views
    // were not dropped leaves such a file alone.
    static bool holdsViews(sqlite3 *db);
    // Both files hold the same bytes.
    static bool sameContent(const QString &a, const QString &b);
    // The names of the tables (and of the indexes) in the file, read without changing it; false
    // with the reason when its schema cannot be read.
    static bool tableNames(const QString &path, QStringList *names, QString *reason,
                           QStringList *indexNames = nullptr);
    // The same on a connection the caller holds open.
    static bool tableNames(const QSqlDatabase &db, QStringList *names, QString *reason,
                           QStringList *indexNames = nullptr);
    // A database file whose header says it keeps a rollback journal (not a write-ahead log).
    static bool inRollbackJournalMode(const QString &path);
    // The 100-byte header of a regular file that starts as an SQLite database, else empty; a pipe
    // under the name is never opened, as its read would wait for a writer.
    static QByteArray header(const QString &path);
    // SQLite's message in the user's words where we know it ("file is not a database" becomes
    // "keine Datenbank"); other texts as they are.
    static QString inWords(const QString &sqliteText);
};
