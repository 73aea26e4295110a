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

int KQRImageCodec::rotationForOrientation(const QString &orientationText)
{
    const QString text = orientationText.trimmed().toUpper();
    if (text == QLatin1String("RIGHT - TOP"))
        return 90;
    if (text == QLatin1String("LEFT - BOTTOM"))
        return 270;
    if (text == QLatin1String("BOTTOM - RIGHT"))
        return 180;
    return 0;
}

QImage KQRImageCodec::upright(const QImage &image, const QString &orientationText)
{
    const int angle = rotationForOrientation(orientationText);
    if (angle == 0 || image.isNull())
        return image;
    QTransform rotation;
    rotation.rotate(angle);
    return image.transformed(rotation, Qt::FastTransformation);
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
