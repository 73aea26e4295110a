#include "document/models/reportindexes.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const QStringList &ReportIndexes::tables()
{
    static const QStringList names{"entry_attendee",
                                   "entry_workforce",
                                   "entry_time_recording",
                                   "entry_progress",
                                   "entry_photo",
                                   "entry_task",
                                   "entry_constructionmeasure",
                                   "entry_constructionmaterial",
                                   "entry_scheduleddelivery",
                                   "entry_telephone_notice",
                                   "entry_concern",
                                   "entry_equipment"};
    return names;
}

QString ReportIndexes::indexName(const QString &table)
{
    return table + QStringLiteral("_entry_id_index");
}

bool ReportIndexes::ensure(QSqlDatabase db, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')"))) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    QSet<QString> present, indexes;
    while (query.next())
        (query.value(0).toString() == QLatin1String("table") ? present : indexes)
            << query.value(1).toString();
    query.finish();
    QStringList missing;
    for (const QString &table : tables()) {
        // A file of an old format may lack a table; the upgrade makes it or the open refuses.
        if (present.contains(table) && !indexes.contains(indexName(table)))
            missing << table;
    }
    if (missing.isEmpty())
        return true;
    // Table names are our own constants; nothing from outside goes into the statement.
    // A savepoint nests inside a transaction the caller holds and is one of its own otherwise.
    bool ok = query.exec(QStringLiteral("SAVEPOINT report_indexes"));
    for (int i = 0; ok && i < missing.size(); ++i)
        ok = query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (entry_id)")
                            .arg(indexName(missing.at(i)), missing.at(i)));
    if (!ok && error)
        *error = query.lastError().text();
    if (!ok)
        query.exec(QStringLiteral("ROLLBACK TO report_indexes"));
    query.exec(QStringLiteral("RELEASE report_indexes"));
    return ok;
}

bool ReportIndexes::ensure(const QString &path, QString *error)
{
    const QString connection = QStringLiteral("WKBINDEXES");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = ensure(db, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}
