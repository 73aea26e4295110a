#pragma once

#include "printing/cwktableprintout.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlQuery;

// The frame of the list printouts: each member reads one kind of report sub-table entry
// across the reports (all, a date range or the current report), optionally restricted to
// chosen companies, and prints it as a table. A member is a description (its source and
// query texts) and a row builder; the reading, the clauses and the sort are shared.
class CWkListPrintout : public CWkTablePrintout
{
    Q_OBJECT
public:
    // What a row is sorted by: its company cell in lower case and its report date as ISO text
    // ("" for no date, which sorts before every date).
    struct SortKey {
        QString company;
        QString date;
    };

    struct Source {
        QString table;          // source table, for the current-report and company clauses
        QString companyQuery;   // rows whose company exists
        QString noCompanyQuery; // rows without a company or with a deleted one
        int columnCount = 0;
        int dateIdx = 0;
        int companyIdx = 0;
        int companyFormat = 1; // 1 or 2
        bool multiLineCompany = false;
        const char *entryDatePrefix = nullptr; // translated in the member's context
        const char *remedyDatePrefix = nullptr;
        const char *planDatePrefix = nullptr;
        // The cells of one result row; company is "" and companyRow false for rows of the
        // no-company query.
        std::function<QVector<QString>(const CWkListPrintout &list, const QSqlQuery &q,
                                       const QString &company, bool companyRow)>
            cells;
    };

    // Appends the matching rows; false when a query failed (reported in a message box).
    // filter: bit 0 current report only, bit 1 rows without company too, bit 2 only companyIds.
    bool read_data(const QBitArray &filter, bool useDates, QDate from, QDate to,
                   const QList<int> &companyIds);
    // sortBits: bit 0 by date (else by company), bit 1 ascending (else descending).
    void sort(const QBitArray &sortBits);

    static bool sort_firma_desc(const SortKey &a, const SortKey &b);
    static bool sort_firma_asc(const SortKey &a, const SortKey &b);
    static bool sort_date_desc(const SortKey &a, const SortKey &b);
    static bool sort_date_asc(const SortKey &a, const SortKey &b);

    QString reformatEntryDate(const QString &date) const;
    QString reformatRemedyDate(const QString &date) const;
    QString reformatPlanDate(const QString &date) const;

    const Source &source() const { return m_source; }
    // The sort key of row i.
    SortKey sortKey(int i) const;

    // "reportColumn is a report of the date range" (e.g. "entry_task.entry_id"), for
    // :fromDate and :toDate: SQLite finds the reports in the report list's index and their rows
    // through the report column's index, where a condition on the joined report's date walks
    // the whole table for a month's list.
    static QString inRange(const QString &reportColumn);

    // A date column as the short date of the default locale; "" when null or unreadable.
    static QString dateText(const QVariant &value);
    static QDate dateValue(const QVariant &value);
    // The eleven company fields of a result row, trimmed, in the chosen company format.
    QString companyText(const QSqlQuery &q) const;

protected:
    CWkListPrintout(QObject *parent, int currentReportId, const QString &title, Source source);

    struct Clauses {
        bool currentOnly = false;
        bool useDates = false;
        QDate from;
        QDate to;
    };
    static Clauses clauses(const QBitArray &filter, bool useDates, QDate from, QDate to);
    // Runs one query with the date-range clause (on reportColumn, or on the joined report's date
    // when that is empty), then currentClause (when currentOnly), then extra; calls eachRow for
    // every result row. Reports an error; true without one.
    bool runQuery(QSqlQuery &q, QString text, const QString &reportColumn, const QString &currentClause,
                  const QString &extra, const Clauses &c, const char *function, int line,
                  const std::function<void()> &eachRow);
    // The rows in stored order, as the rows of equal date and company print, however SQLite
    // reads them.
    static QString storedOrder(const QString &table);
    void appendRow(const QVector<QString> &cells, const QDate &date);
    QString prefixed(const char *prefix, const QString &date) const;

private:
    Source m_source;
    QVector<QString> m_dateKeys; // one per row, moved with the rows by sort
};
