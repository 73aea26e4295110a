#include "document/models/keptcolumnsresult.h"

#include "document/lifecycle/trackeddatabase.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

KeptColumnsResult::KeptColumnsResult(const QSqlDatabase &db, const QSqlRecord &fields,
                                     const QVector<int> &readAs)
    : QSqlResult(db.driver()), source(db), fields(fields), readAs(readAs)
{
    source.setForwardOnly(true);
}

bool KeptColumnsResult::reset(const QString &statement)
{
    values.clear();
    null = QVariant();
    rows = 0;
    atEnd = false;
    rowsRead = nullptr;
    firstPending = false;
    if (!source.exec(statement)) {
        setLastError(source.lastError());
        return false;
    }
    width = source.record().count() - 1;
    for (const int column : readAs) {
        if (column >= width) {
            setLastError(QSqlError(QStringLiteral("Column %1 is not read").arg(column), QString(),
                                   QSqlError::StatementError));
            source.finish();
            return false;
        }
    }
    rowsRead = driverStatement();
    if (!rowsRead) {
        setLastError(
            QSqlError(QStringLiteral("Not an SQLite statement"), QString(), QSqlError::StatementError));
        source.finish();
        return false;
    }
    // Running the statement, the driver stepped to its first row, or reset it when it had none.
    firstPending = sqlite3_stmt_busy(rowsRead) != 0;
    atEnd = !firstPending;
    if (atEnd)
        source.finish();
    setSelect(source.isSelect());
    setActive(true);
    return true;
}

void KeptColumnsResult::end(const QString &error)
{
    atEnd = true;
    if (!error.isEmpty())
        setLastError(QSqlError(QStringLiteral("Unable to fetch row"), error, QSqlError::StatementError));
    // Nothing more to read: the statement lets go of the file.
    source.finish();
}

sqlite3_stmt *KeptColumnsResult::driverStatement() const
{
    const QVariant handle = source.result() ? source.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

bool KeptColumnsResult::readNext()
{
    if (atEnd)
        return false;
    if (!firstPending) {
        const int step = sqlite3_step(rowsRead);
        if (step != SQLITE_ROW) {
            end(step == SQLITE_DONE ? QString()
                                    : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(rowsRead))));
            return false;
        }
    }
    firstPending = false;
    if (rows == 0)
        null = TrackedDatabase::columnValue(rowsRead, width);
    for (int column = 0; column < width; ++column)
        values.append(TrackedDatabase::columnValue(rowsRead, column));
    ++rows;
    return true;
}

bool KeptColumnsResult::stillReadable()
{
    // The driver finalizes its statements when the connection closes.
    if (!atEnd && driverStatement() != rowsRead)
        end(QStringLiteral("The connection was closed"));
    return !atEnd;
}

bool KeptColumnsResult::fetch(int row)
{
    if (row < 0 || !isActive())
        return false;
    if (rows <= row && stillReadable()) {
        while (rows <= row && readNext()) {
        }
    }
    if (row >= rows)
        return false;
    setAt(row);
    return true;
}

bool KeptColumnsResult::fetchFirst()
{
    return fetch(0);
}

bool KeptColumnsResult::fetchLast()
{
    if (stillReadable()) {
        while (readNext()) {
        }
    }
    return rows > 0 && fetch(rows - 1);
}

QVariant KeptColumnsResult::data(int column)
{
    const int row = at();
    if (row < 0 || row >= rows || column < 0 || column >= readAs.size())
        return QVariant();
    const int place = readAs.at(column);
    return place < 0 ? null : values.at(row * width + place);
}

bool KeptColumnsResult::isNull(int column)
{
    return data(column).isNull();
}

int KeptColumnsResult::size()
{
    return -1;
}

int KeptColumnsResult::numRowsAffected()
{
    return 0;
}

QSqlRecord KeptColumnsResult::record() const
{
    return isActive() && isSelect() ? fields : QSqlRecord();
}
