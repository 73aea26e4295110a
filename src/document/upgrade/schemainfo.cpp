/*
 * Lists the tables of any given connection from sqlite_master and hands each CREATE TABLE text to
 * the document's column parser, so upgrade code can inspect a file other than the open document.
 */
#include "document/upgrade/schemainfo.h"

#include "document/kqrdocument.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

TablesInfo SchemaInfo::readTables(const QSqlDatabase &db)
{
    TablesInfo tables;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name,sql FROM sqlite_master WHERE type=:type"));
    query.bindValue(QStringLiteral(":type"), QStringLiteral("table"));
    // A failed query gives an empty map, the same as a database without tables.
    if (!query.exec())
        return tables;
    while (query.next())
        tables.insert(query.value(0).toString(), readFields(query.value(1).toString()));
    return tables;
}

FieldsInfo SchemaInfo::readFields(const QString &createText)
{
    // One parser for the whole program: the document's.
    return KQRDocument::read_fields_info(createText);
}
