#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QColorSpace>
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

// The same with the Exif segment behind the JFIF segment and the given further segments, as
// editing programs write it.
inline QByteArray cameraJpegAfter(const QByteArray &segments, const QImage &image, int orientation,
                                  const QByteArray &dateTime = QByteArray())
{
    QByteArray jpeg = encoded(image, "JPEG");
    int at = 2;
    if (quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        at = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    jpeg.insert(at, segments + exifApp1(orientation, dateTime));
    return jpeg;
}

// A marker segment of another kind with the given content.
inline QByteArray jpegSegment(quint8 marker, const QByteArray &content)
{
    char len[2];
    qToBigEndian(quint16(content.size() + 2), len);
    return QByteArray(1, char(0xFF)) + char(marker) + QByteArray(len, 2) + content;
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

// A small JPEG whose frame header claims another size: a picture bomb of a few hundred bytes.
// Progressive, the decoder keeps coefficients for the whole declared size.
// With fullColour every component is sampled at full resolution (4:4:4).
inline QByteArray jpegDeclaring(const QSize &size, bool progressive = false, bool fullColour = false)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(marked(16, 16));
    const int sof = jpeg.indexOf(QByteArray(progressive ? "\xFF\xC2" : "\xFF\xC0", 2));
    if (sof < 0)
        return QByteArray();
    qToBigEndian(quint16(size.height()), jpeg.data() + sof + 5);
    qToBigEndian(quint16(size.width()), jpeg.data() + sof + 7);
    for (int c = 0; fullColour && c < quint8(jpeg.at(sof + 9)); ++c)
        jpeg[sof + 11 + 3 * c] = char(0x11);
    return jpeg;
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of that size, bit depth and colour type (0 grey, 6 RGBA), all zero. Without rows the
// picture data is missing: a header that only a reader which decodes finds out about.
inline QByteArray png(int width, int height, int depth, int colourType, bool withRows = true)
{
    auto chunk = [](const char *type, const QByteArray &data) {
        char len[4];
        qToBigEndian(quint32(data.size()), len);
        const QByteArray body = QByteArray(type, 4) + data;
        char crc[4];
        qToBigEndian(crc32(body), crc);
        return QByteArray(len, 4) + body + QByteArray(crc, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType); // no interlace
    const int channels = colourType == 6 ? 4 : 1;
    const QByteArray rows(withRows ? qint64(height) * (1 + (qint64(width) * channels * depth + 7) / 8) : 0,
                          '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", QByteArray());
}

// A valid 1-bit greyscale PNG of that size, all black: it compresses to about a thousandth.
inline QByteArray monoPng(int width, int height)
{
    return png(width, height, 1, 0);
}

// A 1-bit TIFF of that size, white with a black line every 50 rows, compressed.
inline QByteArray monoTiff(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    for (int y = 0; y < height; y += 50)
        std::fill_n(image.scanLine(y), image.bytesPerLine(), uchar(0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "TIFF");
    writer.setCompression(1);
    writer.write(image);
    return bytes;
}

// An uncompressed 8-bit greyscale TIFF with that many pages of one size.
inline QByteArray multiPageTiff(int pages, const QSize &size)
{
    QByteArray tiff("II*\0", 4);
    auto u16 = [&tiff](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        tiff.append(b, 2);
    };
    auto u32 = [&tiff](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        tiff.append(b, 4);
    };
    const quint32 pixels = quint32(size.width() * size.height());
    const quint32 ifdSize = 2 + 8 * 12 + 4;
    const quint32 pageSize = ifdSize + pixels;
    u32(8);
    for (int p = 0; p < pages; ++p) {
        const quint32 ifd = 8 + quint32(p) * pageSize;
        const quint32 data = ifd + ifdSize;
        u16(8);
        auto entry = [&](quint16 tag, quint16 type, quint32 value) {
            u16(tag), u16(type), u32(1);
            if (type == 3)
                u16(quint16(value)), u16(0);
            else
                u32(value);
        };
        entry(256, 4, quint32(size.width()));  // ImageWidth
        entry(257, 4, quint32(size.height())); // ImageLength
        entry(258, 3, 8);                      // BitsPerSample
        entry(259, 3, 1);                      // no compression
        entry(262, 3, 1);                      // black is zero
        entry(273, 4, data);                   // StripOffsets
        entry(278, 4, quint32(size.height())); // RowsPerStrip
        entry(279, 4, pixels);                 // StripByteCounts
        u32(p + 1 < pages ? ifd + pageSize : 0);
        tiff.append(QByteArray(int(pixels), char(p * 7 % 256)));
    }
    return tiff;
}

// The smallest GIF: one white pixel.
inline QByteArray tinyGif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      35);
}

// A picture of four patches, one colour per quarter: top left, top right, bottom left, bottom right.
inline QImage quarters(const QSize &size, const QList<QColor> &colours)
{
    QImage image(size, QImage::Format_ARGB32);
    const int w = size.width(), h = size.height();
    const QRect rects[] = {QRect(0, 0, w / 2, h / 2), QRect(w / 2, 0, w - w / 2, h / 2),
                           QRect(0, h / 2, w / 2, h - h / 2), QRect(w / 2, h / 2, w - w / 2, h - h / 2)};
    for (int i = 0; i < 4; ++i) {
        const QColor c = colours.value(i);
        for (int y = rects[i].top(); y <= rects[i].bottom(); ++y)
            for (int x = rects[i].left(); x <= rects[i].right(); ++x)
                image.setPixelColor(x, y, c);
    }
    return image;
}

// The colour of each quarter of a picture, read at the quarters' centres.
inline QList<QColor> quarterColours(const QImage &image)
{
    const int w = image.width(), h = image.height();
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4),
            image.pixelColor(w / 4, 3 * h / 4), image.pixelColor(3 * w / 4, 3 * h / 4)};
}

// The pixels as a camera holding the picture in that orientation stores them: shown turned by
// the Exif orientation 1-8, they give the picture back. Written out pixel by pixel from the
// orientations' definitions, independent of the program's own turning.
inline QImage storedAs(const QImage &shown, int orientation)
{
    const int w = shown.width(), h = shown.height();
    const bool swapped = orientation >= 5;
    QImage raw(swapped ? h : w, swapped ? w : h, shown.format());
    raw.setColorSpace(shown.colorSpace());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QPoint at;
            switch (orientation) {
            case 2:
                at = {w - 1 - x, y};
                break;
            case 3:
                at = {w - 1 - x, h - 1 - y};
                break;
            case 4:
                at = {x, h - 1 - y};
                break;
            case 5:
                at = {y, x};
                break;
            case 6:
                at = {y, w - 1 - x};
                break;
            case 7:
                at = {h - 1 - y, w - 1 - x};
                break;
            case 8:
                at = {h - 1 - y, x};
                break;
            default:
                at = {x, y};
                break;
            }
            raw.setPixel(at, shown.pixel(x, y));
        }
    }
    return raw;
}

} // namespace ImageFixture
