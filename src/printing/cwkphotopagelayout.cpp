/*
 * Turns an album's photo list into pages, and each page into rectangles, without painting.
 * cutIntoPages groups photos by orientation into page codes, and photoCount maps a code back to
 * its number of photos. layout scales each picture into a box taken from the frame, places the
 * picture and its caption block, and then keeps the captions inside the text area. Captions are
 * measured through a callback, so the caller's font decides their size. layout accepts for each
 * code only the number of pictures that cutIntoPages puts on a page of that code.
 */
#include "printing/cwkphotopagelayout.h"

#include <QtGlobal>

// Greedy: each page takes one photo, a second one whenever any are left, and a third or fourth
// only under the orientation rules. Example: P L L L gives page 12 (PL, which takes no third) and
// then page 4 (LLL). Five portraits give 15 and then 10.
QList<CWkPhotoPageLayout::Page> CWkPhotoPageLayout::cutIntoPages(const QList<CPhoto> &photos)
{
    QList<Page> pages;
    int i = 0;
    const int n = photos.size();
    while (i < n) {
        Page page;
        // Slot 1.
        page.photos << photos[i];
        // One photo so far: 1 for a landscape, 10 for a portrait.
        page.code = photos[i].isPortrait() ? 10 : 1;
        ++i;
        // Slot 2.
        if (i < n) {
            const bool portrait = photos[i].isPortrait();
            page.photos << photos[i++];
            if (page.code == 1)
                page.code = portrait ? 3 : 2;
            else
                page.code = portrait ? 11 : 12;
        }
        // Slot 3; a page that starts with a landscape takes a third photo only of the
        // orientation of its second one.
        if (i < n && page.photos.size() == 2) {
            const bool portrait = photos[i].isPortrait();
            // PP takes a third photo of either orientation: a portrait makes 13 (PPP), a landscape
            // makes 14 (PPL).
            if (page.code == 11) {
                page.photos << photos[i++];
                page.code = portrait ? 13 : 14;
            } else if (page.code == 3 && portrait) {
                page.photos << photos[i++];
                page.code = 5;
            } else if (page.code == 2 && !portrait) {
                page.photos << photos[i++];
                page.code = 4;
            }
        }
        // Slot 4.
        if (i < n && page.code == 13 && photos[i].isPortrait()) {
            page.photos << photos[i++];
            page.code = 15;
        }
        pages << page;
    }
    return pages;
}

// Matches the number of letters in the code table of the header. 0 makes layout return no slots.
int CWkPhotoPageLayout::photoCount(int code)
{
    switch (code) {
    case 1:
    case 10:
        return 1;
    case 2:
    case 3:
    case 11:
    case 12:
        return 2;
    case 4:
    case 5:
    case 13:
    case 14:
        return 3;
    case 15:
        return 4;
    default:
        return 0;
    }
}

// Negative box sides are raised to 0 before scaling. Example: 4000 x 3000 into 1000 x 1000 gives
// 1000 x 750, and 400 x 300 is enlarged to the same size. A box of height 0 gives 0 x 0, which
// becomes 1 x 1.
QSize CWkPhotoPageLayout::scaledSize(const QSize &picture, const QSize &box)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    QSize s = picture.scaled(box.expandedTo(QSize(0, 0)), Qt::KeepAspectRatio);
    // QImage::scaled never gives an empty image.
    return s.expandedTo(QSize(1, 1));
}

// The cast truncates toward zero. Example: 0.7 * 1175 = 822.5 gives 822, and 0.7 * -10 gives -7.
int CWkPhotoPageLayout::truncFactor(long double factor, int value)
{
    return static_cast<int>(factor * value);
}

namespace
{
// Only the height is cut; the width is kept. Negative room gives height 0. Example: a caption 200
// px high with 150 px of room keeps 150.
QSize cut(QSize caption, int room)
{
    if (caption.height() > room)
        caption.setHeight(qMax(0, room));
    return caption;
}

// A rectangle of the given size whose last row is lastRow.
QRect endingAt(int x, int lastRow, const QSize &size)
{
    // Example: lastRow 999 and height 100 give top 900, so QRect's bottom is 999.
    return QRect(QPoint(x, lastRow - size.height() + 1), size);
}
} // namespace

// T and H are the body below the album title. A landscape's box is 70% of the text width less half
// a gap. Example: W 1200 and gw 50 give hg 25 and landscapeWidth 822.
QVector<CWkPhotoPageLayout::Slot> CWkPhotoPageLayout::layout(int code, const QVector<QSize> &pictureSizes,
                                                             const Frame &f, const CaptionMeasure &measure)
{
    const int n = photoCount(code);
    // A missing measure callback also gives no slots.
    if (n == 0 || pictureSizes.size() != n || !measure)
        return {};

    const int L = f.left;
    const int W = f.width;
    const int T = f.bodyTop + f.titleHeight;
    const int H = f.bodyHeight - f.titleHeight;
    const int B = f.bodyBottom;
    const int lh = f.lineHeight;
    const int hl = lh / 2;
    const int gw = f.gapWidth;
    const int hg = gw / 2;
    const int landscapeWidth = truncFactor(0.7L, W - hg);

    QVector<Slot> s(n);
    // Records the box and sets the photo's size. The photo stays at (0, 0) until moveTopLeft
    // places it.
    auto scale = [&](int k, QSize box) {
        s[k].box = box;
        s[k].photo.setSize(scaledSize(pictureSizes[k], box));
        return s[k].photo.size();
    };
    auto w = [&](int k) { return s[k].photo.width(); };
    auto h = [&](int k) { return s[k].photo.height(); };

    switch (code) {
    case 1:
    case 2:
    // Landscapes only. Each box gets an equal share of the height less one line between photos.
    // Example: H 3000, lh 40 and n 3 give 973. The first photo sits at the top, and the last ends
    // at B by the tallest height. The middle one is centred in what is left.
    case 4: {
        int mw = 0, mh = 0;
        for (int k = 0; k < n; ++k) {
            scale(k, QSize(landscapeWidth, (H - (n - 1) * lh) / n));
            mw = qMax(mw, w(k));
            mh = qMax(mh, h(k));
        }
        s[0].photo.moveTopLeft(QPoint(L, T));
        if (n >= 2)
            s[n - 1].photo.moveTopLeft(QPoint(L, B - mh + 1));
        if (n == 3)
            s[1].photo.moveTopLeft(QPoint(L, T + mh + lh + (H - 3 * mh - 2 * lh) / 2));
        // All captions wrap at the room beside the first photo.
        const int captionWidth = W - w(0) - hg;
        // Captions sit at the widest photo's right side plus half a gap. Each ends on its own
        // photo's last row and is cut to that photo's height.
        for (int k = 0; k < n; ++k)
            s[k].caption = endingAt(L + mw + hg, s[k].photo.bottom(), cut(measure(k, captionWidth), h(k)));
        break;
    }
    case 3: {
        // LP: the landscape box is half the body less three lines high. The portrait box is half
        // the width, with the height the landscape leaves less three lines. The portrait ends one
        // row above B.
        scale(0, QSize(landscapeWidth, (H - 3 * lh) / 2));
        scale(1, QSize((W - hg) / 2, H - h(0) - 3 * lh));
        s[0].photo.moveTopLeft(QPoint(L, T));
        s[1].photo.moveTopLeft(QPoint(L, B - h(1)));
        // The caption starts half a gap right of the photo's last column and ends one row above
        // the photo's last row.
        s[0].caption = endingAt(L + w(0) - 1 + hg, T + h(0) - 2, cut(measure(0, W - w(0) - hg), h(0)));
        s[1].caption = endingAt(L + w(1) - 1 + hg, B - 2, cut(measure(1, W - w(1) - hg), h(1)));
        break;
    }
    case 5: {
        // LPP: the portraits get 90% of the height R that is left under the landscape, and their
        // captions the rest. Example: R 1000 gives portraits of 900 and 100 px of caption room.
        scale(0, QSize(landscapeWidth, (H - lh) / 2));
        const int R = H - h(0) - hl - 3 * lh;
        const int portraitHeight = truncFactor(0.9L, R);
        scale(1, QSize((W - gw) / 2, portraitHeight));
        scale(2, QSize((W - gw) / 2, portraitHeight));
        s[0].photo.moveTopLeft(QPoint(L, T));
        s[0].caption = endingAt(L + w(0) - 1 + hg, T + h(0) - 2, cut(measure(0, W - w(0) - hg), h(0)));
        const QSize c2 = cut(measure(1, (W - gw) / 2), R - portraitHeight);
        const QSize c3 = cut(measure(2, (W - gw) / 2), R - portraitHeight);
        // Both portrait captions take the larger of the two sizes, so they sit on one row, ending
        // half a line above B, with the photos above them.
        const QSize band = c2.expandedTo(c3);
        const int ch = band.height();
        s[1].photo.moveTopLeft(QPoint(L, B - h(1) - ch - 2 * hl));
        s[2].photo.moveTopLeft(QPoint(L + W - w(2), B - h(2) - ch - 2 * hl));
        s[1].caption = QRect(QPoint(L, B - hl - ch), band);
        s[2].caption = QRect(QPoint(L + W - w(2), B - hl - ch), band);
        break;
    }
    case 10:
    case 11:
    case 13:
    case 15: {
        // Portrait grid of two rows. Each row has r of the height, and the photo gets 85% of r
        // less half a line. Example: H 3000 and lh 40 give r 1470, portraitHeight 1232 and 218 px
        // of caption room.
        const int r = (H - hl - lh) / 2;
        const int portraitHeight = truncFactor(0.85L, r - hl);
        const int room = r - hl - portraitHeight;
        for (int k = 0; k < n; ++k)
            scale(k, QSize((W - gw) / 2, portraitHeight));
        QSize captions[4];
        for (int k = 0; k < 4; ++k)
            captions[k] = cut(measure(k, k < n ? w(k) : 0), room);
        const QSize upper = captions[0].expandedTo(captions[1]);
        const QSize lower = captions[2].expandedTo(captions[3]);
        const int ch2 = lower.height();
        // Right-column photos start at L + W - w - 1. Lower photos end above the lower caption
        // band and half a line of space.
        const QPoint photoAt[4] = {{L, T},
                                   {L + W - (n > 1 ? w(1) : 0) - 1, T},
                                   {L, B - (n > 2 ? h(2) : 0) - ch2 - hl},
                                   {L + W - (n > 3 ? w(3) : 0) - 1, B - (n > 3 ? h(3) : 0) - ch2 - hl}};
        for (int k = 0; k < n; ++k) {
            s[k].photo.moveTopLeft(photoAt[k]);
            if (k < 2)
                s[k].caption = QRect(QPoint(photoAt[k].x(), T + h(k) + hl - 1), upper);
            else
                s[k].caption = QRect(QPoint(photoAt[k].x(), B - ch2), lower);
        }
        break;
    }
    case 12: {
        // The portrait's box depends on the landscape, so the landscape is scaled first.
        scale(1, QSize(landscapeWidth, (H - lh) / 2));
        scale(0, QSize((W - hg) / 2, H - h(1) - 3 * lh));
        // The landscape ends at B and the portrait starts at T. Each caption ends on its own
        // photo's last row.
        s[1].photo.moveTopLeft(QPoint(L, B - h(1) + 1));
        s[0].photo.moveTopLeft(QPoint(L, T));
        s[1].caption = endingAt(L + w(1) + hg, B, cut(measure(1, W - w(1) - hg), h(1)));
        s[0].caption = endingAt(L + w(0) + hg, T + h(0) - 1, cut(measure(0, W - w(0) - hg), h(0)));
        break;
    }
    case 14: {
        // PPL: the landscape ends one row above B. The portraits share 90% of what is left above
        // it. Their captions are cut to the height left between portrait and landscape, less half
        // a line and three lines.
        scale(2, QSize(landscapeWidth, (H - 3 * lh) / 2));
        const int portraitHeight = truncFactor(0.9L, H - h(2) - hl - 3 * lh);
        scale(0, QSize((W - gw) / 2, portraitHeight));
        scale(1, QSize((W - gw) / 2, portraitHeight));
        s[2].photo.moveTopLeft(QPoint(L, B - h(2)));
        s[0].photo.moveTopLeft(QPoint(L, T));
        s[1].photo.moveTopLeft(QPoint(L + W - w(1) - 1, T));
        s[2].caption = endingAt(L + w(2) + hg, B - 2, cut(measure(2, W - w(2) - hg), h(2)));
        for (int k = 0; k < 2; ++k) {
            const QSize c = cut(measure(k, (W - gw) / 2), H - h(2) - h(k) - hl - 3 * lh);
            s[k].caption = QRect(QPoint(s[k].photo.x(), T + h(k) + hl - 1), c);
        }
        break;
    }
    }
    // The last column of the text area.
    keepCaptionsInside(s, L + W - 1);
    return s;
}

// A caption block sized by a neighbour's caption or measured beside a narrower photo can reach
// past the text area's right edge, where its text would be cut at the page edge. Such a
// block moves left when it has room there, else it ends at the edge.
void CWkPhotoPageLayout::keepCaptionsInside(QVector<Slot> &slots_, int right)
{
    // Processed in slot order, so a later caption is checked against an earlier one at its moved
    // place. Example: right 1199 and a caption ending at 1250 are tried 51 px to the left. When
    // that overlaps any photo, this one included, or another caption, only the block's right edge
    // is cut back to 1199.
    for (int k = 0; k < slots_.size(); ++k) {
        QRect &caption = slots_[k].caption;
        if (caption.isEmpty() || caption.right() <= right)
            continue;
        const QRect moved = caption.translated(right - caption.right(), 0);
        bool free = true;
        for (int j = 0; j < slots_.size() && free; ++j) {
            free = !moved.intersects(slots_[j].photo);
            if (j != k && !slots_[j].caption.isEmpty())
                free = free && !moved.intersects(slots_[j].caption);
        }
        if (free)
            caption = moved;
        else
            caption.setRight(right);
    }
}
