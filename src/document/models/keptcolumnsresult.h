#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

// The rows of a statement, read forward as they are asked for, keeping per row only the
// columns that differ from row to row. The others are constants of the statement (such as
// "NULL AS name") and are kept once.
//
// Qt's SQLite result keeps every value of every row and grows its store ten thousand values
// at a time, copying it whole each time: the all-reports model of years of reports, with its
// two dozen columns, spent up to 100 ms there and held 13 MB for columns that are all NULL.
// The values are the driver's own, read through a forward-only query on the same connection
// (which the driver finalizes when the connection closes).
class KeptColumnsResult : public QSqlResult
{
public:
    // constant[c]: column c holds the same value in every row.
    KeptColumnsResult(const QSqlDatabase &db, const QVector<bool> &constant);

protected:
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool reset(const QString &statement) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    bool readNext();

    QSqlQuery source;
    QVector<bool> constant;
    QSqlRecord fields;
    // Column -> its place among the kept values of a row, or -1 for a constant.
    QVector<int> keptPlace;
    int keptCount = 0;
    QVector<QVariant> constants;
    QVector<QVariant> values;
    int rows = 0;
    bool atEnd = false;
};
