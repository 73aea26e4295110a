#pragma once

// Builders for Exif test files: TIFF structures, JPEG wrappers and a real
// JPEG body drawn by Qt.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QVector>

struct ExifField {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value; // raw value bytes, already in the block's byte order
};

class TiffBuilder
{
public:
    explicit TiffBuilder(bool intel) : m_intel(intel) {}

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, 0);
        b[m_intel ? 0 : 1] = char(v & 0xFF);
        b[m_intel ? 1 : 0] = char(v >> 8);
        return b;
    }
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[m_intel ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }
    QByteArray rational(quint32 n, quint32 d) const { return u32(n) + u32(d); }

    ExifField ushort(quint16 tag, quint16 v) const { return {tag, 3, 1, u16(v)}; }
    ExifField ascii(quint16 tag, const QByteArray &text) const
    {
        const QByteArray z = text + QByteArray(1, 0);
        return {tag, 2, quint32(z.size()), z};
    }

    // IFD0 at offset 8, then the Exif and GPS directories (linked from IFD0
    // when not empty), then IFD1 as IFD0's next directory when not empty.
    QByteArray build(QVector<ExifField> ifd0, const QVector<ExifField> &exif = {},
                     const QVector<ExifField> &gps = {}, const QVector<ExifField> &ifd1 = {}) const
    {
        if (!exif.isEmpty())
            ifd0.append({0x8769, 4, 1, u32(0)});
        if (!gps.isEmpty())
            ifd0.append({0x8825, 4, 1, u32(0)});
        const QVector<QVector<ExifField>> dirs{ifd0, exif, gps, ifd1};
        QVector<quint32> offsets;
        quint32 pos = 8;
        for (const auto &dir : dirs) {
            offsets.append(dir.isEmpty() ? 0 : pos);
            if (dir.isEmpty())
                continue;
            pos += 2 + 12 * dir.size() + 4;
            for (const ExifField &f : dir)
                pos += f.value.size() > 4 ? (f.value.size() + 1) / 2 * 2 : 0;
        }
        for (ExifField &f : ifd0) {
            if (f.tag == 0x8769 && !exif.isEmpty())
                f.value = u32(offsets[1]);
            if (f.tag == 0x8825 && !gps.isEmpty())
                f.value = u32(offsets[2]);
        }
        QByteArray out = QByteArray(m_intel ? "II" : "MM") + u16(42) + u32(8);
        for (int d = 0; d < dirs.size(); ++d) {
            const QVector<ExifField> &dir = d == 0 ? ifd0 : dirs[d];
            if (dir.isEmpty())
                continue;
            quint32 dataPos = offsets[d] + 2 + 12 * dir.size() + 4;
            QByteArray table = u16(quint16(dir.size()));
            QByteArray extra;
            for (const ExifField &f : dir) {
                table += u16(f.tag) + u16(f.type) + u32(f.count);
                if (f.value.size() <= 4) {
                    table += f.value + QByteArray(4 - f.value.size(), 0);
                } else {
                    table += u32(dataPos);
                    QByteArray v = f.value;
                    if (v.size() % 2)
                        v += char(0);
                    extra += v;
                    dataPos += v.size();
                }
            }
            table += u32(d == 0 ? offsets[3] : 0);
            out += table + extra;
        }
        return out;
    }

private:
    bool m_intel;
};

inline QByteArray be16(int v)
{
    QByteArray b(2, 0);
    b[0] = char((v >> 8) & 0xFF);
    b[1] = char(v & 0xFF);
    return b;
}

// An APP1 segment holding the TIFF structure.
inline QByteArray exifSegment(const QByteArray &tiff)
{
    return QByteArray("\xFF\xE1", 2) + be16(2 + 6 + tiff.size()) + QByteArray("Exif\0\0", 6) + tiff;
}

// A segment of another kind with the given content.
inline QByteArray segment(unsigned char marker, const QByteArray &content)
{
    return QByteArray(1, char(0xFF)) + char(marker) + be16(2 + content.size()) + content;
}

// A small real JPEG drawn by Qt (SOI, JFIF APP0, tables, frame, scan).
inline QByteArray qtJpeg()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 8, 3, Qt::red);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 60);
    return bytes;
}

// The real JPEG with the given segments inserted behind its JFIF segment.
inline QByteArray jpegWith(const QByteArray &segments)
{
    QByteArray jpeg = qtJpeg();
    int at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(at) + segments + jpeg.mid(at);
}
