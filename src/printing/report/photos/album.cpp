// Photo albums after the last section: pages of one to four photos by orientation, below the
// info block of every page, with the page geometry the deficiency annex uses as well.
#include "printing/cwkphotopagelayout.h"
#include "printing/pdfphotopass.h"
#include "printing/report/cwkprintoutreport.h"

#include <QPainter>

void CWkPrintoutReport::drawAlbum(QPainter &painter, const CPhotoMap &group, const QString &title)
{
    QList<CPhoto> photos;
    for (const QList<CPhoto> &list : group)
        photos += list;
    // Cutting reads only the stored sizes: the counting pass loads no picture.
    const QList<CWkPhotoPageLayout::Page> pages = CWkPhotoPageLayout::cutIntoPages(photos);
    for (int i = 0; i < pages.size(); ++i) {
        next_page(painter);
        if (!drawing)
            continue;
        const CWkPhotoPageLayout::Page &page = pages.at(i);
        const int titleHeight = i == 0 ? drawAlbumTitle(painter, title) : 0;
        if (page.code < 10)
            draw_photo_page1(painter, page.code, page.photos, page.photos.last().type, titleHeight);
        else
            draw_photo_page10(painter, page.code, page.photos, page.photos.last().type, titleHeight);
    }
}

int CWkPrintoutReport::drawAlbumTitle(QPainter &painter, const QString &title)
{
    QFont font = contentsFont;
    font.setWeight(QFont::Bold);
    font.setPointSizeF(contentsFont.pointSizeF() + 4);
    painter.setFont(font);
    const QRect measured = text_area_sl(painter, title);
    const QRect rect(marginLeft, y, measured.width(), measured.height());
    if (drawing)
        draw_text_sl(painter, rect, title);
    return rect.height() + 2 * lineHeight;
}

void CWkPrintoutReport::draw_photo_page1(QPainter &painter, int pattern, const QList<CPhoto> &photos,
                                         int group, int titleHeight)
{
    draw_photo_page10(painter, pattern, photos, group, titleHeight);
}

// Both page kinds share the frame; the pattern chooses the geometry.
void CWkPrintoutReport::draw_photo_page10(QPainter &painter, int pattern, const QList<CPhoto> &photos,
                                          int group, int titleHeight)
{
    painter.setFont(smallFont);
    // Only this page's pictures are held, and decoded only once their places are known.
    QVector<CWkPrintPicture> pictures(photos.size());
    if (photoBytes.size() < photos.size())
        photoBytes.resize(photos.size());
    QStringList captions;
    QVector<QSize> sizes;
    for (int k = 0; k < photos.size(); ++k) {
        QList<CText> lines;
        const bool loaded = group == 2 ? getDfcyImage(photos[k].id, pictures[k], lines, &photoBytes[k])
                                       : get_photo(photos[k].id, pictures[k], lines, &photoBytes[k]);
        if (!loaded) {
            pictures[k] = CWkPrintPicture();
            ++unreadablePhotos;
        }
        captions << cell2str(lines);
        // An unreadable photo keeps its place: an empty frame of its stored size and its caption.
        sizes << (loaded ? pictures[k].size() : QSize(photos[k].width, photos[k].height));
    }

    CWkPhotoPageLayout::Frame f;
    f.left = marginLeft;
    f.width = textWidth;
    f.bodyTop = bodyTop + infoHeight;
    f.bodyHeight = bodyHeight - infoHeight;
    f.bodyBottom = bodyBottom;
    f.titleHeight = titleHeight;
    f.lineHeight = lineHeight;
    f.gapWidth = gapWidth;
    const auto measure = [this, &painter, &captions](int k, int width) {
        const QString text = k < captions.size() ? captions[k] : QString();
        return text_area_ml(painter, QRect(0, 0, qMax(width, 1), 0), text, TableFlags).size();
    };
    const QVector<CWkPhotoPageLayout::Slot> slots_ = CWkPhotoPageLayout::layout(pattern, sizes, f, measure);

    for (int k = 0; k < slots_.size(); ++k) {
        reset_clipping(painter);
        const QRect target = slots_[k].photo;
        const bool readable = !pictures[k].isNull();
        PdfPhotoPass *pass = photoPass();
        const bool passed =
            readable && pass && pass->draw(painter, target, pictures[k].bytes(), pictures[k].imageId());
        const QImage image = passed || target.isEmpty() || !readable
                                 ? QImage()
                                 : pictures[k].forPlace(target.size(), Qt::KeepAspectRatio, &pictureScratch);
        // A header that reads, data that does not.
        if (readable && !passed && !target.isEmpty() && image.isNull())
            ++unreadablePhotos;
        if (!image.isNull()) {
            painter.drawImage(target, image);
        } else if (!passed && !target.isEmpty()) {
            painter.save();
            painter.setPen(QPen(Qt::gray, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(target.adjusted(0, 0, -1, -1));
            painter.restore();
        }
        pictures[k] = CWkPrintPicture();
        if (!slots_[k].caption.isEmpty())
            draw_cell(painter, slots_[k].caption, captions[k]);
    }
}

void CWkPrintoutReport::draw_cell(QPainter &painter, const QRect &rect, const QString &text)
{
    draw_cut_cell(painter, rect, text);
}
