#include "document/kqrallentrytablemodel.h"

#include <QSet>
#include <QTimer>

KQRAllEntryTableModel::KQRAllEntryTableModel(const KQRSqlTableModel::TABLE_NAMES &table,
                                             KQRDocument *document, QSqlDatabase db)
    : KQRSqlTableModel(table, document, db)
{
    connect(this, &QAbstractItemModel::dataChanged, this, &KQRAllEntryTableModel::scheduleUpdate);
}

void KQRAllEntryTableModel::updateDates()
{
    fetch_all();
    QList<QDate> dates;
    QSet<QDate> seen;
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QDate date = data(index(row, column), Qt::EditRole).toDate();
        if (date.isValid() && !seen.contains(date)) {
            seen.insert(date);
            dates.append(date);
        }
    }
    emit reportDatesChanged(dates);
}

void KQRAllEntryTableModel::scheduleUpdate(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int column = fieldIndex(QStringLiteral("inspection_date"));
    if (column < 0 || topLeft.column() > column || bottomRight.column() < column)
        return;
    QTimer::singleShot(0, this, &KQRAllEntryTableModel::updateDates);
}
