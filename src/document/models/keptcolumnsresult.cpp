#include "document/models/keptcolumnsresult.h"

#include "document/lifecycle/trackeddatabase.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

KeptColumnsResult::KeptColumnsResult(const QSqlDatabase &db, const QSqlRecord &fields,
                                     const QVector<int> &readAs)
    : QSqlResult(db.driver()), source(db), fields(fields), readAs(readAs)
{
    source.setForwardOnly(true);
}

bool KeptColumnsResult::start(const QString &statement)
{
    values.clear();
    null = QVariant();
    rows = 0;
    atEnd = false;
    rowsRead = nullptr;
    firstPending = false;
    readFrom = nullptr;
    mended = false;
    if (!source.prepare(statement)) {
        setLastError(source.lastError());
        return false;
    }
    rowsRead = driverStatement();
    if (!rowsRead) {
        setLastError(
            QSqlError(QStringLiteral("Not an SQLite statement"), QString(), QSqlError::StatementError));
        return false;
    }
    width = sqlite3_column_count(rowsRead) - 1;
    for (const int column : readAs) {
        if (column >= width) {
            setLastError(QSqlError(QStringLiteral("Column %1 is not read").arg(column), QString(),
                                   QSqlError::StatementError));
            return false;
        }
    }
    readFrom = sqlite3_db_handle(rowsRead);
    // Stepped here, not by the driver, so the first row's texts come as stored too.
    const int step = sqlite3_step(rowsRead);
    firstPending = step == SQLITE_ROW;
    if (!firstPending) {
        end(step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(readFrom)));
        return step == SQLITE_DONE;
    }
    return true;
}

bool KeptColumnsResult::reset(const QString &statement)
{
    if (!keptFor.isNull() && std::exchange(keptFor, QString()) == statement) {
        setSelect(true);
        setActive(true);
        return true;
    }
    if (!start(statement))
        return false;
    setSelect(true);
    setActive(true);
    return true;
}

namespace
{
// Texts in the order of their UTF-8 bytes, which is that of their code points: UTF-16 puts the
// code units from U+E000 before the surrogates that make up the code points above them.
int compareAsUtf8(const QString &a, const QString &b)
{
    const int length = qMin(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (int i = 0; i < length; ++i) {
        ushort u = x[i].unicode();
        ushort v = y[i].unicode();
        if (u == v)
            continue;
        const auto inOrder = [](ushort unit) -> int {
            return unit >= 0xE000 ? unit - 0x800 : unit >= 0xD800 ? unit + 0x2000 : unit;
        };
        return inOrder(u) < inOrder(v) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

enum class Kind { Unknown, Integer, Text };

// Whether value is of the column's kind, which the first value decides: an integer, or a text
// that came as stored (SQLite's conversion of ill-formed text puts in U+FFFD, whose order is
// not that of the bytes).
bool ofKind(const QVariant &value, Kind *kind)
{
    Kind own = Kind::Unknown;
    if (value.userType() == QMetaType::LongLong)
        own = Kind::Integer;
    else if (value.userType() == QMetaType::QString && !value.isNull() &&
             !static_cast<const QString *>(value.constData())->contains(QChar(QChar::ReplacementCharacter)))
        own = Kind::Text;
    if (own == Kind::Unknown)
        return false;
    if (*kind == Kind::Unknown)
        *kind = own;
    return own == *kind;
}
} // namespace

bool KeptColumnsResult::keepRows(KeptColumnsResult &previous, const QString &statement,
                                 const std::vector<qint64> &changed, const QString &changedRows,
                                 const QVector<SortKey> &order, qint64 rowsNow)
{
    keptFor = QString();
    if (!previous.readWhole() || previous.lastQuery() != statement || previous.readAs != readAs ||
        order.isEmpty() || !start(changedRows))
        return false;
    while (readNext()) {
    }
    QVector<QVariant> fresh = std::move(values);
    const int freshRows = rows;
    values = QVector<QVariant>();
    rows = 0;
    bool ok = !lastError().isValid() && readFrom == previous.readFrom && width == previous.width &&
              freshRows <= int(changed.size()) && !mended && !previous.mended;
    for (const SortKey &key : order)
        ok = ok && key.place >= 0 && key.place < width;
    setLastError(QSqlError());
    if (!ok)
        return false;
    if (previous.rows > 0)
        null = previous.null;

    const int idPlace = order.last().place;
    QVector<Kind> kinds(order.size(), Kind::Unknown);
    const auto known = [&](const QVector<QVariant> &from, int row) {
        for (int k = 0; k < order.size(); ++k)
            if (!ofKind(from.at(row * width + order.at(k).place), &kinds[k]))
                return false;
        return true;
    };
    // Whether row a of from comes before row b of to, as the statement orders them; both rows
    // known to be of their columns' kinds.
    const auto precedes = [&](const QVector<QVariant> &from, int a, const QVector<QVariant> &to, int b) {
        for (int k = 0; k < order.size(); ++k) {
            const QVariant &x = from.at(a * width + order.at(k).place);
            const QVariant &y = to.at(b * width + order.at(k).place);
            int c = 0;
            if (kinds.at(k) == Kind::Integer) {
                const qlonglong u = x.toLongLong();
                const qlonglong v = y.toLongLong();
                c = u < v ? -1 : u > v ? 1 : 0;
            } else {
                c = compareAsUtf8(*static_cast<const QString *>(x.constData()),
                                  *static_cast<const QString *>(y.constData()));
            }
            if (c != 0)
                return order.at(k).descending ? c > 0 : c < 0;
        }
        return false;
    };
    for (int row = 0; row < freshRows; ++row) {
        if (!known(fresh, row) || (row > 0 && !precedes(fresh, row - 1, fresh, row)))
            return false;
    }

    // The rows written since leave their places; the others keep their order. Of a diary of
    // years only a few rows move, each in one go.
    QVector<QVariant> kept = std::move(previous.values);
    int keptRows = previous.rows;
    previous.values = QVector<QVariant>();
    previous.rows = 0;
    previous.readFrom = nullptr;
    for (int row = keptRows - 1; row >= 0; --row) {
        const QVariant &id = kept.at(row * width + idPlace);
        if (id.userType() != QMetaType::LongLong)
            return false;
        if (std::binary_search(changed.cbegin(), changed.cend(), id.toLongLong())) {
            kept.erase(kept.begin() + row * width, kept.begin() + (row + 1) * width);
            --keptRows;
        }
    }
    // Each row read again goes after the rows that come before it; rows looked at on the way
    // must be of their columns' kinds, where SQLite's order is the one compared here.
    int from = 0;
    for (int row = 0; row < freshRows; ++row) {
        int low = from;
        int high = keptRows;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (!known(kept, middle))
                return false;
            if (precedes(fresh, row, kept, middle))
                high = middle;
            else
                low = middle + 1;
        }
        kept.insert(low * width, width, QVariant());
        for (int column = 0; column < width; ++column)
            kept[low * width + column] = std::move(fresh[row * width + column]);
        ++keptRows;
        from = low + 1;
    }
    if (keptRows != rowsNow)
        return false;
    rows = keptRows;
    values = std::move(kept);
    atEnd = true;
    keptFor = statement;
    return true;
}

void KeptColumnsResult::end(const QString &error)
{
    atEnd = true;
    if (!error.isEmpty())
        setLastError(QSqlError(QStringLiteral("Unable to fetch row"), error, QSqlError::StatementError));
    // Nothing more to read: the statement lets go of the file (unless the driver let go of it).
    if (rowsRead && driverStatement() == rowsRead)
        sqlite3_reset(rowsRead);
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
        values.append(TrackedDatabase::columnValue(rowsRead, column, &mended));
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

bool KeptColumnsResult::readWhole() const
{
    return atEnd && !lastError().isValid();
}

const QVariant &KeptColumnsResult::storedValue(int row, int column) const
{
    static const QVariant none;
    if (row < 0 || row >= rows || column < 0 || column >= readAs.size())
        return none;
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
