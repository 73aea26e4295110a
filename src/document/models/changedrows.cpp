#include "document/models/changedrows.h"

#include <sqlite3.h>

#include <algorithm>

namespace
{
qint64 schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA main.schema_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

// Whether a temporary table or view of the table's name stands in its place: statements naming
// the table read that one, whose writes are not the table's.
bool shadowed(sqlite3 *db, const QByteArray &table)
{
    sqlite3_stmt *statement = nullptr;
    bool found = true;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM temp.sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                           "COLLATE NOCASE",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, table.constData(), int(table.size()), SQLITE_STATIC) == SQLITE_OK)
        found = sqlite3_step(statement) != SQLITE_DONE;
    sqlite3_finalize(statement);
    return found;
}
} // namespace

ChangedRows::ChangedRows(const QByteArray &table) : table(table)
{
}

void ChangedRows::heard(void *self, int, const char *database, const char *table, qint64 rowid)
{
    ChangedRows *rows = static_cast<ChangedRows *>(self);
    ++rows->rowsHeard;
    if (!rows->complete || sqlite3_stricmp(database, "main") != 0 ||
        sqlite3_stricmp(table, rows->table.constData()) != 0)
        return;
    // An edited report is written again and again.
    if (!rows->ids.empty() && rowid <= rows->ids.back()) {
        if (rowid == rows->ids.back())
            return;
        rows->idsSorted = false;
    }
    rows->ids.push_back(rowid);
}

bool ChangedRows::listen(sqlite3 *db)
{
    void *before = sqlite3_update_hook(db, &ChangedRows::heard, this);
    const bool continued = before == this && watched == db;
    watched = db;
    return continued;
}

void ChangedRows::detach(sqlite3 *db)
{
    // The connection has one listener, ours while watched is db.
    if (db && db == watched)
        sqlite3_update_hook(db, nullptr, nullptr);
    watched = nullptr;
    complete = false;
    ids.clear();
}

void ChangedRows::restart(sqlite3 *db)
{
    if (!db) {
        detach(nullptr);
        return;
    }
    const bool continued = listen(db);
    if (sqlite3_get_autocommit(db) == 0) {
        // Inside a transaction the ids stay: a rollback may take back what they name, and the
        // rows must then be read again. A reading whose writes before it went unheard stays
        // unknown until a reading outside.
        if (!continued)
            complete = false;
        readingOn(db);
        return;
    }
    ids.clear();
    idsSorted = true;
    rowsHeard = 0;
    changesAtReading = sqlite3_total_changes64(db);
    schemaAtReading = schemaVersion(db);
    complete = schemaAtReading >= 0 && !shadowed(db, table);
}

void ChangedRows::readingOn(sqlite3 *db)
{
    // A rollback may bring back rows that writes gone unheard took from the reading, and with
    // them the schema it is compared with.
    if (complete && db && sqlite3_get_autocommit(db) == 0 &&
        (schemaVersion(db) != schemaAtReading ||
         sqlite3_total_changes64(db) - changesAtReading != rowsHeard || shadowed(db, table)))
        complete = false;
}

bool ChangedRows::since(sqlite3 *db, std::vector<qint64> *changed)
{
    if (!db || !complete || !listen(db))
        return (complete = false);
    const qint64 schema = schemaVersion(db);
    if (schema != schemaAtReading || sqlite3_total_changes64(db) - changesAtReading != rowsHeard ||
        !idIsRowId(db, schema) || shadowed(db, table))
        return false;
    if (!idsSorted) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        idsSorted = true;
    }
    *changed = ids;
    return true;
}

bool ChangedRows::idIsRowId(sqlite3 *db, qint64 schema)
{
    if (schema == schemaChecked)
        return rowIdChecked;
    // "id" alone the primary key, declared INTEGER, and no index unique: the id is the row id
    // (a primary key that is not has an index of its own), and no REPLACE removes another row.
    int keys = 0;
    bool idKey = false;
    bool ok = true;
    const QByteArray info = "PRAGMA main.table_info(\"" + table + "\")";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, info.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_int(statement, 5) == 0)
                continue;
            ++keys;
            const char *name = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
            const char *type = reinterpret_cast<const char *>(sqlite3_column_text(statement, 2));
            idKey = name && type && sqlite3_stricmp(name, "id") == 0 && sqlite3_stricmp(type, "INTEGER") == 0;
        }
    } else {
        ok = false;
    }
    sqlite3_finalize(statement);
    const QByteArray indexes = "PRAGMA main.index_list(\"" + table + "\")";
    statement = nullptr;
    if (ok && sqlite3_prepare_v2(db, indexes.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const char *origin = reinterpret_cast<const char *>(sqlite3_column_text(statement, 3));
            if (sqlite3_column_int(statement, 2) != 0 || (origin && qstrcmp(origin, "pk") == 0))
                ok = false;
        }
    } else {
        ok = false;
    }
    sqlite3_finalize(statement);
    schemaChecked = schema;
    rowIdChecked = ok && keys == 1 && idKey;
    return rowIdChecked;
}
