#pragma once

#include "printing/cphoto.h"
#include "printing/ctext.h"
#include "printing/cwkprintpicture.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class PdfPhotoPass;
class QPainter;

// The deficiency photo annex of a table printout: the related album (photos linked to a
// deficiency of the list) and the unrelated album, each cut into pages of one to four
// photos by orientation, every photo with its numbered caption block.
class CWkPhotoAnnex
{
public:
    enum AlbumKind { RelatedAlbum = 1, UnrelatedAlbum = 2 };
    // Only deficiency photos are laid out.
    static constexpr int DeficiencyPhotoKind = 2;
    static constexpr int CaptionFlags = 0x1421; // left, top, word wrap, expand tabs

    // What the annex needs of the printout that runs it.
    struct Frame {
        int marginLeft = 0;
        int textWidth = 0;
        int bodyTop = 0;
        int bodyHeight = 0;
        int bodyBottom = 0;
        QFont contentsFont;
    };
    struct Hooks {
        std::function<void()> newPage;                 // a fresh sheet of the output
        std::function<void(QPainter &)> beginPage;     // page head; advances the current page
        std::function<void(QPainter &)> endPage;       // page foot with the page number
        std::function<void(QPainter &)> resetClipping; // clip to the whole page
        // Text into a fixed cell, cut off with a marker when too long.
        std::function<void(QPainter &, const QRect &, const QString &)> drawCell;
        // Texts by number, as the user worded them.
        std::function<QString(int)> text;
        // A page is drawn with that many photos; decoding them is the long part of the run.
        std::function<void(int photos)> pageDone;
        // The run was stopped: no page is drawn from then on.
        std::function<bool()> stopped;
    };

    Frame frame;
    Hooks hooks;

    CPhotoMap relatedPhotos;
    int relatedPhotoCount = 0;
    CPhotoMap unrelatedPhotos;
    int unrelatedPhotoCount = 0;
    int photoCounter = 0;
    int lastRelationId = 0;
    // Height and width of the test text "Xy" and their halves; measured by the title when 0.
    int lineHeight = 0;
    int halfLineHeight = 0;
    int gapWidth = 0;
    int halfGapWidth = 0;
    // A page has been drawn in this run, so an album page needs a fresh sheet first.
    bool pageDrawn = false;
    // Pixels of the photo being drawn, reused from photo to photo.
    std::vector<uchar> pictureScratch;
    // Where a PDF run puts stored photos as they are; null to draw them decoded.
    PdfPhotoPass *photoPass = nullptr;

    // Prints (or with countOnly only counts) one album; its number of pages, 0 when empty.
    int printAlbum(QPainter &painter, const QString &title, int kind, bool countOnly);
    // Draws the album title at the top of the body; the height the title takes from the page.
    int printAlbumTitle(QPainter &painter, const QString &title, bool countOnly);
    // Reads the picture of one photo (decoded only when drawn) and appends its caption lines;
    // true when the picture is readable.
    bool getDfcyImage(int photoId, CWkPrintPicture &picture, QList<CText> &texts, int kind);
    // Draws the photos of one page whose frame is drawn.
    void draw_photo_page(QPainter &painter, int pageCode, const QList<CPhoto> &photos, int photoKind,
                         int albumTitleHeight, int albumKind);
    // Pages whose first photo is a landscape (codes 1 to 5) and a portrait (10 to 15).
    void draw_photo_page1(QPainter &painter, int pageCode, const QList<CPhoto> &photos, int photoKind,
                          int albumTitleHeight, int albumKind)
    {
        draw_photo_page(painter, pageCode, photos, photoKind, albumTitleHeight, albumKind);
    }
    void draw_photo_page10(QPainter &painter, int pageCode, const QList<CPhoto> &photos, int photoKind,
                           int albumTitleHeight, int albumKind)
    {
        draw_photo_page(painter, pageCode, photos, photoKind, albumTitleHeight, albumKind);
    }

    // The album's photos in printing order; empty for an unknown kind.
    QList<CPhoto> albumPhotos(int kind) const;

private:
    void measureTestText(QPainter &painter);
};
