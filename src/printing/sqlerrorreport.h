#pragma once

#include <QSqlError>
#include <QString>

// Reports a failed query to the user: one critical box with an empty title naming the
// driver and database texts and where it happened; nothing when there is no error.
void reportSqlError(const QSqlError &error, const QString &className, const QString &function, int line);
