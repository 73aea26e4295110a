#include "document/models/reportindexes.h"

#include "document/lifecycle/databasecheck.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString ReportIndexes::sectionIndexName(const QString &table)
{
    return table + QStringLiteral("_entry_id_index");
}

const QList<ReportIndexes::Index> &ReportIndexes::all()
{
    static const QList<Index> indexes = [] {
        QList<Index> list;
        for (const char *table :
             {"entry_attendee", "entry_workforce", "entry_time_recording", "entry_progress", "entry_photo",
              "entry_task", "entry_constructionmeasure", "entry_constructionmaterial",
              "entry_scheduleddelivery", "entry_telephone_notice", "entry_concern", "entry_equipment"})
            list.append(
                {sectionIndexName(QLatin1String(table)), QLatin1String(table), QStringLiteral("entry_id")});
        // Holds all the all-reports model reads of every report, so neither the list nor the
        // calendar reads the long texts stored beside them.
        list.append({QStringLiteral("entry_list_index"), QStringLiteral("entry"),
                     QStringLiteral("id, locked, number, inspection_date")});
        // The report list shows the reports by number: read in that order, its first rows come
        // without sorting every report of the diary first.
        list.append({QStringLiteral("entry_number_index"), QStringLiteral("entry"),
                     QStringLiteral("number, locked, inspection_date")});
        // Converted diaries hold no free deficiency text; the open learns that from the index.
        list.append({QStringLiteral("entry_deficiencies_index"), QStringLiteral("entry"),
                     QStringLiteral("deficiencies")});
        // The workforce tables of the printouts join each workforce row with its time records;
        // without it every workforce row walks all time records of the diary.
        list.append({QStringLiteral("entry_time_recording_workforce_id_index"),
                     QStringLiteral("entry_time_recording"), QStringLiteral("workforce_id")});
        // The deficiency list finds each printed deficiency's photos by it, for the annex and the
        // thumbnails; without it every deficiency with photos walks all photos of the diary.
        list.append({QStringLiteral("entry_photo_relation_id_index"), QStringLiteral("entry_photo"),
                     QStringLiteral("relation_id")});
        return list;
    }();
    return indexes;
}

QList<ReportIndexes::Index> ReportIndexes::missing(const QStringList &tables, const QStringList &indexes)
{
    QList<Index> lacking;
    for (const Index &index : all())
        if (tables.contains(index.table) && !indexes.contains(index.name))
            lacking << index;
    return lacking;
}

bool ReportIndexes::ensure(QSqlDatabase db, QString *error)
{
    QStringList present, indexes;
    QString reason;
    if (!DatabaseCheck::tableNames(db, &present, &reason, &indexes)) {
        if (error)
            *error = reason;
        return false;
    }
    const QList<Index> lacking = missing(present, indexes);
    QSqlQuery query(db);
    if (lacking.isEmpty())
        return true;
    // A savepoint nests inside a transaction the caller holds and is one of its own otherwise.
    // An index the file's format cannot take (an old format lacking a column) is left out; the
    // others are made all the same.
    if (!query.exec(QStringLiteral("SAVEPOINT report_indexes"))) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    bool ok = true;
    for (const Index &index : lacking) {
        if (make(db, index, ok ? error : nullptr))
            continue;
        ok = false;
    }
    if (!query.exec(QStringLiteral("RELEASE report_indexes"))) {
        if (ok && error)
            *error = query.lastError().text();
        query.exec(QStringLiteral("ROLLBACK TO report_indexes"));
        query.exec(QStringLiteral("RELEASE report_indexes"));
        ok = false;
    }
    return ok;
}

bool ReportIndexes::make(QSqlDatabase db, const Index &index, QString *error)
{
    // Names are our own constants; nothing from outside goes into the statement.
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                       .arg(index.name, index.table, index.columns)))
        return true;
    if (error)
        *error = index.name + QStringLiteral(": ") + query.lastError().text();
    return false;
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
