#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// The one gate for picture files from outside (photos, logos): raster formats only, taken
// from the content and never from the name; the declared size is read before anything is
// decoded, a JPEG above the pixel budget is decoded scaled down, and any other picture
// above it is refused with a message instead of being decoded.
class KQRImageLoader
{
    Q_DECLARE_TR_FUNCTIONS(KQRImageLoader)
public:
    // Most pixels a picture may decode to: a 48-megapixel camera picture fits, and the
    // decoded picture stays below 256 MB.
    static constexpr qint64 MaxPixels = 64000000;

    // The reader's names of the accepted formats.
    static const QList<QByteArray> &acceptedFormats();

    // Whether a JPEG file can be decoded scaled down strip by strip: one sequential scan that
    // holds every component. A progressive or multi-scan JPEG keeps coefficients for the
    // whole picture, whatever size it is decoded to.
    static bool decodesInStrips(const QString &path);

    // The size the reader will decode a picture of that declared size to when the result is
    // to fit a box x box square (box < 1: no box): the declared size, except for a JPEG that
    // decodes in strips and is above the budget (with reduceToBox: larger than the box), which
    // the decoder reduces by M/8.
    static QSize decodedSize(bool stripwiseJpeg, const QSize &declared, int box, bool reduceToBox = false);

    // Reads a picture file; only a JPEG above the budget comes already fitted into the box,
    // every other picture at its own size for the caller to fit. A null picture when refused;
    // then refusal holds the message for the user.
    // With reduceToBox, for callers that fit the picture into the box anyway, every such JPEG
    // larger than the box comes fitted: a camera photo then costs a fraction of the time and
    // memory of a full decode.
    static QImage load(const QString &path, int box, QString *refusal = nullptr, bool reduceToBox = false);
};
