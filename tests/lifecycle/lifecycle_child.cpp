// Second process for the lifecycle tests.
//   hold <working copy>          takes the working-copy lock, prints "locked", waits for stdin to close
//   filesave <document> <wc> [n] writes a counter into the working copy and saves it in place keeping
//                                n backups (3), forever
//   open <document>              opens the document, prints "opened" or "refused", waits for stdin to close;
//                                with LIFECYCLE_HOLD_AT_MESSAGE set, the first message prints "shown <title>"
//                                and never returns: a run killed while a message is shown
//   docsave <document>           opens the document, prints "opened <counter> <modified> <elsewhere>"
//                                (elsewhere 1: its working copy is not beside it), raises its counter
//                                and saves, forever
//   peek <database>              reads the database on a connection of its own: prints "read" or
//                                "locked" (another process holds its SQLite lock)
//   edit <document>              opens the document and raises its counter in the working copy,
//                                printing "edited N" after each, never saving, forever
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/documentfilewriter.h"
#include "document/lifecycle/workingcopyfill.h"
#include "document/lifecycle/workingcopylock.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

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

int fileSave(const QString &document, const QString &workingCopy, int backups)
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
        if (!DocumentFileWriter::saveInPlace(workingCopy, document, backups))
            return 4;
        std::printf("saved %d\n", i);
        std::fflush(stdout);
    }
}

// Prints the title of the first message shown and stays there, as a user who never answers.
class PrompterHoldingAtMessage : public ScriptedPrompter
{
public:
    QMessageBox::StandardButton message(Kind, QWidget *, const QString &title, const QString &,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        std::printf("shown %s\n", qPrintable(title));
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
};

int openAndHold(const QString &document)
{
    std::unique_ptr<ScriptedPrompter> prompter = qEnvironmentVariableIsSet("LIFECYCLE_HOLD_AT_MESSAGE")
                                                     ? std::make_unique<PrompterHoldingAtMessage>()
                                                     : std::make_unique<ScriptedPrompter>();
    // A large file's working copy never gets past its first piece: a run killed while copying.
    if (qEnvironmentVariableIsSet("LIFECYCLE_HOLD_COPY"))
        WorkingCopyFill::setBeforePieceForTests([] {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        });
    KQRDocument doc;
    if (doc.openDocument(document) != 0) {
        std::printf("refused\n");
        return 1;
    }
    std::printf("opened\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
    return doc.closeDocument() ? 0 : 5;
}

// The meta row "counter" of the open document.
int counterRow(KQRSqlTableModel *meta)
{
    meta->fetch_all();
    int row = 0;
    while (row < meta->rowCount() && meta->data(row, "key", Qt::EditRole).toString() != "counter")
        ++row;
    return row;
}

bool openOrSay(KQRDocument &doc, const QString &document, const ScriptedPrompter &prompter)
{
    if (const int refused = doc.openDocument(document); refused != 0) {
        // The parent shows stderr when no first line comes.
        std::fprintf(stderr, "open returned %d; messages: %s\n", refused, qPrintable(prompter.dump()));
        return false;
    }
    return true;
}

int edit(const QString &document)
{
    ScriptedPrompter prompter;
    KQRDocument doc;
    if (!openOrSay(doc, document, prompter))
        return 2;
    for (int i = 1;; ++i) {
        KQRSqlTableModel *meta = doc.modelMeta();
        meta->setData(counterRow(meta), "value", QString::number(i), Qt::EditRole);
        if (!meta->submitAll())
            return 3;
        std::printf("edited %d\n", i);
        std::fflush(stdout);
    }
}

int documentSave(const QString &document)
{
    // A working copy left by the previous kill is taken up (the question's default).
    ScriptedPrompter prompter;
    KQRDocument doc;
    if (!openOrSay(doc, document, prompter))
        return 2;
    bool opened = false;
    for (;;) {
        KQRSqlTableModel *meta = doc.modelMeta();
        const int row = counterRow(meta);
        const int i = meta->data(row, "value", Qt::EditRole).toInt() + 1;
        if (!opened) {
            // The last figure: 1 when the working copy is not the one beside the document.
            std::printf("opened %d %d %d\n", i - 1, doc_modified ? 1 : 0,
                        doc.getFilepathWorkingCopy() == document + ".workingcopy" ? 0 : 1);
            opened = true;
        }
        meta->setData(row, "value", QString::number(i), Qt::EditRole);
        std::printf("saving %d\n", i);
        std::fflush(stdout);
        if (doc.saveDocument() != 0)
            return 4;
        std::printf("saved %d\n", i);
        std::fflush(stdout);
    }
}

int peek(const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
    db.setDatabaseName(database);
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0");
    if (!db.open())
        return 2;
    QSqlQuery q(db);
    const bool read = q.exec("SELECT count(*) FROM meta") && q.next();
    std::printf("%s\n", read ? "read" : "locked");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "hold" || mode == "filesave" || mode == "peek") {
        // The file-level modes start fast: no GUI application.
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments();
        if (args.size() >= 3 && mode == "hold")
            return hold(args.at(2));
        if (args.size() >= 3 && mode == "peek")
            return peek(args.at(2));
        if (args.size() >= 4)
            return fileSave(args.at(2), args.at(3), args.size() >= 5 ? args.at(4).toInt() : 3);
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == "open")
        return openAndHold(args.at(2));
    if (args.size() >= 3 && args.at(1) == "docsave")
        return documentSave(args.at(2));
    if (args.size() >= 3 && args.at(1) == "edit")
        return edit(args.at(2));
    std::fprintf(stderr,
                 "usage: lifecycle_child hold <wc> | filesave <doc> <wc> [n] | peek <db> | open <doc> | "
                 "docsave <doc> | edit <doc>\n");
    return 64;
}
