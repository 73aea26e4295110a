#include "printing/pdfphotopass.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// The stand-in: four pixels drawn as a lossless image, which Qt writes deflated but otherwise
// as they are, so they can be read back from the file. Two carry fixed marks, one the run's
// random mark, one the photo's number: no picture of the run can be taken for a stand-in.
constexpr int StandInWidth = 4;
constexpr QRgb FirstMark = 0x574b50; // "WKP"
constexpr QRgb LastMark = 0x535750;  // "SWP"
constexpr int MaxPhotos = 0xffffff;  // numbers that fit one pixel
constexpr qint64 PixelsPerPlace = 4; // more than this many per place pixel are drawn decoded

const char StandInHead[] = "<<\n/Type /XObject\n/Subtype /Image\n/Width 4\n/Height 1\n";

QImage standIn(quint32 runMark, int number)
{
    QImage image(StandInWidth, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, 0xff000000 | FirstMark);
    image.setPixel(1, 0, 0xff000000 | (runMark & 0xffffff));
    image.setPixel(2, 0, 0xff000000 | quint32(number));
    image.setPixel(3, 0, 0xff000000 | LastMark);
    return image;
}

// What the stand-in's stream holds once inflated: its pixels as Qt writes them, RGB bytes.
QByteArray standInPixels(quint32 runMark, int number)
{
    QByteArray pixels;
    for (const quint32 rgb : {FirstMark, runMark & 0xffffff, quint32(number), LastMark}) {
        pixels.append(char((rgb >> 16) & 0xff));
        pixels.append(char((rgb >> 8) & 0xff));
        pixels.append(char(rgb & 0xff));
    }
    return pixels;
}

// A file's bytes, mapped: it may be larger than a QByteArray holds.
struct Bytes {
    const char *data = nullptr;
    qint64 size = 0;

    bool has(qint64 pos, const QByteArray &text) const
    {
        return pos >= 0 && pos + text.size() <= size &&
               std::memcmp(data + pos, text.constData(), size_t(text.size())) == 0;
    }
    // Where text starts between from and to; -1 when it does not.
    qint64 find(const QByteArray &text, qint64 from, qint64 to) const
    {
        to = qMin(to, size);
        if (from < 0 || to - from < text.size())
            return -1;
        const void *found = memmem(data + from, size_t(to - from), text.constData(), size_t(text.size()));
        return found ? static_cast<const char *>(found) - data : -1;
    }
    QByteArray slice(qint64 pos, qint64 length) const
    {
        if (pos < 0 || pos > size)
            return {};
        return QByteArray(data + pos, int(qMin(length, size - pos)));
    }
    // A decimal number at pos, skipping spaces first; -1 when there is none.
    qint64 numberAt(qint64 *pos) const
    {
        qint64 p = *pos;
        while (p < size && (data[p] == ' ' || data[p] == '\r' || data[p] == '\n'))
            ++p;
        qint64 value = 0;
        const qint64 start = p;
        while (p < size && data[p] >= '0' && data[p] <= '9' && p - start < 15)
            value = value * 10 + (data[p++] - '0');
        if (p == start)
            return -1;
        *pos = p;
        return value;
    }
};

// The layout of a PDF as Qt writes it: one body, objects in the order written, one table.
struct Layout {
    struct Object {
        qint64 offset = 0;
        int number = 0;
        int photo = -1; // the kept photo that takes this object's place
    };
    QVector<Object> objects;     // by offset
    QVector<QByteArray> entries; // the table's lines, by number
    QVector<qint64> offsets;     // by number, 0 for an object never written
    QByteArray trailer;          // "trailer" up to "startxref"
    qint64 table = 0;

    bool read(const Bytes &pdf)
    {
        // The file ends with "startxref", the table's offset and "%%EOF".
        const qint64 start = pdf.find("startxref", qMax<qint64>(0, pdf.size - 64), pdf.size);
        if (start < 0)
            return false;
        qint64 pos = start + 9;
        table = pdf.numberAt(&pos);
        if (table <= 0 || table >= start || !pdf.has(table, "xref\n"))
            return false;
        pos = table + 5;
        if (pdf.numberAt(&pos) != 0)
            return false;
        const qint64 count = pdf.numberAt(&pos);
        if (count < 1 || count > std::numeric_limits<int>::max() / 2 || !pdf.has(pos, "\n"))
            return false;
        ++pos;
        if (pos + count * 20 > start)
            return false;
        entries.reserve(int(count));
        offsets.fill(0, int(count));
        for (int n = 0; n < count; ++n, pos += 20) {
            const QByteArray line = pdf.slice(pos, 20);
            entries << line;
            if (line.at(17) != 'n')
                continue;
            const qint64 offset = line.left(10).toLongLong();
            if (offset <= 0) // never written
                continue;
            if (offset >= table || !pdf.has(offset, QByteArray::number(n) + " 0 obj\n"))
                return false;
            objects.append({offset, n, -1});
            offsets[n] = offset;
        }
        if (!pdf.has(pos, "trailer"))
            return false;
        trailer = pdf.slice(pos, start - pos);
        std::sort(objects.begin(), objects.end(),
                  [](const Object &a, const Object &b) { return a.offset < b.offset; });
        return !objects.isEmpty();
    }

    qint64 end(int k) const { return k + 1 < objects.size() ? objects.at(k + 1).offset : table; }
    // Where the dictionary of object number starts.
    qint64 body(qint64 offset, int number) const { return offset + QByteArray::number(number).size() + 7; }

    // The value of the stream length of a dictionary, direct or in an object of its own.
    qint64 streamLength(const Bytes &pdf, const QByteArray &dictionary) const
    {
        const int at = dictionary.indexOf("/Length ");
        if (at < 0)
            return -1;
        const Bytes words{dictionary.constData(), dictionary.size()};
        qint64 pos = at + 8;
        const qint64 value = words.numberAt(&pos);
        if (!words.has(pos, " 0 R"))
            return value;
        if (value <= 0 || value >= offsets.size() || offsets.at(int(value)) == 0)
            return -1;
        qint64 p = body(offsets.at(int(value)), int(value));
        return pdf.numberAt(&p);
    }

    // The number of the kept photo whose stand-in object k is; -1 for any other object.
    int standInOf(const Bytes &pdf, int k, const QHash<QByteArray, int> &pixels) const
    {
        const qint64 start = body(objects.at(k).offset, objects.at(k).number);
        if (start + qint64(sizeof StandInHead) - 1 > end(k) || !pdf.has(start, StandInHead))
            return -1;
        const qint64 close = pdf.find(">>\nstream\n", start, end(k));
        if (close < 0)
            return -1;
        const QByteArray dictionary = pdf.slice(start, close - start);
        if (!dictionary.contains("/ColorSpace /DeviceRGB\n") ||
            !dictionary.contains("/Filter /FlateDecode\n"))
            return -1;
        const qint64 length = streamLength(pdf, dictionary);
        const qint64 data = close + 10;
        if (length <= 0 || length > 1024 || data + length > end(k))
            return -1;
        // qUncompress takes the inflated size in front of the zlib stream.
        QByteArray packed("\0\0\0\x0c", 4);
        packed.append(pdf.data + data, int(length));
        return pixels.value(qUncompress(packed), -1);
    }
};

bool writeAll(QIODevice *out, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = out->write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeAll(QIODevice *out, const QByteArray &bytes)
{
    return writeAll(out, bytes.constData(), bytes.size());
}
} // namespace

PdfPhotoPass::PdfPhotoPass(Reader reader)
    : m_read(std::move(reader)), m_runMark(QRandomGenerator::global()->generate() & 0xffffff)
{
}

PdfPhotoPass::~PdfPhotoPass() = default;

qint64 PdfPhotoPass::plainLength(const QByteArray &bytes, QByteArray *out, QSize *size, int *components)
{
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    const int n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return 0;
    // Only counted where the bytes are not asked for.
    qint64 plain = 0;
    const auto put = [&](const void *from, int length) {
        plain += length;
        if (out)
            out->append(static_cast<const char *>(from), length);
    };
    const auto putMarker = [&](uchar code) {
        const uchar marker[2] = {0xFF, code};
        put(marker, 2);
    };
    if (out)
        out->reserve(n);
    putMarker(0xD8);
    int pos = 2;
    bool frame = false, scanned = false;
    int adobeTransform = -1, count = 0, width = 0, height = 0;
    uchar ids[3] = {0, 0, 0}, sampling[3] = {0, 0, 0}, quantOf[3] = {0, 0, 0};
    // Tables defined so far, a bit per slot: a scan that names another one does not decode.
    int quantTables = 0, dcTables = 0, acTables = 0;
    for (;;) {
        if (pos >= n || d[pos] != 0xFF)
            return 0;
        while (pos < n && d[pos] == 0xFF)
            ++pos;
        if (pos >= n)
            return 0;
        const uchar code = d[pos++];
        if (code == 0xD9) {
            if (!scanned)
                return 0;
            putMarker(0xD9);
            break;
        }
        if (pos + 2 > n)
            return 0;
        const int length = (d[pos] << 8) | d[pos + 1];
        if (length < 2 || pos + length > n)
            return 0;
        const uchar *s = d + pos + 2;
        const int sLength = length - 2;
        bool keep = true;
        switch (code) {
        case 0xC0: // baseline: what every PDF reader's DCT filter takes
            if (frame || sLength < 6)
                return 0;
            height = (s[1] << 8) | s[2];
            width = (s[3] << 8) | s[4];
            count = s[5];
            if (s[0] != 8 || width == 0 || height == 0 || (count != 1 && count != 3) ||
                sLength != 6 + 3 * count)
                return 0;
            for (int c = 0; c < count; ++c) {
                ids[c] = s[6 + 3 * c];
                sampling[c] = s[7 + 3 * c];
                quantOf[c] = s[8 + 3 * c];
                if ((sampling[c] >> 4) < 1 || (sampling[c] >> 4) > 4 || (sampling[c] & 15) < 1 ||
                    (sampling[c] & 15) > 4 || quantOf[c] > 3 || (c > 0 && ids[c] == ids[0]) ||
                    (c > 1 && ids[c] == ids[1]))
                    return 0;
            }
            frame = true;
            break;
        case 0xC4: // Huffman tables
            for (int at = 0; at < sLength;) {
                if (at + 17 > sLength || (s[at] >> 4) > 1 || (s[at] & 15) > 3)
                    return 0;
                // As the decoder builds the codes: none may be all ones or longer than its bits.
                int values = 0, nextCode = 0;
                for (int bits = 1; bits <= 16; ++bits) {
                    values += s[at + bits];
                    nextCode += s[at + bits];
                    if (nextCode >= (1 << bits))
                        return 0;
                    nextCode <<= 1;
                }
                if (values > 256 || at + 17 + values > sLength)
                    return 0;
                if ((s[at] >> 4) == 0) {
                    for (int v = 0; v < values; ++v)
                        if (s[at + 17 + v] > 15)
                            return 0;
                }
                ((s[at] >> 4) == 0 ? dcTables : acTables) |= 1 << (s[at] & 15);
                at += 17 + values;
            }
            break;
        case 0xDB: // quantisation tables
            for (int at = 0; at < sLength;) {
                const int size = 1 + 64 * ((s[at] >> 4) + 1);
                if ((s[at] >> 4) > 1 || (s[at] & 15) > 3 || at + size > sLength)
                    return 0;
                quantTables |= 1 << (s[at] & 15);
                at += size;
            }
            break;
        case 0xDD: // restart interval
            if (sLength != 2)
                return 0;
            break;
        case 0xDA: { // a scan: its header, then coded data up to the next marker that is
                     // neither a stuffed 0xFF nor a restart
            if (!frame || sLength < 1 || s[0] < 1 || s[0] > count || sLength != 4 + 2 * s[0])
                return 0;
            int blocks = 0, inScan = 0;
            for (int k = 0; k < s[0]; ++k) {
                const uchar *selector = s + 1 + 2 * k;
                int c = 0;
                while (c < count && ids[c] != selector[0])
                    ++c;
                if (c == count || (inScan & (1 << c)) || !(quantTables & (1 << quantOf[c])) ||
                    (selector[1] >> 4) > 3 || (selector[1] & 15) > 3 ||
                    !(dcTables & (1 << (selector[1] >> 4))) || !(acTables & (1 << (selector[1] & 15))))
                    return 0;
                inScan |= 1 << c;
                blocks += (sampling[c] >> 4) * (sampling[c] & 15);
            }
            if (s[0] > 1 && blocks > 10) // the most blocks an interleaved unit may have
                return 0;
            putMarker(code);
            put(d + pos, length);
            pos += length;
            const int data = pos;
            for (;;) {
                const void *found = std::memchr(d + pos, 0xFF, size_t(n - pos));
                if (!found)
                    return 0; // cut off
                const int at = int(static_cast<const uchar *>(found) - d);
                if (at + 1 >= n)
                    return 0;
                const uchar next = d[at + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    pos = at + 2;
                } else if (next == 0xFF) {
                    pos = at + 1;
                } else {
                    put(d + data, at - data);
                    pos = at;
                    break;
                }
            }
            scanned = true;
            continue;
        }
        // The decoder settles the colours at the first scan: a mark after it is dropped, or a
        // PDF reader that reads it would show other colours.
        case 0xE0:
            keep = !scanned;
            break;
        case 0xEE:
            keep = !scanned;
            if (keep && sLength >= 12 && std::memcmp(s, "Adobe", 5) == 0)
                adobeTransform = s[11];
            break;
        default:
            if ((code >= 0xE1 && code <= 0xEF) || code == 0xFE) {
                keep = false; // what only describes the picture
                break;
            }
            return 0; // progressive, lossless, arithmetic, hierarchical, or unknown
        }
        if (keep) {
            putMarker(code);
            put(d + pos, length);
        }
        pos += length;
    }
    // Three components are YCbCr to a PDF reader unless an Adobe mark says otherwise; the
    // printout's decoder reads them as RGB for that mark, and for components named R, G, B
    // without a JFIF mark. Readers differ on names R, G, B behind one: those go decoded too.
    if (count == 3) {
        if (adobeTransform >= 0 && adobeTransform != 1)
            return 0;
        if (ids[0] == 'R' && ids[1] == 'G' && ids[2] == 'B')
            return 0;
    }
    if (size)
        *size = QSize(width, height);
    if (components)
        *components = count;
    return plain;
}

QByteArray PdfPhotoPass::plainJpeg(const QByteArray &bytes, QSize *size, int *components)
{
    QByteArray out;
    return plainLength(bytes, &out, size, components) > 0 ? out : QByteArray();
}

bool PdfPhotoPass::available()
{
    static const bool works = [] {
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer jpegBuffer(&jpeg);
        jpegBuffer.open(QIODevice::WriteOnly);
        if (!picture.save(&jpegBuffer, "JPEG", 90))
            return false;
        const QByteArray plain = plainJpeg(jpeg);
        QByteArray pdf;
        QBuffer pdfBuffer(&pdf);
        pdfBuffer.open(QIODevice::WriteOnly);
        PdfPhotoPass pass([&jpeg](qint64, QByteArray *bytes) {
            *bytes = jpeg;
            return true;
        });
        {
            QPdfWriter writer(&pdfBuffer);
            writer.setResolution(150);
            QPainter painter(&writer);
            painter.drawImage(QRect(10, 10, 16, 8), picture);
            if (!pass.draw(painter, QRect(40, 10, 64, 32), jpeg, 1))
                return false;
        }
        // The swapped file must read as a whole again and hold the photo's bytes.
        const QByteArray swapped = pass.applied(pdf);
        Layout layout;
        return !plain.isEmpty() && swapped.contains(plain) &&
               layout.read(Bytes{swapped.constData(), swapped.size()});
    }();
    return works;
}

bool PdfPhotoPass::draw(QPainter &painter, const QRect &target, const QByteArray &stored, qint64 imageId)
{
    if (target.isEmpty() || imageId <= 0 || !m_read || m_photos.size() >= MaxPhotos)
        return false;
    Photo photo;
    photo.imageId = imageId;
    photo.length = plainLength(stored, nullptr, &photo.size, &photo.components);
    if (photo.length == 0 || qint64(photo.size.width()) * photo.size.height() >
                                 PixelsPerPlace * qint64(target.width()) * target.height())
        return false;
    m_photos.append(photo);

    const bool lossless = painter.testRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(target, standIn(m_runMark, m_photos.size() - 1));
    painter.setRenderHint(QPainter::LosslessImageRendering, lossless);
    return true;
}

bool PdfPhotoPass::write(const char *data, qint64 size, QIODevice *out)
{
    const Bytes original{data, size};
    Layout layout;
    if (!layout.read(original))
        return false;
    QHash<QByteArray, int> standIns;
    standIns.reserve(m_photos.size());
    for (int i = 0; i < m_photos.size(); ++i)
        standIns.insert(standInPixels(m_runMark, i), i);
    int firstObject = -1, found = 0;
    for (int k = 0; k < layout.objects.size(); ++k) {
        layout.objects[k].photo = layout.standInOf(original, k, standIns);
        if (layout.objects[k].photo >= 0) {
            ++found;
            if (firstObject < 0)
                firstObject = k;
        }
    }
    // Each stand-in is written once (Qt keeps an image it has written); any other count means
    // the file is not the one the photos were drawn into.
    if (found != m_photos.size() || firstObject < 0)
        return false;
    qint64 at = layout.objects.at(firstObject).offset;
    QByteArray stored; // one photo's bytes at a time
    if (!writeAll(out, data, at))
        return false;
    QVector<qint64> offsets(layout.entries.size(), -1);
    for (int k = firstObject; k < layout.objects.size(); ++k) {
        const Layout::Object &object = layout.objects.at(k);
        offsets[object.number] = at;
        if (object.photo < 0) {
            const qint64 length = layout.end(k) - object.offset;
            if (!writeAll(out, data + object.offset, length))
                return false;
            at += length;
            continue;
        }
        const Photo &photo = m_photos.at(object.photo);
        // Read again as drawn: the same plain JPEG, or the file would not say what the page
        // was laid out for.
        QSize pixels;
        int components = 0;
        if (!m_read(photo.imageId, &stored))
            return false;
        const QByteArray plain = plainJpeg(stored, &pixels, &components);
        if (plain.size() != photo.length || pixels != photo.size || components != photo.components)
            return false;
        const QByteArray head =
            QByteArray::number(object.number) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n" + "/Width " +
            QByteArray::number(photo.size.width()) + "\n/Height " + QByteArray::number(photo.size.height()) +
            "\n/BitsPerComponent 8\n/ColorSpace " + (photo.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
            "\n/Filter /DCTDecode\n/Length " + QByteArray::number(photo.length) + "\n>>\nstream\n";
        const QByteArray tail("\nendstream\nendobj\n");
        if (!writeAll(out, head) || !writeAll(out, plain) || !writeAll(out, tail))
            return false;
        at += head.size() + photo.length + tail.size();
    }

    QByteArray table = "xref\n0 " + QByteArray::number(layout.entries.size()) + "\n";
    for (int n = 0; n < layout.entries.size(); ++n) {
        if (offsets.at(n) < 0)
            table += layout.entries.at(n);
        else
            table += QByteArray::number(offsets.at(n)).rightJustified(10, '0') + " 00000 n \n";
    }
    table += layout.trailer + "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    return writeAll(out, table);
}

QByteArray PdfPhotoPass::applied(const QByteArray &pdf)
{
    QByteArray result;
    QBuffer buffer(&result);
    buffer.open(QIODevice::WriteOnly);
    if (!write(pdf.constData(), pdf.size(), &buffer))
        return {};
    return result;
}
