// Passes, page changes, the info block and the separator rule.
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"

#include <QPainter>

void CWkPrintoutReport::first_page(QPainter &painter)
{
    currentPage = 1;
    if (drawing)
        before_print_page(painter);
    draw_info(painter, bodyTop);
    y = bodyTop + infoHeight + lineHeight;
    pageTop = y;
}

void CWkPrintoutReport::firstTitledPage(QPainter &painter, const QString &title)
{
    currentPage = 1;
    if (drawing)
        before_print_page(painter);
    drawTitleLine(painter, title);
}

void CWkPrintoutReport::nextTitledPage(QPainter &painter, const QString &title, bool drawFoot)
{
    turn_page(painter, drawFoot);
    continued = true;
    drawTitleLine(painter, title);
}

void CWkPrintoutReport::drawTitleLine(QPainter &painter, const QString &title)
{
    painter.save();
    painter.setFont(titleFont);
    QRect r = text_area_sl(painter, title);
    r.moveTopLeft(QPoint(marginLeft, bodyTop));
    if (drawing)
        draw_text_sl(painter, r, title);
    painter.restore();
    infoHeight = r.height() + lineHeight / 2;
    y = bodyTop + infoHeight + lineHeight;
    pageTop = y;
}

void CWkPrintoutReport::turn_page(QPainter &painter, bool drawFoot)
{
    if (drawing) {
        if (drawFoot)
            after_print_page(painter);
        new_page(painter);
        ++currentPage;
        before_print_page(painter);
    } else {
        ++currentPage;
    }
}

void CWkPrintoutReport::next_page(QPainter &painter)
{
    turn_page(painter);
    continued = true;
    draw_info(painter, bodyTop);
    y = bodyTop + infoHeight + lineHeight;
    pageTop = y;
}

void CWkPrintoutReport::draw_info(QPainter &painter, int top)
{
    if (infoReportId != currentReportId) {
        infoNumber = get_report_number();
        infoInspection = get_inspection_datime();
        infoReportId = currentReportId;
    }
    const QString page = get_page_number();

    painter.setFont(titleFont);
    const QRect r1 = text_area_sl(painter, infoNumber);
    painter.setFont(headlineFont);
    const QRect r2 = text_area_sl(painter, page);
    const QRect r3 = text_area_sl(painter, infoInspection);
    const int w1 = r1.width(), w2 = r2.width(), w3 = r3.width();
    const int h1 = r1.height(), h2 = r2.height(), h3 = r3.height();

    const QRect numberRect(marginLeft, top, w1, h1);
    const int textTop = top + h1 - h2;
    int pageX = 0;
    int inspectionX = 0;
    if (textWidth >= w1 + w2 + w3 + 2 * gapWidth) {
        inspectionX = marginLeft + textWidth - w3;
        pageX = marginLeft + w1 + gapWidth + ((textWidth - w1 - w2 - w3 - 2 * gapWidth) >> 1);
    } else {
        pageX = marginLeft + w1 + gapWidth;
        inspectionX = pageX + w2 + gapWidth;
    }
    const QRect pageRect(pageX, textTop, w2, h2);
    const QRect inspectionRect(inspectionX, textTop, w3, h3);
    if (drawing) {
        painter.setFont(titleFont);
        draw_text_sl(painter, numberRect, infoNumber);
        painter.setFont(headlineFont);
        draw_text_sl(painter, pageRect, page);
        draw_text_sl(painter, inspectionRect, infoInspection);
    }
    painter.setFont(headlineFont);
    infoHeight = numberRect.united(pageRect).united(inspectionRect).height() + (lineHeight >> 1);
}

QString CWkPrintoutReport::get_page_number() const
{
    static const QString CurrentMuster = QStringLiteral("${page.cur}");
    static const QString CountMuster = QStringLiteral("${page.count}");
    QString text = CWkTexts::self()->text(40);
    text.replace(CurrentMuster, QString::number(currentPage));
    text.replace(CountMuster, QString::number(pageCount));
    return text;
}

void CWkPrintoutReport::draw_separator(QPainter &painter, int)
{
    if (!drawing)
        return;
    const int sy = y - halfLineHeight;
    if (sy < bodyTop || sy > bodyBottom)
        return;
    reset_clipping(painter);
    painter.drawLine(marginLeft, sy, marginLeft + textWidth - 1, sy);
}

bool CWkPrintoutReport::is_empty(const CColumn &column) const
{
    for (const CCell &cell : column) {
        for (const CText &t : cell) {
            if (!t.text.trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

void CWkPrintoutReport::map2data(const QMap<int, CCell> &map, CColumn &column) const
{
    for (const CCell &cell : map)
        column.append(cell);
}

CWkPrintoutReport::LayoutState CWkPrintoutReport::saveLayout() const
{
    return {y, currentPage, infoHeight, ruleTop, ruleBottom, pageTop, continued, drawing, groupPrinted};
}

void CWkPrintoutReport::restoreLayout(const LayoutState &s)
{
    y = s.y;
    currentPage = s.page;
    infoHeight = s.infoHeight;
    ruleTop = s.ruleTop;
    ruleBottom = s.ruleBottom;
    pageTop = s.pageTop;
    continued = s.continued;
    drawing = s.drawing;
    groupPrinted = s.groupPrinted;
}
