#include "script/scriptsfolder.h"

#include <QCoreApplication>
#include <QDir>

QString scriptsFolder()
{
    const QString over = qEnvironmentVariable("WERKOLOG_SCRIPTS_DIR");
    if (!over.isEmpty())
        return QDir::cleanPath(over);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Scripts");
}
