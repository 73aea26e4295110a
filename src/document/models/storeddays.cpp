/*
 * Sorts the day values a statement returns into valid ISO dates and everything else. read clears
 * both lists, passes each row's first column to add through TrackedDatabase::eachRow, then calls
 * finish. finish sorts the dates and drops repeats, so a caller that uses add directly must call
 * finish afterwards.
 */
#include "document/models/storeddays.h"

#include "document/kqrdocumentschema.h"
#include "document/lifecycle/trackeddatabase.h"

#include <algorithm>
#include <sqlite3.h>

bool StoredDays::read(sqlite3 *db, const QByteArray &statement)
{
    isoDays.clear();
    others.clear();
    const bool answered = TrackedDatabase::eachRow(db, statement, [this](sqlite3_stmt *row) { add(row, 0); });
    finish();
    return answered;
}

void StoredDays::add(sqlite3_stmt *row, int column)
{
    // Only a SQLite text value that dateOfText accepts counts as a day; integers, reals, blobs and
    // NULL go to others.
    const QDate day = sqlite3_column_type(row, column) == SQLITE_TEXT
                          ? KQRDocumentSchema::dateOfText(
                                reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                                sqlite3_column_bytes(row, column))
                          : QDate();
    if (!day.isValid())
        others.append(TrackedDatabase::columnValue(row, column));
    // Reports of a day mostly stand together.
    else if (isoDays.isEmpty() || isoDays.constLast() != day)
        isoDays.append(day);
}

void StoredDays::finish()
{
    // add drops only repeats that follow each other, so days 3, 3, 1, 3 arrive here as 3, 1, 3 and
    // leave as 1, 3.
    std::sort(isoDays.begin(), isoDays.end());
    isoDays.erase(std::unique(isoDays.begin(), isoDays.end()), isoDays.end());
}
