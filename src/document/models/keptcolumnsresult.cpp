#include "document/models/keptcolumnsresult.h"

#include <QSqlError>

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
    setSelect(source.isSelect());
    setActive(true);
    return true;
}

bool KeptColumnsResult::readNext()
{
    if (atEnd)
        return false;
    if (!source.next()) {
        atEnd = true;
        if (source.lastError().isValid())
            setLastError(source.lastError());
        // Nothing more to read: the statement lets go of the file.
        source.finish();
        return false;
    }
    if (rows == 0)
        null = source.value(width);
    for (int column = 0; column < width; ++column)
        values.append(source.value(column));
    ++rows;
    return true;
}

bool KeptColumnsResult::fetch(int row)
{
    if (row < 0 || !isActive())
        return false;
    while (rows <= row && readNext()) {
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
    while (readNext()) {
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
