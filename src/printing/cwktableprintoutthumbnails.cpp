// Photo thumbnails under the rows of the table printout.
#include "printing/cwktableprintout.h"

#include "document/images/imagebytes.h"
#include "document/sqlerrorreport.h"

#include <QPainter>
#include <QSqlQuery>
#include <QVariant>

// Reads the record's thumbnails in entry_photo.pos order and skips any that do not decode.
// SqlErrorReport::show is called with lastError on every path, a failed prepare included. The
// result can be empty.
QVector<QImage> CWkTablePrintout::getThumbnailsOfRecord(int id) const
{
    QVector<QImage> thumbnails;
    QSqlQuery query(database());
    if (query.prepare(QStringLiteral("SELECT image.thumbnail FROM entry_photo "
                                     "JOIN image ON image.id = entry_photo.photo_image_id "
                                     "WHERE entry_photo.relation_id = :id ORDER BY entry_photo.pos ASC"))) {
        query.bindValue(QStringLiteral(":id"), id);
        if (query.exec()) {
            while (query.next()) {
                const QImage image = ImageBytes::decodeThumbnail(query.value(0).toByteArray());
                if (!image.isNull())
                    thumbnails.append(image);
            }
        }
    }
    SqlErrorReport::show(query.lastError(), QStringLiteral("CWkTablePrintout"),
                         QStringLiteral("getThumbnailsOfRecord"), __LINE__);
    return thumbnails;
}

QSize CWkTablePrintout::thumbnailSize(const QSize &image, int textWidth)
{
    // Fits the image into the 240 box while keeping its shape, then into the text width. Example:
    // 800x600 becomes 240x180, and with textWidth 200 it becomes 200x150. expandedTo keeps at
    // least 1x1 when a very flat or thin image rounds down to zero.
    QSize s = image.scaled(ThumbnailBox, ThumbnailBox, Qt::KeepAspectRatio);
    // A text area narrower than a thumbnail would never take it: fit it to the text.
    if (textWidth > 0 && s.width() > textWidth)
        s = s.scaled(textWidth, s.height(), Qt::KeepAspectRatio);
    return s.expandedTo(QSize(1, 1));
}

// Fills the line greedily and always takes its first size, so one wide thumbnail still makes
// progress. x includes a gap after each size. Example: widths 240, 240, 240, width 500, gap 10
// takes two (250 + 240 = 490 <= 500, then 500 + 240 > 500). A from at or past the end gives 0 and
// height 0.
int CWkTablePrintout::thumbnailLine(const QVector<QSize> &sizes, int from, int width, int gap, int *height)
{
    int x = 0;
    int h = 0;
    int n = 0;
    for (int i = from; i < sizes.size(); ++i) {
        const QSize &s = sizes.at(i);
        if (n > 0 && x + s.width() > width)
            break;
        h = qMax(h, s.height());
        x += s.width() + gap;
        ++n;
    }
    if (height)
        *height = h;
    return n;
}

namespace
{
// Printed sizes for a list of images, all computed against the same text width.
QVector<QSize> sizesOf(const QVector<QImage> &images, int textWidth)
{
    QVector<QSize> sizes;
    sizes.reserve(images.size());
    for (const QImage &image : images)
        sizes.append(CWkTablePrintout::thumbnailSize(image.size(), textWidth));
    return sizes;
}
} // namespace

// Tells whether the first thumbnail line fits below used. thumbnails is taken by value, so a load
// from the database here does not fill the caller's carryOver. When there is nothing to show, the
// result is true.
bool CWkTablePrintout::checkThumbnails4Page(const QVector<QString> &, int id, int count, int used,
                                            QVector<QImage> thumbnails) const
{
    if (id <= 0 || count <= 0)
        return true;
    if (thumbnails.isEmpty())
        thumbnails = getThumbnailsOfRecord(id);
    if (thumbnails.isEmpty())
        return true;
    int h = 0;
    thumbnailLine(sizesOf(thumbnails, textWidth), 0, textWidth, gapWidth, &h);
    return bodyHeight >= h + used;
}

// Runs the paragraph split from the given cursors without drawing. It returns false when any
// column's next paragraph does not fit or any column cannot finish on this page. Otherwise it
// checks the first thumbnail line below the lowest column plus lineHeight. Unlike print_page, no
// paragraph is forced here.
bool CWkTablePrintout::checkThumbnails4Page(QPainter &painter, const QVector<QString> &row, int columns, int,
                                            int used, int para1, int para2, int para3, int para4,
                                            QVector<QImage> &carryOver) const
{
    const int start[4] = {para1, para2, para3, para4};
    QVector<QStringList> paragraphs(columns);
    for (int k = 0; k < columns; ++k)
        paragraphs[k] = row.value(k).split(QLatin1Char('\n'));
    const auto paragraphHeight = [&](int k, int p) {
        return text_area_ml(painter, QRect(0, 0, columnWidths[k], 0), paragraphs[k].at(p), WrapFlags)
            .height();
    };
    for (int k = 0; k < columns; ++k) {
        if (start[k] < paragraphs[k].size() && used + paragraphHeight(k, start[k]) > bodyHeight)
            return false;
    }
    int maxUsed = used;
    for (int k = 0; k < columns; ++k) {
        int p = start[k];
        int cu = used;
        while (p < paragraphs[k].size() && cu < bodyHeight) {
            const int ph = paragraphHeight(k, p);
            if (cu + ph > bodyHeight)
                break;
            cu += ph;
            ++p;
        }
        if (p < paragraphs[k].size())
            return false;
        maxUsed = qMax(maxUsed, cu);
    }
    if (!rowHasThumbnails(row))
        return true;
    return checkThumbnails4Page(row, row.at(idIdx_).toInt(), row.at(imageCntIdx_).toInt(),
                                maxUsed + lineHeight, carryOver);
}

// Loads the thumbnails into carryOver when it is empty, then places them line by line, each
// bottom-aligned within its line and scaled only when its size differs. The first line is forced
// on an empty page (used == 0). The placed images are removed from carryOver, so what is left goes
// to the next page; dryRun advances used the same way without drawing.
void CWkTablePrintout::printThumbnails(QPainter &painter, const QVector<QString> &, int id, int count,
                                       int &used, bool dryRun, QVector<QImage> &carryOver) const
{
    if (id < 1 || count < 1)
        return;
    if (carryOver.isEmpty())
        carryOver = getThumbnailsOfRecord(id);
    const QVector<QSize> sizes = sizesOf(carryOver, textWidth);
    const QRect page(QPoint(0, 0), page_size());
    int y = bodyTop + used;
    int placed = 0;
    while (placed < carryOver.size()) {
        int h = 0;
        const int n = thumbnailLine(sizes, placed, textWidth, gapWidth, &h);
        // A line that does not fit waits for the next page, unless this page is still empty.
        if (used + h > bodyHeight && used > 0)
            break;
        if (!dryRun) {
            // The clip is widened to the whole page before the images are drawn.
            painter.setClipRect(page);
            int x = marginLeft;
            for (int i = placed; i < placed + n; ++i) {
                const QSize &s = sizes.at(i);
                const QImage image =
                    carryOver.at(i).size() == s
                        ? carryOver.at(i)
                        : carryOver.at(i).scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                painter.drawImage(QPoint(x, y + h - s.height()), image);
                x += s.width() + gapWidth;
            }
        }
        used += h + lineHeight;
        y += h + lineHeight;
        placed += n;
    }
    carryOver.remove(0, placed);
}
