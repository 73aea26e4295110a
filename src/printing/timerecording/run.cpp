// The print run: column widths, then a counting and a drawing pass.
#include "printing/timerecording/cwkprintouttimerecording.h"

#include "platform/prompter.h"
#include "printing/cwktexts.h"

#include <QLocale>
#include <QPainter>

CWkPrintoutTimeRecording::CWkPrintoutTimeRecording(QObject *parent, int selected, const QList<int> &ids)
    : CWkPrintoutReport(parent, ids), selectedReportId(selected)
{
}

// Builds the six widths that drawTable4Entry takes, in its order: company first, then persons,
// types, times, breaks and hours. workforceCompanyWidth sizes the company column against the other
// five measured widths, within the text width less one gap.
QList<int> CWkPrintoutTimeRecording::columnWidths(int textWidth, int gap, int persons, int types, int times,
                                                  int breaks, int hours)
{
    QList<int> others = {persons, types, times, breaks, hours};
    const int company = workforceCompanyWidth(textWidth - gap, gap, MinCompanyWidth, others);
    return QList<int>{company} + others;
}

bool CWkPrintoutTimeRecording::printTable(bool pdf, const QBitArray &filter, const QBitArray &sort,
                                          bool useRange, QDate from, QDate to, const QList<int> &companyIds,
                                          const int &companyList, QString fileName)
{
    // With no report in the chosen range, the user is told so and nothing is printed; no print job
    // is started in that case.
    Reports reports;
    getEntries2Print(filter, sort, useRange, from, to, reports);
    if (reports.isEmpty()) {
        Prompter::information(nullptr, tr("Baubesetzung drucken"),
                              tr("Der ausgewählte Datumsbereich enthält keine Berichte!"));
        return false;
    }
    QPainter painter;
    if (!start_print(pdf ? OutputPdf : OutputPrinter, fileName, true, painter))
        return false;
    // Metrics must be measured before any width. headlineWidth is 0, so entryColumns places the
    // company column at marginLeft plus one gap.
    measure_metrics(painter);
    headlineWidth = 0;

    // The start widths are lower bounds, because calcColumnWidths4Table only ever widens them.
    int persons = StartPersonsWidth, types = StartTypeWidth, times = StartTimeWidth,
        breaks = StartBreaksWidth, hours = StartHoursWidth;
    calcColumnWidths4Entries(painter, filter, companyIds, reports, persons, types, times, breaks, hours);
    if (abandonedWhenStopped(painter))
        return false;
    // The measured, unsqueezed widths of the five columns after the company column. entryColumns
    // compares them with the widths it is given, and wraps a column whose texts need more room
    // than it got.
    m_needed = {persons, types, times, breaks, hours};
    const QList<int> widths = columnWidths(textWidth, gapWidth, persons, types, times, breaks, hours);

    const CWkTexts *texts = CWkTexts::self();
    // Two passes over the same layout. The first runs with drawing false and only counts pages.
    // The second draws. pageCount is set from the first pass, so the drawing pass knows the total.
    for (const bool pass : {false, true}) {
        // The title is set again on each pass because printCompanies replaces it with its own
        // title.
        title = texts->text(50);
        drawing = pass;
        printEntries(painter, filter, companyIds, reports, widths);
        if (abandonedWhenStopped(painter))
            return false;
        // The company table follows the entries in both passes, so its pages are counted as well.
        if (companyList != 0)
            printCompanies(painter, filter, useRange, from, to, companyIds);
        if (!pass)
            pageCount = currentPage;
    }
    // Progress runs over three shares of the report count: measuring, counting and drawing. With 4
    // reports, measuring reports 0 to 3, counting 4 to 7, drawing 8 to 11, and this call sets 12
    // of 12.
    reportRunProgress(3 * reports.size(), 3 * reports.size());
    painter.end();
    return after_print();
}

void CWkPrintoutTimeRecording::calcColumnWidths4Entries(QPainter &painter, const QBitArray &filter,
                                                        const QList<int> &companyIds, const Reports &reports,
                                                        int &persons, int &types, int &times, int &breaks,
                                                        int &hours)
{
    // Progress: the reports measured here, then those of the counting and the drawing pass.
    for (int i = 0; i < reports.size(); ++i) {
        reportRunProgress(i, 3 * reports.size());
        // A stop leaves the widths as far as measured. printTable then abandons the run through
        // abandonedWhenStopped.
        if (runStopped())
            return;
        calcColumnWidths4Entry(painter, filter, companyIds, reports.at(i), persons, types, times, breaks,
                               hours);
    }
}

void CWkPrintoutTimeRecording::calcColumnWidths4Entry(QPainter &painter, const QBitArray &filter,
                                                      const QList<int> &companyIds,
                                                      const QPair<int, QString> &report, int &persons,
                                                      int &types, int &times, int &breaks, int &hours)
{
    CColumn c1, c2, c3, c4, c5, c6;
    double total = 0;
    // The returned person total and the summed hours are not used here; only the cells count.
    getTimeRecordingData(report.first, c1, c2, c3, c4, c5, c6, filter, companyIds, total);
    // A report whose six columns all lack content adds nothing to the widths.
    if (is_empty(c1) && is_empty(c2) && is_empty(c3) && is_empty(c4) && is_empty(c5) && is_empty(c6))
        return;
    calcColumnWidths4Table(painter, c1, c2, c3, c4, c5, c6, persons, types, times, breaks, hours);
}

void CWkPrintoutTimeRecording::calcColumnWidths4Table(QPainter &painter, const CColumn &company,
                                                      const CColumn &persons, const CColumn &types,
                                                      const CColumn &times, const CColumn &breaks,
                                                      const CColumn &hours, int &wPersons, int &wTypes,
                                                      int &wTimes, int &wBreaks, int &wHours)
{
    // The company column is not widened here. columnWidths derives its width from the others.
    if (company.isEmpty() && persons.isEmpty() && types.isEmpty() && times.isEmpty() && breaks.isEmpty() &&
        hours.isEmpty())
        return;
    // This is the same test by which drawTable4Entry skips a table when empty categories are not
    // displayed. A report with only breaks or hours therefore widens nothing.
    if (is_empty(company) && is_empty(persons) && is_empty(types) && is_empty(times))
        return;
    // Each cell is measured against the text width less one gap and the body height, the largest
    // area a cell can take.
    const QRect measure(0, 0, textWidth - gapWidth, bodyBottom);
    // Only grows the width through qMax, so the widths accumulate over every report measured.
    const auto widen = [&](const CColumn &column, int &width) {
        for (const CCell &cell : column)
            width = qMax(width, cell_rect(painter, contentsFont, measure, cell).width());
    };
    widen(persons, wPersons);
    widen(types, wTypes);
    widen(times, wTimes);
    widen(breaks, wBreaks);
    widen(hours, wHours);
}

void CWkPrintoutTimeRecording::printEntries(QPainter &painter, const QBitArray &filter,
                                            const QList<int> &companyIds, const Reports &reports,
                                            const QList<int> &widths)
{
    // With no reports no first page is started.
    if (reports.isEmpty())
        return;
    firstPage(painter);
    for (int i = 0; i < reports.size(); ++i) {
        // The counting pass reports the second share of progress, the drawing pass the third.
        reportRunProgress((drawing ? 2 : 1) * reports.size() + i, 3 * reports.size());
        if (runStopped())
            return;
        printTimeRecordings4Entry(painter, filter, companyIds, reports.at(i), widths);
    }
    // The foot is drawn only when drawing. m_footDrawn then tells the next nextPage, the one
    // printCompanies opens, not to draw it again.
    if (drawing) {
        after_print_page(painter);
        m_footDrawn = true;
    }
}

void CWkPrintoutTimeRecording::printTimeRecordings4Entry(QPainter &painter, const QBitArray &filter,
                                                         const QList<int> &companyIds,
                                                         const QPair<int, QString> &report,
                                                         const QList<int> &widths)
{
    CColumn company, persons, types, times, breaks, hours;
    double totalHours = 0;
    const int totalPersons = getTimeRecordingData(report.first, company, persons, types, times, breaks, hours,
                                                  filter, companyIds, totalHours);
    if (is_empty(company) && is_empty(persons) && is_empty(types) && is_empty(times) &&
        !displayEmptyCategories)
        return;

    const CWkTexts *texts = CWkTexts::self();
    // The two line feeds leave blank lines above the report name inside the same header cell.
    CCell header{CText(QStringLiteral("\n\n") + texts->text(51).arg(report.second))};
    // Each total is added only when positive, in the small font. Hours are shown in the current
    // locale with two decimals, for example 7.5 as 7.50 or 7,50.
    if (totalPersons > 0)
        header << CText(texts->text(8).arg(totalPersons), smallFont);
    if (totalHours > 0)
        header << CText(texts->text(49).arg(QLocale().toString(totalHours, 'f', 2)), smallFont);
    // The header is drawn one point larger and bold; normal keeps the font to return to
    // afterwards.
    const QFont normal = contentsFont;
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    bold.setPointSize(normal.pointSize() + 1);
    // Moving on only helps when the page already holds something; at the page top a new page would
    // give no more room.
    if (y > pageTop) {
        // A first row that no page holds runs over pages from right under the header; when not
        // even its beginning has room there, the header goes to the next page with it rather than
        // standing alone above it.
        QList<CCell> first;
        // The first row takes the first cell of each column; value(0) yields an empty cell for an
        // empty column.
        for (const CColumn *c : {&company, &persons, &types, &times, &breaks, &hours})
            first << c->value(0);
        QList<int> xs, ws, flags;
        entryColumns(widths, xs, ws, flags);
        // Where the first row would start: the header's height in bold at full text width, plus
        // the line gap that drawEntryHeader adds.
        const int below = y + cell_rect(painter, bold, textWidth, header).height() + lineHeight;
        if (measureRow(painter, first, ws, flags) > pageRoom() &&
            !rowBeginsAt(painter, below, first, ws, flags))
            nextPage(painter);
    }
    // drawEntryHeader draws with contentsFont, so it is set to bold for the header. Afterwards
    // only weight and size are set back.
    contentsFont = bold;
    drawEntryHeader(painter, header);
    contentsFont.setWeight(QFont::Normal);
    contentsFont.setPointSize(normal.pointSize());

    drawTable4Entry(painter, company, persons, types, times, breaks, hours, widths.at(0), widths.at(1),
                    widths.at(2), widths.at(3), widths.at(4), widths.at(5));
}

void CWkPrintoutTimeRecording::drawEntryHeader(QPainter &painter, const CCell &header)
{
    const int h = cell_rect(painter, contentsFont, textWidth, header).height();
    // A header that does not fit below the current position moves to a new page, unless the page
    // is still empty.
    if (y + h - 1 > bodyBottom && y > pageTop)
        nextPage(painter);
    const int top = y;
    const int page = currentPage;
    const int bottom =
        draw_cell(painter, contentsFont, QPoint(marginLeft, y), textWidth, header, -1, TableFlags, false);
    // When the header stayed on its page, y goes below at least its measured height. With top 100,
    // h 40 and bottom 130, y becomes 139 plus lineHeight. When draw_cell crossed a page, its own
    // bottom on the new page is used.
    y = (currentPage == page ? qMax(top + h - 1, bottom) : bottom) + lineHeight;
}

void CWkPrintoutTimeRecording::printCompanies(QPainter &painter, const QBitArray &filter, bool useRange,
                                              QDate from, QDate to, const QList<int> &companyIds)
{
    QList<CWkPrintoutTimeRecordingCompanyData> records;
    getTimeRecordingCompanyData(filter, useRange, from, to, companyIds, records);
    const CWkTexts *texts = CWkTexts::self();
    // The companies' title is set before nextPage so the new page carries it. The table always
    // opens a new page, even with no records.
    title = texts->text(52);
    nextPage(painter);

    const auto date = [](const QDate &d) { return short_date(d); };
    CColumn names, dates, hours;
    for (const CWkPrintoutTimeRecordingCompanyData &r : qAsConst(records)) {
        // Company id 0 gets a fixed text instead of a name.
        names << CCell{CText(r.companyId == 0 ? texts->text(56) : r.companyName)};
        // A single day gets the one-date text; otherwise the first and last dates fill the range
        // text.
        dates << CCell{CText(r.firstDate == r.lastDate
                                 ? texts->text(53).arg(date(r.firstDate))
                                 : texts->text(54).arg(date(r.firstDate), date(r.lastDate)))};
        // Zero hours get their own text instead of a number.
        hours << CCell{
            CText(r.hours != 0 ? texts->text(55).arg(QLocale().toString(r.hours, 'f', 2)) : texts->text(57))};
    }
    drawTable4Companies(painter, names, dates, hours);
    // The closing page foot is drawn only in the drawing pass.
    if (drawing)
        after_print_page(painter);
}
