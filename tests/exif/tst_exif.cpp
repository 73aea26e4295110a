/*
 * Checks the Exif reader by feeding it JPEG and raw-container bytes built with the fixture
 * helpers, cut into pieces of several sizes, and comparing the record it returns: directories,
 * entries, raw bytes, thumbnail and value texts. summary and dump flatten a record into one
 * string, so readings of the same bytes under different piece sizes can be compared directly.
 * Value texts are checked on entries built by hand and attached to a record that was given its
 * byte order beforehand. Memory functions that refuse the n-th allocation and count live blocks
 * show that every failure path frees what it took. Files written by exiftool and a corpus
 * directory are read when they are available.
 */
#include "exiffixtures.h"
#include "testenv.h"

#include "photos/exif/exifbuffer.h"
#include "photos/exif/exifrecords.h"
#include "photos/exif/exifvalue.h"
#include "photos/exif/kqrexif.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace
{

// Lets unique_ptr release a reading through freeExifData, so a record is freed even when a failed
// QCOMPARE returns from the test early.
struct ExifDataDeleter {
    void operator()(KQRExifData *data) const { freeExifData(data); }
};
using ExifDataPtr = std::unique_ptr<KQRExifData, ExifDataDeleter>;

// Feeds the bytes to a loader in pieces of the given size.
ExifDataPtr readBytes(const QByteArray &bytes, int piece = 1024)
{
    // Feeding stops at the first fillExifBuffer call that returns false. qMin shortens the last
    // piece, e.g. 2500 bytes in pieces of 1024 are fed as 1024, 1024 and 452.
    KQRExifBuffer *loader = createExifBuffer();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int pos = 0; pos < bytes.size(); pos += piece) {
        if (!fillExifBuffer(loader, p + pos, uint32_t(qMin(piece, bytes.size() - pos))))
            break;
    }
    // getExifData may return null, which summary reports as "null"; the record is owned by the
    // returned pointer, and only the loader is released here.
    ExifDataPtr data(getExifData(loader));
    unrefExifBuffer(loader);
    return data;
}

// The 'x' fill makes an entry that writes no text show up as a run of x; QByteArray's own
// terminator past the end keeps fromUtf8 inside the array.
QString text(KQRExifEntry *entry, unsigned size = 32)
{
    QByteArray buffer(int(size), 'x');
    getExifEntryValue(entry, buffer.data(), size);
    return QString::fromUtf8(buffer.constData());
}

QString entryText(KQRExifData *data, int ifd, int tag)
{
    KQRExifEntry *entry = data ? getContentEntry(data->ifd[ifd], tag) : nullptr;
    return entry ? text(entry) : QStringLiteral("<none>");
}

// Directory contents as "0:0112,011a 2:9003 t:4" (tags per directory, thumbnail size).
QString summary(KQRExifData *data)
{
    // A null record gives "null". A record with no entries and no thumbnail gives "empty". Tags
    // are listed in stored order as four-digit lower-case hex, e.g. 0x10F becomes "010f".
    if (!data)
        return QStringLiteral("null");
    QStringList parts;
    for (int i = 0; i < IFD_COUNT; ++i) {
        QStringList tags;
        for (unsigned j = 0; j < data->ifd[i]->count; ++j)
            tags << QString::number(data->ifd[i]->entries[j]->tag, 16).rightJustified(4, '0');
        // Directories without entries are left out, so a record with entries only in 0 and 2 reads
        // "0:0112 2:9003".
        if (!tags.isEmpty())
            parts << QString::number(i) + ':' + tags.join(',');
    }
    if (data->thumbnailSize)
        parts << QStringLiteral("t:%1").arg(data->thumbnailSize);
    return parts.isEmpty() ? QStringLiteral("empty") : parts.join(' ');
}

// Everything the reader produced, with texts, for comparing two readings.
QString dump(KQRExifData *data)
{
    // Each entry adds its text and its raw bytes in hex, and the thumbnail adds its bytes, so two
    // dumps are equal only when every stored byte matches.
    if (!data)
        return QStringLiteral("null");
    QString out = summary(data);
    for (KQRExifIFD *ifd : data->ifd) {
        for (unsigned j = 0; j < ifd->count; ++j)
            out += '|' + text(ifd->entries[j]) + '/' +
                   QByteArray(reinterpret_cast<char *>(ifd->entries[j]->data), int(ifd->entries[j]->size))
                       .toHex();
    }
    if (data->thumbnailSize)
        out +=
            '|' + QByteArray(reinterpret_cast<char *>(data->thumbnailData), int(data->thumbnailSize)).toHex();
    return out;
}

// One orientation short in IFD0, wrapped in an APP1 segment of a complete JPEG.
QByteArray orientationJpeg(bool intel, int value)
{
    const TiffBuilder t(intel);
    return jpegWith(exifSegment(t.build({t.ushort(0x0112, quint16(value))})));
}

// Memory functions that fail after a number of allocations and count what is live.
int allocationsLeft = -1;
// Blocks handed out minus non-null blocks freed; it must be back to 0 once a reading is freed.
int liveBlocks = 0;

void *countingAlloc(size_t size)
{
    if (allocationsLeft == 0)
        return nullptr;
    if (allocationsLeft > 0)
        --allocationsLeft;
    ++liveBlocks;
    // calloc hands out zeroed memory, so the reader always sees zeroed memory in a new block.
    return calloc(size, 1);
}

void *countingRealloc(void *block, size_t size)
{
    if (allocationsLeft == 0)
        return nullptr;
    if (allocationsLeft > 0)
        --allocationsLeft;
    // Resizing an existing block leaves the count alone; only a null block counts as a new one.
    if (!block)
        ++liveBlocks;
    return realloc(block, size);
}

void countingFree(void *block)
{
    // Freeing null is allowed and does not change the count.
    if (block)
        --liveBlocks;
    free(block);
}

} // namespace

// QtTest runs the private slots in declaration order, and each slot with a _data twin runs once
// per row that twin adds.
class TestExif : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exactBlocks();
    void orientationTexts_data();
    void orientationTexts();
    void dateTaken();
    void segmentsBeforeExif_data();
    void segmentsBeforeExif();
    void noExifBlock_data();
    void noExifBlock();
    void damagedBlocks_data();
    void damagedBlocks();
    void thumbnail_data();
    void thumbnail();
    void fujifilmRaw();
    void valueTexts_data();
    void valueTexts();
    void textWithoutDataRecord();
    void nonLatin1FileName();
    void exiftoolFiles_data();
    void exiftoolFiles();
    void regressionCorpus_data();
    void regressionCorpus();
    void memoryExhaustion();

private:
    // Created in initTestCase; files for the file-name and exiftool tests are placed under it.
    std::unique_ptr<TestEnv> m_env;
};

void TestExif::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestExif::exactBlocks()
{
    // Written out by hand: SOI, APP1 with length, header, "MM", 42, IFD0 at 8.
    const QByteArray motorola = QByteArray::fromHex("FFD8FFE10022") + QByteArray("Exif\0\0", 6) +
                                QByteArray::fromHex("4D4D002A00000008"
                                                    "0001"
                                                    "011200030000000100060000"
                                                    "00000000FFD9");
    const QByteArray intel = QByteArray::fromHex("FFD8FFE10022") + QByteArray("Exif\0\0", 6) +
                             QByteArray::fromHex("49492A0008000000"
                                                 "0100"
                                                 "120103000100000006000000"
                                                 "00000000FFD9");
    // Each pair holds the bytes and the byte order the record must report for them.
    for (const auto &row : {std::make_pair(motorola, EXIF_MOTOROLA), std::make_pair(intel, EXIF_INTEL)}) {
        ExifDataPtr data = readBytes(row.first);
        QVERIFY(data);
        QCOMPARE(getEndianType(data.get()), row.second);
        QCOMPARE(data->ifd[IFD_0]->count, 1u);
        KQRExifEntry *e = data->ifd[IFD_0]->entries[0];
        QCOMPARE(e->tag, 0x0112);
        QCOMPARE(e->dataType, 3);
        QCOMPARE(e->components, quint64(1));
        QCOMPARE(e->size, 2u);
        // The data keeps the file's byte order: the value 6 is stored as 00 06 in big-endian files
        // and 06 00 in little-endian ones.
        QCOMPARE(QByteArray(reinterpret_cast<char *>(e->data), 2),
                 row.second == EXIF_MOTOROLA ? QByteArray("\0\6", 2) : QByteArray("\6\0", 2));
        // Every entry points back at the directory holding it.
        QCOMPARE(e->parent, data->ifd[IFD_0]);
        QCOMPARE(data->ifd[IFD_1]->count, 0u);
        QCOMPARE(text(e), QStringLiteral("right - top"));
        // Without a compression tag in IFD1 the type stays unset.
        QCOMPARE(getCompressType(data.get()), EXIF_COMPRESS_NOT_SET);
    }
}

void TestExif::orientationTexts_data()
{
    QTest::addColumn<bool>("intel");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("qtTransform");

    // Indexed by value - 1 for the values 1 to 8.
    const QStringList names{"top - left", "top - right", "bottom - right", "bottom - left",
                            "left - top", "right - top", "right - bottom", "left - bottom"};
    // What Qt's own reader makes of the same file: a check on the fixtures.
    const QList<int> transforms{QImageIOHandler::TransformationNone,
                                QImageIOHandler::TransformationMirror,
                                QImageIOHandler::TransformationRotate180,
                                QImageIOHandler::TransformationFlip,
                                QImageIOHandler::TransformationFlipAndRotate90,
                                QImageIOHandler::TransformationRotate90,
                                QImageIOHandler::TransformationMirrorAndRotate90,
                                QImageIOHandler::TransformationRotate270};
    // Sixteen rows: each value in both byte orders.
    for (int v = 1; v <= 8; ++v) {
        for (bool intel : {false, true}) {
            QTest::addRow("%d %s", v, intel ? "II" : "MM") << intel << v << names[v - 1] << transforms[v - 1];
        }
    }
    // A qtTransform of -1 skips the QImageReader check for values outside 1 to 8; 0 is named as
    // unknown while 9 comes out as the bare number.
    QTest::newRow("0 gives unknown") << true << 0 << "Unknown value 0" << -1;
    QTest::newRow("9 gives the number") << false << 9 << "9" << -1;
}

void TestExif::orientationTexts()
{
    QFETCH(bool, intel);
    QFETCH(int, value);
    QFETCH(QString, expected);
    QFETCH(int, qtTransform);

    const QByteArray jpeg = orientationJpeg(intel, value);
    ExifDataPtr data = readBytes(jpeg);
    QVERIFY(data);
    QCOMPARE(entryText(data.get(), IFD_0, EXIF_TAG_ORIENTATION), expected);

    if (qtTransform >= 0) {
        // Copied because QBuffer needs a non-const array to wrap.
        QByteArray copy = jpeg;
        QBuffer buffer(&copy);
        QImageReader reader(&buffer, "jpeg");
        QCOMPARE(int(reader.transformation()), qtTransform);
    }
}

void TestExif::dateTaken()
{
    const TiffBuilder t(false);
    // The second list goes into the Exif directory, number 2 in summary; the date is 19
    // characters, stored as 20 bytes with its zero.
    const QByteArray tiff = t.build({t.ushort(0x0112, 6)}, {t.ascii(0x9003, "2019:04:12 09:41:07")});
    ExifDataPtr data = readBytes(jpegWith(exifSegment(tiff)));
    QVERIFY(data);
    KQRExifEntry *date = getContentEntry(data->ifd[IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    QVERIFY(date);
    // The size includes the terminator, which the reader keeps at index 19.
    QCOMPARE(date->size, 20u);
    QCOMPARE(date->data[19], uchar(0));
    QCOMPARE(text(date), QStringLiteral("2019:04:12 09:41:07"));
    // The pointer itself is followed, not stored.
    QVERIFY(!getContentEntry(data->ifd[IFD_0], EXIF_TAG_EXIF_IFD_POINTER));
    QCOMPARE(summary(data.get()), QStringLiteral("0:0112 2:9003"));
}

void TestExif::segmentsBeforeExif_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    const TiffBuilder t(true);
    const QByteArray exif = exifSegment(t.build({t.ushort(0x0112, 6)}));
    const QByteArray soi("\xFF\xD8", 2);
    // qtJpeg without its SOI, so soi + segments + tail is still one image.
    const QByteArray tail = qtJpeg().mid(2);

    QTest::newRow("behind JFIF and tables") << jpegWith(exif);
    QTest::newRow("first segment") << soi + exif + tail;
    QTest::newRow("empty comment") << soi + segment(0xFE, {}) + exif + tail;
    QTest::newRow("DQT DHT APP2 APP13 COM")
        << soi + segment(0xDB, QByteArray(65, 1)) + segment(0xC4, QByteArray(30, 2)) +
               segment(0xE2, QByteArray(500, 3)) + segment(0xED, QByteArray(1500, 4)) +
               segment(0xFE, "made by hand") + exif + tail;
    QTest::newRow("XMP APP1 first")
        << soi + segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42)) + exif + tail;
    QByteArray padded = soi;
    // Seven fill bytes before the marker shift every later byte, so segment boundaries fall at
    // other points of each piece.
    for (int i = 0; i < 7; ++i) // move the marker across the loader's window
        padded += QByteArray(1, char(0xFF));
    QTest::newRow("fill bytes") << padded + exif + tail;

    QByteArray otherApps;
    // Lengths vary with the marker, e.g. APP3 (0xE3 = 227, 227 % 7 = 3) carries 23 bytes.
    for (int marker = 0xE3; marker <= 0xEF; ++marker)
        otherApps += segment(uchar(marker), QByteArray(20 + marker % 7, char(marker)));
    QTest::newRow("APP3 to APP15") << jpegWith(otherApps + exif);
    // Two bytes cannot hold an Exif header, so the reader has to go on to the next segment.
    QTest::newRow("APP1 too short for a header") << soi + segment(0xE1, "ab") + exif + tail;
    // Wherever the XMP marker falls in the loader's window, its segment is skipped.
    const QByteArray xmp = segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42));
    for (int fill = 0; fill < 12; ++fill)
        QTest::addRow("XMP APP1 first, %d fill bytes", fill)
            << soi + QByteArray(fill, char(0xFF)) + xmp + segment(0xE2, QByteArray(fill, 1)) + exif + tail;
}

void TestExif::segmentsBeforeExif()
{
    QFETCH(QByteArray, jpeg);
    // Piece sizes of 1, 5, 12, 13 and 1024 split the markers, lengths and headers at different
    // places; every split must give the same orientation.
    for (int piece : {1, 5, 12, 13, 1024}) {
        ExifDataPtr data = readBytes(jpeg, piece);
        QVERIFY2(data, qPrintable(QString::number(piece)));
        QCOMPARE(entryText(data.get(), IFD_0, EXIF_TAG_ORIENTATION), QStringLiteral("right - top"));
    }
}

void TestExif::noExifBlock_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // "null" means no record at all; "empty" means a record whose directories hold nothing.
    QTest::addColumn<QString>("expected");

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A 4 by 4 PNG, which has no JPEG markers at all.
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");

    const TiffBuilder t(false);
    const QByteArray exif = exifSegment(t.build({t.ushort(0x0112, 6)}));
    const QByteArray plain = qtJpeg();

    QTest::newRow("png") << png << "null";
    QTest::newRow("jpeg without exif") << plain << "null";
    QTest::newRow("empty") << QByteArray() << "null";
    // An Exif segment after the complete image is not searched for.
    QTest::newRow("exif behind the frame header") << plain + exif << "null";
    QTest::newRow("APP1 length 0") << QByteArray::fromHex("FFD8FFE10000") + QByteArray("Exif\0\0MM", 8)
                                   << "null";
    QTest::newRow("JPEG length below 2 skips the rest")
        << QByteArray::fromHex("FFD8FFFE0001") + exif + plain.mid(2) << "null";
    QTest::newRow("wrong header gives empty directories")
        << QByteArray::fromHex("FFD8FFE1001A") + QByteArray("Exif\0\0XX", 8) + QByteArray(20, 0) << "empty";
    QTest::newRow("wrong fixed value") << QByteArray::fromHex("FFD8FFE1001A") +
                                              QByteArray("Exif\0\0MM\0\x2B\0\0\0\x08", 14) + QByteArray(12, 0)
                                       << "empty";
    // SOI and the first ten bytes of the segment: the file ends inside the header, which still
    // yields an empty record.
    QTest::newRow("file ends inside the header") << exif.left(10).prepend("\xFF\xD8", 2) << "empty";
}

void TestExif::noExifBlock()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Read whole and byte by byte; both must agree.
    QCOMPARE(summary(readBytes(bytes).get()), expected);
    QCOMPARE(summary(readBytes(bytes, 1).get()), expected);
}

void TestExif::damagedBlocks_data()
{
    QTest::addColumn<QByteArray>("tiff");
    QTest::addColumn<QString>("expected");

    for (bool intel : {false, true}) {
        const TiffBuilder t(intel);
        const char *order = intel ? "II" : "MM";
        const QByteArray full =
            t.build({t.ushort(0x0112, 6), t.ushort(0x0128, 2), t.ascii(0x010F, "Werkolog Cam")},
                    {t.ascii(0x9003, "2019:04:12 09:41:07")});
        // In the summary, IFD0's tags keep their stored order, so 010f comes after 0128.
        QTest::addRow("complete %s", order) << full << "0:0112,0128,010f 2:9003";
        // Cut inside the Exif directory's value: the date is left out, the rest stays.
        QTest::addRow("truncated value %s", order) << full.left(full.size() - 4) << "0:0112,0128,010f";
        // 8-byte header, 2-byte count, one whole 12-byte entry and 5 bytes of the next, so only
        // the first entry survives.
        QTest::addRow("truncated table %s", order) << full.left(8 + 2 + 12 + 5) << "0:0112";
        QTest::addRow("IFD0 offset that wraps %s", order)
            << QByteArray(intel ? "II" : "MM") + t.u16(42) + t.u32(0xFFFFFFF9) + QByteArray(40, 0) << "empty";
        QTest::addRow("entries that are dropped %s", order)
            << t.build({{0x0001, 3, 0, {}},                  // count 0
                        {0x0002, 0, 1, t.u16(1)},            // type 0
                        {0x0003, 13, 1, t.u16(1)},           // type 13
                        {0x0004, 5, 0x20000001, t.u32(8)},   // size wraps
                        {0x0005, 2, 100, t.u32(0xFFFFFFF0)}, // value outside
                        {0x0006, 4, 1, t.u32(7)},            // kept: inline ULong
                        {0x0000, 0, 0, t.u32(0)}})           // all zero
            << "0:0006";

        // Directory count larger than the data: only whole entries.
        QByteArray shortTable = t.build({t.ushort(0x0112, 6), t.ushort(0x0128, 2)});
        // Bytes 8 and 9 are IFD0's entry count, right after the 8-byte header; 500 asks for far
        // more entries than the data holds.
        shortTable.replace(8, 2, t.u16(500));
        QTest::addRow("count larger than the data %s", order) << shortTable << "0:0112,0128";

        // The Exif pointer leads back to IFD0: IFD 2 gets IFD0's entries once.
        QByteArray selfLoop = t.build({t.ushort(0x0112, 6), {0x8769, 4, 1, t.u32(8)}, t.ushort(0x0128, 2)});
        QTest::addRow("Exif pointer to itself %s", order) << selfLoop << "0:0112,0128 2:0112,0128";

        // Three pointers back to IFD0 would be read 3^30 times without a guard.
        QByteArray threeLoops = t.build({{0x8769, 4, 1, t.u32(8)},
                                         {0x8825, 4, 1, t.u32(8)},
                                         {0xA005, 4, 1, t.u32(8)},
                                         t.ushort(0x0112, 3)});
        QTest::addRow("three pointers to itself %s", order) << threeLoops << "0:0112 2:0112 3:0112 4:0112";

        // IFD1 that points back at IFD0 through its own Exif pointer.
        QByteArray crossed =
            t.build({t.ushort(0x0112, 1)}, {}, {}, {{0x8769, 4, 1, t.u32(8)}, t.ushort(0x0103, 6)});
        QTest::addRow("IFD1 pointing back %s", order) << crossed << "0:0112 1:0103 2:0112";

        // Of two entries with the same tag only the first is kept, which damagedBlocks checks
        // through its text for value 8.
        QTest::addRow("duplicate tags %s", order)
            << t.build({t.ushort(0x0112, 8), t.ushort(0x0112, 6)}) << "0:0112";
    }
}

void TestExif::damagedBlocks()
{
    QFETCH(QByteArray, tiff);
    QFETCH(QString, expected);
    // SOI, the TIFF in an APP1 segment, then the rest of a plain JPEG.
    const QByteArray jpeg = QByteArray("\xFF\xD8", 2) + exifSegment(tiff) + qtJpeg().mid(2);
    ExifDataPtr data = readBytes(jpeg);
    QCOMPARE(summary(data.get()), expected);
    // The data tag singles out the two duplicate rows, whose kept value has to be the first one.
    if (QByteArray(QTest::currentDataTag()).startsWith("duplicate"))
        QCOMPARE(entryText(data.get(), IFD_0, EXIF_TAG_ORIENTATION), QStringLiteral("left - bottom"));
}

void TestExif::thumbnail_data()
{
    QTest::addColumn<QByteArray>("tiff");
    QTest::addColumn<QString>("expected");
    const TiffBuilder t(false);
    const QByteArray body =
        t.build({t.ushort(0x0112, 1)}, {}, {},
                {t.ushort(0x0103, 6), {0x0201, 4, 1, t.u32(0)}, {0x0202, 4, 1, t.u32(0)}});
    // Thumbnail bytes follow the structure; patch the two values in IFD1.
    const int ifd1 = body.size() - (2 + 3 * 12 + 4);
    auto withThumb = [&](quint32 offset, quint32 length) {
        QByteArray b = body + QByteArray("\xFF\xD8thumbnail\xFF\xD9", 13);
        // Past the count and the first entry, then 8 bytes of tag, type and count reach the second
        // entry's value; the third entry's value is 12 bytes further on.
        b.replace(ifd1 + 2 + 12 + 8, 4, t.u32(offset));
        b.replace(ifd1 + 2 + 24 + 8, 4, t.u32(length));
        return b;
    };
    // The offset body.size() is where the 13 appended thumbnail bytes begin, so offset and length
    // together describe them exactly.
    QTest::newRow("pair") << withThumb(quint32(body.size()), 13) << "0:0112 1:0103 t:13";
    QTest::newRow("offset alone") << withThumb(quint32(body.size()), 0) << "0:0112 1:0103";
    QTest::newRow("length alone") << withThumb(0, 13) << "0:0112 1:0103";
    // The block holds the two bytes behind the segment as well.
    QTest::newRow("past the end") << withThumb(quint32(body.size()), 16) << "0:0112 1:0103";
    // Offset 0x20 with a length near the 32-bit maximum, whose sum overflows.
    QTest::newRow("length that wraps") << withThumb(0x20, 0xFFFFFFF0) << "0:0112 1:0103";
}

void TestExif::thumbnail()
{
    QFETCH(QByteArray, tiff);
    QFETCH(QString, expected);
    // An EOI right after the segment closes the JPEG.
    ExifDataPtr data = readBytes(QByteArray("\xFF\xD8", 2) + exifSegment(tiff) + QByteArray("\xFF\xD9", 2));
    QCOMPARE(summary(data.get()), expected);
    // Only a kept thumbnail is compared, byte for byte, with the appended block.
    if (data && data->thumbnailSize)
        QCOMPARE(QByteArray(reinterpret_cast<char *>(data->thumbnailData), 13),
                 QByteArray("\xFF\xD8thumbnail\xFF\xD9", 13));
}

void TestExif::fujifilmRaw()
{
    const TiffBuilder t(false);
    const QByteArray jpeg = orientationJpeg(false, 8);
    // A 28-byte header padded with spaces to 84 bytes; the big-endian 32-bit value at 84 gives the
    // JPEG's offset, 200, and zeros fill up to it.
    QByteArray raw("FUJIFILMCCD-RAW 0201FF383501", 28);
    raw += QByteArray(84 - raw.size(), ' ');
    const quint32 jpegOffset = 200;
    raw += be16(0) + be16(int(jpegOffset));
    raw += QByteArray(int(jpegOffset) - raw.size(), 0);
    raw += jpeg;
    // Pieces of 1, 64 and 1024 bytes must all reach the JPEG behind the header.
    for (int piece : {1, 64, 1024}) {
        ExifDataPtr data = readBytes(raw, piece);
        QVERIFY(data);
        QCOMPARE(entryText(data.get(), IFD_0, EXIF_TAG_ORIENTATION), QStringLiteral("left - bottom"));
    }
    // An offset below 86 skips the rest of the file.
    raw.replace(84, 4, be16(0) + be16(40));
    QVERIFY(!readBytes(raw));
}

void TestExif::valueTexts_data()
{
    QTest::addColumn<bool>("intel");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<QString>("expected");

    const TiffBuilder m(false), i(true);
    // Returns the new row so the columns can be chained onto it.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("orientation ULong II") << true << 0x0112 << 4 << quint64(1) << i.u32(6) << 32u << "right - top";
    // The same four bytes read in big-endian order give "Unknown value 0" where the little-endian
    // row gives 6.
    row("orientation ULong MM") << false << 0x0112 << 4 << quint64(1) << m.u32(6) << 32u << "Unknown value 0";
    row("orientation one byte") << false << 0x0112 << 1 << quint64(1) << QByteArray("\6", 1) << 32u << "0x06";
    row("date") << false << 0x9003 << 2 << quint64(20) << QByteArray("2019:04:12 09:41:07\0", 20) << 32u
                << "2019:04:12 09:41:07";
    // 40 characters in a 32-byte buffer: 31 are kept and the last byte holds the zero.
    row("long ASCII cut") << false << 0x010E << 2 << quint64(40) << QByteArray(40, 'a') << 32u
                          << QString(31, 'a');
    // Count 1 of type 3 needs 2 bytes and none are given; 64 bytes leave room for the whole
    // message.
    row("size mismatch") << false << 0x0112 << 3 << quint64(1) << QByteArray() << 64u
                         << "Invalid size of entry (0, expected 1 x 2).";
    row("URational") << false << 0x011A << 5 << quint64(1) << m.rational(72, 1) << 32u << "72.00";
    row("URational over 0") << false << 0x011A << 5 << quint64(1) << m.rational(72, 0) << 32u << "72/0";
    row("UShort list") << true << 0x0102 << 3 << quint64(3) << i.u16(1) + i.u16(2) + i.u16(3) << 32u
                       << "1, 2, 3";
    // An 8-byte buffer holds "1000, 2" (7 characters) and the zero.
    row("UShort list cut") << true << 0x0102 << 3 << quint64(3) << i.u16(1000) + i.u16(2000) + i.u16(3000)
                           << 8u << "1000, 2";
    row("Rational negative") << false << 0x9204 << 10 << quint64(1) << m.u32(quint32(-2)) + m.u32(3) << 32u
                             << "-0.67 EV";
    row("exposure 1/125") << false << 0x829A << 5 << quint64(1) << m.rational(1, 125) << 32u << "1/125 sec.";
    row("exposure 2/1") << false << 0x829A << 5 << quint64(1) << m.rational(2, 1) << 32u << "2 sec.";
    row("exposure short buffer") << false << 0x829A << 5 << quint64(1) << m.rational(1, 125) << 8u << "1/125";
    row("exposure zero time") << false << 0x829A << 5 << quint64(1) << m.rational(0, 1) << 32u
                              << "1/2147483647 sec.";
    row("flash 79 too long") << false << 0x9209 << 3 << quint64(1) << m.u16(79) << 32u << "79";
    row("flash 1") << false << 0x9209 << 3 << quint64(1) << m.u16(1) << 32u << "Flash fired";
    // With 8 bytes the full text does not fit, and a shorter text is written in its place.
    row("flash 1 small") << false << 0x9209 << 3 << quint64(1) << m.u16(1) << 8u << "flash";
    // The expected text is only a prefix; valueTexts compares just that much for rows ending in
    // "(unknown value".
    row("flash 2 unknown") << false << 0x9209 << 3 << quint64(1) << m.u16(2) << 32u
                           << "Internal error (unknown value";
    row("Exif version") << false << 0x9000 << 7 << quint64(4) << QByteArray("0221") << 32u
                        << "Exif Version 2.21";
    row("Exif version unknown") << false << 0x9000 << 7 << quint64(4) << QByteArray("0232") << 32u
                                << "Unknown Exif Version";
    row("Exif version short") << false << 0x9000 << 7 << quint64(2) << QByteArray("02") << 32u
                              << "Unknown Exif Version";
    row("rights holder") << false << 0x8298 << 2 << quint64(5) << QByteArray("Anna\0", 5) << 32u
                         << "Anna (Photographer) -  (Editor)";
    row("rights holder both") << false << 0x8298 << 2 << quint64(8) << QByteArray("Ann\0Bob\0", 8) << 64u
                              << "Ann (Photographer) - Bob (Editor)";
    // Without a zero the whole data is taken as the first name, and the second stays empty.
    row("rights holder no zero") << false << 0x8298 << 2 << quint64(3) << QByteArray("Ann") << 64u
                                 << "Ann (Photographer) -  (Editor)";
    row("components") << false << 0x9101 << 7 << quint64(4) << QByteArray("\1\2\3\0", 4) << 32u
                      << "Y Cb Cr -";
    row("components short") << false << 0x9101 << 7 << quint64(2) << QByteArray("\4\5", 2) << 32u << "R G ";
    row("user comment ASCII") << false << 0x9286 << 7 << quint64(16) << QByteArray("ASCII\0\0\0Nordwand", 16)
                              << 32u << "Nordwand";
    row("user comment ASCII typed") << false << 0x9286 << 2 << quint64(16)
                                    << QByteArray("ASCII\0\0\0Nordwand", 16) << 32u << "Nordwand";
    row("user comment unicode") << false << 0x9286 << 7 << quint64(10) << QByteArray("UNICODE\0ab", 10) << 32u
                                << "Unsupported UNICODE string";
    // The rows show leading zeros and spaces left out and other unprintable bytes written as dots.
    row("user comment raw") << false << 0x9286 << 7 << quint64(7) << QByteArray("\0  a\tb\x80", 7) << 32u
                            << "a.b.";
    row("user comment short") << false << 0x9286 << 7 << quint64(3) << QByteArray("ab\0", 3) << 32u << "ab.";
    row("XP title") << false << 0x9C9B << 1 << quint64(8) << QByteArray("B\0\xA9\x03\x2F\x04\0\0", 8) << 32u
                    << QString::fromUtf8("BΩЯ");
    row("XP title without zero") << false << 0x9C9B << 1 << quint64(3) << QByteArray("A\0B", 3) << 32u << "A";
    // Each Ω takes two bytes in UTF-8, so a 4-byte buffer holds one of them and the zero; a second
    // would need 5 bytes.
    row("XP title cut") << false << 0x9C9B << 1 << quint64(4) << QByteArray("\xA9\x03\xA9\x03", 4) << 4u
                        << QString::fromUtf8("Ω");
    row("GPS version") << false << 0x0000 << 1 << quint64(4) << QByteArray("\2\2\0\0", 4) << 32u << "2.2.0.0";
    row("GPS time") << false << 0x0007 << 5 << quint64(3)
                    << m.rational(9, 1) + m.rational(41, 1) + m.rational(715, 100) << 32u << "09:41:07.15";
    row("GPS time over 0") << false << 0x0007 << 5 << quint64(3)
                           << m.rational(9, 1) + m.rational(41, 0) + m.rational(7, 1) << 32u
                           << "9.00, 41/0, 7.00";
    row("subject area") << true << 0x9214 << 3 << quint64(3) << i.u16(10) + i.u16(20) + i.u16(5) << 64u
                        << "Within distance 5 of (x,y) = (10,20)";
    row("subject area count") << true << 0x9214 << 3 << quint64(1) << i.u16(10) << 64u
                              << "Unexpected number of components (1, expected 2, 3, or 4).";
    row("subject area bytes") << true << 0x9214 << 1 << quint64(3) << QByteArray("\1\2\3", 3) << 64u
                              << "0x01, 0x02, 0x03";
    row("subsampling") << false << 0x0212 << 3 << quint64(2) << m.u16(2) + m.u16(1) << 32u << "YCbCr4:2:2";
    row("shutter speed") << true << 0x9201 << 10 << quint64(1) << i.u32(8) + i.u32(1) << 32u
                         << "8.00 EV (1/256 sec.)";
    row("shutter speed huge") << true << 0x9201 << 10 << quint64(1) << i.u32(0x7FFFFFFF) + i.u32(1) << 64u
                              << "2147483647.00 EV (1/2147483647 sec.)";
    row("aperture") << false << 0x9202 << 5 << quint64(1) << m.rational(4, 1) << 32u << "4.00 EV (f/4.0)";
    row("aperture suffix does not fit")
        << false << 0x9202 << 5 << quint64(1) << m.rational(4, 1) << 12u << "4.00 EV";
    row("brightness") << false << 0x9203 << 10 << quint64(1) << m.u32(7) + m.u32(2) << 32u
                      << "3.50 EV (38.76 cd/m^2)";
    row("metering") << false << 0x9207 << 3 << quint64(1) << m.u16(2) << 32u << "Center-Weighted Average";
    row("color space") << false << 0xA001 << 3 << quint64(1) << m.u16(65535) << 32u << "Uncalibrated";
    row("scene type") << false << 0xA301 << 7 << quint64(1) << QByteArray("\2", 1) << 32u
                      << "Internal error (unknown value";
    row("file source") << false << 0xA300 << 7 << quint64(1) << QByteArray("\3", 1) << 32u << "DSC";
    row("undefined") << false << 0x927C << 7 << quint64(6) << QByteArray(6, 'x') << 32u
                     << "6 bytes undefined data";
    row("double") << false << 0x1234 << 12 << quint64(1) << QByteArray(8, 0) << 32u
                  << "8 bytes unsupported data type";
    row("signed short") << true << 0x1234 << 8 << quint64(2) << i.u16(quint16(-5)) + i.u16(7) << 32u
                        << "-5, 7";
    row("byte list") << true << 0x1234 << 1 << quint64(3) << QByteArray("\x01\xAB\xFF", 3) << 32u
                     << "0x01, 0xab, 0xff";
    // A one-byte buffer has room only for the terminator.
    row("one byte buffer") << false << 0x9003 << 2 << quint64(4) << QByteArray("abc\0", 4) << 1u << "";
}

void TestExif::valueTexts()
{
    QFETCH(bool, intel);
    QFETCH(int, tag);
    QFETCH(int, type);
    QFETCH(quint64, count);
    QFETCH(QByteArray, bytes);
    QFETCH(unsigned, size);
    QFETCH(QString, expected);

    // The record is created before the memory handle is released.
    KQRExifMem *mem = createExifMem();
    ExifDataPtr data(createExifData(mem));
    unrefExifMem(mem);
    // Give the record its byte order through a minimal block.
    const QByteArray block = QByteArray("Exif\0\0", 6) +
                             (intel ? QByteArray("II\x2A\0\0\0\0\0", 8) : QByteArray("MM\0\x2A\0\0\0\0", 8));
    fillExifData(data.get(), reinterpret_cast<const unsigned char *>(block.constData()),
                 uint32_t(block.size()));
    QCOMPARE(getEndianType(data.get()), intel ? EXIF_INTEL : EXIF_MOTOROLA);

    KQRExifEntry *entry = createExifEntry(mem);
    entry->tag = tag;
    entry->dataType = type;
    entry->components = count;
    // Rows with no bytes leave the entry without data, which is how the size-mismatch text is
    // reached.
    if (!bytes.isEmpty()) {
        entry->data = static_cast<unsigned char *>(allocExifData(data.get(), size_t(bytes.size())));
        memcpy(entry->data, bytes.constData(), size_t(bytes.size()));
        entry->size = uint32_t(bytes.size());
    }
    // Adding the entry to IFD0 links it to the record, the only way its text learns the byte
    // order.
    addContentEntry(data->ifd[IFD_0], entry);
    unrefExifEntry(entry);

    // The buffer is a little longer than said, to see nothing is written past it.
    QByteArray buffer(int(size) + 8, '#');
    char *result = getExifEntryValue(entry, buffer.data(), size);
    // The call returns the buffer it was given.
    QCOMPARE(result, buffer.data());
    QCOMPARE(buffer.mid(int(size)), QByteArray(8, '#'));
    const QByteArray written(buffer.constData(), int(size));
    // The written part must hold a zero, so the text is terminated inside the buffer.
    QVERIFY(written.contains('\0'));
    QVERIFY(size_t(qstrlen(written.constData())) < size);
    QCOMPARE(QString::fromUtf8(written.constData()).left(expected.size()), expected);
    // Rows whose expected text is a prefix accept anything after it.
    if (!expected.endsWith("(unknown value"))
        QCOMPARE(QString::fromUtf8(written.constData()), expected);
}

// Without a record to give the byte order no text is produced; the QString compares show null and
// empty results alike.
void TestExif::textWithoutDataRecord()
{
    KQRExifMem *mem = createExifMem();
    KQRExifEntry *entry = createExifEntry(mem);
    KQRExifIFD *ifd = createExifIFD(mem);
    unrefExifMem(mem);
    entry->tag = 0x0112;
    entry->dataType = 3;
    entry->components = 1;
    // Two zeroed bytes with byte 1 set: the value 6 in big-endian layout.
    entry->data = static_cast<unsigned char *>(calloc(2, 1));
    entry->data[1] = 6;
    entry->size = 2;
    char buffer[32];
    // Not yet in any directory.
    QCOMPARE(QString(getExifEntryValue(entry, buffer, sizeof buffer)), QString());
    addContentEntry(ifd, entry); // in a directory, but the directory has no record
    QCOMPARE(QString(getExifEntryValue(entry, buffer, sizeof buffer)), QString());
    // A null entry gives the same result.
    QCOMPARE(QString(getExifEntryValue(nullptr, buffer, sizeof buffer)), QString());
    unrefExifEntry(entry);
    unrefExifIFD(ifd);
}

// Reads through both overloads, encoded bytes and QString, from a path outside Latin-1; a missing
// file gives null either way.
void TestExif::nonLatin1FileName()
{
    const QString dir = m_env->file(QStringLiteral("Φωτογραφίες"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/Стройка_σπίτι.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(orientationJpeg(false, 6));
    file.close();

    ExifDataPtr byBytes(getExifDataByFile(QFile::encodeName(path).constData()));
    QCOMPARE(entryText(byBytes.get(), IFD_0, EXIF_TAG_ORIENTATION), QStringLiteral("right - top"));
    ExifDataPtr byName(getExifDataByFile(path));
    QCOMPARE(entryText(byName.get(), IFD_0, EXIF_TAG_ORIENTATION), QStringLiteral("right - top"));
    QVERIFY(!getExifDataByFile(QString(dir + QStringLiteral("/fehlt.jpg"))));
    QVERIFY(!getExifDataByFile(QFile::encodeName(dir + QStringLiteral("/fehlt.jpg")).constData()));
}

void TestExif::exiftoolFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("date");

    // Arguments go to exiftool as given; "-n" makes it take the numeric values as they are.
    QTest::newRow("MM 6") << QStringList{"-ExifByteOrder=MM", "-Orientation=6",
                                         "-DateTimeOriginal=2019:04:12 09:41:07"}
                          << "right - top"
                          << "2019:04:12 09:41:07";
    QTest::newRow("II 8 with thumbnail and GPS")
        << QStringList{"-ExifByteOrder=II", "-Orientation=8",    "-DateTimeOriginal=2021:11:30 16:05:59",
                       "-GPSLatitude=48.1", "-GPSLatitudeRef=N", "-Make=Werk",
                       "-Model=WK 1"}
        << "left - bottom"
        << "2021:11:30 16:05:59";
    QTest::newRow("II 3") << QStringList{"-ExifByteOrder=II", "-Orientation=3",
                                         "-DateTimeOriginal=2000:01:01 00:00:00"}
                          << "bottom - right"
                          << "2000:01:01 00:00:00";
}

void TestExif::exiftoolFiles()
{
    // Files written by an independent Exif writer, where one is installed.
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    // Without the tool the rows are skipped, not failed.
    if (exiftool.isEmpty())
        QSKIP("exiftool is not installed");
    QFETCH(QStringList, arguments);
    QFETCH(QString, orientation);
    QFETCH(QString, date);

    // The file is named after the data tag, with spaces replaced, so each row writes its own file.
    const QString path = m_env->file(
        QStringLiteral("%1.jpg").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(qtJpeg());
    file.close();
    QProcess writer;
    // "-overwrite_original" rewrites the plain JPEG in place; the wait allows up to 60 seconds.
    writer.start(exiftool, QStringList{"-q", "-overwrite_original", "-n"} + arguments + QStringList{path});
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitCode(), 0);

    ExifDataPtr data(getExifDataByFile(path));
    QVERIFY(data);
    QCOMPARE(entryText(data.get(), IFD_0, EXIF_TAG_ORIENTATION), orientation);
    QCOMPARE(entryText(data.get(), IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), date);
}

void TestExif::regressionCorpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Expected orientation and date (checked with exiftool where it reads
    // the file); files not listed only have to be read safely.
    const QHash<QString, QString> known{
        {"exiftool-mm.jpg", "right - top|2019:04:12 09:41:07"},
        {"exiftool-ii.jpg", "left - bottom|2021:11:30 16:05:59"},
        {"self-loop.jpg", "right - top|<none>"},
        {"three-loops.jpg", "bottom - right|<none>"},
        {"wrap-ifd0.jpg", "<none>|<none>"},
        {"wrap-thumbnail.jpg", "top - left|<none>"},
        {"truncated.jpg", "right - top|<none>"},
        {"fujifilm.raf", "left - bottom|<none>"},
    };
    // The corpus directory is found through an environment variable holding the source tree.
    const QDir dir(qEnvironmentVariable("WERKOLOG_SOURCE_DIR") + QStringLiteral("/tests/data/exif"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // Every listed file has to be present, so a missing one fails instead of being skipped.
    QVERIFY(files.size() >= known.size());
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        QVERIFY2(files.contains(it.key()), qPrintable(it.key()));
    // Every file gets a row; unlisted ones get an empty expected text and only have to be read
    // safely.
    for (const QString &name : files)
        QTest::newRow(qPrintable(name)) << dir.filePath(name) << known.value(name);
}

void TestExif::regressionCorpus()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // Read through the file API; every piece-cut reading below must dump the same.
    ExifDataPtr data(getExifDataByFile(path));
    // The result must not depend on how the file is cut into pieces.
    const QString whole = dump(data.get());
    for (int piece : {1, 3, 12, 100})
        QCOMPARE(dump(readBytes(bytes, piece).get()), whole);

    if (data) {
        for (KQRExifIFD *ifd : data->ifd) {
            // Every directory points at its record and every entry at its directory.
            QCOMPARE(ifd->parent, data.get());
            for (unsigned i = 0; i < ifd->count; ++i) {
                KQRExifEntry *e = ifd->entries[i];
                QCOMPARE(e->parent, ifd);
                // The stored size must equal count times type size, e.g. three type-3 components
                // take 6 bytes.
                QCOMPARE(quint64(e->size), e->components * getDataTypeSize(e->dataType));
                // Looking the tag up must return this very entry, so no directory holds a tag
                // twice.
                QCOMPARE(getContentEntry(ifd, e->tag), e); // each tag once
                char small[8];
                // Even an 8-byte buffer must end with a terminated text.
                getExifEntryValue(e, small, sizeof small);
                QVERIFY(qstrlen(small) < sizeof small);
            }
        }
    }
    // Unlisted files have an empty expected text and skip the comparison.
    if (!expected.isEmpty()) {
        QCOMPARE(entryText(data.get(), IFD_0, EXIF_TAG_ORIENTATION) + '|' +
                     entryText(data.get(), IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL),
                 expected);
    }
}

// Each round allows n allocations; when allocationsLeft is still above zero after the reading, no
// call was refused, so that summary is the complete reading and the loop ends.
void TestExif::memoryExhaustion()
{
    const TiffBuilder t(true);
    const QByteArray jpeg =
        jpegWith(exifSegment(t.build({t.ushort(0x0112, 6), t.ascii(0x010F, "Werkolog Cam")},
                                     {t.ascii(0x9003, "2019:04:12 09:41:07")}, {}, {t.ushort(0x0103, 6)})));
    const auto *bytes = reinterpret_cast<const unsigned char *>(jpeg.constData());
    QString complete;
    // Fail the n-th allocation for every n until the whole reading succeeds.
    for (int n = 0; n < 200; ++n) {
        allocationsLeft = n;
        liveBlocks = 0;
        KQRExifMem *mem = createExifMemByFunc(countingAlloc, countingRealloc, countingFree);
        // A refused allocation while creating the memory handle must leave no block behind.
        if (!mem) {
            QCOMPARE(liveBlocks, 0);
            continue;
        }
        KQRExifBuffer *loader = createExifBufferMem(mem);
        unrefExifMem(mem);
        // Same for the loader; the handle was already released, so nothing may be left live.
        if (!loader) {
            QCOMPARE(liveBlocks, 0);
            continue;
        }
        for (int pos = 0; pos < jpeg.size(); pos += 1024) {
            if (!fillExifBuffer(loader, bytes + pos, uint32_t(qMin(1024, jpeg.size() - pos))))
                break;
        }
        KQRExifData *data = getExifData(loader);
        unrefExifBuffer(loader);
        // The summary is taken before the record is freed; a null record gives "null".
        const QString result = summary(data);
        // Whatever failed, the texts stay sound.
        if (data) {
            for (KQRExifIFD *ifd : data->ifd) {
                for (unsigned i = 0; i < ifd->count; ++i)
                    QVERIFY(qstrlen(qPrintable(text(ifd->entries[i]))) < 32);
            }
        }
        freeExifData(data);
        // Whatever allocation failed, freeing the record must return every block.
        QCOMPARE(liveBlocks, 0);
        if (allocationsLeft > 0) {
            complete = result;
            break;
        }
    }
    // Reset, so the counting functions never refuse again.
    allocationsLeft = -1;
    // The complete reading has IFD0, IFD1 and the Exif directory.
    QCOMPARE(complete, QStringLiteral("0:0112,010f 1:0103 2:9003"));

    // Neither allocate nor reallocate: no memory set.
    QVERIFY(!createExifMemByFunc(nullptr, nullptr, countingFree));
}

// QTEST_MAIN supplies main and runs the slots; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestExif)
#include "tst_exif.moc"
