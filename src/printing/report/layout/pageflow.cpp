// Passes, page changes, the info block and the separator rule.
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"

#include <QPainter>

namespace
{
// Print text 40 with the page and the page count filled in.
QString pageText(const QString &current, const QString &count)
{
    static const QString CurrentMuster = QStringLiteral("${page.cur}");
    static const QString CountMuster = QStringLiteral("${page.count}");
    // Every occurrence of each placeholder is replaced.
    QString text = CWkTexts::self()->text(40);
    text.replace(CurrentMuster, current);
    text.replace(CountMuster, count);
    return text;
}
} // namespace

// Starts page 1 with the info block. y and pageTop sit one line below the block; pageTop marks a
// page that holds nothing yet.
void CWkPrintoutReport::first_page(QPainter &painter)
{
    currentPage = 1;
    if (drawing)
        before_print_page(painter);
    draw_info(painter, bodyTop);
    y = bodyTop + infoHeight + lineHeight;
    pageTop = y;
}

// Works like first_page, with a title line in place of the info block.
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

// The title is measured in both passes, so infoHeight and y come out the same. Example: a title 24
// high with lineHeight 16 gives infoHeight 32 and y = bodyTop + 48.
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

// The page hooks and new_page run only when drawing. The counting pass only counts, so both passes
// reach the same currentPage.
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
    // Set on every page turn. Sections reset it and test it afterwards.
    continued = true;
    draw_info(painter, bodyTop);
    y = bodyTop + infoHeight + lineHeight;
    pageTop = y;
}

void CWkPrintoutReport::draw_info(QPainter &painter, int top)
{
    // The report number and the inspection text are fetched once for each report id and then kept.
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
    // Puts the bottom of the page text level with the bottom of the number.
    const int textTop = top + h1 - h2;
    // An inspection text that would run off the paper goes on a line of its own below, wrapped
    // in the text width if need be. Decided on page numbers of four digits, so that the counting
    // pass, which does not know the page count yet, makes the same lines as the drawing pass.
    const int widestPage =
        text_area_sl(painter, pageText(QStringLiteral("0000"), QStringLiteral("0000"))).width();
    const bool ownLine = w1 + qMax(w2, widestPage) + w3 + 2 * gapWidth > textWidth + marginRight;
    constexpr int OwnLineFlags = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;
    QRect inspectionRect(0, textTop, w3, h3);
    int pageX = 0;
    if (ownLine) {
        pageX = marginLeft + w1 + gapWidth;
        const QRect below(marginLeft, top + h1, textWidth, 0);
        inspectionRect = QRect(marginLeft, top + h1, textWidth,
                               text_area_ml(painter, below, infoInspection, OwnLineFlags).height());
    } else if (textWidth >= w1 + w2 + w3 + 2 * gapWidth) {
        // All three fit in the text width: the inspection text goes flush right and the page text
        // is centred in the space left. Example: textWidth 1000, widths 300, 200 and 300, gap 20:
        // 160 is spare, so the page text sits at marginLeft + 320 + 80.
        inspectionRect.moveLeft(marginLeft + textWidth - w3);
        pageX = marginLeft + w1 + gapWidth + ((textWidth - w1 - w2 - w3 - 2 * gapWidth) >> 1);
    } else {
        // Here they fit only when the right margin is used, so the inspection text follows the
        // page text directly.
        pageX = marginLeft + w1 + gapWidth;
        inspectionRect.moveLeft(pageX + w2 + gapWidth);
    }
    const QRect pageRect(pageX, textTop, w2, h2);
    if (drawing) {
        painter.setFont(titleFont);
        draw_text_sl(painter, numberRect, infoNumber);
        painter.setFont(headlineFont);
        draw_text_sl(painter, pageRect, page);
        if (ownLine)
            draw_text_ml(painter, inspectionRect, infoInspection, OwnLineFlags);
        else
            draw_text_sl(painter, inspectionRect, infoInspection);
    }
    painter.setFont(headlineFont);
    // The height of all three boxes plus half a line. The painter is left with the headline font.
    infoHeight = numberRect.united(pageRect).united(inspectionRect).height() + (lineHeight >> 1);
}

QString CWkPrintoutReport::get_page_number() const
{
    return pageText(QString::number(currentPage), QString::number(pageCount));
}

// Draws a rule half a line above y across the text width, only when drawing and when it lies
// inside the body.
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

// Text that is only whitespace counts as empty, and a column without cells is empty.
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
    // The cells are appended in ascending key order.
    for (const CCell &cell : map)
        column.append(cell);
}

CWkPrintoutReport::LayoutState CWkPrintoutReport::saveLayout() const
{
    // Saved and restored around the runs without drawing, so measuring leaves the page state as it
    // was.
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
