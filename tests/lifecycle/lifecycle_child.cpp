// Second process for the lifecycle tests.
//   hold <working copy>          takes the working-copy lock, prints "locked", waits for stdin to close
//   filesave <document> <wc>     writes a counter into the working copy and saves it in place, forever
#include "document/lifecycle/documentfilewriter.h"
#include "document/lifecycle/workingcopylock.h"
#include "platform/scriptedprompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include <cstdio>

namespace
{

int hold(const QString &workingCopy)
{
    WorkingCopyLock lock;
    if (lock.lock(workingCopy) != WorkingCopyLock::Acquired) {
        std::printf("refused\n");
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
    return 0;
}

int fileSave(const QString &document, const QString &workingCopy)
{
    ScriptedPrompter prompter; // a failure would otherwise wait for a click
    for (;;) {
        int i = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "child");
            db.setDatabaseName(workingCopy);
            if (!db.open())
                return 2;
            QSqlQuery q(db);
            q.exec("PRAGMA locking_mode = EXCLUSIVE");
            if (!q.exec("SELECT value FROM meta WHERE key='counter'") || !q.next())
                return 3;
            i = q.value(0).toInt() + 1;
            q.prepare("UPDATE meta SET value=:v WHERE key='counter'");
            q.bindValue(":v", QString::number(i));
            if (!q.exec())
                return 3;
            // Some bulk, so a copy takes long enough to be interrupted.
            q.exec("UPDATE filler SET data=randomblob(length(data))");
            db.close();
        }
        QSqlDatabase::removeDatabase("child");
        std::printf("saving %d\n", i);
        std::fflush(stdout);
        if (!DocumentFileWriter::saveInPlace(workingCopy, document, 3))
            return 4;
        std::printf("saved %d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == "hold")
        return hold(args.at(2));
    if (args.size() >= 4 && args.at(1) == "filesave")
        return fileSave(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: lifecycle_child hold <wc> | filesave <doc> <wc>\n");
    return 64;
}
