#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Indexes on the report column of every section table. Each report's section models read
// their rows by that column; without an index every read walks the whole table, so moving
// to another report grew with the diary. An index changes nothing readers see (tables,
// columns, rows), so older versions and the mobile app read the file as before; SQLite
// keeps it up to date on every write, whoever writes.
class ReportIndexes
{
public:
    // The section tables and their index names, in the order they are made.
    static const QStringList &tables();
    static QString indexName(const QString &table);
    // Makes the missing indexes of the tables the database has; true when every one is there
    // afterwards. Nothing is written when all are there already. Runs in its own transaction
    // unless the caller holds one.
    static bool ensure(QSqlDatabase db, QString *error = nullptr);
    // The same on the file, through a connection of its own that is closed again on return:
    // the open makes them before it takes the file for itself, so no journal stays behind.
    static bool ensure(const QString &path, QString *error = nullptr);
};
