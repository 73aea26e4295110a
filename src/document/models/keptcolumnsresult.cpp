#include "document/models/keptcolumnsresult.h"

#include "document/lifecycle/trackeddatabase.h"

#include <QSqlError>

#include <sqlite3.h>

KeptColumnsResult::KeptColumnsResult(const QSqlDatabase &db, const QSqlRecord &fields,
                                     const QVector<int> &readAs)
    : QSqlResult(db.driver()), db(db), fields(fields), readAs(readAs)
{
}

bool KeptColumnsResult::reset(const QString &statement)
{
    values.clear();
    null = QVariant();
    rows = 0;
    setActive(false);
    sqlite3 *connection = TrackedDatabase::handle(db);
    const auto refused = [this, connection](const QString &text) {
        setLastError(QSqlError(text, connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString(),
                               QSqlError::StatementError));
        values.clear();
        rows = 0;
        return false;
    };
    if (!connection)
        return refused(QStringLiteral("Not an SQLite connection"));
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt *rowsRead = nullptr;
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &rowsRead, nullptr) != SQLITE_OK) {
        sqlite3_finalize(rowsRead);
        return refused(QStringLiteral("Unable to execute statement"));
    }
    width = sqlite3_column_count(rowsRead) - 1;
    for (const int column : readAs) {
        if (column >= width) {
            sqlite3_finalize(rowsRead);
            return refused(QStringLiteral("Column %1 is not read").arg(column));
        }
    }
    int step;
    while ((step = sqlite3_step(rowsRead)) == SQLITE_ROW) {
        if (rows == 0)
            null = TrackedDatabase::columnValue(rowsRead, width);
        for (int column = 0; column < width; ++column)
            values.append(TrackedDatabase::columnValue(rowsRead, column));
        ++rows;
    }
    // An error on the way fails the whole reading, as a statement SQLite refuses does.
    if (sqlite3_finalize(rowsRead) != SQLITE_OK || step != SQLITE_DONE)
        return refused(QStringLiteral("Unable to fetch row"));
    setSelect(width >= 0);
    setActive(true);
    return true;
}

bool KeptColumnsResult::fetch(int row)
{
    if (row < 0 || row >= rows || !isActive())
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
    return fetch(rows - 1);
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
