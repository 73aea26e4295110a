/*
 * Builds a two-column model of id and composed name from the company table. It then overlays the
 * unsaved state of each attached list model: new rows are appended, changed names replace stored
 * ones, and rows marked for deletion are dropped. select does all of this inside one model reset,
 * and the constructor runs it once.
 */
#include "projectdata/allcompanymodel.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

AllCompanyModel::AllCompanyModel(QObject *parent, const QSqlDatabase &db)
    : QAbstractTableModel(parent), db(db)
{
    select();
}

// Stored as QPointer, so a list model destroyed later turns null and select skips it. The new
// lists take effect at the next select.
void AllCompanyModel::setLists(const QList<QSqlTableModel *> &models)
{
    lists.clear();
    for (QSqlTableModel *model : models)
        lists << model;
}

int AllCompanyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int AllCompanyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AllCompanyModel::data(const QModelIndex &index, int role) const
{
    // Display and edit roles give the same value: column 0 gives the id, any other column the
    // text.
    if (!index.isValid() || index.row() >= rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Row &row = rows.at(index.row());
    return index.column() == 0 ? QVariant(row.id) : QVariant(row.text);
}

bool AllCompanyModel::select()
{
    beginResetModel();
    rows.clear();
    // Maps an id to its position in rows, so a list edit updates the row in place and the table's
    // order is kept.
    QHash<int, int> rowOfId;
    QSqlQuery query(db);
    const bool ok = query.exec(QStringLiteral("SELECT id, firstname, lastname, company, type FROM company "
                                              "ORDER BY rowid"));
    // A failed query leaves rows empty, but the lists are still overlaid; the return value reports
    // only the query.
    while (ok && query.next()) {
        const int id = query.value(0).toInt();
        rowOfId.insert(id, rows.size());
        rows.append({id, composedText(query.value(1).toString(), query.value(2).toString(),
                                      query.value(3).toString(), query.value(4).toString())});
    }
    // What the lists hold now wins over the file: new rows, changed names, rows to be deleted.
    QList<int> deleted;
    for (const QPointer<QSqlTableModel> &list : qAsConst(lists)) {
        if (!list)
            continue;
        // Fetches every row, so edits beyond the first fetched batch are seen too.
        while (list->canFetchMore())
            list->fetchMore();
        const QSqlRecord fields = list->record();
        auto value = [&](int row, const char *field) {
            return list->data(list->index(row, fields.indexOf(QLatin1String(field))), Qt::EditRole);
        };
        for (int r = 0; r < list->rowCount(); ++r) {
            const int id = value(r, "id").toInt();
            // QSqlTableModel marks a row pending deletion with the vertical header "!". Such ids
            // are collected and removed after all lists are read.
            if (list->headerData(r, Qt::Vertical).toString() == QLatin1String("!")) {
                deleted << id;
                continue;
            }
            const QString text =
                composedText(value(r, "firstname").toString(), value(r, "lastname").toString(),
                             value(r, "company").toString(), value(r, "type").toString());
            // An id already seen in the table or an earlier list updates that row; a new id is
            // appended at the end.
            if (rowOfId.contains(id)) {
                rows[rowOfId.value(id)].text = text;
            } else {
                rowOfId.insert(id, rows.size());
                rows.append({id, text});
            }
        }
    }
    // Runs backwards so removeAt does not shift rows still to be checked. An id deleted in any
    // list goes, even if another list still shows it.
    for (int i = rows.size() - 1; i >= 0; --i)
        if (deleted.contains(rows.at(i).id))
            rows.removeAt(i);
    endResetModel();
    return ok;
}

QString AllCompanyModel::composedText(const QString &firstname, const QString &lastname,
                                      const QString &company, const QString &type)
{
    // Example: ("Ann", "Lee", "Acme", "Client") gives "Ann Lee, Acme (Client)", and a lone last
    // name "Lee" gives just "Lee".
    QString text = firstname;
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += lastname;
    if (!text.isEmpty() && !company.isEmpty())
        text += QLatin1String(", ");
    text += company;
    if (!type.isEmpty())
        text += QStringLiteral(" (%1)").arg(type);
    return text;
}

int AllCompanyModel::getIndexForId(int id)
{
    // Linear search that returns -1 when no row has the id.
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).id == id)
            return row;
    return -1;
}

int AllCompanyModel::getIdForIndex(int row) const
{
    // Rows out of range, including -1 from getIndexForId, give 0.
    if (row < 0 || row >= rows.size())
        return 0;
    return rows.at(row).id;
}
