#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The indexes the program keeps in every diary it opens. Each report's section models read
// their rows by the report column; the report list and the calendar read four short columns
// of every report; the open asks whether any report still holds a free deficiency text; the
// printed workforce tables find each workforce row's time records; the deficiency list finds
// each deficiency's photos.
// Without them each of these reads walks whole tables, and years of reports make every
// report change and every open slower. An index changes nothing readers see (tables,
// columns, rows), so older versions and the mobile app read the file as before; SQLite
// keeps it up to date on every write, whoever writes.
class ReportIndexes
{
public:
    struct Index {
        QString name;
        QString table;
        QString columns;
    };
    // Every index, in the order they are made.
    static const QList<Index> &all();
    // The index on a section table's report column.
    static QString sectionIndexName(const QString &table);
    // Makes the missing indexes of the tables the database has; true when every one is there
    // afterwards. Nothing is written when all are there already. Runs in its own transaction
    // unless the caller holds one.
    static bool ensure(QSqlDatabase db, QString *error = nullptr);
    // The indexes ensure makes for a file of these tables and indexes: those of its tables it
    // lacks (a file of an old format may lack a table; the upgrade makes it or the open refuses).
    static QList<Index> missing(const QStringList &tables, const QStringList &indexes);
    // Makes one index on a connection the caller holds; false with SQLite's reason in *error.
    static bool make(QSqlDatabase db, const Index &index, QString *error = nullptr);
    // The same as ensure on the file, through a connection of its own that is closed again on
    // return.
    static bool ensure(const QString &path, QString *error = nullptr);
};
