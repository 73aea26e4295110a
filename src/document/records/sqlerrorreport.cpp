/*
 * Builds the text of a database failure report and shows it in a critical box through the
 * prompter. show() only passes text() on, so both give the same lines.
 */
#include "document/records/sqlerrorreport.h"

#include "platform/prompter.h"

#include <QStringList>

QString SqlErrorReport::text(const QSqlError &error, const QString &className, const QString &functionName)
{
    QStringList lines;
    const QString driver = error.driverText();
    const QString database = error.databaseText();
    if (!driver.isEmpty())
        lines << driver;
    if (!database.isEmpty() && database != driver)
        lines << database;
    // When neither the driver nor the database says anything, "Unknown error" comes first, so the
    // report never opens with the location lines.
    if (lines.isEmpty())
        lines << QStringLiteral("Unknown error");
    lines << QStringLiteral("Class name: %1").arg(className);
    lines << QStringLiteral("Function name: %1").arg(functionName);
    return lines.join(QLatin1Char('\n'));
}

void SqlErrorReport::show(const QSqlError &error, const QString &className, const QString &functionName)
{
    Prompter::critical(nullptr, QString(), text(error, className, functionName));
}
