#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

// Pictures made in code for the image tests.
namespace ImageFixture
{

// A grey picture with a red square in its top left corner, so a rotation can be told apart.
inline QImage marked(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height / 4, Qt::red);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A big-endian Exif block: IFD0 with the orientation (0 leaves it out) and a pointer to an
// Exif IFD holding DateTimeOriginal (empty leaves the Exif IFD out).
inline QByteArray exifApp1(int orientation, const QByteArray &dateTime)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    auto u16 = [&tiff](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    auto u32 = [&tiff](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    const int entries = (orientation ? 1 : 0) + (dateTime.isEmpty() ? 0 : 1);
    const quint32 exifIfd = 8 + 2 + 12 * entries + 4;
    u16(quint16(entries));
    if (orientation) {
        u16(0x0112), u16(3), u32(1), u16(quint16(orientation)), u16(0);
    }
    if (!dateTime.isEmpty()) {
        u16(0x8769), u16(4), u32(1), u32(exifIfd);
    }
    u32(0);
    if (!dateTime.isEmpty()) {
        const QByteArray text = dateTime + '\0';
        u16(1);
        u16(0x9003), u16(2), u32(quint32(text.size())), u32(exifIfd + 2 + 12 + 4);
        u32(0);
        tiff.append(text);
    }
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    char len[2];
    qToBigEndian(quint16(payload.size() + 2), len);
    segment.append(len, 2);
    segment.append(payload);
    return segment;
}

// A JPEG file as a camera writes it: the Exif segment right after the start marker.
inline QByteArray cameraJpeg(const QImage &image, int orientation, const QByteArray &dateTime = QByteArray())
{
    QByteArray jpeg = encoded(image, "JPEG");
    jpeg.insert(2, exifApp1(orientation, dateTime));
    return jpeg;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Where the red mark of marked() ended up: "TL", "TR", "BL" or "BR"; "?" when unclear.
inline QString markCorner(const QImage &image)
{
    const int w = image.width(), h = image.height();
    const QList<QPair<QString, QPoint>> corners{
        {QStringLiteral("TL"), QPoint(w / 16, h / 16)},
        {QStringLiteral("TR"), QPoint(w - 1 - w / 16, h / 16)},
        {QStringLiteral("BL"), QPoint(w / 16, h - 1 - h / 16)},
        {QStringLiteral("BR"), QPoint(w - 1 - w / 16, h - 1 - h / 16)}};
    QString found = QStringLiteral("?");
    int hits = 0;
    for (const auto &corner : corners) {
        const QColor c = image.pixelColor(corner.second);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
            found = corner.first;
            ++hits;
        }
    }
    return hits == 1 ? found : QStringLiteral("?");
}

} // namespace ImageFixture
