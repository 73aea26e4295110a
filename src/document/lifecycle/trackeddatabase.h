#pragma once

#include <QString>

#include <QVariant>

#include <functional>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// The SQLite file layer under the document's connection. It passes everything on to SQLite's
// own layer and notes two things about each database file the connection opens:
// - the file's state (inode, size, times) after the connection's own last write reached it, so
//   a save can tell that nobody else changed the working copy since it was last checked;
// - a read handle of its own, kept until the connection closes, so the file can be copied
//   while the connection holds its locks (closing any other handle of ours on that file would
//   drop them: POSIX locks belong to the process, not to the handle).
// Where asked to, it also reads ahead of readings that walk the file forwards.
class TrackedDatabase
{
public:
    // The name to open path with (an SQLite URI naming this layer); the connection needs the
    // option "QSQLITE_OPEN_URI".
    static QString uri(const QString &path);
    static const char *const ConnectOptions;
    // The name for a read-only connection of SQLite's own interface (opened with
    // SQLITE_OPEN_URI) that reads tables whole: this layer reads ahead of it as long as it
    // reads forwards; nothing of the file is tracked.
    static QByteArray readAheadUri(const QString &path);
    // Whether this layer reads ahead of a connection's readings of its main file that go
    // forwards (off at the open): for readings of whole tables, as in a file without indexes.
    static void readAhead(const QSqlDatabase &db, bool on);

    // Everything in the file at path was written by the connection itself since it opened it
    // or since accept(path): its state is the one the connection's last write left. False when
    // the file is not open through this layer.
    static bool unchangedByOthers(const QString &path);
    // The file's present state becomes the one to compare with (after it was checked whole).
    static void accept(const QString &path);
    // The read handle of the open file at path; -1 when it is not open through this layer.
    static int readHandle(const QString &path);
    // No transaction of the connection is open: everything it wrote is in the file.
    static bool isIdle(const QSqlDatabase &db);
    // SQLite's own handle of a connection of Qt's driver; null for any other.
    static sqlite3 *handle(const QSqlDatabase &db);
    // A column of a statement's current row as Qt's driver gives it (a null text for NULL, text
    // converted as SQLite converts it), without taking SQLite's lock shared by every connection
    // for well-formed text. mended, where given, is set for text that was not well-formed.
    static QVariant columnValue(sqlite3_stmt *statement, int column, bool *mended = nullptr);
    // Runs sql on a connection through SQLite's own interface, calling row for each row; false
    // on any error.
    static bool eachRow(sqlite3 *db, const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &row);
    // Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or code points beyond
    // U+10FFFF): then SQLite's own conversion and Qt's give the same text.
    static bool wellFormedUtf8(const unsigned char *bytes, int length);
};
