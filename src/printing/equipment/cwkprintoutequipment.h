#pragma once

#include "printing/report/cwkprintoutreport.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QString>

// One company's use of one machine over the chosen reports.
struct CWkPrintoutEquipmentCompanyData {
    int companyId = 0; // 0 for entries without a company
    QString companyName;
    QString equipmentName;
    int operatingTime = 0;   // minutes
    int performanceTime = 0; // operating minus down time, minutes
    QDate firstDate;
    QDate lastDate;
};

// Equipment usage across the reports: the machines with their entries and times, a subtotal
// per machine group and, on request, a summary per company on pages of its own. Every page
// starts with the printout's own title line instead of the report's info block.
class CWkPrintoutEquipment : public CWkPrintoutReport
{
    Q_OBJECT
public:
    CWkPrintoutEquipment(QObject *parent, int currentReportId, const QList<int> &reportIds);

    // filterBits: 0 current report only, 1 entries without company too, 2 only companyIds.
    // sortBits: bit 1 dates ascending. Appends to the three columns; false on an SQL error.
    bool getEquipmentData(CColumn &c1, CColumn &c2, CColumn &c3, const QBitArray &filterBits,
                          const QBitArray &sortBits, bool useDates, QDate fromDate, QDate toDate,
                          const QList<int> &companyIds) const;
    void getEquipmentCompanyData(const QBitArray &filterBits, const QBitArray &sortBits, bool useDates,
                                 QDate fromDate, QDate toDate, const QList<int> &companyIds,
                                 QList<CWkPrintoutEquipmentCompanyData> &records) const;
    QString period2TimeString(int minutes) const { return duration(minutes); }
    // "hh:mm"; "" for no time, an unreadable one and midnight.
    QString reformatTime(const QString &time) const;

    // 1 when it printed, 0 when nothing was printed (no entries, dialog cancelled, not writable).
    int printTable(bool pdf, const QBitArray &filterBits, const QBitArray &sortBits, bool useDates,
                   QDate fromDate, QDate toDate, const QList<int> &companyIds, const int &companyListFlag,
                   QString fileName);
    int printTable(Output o, const QBitArray &filterBits, const QBitArray &sortBits, bool useDates,
                   QDate fromDate, QDate toDate, const QList<int> &companyIds, int companyListFlag,
                   const QString &fileName, bool ask);

    void calcColumnWidths(QPainter &painter, const CColumn &c1, const CColumn &c2, const CColumn &c3, int &w1,
                          int &w2, int &w3);
    bool drawTable(QPainter &painter, const CColumn &c1, const CColumn &c2, const CColumn &c3, const int &w1,
                   const int &w2, const int &w3);
    void printCompanies(QPainter &painter, const QBitArray &filterBits, const QBitArray &sortBits,
                        bool useDates, QDate fromDate, QDate toDate, const QList<int> &companyIds);
    void drawTable4Companies(QPainter &painter, const CColumn &c1, const CColumn &c2, const CColumn &c3);
    void firstPage(QPainter &painter);
    void next_page(QPainter &painter) override;

    // The times text of an entry: presence, then down, operating and performance time.
    QString timesText(const QString &entryTime, const QString &exitTime, int operating, int down) const;
    // The remarks of an entry: spacers to line up with the times, reasons, comment.
    CCell remarksCell(const QString &entryTime, bool hasTimes, const QString &reasons,
                      const QString &comment) const;
    // The summary's widths: each column its widest text, but never past its share of the
    // width that the columns before it and the two gaps leave.
    static void companyWidths(int width, int gap, int widest1, int widest2, int widest3, int &w1, int &w2,
                              int &w3);

    static const QString TimeFormat; // "hh:mm"

    // The title line of the current pages: the table's or the summary's.
    QString heading;

private:
    struct Row;
    void addRows(QList<Row> &rows, CColumn &c1, CColumn &c2, CColumn &c3, bool withCompany) const;
    bool m_pageFinished = false;
};
