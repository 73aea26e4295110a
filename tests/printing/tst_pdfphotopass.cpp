// Stored photos put into a PDF as they are: which JPEGs qualify and what of them is kept, and
// that the finished file shows each photo where a decoded one would be drawn.
#include "printfixture.h"

#include "printing/cwkpdffile.h"
#include "printing/cwkprintpicture.h"
#include "printing/pdfphotopass.h"

#include <QImageWriter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
QByteArray qtJpeg(const QImage &image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QByteArray segment(uchar code, const QByteArray &payload)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(code));
    s.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    return s + payload;
}

// Offset of the first segment with the code; -1 when there is none before the scan.
int segmentAt(const QByteArray &jpeg, uchar code)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg.at(pos)) == 0xFF) {
        if (uchar(jpeg.at(pos + 1)) == code)
            return pos;
        if (uchar(jpeg.at(pos + 1)) == 0xDA)
            return -1;
        pos += 2 + ((uchar(jpeg.at(pos + 2)) << 8) | uchar(jpeg.at(pos + 3)));
    }
    return -1;
}

// The JPEG with segments put in after its JFIF segment, where cameras and editors put theirs.
QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    const int app0 = segmentAt(jpeg, 0xE0);
    const int after = app0 + 2 + ((uchar(jpeg.at(app0 + 2)) << 8) | uchar(jpeg.at(app0 + 3)));
    return jpeg.left(after) + segments + jpeg.mid(after);
}

const QByteArray Exif =
    segment(0xE1, QByteArray("Exif\0\0", 6) + "GPS 48.1374 N 11.5755 E Kamera-Seriennummer");

// Four quadrants of different lightness: a picture turned or mirrored shows it.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(20, 20, 20));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(235, 235, 235));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(150, 150, 150));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(80, 80, 80));
    return image;
}

const QRect Place(150, 150, 600, 450); // device pixels at 150 dpi

// A one-page PDF with the picture drawn into Place, as stored bytes through a pass or decoded,
// and a line of text after it.
// A pass whose photo 1 reads as these bytes.
PdfPhotoPass::Reader reading(const QByteArray *stored)
{
    return [stored](qint64 imageId, QByteArray *bytes) {
        *bytes = imageId == 1 ? *stored : QByteArray();
        return imageId == 1;
    };
}

bool writePdf(const QString &path, const QByteArray &stored, bool pass)
{
    PdfPhotoPass photos(reading(&stored));
    {
        QPdfWriter writer(path);
        writer.setResolution(150);
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        if (pass) {
            if (!photos.draw(painter, Place, stored, 1))
                return false;
        } else {
            painter.drawImage(Place, QImage::fromData(stored));
        }
        painter.drawText(QPoint(150, 700), QStringLiteral("Nach dem Foto"));
    }
    if (!pass)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray swapped = photos.applied(file.readAll());
    file.close();
    return !swapped.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(swapped) == swapped.size();
}

QString stderrOf(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}
} // namespace

class TestPdfPhotoPass : public QObject
{
    Q_OBJECT
private slots:
    void writerLayoutIsKnown();
    void plainJpeg_data();
    void plainJpeg();
    void undecodablePhotos_data();
    void undecodablePhotos();
    void swappedPhotoShowsAsDrawn();
    void unsuitedPhotosAreLeftToTheDecoder();
    void foreignFilesAreRefused();
};

void TestPdfPhotoPass::writerLayoutIsKnown()
{
    // Without it every PDF would draw its photos decoded; a Qt update that changes the layout
    // is to be found here and not by slower reports.
    QVERIFY(PdfPhotoPass::available());
}

void TestPdfPhotoPass::plainJpeg_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected"); // empty: not taken
    QTest::addColumn<int>("components");

    const QByteArray colour = qtJpeg(quadrants(64, 48));
    QImage greyImage = quadrants(64, 48).convertToFormat(QImage::Format_Grayscale8);
    const QByteArray grey = qtJpeg(greyImage);
    QTest::newRow("as written") << colour << colour << 3;
    QTest::newRow("grey") << grey << grey << 1;
    QTest::newRow("Exif, profile, comment, Photoshop dropped")
        << withSegments(colour, Exif + segment(0xE2, "ICC_PROFILE\0...") + segment(0xFE, "Kommentar") +
                                    segment(0xED, "Photoshop 3.0"))
        << colour << 3;
    const QByteArray adobeYcc = segment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x01", 12));
    QTest::newRow("Adobe mark of YCbCr kept")
        << withSegments(colour, adobeYcc) << withSegments(colour, adobeYcc) << 3;
    QTest::newRow("Adobe mark of RGB")
        << withSegments(colour, segment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x00", 12))) << QByteArray()
        << 0;

    QByteArray rgbNamed = colour;
    const int app0 = segmentAt(rgbNamed, 0xE0);
    rgbNamed.remove(app0, 2 + ((uchar(rgbNamed.at(app0 + 2)) << 8) | uchar(rgbNamed.at(app0 + 3))));
    const int sof = segmentAt(rgbNamed, 0xC0);
    for (int c = 0; c < 3; ++c)
        rgbNamed[sof + 4 + 6 + 3 * c] = "RGB"[c];
    QTest::newRow("components named R, G, B") << rgbNamed << QByteArray() << 0;
    // The decoder takes a JFIF mark of 14 bytes or more, and only marks before the first scan.
    QTest::newRow("R, G, B behind a short JFIF mark")
        << rgbNamed.left(2) + segment(0xE0, QByteArray("JFIF\0\x01\x01", 7)) + rgbNamed.mid(2) << QByteArray()
        << 0;
    QTest::newRow("R, G, B with a JFIF mark after the scan")
        << rgbNamed.left(rgbNamed.size() - 2) +
               segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) + rgbNamed.right(2)
        << QByteArray() << 0;

    QTest::newRow("R, G, B behind a whole JFIF mark")
        << rgbNamed.left(2) + segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) +
               rgbNamed.mid(2)
        << QByteArray() << 0;

    QTest::newRow("progressive") << qtJpeg(quadrants(64, 48), true) << QByteArray() << 0;
    QByteArray extended = colour;
    extended[segmentAt(colour, 0xC0) + 1] = char(0xC1);
    QTest::newRow("extended sequential") << extended << QByteArray() << 0;
    QByteArray arithmetic = colour;
    arithmetic[segmentAt(colour, 0xC0) + 1] = char(0xC9);
    QTest::newRow("arithmetic coding") << arithmetic << QByteArray() << 0;
    QByteArray twelveBit = colour;
    twelveBit[segmentAt(colour, 0xC0) + 4] = 12;
    QTest::newRow("12 bits") << twelveBit << QByteArray() << 0;
    QTest::newRow("cut short") << colour.left(colour.size() * 3 / 5) << QByteArray() << 0;
    QTest::newRow("without end") << colour.left(colour.size() - 2) << QByteArray() << 0;
    QTest::newRow("PNG") << PrintFixture::encoded(quadrants(64, 48), "PNG") << QByteArray() << 0;
    QTest::newRow("segment longer than the file") << colour.left(30) << QByteArray() << 0;
}

void TestPdfPhotoPass::plainJpeg()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFETCH(int, components);
    QSize size;
    int count = 0;
    const QByteArray plain = PdfPhotoPass::plainJpeg(bytes, &size, &count);
    QCOMPARE(plain, expected);
    if (!expected.isEmpty()) {
        QCOMPARE(size, QSize(64, 48));
        QCOMPARE(count, components);
    }
}

void TestPdfPhotoPass::undecodablePhotos_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = qtJpeg(quadrants(64, 48)); // 2x2, 1x1, 1x1, one scan
    const int sof = segmentAt(jpeg, 0xC0);
    const int sos = jpeg.indexOf("\xFF\xDA");

    QByteArray noTables = jpeg;
    for (int at = segmentAt(noTables, 0xDB); at >= 0; at = segmentAt(noTables, 0xDB))
        noTables.remove(at, 2 + ((uchar(noTables.at(at + 2)) << 8) | uchar(noTables.at(at + 3))));
    QTest::newRow("no quantisation table") << noTables;
    QByteArray quant = jpeg;
    quant[sof + 4 + 6 + 3 * 2 + 2] = 3;
    QTest::newRow("quantisation table not defined") << quant;
    QByteArray huffman = jpeg;
    huffman[sos + 5 + 2 * 1 + 1] = 0x33;
    QTest::newRow("Huffman table not defined") << huffman;
    QByteArray blocks = jpeg;
    blocks[sof + 4 + 6 + 1] = 0x44;
    QTest::newRow("more blocks per unit than a scan takes") << blocks;
    // Codes 0, 10 and 11: the decoder takes no code of all ones. It replaces the table the
    // scan uses; the header reads, the scan does not.
    const QByteArray allOnes =
        segment(0xC4, QByteArray("\x00\x01\x02", 3) + QByteArray(14, 0) + QByteArray("\x00\x01\x02", 3));
    QTest::newRow("Huffman table with a code of all ones") << jpeg.left(sos) + allOnes + jpeg.mid(sos);
    QTest::newRow("restart interval of three bytes")
        << jpeg.left(jpeg.size() - 2) + segment(0xDD, QByteArray(3, 0)) + jpeg.right(2);
}

void TestPdfPhotoPass::undecodablePhotos()
{
    // Its header reads, its data does not: printed decoded it is an empty frame and counted
    // as unreadable, so it must not go into the PDF as it is.
    QFETCH(QByteArray, bytes);
    const CWkPrintPicture picture(bytes);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.forPlace(QSize(64, 48)).isNull());
    QCOMPARE(PdfPhotoPass::plainJpeg(bytes), QByteArray());
}

void TestPdfPhotoPass::swappedPhotoShowsAsDrawn()
{
    QTemporaryDir dir;
    const QByteArray written = qtJpeg(quadrants(800, 600));
    const QByteArray stored = withSegments(written, Exif + segment(0xFE, "Kommentar"));
    const QString passed = dir.filePath(QStringLiteral("passed.pdf"));
    const QString decoded = dir.filePath(QStringLiteral("decoded.pdf"));
    QVERIFY(writePdf(passed, stored, true));
    QVERIFY(writePdf(decoded, stored, false));

    // One picture, the stored one without its Exif and comment, read without complaint.
    const QStringList list = PdfTools::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), passed})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(list.size(), 3);
    const QStringList fields = list.at(2).simplified().split(QLatin1Char(' '));
    QCOMPARE(fields.mid(3, 6), (QStringList{"800", "600", "rgb", "3", "8", "jpeg"}));
    QVERIFY(PdfTools::run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), passed, dir.filePath("out")})
                .isEmpty());
    QFile extracted(dir.filePath(QStringLiteral("out-000.jpg")));
    QVERIFY(extracted.open(QIODevice::ReadOnly));
    QCOMPARE(extracted.readAll(), written);
    QFile file(passed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("GPS 48.1374"));
    QCOMPARE(stderrOf(QStringLiteral("pdftotext"), {passed, QStringLiteral("-")}), QString());
    QVERIFY(PdfTools::pdfTexts(passed).value(0).contains(QStringLiteral("Nach dem Foto")));

    // The page looks as the one with the decoded photo: same place, same way up.
    const QImage a = PdfTools::pageImage(passed, 1, 50);
    const QImage b = PdfTools::pageImage(decoded, 1, 50);
    QVERIFY(!a.isNull() && a.size() == b.size());
    const double scale = 50.0 / 150.0;
    for (const QPointF &at :
         {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QPoint p((Place.x() + at.x() * Place.width()) * scale,
                       (Place.y() + at.y() * Place.height()) * scale);
        QVERIFY2(qAbs(qGray(a.pixel(p)) - qGray(b.pixel(p))) <= 6,
                 qPrintable(QStringLiteral("%1 against %2").arg(qGray(a.pixel(p))).arg(qGray(b.pixel(p)))));
    }
    // Just outside the place stays paper.
    const QPoint outside((Place.right() + 6) * scale, (Place.center().y()) * scale);
    QCOMPARE(qGray(a.pixel(outside)), 255);
}

void TestPdfPhotoPass::unsuitedPhotosAreLeftToTheDecoder()
{
    QTemporaryDir dir;
    const QByteArray none;
    PdfPhotoPass photos(reading(&none));
    QPdfWriter writer(dir.filePath(QStringLiteral("x.pdf")));
    writer.setResolution(150);
    QPainter painter(&writer);
    // Far more pixels than the place prints, no place, no plain JPEG, no image row.
    QVERIFY(!photos.draw(painter, QRect(0, 0, 300, 225), qtJpeg(quadrants(1400, 1050)), 1));
    QVERIFY(!photos.draw(painter, QRect(0, 0, 0, 0), qtJpeg(quadrants(64, 48)), 1));
    QVERIFY(!photos.draw(painter, QRect(0, 0, 300, 225), qtJpeg(quadrants(64, 48), true), 1));
    QVERIFY(!photos.draw(painter, QRect(0, 0, 300, 225), qtJpeg(quadrants(64, 48)), 0));
    QVERIFY(photos.isEmpty());
    // Twice the pixels per side of the place still goes in as it is.
    QVERIFY(photos.draw(painter, QRect(0, 0, 300, 225), qtJpeg(quadrants(600, 450)), 1));
    QVERIFY(!photos.isEmpty());
}

void TestPdfPhotoPass::foreignFilesAreRefused()
{
    QTemporaryDir dir;
    QByteArray jpeg = qtJpeg(quadrants(64, 48));
    PdfPhotoPass photos(reading(&jpeg));
    QByteArray drawn, other;
    for (QByteArray *pdf : {&drawn, &other}) {
        QBuffer buffer(pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        if (pdf == &drawn)
            QVERIFY(photos.draw(painter, Place, jpeg, 1));
        else
            painter.drawImage(Place, QImage::fromData(jpeg));
    }
    QVERIFY(!photos.applied(drawn).isEmpty());
    // A file without the run's stand-ins and one cut short are refused.
    QVERIFY(photos.applied(other).isEmpty());
    QVERIFY(photos.applied(drawn.left(drawn.size() - 40)).isEmpty());
    // A photo that no longer reads as it was drawn.
    const QByteArray drawnJpeg = jpeg;
    jpeg = qtJpeg(quadrants(48, 64));
    QVERIFY(photos.applied(drawn).isEmpty());
    jpeg = drawnJpeg;

    // Through the run's file: a refused rewrite drops the run's file, and an earlier PDF of
    // the name stays as it was.
    const QString target = dir.filePath(QStringLiteral("Bericht.pdf"));
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("frühere Fassung") > 0);
    earlier.close();
    const auto swap = [&photos](const char *pdf, qint64 size, QIODevice *out) {
        return photos.write(pdf, size, out);
    };
    // A run whose painter wrote these bytes, then the swap; what the swap said and its error.
    const auto swapped = [&](const QByteArray &written, bool *ok) {
        CWkPdfFile run;
        QString error;
        QFile file;
        *ok = run.start(target, &error) &&
              (file.setFileName(run.writingPath()), file.open(QIODevice::WriteOnly)) &&
              file.write(written) == written.size() && file.flush() && run.rewrite(swap, &error) &&
              run.commit(&error);
        return error;
    };
    for (const QByteArray &written : {other, QByteArray("%PDF-1.4\nkein PDF\n%%EOF\n")}) {
        bool ok = true;
        QVERIFY(!swapped(written, &ok).isEmpty());
        QVERIFY(!ok);
    }
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(earlier.readAll()), QStringLiteral("frühere Fassung"));
    earlier.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Bericht.pdf")});

    // The drawn file goes in whole, under the target's name.
    bool ok = false;
    const QString error = swapped(drawn, &ok);
    QVERIFY2(ok, qPrintable(error));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), photos.applied(drawn));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Bericht.pdf")});
}

QTEST_MAIN(TestPdfPhotoPass)
#include "tst_pdfphotopass.moc"
