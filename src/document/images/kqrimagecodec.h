#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// How a picture becomes what the image table stores: turned upright, fitted into the photo
// size limit, its colours in sRGB, laid on white paper, a thumbnail beside it, both as JPEG.
class KQRImageCodec
{
public:
    // Largest width and height of a stored photo, in pixels (written by the photo-size dialog).
    static const QString ImageSizeSettingsKey; // "foto/imagesize"
    static constexpr int DefaultImageSize = 1000;
    // The photo-size dialog's range. A stored value outside it is clamped where it is read:
    // a huge one would size an allocation that cannot be made.
    static constexpr int MinImageSize = 300;
    static constexpr int MaxImageSize = 5000;
    static constexpr int ThumbnailSize = 240;
    static const QString ContentType; // "image/jpeg"

    // The limit from the settings store, read anew at every call, clamped to the range.
    static int imageSizeLimit();

    // The Exif orientation 1-8 for the reader's text ("top - left" 1 ... "left - bottom" 8);
    // 1 for an empty or unknown text.
    static int orientationNumber(const QString &orientationText);
    // The picture as its orientation asks it to be shown: turned upright and, for 2, 4, 5 and 7,
    // unmirrored, as Qt's own image reader would show it. Its colour profile stays with it.
    static QImage upright(const QImage &image, int orientation);
    static QImage upright(const QImage &image, const QString &orientationText);
    // Fitted into a limit x limit box keeping the aspect ratio; small pictures are enlarged.
    // Null for a limit below 1. A picture of many times the box is first averaged down band by
    // band, so no full-size copy in another pixel format is made (a 1-bit scan would take 32
    // times its own memory); such a picture comes back laid on white.
    static QImage fitted(const QImage &image, int limit);
    // The picture's colours in sRGB, converted from the colour profile it carries (a wide-gamut
    // photo keeps its colours wherever it is shown); as it is without a profile.
    static QImage inSRgb(const QImage &image);
    // The picture laid on white paper: transparent pixels become white, half-transparent ones
    // are blended. A picture without alpha comes back as it is.
    static QImage flattened(const QImage &image);
    static QImage thumbnail(const QImage &image);
    // JPEG at quality 100.
    static QByteArray jpeg(const QImage &image);
};
