#pragma once

#include <QSqlError>
#include <QString>

// Tells the user that a statement failed, with the database's own words and where it
// happened. The one report every layer uses for database failures.
class SqlErrorReport
{
public:
    // Lines: driver text, database text (when it differs), "Class name: %1", "Function name: %1",
    // "Line: %1" (when line is not -1); empty parts are left out. Empty when the error is not
    // set or says nothing.
    static QString text(const QSqlError &error, const QString &className, const QString &functionName,
                        int line = -1);
    // One critical box with an empty title showing text(); nothing when that is empty.
    static void show(const QSqlError &error, const QString &className, const QString &functionName,
                     int line = -1);
    // For a failure the caller knows happened: never silent, an error without any text
    // reads "Unknown error".
    static void showFailure(const QSqlError &error, const QString &className, const QString &functionName,
                            int line = -1);
};
