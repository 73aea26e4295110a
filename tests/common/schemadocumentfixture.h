#pragma once

#include "document/kqrdocumentschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QtDebug>

#include <functional>

// Test document files built in code: the built-in schema in a real SQLite file, then each
// test's own rows. Runs on a connection of its own that is gone again on return.
namespace SchemaDocumentFixture
{

// Creates the schema in the file at path, runs statements in order and then fill (when
// given). Stops at the first failure, warns with its text and puts it in error (when given).
inline bool build(const QString &path, const QStringList &statements,
                  const std::function<bool(QSqlDatabase)> &fill = {}, QString *error = nullptr)
{
    const QString name = QUuid::createUuid().toString();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            // Test files need no crash safety; this keeps each fixture fast.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
            QString schemaError;
            if (!KQRDocumentSchema::createSchema(db, &schemaError))
                failure = QStringLiteral("schema: ") + schemaError;
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                if (!failure.isEmpty())
                    break;
                if (!query.exec(statement))
                    failure = statement + QStringLiteral(": ") + query.lastError().text();
            }
            query.finish();
            if (failure.isEmpty() && fill && !fill(db))
                failure = QStringLiteral("fixture rows failed");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        qWarning().noquote() << failure;
    if (error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace SchemaDocumentFixture
