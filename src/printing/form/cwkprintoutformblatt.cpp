/*
 * Prints the empty form that is filled in by hand. The constructor fetches the heading and label
 * texts from CWkTexts. print() opens the output, derives the two columns from the text width,
 * measures the info and block heights, and then splits the blocks into pages with page_starts.
 * That same list of page starts gives the page count shown in each info line and tells
 * print_contents where each page's blocks end. For each page, the loop calls new_page,
 * before_print_page, print_contents and after_print_page in that order, until print_contents
 * reports that no blocks are left.
 */
#include "printing/form/cwkprintoutformblatt.h"

#include "printing/cwktexts.h"

#include <QPainter>
#include <QPrinter>

namespace
{
// Print texts of the section headings, in report order.
const int HeadingTexts[] = {0, 6, 7, 9, 13, 24, 21, 18, 23, 15, 11, 12, 48, 20, 22, 47, 46, 25, 30, 32, 58};
} // namespace

CWkPrintoutFormblatt::CWkPrintoutFormblatt(QObject *parent) : CWkPrintout(parent, QString())
{
    const CWkTexts *texts = CWkTexts::self();
    // The headings keep the order of HeadingTexts, so block index i is always heading i.
    for (int id : HeadingTexts)
        blockHeadings.append(texts->text(id));
    reportNumberLabel = texts->text(41);
    pageLabel = texts->text(40);
    inspectionDateLabel = texts->text(43);
}

QVector<int> CWkPrintoutFormblatt::page_starts(int blocks, int infoHeight, int blockHeight, int lineHeight,
                                               int bodyHeight)
{
    // Example with infoHeight 100, blockHeight 70, lineHeight 10 and bodyHeight 300. Block 0 goes
    // on the empty page and c becomes 180. Block 1 fits (180+70=250) and c becomes 260. Block 2
    // would reach 330, so it starts a new page. The result is {0, 2}. With zero blocks the result
    // is {0}, which is one page.
    QVector<int> starts{0};
    int c = infoHeight;
    bool pageEmpty = true;
    for (int i = 0; i < blocks; ++i) {
        // The test leaves out the line gap below the block, so a page's last block may end exactly
        // at bodyHeight.
        if (!pageEmpty && c + blockHeight > bodyHeight) {
            starts.append(i);
            c = infoHeight;
        }
        c += blockHeight + lineHeight;
        pageEmpty = false;
    }
    return starts;
}

int CWkPrintoutFormblatt::page_count(QPainter &) const
{
    // This gives the right count only after compute_info_dy and compute_block_dy have set the
    // heights; the painter is not used.
    return page_starts(blockHeadings.size(), infoHeight, blockHeight, lineHeight, bodyHeight).size();
}

void CWkPrintoutFormblatt::compute_block_dy(QPainter &painter)
{
    painter.save();
    painter.setFont(contentsFont);
    lineHeight = text_area_sl(painter, TestText).height();
    painter.restore();
    // The block is the heading line plus four ruled lines spaced 1.5 line heights apart, as
    // draw_block draws them. With lineHeight 20 this gives 4*20*1.5+20 = 140, which is the last
    // rule's offset when the heading is one line high.
    blockHeight = int(4 * lineHeight * 1.5 + lineHeight);
}

void CWkPrintoutFormblatt::compute_info_dy(QPainter &painter)
{
    painter.save();
    painter.setFont(titleFont);
    // The info area takes two title-font line heights, measured on the same sample text as the
    // blocks.
    infoHeight = 2 * text_area_sl(painter, TestText).height();
    painter.restore();
}

void CWkPrintoutFormblatt::draw_info(QPainter &painter)
{
    painter.save();
    painter.setFont(titleFont);
    QRect number = text_area_sl(painter, reportNumberLabel);
    number.moveTopLeft(QPoint(marginLeft, bodyTop));
    draw_text_sl(painter, number, reportNumberLabel);

    painter.setFont(contentsFont);
    const QString pageText = page_text(pageLabel, currentPage, pageCount);
    QRect page = text_area_sl(painter, pageText);
    // The page text is bottom-aligned with the report number and right-aligned to the end of the
    // left column.
    page.moveBottomRight(QPoint(marginLeft + columnWidth - 1, number.bottom()));
    draw_text_sl(painter, page, pageText);

    QRect date = text_area_sl(painter, inspectionDateLabel);
    // The date label opens the right column on the same top line as the page text.
    date.moveTopLeft(QPoint(rightColumnX, page.top()));
    draw_text_sl(painter, date, inspectionDateLabel);
    painter.restore();
}

void CWkPrintoutFormblatt::draw_block(QPainter &painter, int x, int y, int index)
{
    painter.save();
    painter.setFont(contentsFont);
    const QString &heading = blockHeadings.at(index);
    QRect r = text_area_sl(painter, heading);
    r.moveTopLeft(QPoint(x, y));
    draw_text_sl(painter, r, heading);
    const int h = r.height();

    reset_clipping(painter);
    QPen pen(QColor(100, 100, 100, 255));
    pen.setWidth(1);
    painter.setPen(pen);
    int p = y + h;
    for (int k = 0; k < 4; ++k) {
        // Truncation happens at each step. With h 15, each step adds 22 rather than 22.5, so the
        // last rule lies at y+103, inside blockHeight's 105.
        p = int(p + 1.5 * h);
        painter.drawLine(leftColumnX, p, leftColumnX + columnWidth, p);
        painter.drawLine(rightColumnX, p, rightColumnX + columnWidth, p);
    }
    painter.restore();
}

bool CWkPrintoutFormblatt::print_contents(QPainter &painter, int &index)
{
    draw_info(painter);
    // The page is found from its first block. If index is not a page start, indexOf gives -1 and
    // every remaining block is drawn on this page.
    const int page = m_pageStarts.indexOf(index);
    const int end =
        page >= 0 && page + 1 < m_pageStarts.size() ? m_pageStarts.at(page + 1) : blockHeadings.size();
    int y = bodyTop + infoHeight;
    for (; index < end; ++index) {
        draw_block(painter, marginLeft, y, index);
        y += lineHeight + blockHeight;
    }
    // The result is true while blocks remain; print() stops its loop on false.
    return index < blockHeadings.size();
}

bool CWkPrintoutFormblatt::init(Output o, const QString &path, bool ask)
{
    // A PDF of the form starts in the daily reports' folder.
    return initWithPdfKind(o, path, ask, 3);
}

void CWkPrintoutFormblatt::print(bool pdf)
{
    print(pdf ? OutputPdf : OutputPrinter, QString(), true);
}

void CWkPrintoutFormblatt::print(Output o, const QString &path, bool ask)
{
    QPainter painter;
    if (!start_print(o, path, ask, painter))
        return;
    // Example: with textWidth 2000 the columns are 925 wide and the right column starts at
    // marginLeft+1075.
    columnWidth = (textWidth - ColumnGap) / 2;
    leftColumnX = marginLeft;
    rightColumnX = marginLeft + columnWidth + ColumnGap;
    // The heights must be measured before page_starts runs, and pageCount must be set before the
    // first draw_info prints "page x of n".
    compute_info_dy(painter);
    compute_block_dy(painter);
    m_pageStarts = page_starts(blockHeadings.size(), infoHeight, blockHeight, lineHeight, bodyHeight);
    pageCount = m_pageStarts.size();
    currentPage = 0;

    int index = 0;
    while (currentPage < pageCount) {
        ++currentPage;
        new_page(painter);
        before_print_page(painter);
        const bool more = print_contents(painter, index);
        after_print_page(painter);
        if (!more)
            break;
    }
    painter.end();
    after_print();
}
