#include "projectdata/allcompanymodel.h"

#include <QSqlRecord>

AllCompanyModel::AllCompanyModel(QObject *parent, const QSqlDatabase &db) : QSqlTableModel(parent, db)
{
    setTable(QStringLiteral("company"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    select();
}

QVariant AllCompanyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.column() != 1)
        return QSqlTableModel::data(index, role);
    auto text = [&](const char *field) {
        return QSqlTableModel::data(this->index(index.row(), fieldIndex(QLatin1String(field))), Qt::EditRole)
            .toString();
    };
    return composedText(text("firstname"), text("lastname"), text("company"), text("type"));
}

QString AllCompanyModel::composedText(const QString &firstname, const QString &lastname,
                                      const QString &company, const QString &type)
{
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
    // SQLite results arrive in batches; look at all of them.
    while (canFetchMore())
        fetchMore();
    const int column = fieldIndex(QStringLiteral("id"));
    for (int row = 0; row < rowCount(); ++row) {
        if (QSqlTableModel::data(index(row, column), Qt::EditRole).toInt() == id)
            return row;
    }
    return -1;
}

int AllCompanyModel::getIdForIndex(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return QSqlTableModel::data(index(row, fieldIndex(QStringLiteral("id"))), Qt::EditRole).toInt();
}
