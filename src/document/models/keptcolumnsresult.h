#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

// The rows of a model whose statement reads only some of its columns; the others read as
// NULL in every row.
//
// Qt's SQLite result keeps every value of every row and grows its store ten thousand values
// at a time, copying it whole each time: the all-reports model of years of reports, with two
// dozen columns of which all but four are read on demand, spent up to 100 ms there and held
// 13 MB of NULLs. Its rows are read whole when the statement runs, through SQLite's own
// interface on the same connection, as the driver reads them: the views of years of reports
// read every row at once anyway, and the driver's way made each value twice (half the time of
// a report made or deleted at 32,000 reports). No statement stays open behind the model.
class KeptColumnsResult : public QSqlResult
{
public:
    // fields: the columns the rows show. readAs[c]: where column c stands among the
    // statement's columns, or -1 for a column that reads NULL. The statement's last column is a
    // NULL of its own, so NULL reads as the driver reads it.
    KeptColumnsResult(const QSqlDatabase &db, const QSqlRecord &fields, const QVector<int> &readAs);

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
    QSqlDatabase db;
    const QSqlRecord fields;
    const QVector<int> readAs;
    // Values per row: the statement's columns but its last.
    int width = 0;
    QVariant null;
    QVector<QVariant> values;
    int rows = 0;
};
