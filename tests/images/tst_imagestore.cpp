/*
 * Exercises the picture store of a freshly created document: createImage from a file or a pixmap;
 * reading back pictures, thumbnails and metadata; exchanging, deleting and exporting; and the
 * temporary files handed to scripts and uploads. init removes the stored size limit and creates a
 * new document for each test function, and cleanup removes its temporary files before discarding
 * it. Files are written into the test environment through writeTemp. Pictures come from the image
 * fixture, whose marked images carry a red mark in one corner that markCorner finds again, so a
 * turn or mirror shows as a changed corner. Checks read the image table by SQL alongside the
 * document's own getters.
 */
#include "../lifecycle/tinymount.h"
#include "../newdoc/docfixture.h"
#include "document/images/imagebytes.h"
#include "document/images/kqrimagecodec.h"
#include "document/images/kqrimageexif.h"
#include "imagefixture.h"
#include "platform/scriptedprompter.h"
#include "progressivejpeg.h"
#include "testenv.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace ImageFixture;

// The image store on a new document's working copy: what is stored for a picture file or a
// pixmap, reading back, reference counts and the temporary files for scripts and uploads.
class TestImageStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedSizes_data();
    void storedSizes();
    void exifOrientation_data();
    void exifOrientation();
    void exifDate();
    void nonLatin1FileName();
    void exiftoolWrittenFiles_data();
    void exiftoolWrittenFiles();
    void refusedFiles_data();
    void refusedFiles();
    void picturesFromOutside_data();
    void picturesFromOutside();

    void pixmapsAndExchange();
    void bytesAsStored_data();
    void bytesAsStored();
    void storedPicturesBeyondTheBudget_data();
    void storedPicturesBeyondTheBudget();
    void largeThumbnailsHeldSmall_data();
    void largeThumbnailsHeldSmall();
    void drawingsAreNoPictures();
    void countAndMetadata();
    void unreferencedPicturesDropped();
    void exportImage();
    void failedExportKeepsEarlierFile();
    void tempFiles();
    void uploadList();
    void tempFilesFollowExchangeAndDelete();

private:
    QString writeTemp(const QString &name, const QByteArray &bytes);
    // Reads one column of one image row directly by SQL, next to the document's getters.
    QVariant imageValue(int id, const QString &column)
    {
        return DocFixture::value(QStringLiteral("SELECT %1 FROM image WHERE id = %2").arg(column).arg(id));
    }
    int imageCount() { return DocFixture::value(QStringLiteral("SELECT count(*) FROM image")).toInt(); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
};

void TestImageStore::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestImageStore::init()
{
    // The size limit is a persistent setting; removing it gives each test the default unless the
    // test sets its own.
    QSettings().remove(KQRImageCodec::ImageSizeSettingsKey);
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
}

void TestImageStore::cleanup()
{
    // Temporary picture files are cleared while the document still exists, before its working copy
    // is discarded.
    doc->clearImageTempFiles();
    DocFixture::discard(*doc);
    doc.reset();
}

// Returns an empty string when the file cannot be written.
QString TestImageStore::writeTemp(const QString &name, const QByteArray &bytes)
{
    const QString path = env->file(name);
    if (!writeFile(path, bytes))
        return QString();
    return path;
}

void TestImageStore::storedSizes_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("limit"); // 0: the default
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("thumbnail");

    // Without a setting the longer side becomes 1000, up or down: 200 x 100 grows to 1000 x 500,
    // and the thumbnail fits in 240 x 240, here 240 x 120.
    QTest::newRow("small PNG is enlarged")
        << QByteArray("PNG") << QSize(200, 100) << 0 << QSize(1000, 500) << QSize(240, 120);
    QTest::newRow("large JPEG is reduced")
        << QByteArray("JPEG") << QSize(2000, 1500) << 0 << QSize(1000, 750) << QSize(240, 180);
    // For a portrait the height is the longer side: 300 x 600 becomes 500 x 1000 and its thumbnail
    // 120 x 240.
    QTest::newRow("portrait BMP") << QByteArray("BMP") << QSize(300, 600) << 0 << QSize(500, 1000)
                                  << QSize(120, 240);
    // A setting of 400 brings 800 x 400 down to 400 x 200, while the thumbnail stays bounded by
    // 240.
    QTest::newRow("own limit") << QByteArray("PNG") << QSize(800, 400) << 400 << QSize(400, 200)
                               << QSize(240, 120);
    QTest::newRow("TIFF") << QByteArray("TIFF") << QSize(400, 300) << 0 << QSize(1000, 750)
                          << QSize(240, 180);
    QTest::newRow("WebP") << QByteArray("WEBP") << QSize(300, 400) << 0 << QSize(750, 1000)
                          << QSize(180, 240);
    // A limit outside the photo-size dialog's range is clamped to it.
    QTest::newRow("limit too large") << QByteArray("PNG") << QSize(200, 100) << 2147483647
                                     << QSize(5000, 2500) << QSize(240, 120);
    // These rows show the range: a huge limit acts as 5000 (200 x 100 to 5000 x 2500), and 1 or -5
    // act as 300 (300 x 150).
    QTest::newRow("limit 1") << QByteArray("PNG") << QSize(200, 100) << 1 << QSize(300, 150)
                             << QSize(240, 120);
    QTest::newRow("negative limit") << QByteArray("JPEG") << QSize(200, 100) << -5 << QSize(300, 150)
                                    << QSize(240, 120);
}

void TestImageStore::storedSizes()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, source);
    QFETCH(int, limit);
    QFETCH(QSize, stored);
    QFETCH(QSize, thumbnail);
    // Zero leaves the setting absent, as init removed it.
    if (limit)
        QSettings().setValue(KQRImageCodec::ImageSizeSettingsKey, limit);

    // The suffix says nothing: the format is taken from the content.
    const QString path =
        writeTemp(QStringLiteral("picture.dat"), encoded(marked(source.width(), source.height()), format));
    const int id = doc->createImage(path);
    QVERIFY(id > 0);

    // Picture and thumbnail are both stored as JPEG, whatever the source format.
    QCOMPARE(imageValue(id, "image_ct").toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(imageValue(id, "thumbnail_ct").toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(QSize(imageValue(id, "image_width").toInt(), imageValue(id, "image_height").toInt()), stored);
    QCOMPARE(QSize(imageValue(id, "thumbnail_width").toInt(), imageValue(id, "thumbnail_height").toInt()),
             thumbnail);

    const QByteArray picture = doc->getImageData(id);
    QVERIFY(picture.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(picture, "JPEG").size(), stored);
    QVERIFY(doc->getImageThumbnailData(id).startsWith("\xFF\xD8"));
    QCOMPARE(doc->getImagePixmap(id).size(), stored);
    QCOMPARE(doc->getImageThumbnailPixmap(id).size(), thumbnail);
    // The mark stays top left, since no row here turns or mirrors the picture.
    QCOMPARE(markCorner(doc->getImagePixmap(id).toImage()), QStringLiteral("TL"));
}

void TestImageStore::exifOrientation_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QByteArray>("before"); // segments behind the JFIF one; "first": Exif first
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QString>("corner");
    QTest::addColumn<bool>("qtReadsIt"); // Qt's reader looks at the first APP1 segment only

    const QByteArray first("first");
    const QByteArray none;
    // An APP2 segment with an MPF signature and 200 filler bytes, placed ahead of the Exif
    // segment.
    const QByteArray mpf = jpegSegment(0xE2, QByteArray("MPF\0", 4) + QByteArray(200, 7));
    // An XMP packet in its own APP1 segment; standing ahead of the Exif APP1, it hides the
    // orientation from Qt's reader, hence qtReadsIt is false in its row.
    const QByteArray xmp = jpegSegment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42));
    const QSize wide(1000, 750), tall(750, 1000);
    // Where the red mark of the top left corner ends up, and whether width and height swap:
    // the eight orientations differ in one or the other.
    QTest::newRow("6 camera size, turned right") << QSize(4000, 3000) << 6 << first << tall << "TR" << true;
    QTest::newRow("1 upright, behind JFIF") << QSize(400, 300) << 1 << none << wide << "TL" << true;
    QTest::newRow("2 mirrored, behind JFIF") << QSize(400, 300) << 2 << none << wide << "TR" << true;
    QTest::newRow("3 upside down, behind APP2") << QSize(400, 300) << 3 << mpf << wide << "BR" << true;
    QTest::newRow("4 flipped, behind APP2") << QSize(400, 300) << 4 << mpf << wide << "BL" << true;
    QTest::newRow("5 transposed, behind JFIF") << QSize(400, 300) << 5 << none << tall << "TL" << true;
    QTest::newRow("6 turned right, behind XMP") << QSize(400, 300) << 6 << xmp << tall << "TR" << false;
    QTest::newRow("7 transversed, behind APP2") << QSize(400, 300) << 7 << mpf << tall << "BR" << true;
    QTest::newRow("8 turned left, first") << QSize(400, 300) << 8 << first << tall << "BL" << true;
    QTest::newRow("no orientation entry") << QSize(400, 300) << 0 << none << wide << "TL" << true;
    // No orientation entry and the out-of-range value 9 both leave the picture as it is.
    QTest::newRow("9 is no orientation") << QSize(400, 300) << 9 << mpf << wide << "TL" << true;
}

void TestImageStore::exifOrientation()
{
    QFETCH(QSize, source);
    QFETCH(int, orientation);
    QFETCH(QByteArray, before);
    QFETCH(QSize, stored);
    QFETCH(QString, corner);
    QFETCH(bool, qtReadsIt);

    const QImage picture = marked(source.width(), source.height());
    const QByteArray date("2019:04:12 09:41:07");
    // With "first" the Exif segment opens the file; otherwise the given segments stand before it.
    const QString path = writeTemp(QStringLiteral("camera.jpg"),
                                   before == "first" ? cameraJpeg(picture, orientation, date)
                                                     : cameraJpegAfter(before, picture, orientation, date));
    const int id = doc->createImage(path);
    QVERIFY(id > 0);
    QMap<QString, QVariant> meta;
    QVERIFY(doc->getImageMetadata(id, meta));
    QCOMPARE(QSize(meta.value("image_width").toInt(), meta.value("image_height").toInt()), stored);
    QCOMPARE(QSize(meta.value("thumbnail_width").toInt(), meta.value("thumbnail_height").toInt()),
             stored.scaled(240, 240, Qt::KeepAspectRatio));
    QCOMPARE(markCorner(doc->getImagePixmap(id).toImage()), corner);
    QCOMPARE(markCorner(doc->getImageThumbnailPixmap(id).toImage()), corner);
    // Qt's own reader, left to apply the orientation, shows the file the same way.
    if (qtReadsIt) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage shownByQt = reader.read();
        // Qt reads at the source's size, so its size is scaled before the compare: 400 x 300
        // turned is 300 x 400, scaled to 750 x 1000.
        QCOMPARE(shownByQt.size().scaled(stored, Qt::KeepAspectRatio), stored);
        QCOMPARE(markCorner(shownByQt), corner);
    }
    // The date is found wherever the Exif segment stands.
    QCOMPARE(KQRImageExif::dateTimeOriginal(path), QDateTime(QDate(2019, 4, 12), QTime(9, 41, 7)));
}

void TestImageStore::exifDate()
{
    const QString dated =
        writeTemp(QStringLiteral("dated.jpg"), cameraJpeg(marked(40, 30), 1, "2019:04:12 09:41:07"));
    QCOMPARE(KQRImageExif::dateTimeOriginal(dated), QDateTime(QDate(2019, 4, 12), QTime(9, 41, 7)));
    // orientationText gives a readable name; for a PNG without Exif it is empty.
    QCOMPARE(KQRImageExif::orientationText(dated), QStringLiteral("top - left"));

    const QString undated = writeTemp(QStringLiteral("undated.jpg"), cameraJpeg(marked(40, 30), 6));
    // No date, a date in another layout, a PNG and a missing file all give an invalid QDateTime.
    QVERIFY(!KQRImageExif::dateTimeOriginal(undated).isValid());
    const QString badDate =
        writeTemp(QStringLiteral("baddate.jpg"), cameraJpeg(marked(40, 30), 6, "12.04.2019 09:41"));
    QVERIFY(!KQRImageExif::dateTimeOriginal(badDate).isValid());
    const QString plain = writeTemp(QStringLiteral("plain.png"), encoded(marked(40, 30), "PNG"));
    QVERIFY(!KQRImageExif::dateTimeOriginal(plain).isValid());
    QVERIFY(KQRImageExif::orientationText(plain).isEmpty());
    QVERIFY(!KQRImageExif::dateTimeOriginal(env->file("missing.jpg")).isValid());
}

void TestImageStore::nonLatin1FileName()
{
    // Greek and Cyrillic names must reach the Exif reader intact, or portraits lie on their side.
    const QString dir = env->file(QStringLiteral("Φωτογραφίες"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/Стройка.jpg");
    QVERIFY(writeFile(path, cameraJpeg(marked(400, 300), 6, "2020:02:29 12:00:00")));
    const int id = doc->createImage(path);
    QVERIFY(id > 0);
    // 400 x 300 with orientation 6 stored as 750 x 1000 shows the orientation was read through the
    // non-Latin-1 path.
    QCOMPARE(doc->getImagePixmap(id).size(), QSize(750, 1000));
    QCOMPARE(KQRImageExif::dateTimeOriginal(path), QDateTime(QDate(2020, 2, 29), QTime(12, 0)));
}

void TestImageStore::exiftoolWrittenFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("exiftoolArguments"); // empty: the file is used as it is
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QDateTime>("taken");

    // The repository files are found under WERKOLOG_SOURCE_DIR and used unchanged.
    const QString data = qEnvironmentVariable("WERKOLOG_SOURCE_DIR") + QStringLiteral("/tests/data/exif/");
    // The two repository files are square, so only the rows written now show the turn in the size.
    QTest::newRow("repository file, Motorola order, 6")
        << data + "exiftool-mm.jpg" << QStringList() << QSize(1000, 1000)
        << QDateTime(QDate(2019, 4, 12), QTime(9, 41, 7));
    QTest::newRow("repository file, Intel order, 8")
        << data + "exiftool-ii.jpg" << QStringList() << QSize(1000, 1000)
        << QDateTime(QDate(2021, 11, 30), QTime(16, 5, 59));
    QTest::newRow("written now, Intel order, 3, camera tags")
        << QString() << QStringList{"-ExifByteOrder=II",
                                    "-Orientation=3",
                                    "-Make=Werk",
                                    "-Model=WK 1",
                                    "-DateTimeOriginal=2023:06:01 18:30:00",
                                    "-GPSLatitude=48.1",
                                    "-GPSLatitudeRef=N"}
        << QSize(1000, 750) << QDateTime(QDate(2023, 6, 1), QTime(18, 30));
    QTest::newRow("written now, Motorola order, 6")
        << QString()
        << QStringList{"-ExifByteOrder=MM", "-Orientation=6", "-DateTimeOriginal=2024:01:31 07:05:09"}
        << QSize(750, 1000) << QDateTime(QDate(2024, 1, 31), QTime(7, 5, 9));
}

void TestImageStore::exiftoolWrittenFiles()
{
    // Exif blocks from an independent writer, not from our own fixture code.
    QFETCH(QString, path);
    QFETCH(QStringList, exiftoolArguments);
    QFETCH(QSize, stored);
    QFETCH(QDateTime, taken);

    // Rows with arguments write a fresh 400 x 300 JPEG and have exiftool tag it in place; -n makes
    // the values numeric, so -Orientation=3 writes the value 3.
    if (!exiftoolArguments.isEmpty()) {
        const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
        // Without exiftool these rows are skipped, not failed.
        if (exiftool.isEmpty())
            QSKIP("exiftool is not installed");
        path = writeTemp(QStringLiteral("exiftool.jpg"), encoded(marked(400, 300), "JPEG"));
        QProcess writer;
        writer.start(exiftool,
                     QStringList{"-q", "-overwrite_original", "-n"} + exiftoolArguments + QStringList{path});
        // Waits up to 60 seconds; a writer that hangs or exits non-zero fails the row.
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);
    }
    // Checked first, so a missing repository file fails with its path printed.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const int id = doc->createImage(path);
    QVERIFY(id > 0);
    QCOMPARE(doc->getImagePixmap(id).size(), stored);
    QCOMPARE(KQRImageExif::dateTimeOriginal(path), taken);
}

void TestImageStore::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("limit");

    QTest::newRow("text file") << "notes.jpg" << QByteArray("Baustelle geräumt\n") << 1000;
    QTest::newRow("empty file") << "empty.png" << QByteArray() << 1000;
    QTest::newRow("missing file") << QString() << QByteArray() << 1000;
}

void TestImageStore::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, limit);
    QSettings().setValue(KQRImageCodec::ImageSizeSettingsKey, limit);
    // An empty name makes the path one that was never written.
    const QString path = name.isEmpty() ? env->file("nothing-here.jpg") : writeTemp(name, content);
    // Each refusal returns -1 and adds no image row.
    QCOMPARE(doc->createImage(path), -1);
    QCOMPARE(imageCount(), 0);
}

void TestImageStore::picturesFromOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("stored"); // invalid: refused
    QTest::addColumn<QString>("message");

    // Only the tail of the refusal text is compared; the file's path comes before it.
    const QString tooLarge = "ist mit %1 Pixeln zu groß; es darf höchstens 64 Millionen Pixel haben.";
    const QString notRaster = "ist kein Bild in einem der Formate JPEG, PNG, BMP, GIF, TIFF oder WebP.";
    // A baseline JPEG declaring 30000 x 30000, 900 million pixels and far past the 64 million
    // budget, is still taken in at 1000 x 1000, while the same size as progressive is refused, and
    // so is 65500 x 65500.
    QTest::newRow("JPEG header of 30000 x 30000")
        << "bomb30000.jpg" << jpegDeclaring(QSize(30000, 30000)) << QSize(1000, 1000) << QString();
    QTest::newRow("JPEG header of 65500 x 65500")
        << "bomb65500.jpg" << jpegDeclaring(QSize(65500, 65500)) << QSize() << tooLarge.arg("65500 × 65500");
    QTest::newRow("progressive JPEG header of 30000 x 30000")
        << "progressive.jpg" << jpegDeclaring(QSize(30000, 30000), true) << QSize()
        << tooLarge.arg("30000 × 30000");
    QTest::newRow("progressive JPEG of 4000 x 3000")
        << "progressive-photo.jpg" << jpegDeclaring(QSize(4000, 3000), true) << QSize(1000, 750) << QString();
    // 60000 x 2000 keeps its aspect: the longer side becomes 1000 and the shorter 2000 / 60, about
    // 33.
    QTest::newRow("JPEG header of 60000 x 2000, decoded scaled")
        << "wide.jpg" << jpegDeclaring(QSize(60000, 2000)) << QSize(1000, 33) << QString();
    QTest::newRow("1-bit PNG of 30000 x 30000")
        << "mono.png" << monoPng(30000, 30000) << QSize() << tooLarge.arg("30000 × 30000");
    QTest::newRow("SVG named .jpg")
        << "drawing.jpg"
        << QByteArray(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"400\" height=\"300\"><image xlink:href=\"file:///etc/hostname\" width=\"400\" "
               "height=\"300\"/></svg>")
        << QSize() << notRaster;
    QTest::newRow("zero bytes") << "empty.jpg" << QByteArray() << QSize() << notRaster;
    // Only the first of the 300 pages is stored, 64 x 48 scaled to 1000 x 750.
    QTest::newRow("TIFF with 300 pages: the first")
        << "pages.tif" << multiPageTiff(300, QSize(64, 48)) << QSize(1000, 750) << QString();
    QTest::newRow("GIF") << "pixel.gif" << tinyGif() << QSize(1000, 1000) << QString();
    QTest::newRow("icon format") << "icon.jpg" << encoded(marked(32, 32), "ICO") << QSize() << notRaster;

    // Within the pixel budget, yet costly to decode: the memory in the decoder's own format
    // and the work over all scans are bounded too.
    QImage deep(3000, 2000, QImage::Format_RGBA64);
    deep.fill(QColor(10, 200, 30));
    QTest::newRow("16-bit PNG of 3000 x 2000")
        << "deep.png" << encoded(deep, "PNG") << QSize(1000, 666) << QString();
    // 374 MB matches 7000 x 7000 pixels at 8 bytes each, 392,000,000 bytes, above the 256 MB
    // allowed.
    QTest::newRow("16-bit PNG header of 7000 x 7000")
        << "deep7000.png" << png(7000, 7000, 16, 6, false) << QSize()
        << " (PNG mit 16 Bit je Farbkanal, 7000 × 7000 Pixel) bräuchte zum Lesen 374 MB Speicher; höchstens "
           "256 MB sind vorgesehen.";
    // 8000 x 8000 is 64 million pixels, within the budget, and is taken in as PNG and as TIFF.
    QTest::newRow("1-bit PNG of 8000 x 8000")
        << "mono8000.png" << monoPng(8000, 8000) << QSize(1000, 1000) << QString();
    QTest::newRow("1-bit TIFF of 8000 x 8000")
        << "mono8000.tif" << monoTiff(8000, 8000) << QSize(1000, 1000) << QString();
    QTest::newRow("progressive JPEG header of 8000 x 6000, full colour")
        << "wide-gamut.jpg" << jpegDeclaring(QSize(8000, 6000), true, true) << QSize()
        << " (progressives JPEG, 8000 × 6000 Pixel) bräuchte zum Lesen 278 MB Speicher; höchstens 256 MB "
           "sind "
           "vorgesehen.";
#ifdef WERKOLOG_HAVE_LIBJPEG
    // Built only when WERKOLOG_HAVE_LIBJPEG is defined: 1325 scans over 3000 x 2000 are refused,
    // while 569 over 1000 x 800 are taken in.
    QTest::newRow("progressive JPEG of 3000 x 2000 in 1325 scans")
        << "scans.jpg" << ProgressiveJpeg::manyScans(QSize(3000, 2000), 6) << QSize()
        << " (progressives JPEG, 3000 × 2000 Pixel in 1325 Durchgängen) wäre zu aufwendig zu lesen. "
           "Speichern "
           "Sie es als gewöhnliches JPEG.";
    QTest::newRow("progressive JPEG of 1000 x 800 in 569 scans")
        << "fewscans.jpg" << ProgressiveJpeg::manyScans(QSize(1000, 800), 2) << QSize(1000, 800) << QString();
#endif
}

void TestImageStore::picturesFromOutside()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QSize, stored);
    QFETCH(QString, message);
    const QString path = writeTemp(name, content);
    QVERIFY(!path.isEmpty());
    // Preset so that a success must clear the text and a refusal must replace it.
    QString refusal = "stale";
    const int id = doc->createImage(path, &refusal);
    if (!stored.isValid()) {
        QCOMPARE(id, -1);
        QCOMPARE(imageCount(), 0);
        // The refusal names the file by its native path and ends with the row's message.
        QVERIFY2(refusal.contains(QDir::toNativeSeparators(path)) && refusal.endsWith(message),
                 qPrintable(refusal));
        return;
    }
    QVERIFY2(id > 0, qPrintable(refusal));
    QVERIFY(refusal.isEmpty());
    QCOMPARE(QSize(imageValue(id, "image_width").toInt(), imageValue(id, "image_height").toInt()), stored);
    QCOMPARE(doc->getImagePixmap(id).size(), stored);
}

void TestImageStore::pixmapsAndExchange()
{
    // A pixmap is stored at its own size, whatever the limit.
    QSettings().setValue(KQRImageCodec::ImageSizeSettingsKey, 500);
    // 3000 x 2000 is kept though the limit is 500, and its thumbnail is 240 x 160.
    const int id = doc->createImage(QPixmap::fromImage(marked(3000, 2000)));
    QVERIFY(id > 0);
    QCOMPARE(doc->getImagePixmap(id).size(), QSize(3000, 2000));
    QCOMPARE(doc->getImageThumbnailPixmap(id).size(), QSize(240, 160));
    // A null pixmap is refused and adds no row, leaving one.
    QCOMPARE(doc->createImage(QPixmap()), -1);
    QCOMPARE(imageCount(), 1);

    // Replacing keeps the size unless asked to scale; scaling enlarges too.
    QCOMPARE(doc->exchangeImage(id, QPixmap::fromImage(marked(300, 600)), false), 0);
    QCOMPARE(doc->getImagePixmap(id).size(), QSize(300, 600));
    QCOMPARE(imageValue(id, "thumbnail_width").toInt(), 120);
    QCOMPARE(doc->exchangeImage(id, QPixmap::fromImage(marked(100, 50)), true), 0);
    QCOMPARE(doc->getImagePixmap(id).size(), QSize(500, 250));

    const QByteArray before = doc->getImageData(id);
    // A null pixmap fails with -1 and leaves the stored bytes as they were.
    QCOMPARE(doc->exchangeImage(id, QPixmap(), false), -1);
    QCOMPARE(doc->getImageData(id), before);

    // A missing id is no failure and changes nothing.
    QCOMPARE(doc->exchangeImage(id + 100, QPixmap::fromImage(marked(10, 10)), false), 0);
    QCOMPARE(imageCount(), 1);
    QCOMPARE(doc->getImageData(id), before);

    QVERIFY(doc->deleteImage(id));
    QVERIFY(doc->deleteImage(id)); // nothing left to delete is no failure
    QCOMPARE(imageCount(), 0);
    // Once deleted, every getter returns null.
    QVERIFY(doc->getImageData(id).isNull());
    QVERIFY(doc->getImagePixmap(id).isNull());
    QVERIFY(doc->getImageThumbnailPixmap(id).isNull());
}

void TestImageStore::bytesAsStored_data()
{
    // value is the SQL stored in the image column: "blob" stands for the random photo bytes, and
    // an empty value deletes the row.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    // Larger than a page: read across SQLite's overflow pages.
    QTest::newRow("photo") << QStringLiteral("blob") << true;
    QTest::newRow("empty blob") << QStringLiteral("X''") << true;
    // A foreign file's value of another type is read as a statement reads it.
    QTest::newRow("text") << QStringLiteral("'not a blob'") << true;
    QTest::newRow("number") << QStringLiteral("42") << true;
    QTest::newRow("no such row") << QString() << false;
}

void TestImageStore::bytesAsStored()
{
    QFETCH(QString, value);
    QFETCH(bool, found);
    // Camera-sized bytes of no pattern (the reading does not look at them).
    QByteArray photo(300000, Qt::Uninitialized);
    QRandomGenerator generator(7);
    // fillRange writes 75000 32-bit words, filling all 300000 bytes.
    generator.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    const int id = doc->createImage(QPixmap::fromImage(marked(1000, 750)));
    QVERIFY(id > 0);
    // The row is deleted, set to the given SQL literal, or set to the photo as a hex blob literal.
    if (value.isEmpty())
        QVERIFY(DocFixture::exec(QStringLiteral("DELETE FROM image WHERE id = %1").arg(id)));
    else if (value != QLatin1String("blob"))
        QVERIFY(
            DocFixture::exec(QStringLiteral("UPDATE image SET image = %1 WHERE id = %2").arg(value).arg(id)));
    else
        QVERIFY(DocFixture::exec(QStringLiteral("UPDATE image SET image = X'%1' WHERE id = %2")
                                     .arg(QString::fromLatin1(photo.toHex()))
                                     .arg(id)));
    // What Qt's query reads for the column is the reference every result below is compared with.
    const QVariant stored = imageValue(id, QStringLiteral("image"));

    // The array read into may be held elsewhere still: what it held stays there.
    QByteArray bytes = photo.left(10);
    // held shares the buffer of bytes through Qt's implicit sharing, so writing into that buffer
    // would show in held.
    const QByteArray held = bytes;
    QCOMPARE(ImageBytes::read(KQRDocument::db, id, "image", &bytes), found);
    QCOMPARE(held, photo.left(10));
    if (!found) {
        // A missing row leaves bytes null, not holding its earlier ten bytes.
        QVERIFY(bytes.isNull());
        return;
    }
    QCOMPARE(bytes, stored.toByteArray());
    // Null-ness must match as well as content, which tells X'' apart from a NULL.
    QCOMPARE(bytes.isNull(), stored.toByteArray().isNull());
    QCOMPARE(doc->getImageData(id), stored.toByteArray());
    if (value == QLatin1String("blob"))
        QCOMPARE(bytes, photo);

    // Read again into its own memory: the same bytes.
    QVERIFY(ImageBytes::read(KQRDocument::db, id, "image", &bytes));
    QCOMPARE(bytes, stored.toByteArray());
}

namespace
{
// The peak of resident memory since the last reset, in MB; -1 where the system does not tell.
qint64 peakResidentMb()
{
    // Reads VmHWM from Linux's /proc/self/status, given in kB: 204800 kB gives 200.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

bool resetPeakResident()
{
    // Writing to clear_refs is how Linux resets VmHWM; returns false when the file cannot be
    // opened or the write is short.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
} // namespace

void TestImageStore::storedPicturesBeyondTheBudget_data()
{
    // A diary is outside input (a mobile device's copy, a file sent): its stored pictures may
    // declare any size. The bytes are a 1-bit PNG of 9000 x 9000, 81 million pixels against the
    // 64 million any picture taken in may have; shown on the screen it would take 324 MB.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("use");
    QTest::newRow("thumbnail shown in a report") << "thumbnail" << "thumbnail";
    QTest::newRow("picture shown in the picture manager") << "image" << "pixmap";
    QTest::newRow("picture exported as PNG") << "image" << "export";
}

void TestImageStore::storedPicturesBeyondTheBudget()
{
    QFETCH(QString, column);
    QFETCH(QString, use);
    // A small valid picture is stored first, and then one of its columns is overwritten by SQL, so
    // createImage's checks never see the oversized PNG.
    const int id = doc->createImage(QPixmap::fromImage(marked(100, 75)));
    QVERIFY(id > 0);
    {
        QSqlQuery query(KQRDocument::db);
        QVERIFY(query.prepare(QStringLiteral("UPDATE image SET %1 = :bytes WHERE id = :id").arg(column)));
        query.bindValue(QStringLiteral(":bytes"), monoPng(9000, 9000));
        query.bindValue(QStringLiteral(":id"), id);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    // Without the reset, earlier peaks would hide the growth, so the row is skipped.
    if (!resetPeakResident())
        QSKIP("the peak of resident memory cannot be reset here");
    const qint64 before = peakResidentMb();
    QVERIFY(before > 0);
    bool refused = false;
    const QString path = env->file(QStringLiteral("bomb.png"));
    if (use == QLatin1String("thumbnail"))
        refused = doc->getImageThumbnailPixmap(id).isNull();
    else if (use == QLatin1String("pixmap"))
        refused = doc->getImagePixmap(id).isNull();
    else
        refused = doc->exportImage(id, path) == 1 && !QFileInfo::exists(path);
    // Refused by its declared size, before any pixel is decoded.
    const qint64 grown = peakResidentMb() - before;
    // Growth under 64 MB, against the 324 MB a decode would take, shows the picture was refused
    // before decoding.
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("decoding took %1 MB").arg(grown)));
    QVERIFY(refused);
}

void TestImageStore::largeThumbnailsHeldSmall_data()
{
    // Within the budget of pictures taken in, but no thumbnail this program makes: a report's
    // thumbnails are held together (its printout, its photo list's tips), so each is held small.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("held");
    QTest::newRow("as the program stores it") << encoded(marked(240, 180), "JPEG") << QSize(240, 180);
    // A thumbnail is held at most 1024 on its longer side: 3000 x 2000 gives 2000 x 1024 / 3000 =
    // 682.67, held as 682, and 8000 x 7000 gives 1024 x 896.
    QTest::newRow("a photo as thumbnail") << encoded(marked(3000, 2000), "JPEG") << QSize(1024, 682);
    QTest::newRow("1-bit PNG of 8000 x 7000") << monoPng(8000, 7000) << QSize(1024, 896);
}

void TestImageStore::largeThumbnailsHeldSmall()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, held);
    const int id = doc->createImage(QPixmap::fromImage(marked(100, 75)));
    QVERIFY(id > 0);
    QSqlQuery query(KQRDocument::db);
    QVERIFY(query.prepare(QStringLiteral("UPDATE image SET thumbnail = :bytes WHERE id = :id")));
    query.bindValue(QStringLiteral(":bytes"), bytes);
    query.bindValue(QStringLiteral(":id"), id);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    // The document's thumbnail getter and ImageBytes::decodeThumbnail give the same size.
    QCOMPARE(doc->getImageThumbnailPixmap(id).size(), held);
    QCOMPARE(ImageBytes::decodeThumbnail(bytes).size(), held);
}

// A diary comes from anywhere: a drawing stored as a picture would draw a picture file of this
// disk, named in it, into the photo window, exports, printouts and uploaded albums.
void TestImageStore::drawingsAreNoPictures()
{
    const QString secret = writeTemp(QStringLiteral("secret.png"), encoded(marked(60, 40), "PNG"));
    QVERIFY(!secret.isEmpty());
    // An SVG that names the PNG just written by its path, then stored in both picture columns.
    const QByteArray drawing =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"60\" "
        "height=\"40\"><image xlink:href=\"" +
        QFile::encodeName(secret) + "\" width=\"60\" height=\"40\"/></svg>";
    const int id = doc->createImage(QPixmap::fromImage(marked(100, 75)));
    QVERIFY(id > 0);
    QSqlQuery query(KQRDocument::db);
    QVERIFY(
        query.prepare(QStringLiteral("UPDATE image SET image = :bytes, thumbnail = :bytes WHERE id = :id")));
    query.bindValue(QStringLiteral(":bytes"), drawing);
    query.bindValue(QStringLiteral(":id"), id);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));

    // No reading path renders it: pixmaps are null, export returns 1 and writes nothing, and no
    // temp file is made.
    QVERIFY(doc->getImagePixmap(id).isNull());
    QVERIFY(doc->getImageThumbnailPixmap(id).isNull());
    const QString exported = env->file(QStringLiteral("exported.png"));
    QCOMPARE(doc->exportImage(id, exported), 1);
    QVERIFY(!QFileInfo::exists(exported));
    QVERIFY(doc->getImageTempPath(id).isEmpty());
    QVERIFY(doc->getImageThumbnailTempPath(id).isEmpty());
}

void TestImageStore::countAndMetadata()
{
    const int shared = doc->createImage(QPixmap::fromImage(marked(1000, 750)));
    const int logo = doc->createImage(QPixmap::fromImage(marked(64, 64)));
    QVERIFY(shared > 0 && logo > shared);
    // Two photo rows in two reports share one picture, while the logo is referenced from the kqr
    // table only.
    QVERIFY(DocFixture::exec(
        QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, "
                       "date) VALUES "
                       "(1, 1, 1, 1, %1, 'a', '', '2015-03-02'), (2, 2, 1, 2, %1, 'b', '', '2015-03-02')")
            .arg(shared)));
    QVERIFY(DocFixture::exec(QStringLiteral("UPDATE kqr SET logo_image_id = %1").arg(logo)));
    // Two for the shared picture; the logo and the unknown id 999 both count 0.
    QCOMPARE(doc->countImageAccess(shared), 2);
    QCOMPARE(doc->countImageAccess(logo), 0);
    QCOMPARE(doc->countImageAccess(999), 0);
    QCOMPARE(doc->getImageIds(), (QList<int>{shared, logo}));

    // Keys already in the map survive: caller stays, and the six image keys are added, seven in
    // all.
    QMap<QString, QVariant> meta{{"caller", 1}};
    QVERIFY(doc->getImageMetadata(shared, meta));
    QCOMPARE(meta.value("image_ct").toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(meta.value("image_width").toInt(), 1000);
    QCOMPARE(meta.value("image_height").toInt(), 750);
    QCOMPARE(meta.value("thumbnail_ct").toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(meta.value("thumbnail_width").toInt(), 240);
    QCOMPARE(meta.value("thumbnail_height").toInt(), 180);
    QCOMPARE(meta.value("caller").toInt(), 1);
    QCOMPARE(meta.size(), 7);

    const QMap<QString, QVariant> kept = meta;
    // A failed lookup leaves the map exactly as it was.
    QVERIFY(!doc->getImageMetadata(999, meta));
    QCOMPARE(meta, kept);
}

void TestImageStore::unreferencedPicturesDropped()
{
    QList<int> ids;
    for (int i = 0; i < 6; ++i)
        ids << doc->createImage(QPixmap::fromImage(marked(40, 30)));
    // A photo, a deficiency photo, the two logos and a table of a newer version refer to the
    // first five; the sixth is what a killed import left.
    QVERIFY(DocFixture::exec(
        QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, "
                       "date) VALUES (1, 1, 1, 1, %1, 'a', '', '2015-03-02'), (2, 1, 1, 2, '%2', 'b', '', "
                       "'2015-03-02'), (3, 1, 2, 1, NULL, 'c', '', '2015-03-02')")
            .arg(ids[0])
            .arg(ids[1])));
    QVERIFY(DocFixture::exec(
        QStringLiteral("UPDATE kqr SET logo_image_id = %1, logo2_image_id = %2").arg(ids[2]).arg(ids[3])));
    QVERIFY(DocFixture::exec(
        QStringLiteral("CREATE TABLE \"entry sketch\" (id INTEGER, Sketch_Image_ID INTEGER)")));
    QVERIFY(DocFixture::exec(QStringLiteral("INSERT INTO \"entry sketch\" VALUES (1, %1)").arg(ids[4])));
    // Only the sixth picture is dropped, and a second run finds nothing more.
    QCOMPARE(doc->dropUnreferencedImages(), 1);
    QCOMPARE(doc->getImageIds(), ids.mid(0, 5));
    QCOMPARE(doc->dropUnreferencedImages(), 0);
}

void TestImageStore::exportImage()
{
    const int id = doc->createImage(QPixmap::fromImage(marked(400, 300)));
    const QString png = env->file("export.png");
    // 0 means written; the PNG export keeps the size and the upright orientation.
    QCOMPARE(doc->exportImage(id, png), 0);
    QCOMPARE(QImage(png).size(), QSize(400, 300));
    QCOMPARE(markCorner(QImage(png)), QStringLiteral("TL"));

    // A JPEG asked for as JPEG is the stored picture, byte for byte: no second generation of loss.
    for (const char *name : {"export.jpg", "export.JPEG"}) {
        const QString jpeg = env->file(QLatin1String(name));
        QCOMPARE(doc->exportImage(id, jpeg), 0);
        QFile written(jpeg);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), doc->getImageData(id));
    }
    // 2 means the file could not be written: a missing folder or an unknown suffix.
    QCOMPARE(doc->exportImage(id, env->file("no-such-folder/export.jpg")), 2);

    const QString missing = env->file("missing.png");
    // 1 means no such picture, and no file is created.
    QCOMPARE(doc->exportImage(id + 1, missing), 1);
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(doc->exportImage(id, env->file("export.unknownformat")), 2);
    QCOMPARE(doc->exportImage(id, env->file("no-such-folder/export.png")), 2);
}

void TestImageStore::failedExportKeepsEarlierFile()
{
    const int id = doc->createImage(QPixmap::fromImage(marked(400, 300)));
    const QString folder = env->file(QStringLiteral("voll"));
    // A 256 KB tmpfs gives a disk that can be filled for real.
    TinyMount disk(folder, "256k");
    if (!disk.ok())
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    const QByteArray earlier("an earlier export the user keeps");
    const QStringList names = {QStringLiteral("Bild.png"), QStringLiteral("Bild.jpg")};
    // Both target names hold an earlier export before the disk is filled.
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    {
        QFile spacer(folder + QStringLiteral("/spacer"));
        QVERIFY(spacer.open(QIODevice::Unbuffered | QIODevice::WriteOnly));
        const QByteArray block(4096, 's');
        // Unbuffered 4096-byte writes go on until one comes up short, leaving no room for the
        // export.
        while (spacer.write(block) == block.size()) {
        }
    }
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        // Each export fails with 2, and the earlier file keeps its content.
        QCOMPARE(doc->exportImage(id, path), 2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    }
    // Nothing half-written is left beside them either.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);

    // A folder of the name is no file to replace.
    const QString folderNamed = env->file(QStringLiteral("Ordner.png"));
    QVERIFY(QDir().mkpath(folderNamed));
    // A directory at the target path fails with 2 and stays a directory.
    QCOMPARE(doc->exportImage(id, folderNamed), 2);
    QVERIFY(QFileInfo(folderNamed).isDir());
}

void TestImageStore::tempFiles()
{
    const int id = doc->createImage(QPixmap::fromImage(marked(400, 300)));
    const QString path = doc->getImageTempPath(id);
    // Named image-<id>.jpg in the document's temp directory, holding the stored JPEG.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("image-%1.jpg").arg(id));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(doc->getTempDirectory()).absoluteFilePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), doc->getImageData(id)); // the stored bytes, not re-encoded
    file.close();

    // Written once: a second request serves the cached file as it is.
    QVERIFY(writeFile(path, "changed"));
    QCOMPARE(doc->getImageTempPath(id), path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("changed"));
    file.close();

    const QString thumb = doc->getImageThumbnailTempPath(id);
    // The thumbnail file sits beside it as image-<id>-thumbnail.jpg, 240 x 180 for a 400 x 300
    // picture.
    QCOMPARE(QFileInfo(thumb).fileName(), QStringLiteral("image-%1-thumbnail.jpg").arg(id));
    QCOMPARE(QFileInfo(thumb).absolutePath(), QFileInfo(path).absolutePath());
    QCOMPARE(QImage(thumb).size(), QSize(240, 180));

    // An unknown id gives a null path and writes no file.
    QVERIFY(doc->getImageTempPath(id + 1).isNull());
    QVERIFY(doc->getImageThumbnailTempPath(id + 1).isNull());
    QVERIFY(!QFile::exists(QFileInfo(path).absolutePath() + QStringLiteral("/image-%1.jpg").arg(id + 1)));

    // clearImageTempFiles deletes both files.
    doc->clearImageTempFiles();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(thumb));
}

void TestImageStore::uploadList()
{
    const int first = doc->createImage(QPixmap::fromImage(marked(40, 30)));
    const int second = doc->createImage(QPixmap::fromImage(marked(40, 30)));
    // The upload getter returns the bare file name and adds the temp file's absolute path to the
    // upload list.
    QCOMPARE(doc->getImageTempPath4Upload(second), QStringLiteral("image-%1.jpg").arg(second));
    const QString secondPath = QFileInfo(doc->getImageTempPath(second)).absoluteFilePath();
    QCOMPARE(doc->getListOfUploadImages(), QList<QString>{secondPath});

    // Pictures first, then thumbnails, each by ascending id.
    QCOMPARE(doc->getImageThumbnailTempPath4Upload(first),
             QStringLiteral("image-%1-thumbnail.jpg").arg(first));
    QCOMPARE(doc->getImageTempPath4Upload(first), QStringLiteral("image-%1.jpg").arg(first));
    const QList<QString> list = doc->getListOfUploadImages();
    // Three entries: the first and second pictures in id order, then the first's thumbnail.
    QCOMPARE(list.size(), 3);
    QCOMPARE(QFileInfo(list.at(0)).fileName(), QStringLiteral("image-%1.jpg").arg(first));
    QCOMPARE(list.at(1), secondPath);
    QCOMPARE(QFileInfo(list.at(2)).fileName(), QStringLiteral("image-%1-thumbnail.jpg").arg(first));
    for (const QString &path : list)
        QVERIFY(QFileInfo(path).isAbsolute() && QFile::exists(path));

    // Unknown ids give null and leave the list at three.
    QVERIFY(doc->getImageTempPath4Upload(second + 10).isNull());
    QVERIFY(doc->getImageThumbnailTempPath4Upload(second + 10).isNull());
    QCOMPARE(doc->getListOfUploadImages().size(), 3);

    doc->clearListOfUploadImages();
    QVERIFY(doc->getListOfUploadImages().isEmpty());
    // Clearing empties the list only; the files on disk stay.
    QVERIFY(QFile::exists(secondPath)); // the files stay until the document closes
}

void TestImageStore::tempFilesFollowExchangeAndDelete()
{
    // After a photo is rotated or edited, scripts and uploads get the new picture.
    const int id = doc->createImage(QPixmap::fromImage(marked(400, 300)));
    const QString path = doc->getImageTempPath(id);
    const QString thumb = doc->getImageThumbnailTempPath(id);
    QCOMPARE(doc->getImageTempPath4Upload(id), QStringLiteral("image-%1.jpg").arg(id));
    // Exchanging empties the upload list and rewrites both temp files, now 300 x 400 with a 180 x
    // 240 thumbnail.
    QCOMPARE(doc->exchangeImage(id, QPixmap::fromImage(marked(300, 400)), false), 0);
    QVERIFY(doc->getListOfUploadImages().isEmpty());
    QCOMPARE(QImage(doc->getImageTempPath(id)).size(), QSize(300, 400));
    QCOMPARE(QImage(doc->getImageThumbnailTempPath(id)).size(), QSize(180, 240));

    // Deleting the picture removes its temp files, and a later request returns a null path.
    QVERIFY(doc->deleteImage(id));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(thumb));
    QVERIFY(doc->getImageTempPath(id).isNull());
}

QTEST_MAIN(TestImageStore)
#include "tst_imagestore.moc"
