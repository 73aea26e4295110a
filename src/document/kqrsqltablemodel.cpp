/*
 * Wraps one document table in a QSqlTableModel that addresses columns by field name and rows by
 * record id, and keeps per-column types and display kinds set by the document. Lookups by id go
 * through a sorted vector of (id, row) pairs that is dropped whenever the rows may have changed
 * and rebuilt on the next lookup. Most operations first read the whole result with fetch_all, so
 * row counts and loops see every row. A new row takes its id from the document's id generator,
 * which can undo the insertion through markInsertFailed while insertRows runs; mayHoldInsertedRows
 * lets row counting skip the base class's walk over pending changes until a row is inserted.
 */
#include "document/kqrsqltablemodel.h"

#include "document/kqrdocument.h"
#include "document/sqlerrorreport.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <climits>

// The document is the QObject parent, so it deletes the model; the object name is the translated
// table name, empty for ENTRY_ALL.
KQRSqlTableModel::KQRSqlTableModel(TABLE_NAMES table, KQRDocument *doc, QSqlDatabase db)
    : QSqlTableModel(doc, db)
{
    const QString name = resolveTableName(table);
    document = doc;
    setObjectName(name);
    tableType = table;
}

KQRSqlTableModel::~KQRSqlTableModel() = default;

QString KQRSqlTableModel::resolveTableName(TABLE_NAMES table)
{
    switch (table) {
    case ENTRY_WORKFORCE:
        return tr("Bau-Besetzung");
    case ENTRY_DELAY:
        return tr("Verzüge");
    case ENTRY_OBSTRUCTION:
        return tr("Behinderungen");
    case ENTRY_DFCY:
        return tr("Mängel");
    case ENTRY_ACCEPTANCE:
        return tr("Abnahmen");
    case ENTRY_PHOTO1:
        return tr("Bilder Leistungsstand");
    case ENTRY_PHOTO2:
        return tr("Bilder Mängel");
    case ENTRY_PHOTO3:
        return tr("Bilder Behinderungen");
    case ENTRY_DIRECTIVE:
        return tr("Weisungen");
    case ENTRY_AUXILIARYSERVICE:
        return tr("Zusatzleistungen");
    case ENTRY_CONSTRUCTIONMEASURE:
        return tr("Baumaßnahmen");
    case ENTRY_CONSTRUCTIONMATERIAL:
        return tr("Baustoffe");
    case ENTRY_SCHEDULEDDELIVERY:
        return tr("Übergaben");
    case META:
        return tr("Meta");
    case KQR:
        return tr("KQR");
    case ADDRESSLIST:
        return tr("Addressliste");
    case COMPANY1:
        return tr("Firma1");
    case COMPANY2:
        return tr("Firma2");
    case ADDRESSLIST_ITEM:
        return tr("AddresslistEintrag");
    case ENTRY_ATTENDEE:
        return tr("Person");
    case ENTRY_TELEPHONE_NOTICE:
        return tr("Telefon-Notizen");
    case ENTRY_CONCERN:
        return tr("Bedenkenanmeldungen");
    case ENTRY_ALL:
        return QString();
    case ENTRY_TIME_RECORDING:
        return tr("Zeiterfassung");
    case ENTRY_EQUIPMENT:
        return tr("Geräte und Maschinen");
    case ENTRY_PHOTO4:
        return tr("Bilder Baumaßnahmen");
    case ENTRY_PHOTO5:
        return tr("Bilder Baustoffe");
    }
    // Reached only for a value outside the enumeration, such as the initial TABLE_NAMES(-1).
    return QString();
}

void KQRSqlTableModel::setType(int column, QVariant::Type type)
{
    columnTypes.insert(column, type);
}

void KQRSqlTableModel::setType(const QString &field, QVariant::Type type)
{
    // The name is remembered under its column so that fieldName can give it back.
    const int column = fieldIndex(field);
    columnNames.insert(column, field);
    setType(column, type);
}

void KQRSqlTableModel::setDisplayroleType(int column, DISPLAYROLE_TYPE kind)
{
    displayRoleTypes.insert(column, kind);
}

void KQRSqlTableModel::setDisplayroleType(const QString &field, DISPLAYROLE_TYPE kind)
{
    setDisplayroleType(fieldIndex(field), kind);
}

QString KQRSqlTableModel::fieldName(int column) const
{
    // Example: column 3 with no name given through setType yields "3".
    return columnNames.value(column, QString::number(column));
}

bool KQRSqlTableModel::setHeaderData(const QString &field, Qt::Orientation orientation, const QVariant &value,
                                     int role)
{
    return QSqlQueryModel::setHeaderData(fieldIndex(field), orientation, value, role);
}

QModelIndex KQRSqlTableModel::index(int row, const QString &field) const
{
    return index(row, fieldIndex(field));
}

QVariant KQRSqlTableModel::data(int row, const QString &field, int role) const
{
    return data(index(row, field), role);
}

QVariant KQRSqlTableModel::storedValue(int row, const QString &field) const
{
    return storedData(index(row, field), Qt::EditRole);
}

bool KQRSqlTableModel::setStoredValue(int row, const QString &field, const QVariant &value)
{
    return setStoredData(index(row, field), value, Qt::EditRole);
}

bool KQRSqlTableModel::setData(int row, const QString &field, const QVariant &value, int role)
{
    return setData(index(row, field), value, role);
}

int KQRSqlTableModel::rowById(int id)
{
    // All rows are read first, so an id beyond the fetched part is still found and the row count
    // compared next is final.
    fetch_all();
    const int column = fieldIndex(QStringLiteral("id"));
    if (column < 0)
        return -1;
    // A row count unlike the one indexed, or -1 after invalidation, means the rows may have
    // changed.
    if (idIndexRows != rowCount())
        rebuildIdIndex(column);
    // Example: ids 5, 3, 9 in rows 0 to 2 index as (3,1), (5,0), (9,2); looking up 9 finds (9,2)
    // and returns row 2.
    const int found = indexedRow(id);
    if (found < 0)
        return -1;
    // Cheap guard against a change the index did not hear of.
    if (storedData(index(found, column), Qt::EditRole).toInt() != id) {
        // The found row no longer holds the id, as after an id edited through setData, which does
        // not drop the index; one rebuild settles it.
        rebuildIdIndex(column);
        return indexedRow(id);
    }
    return found;
}

void KQRSqlTableModel::rebuildIdIndex(int idColumn)
{
    const int rows = rowCount();
    idIndex.clear();
    idIndex.reserve(size_t(rows));
    // The stored value as the edit role gives it, without the display rules that make no
    // difference to an id.
    if (!storedIds(idColumn, &idIndex) || int(idIndex.size()) != rows) {
        // Fallback when the model cannot supply the ids in bulk or gave a different number of
        // pairs than rows: each row is read on its own, a non-numeric id counting as 0.
        idIndex.clear();
        for (int row = 0; row < rows; ++row)
            idIndex.emplace_back(storedData(index(row, idColumn), Qt::EditRole).toInt(), row);
    }
    // By id, and among rows of the same id by row, so the first row of each is found. Rows in
    // order of their ids need no sorting.
    // Rows in order of their ids need no sorting, rows the other way round only turning (a list
    // of the newest reports first).
    const auto byId = [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
        return a.first < b.first;
    };
    // Example: ids 9, 5, 3 in rows 0 to 2 run downwards, so reversing gives (3,2), (5,1), (9,0) in
    // linear time and the full sort below is skipped.
    if (std::is_sorted(idIndex.crbegin(), idIndex.crend(), byId))
        std::reverse(idIndex.begin(), idIndex.end());
    // Pairs compare by id and then by row, so equal ids end in row order; duplicates of a reversed
    // descending list are in falling row order and get sorted here.
    if (!std::is_sorted(idIndex.cbegin(), idIndex.cend()))
        std::sort(idIndex.begin(), idIndex.end());
    // Set only after a full rebuild; rowById compares it with the row count to detect a stale
    // index.
    idIndexRows = rows;
}

int KQRSqlTableModel::indexedRow(int id) const
{
    // INT_MIN as the row makes lower_bound land on the first pair of that id, which is its lowest
    // row.
    const auto found = std::lower_bound(idIndex.cbegin(), idIndex.cend(), std::make_pair(id, INT_MIN));
    return found != idIndex.cend() && found->first == id ? found->second : -1;
}

bool KQRSqlTableModel::select()
{
    // Dropped before the base select and again after it, so a lookup made while the select runs
    // and one made after it both rebuild from the rows then present.
    invalidateIdIndex();
    const bool ok = QSqlTableModel::select();
    invalidateIdIndex();
    // A successful select has dropped every pending change.
    if (ok)
        mayHoldInsertedRows = false;
    return ok;
}

int KQRSqlTableModel::rowCount(const QModelIndex &parent) const
{
    // With no inserted row pending, the plain query's count equals the base class's count, which
    // the base class would get by walking every pending change.
    return mayHoldInsertedRows ? QSqlTableModel::rowCount(parent) : QSqlQueryModel::rowCount(parent);
}

QModelIndex KQRSqlTableModel::indexInQuery(const QModelIndex &item) const
{
    // Same shortcut for mapping a cell to its query row: without inserted rows no row is shifted.
    return mayHoldInsertedRows ? QSqlTableModel::indexInQuery(item) : QSqlQueryModel::indexInQuery(item);
}

bool KQRSqlTableModel::selectRow(int row)
{
    const bool ok = QSqlTableModel::selectRow(row);
    // Re-reading a row can change its id, so the index is dropped.
    invalidateIdIndex();
    return ok;
}

void KQRSqlTableModel::revertRow(int row)
{
    QSqlTableModel::revertRow(row);
    invalidateIdIndex();
}

void KQRSqlTableModel::clear()
{
    QSqlTableModel::clear();
    invalidateIdIndex();
}

QModelIndex KQRSqlTableModel::indexById(int id, const QString &field)
{
    const int row = rowById(id);
    if (row < 0)
        return QModelIndex();
    return index(row, field);
}

QVariant KQRSqlTableModel::dataById(int id, const QString &field, int role)
{
    const QModelIndex idx = indexById(id, field);
    if (!idx.isValid())
        return QVariant();
    return data(idx, role);
}

bool KQRSqlTableModel::setDataById(int id, const QString &field, const QVariant &value, int role)
{
    const QModelIndex idx = indexById(id, field);
    if (!idx.isValid())
        return false;
    return setData(idx, value, role);
}

int KQRSqlTableModel::record_position(int id)
{
    // A whole record of the report list reads every long text of its report: years of reports
    // made each sort of the list read them all to find the shown report again.
    if (fieldIndex(QStringLiteral("id")) == 0)
        return rowById(id);
    // Only a table whose first column is not id gets here: column 0 is scanned row by row in the
    // edit role, so its column rule applies, and the first match wins.
    fetch_all();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (data(index(row, 0), Qt::EditRole).toInt() == id)
            return row;
    }
    return -1;
}

int KQRSqlTableModel::maxPos()
{
    return maxOfColumn(QStringLiteral("pos"));
}

int KQRSqlTableModel::last_id()
{
    return maxOfColumn(QStringLiteral("id"));
}

int KQRSqlTableModel::maxOfColumn(const QString &field)
{
    fetch_all();
    const int column = fieldIndex(field);
    if (column < 0)
        return 0;
    // The result starts at 0, so a column holding only negative values, such as -2 and -5, also
    // gives 0; values are read in the display role and converted with toInt, non-numbers counting
    // as 0.
    int result = 0;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        result = qMax(result, data(index(row, column), Qt::DisplayRole).toInt());
    return result;
}

bool KQRSqlTableModel::insertRow(int row, const QHash<QString, QVariant> &values)
{
    // All rows are read first so that row numbers are final and inserting at rowCount really
    // appends.
    fetch_all();
    if (!insertRows(row, 1, QModelIndex()))
        return false;
    // QHash order is unspecified, so values are set in no fixed order; a failing value returns
    // false with the row left inserted and the values handled before it set.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        fetch_all();
        if (!setData(row, it.key(), it.value(), Qt::EditRole))
            return false;
    }
    fetch_all();
    return true;
}

int KQRSqlTableModel::appendRow(const QHash<QString, QVariant> &values)
{
    fetch_all();
    // Read completely first, so the count is the true end of the table.
    const int row = rowCount();
    return insertRow(row, values) ? row : -1;
}

bool KQRSqlTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Cleared first so only a failure signalled during this insertion counts.
    insertFailed = false;
    // Set before the base insertion so that row counts from then on come from the base class,
    // which includes pending rows.
    mayHoldInsertedRows = true;
    const bool ok = QSqlTableModel::insertRows(row, count, parent);
    invalidateIdIndex();
    fetch_all();
    if (ok && insertFailed) {
        // A row without a proper id must never reach the file.
        insertFailed = false;
        // Reverted from the last row back, so reverting one row does not shift the rows still to
        // revert.
        for (int r = row + count - 1; r >= row; --r)
            revertRow(r);
        return false;
    }
    // Under OnManualSubmit the new rows stay pending in the model, so the vertical header and the
    // cells are signalled changed for views to redraw them.
    if (editStrategy() == OnManualSubmit && count > 0) {
        emit headerDataChanged(Qt::Vertical, row, row + count - 1);
        emit dataChanged(index(row, 0), index(row + count - 1, columnCount() - 1));
    }
    return ok;
}

bool KQRSqlTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Under OnManualSubmit the rows stay in the model marked for removal (see isRowRemoved), so
    // views are told to redraw them; a count of 0 emits nothing.
    if (count != 0 && editStrategy() == OnManualSubmit) {
        emit headerDataChanged(Qt::Vertical, row, row + count - 1);
        emit dataChanged(index(row, 0), index(row + count - 1, columnCount() - 1));
    }
    const bool ok = QSqlTableModel::removeRows(row, count, parent);
    invalidateIdIndex();
    fetch_all();
    return ok;
}

bool KQRSqlTableModel::submitAll()
{
    fetch_all();
    const bool ok = QSqlTableModel::submitAll();
    // A successful submit repopulates the model, so it is read completely again; a failure is only
    // logged, and the changes stay pending.
    fetch_all();
    if (!ok)
        qDebug("SQL-Error: %s\n", lastError().text().toLocal8Bit().constData());
    return ok;
}

bool KQRSqlTableModel::submitAllReported()
{
    if (submitAll())
        return true;
    SqlErrorReport::showFailure(lastError(), QStringLiteral("KQRSqlTableModel"),
                                QStringLiteral("submitAll (%1)").arg(tableName()));
    return false;
}

bool KQRSqlTableModel::isRowDirty(int row) const
{
    // One isDirty call per column, stopping at the first dirty cell.
    for (int column = 0; column < columnCount(); ++column) {
        if (isDirty(index(row, column)))
            return true;
    }
    return false;
}

void KQRSqlTableModel::fetch_all()
{
    while (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

bool KQRSqlTableModel::hasRow(int row)
{
    // Fetches batch by batch only until the row exists; a negative row fetches nothing and gives
    // false.
    while (row >= rowCount() && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    return row >= 0 && row < rowCount();
}

void KQRSqlTableModel::getCompanyIds(QMap<int, int> *ids)
{
    const int column = fieldIndex(QStringLiteral("company_id"));
    // Runs only when company_id is set up as an Int column; otherwise the map is left as it is.
    if (!ids || column < 0 || columnType(column) != QVariant::Int)
        return;
    fetch_all();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const int id = data(index(row, column), Qt::EditRole).toInt();
        // Ids already in the map keep their mapping. Example: rows holding 4, 4 and 0 add only 4
        // mapped to -1.
        if (id > 0 && !ids->contains(id))
            ids->insert(id, -1);
    }
}

void KQRSqlTableModel::updateCompanyIds(QMap<int, int> *ids)
{
    const int column = fieldIndex(QStringLiteral("company_id"));
    if (!ids || column < 0 || columnType(column) != QVariant::Int)
        return;
    fetch_all();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const int id = data(index(row, column), Qt::EditRole).toInt();
        // Example: with the map {4: 17, 6: -1} rows holding 4 become 17, while rows holding 6 or 0
        // are left; the write goes through setData, so the column rules apply.
        if (id <= 0 || !ids->contains(id) || ids->value(id) == -1)
            continue;
        setData(index(row, column), ids->value(id), Qt::EditRole);
    }
    // Submitted even when no row changed; a failure is only logged by submitAll.
    submitAll();
}

void KQRSqlTableModel::removeRelationsFromPhotoModel(int dfcyId)
{
    fetch_all();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        // The link is set to -1 rather than NULL, and nothing is submitted here.
        if (data(row, QStringLiteral("relation_id"), Qt::EditRole).toInt() == dfcyId)
            setData(row, QStringLiteral("relation_id"), -1, Qt::EditRole);
    }
}

void KQRSqlTableModel::updateCompany4PhotoModel(int dfcyId, int companyId, int skipRow)
{
    fetch_all();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        // The row at skipRow keeps its company even when it belongs to the deficiency.
        if (row == skipRow)
            continue;
        if (data(row, QStringLiteral("relation_id"), Qt::EditRole).toInt() == dfcyId)
            setData(row, QStringLiteral("company_id"), companyId, Qt::EditRole);
    }
}
