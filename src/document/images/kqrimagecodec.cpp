/*
 * Prepares a picture for storage: it reads an orientation out of Exif text, turns and mirrors the
 * picture upright, fits it into a square limit, converts its colours to sRGB, lays it on white,
 * makes a thumbnail and encodes JPEG. Every function is static and keeps no state; the only
 * outside input is the size limit read from QSettings. Fitting a picture that is at least twice
 * the target in both directions goes through boxReduced first. That averages whole pixel blocks
 * one band of rows at a time, so only a band, never the whole picture, is converted to
 * premultiplied ARGB. Each step hands the colour space on, so a later inSRgb still sees the
 * picture's profile.
 */
#include "document/images/kqrimagecodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QSettings>
#include <QTransform>

#include <vector>

namespace
{
// Averages blocks of factor x factor pixels, laid on white, one band of rows at a time.
QImage boxReduced(const QImage &image, int factor)
{
    const int width = image.width(), height = image.height();
    // Ceiling division keeps the partial blocks at the right and bottom edges: a width of 1001
    // with factor 2 gives 501 columns, the last one a single pixel wide.
    const int outWidth = (width + factor - 1) / factor, outHeight = (height + factor - 1) / factor;
    QImage out(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    // One red, green and blue total per output column, zeroed and reused for every band; each
    // total stays far below the quint32 range for any factor the fitting step produces.
    std::vector<quint32> sums(size_t(outWidth) * 3);
    for (int outY = 0; outY < outHeight; ++outY) {
        const int top = outY * factor;
        const int rows = qMin(factor, height - top);
        // Only this band of at most factor rows is converted, so a 1-bit or indexed picture never
        // exists at full size in 32 bits.
        const QImage band =
            image.copy(0, top, width, rows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (band.isNull())
            return QImage();
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = 0; y < rows; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            // x is not reset per output column: it runs on along the scan line, each inner loop
            // taking the next factor pixels.
            for (int outX = 0, x = 0; outX < outWidth; ++outX) {
                quint32 *sum = &sums[size_t(outX) * 3];
                for (const int end = qMin(width, x + factor); x < end; ++x) {
                    // Premultiplied over white: the colour plus white where the pixel lets it through.
                    const int white = 255 - qAlpha(line[x]);
                    // A fully transparent pixel adds 255 to every channel (white); an opaque red
                    // one adds 255, 0, 0.
                    sum[0] += quint32(qRed(line[x]) + white);
                    sum[1] += quint32(qGreen(line[x]) + white);
                    sum[2] += quint32(qBlue(line[x]) + white);
                }
            }
        }
        QRgb *target = reinterpret_cast<QRgb *>(out.scanLine(outY));
        for (int outX = 0; outX < outWidth; ++outX) {
            // The block's real pixel count, smaller at the edges: with width 1001, factor 2 and a
            // last band of one row, the last column has n = 1 × 1 = 1.
            const quint32 n = quint32(qMin(factor, width - outX * factor) * rows);
            const quint32 *sum = &sums[size_t(outX) * 3];
            // Adding n / 2 before dividing rounds to the nearest value instead of truncating: the
            // totals 3 over n = 2 give 2, not 1.
            target[outX] =
                qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
        }
    }
    // The averages are still in the source's colour space, so its profile is carried over for
    // inSRgb.
    out.setColorSpace(image.colorSpace());
    return out;
}
} // namespace

const QString KQRImageCodec::ImageSizeSettingsKey = QStringLiteral("foto/imagesize");
const QString KQRImageCodec::ContentType = QStringLiteral("image/jpeg");

int KQRImageCodec::imageSizeLimit()
{
    // A stored 10000 comes back as 5000; a value that is not a number reads as 0 and comes back as
    // 300.
    return qBound(MinImageSize, QSettings().value(ImageSizeSettingsKey, DefaultImageSize).toInt(),
                  MaxImageSize);
}

int KQRImageCodec::orientationNumber(const QString &orientationText)
{
    // In the order of the orientation values, as the Exif reader writes them.
    static const char *const texts[] = {"top - left", "top - right", "bottom - right", "bottom - left",
                                        "left - top", "right - top", "right - bottom", "left - bottom"};
    // Trimming and lower-casing let " Top - Left " match the table's "top - left".
    const QString text = orientationText.trimmed().toLower();
    for (int i = 0; i < 8; ++i) {
        if (text == QLatin1String(texts[i]))
            return i + 1;
    }
    return 1;
}

QImage KQRImageCodec::upright(const QImage &image, int orientation)
{
    if (image.isNull() || orientation < 2 || orientation > 8)
        return image;
    // Mirrored first, then turned clockwise: 5 is the transposed and 7 the transversed picture.
    struct Step {
        bool horizontal, vertical;
        int angle;
    };
    static const Step steps[] = {{false, false, 0}, {true, false, 0},   {false, false, 180},
                                 {false, true, 0},  {false, true, 90},  {false, false, 90},
                                 {true, false, 90}, {false, false, 270}};
    // Orientation 6 ("right - top") picks {false, false, 90}: no mirroring, a quarter turn
    // clockwise.
    const Step &step = steps[orientation - 1];
    // Mirroring is skipped when the step needs none; orientation 3 or 6 is only turned.
    QImage result = step.horizontal || step.vertical ? image.mirrored(step.horizontal, step.vertical) : image;
    if (step.angle == 0)
        return result;
    QTransform rotation;
    rotation.rotate(step.angle);
    // The turn makes a new picture that would leave the profile behind.
    QImage turned = result.transformed(rotation, Qt::FastTransformation);
    turned.setColorSpace(image.colorSpace());
    return turned;
}

QImage KQRImageCodec::upright(const QImage &image, const QString &orientationText)
{
    return upright(image, orientationNumber(orientationText));
}

QImage KQRImageCodec::fitted(const QImage &image, int limit)
{
    if (limit < 1 || image.isNull())
        return QImage();
    // For 4000 × 3000 and limit 1000 the target is 1000 × 750; a 10000 × 1 strip would scale to
    // 1000 × 0, which expandedTo raises to 1000 × 1.
    const QSize target = image.size().scaled(limit, limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The whole-number reduction that still leaves at least the target in both directions: 4000 ×
    // 3000 to 1000 × 750 gives 4, 1500 × 1000 to 1000 × 667 gives 1.
    const int factor = qMin(image.width() / target.width(), image.height() / target.height());
    // Below twice the target, or for a picture smaller than the box that is being enlarged, one
    // smooth scale is enough.
    if (factor < 2)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage reduced = boxReduced(image, factor);
    // Because boxReduced rounds its size up, the reduced picture is never smaller than the target,
    // so the last scale only shrinks it or keeps its size.
    return reduced.isNull() ? QImage()
                            : reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage KQRImageCodec::inSRgb(const QImage &image)
{
    const QColorSpace sRgb(QColorSpace::SRgb);
    // A picture without a valid profile is taken as it is, since there is nothing to convert from.
    if (image.isNull() || !image.colorSpace().isValid() || image.colorSpace() == sRgb)
        return image;
    return image.convertedToColorSpace(sRgb);
}

QImage KQRImageCodec::flattened(const QImage &image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return QImage();
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.setColorSpace(image.colorSpace());
    // The white fill comes before drawing; the painter's default source-over blending then mixes
    // half-transparent pixels with it.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

QImage KQRImageCodec::thumbnail(const QImage &image)
{
    if (image.isNull())
        return QImage();
    // Keeps the aspect ratio inside 240 × 240; a smaller picture is enlarged to fill the box.
    return image.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray KQRImageCodec::jpeg(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so what comes back is whatever the writer wrote into
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}
