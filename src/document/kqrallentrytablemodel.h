#pragma once

#include "document/kqrsqltablemodel.h"
#include "document/models/storeddays.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class ChangedRows;
class KeptColumnsResult;

// All daily reports; also tells the calendar on which days reports exist.
//
// The list, the calendar and the report numbers need four short columns of every report; the
// rest (times, weather, the long texts, the stored printout) of years of reports would take
// hundreds of megabytes and a read of the whole table. The model reads those on demand, a few
// reports at a time, and keeps them until it is read again. Pending edits and new rows hold
// their own values.
class KQRAllEntryTableModel : public KQRSqlTableModel
{
    Q_OBJECT

public:
    KQRAllEntryTableModel(const KQRSqlTableModel::TABLE_NAMES &table, KQRDocument *document, QSqlDatabase db);
    ~KQRAllEntryTableModel() override;

    // The columns read for every report; all others are read on demand.
    static const QStringList &listFields();
    bool isOnDemand(int column) const { return onDemandColumns.contains(column); }

    bool select() override;
    void fetchMore(const QModelIndex &parent) override;
    bool selectRow(int row) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void setSort(int column, Qt::SortOrder order) override;
    // Unsorted: the rows come in the order of the reports' ids. Asked of the sort the statement
    // is made of, so the answer cannot drift from the rows.
    bool inIdOrder() const { return orderByClause().isEmpty(); }
    // Writes the pending edits. Reports edited in place are written and read back one by one;
    // only when reports came or went, or an edit moves a report in the order, is every report
    // read again (as submitAll always does).
    bool submitEdits();
    // The days as read from the document while its working copy was made, asked of read when
    // the next update of the dates takes them instead of reading every report's day again,
    // where nothing was written since and no filter holds. read answers false where it has
    // none.
    void offerDaysAsRead(std::function<bool(StoredDays *)> read);
    // The first row whose report is of day, or -1; every row read first.
    int firstRowOfDay(const QDate &day);
    // Calls each with the stored value of column in every row, where nothing is pending and
    // every row is read; false otherwise (each is not called).
    bool eachStoredValue(int column, const std::function<void(const QVariant &)> &each) const;

signals:
    void reportDatesChanged(const QList<QDate> &dates);

public slots:
    // Computes the distinct report dates (in date order) and emits them.
    void updateDates();

protected:
    QString selectStatement() const override;
    QVariant storedData(const QModelIndex &index, int role) const override;
    bool setStoredData(const QModelIndex &index, const QVariant &value, int role) override;
    bool storedIds(int idColumn, std::vector<std::pair<int, int>> *ids) const override;

private slots:
    void scheduleUpdate(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
    // The stored on-demand values of the row's report, read with those of the rows after it.
    const QVector<QVariant> *storedTexts(int row) const;
    void findOnDemandColumns();
    // The statement of the rows: every column, those read on demand as NULL; with readAs, only
    // the others and a NULL after them, and where each column stands among them (-1: NULL).
    QString rowsStatement(QVector<int> *readAs) const;
    // " FROM <table>" and the filter: the rows the model's statements read; with also, only
    // those it lets through as well.
    QString fromWhere(const QString &also = QString()) const;
    // The condition "id IN (...)" of the reports of ids.
    QString idsIn(const std::vector<qint64> &ids) const;
    // The columns the rows come in order of, each descending or not: the sort's column, then
    // the other columns of its index, and last the id.
    QVector<QPair<QString, bool>> orderFields() const;
    // Makes rows, about to run statement, of the rows read before where only the reports
    // written since are read again; false where they are to be read whole.
    bool keepUnchangedRows(KeptColumnsResult &rows, const QSqlQuery &before, const QString &statement,
                           const QVector<int> &readAs);

    // The rows as read, where they are what the file holds: nothing pending, no row read again
    // on its own since, every row read (and with inModel, every row in the model).
    const KeptColumnsResult *wholeRows(bool inModel = true) const;
    // Only while select() lets the base class clear what it holds: its statement reads no row.
    bool selectingNoRows = false;
    // The stored day of every report the filter lets through; false where SQLite could not answer.
    bool storedDays(StoredDays *days) const;
    // The offered days where they still hold; they are given up either way.
    bool takeDaysAsRead(StoredDays *days);
    // The table's columns as the last select found them; its statements are made from them.
    QSqlRecord tableColumns;
    QVector<int> onDemandColumns;
    QStringList onDemandNames; // as they stand in a statement
    // Report id -> its on-demand values, in onDemandColumns order.
    mutable QHash<int, QVector<QVariant>> texts;
    // The row whose texts were read last.
    mutable int lastTextRow = -2;
    // Rows edited since the last read of the table, and whether rows came or went.
    QSet<int> editedRows;
    bool rowsChanged = false;
    // A row was read again on its own since the last select: its values are the base class's.
    bool rowsReadAgain = false;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // An update of the dates is queued: one command changes several rows' dates at once.
    bool datesPending = false;
    std::function<bool(StoredDays *)> daysAsRead;
    qint64 changesWhenOffered = 0;
    // The reports written since the last reading of the table.
    std::unique_ptr<ChangedRows> changedReports;
};
