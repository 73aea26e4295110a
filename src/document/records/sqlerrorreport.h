#pragma once

#include <QSqlError>
#include <QString>

// Tells the user that a write of the document failed, with the database's own words and
// where it happened. The document layer cannot reach the printout helpers' report, so it
// shows the same lines through the prompter.
class SqlErrorReport
{
public:
    // Lines: driver text, database text (when it differs), "Class name: %1", "Function name: %1".
    static QString text(const QSqlError &error, const QString &className, const QString &functionName);
    static void show(const QSqlError &error, const QString &className, const QString &functionName);
};
