#pragma once

#include <QHash>
#include <QString>

class QSqlDatabase;

// Column name -> declaration text ("date" -> "DATE NOT NULL").
using FieldsInfo = QHash<QString, QString>;
// Table name -> its columns.
using TablesInfo = QHash<QString, FieldsInfo>;

// Reads the tables and columns of any database (not only the open document) from the
// CREATE TABLE texts in sqlite_master, the way KQRDocument::read_tables_info does.
class SchemaInfo
{
public:
    // Every table (including sqlite_sequence) with its columns; empty when the query fails.
    static TablesInfo readTables(const QSqlDatabase &db);
    // The columns of one CREATE TABLE text; a piece without a blank (no declaration) is skipped.
    static FieldsInfo readFields(const QString &createText);
};
