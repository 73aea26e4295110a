#pragma once

#include "printing/cphoto.h"
#include "printing/cwkprintout.h"

#include <QBitArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QVector>

// Base of the list printouts. A derived list fills rows (the first 2, 3 or 4 strings of a
// row are the printed cells, further strings are hidden keys at the class-wide indexes)
// and calls one print overload with the columns' width fractions. The table is fitted to
// the page width, broken into pages (long rows split by paragraphs), numbered in two
// passes and, for rows with photos, followed by their thumbnails.
class CWkTablePrintout : public CWkPrintout
{
    Q_OBJECT
public:
    CWkTablePrintout(QObject *parent, int currentReportId, const QString &title);

    // filter and companyIds were applied by the derived list when it read its rows.
    void print(bool pdf, const QBitArray &filter, const QList<int> &companyIds, QString path, double f1,
               double f2);
    void print(bool pdf, const QBitArray &filter, const QList<int> &companyIds, QString path, double f1,
               double f2, double f3);
    void print(bool pdf, const QBitArray &filter, const QList<int> &companyIds, QString path, double f1,
               double f2, double f3, double f4);
    // The same run on any output, preview pages included; ask shows the PDF save dialog.
    void print(Output o, const QString &path, bool ask, const QVector<double> &fractions);

    bool print_page(QPainter &painter, int columns, int &row, int &para1, int &para2, int &para3, int &para4,
                    bool dryRun, QVector<QImage> &carryOver);
    int block_height(QPainter &painter, int row) const;
    int calcMinColumnWidth(QPainter &painter, const int &column);
    static bool calcColumnWidths(int available, int m1, int m2, double f1, double f2, int &w1, int &w2);
    static bool calcColumnWidths(int available, int m1, int m2, int m3, double f1, double f2, double f3,
                                 int &w1, int &w2, int &w3);
    static bool calcColumnWidths(int available, int m1, int m2, int m3, int m4, double f1, double f2,
                                 double f3, double f4, int &w1, int &w2, int &w3, int &w4);
    static bool calcColumnWidths(int available, const QVector<int> &minimums,
                                 const QVector<double> &fractions, QVector<int> &widths);
    int page_count(QPainter &painter) const;
    void draw_cell(QPainter &painter, const QRect &cell, const QString &text);
    static QString firms_cmd(const QString &table, const QList<int> &companyIds);
    static QString reformat_date(const QString &text);
    static QString reformat_date2(const QString &text);
    static QString reformat_time(const QString &text);
    bool init(Output o, const QString &path, bool ask);

    // --- thumbnails under the rows ---
    QVector<QImage> getThumbnailsOfRecord(int id) const;
    bool checkThumbnails4Page(const QVector<QString> &row, int id, int count, int used,
                              QVector<QImage> thumbnails) const;
    bool checkThumbnails4Page(QPainter &painter, const QVector<QString> &row, int columns, int y, int used,
                              int para1, int para2, int para3, int para4, QVector<QImage> &carryOver) const;
    void printThumbnails(QPainter &painter, const QVector<QString> &row, int id, int count, int &used,
                         bool dryRun, QVector<QImage> &carryOver) const;
    // A thumbnail's printed size: within 240 x 240, and never wider than the text.
    static QSize thumbnailSize(const QSize &image, int textWidth);
    // How many of sizes, from index from, go into one line of width with gap between them
    // (at least one), and the line's height.
    static int thumbnailLine(const QVector<QSize> &sizes, int from, int width, int gap, int *height);
    bool rowHasThumbnails(const QVector<QString> &row) const;

    // --- photo annex after a four-column list (see cwktableprintoutalbum.cpp) ---
    // Albums start with new_page(), which never leaves a blank page in front.
    int printAlbum(QPainter &painter, QString title, int kind, bool countOnly);

    static const QString DateFormat;  // "dd.MM.yyyy"
    static const QString DateFormat2; // "dddd dd.MM.yyyy"
    static const QString TimeFormat;  // "hh:mm"
    static constexpr int ThumbnailBox = 240;
    static int imageCntIdx_;
    static int idIdx_;
    static int dateIdx_;
    static int companyIdx_;

    int lastRelationId = 0;
    int photoCounter = 0;
    int currentReportId = 0;
    int columnWidths[4] = {0, 0, 0, 0};
    int lineHeight = 0;
    int halfLineHeight = 0;
    int gapWidth = 0;
    int halfGapWidth = 0;
    int rowSize = 0;
    CPhotoMap relatedPhotos;
    int relatedPhotoCount = 0;
    CPhotoMap unrelatedPhotos;
    int unrelatedPhotoCount = 0;
    bool imagesInList = false;

private:
    void run(Output o, const QString &path, bool ask, const QVector<double> &fractions);
    void formatError();
    // Paragraphs taller than the page body, cut into their wrapped lines.
    QList<QVector<QString>> linesOfTallParagraphs(QPainter &painter) const;
    int m_columns = 2; // printed columns of the current run
    // Steps of a run's progress: each printed column's rows, the counting and the drawing
    // pass, and each annex photo drawn.
    int runSteps() const;
    int m_annexPhotosDrawn = 0;
};
