/*
 * Shows a failed query's error in one critical message box, one line per known detail.
 */
#include "printing/sqlerrorreport.h"

#include "platform/prompter.h"

#include <QStringList>

void reportSqlError(const QSqlError &error, const QString &className, const QString &function, int line)
{
    if (!error.isValid() || error.type() == QSqlError::NoError)
        return;
    QStringList parts;
    if (!error.driverText().isEmpty())
        parts << error.driverText();
    // The database text is left out when it only repeats the driver text.
    if (!error.databaseText().isEmpty() && error.databaseText() != error.driverText())
        parts << error.databaseText();
    if (!className.isEmpty())
        parts << QStringLiteral("Class name: %1").arg(className);
    if (!function.isEmpty())
        parts << QStringLiteral("Function name: %1").arg(function);
    // A line of -1 means no line is known.
    if (line != -1)
        parts << QStringLiteral("Line: %1").arg(line);
    // With nothing to tell, no box is shown.
    if (parts.isEmpty())
        return;
    Prompter::critical(nullptr, QString(), parts.join(QLatin1Char('\n')));
}
