// The three upgrade steps that rebuild a table and convert its rows.
#include "document/upgrade/schemaupgrade.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace
{

// A column split from a CREATE TABLE text: the first word of a piece is the name, and the rest is
// its declaration with whitespace collapsed.
struct Column {
    QString name;
    QString declaration;
};

// The columns of a table in their stored order, read from its CREATE TABLE text.
QList<Column> orderedColumns(const QSqlDatabase &db, const QString &table)
{
    QList<Column> columns;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:name"));
    query.bindValue(QStringLiteral(":name"), table);
    // A missing table or a failed query gives an empty list; rebuildProgressDate() turns that into
    // an error.
    if (!query.exec() || !query.next())
        return columns;
    const QString text = query.value(0).toString();
    // The body lies between the first '(' and the last ')', so parentheses nested inside
    // declarations stay part of it.
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return columns;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString inner = text.mid(open + 1, close - open - 1).trimmed();
    // Runs of whitespace, newlines included, become single blanks, so the first blank separates
    // name from declaration. Example: "date  DATE\n NOT NULL" gives name "date" and declaration
    // "DATE NOT NULL".
    inner.replace(whiteSpace, QStringLiteral(" "));
    for (const QString &raw : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString piece = raw.trimmed();
        const int blank = piece.indexOf(QLatin1Char(' '));
        // A piece without a blank, a bare word, is skipped.
        if (blank > 0)
            columns.append({piece.left(blank).trimmed(), piece.mid(blank + 1).trimmed()});
    }
    return columns;
}

int asInt(const QVariant &v)
{
    // NULL reads as 0, so a missing count adds nothing to a sum and, without a type, counts as no
    // crew.
    return v.isNull() ? 0 : v.toInt();
}

// Old files may hold NULL where the converted table takes no NULL: an empty text then.
QString asText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

} // namespace

// entry_progress.date loses its NOT NULL. Every other column the table has keeps its
// declaration and its data: older programs kept only six columns here and dropped
// room names, positions and photo counts of files that already had them.
bool SchemaUpgrade::rebuildProgressDate()
{
    // The columns come from the stored CREATE text in order, so the SELECT lists below line up
    // with the recreated table column for column.
    const QList<Column> columns = orderedColumns(m_db, QStringLiteral("entry_progress"));
    QStringList definitions;
    QStringList names;
    for (const Column &c : columns) {
        names.append(c.name);
        // Only the date column's declaration is replaced by plain DATE. Example: "date DATE NOT
        // NULL" becomes "date DATE", and every other column keeps its text.
        definitions.append(c.name + QLatin1Char(' ') +
                           (c.name == QLatin1String("date") ? QStringLiteral("DATE") : c.declaration));
    }
    if (names.isEmpty()) {
        m_errorText = QStringLiteral("entry_progress: no columns");
        return false;
    }
    const QString list = names.join(QLatin1Char(','));
    const QString defs = definitions.join(QLatin1Char(','));
    // SQLite cannot change a column's constraint in place, so the table is copied to a temporary
    // backup, dropped, recreated with the loosened date and refilled. Naming the columns in both
    // SELECTs keeps every column's data in its place.
    const QStringList statements = {
        QStringLiteral("CREATE TEMPORARY TABLE entry_progress_backup(%1);").arg(defs),
        QStringLiteral("INSERT INTO entry_progress_backup SELECT %1 FROM entry_progress;").arg(list),
        QStringLiteral("DROP TABLE entry_progress;"),
        QStringLiteral("CREATE TABLE entry_progress(%1);").arg(defs),
        QStringLiteral("INSERT INTO entry_progress SELECT %1 FROM entry_progress_backup;").arg(list),
        QStringLiteral("DROP TABLE entry_progress_backup;"),
    };
    for (const QString &sql : statements) {
        // exec() records each statement and stops at the first failure; the transaction in run()
        // undoes a half-done rebuild.
        if (!exec(sql))
            return false;
    }
    return true;
}

// Up to three crews per workforce row become time-recording rows, and the row keeps
// their sum and their joined kinds.
bool SchemaUpgrade::convertWorkforce()
{
    QSqlQuery select(m_db);
    // Forward-only because the rows are read once, while inserts into another table run on the
    // same connection.
    select.setForwardOnly(true);
    // The SELECT text is recorded before it is prepared, so the diagnostics list it even when
    // prepare fails.
    m_statements.append(QStringLiteral(
        "SELECT id, entry_id, count1, type1, count2, type2, count3, type3 FROM entry_workforce"));
    if (!select.prepare(m_statements.last()) || !select.exec())
        return fail(select);
    // counter numbers the new time-recording rows from 1 across all workforce rows. It becomes
    // their ids, and its last value goes to id_generator.
    int counter = 0;
    while (select.next()) {
        for (int pair = 0; pair < 3; ++pair) {
            // Pair p reads its count at column 2+2p and its type at 3+2p. Example: pair 0 is
            // count1/type1 at 2/3, and pair 2 is count3/type3 at 6/7.
            const int count = asInt(select.value(2 + 2 * pair));
            const QString type = asText(select.value(3 + 2 * pair));
            // A crew is skipped only when it has neither a positive count nor a type; a type with
            // count 0 still gets a row.
            if (count <= 0 && type.isEmpty())
                continue;
            ++counter;
            QSqlQuery insert(m_db);
            insert.prepare(
                QStringLiteral("INSERT INTO entry_time_recording (id, entry_id, workforce_id, "
                               "person_count, person_type) \t\t\t\t\t\t    VALUES (:id, :entry_id, "
                               ":workforce_id, :count, :type);"));
            insert.bindValue(QStringLiteral(":id"), counter);
            insert.bindValue(QStringLiteral(":entry_id"), asInt(select.value(1)));
            insert.bindValue(QStringLiteral(":workforce_id"), asInt(select.value(0)));
            insert.bindValue(QStringLiteral(":count"), count);
            insert.bindValue(QStringLiteral(":type"), type);
            if (!insert.exec())
                return fail(insert);
        }
    }
    // The select is finished before the connection runs the statements that follow.
    select.finish();

    // id_generator receives the last id used. Example: 5 after five crews, and 0 when there were
    // no crews.
    QSqlQuery generator(m_db);
    generator.prepare(
        QStringLiteral("INSERT INTO id_generator (id_table, id_counter)\tVALUES (:tablename, :id);"));
    generator.bindValue(QStringLiteral(":tablename"), QStringLiteral("entry_time_recording"));
    generator.bindValue(QStringLiteral(":id"), counter);
    if (!generator.exec())
        return fail(generator);

    // The backup already has the new layout: one person_count and one person_type instead of three
    // pairs, plus man_hours.
    if (!exec(
            QStringLiteral("CREATE TEMPORARY TABLE entry_workforce_backup(id INTEGER NOT NULL PRIMARY "
                           "KEY,entry_id INTEGER NOT NULL,company_id INTEGER,comment TEXT NOT "
                           "NULL,person_count INTEGER NOT NULL,person_type  TEXT NOT NULL,man_hours REAL);")))
        return false;

    QSqlQuery rows(m_db);
    rows.setForwardOnly(true);
    // A second pass reads entry_workforce by column name and builds one merged row for each
    // workforce row.
    if (!rows.prepare(QStringLiteral("SELECT * FROM entry_workforce")) || !rows.exec())
        return fail(rows);
    while (rows.next()) {
        const QSqlRecord r = rows.record();
        const QString type1 = asText(r.value(QStringLiteral("type1")));
        const QString type2 = asText(r.value(QStringLiteral("type2")));
        const QString type3 = asText(r.value(QStringLiteral("type3")));
        // Kinds are joined with ", " in order, dropping empty ones and repeats of an earlier kind.
        // Example: "Maurer", "Maurer", "Helfer" gives "Maurer, Helfer", and "", "Helfer", "" gives
        // "Helfer".
        QString merged = type1;
        auto append = [&merged](const QString &t) {
            if (!merged.isEmpty())
                merged += QStringLiteral(", ");
            merged += t;
        };
        if (!type2.isEmpty() && type2 != type1)
            append(type2);
        if (!type3.isEmpty() && type3 != type1 && type3 != type2)
            append(type3);
        // The row keeps the sum of its three counts, with NULL read as 0. Example: 2, NULL, 3
        // gives 5.
        const int count = asInt(r.value(QStringLiteral("count1"))) +
                          asInt(r.value(QStringLiteral("count2"))) + asInt(r.value(QStringLiteral("count3")));
        QSqlQuery insert(m_db);
        // man_hours is not inserted, so it is NULL in every converted row.
        insert.prepare(
            QStringLiteral("INSERT INTO entry_workforce_backup (id, entry_id, company_id, comment, "
                           "person_count, person_type) VALUES (:id, :entry_id, :company_id, "
                           ":comment, :count, :type);"));
        insert.bindValue(QStringLiteral(":id"), asInt(r.value(QStringLiteral("id"))));
        insert.bindValue(QStringLiteral(":entry_id"), asInt(r.value(QStringLiteral("entry_id"))));
        insert.bindValue(QStringLiteral(":company_id"), asInt(r.value(QStringLiteral("company_id"))));
        insert.bindValue(QStringLiteral(":comment"), asText(r.value(QStringLiteral("comment"))));
        insert.bindValue(QStringLiteral(":count"), count);
        insert.bindValue(QStringLiteral(":type"), merged);
        if (!insert.exec())
            return fail(insert);
    }
    rows.finish();

    // The old table is dropped and recreated with the same column text as the backup. That is why
    // the SELECT * copy matches column for column.
    const QStringList statements = {
        QStringLiteral("DROP TABLE entry_workforce;"),
        QStringLiteral("CREATE TABLE entry_workforce(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT "
                       "NULL,company_id INTEGER,comment TEXT NOT NULL,person_count INTEGER NOT "
                       "NULL,person_type  TEXT NOT NULL,man_hours REAL);"),
        QStringLiteral("INSERT INTO entry_workforce SELECT * FROM entry_workforce_backup;"),
        QStringLiteral("DROP TABLE entry_workforce_backup;"),
    };
    for (const QString &sql : statements) {
        if (!exec(sql))
            return false;
    }
    return true;
}

// Materials get quantity and unit; the two old check boxes become an "OK, " in front of
// their texts.
bool SchemaUpgrade::convertMaterial()
{
    // One column text serves both the temporary backup and the recreated table, so the final
    // SELECT * copy lines up.
    const QString columns = QStringLiteral(
        "(id INTEGER NOT NULL PRIMARY KEY,entry_id INTEGER NOT NULL,material TEXT NOT "
        "NULL,quantity REAL,unit TEXT,process TEXT NOT NULL,company_id INTEGER,material_temperature "
        "INTEGER NOT NULL,conditions TEXT NOT NULL,workflow TEXT NOT NULL,note TEXT NOT NULL,document "
        "TEXT);");
    if (!exec(QStringLiteral("CREATE TEMPORARY TABLE entry_constructionmaterial_backup") + columns))
        return false;

    QSqlQuery rows(m_db);
    rows.setForwardOnly(true);
    if (!rows.prepare(QStringLiteral("SELECT * FROM entry_constructionmaterial")) || !rows.exec())
        return fail(rows);
    while (rows.next()) {
        const QSqlRecord r = rows.record();
        QString conditions = asText(r.value(QStringLiteral("conditions")));
        QString workflow = asText(r.value(QStringLiteral("workflow")));
        // Any non-zero check box value prefixes "OK, " to its text. Example: conditions "dry" with
        // conditions_ok 1 becomes "OK, dry", and an empty text becomes "OK, ".
        if (asInt(r.value(QStringLiteral("conditions_ok"))) != 0)
            conditions.prepend(QStringLiteral("OK, "));
        if (asInt(r.value(QStringLiteral("workflow_ok"))) != 0)
            workflow.prepend(QStringLiteral("OK, "));
        QSqlQuery insert(m_db);
        // quantity and unit are new and not inserted, so they start as NULL; the two _ok columns
        // are not carried over.
        insert.prepare(QStringLiteral(
            "INSERT INTO entry_constructionmaterial_backup (id, entry_id, material, process, company_id, "
            "material_temperature, conditions, workflow, note, document) VALUES (:id, :entry_id, :material, "
            ":process, :company_id, :material_temperature, :conditions, :workflow, :note, :document);"));
        insert.bindValue(QStringLiteral(":id"), asInt(r.value(QStringLiteral("id"))));
        insert.bindValue(QStringLiteral(":entry_id"), asInt(r.value(QStringLiteral("entry_id"))));
        insert.bindValue(QStringLiteral(":material"), asText(r.value(QStringLiteral("material"))));
        insert.bindValue(QStringLiteral(":process"), asText(r.value(QStringLiteral("process"))));
        insert.bindValue(QStringLiteral(":company_id"), asInt(r.value(QStringLiteral("company_id"))));
        insert.bindValue(QStringLiteral(":material_temperature"),
                         asInt(r.value(QStringLiteral("material_temperature"))));
        insert.bindValue(QStringLiteral(":conditions"), conditions);
        insert.bindValue(QStringLiteral(":workflow"), workflow);
        insert.bindValue(QStringLiteral(":note"), asText(r.value(QStringLiteral("note"))));
        insert.bindValue(QStringLiteral(":document"), r.value(QStringLiteral("document")).toString());
        if (!insert.exec())
            return fail(insert);
    }
    rows.finish();

    // Drop, recreate from the same column text and copy back. Any failure leaves the transaction
    // in run() to undo the partial conversion.
    const QStringList statements = {
        QStringLiteral("DROP TABLE entry_constructionmaterial;"),
        QStringLiteral("CREATE TABLE entry_constructionmaterial") + columns,
        QStringLiteral(
            "INSERT INTO entry_constructionmaterial SELECT * FROM entry_constructionmaterial_backup;"),
        QStringLiteral("DROP TABLE entry_constructionmaterial_backup;"),
    };
    for (const QString &sql : statements) {
        if (!exec(sql))
            return false;
    }
    return true;
}
