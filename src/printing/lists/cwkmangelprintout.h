#pragma once

#include "printing/lists/cwklistprintout.h"

// The deficiency list: deficiencies with a company, the reports' free-text deficiencies and
// deficiencies without a company; room, room-book number and a photo reference in the
// description cell; the deficiency photos as thumbnails under the rows and as an annex.
// Cells: 0 description, 1 company, 2 "Erfasst am: ", 3 "Beseitigung bis: ", 4 report date,
// 5 remedy date, 6 deficiency id (-1 for free text), 7 photo count.
class CWkMangelPrintout : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkMangelPrintout(QObject *parent, int currentReportId);

    // annex: the description cell names the photos printed in the annex.
    bool read_data(const QBitArray &filter, bool useDates, QDate from, QDate to, const QList<int> &companyIds,
                   bool annex);
    static QString descriptionCell(const QString &room, const QString &roomBookNumber,
                                   const QString &description, bool annex, int imageCount);

    // Gathers the annex photos after sort: album 1 follows the printed rows, album 2 holds
    // the deficiency photos linked to no deficiency.
    void readImagesInfo(const QBitArray &filter, bool useDates, QDate from, QDate to,
                        const QList<int> &companyIds, bool annex, bool unrelated);
    void addRelatedImagesInfo2Album(int relationId, int row);
    void addUnrelatedImagesInfo2Album(const QBitArray &filter, bool useDates, QDate from, QDate to,
                                      const QList<int> &companyIds);
};
