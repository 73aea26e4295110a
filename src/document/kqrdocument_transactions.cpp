/*
 * Nests transactions over the shared database connection by counting depth: only the outermost
 * begin and end issue BEGIN and COMMIT, and a rollback at any inner level marks the whole
 * transaction failed, so the outermost end rolls it back instead.
 */
#include "document/kqrdocument.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace
{
bool run(const QString &statement)
{
    QSqlQuery query(KQRDocument::db);
    if (query.exec(statement))
        return true;
    qWarning() << statement << query.lastError().text();
    return false;
}
} // namespace

bool KQRDocument::beginTransaction()
{
    bool ok = true;
    if (transaction_depth == 0) {
        transaction_failed = false;
        ok = run(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));
    }
    ++transaction_depth;
    return ok;
}

bool KQRDocument::endTransaction()
{
    if (transaction_depth <= 0) {
        transaction_depth = 0;
        return false;
    }
    // For example begin, begin, rollback leaves depth 1 with the failure flag set; the last end
    // then reaches depth 0, runs ROLLBACK and returns false.
    if (--transaction_depth > 0)
        return !transaction_failed;
    if (transaction_failed) {
        transaction_failed = false;
        run(QStringLiteral("ROLLBACK TRANSACTION"));
        return false;
    }
    if (run(QStringLiteral("COMMIT TRANSACTION")))
        return true;
    // A commit that failed leaves the transaction open; never let it linger.
    run(QStringLiteral("ROLLBACK TRANSACTION"));
    return false;
}

void KQRDocument::rollbackTransaction()
{
    if (transaction_depth <= 0) {
        transaction_depth = 0;
        return;
    }
    transaction_failed = true;
    if (--transaction_depth == 0) {
        transaction_failed = false;
        run(QStringLiteral("ROLLBACK TRANSACTION"));
    }
}

void KQRDocument::resetTransactions()
{
    // Drops an open transaction of any depth with a single ROLLBACK.
    if (transaction_depth > 0)
        run(QStringLiteral("ROLLBACK TRANSACTION"));
    transaction_depth = 0;
    transaction_failed = false;
}
