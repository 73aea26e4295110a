// Page placement of the table printout: whole rows, rows split by paragraphs, cells.
#include "printing/cwktableprintout.h"

#include <QPainter>

// Height of a whole row: each of the first m_columns strings is wrapped to its column's width and
// the tallest one wins. Hidden key strings past m_columns are never measured, and a row with fewer
// strings measures only those it has. The result depends on m_columns and columnWidths from the
// current run.
int CWkTablePrintout::block_height(QPainter &painter, int row) const
{
    const QVector<QString> &r = rows.at(row);
    int h = 0;
    for (int k = 0; k < m_columns && k < r.size(); ++k)
        h = qMax(h, text_area_ml(painter, QRect(0, 0, columnWidths[k], 0), r.at(k), WrapFlags).height());
    return h;
}

// True only when images are on, both indexes are positive and inside the row, and both the image
// count and the id read as positive numbers; text that is not a number reads as 0 and gives false.
bool CWkTablePrintout::rowHasThumbnails(const QVector<QString> &row) const
{
    if (!imagesInList || imageCntIdx_ <= 0 || idIdx_ <= 0)
        return false;
    if (imageCntIdx_ >= row.size() || idIdx_ >= row.size())
        return false;
    return row.at(imageCntIdx_).toInt() > 0 && row.at(idIdx_).toInt() > 0;
}

// Lays out one page starting from the cursors row and para1..para4, which are in-out: on return
// they hold the point where the next page resumes, and the result is true while rows remain.
// dryRun places everything the same way without drawing, so a counting pass and a drawing pass
// break pages alike. carryOver holds thumbnails still owed to the row at row.
bool CWkTablePrintout::print_page(QPainter &painter, int columns, int &row, int &para1, int &para2,
                                  int &para3, int &para4, bool dryRun, QVector<QImage> &carryOver)
{
    // Column counts outside 2..4 return false and leave every cursor untouched.
    if (columns < 2 || columns > 4)
        return false;
    m_columns = columns;
    // Pointers to the four paragraph cursors let the loops below reach them by column index.
    int *para[4] = {&para1, &para2, &para3, &para4};
    painter.setFont(contentsFont);

    int y = bodyTop;
    int used = 0;

    // Thumbnails of the previous page's last row come first.
    if (imagesInList && !carryOver.isEmpty() && imageCntIdx_ > 0 && idIdx_ > 0 && row < rows.size()) {
        const QVector<QString> &r = rows.at(row);
        printThumbnails(painter, r, r.value(idIdx_).toInt(), carryOver.size(), used, dryRun, carryOver);
        // If even the carried thumbnails do not all fit, this page holds only them and row stays
        // where it is.
        if (!carryOver.isEmpty())
            return true;
        y += used;
        // The carried thumbnails finish their row, so the row moves on without its cells being
        // printed again.
        ++row;
    }

    // Each column starts after the previous column's width plus ColSpacing.
    int x[4];
    x[0] = marginLeft;
    for (int k = 1; k < columns; ++k)
        x[k] = x[k - 1] + columnWidths[k - 1] + ColSpacing;

    const QRect body(marginLeft, bodyTop, textWidth, bodyHeight);
    // An empty page takes at least one paragraph or thumbnail line, even one taller than the
    // body (it is clipped at the body's end), so every page makes progress.
    while (row < rows.size() && (used < bodyHeight || used == 0)) {
        const QVector<QString> &r = rows.at(row);
        const bool pageEmpty = used == 0;
        const bool thumbs = rowHasThumbnails(r);
        const int id = thumbs ? r.at(idIdx_).toInt() : 0;
        const int count = thumbs ? r.at(imageCntIdx_).toInt() : 0;
        const int h = block_height(painter, row);
        const bool fresh = para1 == 0 && para2 == 0 && para3 == 0 && para4 == 0;

        // A row not yet begun that fits whole is drawn in one go. On a page that already holds
        // something, the row moves to the next page when its first thumbnail line would not fit
        // under the text plus lineHeight, so the cells and their images stay together.
        if (fresh && used + h <= bodyHeight) {
            if (thumbs && !pageEmpty && !checkThumbnails4Page(r, id, count, used + h + lineHeight, carryOver))
                return true;
            if (!dryRun) {
                for (int k = 0; k < columns; ++k) {
                    const QString &cell = r.value(k);
                    const QRect box =
                        text_area_ml(painter, QRect(x[k], y, columnWidths[k], 0), cell, WrapFlags);
                    draw_text_ml(painter, QRect(x[k], y, columnWidths[k], box.height()), cell, WrapFlags);
                }
            }
            used += h + lineHeight;
            y += h + lineHeight;
        } else {
            // Otherwise the row is split at '\n' into paragraphs, and each column keeps its own
            // cursor into them.
            if (thumbs && !pageEmpty &&
                !checkThumbnails4Page(painter, r, columns, y, used, para1, para2, para3, para4, carryOver))
                return true;
            QVector<QStringList> paragraphs(columns);
            for (int k = 0; k < columns; ++k)
                paragraphs[k] = r.value(k).split(QLatin1Char('\n'));
            const auto paragraphHeight = [&](int k, int p) {
                return text_area_ml(painter, QRect(0, 0, columnWidths[k], 0), paragraphs[k].at(p), WrapFlags)
                    .height();
            };
            // On a page that already holds something, if any column's next paragraph does not fit,
            // the whole rest of the row goes to the next page with the cursors unchanged.
            if (!pageEmpty) {
                for (int k = 0; k < columns; ++k) {
                    const int p = *para[k];
                    if (p < paragraphs[k].size() && used + paragraphHeight(k, p) > bodyHeight)
                        return true;
                }
            }
            int maxUsed = used;
            int maxY = y;
            for (int k = 0; k < columns; ++k) {
                int cu = used;
                int cy = y;
                bool first = true;
                // Each column fills down from the same top on its own. On an empty page the first
                // paragraph is taken even when it is taller than the body, and it is drawn clipped
                // to the body.
                while (*para[k] < paragraphs[k].size() && (cu < bodyHeight || (first && pageEmpty))) {
                    const int ph = paragraphHeight(k, *para[k]);
                    const bool forced = first && pageEmpty;
                    if (cu + ph > bodyHeight && !forced)
                        break;
                    if (!dryRun) {
                        const QRect rect(x[k], cy, columnWidths[k], ph);
                        draw_text_ml(painter, forced ? rect.intersected(body) : rect,
                                     paragraphs[k].at(*para[k]), WrapFlags);
                    }
                    ++*para[k];
                    cu += ph;
                    cy += ph;
                    first = false;
                }
                // The row ends at its lowest column.
                maxUsed = qMax(maxUsed, cu);
                maxY = qMax(maxY, cy);
            }
            used = maxUsed;
            y = maxY;
            // If any column still has paragraphs, the page ends here; the cursors keep their
            // places and the next call goes on from bodyTop.
            for (int k = 0; k < columns; ++k) {
                if (*para[k] < paragraphs[k].size())
                    return true;
            }
            // All columns are finished, so the cursors are cleared and the next row starts fresh.
            para1 = para2 = para3 = para4 = 0;
            y += lineHeight;
            used += lineHeight;
        }

        // Thumbnails follow the row's text. Those that do not fit stay in carryOver, and the call
        // returns with row unchanged so the next page begins with them.
        if (thumbs) {
            const int before = used;
            printThumbnails(painter, r, id, count, used, dryRun, carryOver);
            y += used - before;
            if (!carryOver.isEmpty())
                return true;
        }
        // Clipping is reset before the separator is drawn across the full text width.
        if (!dryRun) {
            reset_clipping(painter);
            painter.drawLine(marginLeft, y, marginLeft + textWidth - 1, y);
        }
        y += lineHeight;
        used += lineHeight;
        ++row;
    }
    return row < rows.size();
}

// Estimates the page count from whole-row heights only, without paragraph splits or thumbnails.
// Example: bodyHeight 100, lineHeight 10, rows 60 and 50 high: s goes to 70, then 120 > 100, so
// pages becomes 2 and s becomes 60. A single row taller than the body still adds only one page.
int CWkTablePrintout::page_count(QPainter &painter) const
{
    int pages = 1;
    int s = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const int h = block_height(painter, row);
        s += h;
        if (s > bodyHeight) {
            ++pages;
            s = h + lineHeight;
        } else {
            s += lineHeight;
        }
    }
    return pages;
}

// Cells are drawn through draw_cut_cell; the annex's drawCell hook also lands here.
void CWkTablePrintout::draw_cell(QPainter &painter, const QRect &cell, const QString &text)
{
    draw_cut_cell(painter, cell, text);
}
