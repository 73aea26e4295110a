#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlTableModel>

// Every row of table company (both lists and the copies kept for locked reports) for the
// project address pickers; column 0 holds the id, column 1 the composed name of the row. Rows
// follow the company lists' pending edits, so persons entered on the other tab of the dialog
// can be chosen before they are stored.
class AllCompanyModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    AllCompanyModel(QObject *parent, const QSqlDatabase &db);

    // The company-list models whose unsaved rows, changes and deletions the list follows.
    void setLists(const QList<QSqlTableModel *> &lists);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads the table again and lays the lists' pending edits over it.
    bool select();
    // Nothing is edited here; kept for the dialog's submit.
    bool submitAll() { return true; }

    int getIndexForId(int id);
    int getIdForIndex(int row) const;

    // First name, last name, ", " company and " (type)", each only where present.
    static QString composedText(const QString &firstname, const QString &lastname, const QString &company,
                                const QString &type);

private:
    struct Row {
        int id;
        QString text;
    };
    QSqlDatabase db;
    QList<QPointer<QSqlTableModel>> lists;
    QList<Row> rows;
};
