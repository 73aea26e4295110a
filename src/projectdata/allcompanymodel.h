#pragma once

#include <QSqlTableModel>

// Every row of table company (both lists and the copies kept for locked reports) for the
// project address pickers; column 1 shows the composed name of the row.
class AllCompanyModel : public QSqlTableModel
{
    Q_OBJECT

public:
    AllCompanyModel(QObject *parent, const QSqlDatabase &db);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int getIndexForId(int id);
    int getIdForIndex(int row) const;

    // First name, last name, ", " company and " (type)", each only where present.
    static QString composedText(const QString &firstname, const QString &lastname, const QString &company,
                                const QString &type);
};
