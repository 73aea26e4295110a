/*
 * Copies the master data of the document behind the shared KQRDocument::database() connection into
 * a new database for a follow-up file. ExportMasterData opens the target, creates the schema and
 * wraps build in one transaction. build calls the table copies in a fixed order, most of them
 * through insertMasterData, which reads from the source connection and inserts into the target
 * with columns matched by name. A failed step reports its SQL error and returns false, and
 * ExportMasterData then rolls back and shows a general failure message. recordExportedTo and
 * exportedToValue work on the source's meta table on their own.
 */
#include "document/maintenance/kqrfollowupbuilder.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/records/entrynumber.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{
// SQL identifier quoting: embedded double quotes are doubled and the whole is wrapped, so a"b
// becomes "a""b".
QString quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QSqlDatabase sourceDb()
{
    // Every read in this file goes through this one shared connection, not through a connection of
    // its own.
    return *KQRDocument::database();
}
} // namespace

KQRFollowUpBuilder::KQRFollowUpBuilder(KQRDocument *source)
    : source(source), sourcePath(source ? source->getFilepath() : QString())
{
    // The columns that name the source take no NULL, even for a document without a file.
    if (sourcePath.isNull())
        sourcePath = QLatin1String("");
}

// Always false, so callers can end with return exportError().
bool KQRFollowUpBuilder::exportError()
{
    Prompter::critical(DocumentHost::instance()->messageParent(), tr("Fehler"),
                       tr("Export-Datenbank konnte nicht erstellt werden!"));
    return false;
}

// Always false for the same reason; unlike exportError it has no parent window.
bool KQRFollowUpBuilder::sqlWarning(const QString &text)
{
    Prompter::warning(nullptr, QStringLiteral("SQL Error"), text);
    return false;
}

QStringList KQRFollowUpBuilder::columns(QSqlDatabase db, const QString &table)
{
    // The table name comes from our own list; PRAGMA takes no bound values.
    QSqlQuery query(db);
    QStringList names;
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return names;
    while (query.next())
        names.append(query.value(QStringLiteral("name")).toString());
    return names;
}

int KQRFollowUpBuilder::columnCount(const QString &table)
{
    const QStringList names = columns(sourceDb(), table);
    // A table with 3 columns gives 3; an empty list, whether the table is missing or the read
    // failed, gives -1.
    return names.isEmpty() ? -1 : names.size();
}

bool KQRFollowUpBuilder::insertMasterData(QSqlDatabase target, const QString &table, const QString &clause,
                                          const QVariantMap &bindings, int *copied)
{
    // Reset first so early returns report 0; a failure in the middle leaves the number of rows
    // inserted before it.
    if (copied)
        *copied = 0;
    // A table missing from the source fails silently, without a warning.
    if (table.isEmpty() || columnCount(table) < 1)
        return false;
    // Columns by name, so an upgraded source with another column order copies right.
    const QStringList targetColumns = columns(target, table);
    QStringList names;
    // Source column order is kept, and only columns the target also has are copied; columns that
    // exist only in the target get their defaults.
    for (const QString &name : columns(sourceDb(), table)) {
        if (targetColumns.contains(name))
            names.append(quoted(name));
    }
    if (names.isEmpty())
        return false;

    QSqlQuery select(sourceDb());
    select.setForwardOnly(true);
    // clause is pasted in as it stands after the table name; an empty clause selects every row.
    bool ok =
        select.prepare(QStringLiteral("SELECT %1 FROM %2 %3").arg(names.join(", "), quoted(table), clause));
    // Values are bound only after a successful prepare; the names in bindings must match the
    // placeholders in clause.
    for (auto it = bindings.cbegin(); ok && it != bindings.cend(); ++it)
        select.bindValue(it.key(), it.value());
    if (!ok || !select.exec())
        return sqlWarning(select.lastError().text());

    QStringList marks;
    // One positional mark per copied column, so 3 columns give "?, ?, ?".
    for (int i = 0; i < names.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table), names.join(", "), marks.join(", "))))
        return sqlWarning(insert.lastError().text());
    while (select.next()) {
        for (int i = 0; i < names.size(); ++i)
            insert.bindValue(i, select.value(i));
        if (!insert.exec())
            return sqlWarning(insert.lastError().text());
        if (copied)
            ++*copied;
    }
    // A read that stopped early is a failed read, not an empty table.
    if (select.lastError().isValid())
        return sqlWarning(select.lastError().text());
    return true;
}

bool KQRFollowUpBuilder::copyMeta(QSqlDatabase target)
{
    QSqlQuery select(sourceDb());
    // The two export markers are left out, so the follow-up does not claim the source's links;
    // build writes its own exported-from row later.
    if (!select.prepare(QStringLiteral("SELECT key, value FROM meta WHERE key <> :key1 AND key <> :key2")))
        return sqlWarning(select.lastError().text());
    select.bindValue(QStringLiteral(":key1"), KQRDocumentSchema::MetaExportedTo);
    select.bindValue(QStringLiteral(":key2"), KQRDocumentSchema::MetaExportedFrom);
    if (!select.exec())
        return sqlWarning(select.lastError().text());

    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (:key, :value)")))
        return sqlWarning(insert.lastError().text());
    while (select.next()) {
        const QString key = select.value(0).toString();
        insert.bindValue(QStringLiteral(":key"), key);
        // The file version becomes the current one because the target was just created with the
        // current schema; every other value is copied as it is.
        insert.bindValue(QStringLiteral(":value"), key == KQRDocumentSchema::MetaFileVersion
                                                       ? QVariant(KQRDocumentSchema::FileVersion)
                                                       : select.value(1));
        if (!insert.exec())
            return sqlWarning(insert.lastError().text());
    }
    return true;
}

bool KQRFollowUpBuilder::copyLogos(QSqlDatabase target)
{
    QSqlQuery query(sourceDb());
    // Only the first kqr row is looked at.
    if (!query.exec(QStringLiteral("SELECT logo_image_id, logo2_image_id FROM kqr")))
        return sqlWarning(query.lastError().text());
    // No project row means false without a warning.
    if (!query.next())
        return false;
    const int first = query.value(0).toInt();
    const int second = query.value(1).toInt();
    QList<int> ids;
    // A NULL id reads as 0, so ids of 0 or below mean no logo. When both logos use the same image,
    // such as 7 and 7, that row is copied once.
    if (first > 0)
        ids.append(first);
    if (second > 0 && second != first)
        ids.append(second);
    for (int id : ids) {
        if (!insertMasterData(target, QStringLiteral("image"), QStringLiteral("WHERE id = :id"),
                              {{QStringLiteral(":id"), id}}))
            return false;
    }
    return true;
}

bool KQRFollowUpBuilder::copyReportNumbers(QSqlDatabase target)
{
    QSqlQuery select(sourceDb());
    // Every source report number is stored together with the source path, in id order.
    if (!select.exec(QStringLiteral("SELECT number FROM entry ORDER BY id")))
        return sqlWarning(select.lastError().text());
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO external_entry_number (number, filepath) VALUES (:number, :filepath)")))
        return sqlWarning(insert.lastError().text());
    while (select.next()) {
        insert.bindValue(QStringLiteral(":number"), select.value(0).toString());
        // sourcePath is never null here, because the constructor turns a null path into an empty
        // string.
        insert.bindValue(QStringLiteral(":filepath"), sourcePath);
        if (!insert.exec())
            return sqlWarning(insert.lastError().text());
    }
    return true;
}

QString KQRFollowUpBuilder::draftNumber(int highestSourceNumber)
{
    // The next number after the highest one in the source: 41 gives 42, padded to
    // EntryNumber::MinWidth and followed by " (Entwurf)". QString::arg fills %0 because it is the
    // lowest placeholder.
    return tr("%0 (Entwurf)").arg(EntryNumber::padded(highestSourceNumber + 1, EntryNumber::MinWidth));
}

bool KQRFollowUpBuilder::appendDraftReport(QSqlDatabase target)
{
    // The new report's number and id both continue the source's sequence, so they do not collide
    // with what the source used.
    const int highest = source->maxEntryNumber();

    QSqlQuery counter(sourceDb());
    if (!counter.prepare(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = :tablename")))
        return sqlWarning(counter.lastError().text());
    counter.bindValue(QStringLiteral(":tablename"), QStringLiteral("entry"));
    if (!counter.exec())
        return sqlWarning(counter.lastError().text());
    // build copied id_generator first, so the target has an entry row exactly when the source has
    // one; that choice decides between UPDATE and INSERT. A missing counter starts the new id at
    // 1.
    const bool hasCounter = counter.next();
    const int newId = hasCounter ? counter.value(0).toInt() + 1 : 1;

    QSqlQuery idQuery(target);
    idQuery.prepare(
        hasCounter
            ? QStringLiteral("UPDATE id_generator SET id_counter = :newid WHERE id_table = :tablename")
            : QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, :newid)"));
    idQuery.bindValue(QStringLiteral(":newid"), newId);
    idQuery.bindValue(QStringLiteral(":tablename"), QStringLiteral("entry"));
    if (!idQuery.exec())
        return sqlWarning(idQuery.lastError().text());

    static const char *const textColumns[] = {
        "persistent_document", "persistent_document_ct", "env_weather1", "env_weather2", "env_weather3",
        "env_temperature",     "env_humidity",           "progress",     "deficiencies", "tests",
        "interventions",       "special_incidents",      "notice"};
    static const char *const flagColumns[] = {"construction_material_sample", "print_notice",
                                              "print_telephone_notice"};
    // These names serve both as columns and as placeholders.
    QStringList names{QStringLiteral("id"),
                      QStringLiteral("locked"),
                      QStringLiteral("number"),
                      QStringLiteral("inspection_date"),
                      QStringLiteral("inspection_time_from"),
                      QStringLiteral("inspection_time_to"),
                      QStringLiteral("env_time")};
    for (const char *name : textColumns)
        names.append(QLatin1String(name));
    for (const char *name : flagColumns)
        names.append(QLatin1String(name));

    QSqlQuery insert(target);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO entry (%1) VALUES (:%2)").arg(names.join(", "), names.join(", :"))))
        return sqlWarning(insert.lastError().text());
    insert.bindValue(QStringLiteral(":id"), newId);
    insert.bindValue(QStringLiteral(":locked"), 0);
    insert.bindValue(QStringLiteral(":number"), draftNumber(highest));
    // The date and the three times are written in the schema's text formats; all three times get
    // the current clock time.
    insert.bindValue(QStringLiteral(":inspection_date"), KQRDocumentSchema::dateText(Clock::today()));
    for (const char *name : {"inspection_time_from", "inspection_time_to", "env_time"})
        insert.bindValue(QLatin1Char(':') + QLatin1String(name),
                         KQRDocumentSchema::timeText(Clock::now().time()));
    // Text columns get empty strings rather than NULL, and flag columns get false.
    for (const char *name : textColumns)
        insert.bindValue(QLatin1Char(':') + QLatin1String(name), QStringLiteral(""));
    for (const char *name : flagColumns)
        insert.bindValue(QLatin1Char(':') + QLatin1String(name), false);
    if (!insert.exec())
        return sqlWarning(insert.lastError().text());
    return true;
}

bool KQRFollowUpBuilder::build(QSqlDatabase target)
{
    const QString table[] = {QStringLiteral("id_generator"), QStringLiteral("addresslist"),
                             QStringLiteral("addresslist_item"), QStringLiteral("external_entry_number")};
    // id_generator comes first because appendDraftReport relies on the copied counter row.
    if (!insertMasterData(target, table[0]) || !copyMeta(target) || !insertMasterData(target, table[1]) ||
        !insertMasterData(target, table[2]))
        return false;
    // A follow-up without its project row would be no document at all.
    int projectRows = 0;
    // Exactly zero copied project rows also fails here, and insertMasterData gives no warning for
    // that case.
    if (!insertMasterData(target, QStringLiteral("kqr"), QString(), QVariantMap(), &projectRows) ||
        projectRows < 1)
        return false;
    // external_entry_number is copied before copyReportNumbers adds the source's own numbers, so
    // the follow-up keeps the numbers of earlier files as well.
    if (!insertMasterData(target, QStringLiteral("company"), QStringLiteral("WHERE category > 0")) ||
        !copyLogos(target) || !insertMasterData(target, table[3]) || !copyReportNumbers(target))
        return false;

    QSqlQuery from(target);
    if (!from.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (:key, :value)")))
        return sqlWarning(from.lastError().text());
    // The follow-up's link back to its source, written here because copyMeta skipped this key.
    from.bindValue(QStringLiteral(":key"), KQRDocumentSchema::MetaExportedFrom);
    from.bindValue(QStringLiteral(":value"), sourcePath);
    if (!from.exec())
        return sqlWarning(from.lastError().text());
    // The draft report comes last, after the counter row it updates has been copied.
    return appendDraftReport(target);
}

bool KQRFollowUpBuilder::ExportMasterData(QSqlDatabase target)
{
    // open() also creates the new file. A missing or invalid source is refused before anything is
    // written.
    if (!source || !source->isStateValid() || !target.open())
        return exportError();
    // The result is not checked. Exclusive locking keeps other connections from reading the
    // follow-up while it is being built.
    QSqlQuery(target).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    QString error;
    // The schema is created outside the transaction, so after a later failure the file keeps its
    // tables but no data.
    if (!KQRDocumentSchema::createSchema(target, &error)) {
        sqlWarning(error);
        return exportError();
    }
    if (!target.transaction())
        return exportError();
    if (!build(target)) {
        target.rollback();
        return exportError();
    }
    // A failed commit is reported with its SQL text before the general message.
    if (!target.commit()) {
        sqlWarning(target.lastError().text());
        target.rollback();
        return exportError();
    }
    return true;
}

QString KQRFollowUpBuilder::exportedToValue(bool &found)
{
    found = false;
    QSqlQuery query(sourceDb());
    // A failed prepare or exec warns and returns a null string with found left false.
    if (!query.prepare(QStringLiteral("SELECT key, value FROM meta WHERE key = :key"))) {
        Prompter::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
        return QString();
    }
    query.bindValue(QStringLiteral(":key"), KQRDocumentSchema::MetaExportedTo);
    if (!query.exec()) {
        Prompter::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
        return QString();
    }
    if (!query.next())
        return QString();
    found = true;
    // Column 1 is the value; column 0 is the key just matched.
    return query.value(1).toString();
}

bool KQRFollowUpBuilder::recordExportedTo(const QString &targetPath)
{
    // An earlier target stays recorded; a second export does not replace it.
    if (source->exportedTo())
        return true;
    // Through the meta model, so the document sees the row it holds.
    KQRSqlTableModel *meta = source->modelMeta();
    if (!meta)
        return false;
    // A negative row number means the append failed, and revertAll drops whatever the model had
    // started.
    if (meta->appendRow({{QStringLiteral("key"), KQRDocumentSchema::MetaExportedTo},
                         {QStringLiteral("value"), targetPath}}) < 0) {
        meta->revertAll();
        return false;
    }
    // Only a successful submit keeps the row; otherwise the model is reverted to the stored data.
    if (meta->submitAllReported())
        return true;
    meta->revertAll();
    return false;
}
