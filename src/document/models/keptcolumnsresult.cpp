#include "document/models/keptcolumnsresult.h"

#include <QSqlError>

KeptColumnsResult::KeptColumnsResult(const QSqlDatabase &db, const QVector<bool> &constant)
    : QSqlResult(db.driver()), source(db), constant(constant)
{
    source.setForwardOnly(true);
}

bool KeptColumnsResult::reset(const QString &statement)
{
    values.clear();
    constants.clear();
    keptPlace.clear();
    keptCount = 0;
    rows = 0;
    atEnd = false;
    if (!source.exec(statement)) {
        setLastError(source.lastError());
        return false;
    }
    fields = source.record();
    for (int column = 0; column < fields.count(); ++column)
        keptPlace << (column < constant.size() && constant.at(column) ? -1 : keptCount++);
    constants.resize(fields.count());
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
    for (int column = 0; column < keptPlace.size(); ++column) {
        if (keptPlace.at(column) >= 0)
            values.append(source.value(column));
        else if (rows == 0)
            constants[column] = source.value(column);
    }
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
    if (row < 0 || row >= rows || column < 0 || column >= keptPlace.size())
        return QVariant();
    const int place = keptPlace.at(column);
    return place < 0 ? constants.at(column) : values.at(row * keptCount + place);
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
