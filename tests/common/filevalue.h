#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// A value read straight from a database file on a read-only connection of its own, never
// the program's; invalid when the file, the query or the row is not there.
inline QVariant valueIn(const QString &path, const QString &sql)
{
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                result = q.value(0);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return result;
}

// Runs a statement straight on a database file, on a connection of its own, never the
// program's; false when the file cannot be opened or the statement fails.
inline bool execIn(const QString &path, const QString &sql)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poke"));
        db.setDatabaseName(path);
        if (db.open()) {
            done = QSqlQuery(db).exec(sql);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poke"));
    return done;
}
