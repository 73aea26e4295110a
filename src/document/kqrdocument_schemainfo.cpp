/*
 * Turns SQLite's stored schema into a map from each table name to its columns: read_tables_info
 * lists the tables of the open connection and hands each CREATE statement to read_fields_info,
 * which splits the text between the first "(" and the last ")" at commas into a column name and
 * the rest of its definition.
 */
#include "document/kqrdocument.h"

#include <QSqlQuery>

KQRDocument::TablesInfo KQRDocument::read_tables_info() const
{
    TablesInfo tables;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT name,sql FROM sqlite_master WHERE type=:type")))
        return tables;
    query.bindValue(QStringLiteral(":type"), QStringLiteral("table"));
    if (!query.exec())
        return tables;
    while (query.next())
        tables.insert(query.value(0).toString(), read_fields_info(query.value(1).toString()));
    return tables;
}

QHash<QString, QString> KQRDocument::read_fields_info(const QString &createText)
{
    QHash<QString, QString> fields;
    // For example "CREATE TABLE t (id INTEGER PRIMARY KEY,\n  name TEXT)" gives id mapped to
    // "INTEGER PRIMARY KEY" and name mapped to "TEXT".
    const int open = createText.indexOf(QLatin1Char('('));
    const int close = createText.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return fields;
    // Each run of ASCII white space reads as one blank. Read at every open for every table: a
    // regular expression here cost more than SQLite's own reading of the schema.
    QString columns;
    columns.reserve(close - open);
    bool inBlank = false;
    for (int i = open + 1; i < close; ++i) {
        const QChar c = createText.at(i);
        const ushort code = c.unicode();
        const bool blank = code == ' ' || (code >= '\t' && code <= '\r');
        if (!blank)
            columns += c;
        else if (!inBlank)
            columns += QLatin1Char(' ');
        inBlank = blank;
    }
    const QStringList pieces = columns.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed();
        const int blank = piece.indexOf(QLatin1Char(' '));
        // A piece of a single word, with no type or constraint after it, is left out.
        if (blank < 0)
            continue;
        fields.insert(piece.left(blank).trimmed(), piece.mid(blank + 1).trimmed());
    }
    return fields;
}
