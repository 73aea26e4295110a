#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The one gate for picture files from outside (photos, logos): raster formats only, taken
// from the content and never from the name. What a decode would cost is read from the header
// before anything is decoded: the pixels, the memory the decoder needs for them in its own
// format, and for a JPEG that is read in several scans the work over all scans. A picture
// beyond a bound is refused with a message that names its format and size; a JPEG above the
// pixel budget that decodes in strips is decoded scaled down instead.
class KQRImageLoader
{
    Q_DECLARE_TR_FUNCTIONS(KQRImageLoader)
public:
    // Most pixels a picture may decode to: a 48-megapixel camera picture fits.
    static constexpr qint64 MaxPixels = 64000000;
    static bool withinBudget(const QSize &size) { return qint64(size.width()) * size.height() <= MaxPixels; }
    // Most memory a decode may take: the decoded picture in the decoder's format, and for a
    // JPEG read in several scans its coefficients too (64 megapixels of 4 bytes).
    static constexpr qint64 MaxDecodeBytes = 256LL * 1024 * 1024;
    // Most 8x8 blocks a JPEG read in several scans may visit over all its scans: the time of a
    // decode grows with scans times blocks. A camera-size progressive photo needs a fifth.
    static constexpr qint64 MaxScanBlocks = 40000000;

    // What a refusal was about: the file is no readable picture, or the picture is one but
    // would cost too much to read.
    enum class Refusal { None, Unreadable, TooCostly };

    // The reader's names of the accepted formats.
    static const QList<QByteArray> &acceptedFormats();
    // The file name patterns of the accepted formats, for file dialogs and folder lists.
    static const QStringList &fileNamePatterns();

    // The layout of a JPEG file as far as the cost of decoding it goes.
    struct JpegLayout {
        bool valid = false;
        // One sequential scan that holds every component: the decoder works strip by strip.
        // Any other JPEG (progressive, multi-scan) keeps coefficients for the whole picture.
        bool stripwise = false;
        bool progressive = false;
        int scans = 0;
        // 8x8 blocks of all components; the coefficients take 128 bytes each.
        qint64 blocks = 0;
        // Blocks visited over all scans.
        qint64 scanBlocks = 0;
    };
    // Walks the segments and scans of a JPEG file (a stripwise one only to its first scan).
    static JpegLayout jpegLayout(const QString &path);

    // The size the reader will decode a picture of that declared size to when the result is
    // to fit a box x box square (box < 1: no box): the declared size, except for a JPEG that
    // can be decoded reduced (scalable) and is above the budget or, with reduceToBox, larger
    // than the box, which the decoder reduces by M/8.
    static QSize decodedSize(bool scalable, const QSize &declared, int box, bool reduceToBox = false);

    // Reads a picture file; only a JPEG above the budget comes already fitted into the box,
    // every other picture at its own size for the caller to fit. A null picture when refused;
    // then refusal holds the message for the user, naming the file as shownName (default: the
    // path), and kind what it was about.
    // With reduceToBox, for callers that fit the picture into the box anyway, every JPEG
    // larger than the box comes fitted: a camera photo then costs a fraction of the time and
    // memory of a full decode.
    static QImage load(const QString &path, int box, QString *refusal = nullptr, bool reduceToBox = false,
                       const QString &shownName = QString(), Refusal *kind = nullptr);
};
