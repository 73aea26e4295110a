/*
 * Prints a table of two to four text columns to a printer or a PDF. run() takes one width fraction
 * per column, shrinks the contents font until the minimal widths fit, shares out the width with
 * calcColumnWidths and splits over-tall paragraphs into lines. It then lays the rows out twice
 * from the same start: a counting pass that only sets pageCount and a drawing pass that breaks the
 * pages the same way. With four columns two photo albums follow the table. Static helpers build a
 * company filter for SQL and reformat ISO dates and times.
 */
#include "printing/cwktableprintout.h"

#include "platform/prompter.h"
#include "printing/cwktexts.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTime>
#include <algorithm>

const QString CWkTablePrintout::DateFormat = QStringLiteral("dd.MM.yyyy");
const QString CWkTablePrintout::DateFormat2 = QStringLiteral("dddd dd.MM.yyyy");
const QString CWkTablePrintout::TimeFormat = QStringLiteral("hh:mm");
// Static, so shared by every instance; each constructor sets them back to 0.
int CWkTablePrintout::imageCntIdx_ = 0;
int CWkTablePrintout::idIdx_ = 0;
int CWkTablePrintout::dateIdx_ = 0;
int CWkTablePrintout::companyIdx_ = 0;

CWkTablePrintout::CWkTablePrintout(QObject *parent, int currentReportId, const QString &title)
    : CWkPrintout(parent, title), currentReportId(currentReportId)
{
    imageCntIdx_ = 0;
    idIdx_ = 0;
    dateIdx_ = 0;
    companyIdx_ = 0;
}

// The bit array and the list are ignored; the fraction count picks the column count and ask is
// always true.
void CWkTablePrintout::print(bool pdf, const QBitArray &, const QList<int> &, QString path, double f1,
                             double f2)
{
    run(pdf ? OutputPdf : OutputPrinter, path, true, {f1, f2});
}

void CWkTablePrintout::print(bool pdf, const QBitArray &, const QList<int> &, QString path, double f1,
                             double f2, double f3)
{
    run(pdf ? OutputPdf : OutputPrinter, path, true, {f1, f2, f3});
}

void CWkTablePrintout::print(bool pdf, const QBitArray &, const QList<int> &, QString path, double f1,
                             double f2, double f3, double f4)
{
    run(pdf ? OutputPdf : OutputPrinter, path, true, {f1, f2, f3, f4});
}

void CWkTablePrintout::print(Output o, const QString &path, bool ask, const QVector<double> &fractions)
{
    run(o, path, ask, fractions);
}

bool CWkTablePrintout::init(Output o, const QString &path, bool ask)
{
    return initWithPdfKind(o, path, ask, 2);
}

void CWkTablePrintout::formatError()
{
    Prompter::critical(
        nullptr, tr("Fehler"),
        tr("Die Tabelle konnte nicht formatiert werden.\nBitte wählen Sie eine Schriftgröße kleiner "
           "als 6-Punktschrift."));
}

// Fewer than two or more than four fractions return before any output is started.
void CWkTablePrintout::run(Output o, const QString &path, bool ask, const QVector<double> &fractions)
{
    const int n = fractions.size();
    if (n < 2 || n > 4)
        return;
    m_columns = n;
    QPainter painter;
    if (!start_print(o, path, ask, painter))
        return;

    // Shrink the contents font until every column's widest word fits across the page.
    painter.setFont(contentsFont);
    const int pointSize = contentsFont.pointSize();
    int nextSize = pointSize - 1;
    bool reduced = false;
    // The text width minus ColSpacing for each of the n - 1 gaps between columns.
    const int available = textWidth - ColSpacing * (n - 1);
    // Ends the run without output, the contents font as it was.
    const auto giveUp = [&] {
        contentsFont.setPointSize(pointSize);
        abandon_print(painter);
    };
    QVector<int> minimums(n);
    // Font trace from 10 points: widths are measured at 10, 9, 8, 7 and 6; if 6 still does not
    // fit, nextSize is 5 and the run ends with the error. A font already at 6 gets one measurement
    // only.
    for (;;) {
        int sum = 0;
        for (int k = 0; k < n; ++k) {
            minimums[k] = calcMinColumnWidth(painter, k);
            sum += minimums[k];
        }
        if (runStopped()) {
            giveUp();
            return;
        }
        if (available >= sum)
            break;
        if (nextSize < 6) {
            formatError();
            giveUp();
            return;
        }
        contentsFont.setPointSize(nextSize);
        reduced = true;
        painter.setFont(contentsFont);
        --nextSize;
    }
    if (reduced)
        Prompter::warning(
            nullptr, tr("Warnung"),
            tr("Die Tabelle konnte nicht formatiert werden.\n Die Schriftgröße wurde herabgesetzt."));

    QVector<int> widths;
    if (!calcColumnWidths(available, minimums, fractions, widths)) {
        formatError();
        giveUp();
        return;
    }
    // columnWidths always has four slots; those past n are cleared so no earlier run's width
    // remains.
    for (int k = 0; k < 4; ++k)
        columnWidths[k] = k < n ? widths[k] : 0;

    // Measured once with TestText; a nonzero lineHeight from an earlier run is kept.
    if (lineHeight == 0) {
        const QRect r = text_area_sl(painter, TestText);
        lineHeight = r.height();
        halfLineHeight = int(lineHeight * 0.5);
        gapWidth = r.width();
        halfGapWidth = int(gapWidth * 0.5);
    }

    // Pages break between paragraphs only; one taller than a page would be cut at the page end.
    const QList<QVector<QString>> stored = rows;
    rows = linesOfTallParagraphs(painter);

    // Counting pass: lays every page out without drawing, so each page knows the total.
    int row = 0;
    int para[4] = {0, 0, 0, 0};
    QVector<QImage> carryOver;
    pageCount = 0;
    currentPage = 0;
    m_annexPhotosDrawn = 0;
    const int steps = runSteps();
    const auto stopped = [&] {
        if (!runStopped())
            return false;
        rows = stored;
        giveUp();
        return true;
    };
    while (row < rows.size()) {
        if (stopped())
            return;
        ++pageCount;
        // Row, the four paragraph positions and the carry-over size are compared before and after;
        // if print_page moved none of them, counting ends instead of adding pages forever.
        const int before[6] = {row, para[0], para[1], para[2], para[3], carryOver.size()};
        print_page(painter, n, row, para[0], para[1], para[2], para[3], true, carryOver);
        const int after[6] = {row, para[0], para[1], para[2], para[3], carryOver.size()};
        if (std::equal(before, before + 6, after))
            break; // placement always progresses; never loop on a page that took nothing
        // The counting pass reports from n * rows onwards and the drawing pass from (n + 1) *
        // rows, after the n column measurements, matching runSteps.
        reportRunProgress(n * rows.size() + row, steps);
    }
    if (n == 4) {
        // Counting calls return the pages each album will take, so pageCount includes them before
        // any page is drawn.
        pageCount += printAlbum(painter, CWkTexts::self()->text(84), 1, true);
        pageCount += printAlbum(painter, CWkTexts::self()->text(85), 2, true);
    }

    // Drawing pass from the same start, so it breaks the pages exactly as counted.
    row = 0;
    para[0] = para[1] = para[2] = para[3] = 0;
    carryOver.clear();
    // Bounded by pageCount as well, so drawing never makes more pages than counted; new_page
    // follows only when print_page says more remains.
    while (currentPage < pageCount && row < rows.size()) {
        if (stopped())
            return;
        ++currentPage;
        before_print_page(painter);
        const bool more = print_page(painter, n, row, para[0], para[1], para[2], para[3], false, carryOver);
        after_print_page(painter);
        reportRunProgress((n + 1) * rows.size() + row, steps);
        if (more)
            new_page(painter);
    }
    // Font and rows are back to the caller's before the albums are drawn.
    contentsFont.setPointSize(pointSize);
    rows = stored;

    if (n == 4) {
        printAlbum(painter, CWkTexts::self()->text(84), 1, false);
        printAlbum(painter, CWkTexts::self()->text(85), 2, false);
    }
    if (abandonedWhenStopped(painter))
        return;
    painter.end();
    after_print();
}

// Example: 100 rows and three columns give 500 steps; photos of both albums count only with four
// columns.
int CWkTablePrintout::runSteps() const
{
    int steps = (m_columns + 2) * rows.size();
    if (m_columns == 4) {
        for (const CPhotoMap *album : {&relatedPhotos, &unrelatedPhotos})
            for (const QList<CPhoto> &photos : *album)
                steps += photos.size();
    }
    return steps;
}

// Uses columnWidths, so run must set them first. A cell taller than the page body is split at
// '\n'; each paragraph still too tall is replaced by its wrapped lines joined with '\n', making
// many one-line paragraphs that can break between pages. Cells past m_columns are left as they
// are.
QList<QVector<QString>> CWkTablePrintout::linesOfTallParagraphs(QPainter &painter) const
{
    QList<QVector<QString>> result = rows;
    for (QVector<QString> &row : result) {
        for (int k = 0; k < m_columns && k < row.size(); ++k) {
            const QRect cell(0, 0, columnWidths[k], 0);
            if (text_area_ml(painter, cell, row.at(k), WrapFlags).height() <= bodyHeight)
                continue;
            QStringList paragraphs = row.at(k).split(QLatin1Char('\n'));
            for (QString &p : paragraphs) {
                if (text_area_ml(painter, cell, p, WrapFlags).height() <= bodyHeight)
                    continue;
                // Drawn with word wrap, which breaks no word.
                const QStringList lines = wrappedLines(painter, columnWidths[k], p, false);
                p = lines.join(QLatin1Char('\n'));
            }
            row[k] = paragraphs.join(QLatin1Char('\n'));
        }
    }
    return result;
}

// Starting at width 1, each cell is laid out with wrapping in a box as wide as the widest so far,
// so w grows only when a word does not fit and ends as the widest unbreakable word. Rows shorter
// than the column are skipped; a stop returns the width so far.
int CWkTablePrintout::calcMinColumnWidth(QPainter &painter, const int &column)
{
    int w = 1;
    for (int i = 0; i < rows.size(); ++i) {
        // Progress: each printed column's rows, the counting and the drawing pass, the annex.
        if (i % 256 == 0) {
            reportRunProgress(column * rows.size() + i, runSteps());
            if (runStopped())
                return w;
        }
        const QVector<QString> &row = rows.at(i);
        if (column >= row.size())
            continue;
        w = qMax(w, text_area_ml(painter, QRect(0, 0, w, 0), row.at(column), WrapFlags).width());
    }
    return w;
}

// Worked case: available 1000, minimums {100, 500, 100}, fractions {0.5, 0.3, 0.2} give 500, 300,
// 200; column 1 is short, gets 500, and columns 0 and 2 share the rest 500 with fractions scaled
// to 0.714 and 0.286, giving {357, 500, 142}. Truncation can leave a few pixels unused. Fails on
// no columns, mismatched sizes or minimums wider than available.
bool CWkTablePrintout::calcColumnWidths(int available, const QVector<int> &minimums,
                                        const QVector<double> &fractions, QVector<int> &widths)
{
    const int n = minimums.size();
    if (n == 0 || fractions.size() != n)
        return false;
    int sum = 0;
    for (int m : minimums)
        sum += m;
    if (available < sum)
        return false;

    widths.fill(0, n);
    QVector<bool> isShort(n);
    int shortCount = 0;
    int shortSum = 0;
    for (int k = 0; k < n; ++k) {
        widths[k] = int(fractions[k] * available);
        isShort[k] = widths[k] < minimums[k];
        if (isShort[k]) {
            ++shortCount;
            shortSum += minimums[k];
        }
    }
    if (shortCount == 0)
        return true;
    // Every column short: each gets its minimum and any space left over stays unused.
    if (shortCount == n) {
        widths = minimums;
        return true;
    }
    for (int k = 0; k < n; ++k) {
        if (isShort[k])
            widths[k] = minimums[k];
    }
    const int rest = available - shortSum;
    // A single column left gets all the rest, whatever its fraction.
    if (shortCount == n - 1) {
        for (int k = 0; k < n; ++k) {
            if (!isShort[k])
                widths[k] = rest;
        }
        return true;
    }
    // The others share what is left, their fractions scaled to sum 1.
    QVector<int> subMin;
    QVector<double> subFrac;
    double fracSum = 0;
    for (int k = 0; k < n; ++k) {
        if (!isShort[k]) {
            subMin.append(minimums[k]);
            subFrac.append(fractions[k]);
            fracSum += fractions[k];
        }
    }
    for (double &f : subFrac)
        f = fracSum > 0 ? f / fracSum : 1.0 / subFrac.size();
    QVector<int> subWidths;
    // Cannot fail on width, since rest still covers the remaining minimums; each level drops at
    // least one column, so the recursion ends.
    if (!calcColumnWidths(rest, subMin, subFrac, subWidths))
        return false;
    for (int k = 0, j = 0; k < n; ++k) {
        if (!isShort[k])
            widths[k] = subWidths[j++];
    }
    return true;
}

// Fixed-count forms of the vector version; the outputs stay untouched when it fails.
bool CWkTablePrintout::calcColumnWidths(int available, int m1, int m2, double f1, double f2, int &w1, int &w2)
{
    QVector<int> w;
    if (!calcColumnWidths(available, {m1, m2}, {f1, f2}, w))
        return false;
    w1 = w[0];
    w2 = w[1];
    return true;
}

bool CWkTablePrintout::calcColumnWidths(int available, int m1, int m2, int m3, double f1, double f2,
                                        double f3, int &w1, int &w2, int &w3)
{
    QVector<int> w;
    if (!calcColumnWidths(available, {m1, m2, m3}, {f1, f2, f3}, w))
        return false;
    w1 = w[0];
    w2 = w[1];
    w3 = w[2];
    return true;
}

bool CWkTablePrintout::calcColumnWidths(int available, int m1, int m2, int m3, int m4, double f1, double f2,
                                        double f3, double f4, int &w1, int &w2, int &w3, int &w4)
{
    QVector<int> w;
    if (!calcColumnWidths(available, {m1, m2, m3, m4}, {f1, f2, f3, f4}, w))
        return false;
    w1 = w[0];
    w2 = w[1];
    w3 = w[2];
    w4 = w[3];
    return true;
}

// Example: table "c", ids {3, 7} give " AND c.company_id IN (3,7)"; an empty list gives an empty
// string, so no company filter is added.
QString CWkTablePrintout::firms_cmd(const QString &table, const QList<int> &companyIds)
{
    if (companyIds.isEmpty())
        return QString();
    QStringList ids;
    for (int id : companyIds)
        ids.append(QString::number(id));
    return QStringLiteral(" AND %1.company_id IN (%2)").arg(table, ids.join(QLatin1Char(',')));
}

// ISO year-month-day text becomes day.month.year; text that does not parse gives an empty string.
QString CWkTablePrintout::reformat_date(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toString(DateFormat) : QString();
}

// The weekday name comes from the system locale.
QString CWkTablePrintout::reformat_date2(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? QLocale::system().toString(date, DateFormat2) : QString();
}

// A time of exactly 00:00 counts as no time and gives an empty string; seconds are dropped.
QString CWkTablePrintout::reformat_time(const QString &text)
{
    const QTime time = QTime::fromString(text, Qt::ISODate);
    if (!time.isValid() || (time.hour() == 0 && time.minute() == 0))
        return QString();
    return time.toString(TimeFormat);
}
