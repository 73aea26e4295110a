#pragma once

#include "printing/report/cwkprintoutreport.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// One record of the company summary: the hours of one company over the chosen reports.
struct CWkPrintoutTimeRecordingCompanyData {
    int companyId = 0; // 0 for workforce without a company
    QString companyName;
    double hours = 0;
    QDate firstDate;
    QDate lastDate;
};

// The working-hours printout: per chosen report its workforce and time records in a
// six-column table under a header with persons and man-hours, and on request the hours per
// company on pages of their own. Every page body starts with the printout's title line.
class CWkPrintoutTimeRecording : public CWkPrintoutReport
{
    Q_OBJECT
public:
    using Reports = QList<QPair<int, QString>>;

    CWkPrintoutTimeRecording(QObject *parent, int selectedReportId, const QList<int> &reportIds);

    // --- run (run.cpp) ---
    // True when the output was produced.
    bool printTable(bool pdf, const QBitArray &filter, const QBitArray &sort, bool useRange, QDate from,
                    QDate to, const QList<int> &companyIds, const int &companyList, QString fileName);
    void calcColumnWidths4Entries(QPainter &painter, const QBitArray &filter, const QList<int> &companyIds,
                                  const Reports &reports, int &persons, int &types, int &times, int &breaks,
                                  int &hours);
    void calcColumnWidths4Entry(QPainter &painter, const QBitArray &filter, const QList<int> &companyIds,
                                const QPair<int, QString> &report, int &persons, int &types, int &times,
                                int &breaks, int &hours);
    void calcColumnWidths4Table(QPainter &painter, const CColumn &company, const CColumn &persons,
                                const CColumn &types, const CColumn &times, const CColumn &breaks,
                                const CColumn &hours, int &wPersons, int &wTypes, int &wTimes, int &wBreaks,
                                int &wHours);
    void printEntries(QPainter &painter, const QBitArray &filter, const QList<int> &companyIds,
                      const Reports &reports, const QList<int> &widths);
    void printTimeRecordings4Entry(QPainter &painter, const QBitArray &filter, const QList<int> &companyIds,
                                   const QPair<int, QString> &report, const QList<int> &widths);
    void drawEntryHeader(QPainter &painter, const CCell &header);
    void printCompanies(QPainter &painter, const QBitArray &filter, bool useRange, QDate from, QDate to,
                        const QList<int> &companyIds);
    // The six column widths (company first) for the widest persons, type, time, breaks and
    // hours cells; the company column keeps a usable width, the others give way to it.
    static QList<int> columnWidths(int textWidth, int gap, int persons, int types, int times, int breaks,
                                   int hours);

    // --- data (data.cpp) ---
    void getEntries2Print(const QBitArray &filter, const QBitArray &sort, bool useRange, QDate from, QDate to,
                          Reports &reports);
    int getTimeRecordingData(int reportId, CColumn &company, CColumn &persons, CColumn &personType,
                             CColumn &time, CColumn &breaks, CColumn &hours, const QBitArray &filter,
                             const QList<int> &companyIds, double &totalHours) const;
    void getTimeRecordingCompanyData(const QBitArray &filter, bool useRange, QDate from, QDate to,
                                     const QList<int> &companyIds,
                                     QList<CWkPrintoutTimeRecordingCompanyData> &records);
    QString getCompanySelection(QString prefix, QString table, const QList<int> &companyIds) const;

    // --- pages and tables (pages.cpp) ---
    void firstPage(QPainter &painter);
    void nextPage(QPainter &painter);
    // Page changes inside cells start their pages like every other page of this printout.
    void next_page(QPainter &painter) override;
    bool drawTable4Entry(QPainter &painter, const CColumn &company, const CColumn &persons,
                         const CColumn &personType, const CColumn &time, const CColumn &breaks,
                         const CColumn &hours, const int &wCompany, const int &wPersons, const int &wType,
                         const int &wTime, const int &wBreaks, const int &wHours);
    void drawTable4Companies(QPainter &painter, const CColumn &names, const CColumn &dates,
                             const CColumn &hours);

    static constexpr int StartPersonsWidth = 30;
    static constexpr int StartTypeWidth = 100;
    static constexpr int StartTimeWidth = 100;
    static constexpr int StartBreaksWidth = 70;
    static constexpr int StartHoursWidth = 150;

    int selectedReportId = -1;

private:
    // Left edges, widths and flags of the six columns of a report's table with the run's widths.
    void entryColumns(const QList<int> &widths, QList<int> &xs, QList<int> &ws, QList<int> &flags) const;
    // The widths the cells of the five narrow columns need; a column narrower than that wraps.
    QList<int> m_needed;
    // The foot of the current page is drawn already; the next page change does not draw it again.
    bool m_footDrawn = false;
};
