#include "document/images/kqrimagecodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSettings>
#include <QTransform>

const QString KQRImageCodec::ImageSizeSettingsKey = QStringLiteral("foto/imagesize");
const QString KQRImageCodec::ContentType = QStringLiteral("image/jpeg");

int KQRImageCodec::imageSizeLimit()
{
    return qBound(MinImageSize, QSettings().value(ImageSizeSettingsKey, DefaultImageSize).toInt(),
                  MaxImageSize);
}

int KQRImageCodec::orientationNumber(const QString &orientationText)
{
    // In the order of the orientation values, as the Exif reader writes them.
    static const char *const texts[] = {"top - left", "top - right", "bottom - right", "bottom - left",
                                        "left - top", "right - top", "right - bottom", "left - bottom"};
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
    const Step &step = steps[orientation - 1];
    QImage result = step.horizontal || step.vertical ? image.mirrored(step.horizontal, step.vertical) : image;
    if (step.angle == 0)
        return result;
    QTransform rotation;
    rotation.rotate(step.angle);
    return result.transformed(rotation, Qt::FastTransformation);
}

QImage KQRImageCodec::upright(const QImage &image, const QString &orientationText)
{
    return upright(image, orientationNumber(orientationText));
}

QImage KQRImageCodec::fitted(const QImage &image, int limit)
{
    if (limit < 1 || image.isNull())
        return QImage();
    return image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage KQRImageCodec::thumbnail(const QImage &image)
{
    if (image.isNull())
        return QImage();
    return image.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray KQRImageCodec::jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}
