#include "document/kqrallentrytablemodel.h"

#include "document/kqrdocumentschema.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/models/changedrows.h"
#include "document/models/keptcolumnsresult.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace
{
// Reports whose texts are read together with the one asked for; a walk over the rows then
// costs one query per block, not one per report.
constexpr int Block = 32;
// Texts kept at most; more is let go at once (they are read again on demand).
constexpr int KeptReports = 512;
// Reports written since the last reading that are read again alone; with more, every report
// is read again, which then costs less.
constexpr size_t MostReadAgain = 1024;
} // namespace

KQRAllEntryTableModel::KQRAllEntryTableModel(const KQRSqlTableModel::TABLE_NAMES &table,
                                             KQRDocument *document, QSqlDatabase db)
    : KQRSqlTableModel(table, document, db)
{
    connect(this, &QAbstractItemModel::dataChanged, this, &KQRAllEntryTableModel::scheduleUpdate);
}

KQRAllEntryTableModel::~KQRAllEntryTableModel()
{
    // The connection outlives the model: it must not call back into it.
    if (changedReports)
        changedReports->detach(TrackedDatabase::handle(database()));
}

const QStringList &KQRAllEntryTableModel::listFields()
{
    static const QStringList fields{"id", "locked", "number", "inspection_date"};
    return fields;
}

void KQRAllEntryTableModel::findOnDemandColumns()
{
    onDemandColumns.clear();
    onDemandNames.clear();
    tableColumns = database().record(tableName());
    for (int column = 0; column < tableColumns.count(); ++column) {
        const QString field = tableColumns.fieldName(column);
        if (listFields().contains(field))
            continue;
        onDemandColumns.append(column);
        onDemandNames.append(database().driver()->escapeIdentifier(field, QSqlDriver::FieldName));
    }
}

QString KQRAllEntryTableModel::selectStatement() const
{
    const QString statement = rowsStatement(nullptr);
    return selectingNoRows && !statement.isEmpty() ? statement + QStringLiteral(" LIMIT 0") : statement;
}

QString KQRAllEntryTableModel::fromWhere(const QString &also) const
{
    QString clause =
        QStringLiteral(" FROM ") + database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName);
    QStringList conditions;
    if (!filter().isEmpty())
        conditions << (also.isEmpty() ? filter() : QLatin1Char('(') + filter() + QLatin1Char(')'));
    if (!also.isEmpty())
        conditions << also;
    if (!conditions.isEmpty())
        clause += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return clause;
}

QString KQRAllEntryTableModel::idsIn(const std::vector<qint64> &ids) const
{
    QStringList list;
    for (const qint64 id : ids)
        list << QString::number(id);
    return database().driver()->escapeIdentifier(QStringLiteral("id"), QSqlDriver::FieldName) +
           QStringLiteral(" IN (") + list.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString KQRAllEntryTableModel::rowsStatement(QVector<int> *readAs) const
{
    if (tableName().isEmpty())
        return QString();
    const QSqlDriver *driver = database().driver();
    const QSqlRecord &columns = tableColumns;
    QStringList list;
    for (int column = 0; column < columns.count(); ++column) {
        const QString name = driver->escapeIdentifier(columns.fieldName(column), QSqlDriver::FieldName);
        const bool onDemand = onDemandColumns.contains(column);
        if (readAs) {
            *readAs << (onDemand ? -1 : list.size());
            if (!onDemand)
                list << name;
        } else {
            // Same name and place, no value: the model keeps its columns, the rows stay small.
            list << (onDemand ? QStringLiteral("NULL AS ") + name : name);
        }
    }
    if (readAs)
        list << QStringLiteral("NULL");
    QStringList order;
    const QString table = driver->escapeIdentifier(tableName(), QSqlDriver::TableName);
    for (const auto &field : orderFields())
        order << table + QLatin1Char('.') + driver->escapeIdentifier(field.first, QSqlDriver::FieldName) +
                     (field.second ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + fromWhere() +
           QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QVector<QPair<QString, bool>> KQRAllEntryTableModel::orderFields() const
{
    const QString id = QStringLiteral("id");
    const QString field = orderByClause().isEmpty() ? QString() : tableColumns.fieldName(sortColumn);
    if (field.isEmpty())
        return {{id, false}};
    const bool descending = sortOrder == Qt::DescendingOrder;
    QVector<QPair<QString, bool>> fields{{field, descending}};
    // Equal numbers come as the index of the numbers holds them, which is then read without
    // sorting; every order ends with the id, so the rows' order is one and the same each time.
    QStringList ties;
    if (field == QLatin1String("number"))
        ties << QStringLiteral("locked") << QStringLiteral("inspection_date");
    ties << id;
    // A file may lack a column of the index: the order then does without it.
    for (const QString &tie : qAsConst(ties))
        if (tie != field && tableColumns.contains(tie))
            fields.append({tie, descending});
    return fields;
}

bool KQRAllEntryTableModel::select()
{
    findOnDemandColumns();
    texts.clear();
    // The rows read last, which a new reading may keep.
    const QSqlQuery before = query();
    // One reset for the views. The base class clears the pending edits and the rows with a
    // statement that reads none (and learns the columns); the rows then come through a result
    // that reads only the columns read for every report.
    beginResetModel();
    selectingNoRows = true;
    bool ok = KQRSqlTableModel::select();
    selectingNoRows = false;
    if (ok) {
        QVector<int> readAs;
        const QString statement = rowsStatement(&readAs);
        auto *result = new KeptColumnsResult(database(), record(), readAs);
        QSqlQuery rows(result);
        keepUnchangedRows(*result, before, statement, readAs);
        rows.exec(statement);
        setQuery(rows);
        invalidateIdIndex();
        // Where these rows fail, the base class's own select reads them, or leaves the model as
        // it does after any failed select.
        if (!rows.isActive() || lastError().isValid())
            ok = KQRSqlTableModel::select();
    }
    endResetModel();
    texts.clear();
    if (ok) {
        editedRows.clear();
        rowsChanged = false;
        rowsReadAgain = false;
    }
    return ok;
}

void KQRAllEntryTableModel::fetchMore(const QModelIndex &parent)
{
    if (changedReports)
        changedReports->readingOn(TrackedDatabase::handle(database()));
    KQRSqlTableModel::fetchMore(parent);
}

const KeptColumnsResult *KQRAllEntryTableModel::wholeRows(bool inModel) const
{
    if (rowsReadAgain || isDirty())
        return nullptr;
    const QSqlQuery rows = query();
    const auto *result = dynamic_cast<const KeptColumnsResult *>(rows.result());
    return result && result->readWhole() && (!inModel || result->rowCount() == QSqlQueryModel::rowCount())
               ? result
               : nullptr;
}

bool KQRAllEntryTableModel::storedIds(int idColumn, std::vector<std::pair<int, int>> *ids) const
{
    const KeptColumnsResult *rows = wholeRows();
    if (!rows || isOnDemand(idColumn))
        return false;
    const int count = rows->rowCount();
    for (int row = 0; row < count; ++row)
        ids->emplace_back(rows->storedValue(row, idColumn).toInt(), row);
    return true;
}

bool KQRAllEntryTableModel::eachStoredValue(int column,
                                            const std::function<void(const QVariant &)> &each) const
{
    const KeptColumnsResult *rows = wholeRows();
    if (!rows || column < 0 || isOnDemand(column))
        return false;
    const int count = rows->rowCount();
    for (int row = 0; row < count; ++row)
        each(rows->storedValue(row, column));
    return true;
}

int KQRAllEntryTableModel::firstRowOfDay(const QDate &day)
{
    fetch_all();
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    if (column < 0)
        return -1;
    const QVariant::Type type = columnType(column);
    const auto ofDay = [&](const QVariant &stored) { return typedValue(stored, type).toDate() == day; };
    const KeptColumnsResult *rows = day.isValid() && !isOnDemand(column) ? wholeRows() : nullptr;
    const int count = rowCount();
    if (!rows) {
        for (int row = 0; row < count; ++row)
            if (ofDay(storedData(index(row, column), Qt::EditRole)))
                return row;
        return -1;
    }
    // Years of reports, most of them stored as "yyyy-MM-dd": such a text is of the day only as
    // the day's own text, the others are read as dates.
    const QString text = day.toString(Qt::ISODate);
    for (int row = 0; row < count; ++row) {
        const QVariant &stored = rows->storedValue(row, column);
        if (stored.userType() == QMetaType::QString) {
            const QString &other = *static_cast<const QString *>(stored.constData());
            if (other == text)
                return row;
            if (other.size() == 10 && other.at(4) == QLatin1Char('-') && other.at(7) == QLatin1Char('-') &&
                KQRDocumentSchema::dateOfText(other.toLatin1().constData(), 10).isValid())
                continue;
        }
        if (ofDay(stored))
            return row;
    }
    return -1;
}

namespace
{
// Whether SQLite orders the columns' texts by their UTF-8 bytes: a file in UTF-8, each column
// compared by its bytes.
bool comparedAsStored(sqlite3 *db, const QByteArray &table, const QVector<QPair<QString, bool>> &fields)
{
    sqlite3_stmt *statement = nullptr;
    bool utf8 = sqlite3_prepare_v2(db, "PRAGMA main.encoding", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW &&
                qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "UTF-8") == 0;
    sqlite3_finalize(statement);
    for (const auto &field : fields) {
        const char *collation = nullptr;
        utf8 = utf8 &&
               sqlite3_table_column_metadata(db, "main", table.constData(), field.first.toUtf8().constData(),
                                             nullptr, &collation, nullptr, nullptr, nullptr) == SQLITE_OK &&
               collation && sqlite3_stricmp(collation, "BINARY") == 0;
    }
    return utf8;
}

// The rows of a "SELECT count(*)" statement's count; -1 where SQLite could not answer.
qint64 counted(sqlite3 *db, const QString &statement)
{
    qint64 rows = -1;
    if (!TrackedDatabase::eachRow(db, statement.toUtf8(),
                                  [&rows](sqlite3_stmt *row) { rows = sqlite3_column_int64(row, 0); }))
        return -1;
    return rows;
}
} // namespace

bool KQRAllEntryTableModel::keepUnchangedRows(KeptColumnsResult &rows, const QSqlQuery &before,
                                              const QString &statement, const QVector<int> &readAs)
{
    sqlite3 *db = TrackedDatabase::handle(database());
    if (!changedReports)
        changedReports = std::make_unique<ChangedRows>(tableName().toUtf8());
    // A new report, a copy or a deletion then reads one report, not years of them.
    auto *previous = dynamic_cast<KeptColumnsResult *>(const_cast<QSqlResult *>(before.result()));
    QVector<KeptColumnsResult::SortKey> order;
    for (const auto &field : orderFields())
        order.append({readAs.value(fieldIndex(field.first), -1), field.second});
    std::vector<qint64> changed;
    bool kept = false;
    if (previous && db && filter().isEmpty() && comparedAsStored(db, tableName().toUtf8(), orderFields()) &&
        changedReports->since(db, &changed) && changed.size() <= MostReadAgain) {
        // The statement's own columns and order, for the rows of those ids alone.
        QString again = statement;
        const QString from = fromWhere();
        const int at = again.lastIndexOf(from + QStringLiteral(" ORDER BY "));
        if (at >= 0) {
            again.replace(at, from.size(), fromWhere(idsIn(changed)));
            kept = rows.keepRows(*previous, statement, changed, again, order,
                                 counted(db, QStringLiteral("SELECT count(*)") + fromWhere()));
        }
    }
    changedReports->restart(db);
    return kept;
}

bool KQRAllEntryTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    rowsChanged = true;
    return KQRSqlTableModel::insertRows(row, count, parent);
}

bool KQRAllEntryTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    rowsChanged = true;
    return KQRSqlTableModel::removeRows(row, count, parent);
}

void KQRAllEntryTableModel::setSort(int column, Qt::SortOrder order)
{
    sortColumn = column;
    sortOrder = order;
    KQRSqlTableModel::setSort(column, order);
}

bool KQRAllEntryTableModel::submitEdits()
{
    // After storing an edit of one report, reading every report of a diary of years again
    // would cost more than everything else the editor does.
    if (!rowsChanged && filter().isEmpty()) {
        QList<int> rows = editedRows.values();
        std::sort(rows.begin(), rows.end());
        const int idColumn = fieldIndex(QStringLiteral("id"));
        for (const int row : qAsConst(rows)) {
            if (!isRowDirty(row))
                continue;
            // The pending values as they were set, marked generated only where they changed.
            QSqlRecord values = record(row);
            // Equal numbers are ordered by the report's other list columns: an edit of any
            // column of the order may move it.
            const auto ordering = orderFields();
            if (std::any_of(ordering.cbegin(), ordering.cend(),
                            [&](const auto &field) { return values.isGenerated(fieldIndex(field.first)); }))
                break;
            for (int column = 0; column < values.count(); ++column)
                if (values.isGenerated(column))
                    values.setValue(column, QSqlTableModel::data(index(row, column), Qt::EditRole));
            if (!updateRowInTable(row, values))
                return false;
            editedRows.remove(row);
            if (idColumn >= 0)
                texts.remove(QSqlTableModel::data(index(row, idColumn), Qt::EditRole).toInt());
            // Ids stay as they are: the id index stays valid.
            rowsReadAgain = true;
            QSqlTableModel::selectRow(row);
        }
        if (!isDirty()) {
            editedRows.clear();
            return true;
        }
    }
    return KQRSqlTableModel::submitAll();
}

bool KQRAllEntryTableModel::selectRow(int row)
{
    rowsReadAgain = true;
    const int idColumn = fieldIndex(QStringLiteral("id"));
    if (idColumn >= 0)
        texts.remove(QSqlTableModel::data(index(row, idColumn), Qt::EditRole).toInt());
    return KQRSqlTableModel::selectRow(row);
}

const QVector<QVariant> *KQRAllEntryTableModel::storedTexts(int row) const
{
    const int idColumn = fieldIndex(QStringLiteral("id"));
    if (idColumn < 0)
        return nullptr;
    const auto idOf = [&](int r) {
        const QModelIndex cell = index(r, idColumn);
        // A new report not yet written has no stored texts.
        if (!cell.isValid() || headerData(r, Qt::Vertical).toString() == QLatin1String("*"))
            return -1;
        return QSqlTableModel::data(cell, Qt::EditRole).toInt();
    };
    const int id = idOf(row);
    if (id < 0)
        return nullptr;
    auto found = texts.constFind(id);
    if (found != texts.constEnd())
        return &*found;

    // Read in order, the rows that follow come next; picked here and there (the editor, the
    // search's hits), one report alone is all that is needed.
    const bool walking = row == lastTextRow + 1;
    lastTextRow = row;
    QVector<int> ids{id};
    const int rows = rowCount();
    for (int r = row + 1; walking && r < rows && ids.size() < Block; ++r) {
        const int other = idOf(r);
        if (other >= 0 && !texts.contains(other))
            ids << other;
    }
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // Field and table names are the schema's own; the ids are bound.
    query.prepare(QStringLiteral("SELECT id, %1 FROM %2 WHERE id IN (%3)")
                      .arg(onDemandNames.join(QStringLiteral(", ")),
                           database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName),
                           marks.join(QStringLiteral(", "))));
    for (int each : qAsConst(ids))
        query.addBindValue(each);
    if (!query.exec())
        return nullptr;
    if (texts.size() + ids.size() > KeptReports)
        texts.clear();
    while (query.next()) {
        QVector<QVariant> values;
        values.reserve(onDemandColumns.size());
        for (int i = 0; i < onDemandColumns.size(); ++i)
            values << query.value(i + 1);
        texts.insert(query.value(0).toInt(), values);
    }
    found = texts.constFind(id);
    return found == texts.constEnd() ? nullptr : &*found;
}

QVariant KQRAllEntryTableModel::storedData(const QModelIndex &index, int role) const
{
    if ((role == Qt::EditRole || role == Qt::DisplayRole) && index.isValid() && isOnDemand(index.column())) {
        // A pending edit or a new report holds its own value; a report marked for removal
        // still shows what is stored.
        const bool own = isDirty(index) && !isRowRemoved(index.row());
        if (!own) {
            const QVector<QVariant> *stored = storedTexts(index.row());
            return stored ? stored->at(onDemandColumns.indexOf(index.column())) : QVariant();
        }
    }
    return KQRSqlTableModel::storedData(index, role);
}

bool KQRAllEntryTableModel::setStoredData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && index.isValid() && isOnDemand(index.column()) && !isDirty(index)) {
        // Writing what is stored is no change, as for every other column.
        const QVariant stored = storedData(index, role);
        if (value == stored && value.isNull() == stored.isNull())
            return true;
        // The base class compares with the empty value read in place of the text and would
        // take an equal value for no change; a different one first makes the edit its own.
        const QVariant shown = QSqlTableModel::data(index, role);
        if (value == shown && value.isNull() == shown.isNull()) {
            const bool blocked = blockSignals(true);
            QSqlTableModel::setData(index, QVariant(!value.toBool()), role);
            blockSignals(blocked);
        }
    }
    const bool stored = KQRSqlTableModel::setStoredData(index, value, role);
    if (stored && index.isValid())
        editedRows.insert(index.row());
    return stored;
}

bool KQRAllEntryTableModel::storedDays(StoredDays *days) const
{
    sqlite3 *db = TrackedDatabase::handle(database());
    if (!db)
        return false;
    const QString dayName =
        database().driver()->escapeIdentifier(QStringLiteral("inspection_date"), QSqlDriver::FieldName);
    const auto readWhole = [&] {
        return days->read(db, (QStringLiteral("SELECT ") + dayName + fromWhere()).toUtf8());
    };
    // The list holds every report's day as the file does, but for the reports written since it
    // was read, whose days are read alone: years of them need no reading.
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    const int idColumn = fieldIndex(QStringLiteral("id"));
    const KeptColumnsResult *rows =
        column >= 0 && idColumn >= 0 && !isOnDemand(column) && !isOnDemand(idColumn) ? wholeRows(false)
                                                                                     : nullptr;
    std::vector<qint64> written;
    if (rows && changedReports && changedReports->since(db, &written) && written.size() <= MostReadAgain) {
        days->isoDays.clear();
        days->others.clear();
        const QString *last = nullptr;
        const int count = rows->rowCount();
        // A report given another id leaves its row behind: then there are more rows than reports.
        qint64 reports = 0;
        for (int row = 0; row < count; ++row) {
            if (!written.empty()) {
                const QVariant &id = rows->storedValue(row, idColumn);
                if (id.userType() != QMetaType::LongLong)
                    return readWhole();
                if (std::binary_search(written.cbegin(), written.cend(), id.toLongLong()))
                    continue;
            }
            ++reports;
            const QVariant &stored = rows->storedValue(row, column);
            const QString *text = stored.userType() == QMetaType::QString && !stored.isNull()
                                      ? static_cast<const QString *>(stored.constData())
                                      : nullptr;
            // Reports of a day mostly stand together.
            if (text && last && *text == *last)
                continue;
            QDate day;
            if (text && text->size() == 10) {
                // Stored as UTF-8, a day is ten ASCII bytes.
                char bytes[10];
                bool ascii = true;
                for (int i = 0; i < 10; ++i) {
                    const ushort unit = text->at(i).unicode();
                    ascii = ascii && unit < 0x80;
                    bytes[i] = char(unit);
                }
                if (ascii)
                    day = KQRDocumentSchema::dateOfText(bytes, 10);
            }
            if (day.isValid()) {
                days->isoDays.append(day);
                last = text;
            } else {
                days->others.append(stored);
                last = nullptr;
            }
        }
        bool answered = true;
        if (!written.empty()) {
            answered = TrackedDatabase::eachRow(
                db, (QStringLiteral("SELECT ") + dayName + fromWhere(idsIn(written))).toUtf8(),
                [days, &reports](sqlite3_stmt *row) {
                    days->add(row, 0);
                    ++reports;
                });
            // Only a write since can have left a report's old row behind (another id given it).
            if (answered && reports != counted(db, QStringLiteral("SELECT count(*)") + fromWhere()))
                return readWhole();
        }
        days->finish();
        return answered;
    }
    return readWhole();
}

void KQRAllEntryTableModel::offerDaysAsRead(std::function<bool(StoredDays *)> read)
{
    sqlite3 *db = TrackedDatabase::handle(database());
    if (!db)
        return;
    daysAsRead = std::move(read);
    changesWhenOffered = sqlite3_total_changes64(db);
}

bool KQRAllEntryTableModel::takeDaysAsRead(StoredDays *days)
{
    if (!daysAsRead)
        return false;
    // The connection keeps the working copy for itself: without a write of its own, the file
    // holds the days that were read.
    sqlite3 *db = TrackedDatabase::handle(database());
    const bool current = db && filter().isEmpty() && sqlite3_total_changes64(db) == changesWhenOffered;
    const std::function<bool(StoredDays *)> read = std::exchange(daysAsRead, nullptr);
    StoredDays offered;
    if (!current || !read(&offered))
        return false;
    *days = std::move(offered);
    return true;
}

void KQRAllEntryTableModel::updateDates()
{
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    const QVariant::Type type = columnType(column);
    QList<QDate> dates;
    QSet<QDate> seen;
    const auto take = [&](const QVariant &stored) {
        const QDate date = typedValue(stored, type).toDate();
        if (date.isValid() && !seen.contains(date)) {
            seen.insert(date);
            dates.append(date);
        }
    };
    // With nothing pending the rows hold what the file holds: the calendar does not read years
    // of reports into the model, and a day stored as "yyyy-MM-dd" needs no date parser.
    StoredDays stored;
    const bool asRead = takeDaysAsRead(&stored);
    if (column >= 0 && !isDirty() && (asRead || storedDays(&stored))) {
        dates = QList<QDate>(stored.isoDays.cbegin(), stored.isoDays.cend());
        // A diary the program wrote stores every day so: its days are in order and distinct
        // already, and years of them need no set.
        if (stored.others.isEmpty()) {
            emit reportDatesChanged(dates);
            return;
        }
        seen = QSet<QDate>(dates.cbegin(), dates.cend());
        for (const QVariant &day : qAsConst(stored.others))
            take(day);
    } else {
        fetch_all();
        // Years of reports share a few thousand days: each stored day is read into a date once.
        QSet<QString> read;
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row) {
            const QVariant stored = storedData(index(row, column), Qt::EditRole);
            if (stored.userType() == QMetaType::QString) {
                const QString text = stored.toString();
                if (read.contains(text))
                    continue;
                read.insert(text);
            }
            take(stored);
        }
    }
    std::sort(dates.begin(), dates.end());
    emit reportDatesChanged(dates);
}

void KQRAllEntryTableModel::scheduleUpdate(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    if (column < 0 || topLeft.column() > column || bottomRight.column() < column)
        return;
    if (datesPending)
        return;
    datesPending = true;
    QTimer::singleShot(0, this, [this] {
        datesPending = false;
        updateDates();
    });
}
