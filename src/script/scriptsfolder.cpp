/*
 * Uses a non-empty WERKOLOG_SCRIPTS_DIR, cleaned, and otherwise asks ProgramFolders for "Scripts".
 */
#include "script/scriptsfolder.h"

#include "platform/programfolders.h"

#include <QDir>

QString scriptsFolder()
{
    const QString over = qEnvironmentVariable("WERKOLOG_SCRIPTS_DIR");
    if (!over.isEmpty())
        return QDir::cleanPath(over);
    return ProgramFolders::folder(QStringLiteral("Scripts"));
}
