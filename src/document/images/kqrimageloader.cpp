/*
 * Checks a picture file before decoding it and then decodes it. load takes the format from the
 * content, then the declared size, and for a JPEG walks the file with jpegLayout to learn whether
 * it decodes in strips and how many coefficient blocks and scan visits it needs. decodedSize says
 * how far the JPEG decoder may reduce the picture. The pixel count, estimated memory and scan work
 * are each compared with the header's limits, and a picture past one of them is refused with a
 * translated message. Only then does QImageReader decode, scaled when decodedSize chose a reduced
 * size. ByteReader serves the walk bytes from a 64 KiB buffer so the byte-by-byte scan of
 * entropy-coded data does not call QFile per byte.
 */
#include "document/images/kqrimageloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <cmath>

namespace
{

// Bytes of a file read through a buffer: the scans of a JPEG are walked byte by byte.
class ByteReader
{
public:
    explicit ByteReader(QFile *file) : m_file(file) {}
    bool get(uchar *b)
    {
        // Refills only once the buffer is used up; false means the file has no more bytes.
        if (m_at == m_buffer.size()) {
            m_buffer = m_file->read(1 << 16);
            m_at = 0;
            if (m_buffer.isEmpty())
                return false;
        }
        *b = uchar(m_buffer.at(m_at++));
        return true;
    }
    bool skip(qint64 n)
    {
        // Skips within the buffer first, then seeks past the rest; the exhausted buffer makes the
        // next get read from the new position.
        const qint64 inBuffer = qMin<qint64>(n, m_buffer.size() - m_at);
        m_at += int(inBuffer);
        n -= inBuffer;
        return n == 0 || m_file->seek(m_file->pos() + n);
    }
    QByteArray read(int n)
    {
        // May return fewer than n bytes at the end of the file; every caller compares the size.
        QByteArray out;
        uchar b = 0;
        while (out.size() < n && get(&b))
            out.append(char(b));
        return out;
    }

private:
    QFile *m_file;
    QByteArray m_buffer;
    int m_at = 0;
};

// Caps the loop in jpegLayout, so a file of endless tiny segments cannot keep it running.
constexpr int MaxSegments = 100000;

QString megabytes(qint64 bytes)
{
    // Rounds up to whole MiB: one byte shows as 1, MaxDecodeBytes as 256.
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

// The format as the user knows it, with what makes it costly.
QString formatName(const QByteArray &format, QImage::Format decoded, const KQRImageLoader::JpegLayout &jpeg)
{
    if (format == "jpeg")
        return jpeg.progressive ? KQRImageLoader::tr("progressives JPEG") : QStringLiteral("JPEG");
    const QString name = format == "webp" ? QStringLiteral("WebP") : QString::fromLatin1(format.toUpper());
    // Formats of 64 bits per pixel hold 16 bits per channel and cost twice the memory of 8-bit
    // ones, so the message names that.
    if (decoded != QImage::Format_Invalid && QImage::toPixelFormat(decoded).bitsPerPixel() == 64)
        return KQRImageLoader::tr("%1 mit 16 Bit je Farbkanal").arg(name);
    return name;
}

} // namespace

const QList<QByteArray> &KQRImageLoader::acceptedFormats()
{
    static const QList<QByteArray> formats{"jpeg", "png", "bmp", "gif", "tiff", "webp"};
    return formats;
}

const QStringList &KQRImageLoader::fileNamePatterns()
{
    static const QStringList patterns{
        QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp"),
        QStringLiteral("*.gif"), QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.webp")};
    return patterns;
}

KQRImageLoader::JpegLayout KQRImageLoader::jpegLayout(const QString &path)
{
    JpegLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return layout;
    ByteReader in(&file);
    uchar b = 0, marker = 0;
    // A JPEG starts with the SOI marker FF D8; anything else leaves the layout invalid.
    if (!in.get(&b) || b != 0xFF || !in.get(&marker) || marker != 0xD8)
        return layout;
    QHash<int, qint64> componentBlocks;
    bool inScanData = false;
    // A bounded walk, whatever the file claims.
    for (int segment = 0; segment < MaxSegments; ++segment) {
        // The next marker; inside entropy-coded data 0xFF 0x00 and the restart markers are data.
        do {
            // Bytes before an FF are skipped, and the FFs that follow are fill bytes, so the
            // marker is the first byte after them that is not FF.
            do {
                if (!in.get(&b))
                    return layout;
            } while (b != 0xFF);
            do {
                if (!in.get(&marker))
                    return layout;
            } while (marker == 0xFF);
        } while (inScanData && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)));
        inScanData = false;
        // EOI ends the walk; the layout counts as valid if at least one scan was seen.
        if (marker == 0xD9)
            break;
        // TEM, a stray SOI and the restart markers have no length field.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        uchar high = 0, low = 0;
        if (!in.get(&high) || !in.get(&low))
            return layout;
        const int length = (high << 8) | low;
        // The length counts its own two bytes, so a smaller value cannot be a segment.
        if (length < 2)
            return layout;
        // SOF0 to SOF15 are frame headers; C4, C8 and CC share the range but are a Huffman table,
        // a reserved marker and arithmetic conditioning.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const QByteArray header = in.read(6);
            // Precision, height, width and component count; a second frame header makes the file
            // invalid.
            if (header.size() != 6 || !componentBlocks.isEmpty())
                return layout;
            const int height = (uchar(header.at(1)) << 8) | uchar(header.at(2));
            const int width = (uchar(header.at(3)) << 8) | uchar(header.at(4));
            const int count = uchar(header.at(5));
            const QByteArray components = in.read(3 * count);
            // The length must be exactly the six header bytes plus three per component, plus its
            // own two.
            if (components.size() != 3 * count || count < 1 || length != 8 + 3 * count)
                return layout;
            int hMax = 1, vMax = 1;
            for (int c = 0; c < count; ++c) {
                // Each component's sampling byte holds its horizontal factor in the high nibble
                // and its vertical factor in the low nibble.
                hMax = qMax(hMax, uchar(components.at(3 * c + 1)) >> 4);
                vMax = qMax(vMax, uchar(components.at(3 * c + 1)) & 15);
            }
            // The decoder pads every component to whole MCUs.
            const qint64 mcuColumns = (width + 8 * hMax - 1) / (8 * hMax);
            // For 4000 × 3000 with 4:2:0 sampling (hMax = vMax = 2) this gives 250 MCU columns and
            // 188 rows.
            const qint64 mcuRows = (height + 8 * vMax - 1) / (8 * vMax);
            for (int c = 0; c < count; ++c) {
                const int sampling = uchar(components.at(3 * c + 1));
                // Same example: luma with 2 × 2 sampling has 250 × 2 × 188 × 2 = 188000 blocks,
                // each chroma component 47000, so blocks is 282000 in all.
                const qint64 blocks = mcuColumns * qMax(1, sampling >> 4) * mcuRows * qMax(1, sampling & 15);
                componentBlocks.insert(uchar(components.at(3 * c)), blocks);
                layout.blocks += blocks;
            }
            layout.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            // Only baseline and extended sequential Huffman frames can decode in strips.
            layout.stripwise = marker == 0xC0 || marker == 0xC1;
            continue;
        }
        if (marker == 0xDA) {
            uchar count = 0;
            if (componentBlocks.isEmpty() || !in.get(&count))
                return layout;
            const QByteArray selectors = in.read(2 * count);
            // Length is six plus two bytes per selected component; the three skipped bytes are the
            // spectral selection and the successive approximation fields.
            if (selectors.size() != 2 * count || length != 6 + 2 * count || !in.skip(3))
                return layout;
            for (int c = 0; c < count; ++c)
                layout.scanBlocks += componentBlocks.value(uchar(selectors.at(2 * c)));
            ++layout.scans;
            // Only the first scan of a baseline or extended frame that covers every component
            // allows strip decoding; the walk stops there.
            if (layout.scans == 1 && layout.stripwise && count == componentBlocks.size()) {
                layout.valid = true;
                return layout;
            }
            // Any further scan, or a first scan with fewer components, means the decoder keeps all
            // coefficients.
            layout.stripwise = false;
            inScanData = true;
            continue;
        }
        if (!in.skip(length - 2))
            return layout;
    }
    // Reached only through EOI or the segment cap; a file that ends before EOI returned earlier
    // with valid still false.
    layout.valid = layout.scans > 0;
    return layout;
}

QSize KQRImageLoader::decodedSize(bool scalable, const QSize &declared, int box, bool reduceToBox)
{
    // Pictures within the budget decode as they are unless the caller only wants them fitted
    // into the box; a JPEG too large for the budget is decoded at a reduced size always.
    if ((withinBudget(declared) && !reduceToBox) || !scalable || box < 1 ||
        (declared.width() <= box && declared.height() <= box))
        return declared;
    // The JPEG decoder scales by M/8 (M = 1..8), the smallest that still covers the target.
    const QSize target = declared.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // 12000 × 9000 into a box of 1000 gives a target of 1000 × 750 and factor 12, so M = 1 and the
    // decoder yields 1500 × 1125. 3000 × 2000 into 2000 with reduceToBox gives factor 1.5 and M =
    // 6, so 2250 × 1500.
    const double factor = qMin(double(declared.width()) / qMax(1, target.width()),
                               double(declared.height()) / qMax(1, target.height()));
    const int m = qBound(1, int(std::ceil(8.0 / factor)), 8);
    // Rounded up, so the decoded size is never below declared × M / 8.
    return QSize(int((qint64(declared.width()) * m + 7) / 8), int((qint64(declared.height()) * m + 7) / 8));
}

QImage KQRImageLoader::load(const QString &path, int box, QString *refusal, bool reduceToBox,
                            const QString &shownName, Refusal *kind)
{
    // shownName lets the caller name the file to the user in its own terms; by default the path
    // with native separators is used.
    const QString name = shownName.isEmpty() ? QDir::toNativeSeparators(path) : shownName;
    // Sets whichever outputs the caller passed and returns the null image that load hands back for
    // every refusal.
    const auto refuse = [refusal, kind](Refusal why, const QString &text) {
        if (refusal)
            *refusal = text;
        if (kind)
            *kind = why;
        return QImage();
    };
    // Cleared first, so a successful load leaves an empty message and Refusal::None.
    if (refusal)
        refusal->clear();
    if (kind)
        *kind = Refusal::None;
    // A missing file or a folder is refused before any reader is made.
    if (!QFileInfo(path).isFile())
        return refuse(Refusal::Unreadable, tr("Die Datei %1 konnte nicht gelesen werden.").arg(name));

    QImageReader reader(path);
    // The name's suffix says nothing; a vector file named ".jpg" stays a vector file.
    reader.setDecideFormatFromContent(true);
    // The picture comes back in its stored orientation; applying the Exif orientation is left to
    // the caller.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format().toLower();
    if (!acceptedFormats().contains(format))
        return refuse(
            Refusal::Unreadable,
            tr("Die Datei %1 ist kein Bild in einem der Formate JPEG, PNG, BMP, GIF, TIFF oder WebP.")
                .arg(name));
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return refuse(Refusal::Unreadable,
                      tr("Die Datei %1 konnte nicht als Bild gelesen werden.").arg(name));

    const bool isJpeg = format == "jpeg";
    const JpegLayout jpeg = isJpeg ? jpegLayout(path) : JpegLayout();
    // A JPEG decoded in strips needs memory for its decoded size only, so it may be reduced
    // from above the pixel budget; any other picture must fit the budget as it is.
    const bool stripwise = isJpeg && jpeg.valid && jpeg.stripwise;
    // Only JPEG can decode reduced, so isJpeg is passed as scalable.
    const QSize decoded = decodedSize(isJpeg, declared, box, reduceToBox);
    // A strip decoder needs memory for the reduced size only; every other decode holds the full
    // picture before scaling, so the declared size is checked.
    const QSize counted = stripwise ? decoded : declared;
    if (!withinBudget(counted))
        return refuse(Refusal::TooCostly,
                      tr("Das Bild %1 ist mit %2 × %3 Pixeln zu groß; es darf höchstens %4 Millionen Pixel "
                         "haben.")
                          .arg(name)
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(MaxPixels / 1000000));

    // What the decoder holds: the decoded picture in its own format, and the coefficients of
    // a JPEG that is not read in strips.
    const QImage::Format decodedFormat = isJpeg ? QImage::Format_RGB32 : reader.imageFormat();
    // JPEG always decodes to RGB32; for other formats a format the reader cannot name counts as 32
    // bits.
    const int bitsPerPixel =
        decodedFormat == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decodedFormat).bitsPerPixel();
    // 8000 × 6000 at 32 bits is 192000000 bytes, about 184 MiB, within the 256 MiB limit.
    qint64 bytes = (qint64(decoded.width()) * decoded.height() * bitsPerPixel + 7) / 8;
    if (isJpeg && !stripwise) {
        // A layout we could not walk is counted as the costliest: full colour resolution.
        const qint64 blocks =
            jpeg.valid ? jpeg.blocks : qint64(declared.width()) * declared.height() * 3 / 64;
        // 64 coefficients of two bytes per block: the 282000 blocks of the 4000 × 3000 example add
        // about 36 MB.
        bytes += blocks * 128;
    }
    const QString what = formatName(format, decodedFormat, jpeg);
    if (bytes > MaxDecodeBytes)
        return refuse(Refusal::TooCostly, tr("Das Bild %1 (%2, %3 × %4 Pixel) bräuchte zum Lesen %5 MB "
                                             "Speicher; höchstens %6 MB sind vorgesehen.")
                                              .arg(name, what)
                                              .arg(declared.width())
                                              .arg(declared.height())
                                              .arg(megabytes(bytes), megabytes(MaxDecodeBytes)));
    // Time rather than memory: a picture with many scans may fit the memory bound and still be
    // refused here.
    if (isJpeg && !stripwise && jpeg.scanBlocks > MaxScanBlocks)
        return refuse(Refusal::TooCostly,
                      tr("Das Bild %1 (%2, %3 × %4 Pixel in %5 Durchgängen) wäre zu aufwendig zu lesen. "
                         "Speichern Sie es als gewöhnliches JPEG.")
                          .arg(name, what)
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(jpeg.scans));

    // Only a reduced JPEG is scaled; the reader is asked for the box-fitted size itself, while
    // decodedSize gave the larger M/8 size that the cost was counted for.
    if (decoded != declared)
        reader.setScaledSize(declared.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    // A header that passed every check can still hold data that does not decode; that is refused
    // as unreadable, not as too costly.
    if (image.isNull())
        return refuse(Refusal::Unreadable,
                      tr("Die Datei %1 konnte nicht als Bild gelesen werden.").arg(name));
    return image;
}
