/*
 * Drives the photo list window and its two size dialogs against a new document for each test, then
 * checks the entry_photo and image tables with SQL through the DocFixture helpers. init creates a
 * document holding three gray pictures and the report fixture, and clears QSettings. Each test
 * then binds the window through bound() and works it through the widget's methods or simulated
 * input: import, removal, dropping, turning or column fitting. A ScriptedPrompter lives for the
 * whole run; it answers file and message prompts from queued answers and logs each prompt, and
 * tests read that log to tell which warnings appeared. The global doc_modified flag is reset in
 * init, so tests can check whether their own work marked the document changed. cleanup destroys
 * the window before discarding the document.
 */
#include "../images/imagefixture.h"
#include "../images/reportfixture.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include "document/documenthost.h"
#include "editor/tableview/kqrtableview.h"
#include "photos/kqrfotoconfigdialog.h"
#include "photos/kqrimagemanagerwidget.h"

#include <QDir>
#include <QHeaderView>
#include <QImageWriter>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using DocFixture::rows;
using DocFixture::value;

// The photo windows on a real working copy: binding, import, removal, turning and sizes.
class TestPhotoLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each *_data slot fills a table of named rows; QtTest runs the slot of the same name once per
    // row, and that slot reads the row with QFETCH.
    void photoSizeDialog_data();
    void photoSizeDialog();
    void sketchSizeDialog_data();
    void sketchSizeDialog();
    void returnInSizeDialogStoresTypedValue();
    void bindingChangesNothing();
    void importAppendsInOrder();
    void folderListsPictureFilesByCode();
    void importUsesStoredPhotoSize();
    void picturesAsTaken_data();
    void picturesAsTaken();
    void importCancelKeepsStoredFiles_data();
    void importCancelKeepsStoredFiles();
    void removalRenumbersAndCountsReferences();
    void removalCurrentRow();
    void refusedRemovalChangesNothing();
    void refusedCaptionEditIsReportedOnClosing_data();
    void refusedCaptionEditIsReportedOnClosing();
    void turningBackRestoresPicture();
    void tableFitsProportionally();
    void dropReordersAndReselects();
    void splitSelectionRefused();
    void deficiencyColumnsByName_data();
    void deficiencyColumnsByName();
    void fileWrittenWhileReadIsNotTaken();
    void finishedReportKeepsItsPhotos_data();
    void finishedReportKeepsItsPhotos();
    void refusedWorkKeepsTypedCaptions_data();
    void refusedWorkKeepsTypedCaptions();

private:
    // Builds a fresh window for the photo kind and report id and returns a pointer that is valid
    // until the next call or cleanup. The document is announced through slotDocumentOpened before
    // setModel binds the rows, the same order the tests use when they rebind by hand. The 1200x600
    // size gives the table room to lay out its columns.
    KQRImageManagerWidget *bound(int kind, int entryId)
    {
        // Assigning to the unique_ptr destroys any window from an earlier call in the same test.
        window = std::make_unique<KQRImageManagerWidget>(kind);
        window->resize(1200, 600);
        window->slotDocumentOpened(doc.get());
        window->setModel(kind, entryId);
        return window.get();
    }
    // Returns an empty string when the write fails, which is why callers check isEmpty before they
    // use the path.
    QString writePicture(const QString &name, const QByteArray &bytes)
    {
        const QString path = env->file(name);
        return ImageFixture::writeFile(path, bytes) ? path : QString();
    }
    // Stores the widths under the key and fits them to a table 1000 pixels wide.
    void fitStoredWidths(KQRImageManagerWidget *w, const QString &key, const QStringList &widths)
    {
        QSettings().setValue(key, widths);
        // Reads the widths just stored under the key; resizeTable then spreads them over the
        // table's new width.
        w->sizes_from_settings();
        // Adds the vertical scroll bar's hint, the vertical header and 2 pixels to 1000, so the
        // proportional checks can reckon with 1000 pixels of column space, for example 100:200:100
        // becoming 250:500:250.
        w->table()->resize(1000 + w->table()->verticalScrollBar()->sizeHint().width() +
                               w->table()->verticalHeader()->width() + 2,
                           300);
        w->resizeTable();
    }
    // Adds n small pictures of different widths to the bound report.
    void addPhotos(KQRImageManagerWidget *w, int n)
    {
        // Picture i is 20 + i pixels wide, so each stored picture differs from the others. A
        // failed count marks the test failed but returns only from this helper.
        QStringList files;
        for (int i = 0; i < n; ++i)
            files << writePicture(QStringLiteral("p%1.png").arg(i),
                                  ImageFixture::encoded(ImageFixture::marked(20 + i, 20), "PNG"));
        QCOMPARE(w->importFiles(files), n);
    }
    // Reads the captions in the row order of the model the table shows, taking the column number
    // from photoModel, so both models must share one column layout.
    QStringList captions(KQRImageManagerWidget *w)
    {
        QStringList out;
        QAbstractItemModel *view = w->table()->model();
        const int caption = w->photoModel()->fieldIndex(QStringLiteral("caption"));
        for (int row = 0; row < view->rowCount(); ++row)
            out << view->index(row, caption).data(Qt::EditRole).toString();
        return out;
    }
    // Drags the rows of the table onto the target row, as a drop on the view does.
    bool drop(KQRImageManagerWidget *w, const QList<int> &rows, int target)
    {
        QAbstractItemModel *view = w->table()->model();
        const int caption = w->photoModel()->fieldIndex(QStringLiteral("caption"));
        QModelIndexList indexes;
        for (int row : rows)
            indexes << view->index(row, caption);
        // The mime data belongs to nobody else here, since no QDrag is made, so the unique_ptr
        // frees it.
        std::unique_ptr<QMimeData> mime(view->mimeData(indexes));
        return view->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, view->index(target, caption));
    }
    // Gives one line per photo in position order, in the form "pos|caption|date|1", for example
    // "1|a.jpg|2015-03-02|1". The last field is 1 when the row has a picture id above 0, and the
    // fields are split with '|' as the section calls in the tests show.
    QStringList photoRows(int entryId, int kind)
    {
        return rows(QStringLiteral("SELECT pos, caption, date, photo_image_id > 0 FROM entry_photo WHERE "
                                   "entry_id = %1 AND type = %2 ORDER BY pos")
                        .arg(entryId)
                        .arg(kind));
    }

    // Temporary files for the tests; created once in initTestCase and kept for all tests.
    std::unique_ptr<TestEnv> env;
    // Queued answers and the log of prompts; init clears it before each test.
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    // Declared after doc, so it is destroyed before the document; cleanup also resets it first.
    std::unique_ptr<KQRImageManagerWidget> window;
};

// Both objects outlive every test, so one environment and one prompter serve the whole run.
void TestPhotoLists::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestPhotoLists::init()
{
    // Clears the stored photo size, sketch size and column widths, so each test starts from the
    // defaults.
    QSettings().clear();
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    // Three gray 40x30 pictures must receive ids 1, 2 and 3; the fixture's photo rows point at
    // these ids, so the removal test depends on picture 1 being shared and picture 3 being unused.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(doc->createImage(QPixmap::fromImage(image)), id);
    // Both reports drafts, whose photos the window changes; the lock test finishes report 1.
    QVERIFY(ReportFixture::build(*doc, {QStringLiteral("UPDATE entry SET locked = 0")}));
    // The fixture build may have logged prompts or marked the document changed; both are reset so
    // each test sees only its own effects.
    prompter->clear();
    doc_modified = false;
}

void TestPhotoLists::cleanup()
{
    // The window goes first, so it never outlives the document it was bound to.
    window.reset();
    DocFixture::discard(*doc);
    doc.reset();
}

// Pairs a stored photo size with the value the spin box shows. No setting gives 1000, 20000 is cut
// to 5000, a text that is no number shows 300, and 1200 stays as it is.
void TestPhotoLists::photoSizeDialog_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("missing") << QVariant() << 1000;
    QTest::newRow("too big") << QVariant(20000) << 5000;
    QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << 300;
    QTest::newRow("in range") << QVariant(1200) << 1200;
}

// Checks the box against the stored setting, then checks that the defaults button followed by
// cancel stores nothing. A second dialog closed with OK writes back the shown value, so cut or
// unreadable settings become that number.
void TestPhotoLists::photoSizeDialog()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    if (stored.isValid())
        QSettings().setValue(KQRFotoConfigDialog::ImageSizeSettingsKey, stored);
    KQRFotoConfigDialog dialog;
    dialog.show();
    QCOMPARE(dialog.spinBox()->value(), shown);
    QCOMPARE(dialog.spinBox()->suffix(), QStringLiteral(" Pixel"));

    // Defaults then cancel stores nothing.
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Standardeinstellung"))
            b->click();
    QCOMPARE(dialog.spinBox()->value(), 1000);
    dialog.reject();
    // For the "missing" row both sides are invalid QVariants, so this also proves that cancel
    // created no key.
    QCOMPARE(QSettings().value(KQRFotoConfigDialog::ImageSizeSettingsKey), stored);

    KQRFotoConfigDialog again;
    again.show();
    for (QPushButton *b : again.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("OK"))
            b->click();
    QCOMPARE(again.result(), int(QDialog::Accepted));
    // For the "no number" row the setting changes from "abc" to 300 here.
    QCOMPARE(QSettings().value(KQRFotoConfigDialog::ImageSizeSettingsKey).toInt(), shown);
}

// The same stored value goes under both the width key and the height key. No setting gives
// 800x600, 20000 is cut to 10000 on each side, and 0 is raised to 100.
void TestPhotoLists::sketchSizeDialog_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("missing") << QVariant() << QSize(800, 600);
    QTest::newRow("too big") << QVariant(20000) << QSize(10000, 10000);
    // A sketch of no pixels cannot be drawn: the smallest size is kept.
    QTest::newRow("zero") << QVariant(0) << QSize(100, 100);
}

// The static sketchSize() must report the same size as the dialog's boxes, so callers that never
// open the dialog get the same size.
void TestPhotoLists::sketchSizeDialog()
{
    QFETCH(QVariant, stored);
    QFETCH(QSize, shown);
    if (stored.isValid()) {
        QSettings().setValue(CWkConfig::SketchWidthSettingsKey, stored);
        QSettings().setValue(CWkConfig::SketchHeightSettingsKey, stored);
    }
    QCOMPARE(KQRSketchSizeDialog::sketchSize(), shown);
    KQRSketchSizeDialog dialog;
    dialog.show();
    QCOMPARE(QSize(dialog.widthBox()->value(), dialog.heightBox()->value()), shown);
    // After reject the width key must still equal what was stored; the OK clicked next, on the
    // same dialog, must write both sizes it shows.
    dialog.reject();
    QCOMPARE(QSettings().value(CWkConfig::SketchWidthSettingsKey), stored);
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("OK"))
            b->click();
    QCOMPARE(QSettings().value(CWkConfig::SketchWidthSettingsKey).toInt(), shown.width());
    QCOMPARE(QSettings().value(CWkConfig::SketchHeightSettingsKey).toInt(), shown.height());
}

// Return after typing a size is the keyboard's OK: the typed value is stored, not the default.
void TestPhotoLists::returnInSizeDialogStoresTypedValue()
{
    // Waits until the dialog is exposed so that key events reach the focused box. selectAll makes
    // the typed digits replace the shown value instead of adding to it. Return then has to act as
    // OK. A failed QVERIFY returns only from this lambda.
    auto typeAndReturn = [](QDialog &dialog, QSpinBox *box, const QString &digits) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, digits);
        QTest::keyClick(box, Qt::Key_Return);
    };
    {
        KQRFotoConfigDialog dialog;
        typeAndReturn(dialog, dialog.spinBox(), QStringLiteral("1200"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QSettings().value(KQRFotoConfigDialog::ImageSizeSettingsKey).toInt(), 1200);
    }
    {
        KQRSketchSizeDialog dialog;
        dialog.show();
        // The width is set directly and only the height is typed; Return must still store both
        // boxes.
        dialog.widthBox()->setValue(1000);
        typeAndReturn(dialog, dialog.heightBox(), QStringLiteral("700"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QSettings().value(CWkConfig::SketchWidthSettingsKey).toInt(), 1000);
        QCOMPARE(QSettings().value(CWkConfig::SketchHeightSettingsKey).toInt(), 700);
    }
}

void TestPhotoLists::bindingChangesNothing()
{
    // Kind 2 of report 1 holds two fixture photos.
    KQRImageManagerWidget *w = bound(2, 1);
    QVERIFY(w->isEnabled());
    QCOMPARE(w->photoModel()->rowCount(), 2);
    // Kind 2 shows caption, deficiency, date and company, addressed by name.
    for (const char *field : {"caption", "relation_id", "date", "company_id"})
        QVERIFY2(!w->table()->isColumnHidden(w->photoModel()->fieldIndex(QLatin1String(field))), field);
    QVERIFY(w->table()->isColumnHidden(w->photoModel()->fieldIndex(QStringLiteral("comment"))));
    // Rebinding to report 2 and back, showing and rejecting must leave doc_modified false; merely
    // looking changes nothing.
    w->setModel(2, 2);
    w->setModel(2, 1);
    w->show();
    w->reject();
    QVERIFY(!doc_modified);
    // Entry id 0 binds no report, and the window disables itself.
    w->setModel(2, 0);
    QVERIFY(!w->isEnabled());
}

void TestPhotoLists::importAppendsInOrder()
{
    KQRImageManagerWidget *w = bound(2, 1);
    // A camera JPEG with orientation 6 and a recorded date, a PNG whose date comes from its file
    // time, a file of text named .jpg, and a BMP.
    const QString a =
        writePicture(QStringLiteral("a.jpg"),
                     ImageFixture::cameraJpeg(ImageFixture::marked(60, 40), 6, "2015:06:03 14:22:10"));
    const QString b =
        writePicture(QStringLiteral("b.png"), ImageFixture::encoded(ImageFixture::marked(50, 50), "PNG"));
    const QString bad = writePicture(QStringLiteral("x.jpg"), QByteArray("not a picture at all"));
    const QString c =
        writePicture(QStringLiteral("c.bmp"), ImageFixture::encoded(ImageFixture::marked(30, 20), "BMP"));
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !bad.isEmpty() && !c.isEmpty());
    // Runs the system's touch to set b.png's modification time to 2020-01-02 10:00; the test needs
    // that program on the path.
    QVERIFY(QProcess::execute(QStringLiteral("touch"),
                              {QStringLiteral("-d"), QStringLiteral("2020-01-02 10:00"), b}) == 0);

    // Three of the four files are taken; the text file named .jpg is skipped, not counted.
    QCOMPARE(w->importFiles({a, b, bad, c}), 3);
    // The BMP's expected date is read from its own file time, so the check does not depend on the
    // clock.
    const QString today = QFileInfo(c).lastModified().date().toString(Qt::ISODate);
    // The two fixture rows keep positions 1 and 2; the new rows follow in the order given,
    // captioned with the file name. a.jpg takes its recorded date 2015-06-03, while b.png takes
    // its file time. The caption a.jpg may repeat a fixture caption.
    QCOMPARE(photoRows(1, 2),
             QStringList({QStringLiteral("1|a.jpg|2015-03-02|1"), QStringLiteral("2|b.jpg|2015-03-02|1"),
                          QStringLiteral("3|a.jpg|2015-06-03|1"), QStringLiteral("4|b.png|2020-01-02|1"),
                          QStringLiteral("5|c.bmp|%1|1").arg(today)}));
    // No row for the file that is no picture, one warning naming it.
    QCOMPARE(prompter->log().size(), 1);
    QVERIFY(prompter->log().first().text.contains(QStringLiteral("x.jpg")));
    // The first new row is current with its picture; orientation 6 stands it upright.
    QCOMPARE(w->table()->currentIndex().row(), 2);
    QVERIFY(!w->previewPixmap().isNull());
    // The stored 60x40 pixels carry orientation 6, so the shown picture must be 40 wide and 60
    // high.
    QVERIFY(w->previewPixmap().height() > w->previewPixmap().width());
    // New rows link no deficiency (relation_id -1) and no company (NULL).
    QCOMPARE(value(QStringLiteral("SELECT relation_id FROM entry_photo WHERE caption = 'c.bmp'")).toInt(),
             -1);
    QVERIFY(value(QStringLiteral("SELECT company_id FROM entry_photo WHERE caption = 'c.bmp'")).isNull());
    QVERIFY(doc_modified);
}

void TestPhotoLists::folderListsPictureFilesByCode()
{
    QDir dir(env->file(QStringLiteral("folder")));
    // A directory named like a picture must not be listed as one.
    QVERIFY(dir.mkpath(QStringLiteral("x.jpg")));
    const QByteArray png = ImageFixture::encoded(ImageFixture::marked(20, 20), "PNG");
    // Every file holds PNG bytes, so only the names tell them apart: notes.txt is put among the
    // others even though its content is a picture.
    for (const char *name : {"b.jpg", "A.JPG", "c.PNG", "notes.txt"})
        QVERIFY(ImageFixture::writeFile(dir.filePath(QLatin1String(name)), png));
    QStringList names;
    const PictureFiles::Listing listing = KQRImageManagerWidget::folderPictures(dir.path());
    for (const PictureFile &file : listing.pictures)
        names << QFileInfo(file.path).fileName();
    // Expected order: A.JPG, b.jpg, c.PNG; the directory x.jpg appears in neither list.
    QCOMPARE(names, QStringList({QStringLiteral("A.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.PNG")}));
    QCOMPARE(listing.others, QStringList{QStringLiteral("notes.txt")});
}

void TestPhotoLists::importUsesStoredPhotoSize()
{
    QSettings().setValue(KQRFotoConfigDialog::ImageSizeSettingsKey, 1200);
    KQRImageManagerWidget *w = bound(1, 1);
    const QString p =
        writePicture(QStringLiteral("w.png"), ImageFixture::encoded(ImageFixture::marked(600, 400), "PNG"));
    QCOMPARE(w->importFiles({p}), 1);
    // With 1200 stored, the 600x400 picture is scaled up so its width becomes 1200, and the height
    // follows in proportion: 400 → 800.
    QCOMPARE(value(QStringLiteral("SELECT image_width || 'x' || image_height FROM image WHERE id = (SELECT "
                                  "photo_image_id FROM entry_photo WHERE caption = 'w.png')"))
                 .toString(),
             QStringLiteral("1200x800"));
}

namespace
{
// The upright size every generated test picture is meant to show at; the import checks expect it
// scaled to 1000x750 with a 240x180 thumbnail, both 4:3.
const QSize Shown(400, 300);

// Converts the Adobe RGB colours into the sRGB values the imported picture is expected to hold,
// since the checks compare stored pixels with sRGB colours.
QList<QColor> inSRgb(const QList<QColor> &adobe)
{
    const QColorTransform toSRgb =
        QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace(QColorSpace::SRgb));
    QList<QColor> out;
    for (const QColor &c : adobe)
        out << toSRgb.map(c);
    return out;
}

// Paints the four quarters upright, tags them Adobe RGB, and lays the pixels out as a camera held
// at that orientation would store them. The import has to undo both the turn and the colour space.
QByteArray adobeRgbCameraJpeg(const QList<QColor> &colours, int orientation)
{
    QImage shown = ImageFixture::quarters(Shown, colours);
    shown.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    // The writer embeds the profile; the Exif block goes in front of it, as cameras write it.
    return ImageFixture::cameraJpeg(ImageFixture::storedAs(shown, orientation), orientation);
}

// Writes a TIFF into memory whose pixels lie turned while its own orientation tag says how to
// stand them upright.
QByteArray tiffTurned(const QList<QColor> &colours)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "TIFF");
    // Orientation 6 in the TIFF's own tag; the pixels lie as the camera held it.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    writer.write(ImageFixture::storedAs(ImageFixture::quarters(Shown, colours), 6));
    return bytes;
}

// Uses POSIX open and write so the name's bytes reach the file system unchanged, without QString
// decoding; the Latin-1 row needs this. Returns false if the file cannot be opened, the write is
// short, or close fails.
bool writeRawName(const QString &folder, const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close is called before ok is looked at, so the descriptor is released even after a short
    // write.
    return ::close(fd) == 0 && ok;
}

// Compares red, green and blue each within the tolerance and ignores alpha. For example,
// (200,60,60) and (205,57,60) are near at 8.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

void TestPhotoLists::picturesAsTaken_data()
{
    QTest::addColumn<QByteArray>("name"); // the file name's bytes
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folder");           // through "Ordner hinzufügen", beside a text file
    QTest::addColumn<QString>("title");         // of the stored row; empty: nothing stored
    QTest::addColumn<QList<QColor>>("colours"); // the quarters as stored, in sRGB
    QTest::addColumn<QString>("message");       // in the one warning; empty: no warning

    // Eight rows follow, one per orientation value 1 to 8; each must be stored upright with the
    // colours converted to sRGB.
    const QList<QColor> adobe{QColor(200, 60, 60), QColor(60, 160, 80), QColor(70, 90, 190),
                              QColor(230, 210, 90)};
    // Each orientation of a wide-gamut camera photo: upright, in the same colours.
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("Adobe RGB, orientation %d", orientation)
            << QByteArray("adobe.jpg") << adobeRgbCameraJpeg(adobe, orientation) << false << "adobe.jpg"
            << inSRgb(adobe) << QString();
    // Black lines on transparent paper, and a half-transparent patch.
    const QList<QColor> drawing{QColor(0, 0, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0, 0),
                                QColor(0, 0, 255, 128)};
    // Expected after flattening onto white: a fully transparent quarter becomes white whatever its
    // colour, black stays black, and blue at alpha 128 mixes to about (127,127,255), since
    // 255·128/255 + 0 for blue and about 255·127/255 for red and green.
    QTest::newRow("transparent PNG") << QByteArray("plan.png")
                                     << ImageFixture::encoded(ImageFixture::quarters(Shown, drawing), "PNG")
                                     << false << "plan.png"
                                     << QList<QColor>{Qt::white, Qt::black, Qt::white, QColor(127, 127, 255)}
                                     << QString();
    const QList<QColor> plain{QColor(220, 40, 40), QColor(40, 200, 60), QColor(40, 60, 210),
                              QColor(240, 220, 60)};
    // The TIFF's orientation tag must be honoured like a JPEG's Exif orientation, giving the plain
    // colours upright.
    QTest::newRow("TIFF, orientation 6")
        << QByteArray("hoch.tif") << tiffTurned(plain) << false << "hoch.tif" << plain << QString();
    // The header declares 12000 × 9000 = 108 million pixels, above the 64-million limit, so
    // nothing is stored and one warning names the file and its size.
    QTest::newRow("progressive JPEG above the budget")
        << QByteArray("riesig.jpg") << ImageFixture::jpegDeclaring(QSize(12000, 9000), true) << false
        << QString() << QList<QColor>{}
        << "Diese Bilder wurden nicht hinzugefügt:\nDas Bild riesig.jpg ist mit 12000 × 9000 Pixeln zu groß; "
           "es darf höchstens 64 Millionen Pixel haben.";
    // The warning expected in both folder rows, because notizen.txt is written beside the picture.
    const QString others =
        QStringLiteral("Diese Dateien im Ordner sind keine Bilder in einem der Formate JPEG, "
                       "PNG, BMP, GIF, TIFF oder WebP und wurden übergangen:\nnotizen.txt");
    QTest::newRow("WebP in a folder")
        << QByteArray("foto.webp") << ImageFixture::encoded(ImageFixture::quarters(Shown, plain), "WEBP")
        << true << "foto.webp" << plain << others;
    // A name written by an old Windows program: its bytes are no UTF-8.
    QTest::newRow("name in Latin-1 in a folder")
        << QByteArray("Fassade_S\xfc"
                      "d.jpg")
        << ImageFixture::encoded(ImageFixture::quarters(Shown, plain), "JPEG") << true
        << QStringLiteral("Fassade_Süd.jpg") << plain << others;
}

// Imports one file through the real buttons, either by picking the file or by picking its folder,
// then checks the warning and the one stored row. It also checks the picture's size, its
// thumbnail's size and its four quarter colours.
void TestPhotoLists::picturesAsTaken()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folder);
    QFETCH(QString, title);
    QFETCH(QList<QColor>, colours);
    QFETCH(QString, message);
    KQRImageManagerWidget *w = bound(1, 1);
    w->show();
    // The largest photo id before the import, 0 for an empty table, marks where the new rows
    // start.
    const int before = value(QStringLiteral("SELECT coalesce(max(id), 0) FROM entry_photo")).toInt();
    // One folder per data row, so the folder rows see only their own files.
    const QString dir = env->file(QStringLiteral("import-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(writeRawName(dir, name, bytes));
    // A name Qt cannot spell is removed by its bytes, or the test's folder would stay.
    const QByteArray rawPath = QFile::encodeName(dir) + '/' + name;
    const auto removeRaw = qScopeGuard([rawPath] { ::unlink(rawPath.constData()); });
    if (folder) {
        QVERIFY(writeRawName(dir, "notizen.txt", "Baustelle"));
        // The queued text answers the folder prompt that the button opens; in the other branch it
        // answers the file prompt with the full path.
        prompter->answerText(dir);
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("toolButtonAddFolder")), Qt::LeftButton);
    } else {
        prompter->answerText(dir + QLatin1Char('/') + QFile::decodeName(name));
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("toolButtonAddImages")), Qt::LeftButton);
    }

    QList<ScriptedPrompter::Entry> warnings;
    for (const ScriptedPrompter::Entry &entry : prompter->log())
        if (entry.kind == Prompter::Warning)
            warnings << entry;
    // Only warnings count; exactly one is expected when a message is given, and none otherwise.
    QCOMPARE(warnings.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QVERIFY2(warnings.first().text.contains(message), qPrintable(warnings.first().text));
        // A skipped file must not also bring the general "no readable pictures" message.
        QVERIFY(!warnings.first().text.contains(QStringLiteral("keine lesbaren Bilder")));
    }
    const QStringList stored =
        rows(QStringLiteral("SELECT caption, photo_image_id FROM entry_photo WHERE id > %1").arg(before));
    if (title.isEmpty()) {
        QVERIFY2(stored.isEmpty(), qPrintable(stored.join(QLatin1Char(','))));
        return;
    }
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().section(QLatin1Char('|'), 0, 0), title);
    // The second field of the row is the picture id, used to fetch the stored picture and its
    // thumbnail from the document.
    const int id = stored.first().section(QLatin1Char('|'), 1).toInt();
    const QImage picture = QImage::fromData(doc->getImageData(id));
    const QImage thumbnail = QImage::fromData(doc->getImageThumbnailData(id));
    // Upright: as wide as the picture was shown.
    QCOMPARE(picture.size(), QSize(1000, 750));
    QCOMPARE(thumbnail.size(), QSize(240, 180));
    // The picture and the thumbnail must both keep each quarter's colour within 8 per channel.
    for (const QImage &image : {picture, thumbnail}) {
        const QList<QColor> got = ImageFixture::quarterColours(image);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(got[i], colours[i], 8), qPrintable(QStringLiteral("quarter %1: %2 instead of %3")
                                                                 .arg(i)
                                                                 .arg(got[i].name(), colours[i].name())));
    }
}

void TestPhotoLists::importCancelKeepsStoredFiles_data()
{
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QStringList>("kept");
    // Cancelled while the second file is worked on: that file is finished and kept.
    QTest::newRow("during a file") << false << QStringList{"1|k0.png", "2|k1.png"};
    // A click made during a file reaches the shown dialog only as it moves on to the next
    // file; no further file may be started then.
    QTest::newRow("between files") << true << QStringList{"1|k0.png"};
}

void TestPhotoLists::importCancelKeepsStoredFiles()
{
    QFETCH(bool, dialogShown);
    QFETCH(QStringList, kept);
    // Kind 4 of report 1 has no fixture rows, so the kept rows start at position 1.
    KQRImageManagerWidget *w = bound(4, 1);
    QStringList files;
    // Large enough that each file's work runs the event loop.
    for (int i = 0; i < 4; ++i)
        files << writePicture(QStringLiteral("k%1.png").arg(i),
                              ImageFixture::encoded(ImageFixture::marked(2000 + i, 1500), "PNG"));
    const int picturesBefore = value(QStringLiteral("SELECT count(*) FROM image")).toInt();

    int maximum = -1;
    bool visible = false;
    QList<int> counted;
    QTimer driver;
    driver.setInterval(0);
    // Fires whenever the import runs the event loop. On first seeing the progress dialog, it
    // records the maximum and either forces the dialog visible or sets a 60-second delay so it
    // stays hidden. It then records each new progress value and cancels once the value reaches 1,
    // that is, while the second file is in work. After the cancel, wasCanceled stops all further
    // work here.
    connect(&driver, &QTimer::timeout, w, [&] {
        auto *progress = w->findChild<QProgressDialog *>();
        if (!progress || progress->wasCanceled())
            return;
        if (counted.isEmpty()) {
            maximum = progress->maximum();
            // Shown as after half a second, or kept hidden so that only the file work runs events.
            if (dialogShown)
                QMetaObject::invokeMethod(progress, "forceShow");
            else
                progress->setMinimumDuration(60000);
        }
        if (counted.isEmpty() || counted.last() != progress->value())
            counted << progress->value();
        if (progress->value() == 1) {
            visible = progress->isVisible();
            progress->cancel();
        }
    });
    driver.start();
    // The return value must equal the number of kept rows: two when cancelled during a file, one
    // when cancelled between files.
    QCOMPARE(w->importFiles(files), kept.size());
    driver.stop();

    // Four files give a maximum of 4, and only values 0 and 1 are seen before the cancel.
    QCOMPARE(maximum, 4);
    QCOMPARE(counted, QList<int>({0, 1}));
    QCOMPARE(visible, dialogShown);
    QCOMPARE(rows(QStringLiteral("SELECT pos, caption FROM entry_photo WHERE entry_id = 1 AND type = 4 "
                                 "ORDER BY pos")),
             kept);
    // Nothing half-stored: one picture per kept row, every row with its picture.
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM image")).toInt(), picturesBefore + kept.size());
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM entry_photo p LEFT JOIN image i ON i.id = "
                                  "p.photo_image_id WHERE p.type = 4 AND i.id IS NULL"))
                 .toInt(),
             0);
    QCOMPARE(w->photoModel()->rowCount(), kept.size());
    // After a cancelled import, the first row is current.
    QCOMPARE(w->table()->currentIndex().row(), 0);
    // Cancelling asks nothing and warns of nothing.
    QVERIFY(prompter->log().isEmpty());
    QVERIFY(doc_modified);
}

void TestPhotoLists::removalRenumbersAndCountsReferences()
{
    // Rows 61 and 62 share picture 1 and both point at deficiency 33 (image_cnt 2).
    KQRImageManagerWidget *w = bound(2, 1);
    KQRSqlTableModel *dfcy = doc->modelEntryDfcy(1);
    const auto count = [dfcy](int id) {
        return dfcy->data(dfcy->rowById(id), QStringLiteral("image_cnt"), Qt::EditRole).toInt();
    };
    // Picture 1 is still used by the second row, so it stays; the deficiency's count drops from 2
    // to 1.
    QVERIFY(w->removeRows({0}));
    QCOMPARE(photoRows(1, 2), QStringList({QStringLiteral("1|b.jpg|2015-03-02|1")}));
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM image WHERE id = 1")).toInt(), 1);
    QCOMPARE(count(33), 1);
    // Now the last row using picture 1 is gone, so the picture is deleted and the count reaches 0.
    QVERIFY(w->removeRows({0}));
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM image WHERE id = 1")).toInt(), 0);
    QCOMPARE(count(33), 0);

    // A count of 0 stays 0.
    QVERIFY(
        DocFixture::exec(QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, "
                                        "caption, comment, date, relation_id) VALUES "
                                        "(90, 1, 1, 2, 3, 'z.jpg', '', '2015-03-02', 33)")));
    // Reloads the model so that it sees the row inserted behind its back.
    w->photoModel()->select();
    QVERIFY(w->removeRows({0}));
    QCOMPARE(count(33), 0);
    // Picture 3 was used by this row alone.
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM image WHERE id = 3")).toInt(), 0);
    QVERIFY(doc_modified);
}

void TestPhotoLists::removalCurrentRow()
{
    // Kind 3 has one fixture row; five imports make six.
    KQRImageManagerWidget *w = bound(3, 1);
    addPhotos(w, 5);
    QCOMPARE(w->photoModel()->rowCount(), 6);
    const QString formerRow4 = w->photoModel()->data(4, QStringLiteral("caption"), Qt::EditRole).toString();
    w->table()->set_current_row(5);
    auto *selection = w->table()->selectionModel();
    selection->clearSelection();
    for (int row : {3, 5})
        selection->select(w->table()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // setCurrentIndex may replace the selection, so row 3 is selected again afterwards to get rows
    // 3 and 5.
    w->table()->setCurrentIndex(w->table()->model()->index(5, 4));
    selection->select(w->table()->model()->index(3, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(w->selectedRows(), QList<int>({3, 5}));
    // The queued OK answers the confirmation, which must count the 2 selected pictures.
    prompter->answer(QMessageBox::Ok);
    w->on_toolButtonRemoveImages_clicked();
    QCOMPARE(
        prompter->log().first().text,
        QStringLiteral(
            "Sie haben 2 Bilder zum Löschen ausgewählt.\nSollen diese Bilder tatsächlich gelöscht werden?"));
    // Positions are renumbered without gaps after removing rows 3 and 5 of six.
    QCOMPARE(rows(QStringLiteral("SELECT pos FROM entry_photo WHERE entry_id = 1 AND type = 3 ORDER BY pos")),
             QStringList({"1", "2", "3", "4"}));
    // The current row 5 was removed; the new current row is 3, which now holds what was row 4.
    QCOMPARE(w->table()->currentIndex().row(), 3);
    QCOMPARE(w->photoModel()->data(3, QStringLiteral("caption"), Qt::EditRole).toString(), formerRow4);
}

void TestPhotoLists::refusedRemovalChangesNothing()
{
    KQRImageManagerWidget *w = bound(2, 1);
    const QStringList before = photoRows(1, 2);
    // The working copy refuses every delete of a photo row.
    QVERIFY(DocFixture::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON entry_photo BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END")));
    // The removal fails as a whole: both rows, picture 1 and the model's two rows remain.
    QVERIFY(!w->removeRows({0, 1}));
    QCOMPARE(photoRows(1, 2), before);
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM image WHERE id = 1")).toInt(), 1);
    QCOMPARE(w->photoModel()->rowCount(), 2);
    // Depth 0 shows that the failed removal left no transaction open.
    QCOMPARE(doc->transactionDepth(), 0);
    QVERIFY(DocFixture::exec(QStringLiteral("DROP TRIGGER refuse")));
}

void TestPhotoLists::refusedCaptionEditIsReportedOnClosing_data()
{
    QTest::addColumn<bool>("viaOk");
    QTest::newRow("OK") << true;
    QTest::newRow("Escape") << false;
}

// A caption edit held in the model meets a trigger that refuses every update. Closing with OK or
// with reject must both end in exactly one critical message carrying the database's refusal text,
// and the table rows must stay unchanged.
void TestPhotoLists::refusedCaptionEditIsReportedOnClosing()
{
    QFETCH(bool, viaOk);
    KQRImageManagerWidget *w = bound(2, 1);
    const QStringList before = photoRows(1, 2);
    QVERIFY(DocFixture::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON entry_photo BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END")));
    const int caption = w->photoModel()->fieldIndex(QStringLiteral("caption"));
    // The edit sits in the model only; closing is what tries to write it.
    QVERIFY(w->photoModel()->setData(w->photoModel()->index(0, caption), QStringLiteral("Neue Beschriftung")));
    if (viaOk)
        w->accept();
    else
        w->reject();
    QCOMPARE(photoRows(1, 2), before);
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().kind, ScriptedPrompter::Critical);
    QVERIFY(prompter->log().first().text.contains(QStringLiteral("refused")));
    QVERIFY(DocFixture::exec(QStringLiteral("DROP TRIGGER refuse")));
}

void TestPhotoLists::turningBackRestoresPicture()
{
    KQRImageManagerWidget *w = bound(1, 1);
    const QString p =
        writePicture(QStringLiteral("t.png"), ImageFixture::encoded(ImageFixture::marked(80, 40), "PNG"));
    QCOMPARE(w->importFiles({p}), 1);
    // previewImage gives the id of the picture shown for the current row, here the newly imported
    // one.
    const int id = w->previewImage();
    QVERIFY(id > 0);
    const QImage start = doc->getImagePixmap(id).toImage();
    const auto thumb = [this, id] { return doc->getImageThumbnailPixmap(id).size(); };
    const QSize startThumb = thumb();
    // Reset so that the turn itself has to mark the document changed.
    doc_modified = false;
    // Turning by 270 and then by 90 adds up to a full turn. After the first turn the thumbnail's
    // width and height swap; after the second they are back.
    QVERIFY(w->rotatePreview(270));
    QCOMPARE(thumb(), startThumb.transposed());
    QVERIFY(doc_modified);
    QVERIFY(w->rotatePreview(90));
    QCOMPARE(thumb(), startThumb);
    const QImage end = doc->getImagePixmap(id).toImage();
    QCOMPARE(end.size(), start.size());
    // Within JPEG tolerance: the marked corner is where it was.
    QCOMPARE(ImageFixture::markCorner(end), ImageFixture::markCorner(start));
}

void TestPhotoLists::tableFitsProportionally()
{
    KQRImageManagerWidget *w = bound(1, 1);
    const int columns = w->photoModel()->columnCount();
    // The resulting widths are 0 for every column except caption 100, comment 200 and date 100,
    // 400 in all, so fitting to 1000 multiplies by 2.5.
    QStringList stored;
    for (int c = 0; c < columns; ++c)
        stored << QString::number(c == 0 ? 100 : 0);
    stored[w->photoModel()->fieldIndex(QStringLiteral("caption"))] = QStringLiteral("100");
    stored[0] = QStringLiteral("0");
    stored[w->photoModel()->fieldIndex(QStringLiteral("comment"))] = QStringLiteral("200");
    stored[w->photoModel()->fieldIndex(QStringLiteral("date"))] = QStringLiteral("100");
    fitStoredWidths(w, KQRImageManagerWidget::ImageManagerColumnsKey, stored);
    const QList<int> widths = w->columnWidthList();
    // 100·2.5 = 250, 200·2.5 = 500 and 100·2.5 = 250.
    QCOMPARE(widths[w->photoModel()->fieldIndex(QStringLiteral("caption"))], 250);
    QCOMPARE(widths[w->photoModel()->fieldIndex(QStringLiteral("comment"))], 500);
    QCOMPARE(widths[w->photoModel()->fieldIndex(QStringLiteral("date"))], 250);
    // Only OK stores the widths.
    QCOMPARE(QSettings().value(KQRImageManagerWidget::ImageManagerColumnsKey).toStringList(), stored);
}

void TestPhotoLists::dropReordersAndReselects()
{
    KQRImageManagerWidget *w = bound(3, 1);
    addPhotos(w, 5);
    const QStringList before = captions(w);
    QCOMPARE(before.size(), 6);
    // The picture id of the first moved row, which must be previewed after the drop.
    const int movedImage = w->photoModel()->data(2, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    // Reset so that the drop itself has to mark the document changed.
    doc_modified = false;

    // Rows 2 and 3 dropped onto row 0 land in front of it, giving the order 2, 3, 0, 1, 4, 5.
    QVERIFY(drop(w, {2, 3}, 0));
    const QStringList after{before[2], before[3], before[0], before[1], before[4], before[5]};
    QCOMPARE(captions(w), after);
    QStringList stored;
    for (const QString &line : photoRows(1, 3))
        stored << line.section(QLatin1Char('|'), 1, 1);
    // The stored positions follow the new order, not just the view.
    QCOMPARE(stored, after);
    // The moved block is selected and its first picture shown.
    QCOMPARE(w->selectedRows(), QList<int>({0, 1}));
    QCOMPARE(w->previewImage(), movedImage);
    QVERIFY(doc_modified);

    // Dropped onto a later row, the block lands behind it: back where it came from.
    QVERIFY(drop(w, {0, 1}, 3));
    QCOMPARE(captions(w), before);
    QCOMPARE(w->selectedRows(), QList<int>({2, 3}));
}

void TestPhotoLists::splitSelectionRefused()
{
    // Six rows, as in the drop test, so rows 1 and 3 leave row 2 between them.
    KQRImageManagerWidget *w = bound(3, 1);
    addPhotos(w, 5);
    const QStringList before = captions(w);
    const QStringList stored = photoRows(1, 3);
    doc_modified = false;
    prompter->clear();

    // Rows 1 and 3 are not one block, so the drop is refused with one message and nothing is
    // changed, stored or marked modified.
    QVERIFY(!drop(w, {1, 3}, 5));
    QCOMPARE(captions(w), before);
    QCOMPARE(photoRows(1, 3), stored);
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Drag&Drop-Fehler"));
    QCOMPARE(prompter->log().first().text,
             QStringLiteral("Sie können nur einzelne Bilder oder geschlossene Bereiche verschieben!"));
    QVERIFY(!doc_modified);
}

void TestPhotoLists::deficiencyColumnsByName_data()
{
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<QStringList>("visualOrder");
    QTest::newRow("new document") << false << QStringList{"caption", "relation_id", "company_id", "date"};
    // Older documents got company_id and relation_id appended behind the date.
    QTest::newRow("upgraded document") << true << QStringList{"caption", "relation_id", "date", "company_id"};
}

// Builds the window on a new document or on one whose entry_photo was rebuilt in the older column
// order. It checks the visible column order by field name, that moves survive hiding, that
// rebinding restores the set order, and that width fitting finds the date by name.
void TestPhotoLists::deficiencyColumnsByName()
{
    QFETCH(bool, upgraded);
    QFETCH(QStringList, visualOrder);
    const QString columns = QStringLiteral("id, entry_id, pos, type, photo_image_id, caption, comment, date, "
                                           "company_id, relation_id");
    if (upgraded) {
        // Copies entry_photo into a table with date, company_id and relation_id at the end, then
        // puts it in the old table's place.
        for (const QString &sql :
             {QStringLiteral("CREATE TABLE old_photo (id INTEGER NOT NULL PRIMARY KEY, entry_id INTEGER NOT "
                             "NULL, pos INTEGER NOT NULL, type INTEGER NOT NULL, photo_image_id INTEGER, "
                             "caption TEXT NOT NULL, comment TEXT NOT NULL, date DATE NOT NULL, company_id "
                             "INTEGER, relation_id INTEGER)"),
              QStringLiteral("INSERT INTO old_photo (%1) SELECT %1 FROM entry_photo").arg(columns),
              QStringLiteral("DROP TABLE entry_photo"),
              QStringLiteral("ALTER TABLE old_photo RENAME TO entry_photo")})
            QVERIFY2(DocFixture::exec(sql), qPrintable(sql));
    }
    KQRImageManagerWidget *w = bound(2, 1);
    KQRSqlTableModel *model = w->photoModel();
    // The second-to-last column is the date only in new documents.
    QCOMPARE(model->fieldIndex(QStringLiteral("company_id")) > model->fieldIndex(QStringLiteral("date")),
             upgraded);
    QHeaderView *header = w->table()->horizontalHeader();
    // Maps the visual position of each visible column to its field name; the QMap keeps the
    // positions sorted, so the values come out left to right.
    const auto shown = [model, header] {
        QMap<int, QString> byPosition;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!header->isSectionHidden(c))
                byPosition.insert(header->visualIndex(c), model->record().fieldName(c));
        return byPosition.values();
    };

    w->show();
    QCOMPARE(shown(), visualOrder);
    // Moved once per document: a column the user moves stays where it was put.
    header->moveSection(header->visualIndex(model->fieldIndex(QStringLiteral("relation_id"))),
                        model->columnCount() - 1);
    w->hide();
    w->show();
    QCOMPARE(shown().last(), QStringLiteral("relation_id"));
    w->hide();
    // Announcing the document again and rebinding brings the columns back to the expected order.
    w->slotDocumentOpened(doc.get());
    w->setModel(2, 1);
    w->show();
    QCOMPARE(shown(), visualOrder);

    // The date keeps its 70 of the remembered widths, found by name.
    QList<int> widths;
    for (int c = 0; c < model->columnCount(); ++c)
        widths << 0;
    widths[model->fieldIndex(QStringLiteral("caption"))] = 100;
    widths[model->fieldIndex(QStringLiteral("relation_id"))] = 200;
    widths[model->fieldIndex(QStringLiteral("company_id"))] = 100;
    widths[model->fieldIndex(QStringLiteral("date"))] = 500;
    QStringList stored;
    for (int width : widths)
        stored << QString::number(width);
    fitStoredWidths(w, KQRImageManagerWidget::ImageManagerColumnsDfcyKey, stored);
    // Stored widths are caption 100, relation 200, company 100 and date 500, with the date
    // counting as 70, so the sum is 470 and the factor is 1000/470, about 2.128. Date: int(148.94
    // + 0.5) = 149. Company: 213. Relation: 426.
    const double factor = 1000.0 / (100 + 200 + 100 + 70);
    const QList<int> fitted = w->columnWidthList();
    QCOMPARE(fitted[model->fieldIndex(QStringLiteral("date"))], int(70 * factor + 0.5));
    QCOMPARE(fitted[model->fieldIndex(QStringLiteral("company_id"))], int(100 * factor + 0.5));
    QCOMPARE(fitted[model->fieldIndex(QStringLiteral("relation_id"))], int(200 * factor + 0.5));
    // The other family's key is untouched, and only OK writes this one.
    QVERIFY(!QSettings().contains(KQRImageManagerWidget::ImageManagerColumnsKey));
    QCOMPARE(QSettings().value(KQRImageManagerWidget::ImageManagerColumnsDfcyKey).toStringList(), stored);
    // OK writes the fitted widths, which differ from the stored ones after rounding.
    w->on_pushButtonOk_clicked();
    QStringList written;
    for (int width : w->columnWidthList())
        written << QString::number(width);
    QCOMPARE(QSettings().value(KQRImageManagerWidget::ImageManagerColumnsDfcyKey).toStringList(), written);
    QVERIFY(written != stored);
}

void TestPhotoLists::fileWrittenWhileReadIsNotTaken()
{
    KQRImageManagerWidget *w = bound(1, 1);
    const QString captions =
        QStringLiteral("SELECT caption FROM entry_photo WHERE entry_id = 1 AND type = 1 ORDER BY pos");
    const QStringList before = rows(captions);
    // The camera's copy is half there when the import reads it and whole just after.
    const QByteArray whole = ImageFixture::encoded(ImageFixture::marked(400, 300), "JPEG");
    // Only the first half of a JPEG is written; the hook below writes the whole file right after
    // the import has read it.
    const QString copying = writePicture(QStringLiteral("copying.jpg"), whole.left(whole.size() / 2));
    const QString done =
        writePicture(QStringLiteral("done.png"), ImageFixture::encoded(ImageFixture::marked(40, 30), "PNG"));
    // afterReading is a static hook called with each path the import has read. Completing
    // copying.jpg there makes the file change during its read, which the import must notice.
    KQRImageManagerWidget::afterReading = [&](const QString &path) {
        if (path == copying)
            QVERIFY(ImageFixture::writeFile(path, whole));
    };
    const int added = w->importFiles({copying, done});
    // The hook is static and outlives this test, so it is cleared before any check can return
    // early.
    KQRImageManagerWidget::afterReading = nullptr;
    // Only done.png is added, and the warning names the changed file.
    QCOMPARE(added, 1);
    QCOMPARE(rows(captions), before + QStringList{QStringLiteral("done.png")});
    QVERIFY2(prompter->hasText("Die Datei copying.jpg wurde geändert, während sie gelesen wurde."),
             qPrintable(prompter->dump()));
}

void TestPhotoLists::finishedReportKeepsItsPhotos_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("opened on the finished report") << "opened";
    QTest::newRow("following the editor to it") << "followed";
    QTest::newRow("finished while shown") << "finished";
}

// Locks report 1 in one of three ways: before binding, before the window follows the editor from
// report 2, or after binding while the window is shown. Every way must end in a read-only view
// that still selects, previews and exports. The test then checks that no key, button, menu or call
// changes the rows, the pictures or the deficiency's count. Finally, following the editor to
// report 2 must make it editable again.
void TestPhotoLists::finishedReportKeepsItsPhotos()
{
    QFETCH(QString, how);
    KQRSqlTableModel *all = doc->modelEntryAll();
    // lockEntry and the editor slot take row numbers of the report list, not report ids.
    const int report1 = all->rowById(1);
    const int report2 = all->rowById(2);
    if (how != "finished")
        QVERIFY(doc->lockEntry(report1, true));
    KQRImageManagerWidget *w = bound(2, how == "followed" ? 2 : 1);
    if (how == "followed")
        w->slot_entryWidget_currentRowChanged(report1);
    if (how == "finished")
        QVERIFY(doc->lockEntry(report1, true));
    QCOMPARE(w->reportId(), 1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QStringList photos = photoRows(1, 2);
    // Fingerprints each picture by its size, byte length and 32 bytes from offset 200, so any
    // rewrite of the stored data shows up.
    const QStringList images = rows(QStringLiteral(
        "SELECT id, image_width, image_height, length(image), hex(substr(image, 200, 32)) FROM image ORDER BY id"));
    KQRSqlTableModel *dfcy = doc->modelEntryDfcy(1);
    const int linkedCount = dfcy->dataById(33, "image_cnt", Qt::EditRole).toInt();

    // The photos are shown: a click selects one and shows its picture.
    KQRTableView *table = w->table();
    const int caption = w->photoModel()->fieldIndex(QStringLiteral("caption"));
    const QModelIndex first = table->model()->index(0, caption);
    // A real click in the view must still select the first row and show its picture.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
    QCOMPARE(w->selectedRows(), QList<int>({0}));
    QVERIFY(w->previewImage() > 0);

    // Nothing offers a change: no reordering, no adding, removing or drawing; export stays.
    QVERIFY(!table->dragEnabled());
    QVERIFY(!table->acceptDrops());
    for (const char *name : {"toolButtonAddImages", "toolButtonAddFolder", "toolButtonRemoveImages",
                             "toolButtonRemoveAll"})
        QVERIFY2(!w->findChild<QToolButton *>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!w->editorButton()->isEnabled());
    QVERIFY(w->findChild<QToolButton *>(QStringLiteral("toolButtonExportImages"))->isEnabled());

    // Typing on a caption, F2 on the deficiency link: no editor opens.
    table->setFocus();
    table->setCurrentIndex(first);
    QTest::keyClicks(table, QStringLiteral("Neu"));
    QTest::keyClick(table, Qt::Key_Return);
    table->setCurrentIndex(table->model()->index(0, w->photoModel()->fieldIndex(QStringLiteral("relation_id"))));
    QTest::keyClick(table, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table));

    // Delete, the buttons' work, the turning menu and the editor do nothing, and ask nothing.
    prompter->clear();
    QTest::keyClick(table, Qt::Key_Delete);
    w->on_toolButtonRemoveImages_clicked();
    w->on_toolButtonRemoveAll_clicked();
    QVERIFY(!w->removeRows({0}));
    const QString picture =
        writePicture(QStringLiteral("neu.png"), ImageFixture::encoded(ImageFixture::marked(30, 20), "PNG"));
    prompter->answerText(picture);
    w->on_toolButtonAddImages_clicked();
    QCOMPARE(w->importFiles({picture}), 0);
    QVERIFY(!w->rotatePreview(90));
    QStringList opened;
    QTimer closer;
    // Every 20 ms, closes any popup or modal window other than the photo window and records its
    // class, so an opened menu or editor cannot block the test and is caught by the empty-list
    // check.
    connect(&closer, &QTimer::timeout, this, [&opened, w] {
        for (QWidget *shown : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
            if (shown && shown != w) {
                opened << QString::fromLatin1(shown->metaObject()->className());
                shown->close();
            }
        }
    });
    closer.start(20);
    // A context menu event at (5,5), sent synchronously to the window; a turning menu would be
    // caught by the timer.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &menu);
    w->on_pushButtonStartPhotoEditor_clicked();
    closer.stop();
    QCOMPARE(opened, QStringList());
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));

    // Closing writes nothing either.
    w->accept();
    QCOMPARE(photoRows(1, 2), photos);
    QCOMPARE(rows(QStringLiteral("SELECT id, image_width, image_height, length(image), "
                                 "hex(substr(image, 200, 32)) FROM image ORDER BY id")),
             images);
    QCOMPARE(dfcy->dataById(33, "image_cnt", Qt::EditRole).toInt(), linkedCount);

    // The draft's photos can be changed again.
    w->slot_entryWidget_currentRowChanged(report2);
    QCOMPARE(w->reportId(), 2);
    QVERIFY(table->dragEnabled() && table->acceptDrops());
    QVERIFY(table->editTriggers() & QAbstractItemView::AnyKeyPressed);
    QVERIFY(w->findChild<QToolButton *>(QStringLiteral("toolButtonRemoveImages"))->isEnabled());
    QVERIFY(w->findChild<QToolButton *>(QStringLiteral("toolButtonAddImages"))->isEnabled());
}

void TestPhotoLists::refusedWorkKeepsTypedCaptions_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("refusal"); // what the working copy refuses
    QTest::newRow("import") << "import" << "INSERT";
    QTest::newRow("removal") << "removal" << "DELETE";
}

void TestPhotoLists::refusedWorkKeepsTypedCaptions()
{
    QFETCH(QString, work);
    QFETCH(QString, refusal);
    // Row 0 gets the typed caption. Import is refused through INSERT, and removal of row 1 through
    // DELETE, so the refused work never touches the edited row.
    KQRImageManagerWidget *w = bound(2, 1);
    const QString picture =
        writePicture(QStringLiteral("neu.png"), ImageFixture::encoded(ImageFixture::marked(30, 20), "PNG"));
    // A caption typed into the table and not yet written.
    const int caption = w->photoModel()->fieldIndex(QStringLiteral("caption"));
    QVERIFY(w->photoModel()->setData(w->photoModel()->index(0, caption), QStringLiteral("Riss im Bad")));
    QVERIFY(DocFixture::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON entry_photo BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(refusal)));
    // The refused import adds no row, and the refused removal reports failure.
    if (work == "import")
        QCOMPARE(w->importFiles({picture}), 0);
    else
        QVERIFY(!w->removeRows({1}));
    QVERIFY(DocFixture::exec(QStringLiteral("DROP TRIGGER refuse")));
    // The refused work took the typed caption along with it nowhere: closing writes it.
    QCOMPARE(w->photoModel()->data(0, QStringLiteral("caption"), Qt::EditRole).toString(),
             QStringLiteral("Riss im Bad"));
    // Once the trigger is gone, closing with OK writes the typed caption into position 1.
    w->accept();
    QCOMPARE(photoRows(1, 2), QStringList({QStringLiteral("1|Riss im Bad|2015-03-02|1"),
                                           QStringLiteral("2|b.jpg|2015-03-02|1")}));
}

// Creates the application object and runs every private slot in order. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPhotoLists)
#include "tst_photolists.moc"
