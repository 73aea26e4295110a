#pragma once

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtTest>

// Helpers for tests that work on a document's working copy with SQL.
namespace DocFixture
{

// One value of a query on the document connection; an invalid QVariant when no row comes back.
inline QVariant value(const QString &sql)
{
    QSqlQuery query(KQRDocument::db);
    if (!query.exec(sql)) {
        qWarning() << sql << query.lastError().text();
        return QVariant();
    }
    return query.next() ? query.value(0) : QVariant();
}

// All rows of a query, each row's columns joined with "|" (NULL shown as "<null>").
inline QStringList rows(const QString &sql)
{
    QStringList result;
    QSqlQuery query(KQRDocument::db);
    if (!query.exec(sql)) {
        qWarning() << sql << query.lastError().text();
        return result;
    }
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

inline bool exec(const QString &sql)
{
    QSqlQuery query(KQRDocument::db);
    if (!query.exec(sql)) {
        qWarning() << sql << query.lastError().text();
        return false;
    }
    return true;
}

// Every id handed out was stored, so each table's highest id is its id_generator counter.
inline void verifyCountersMatchIds()
{
    for (const QString &table : KQRDocumentSchema::idGeneratorTables()) {
        const QVariant counter =
            value(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = '%1'").arg(table));
        const QVariant highest = value(QStringLiteral("SELECT max(id) FROM %1").arg(table));
        QVERIFY2(counter.isNull() == highest.isNull() && counter.toInt() == highest.toInt(),
                 qPrintable(QStringLiteral("%1: highest id %2, counter %3")
                                .arg(table, highest.toString(), counter.toString())));
    }
}

// Closes the connection and deletes the working copy and the temp folder.
inline void discard(KQRDocument &doc)
{
    const QString path = doc.getFilepathWorkingCopy();
    doc.detachConnection();
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace DocFixture
