#pragma once

#include "document/kqrsqltablemodel.h"

#include <QDate>
#include <QList>

// All daily reports; also tells the calendar on which days reports exist.
class KQRAllEntryTableModel : public KQRSqlTableModel
{
    Q_OBJECT

public:
    KQRAllEntryTableModel(const KQRSqlTableModel::TABLE_NAMES &table, KQRDocument *document, QSqlDatabase db);

signals:
    void reportDatesChanged(const QList<QDate> &dates);

public slots:
    // Computes the distinct report dates (in row order) and emits them.
    void updateDates();

private slots:
    void scheduleUpdate(const QModelIndex &topLeft, const QModelIndex &bottomRight);
};
