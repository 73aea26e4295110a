#pragma once

#include <QByteArray>

#include <atomic>
#include <vector>

struct sqlite3;

// The ids of one table's rows that a connection inserted, changed or deleted since a reading of
// the table, so that the reading can be brought up to date by reading those rows alone.
//
// SQLite tells a connection's update hook of every row written to a table with row ids, but not
// of rows removed by the truncate optimization or by a REPLACE conflict, nor of a write rolled
// back, and of a row given another id only by its new one (whoever reads the rows again counts
// them); nor does it name writes to a temporary table of the same name, which statements naming
// the table then read in its place. A truncation shows as written rows the hook never heard of;
// a REPLACE conflict needs a unique index besides the row id; and ids heard of are forgotten only
// at a reading outside any transaction, which no rollback reaches back behind. Where any of it
// cannot be ruled out, the answer is "unknown", and the table is read whole.
class ChangedRows
{
public:
    // Whoever owns it detaches it from a connection still open before it goes.
    explicit ChangedRows(const QByteArray &table);
    ChangedRows(const ChangedRows &) = delete;
    ChangedRows &operator=(const ChangedRows &) = delete;

    // Whether everything written to the table on db since the reading restart() announced is
    // known, and then the ids, ascending and each once. Its column "id" must be the row id.
    bool since(sqlite3 *db, std::vector<qint64> *ids);
    // A reading of the table on db begins now.
    void restart(sqlite3 *db);
    // The reading goes on with rows not read yet.
    void readingOn(sqlite3 *db);
    // Stops listening; db is the connection while it is still open, else null.
    void detach(sqlite3 *db);

private:
    static void heard(void *self, int operation, const char *database, const char *table, qint64 rowid);
    // Listens to db; false where the hook was not ours until now.
    bool listen(sqlite3 *db);
    bool idIsRowId(sqlite3 *db, qint64 schema);

    const QByteArray table;
    sqlite3 *watched = nullptr;
    // The ids and counts describe every write since a reading outside any transaction.
    bool complete = false;
    std::vector<qint64> ids;
    bool idsSorted = true;
    // Rows the hook heard of in any table, and the connection's own count of rows written since
    // that reading: equal unless something was written that the hook never heard of.
    // (A compaction's rebuild may write on another thread while the window waits.)
    std::atomic<qint64> rowsHeard{0};
    qint64 changesAtReading = 0;
    qint64 schemaAtReading = -1;
    // The schema version idIsRowId last answered for, and its answer.
    qint64 schemaChecked = -1;
    bool rowIdChecked = false;
};
