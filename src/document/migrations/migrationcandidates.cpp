#include "document/migrations/migrationcandidates.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace
{
// Runs a query without bound values; false (traced) when the database refused it.
bool run(QSqlQuery &query, const QString &sql)
{
    query.setForwardOnly(true);
    if (query.prepare(sql) && query.exec())
        return true;
    qWarning() << "migration check failed:" << query.lastError().text();
    return false;
}
} // namespace

std::optional<QMap<int, QSet<int>>> MigrationCandidates::photoGroupsToRenumber(const QSqlDatabase &db)
{
    // The kind is matched as the photo models filter it (type = '1' ...), so both see the same
    // rows. Sorted by pos, a group reads 1..n exactly when every value is an integer, the smallest
    // is 1, the largest is n and all are distinct; anything else goes to the models, which decide
    // row by row as before.
    const QString sql = QStringLiteral(
        "SELECT entry_id, kind FROM ("
        " SELECT entry_id, pos, CASE WHEN type = '1' THEN 1 WHEN type = '2' THEN 2 WHEN type = '3' THEN 3"
        " WHEN type = '4' THEN 4 WHEN type = '5' THEN 5 END AS kind FROM entry_photo)"
        " WHERE kind IS NOT NULL GROUP BY entry_id, kind"
        " HAVING sum(typeof(pos) <> 'integer') > 0 OR min(pos) <> 1 OR max(pos) <> count(*)"
        " OR count(DISTINCT pos) <> count(*)");
    QSqlQuery query(db);
    if (!run(query, sql))
        return std::nullopt;
    QMap<int, QSet<int>> groups;
    while (query.next())
        groups[query.value(0).toInt()].insert(query.value(1).toInt());
    return groups;
}

std::optional<QSet<int>> MigrationCandidates::reportsWithCaptionedDeficiencyPhotos(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!run(query, QStringLiteral("SELECT DISTINCT entry_id FROM entry_photo"
                                   " WHERE type = '2' AND comment IS NOT NULL AND comment <> ''")))
        return std::nullopt;
    QSet<int> reports;
    while (query.next())
        reports.insert(query.value(0).toInt());
    return reports;
}
