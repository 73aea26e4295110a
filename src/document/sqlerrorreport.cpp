/*
 * Turns a QSqlError and the place it happened into report lines, and shows them in a critical box.
 * text() yields nothing for an unset error, and show() stays silent on empty text. showFailure()
 * first rewrites the error, so a failure the caller knows of always reaches show() with some text
 * and a type other than NoError.
 */
#include "document/sqlerrorreport.h"

#include "platform/prompter.h"

#include <QStringList>

QString SqlErrorReport::text(const QSqlError &error, const QString &className, const QString &functionName,
                             int line)
{
    // An error typed NoError gives empty text even when it carries driver or database words;
    // showFailure() retypes such errors for that reason.
    if (!error.isValid() || error.type() == QSqlError::NoError)
        return QString();
    QStringList parts;
    const QString driver = error.driverText();
    const QString database = error.databaseText();
    if (!driver.isEmpty())
        parts << driver;
    if (!database.isEmpty() && database != driver)
        parts << database;
    if (!className.isEmpty())
        parts << QStringLiteral("Class name: %1").arg(className);
    if (!functionName.isEmpty())
        parts << QStringLiteral("Function name: %1").arg(functionName);
    // -1 is the default for an unknown line, so a line of 0 is still printed.
    if (line != -1)
        parts << QStringLiteral("Line: %1").arg(line);
    return parts.join(QLatin1Char('\n'));
}

void SqlErrorReport::show(const QSqlError &error, const QString &className, const QString &functionName,
                          int line)
{
    const QString message = text(error, className, functionName, line);
    if (message.isEmpty())
        return;
    Prompter::critical(nullptr, QString(), message);
}

void SqlErrorReport::showFailure(const QSqlError &error, const QString &className,
                                 const QString &functionName, int line)
{
    QSqlError shown = error;
    // Example: an error with both texts empty becomes "Unknown error". One with text but type
    // NoError keeps its words and becomes UnknownError, since text() would return empty for it.
    if (error.driverText().isEmpty() && error.databaseText().isEmpty())
        shown = QSqlError(QStringLiteral("Unknown error"), QString(), QSqlError::UnknownError);
    else if (error.type() == QSqlError::NoError)
        shown = QSqlError(error.driverText(), error.databaseText(), QSqlError::UnknownError);
    show(shown, className, functionName, line);
}
