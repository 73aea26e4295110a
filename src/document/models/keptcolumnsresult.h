#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The rows of a model whose statement reads only some of its columns; the others read as
// NULL in every row. Rows are read forward as they are asked for.
//
// Qt's SQLite result keeps every value of every row and grows its store ten thousand values
// at a time, copying it whole each time: the all-reports model of years of reports, with two
// dozen columns of which all but four are read on demand, spent up to 100 ms there and held
// 13 MB of NULLs. The statement is the driver's own, prepared through a forward-only query on
// the same connection (which the driver finalizes when the connection closes); its rows are
// stepped through SQLite's own interface and each value made once, as the driver makes it. The
// driver's way made every text twice (SQLite's conversion, then its own copy), which cost the
// re-read of the list after each report made or deleted more than the reading itself; and the
// first row's texts, which it read as it ran the statement, went through SQLite's conversion,
// after which ill-formed bytes look well-formed.
class KeptColumnsResult : public QSqlResult
{
public:
    // fields: the columns the rows show. readAs[c]: where column c stands among the
    // statement's columns, or -1 for a column that reads NULL. The statement's last column is a
    // NULL of its own, so NULL reads as the driver reads it.
    KeptColumnsResult(const QSqlDatabase &db, const QSqlRecord &fields, const QVector<int> &readAs);

    // A column of the rows' order, by its place among the statement's columns.
    struct SortKey {
        int place;
        bool descending;
    };
    // Before statement runs: its rows made of those of previous, which ran the same statement on
    // the same connection and was read to its end, where the rows whose ids are given (ascending)
    // are taken from changedRows instead (the same columns and order, those rows alone). order
    // is the statement's, the id (unique) last; each of its columns holds integers only or texts
    // only, compared as SQLite compares them in a UTF-8 file by their bytes. False where they
    // cannot stand for a reading: statement then reads the rows itself, as it does where they
    // are not rowsNow, the number of rows it reads now (a row given another id is named by its
    // new one alone, and its old row is left over). previous gives up its rows either way.
    bool keepRows(KeptColumnsResult &previous, const QString &statement, const std::vector<qint64> &changed,
                  const QString &changedRows, const QVector<SortKey> &order, qint64 rowsNow);
    // Every row read, nothing left to read, and no error.
    bool readWhole() const;
    int rowCount() const { return rows; }
    // A stored value of a row read, by the model's column.
    const QVariant &storedValue(int row, int column) const;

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
    // Prepares statement through the driver and steps to its first row, which is then pending.
    bool start(const QString &statement);
    bool readNext();
    // The driver's statement behind source, while it has one.
    sqlite3_stmt *driverStatement() const;
    // Whether rows are left to read; ends the reading once the driver let go of the statement.
    bool stillReadable();
    // Ends the reading; with text, because of an error.
    void end(const QString &error = QString());

    QSqlQuery source;
    const QSqlRecord fields;
    const QVector<int> readAs;
    // The driver's statement behind source; its current row is the first while firstPending.
    sqlite3_stmt *rowsRead = nullptr;
    bool firstPending = false;
    // Values per row: the statement's columns but its last.
    int width = 0;
    QVariant null;
    QVector<QVariant> values;
    int rows = 0;
    bool atEnd = false;
    // The connection the rows came from.
    sqlite3 *readFrom = nullptr;
    // A text of the rows was not well-formed UTF-8: SQLite's reading of it is not in the order
    // of its bytes.
    bool mended = false;
    // The statement whose rows keepRows made; it then runs no more.
    QString keptFor;
};
