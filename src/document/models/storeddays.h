#pragma once

#include <QByteArray>
#include <QDate>
#include <QVariantList>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// The reports' days as a statement reads them from the file: a valid "yyyy-MM-dd" as its date
// (in order, each day once), any other value as Qt's driver reads it.
struct StoredDays {
    QVector<QDate> isoDays;
    QVariantList others;

    // statement selects the day column alone; false where SQLite could not answer.
    bool read(sqlite3 *db, const QByteArray &statement);
    // The same a row at a time, from another statement's column; finish once all are added.
    void add(sqlite3_stmt *row, int column);
    void finish();
};
