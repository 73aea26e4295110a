#pragma once

#include "printing/cphoto.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QVector>

#include <functional>

// Where the photos and captions of one photo annex page go. Pages whose first photo is a
// landscape have codes 1 to 5, pages whose first photo is a portrait 10 to 15:
//   1 L   2 LL   3 LP   4 LLL   5 LPP   10 P   11 PP   12 PL   13 PPP   14 PPL   15 PPPP
// Pure geometry, so the layouts can be checked without painting.
class CWkPhotoPageLayout
{
public:
    // The photo area of the page in device pixels.
    struct Frame {
        int left = 0;        // L, the left edge of the text area
        int width = 0;       // W, the text width
        int bodyTop = 0;     // first row of the body
        int bodyHeight = 0;  // height of the body
        int bodyBottom = 0;  // B, last row of the body
        int titleHeight = 0; // t, room taken by the album title on an album's first page
        int lineHeight = 0;  // lh, height of the test text
        int gapWidth = 0;    // gw, width of the test text
    };

    struct Slot {
        QSize box;     // the box the picture was scaled into
        QRect photo;   // the scaled picture
        QRect caption; // the caption block, already cut to its room
    };

    // Bounding size of caption k (0-based, may name a photo the page does not have, which is
    // an empty text) laid out at the given width in the page font.
    using CaptionMeasure = std::function<QSize(int k, int width)>;

    // The page code of each page of an album, with the photos of the page.
    struct Page {
        int code = 0;
        QList<CPhoto> photos;
    };
    static QList<Page> cutIntoPages(const QList<CPhoto> &photos);
    static int pageCount(const QList<CPhoto> &photos) { return cutIntoPages(photos).size(); }
    // Number of photos a page of the code holds; 0 for an unknown code.
    static int photoCount(int code);

    // Rectangles for the photos of one page, in page order. pictureSizes are the sizes of the
    // stored pictures (an empty size for a photo whose picture could not be read, which is
    // laid out as 0 x 0). Unknown codes or a size count that does not match give no slots.
    static QVector<Slot> layout(int code, const QVector<QSize> &pictureSizes, const Frame &frame,
                                const CaptionMeasure &measure);

    // A picture size scaled into a box keeping its aspect ratio (enlarged when smaller),
    // as QImage::scaled does it; an empty picture stays 0 x 0.
    static QSize scaledSize(const QSize &picture, const QSize &box);
    // trunc(f * v) with the factor held in extended precision.
    static int truncFactor(long double factor, int value);

private:
    static void keepCaptionsInside(QVector<Slot> &slots_, int right);
};
