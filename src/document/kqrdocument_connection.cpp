#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/lifecycle/trackeddatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

bool KQRDocument::openConnection(const QString &workingCopyPath)
{
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        qAddPostRoutine(&KQRDocument::releaseDatabase);
        cleanupRegistered = true;
    }
    if (state_valid)
        return false;
    // Whatever was known of a file belongs to the connection before.
    file_state_known = false;
    deficiency_texts_read.reset();
    if (db.isOpen())
        db.close();
    db = QSqlDatabase::contains(ConnectionName)
             ? QSqlDatabase::database(ConnectionName, false)
             : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    // Through the tracked file layer: a save can then tell that the working copy holds only
    // what this connection wrote, and copy it without taking the connection's locks away.
    db.setDatabaseName(TrackedDatabase::uri(workingCopyPath));
    db.setConnectOptions(QLatin1String(TrackedDatabase::ConnectOptions));
    if (!db.open())
        return false;
    // Keeps every lock this connection takes until it is closed: no other connection can
    // touch the working copy after our first write.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))) {
        qWarning() << "locking mode:" << pragma.lastError().text();
        pragma.finish();
        db.close();
        return false;
    }
    filepath_working_copy = workingCopyPath;
    transaction_depth = 0;
    transaction_failed = false;
    return true;
}

bool KQRDocument::attachConnection(const QString &workingCopyPath)
{
    if (state_valid || !openConnection(workingCopyPath))
        return false;
    createModels();
    state_valid = true;
    return true;
}

int KQRDocument::pauseFlushing()
{
    QSqlQuery syncMode(db);
    const int flushMode = syncMode.exec(QStringLiteral("PRAGMA synchronous")) && syncMode.next()
                              ? syncMode.value(0).toInt()
                              : 2;
    syncMode.finish();
    syncMode.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    return flushMode;
}

void KQRDocument::resumeFlushing(int flushMode)
{
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = %1").arg(flushMode));
}

void KQRDocument::detachConnection()
{
    stopIndexes();
    destroyModels();
    if (db.isOpen())
        resetTransactions();
    releaseDatabase();
    state_valid = false;
}

bool KQRDocument::runSchema(QString *error)
{
    const QStringList statements = KQRDocumentSchema::statements(KQRDocumentSchema::createText());
    if (statements.isEmpty()) {
        if (error)
            *error = QStringLiteral("database_create.sql is missing");
        return false;
    }
    beginTransaction();
    if (!KQRDocumentSchema::execStatements(db, statements, error)) {
        rollbackTransaction();
        return false;
    }
    return endTransaction();
}
