/*
 * Runs OK in the image editor through SketchHarness and inspects the database with plain SQL
 * through DocFixture. init gives each test a fresh document with two white 300 by 200 pictures
 * (ids 1 and 2) and the fixture's reports, and cleanup discards it. A ScriptedPrompter lives for
 * the whole run. Its queued answers decide each confirmation before ok(), and its log shows which
 * messages appeared. The global doc_modified flag is cleared in init, so each test's check of it
 * reflects only its own OK.
 */
#include "../app/modaldriver.h"
#include "../images/reportfixture.h"
#include "sketchharness.h"

#include "document/documenthost.h"
#include "editor/report/kqrentrywidget.h"
#include "photos/editor/kqrgraphicstextitem.h"
#include "platform/clock.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

using DocFixture::rows;
using DocFixture::value;
using View = KQRImageEditorGraphicsView;
using Scene = KQRImageEditorGraphicsScene;
namespace Marker = KQRMarkerShapes;

// OK in the photo and sketch editor: what is written to the document, and that the stored
// picture is the drawing the screen shows.
class TestSketchStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void untouchedOkWritesNothing_data();
    void untouchedOkWritesNothing();
    void turnedSketchIsStored();
    void newSketchRow();
    void storedPhotoAsksAndReplaces();
    void lockedReportKeepsSharedPicture();
    void okKeepsLineBeingDrawn_data();
    void okKeepsLineBeingDrawn();
    void flattenedMatchesScreen();
    void refusedWriteKeepsDialogOpen_data();
    void refusedWriteKeepsDialogOpen();
    void sketchButtonSelectsNewSketch();

private:
    // Returns the raw stored blob of one picture, so byte-for-byte comparisons catch any rewrite.
    QByteArray imageBytes(int id)
    {
        return value(QStringLiteral("SELECT image FROM image WHERE id = %1").arg(id)).toByteArray();
    }
    // Reports, photo rows and pictures; a drawn but unused id does not count.
    QStringList contents()
    {
        // Joins both reports' rows with one line per picture (id and blob lengths) into one list,
        // so a single comparison covers every table the editor can write.
        return ReportFixture::reportRows(1) + ReportFixture::reportRows(2) +
               rows(QStringLiteral("SELECT id, length(image), length(thumbnail) FROM image ORDER BY id"));
    }
    int count(const QString &table)
    {
        return value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    void drawLine(SketchHarness &h, const QPointF &a, const QPointF &b)
    {
        // Arms the line tool and places it with two clicks, start then end.
        h.arm(Marker::Line, Scene::LineArmed);
        h.click(a);
        h.click(b);
    }
    // Clicks the dialog's own OK button, so everything that runs behind OK, including its
    // questions and errors, takes part.
    void ok(SketchHarness &h) { h.dialog->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click(); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
};

void TestSketchStore::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    // A fixed clock makes the date written into new photo rows predictable for newSketchRow.
    Clock::setFixed(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
}

void TestSketchStore::init()
{
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    // createImage must hand out ids 1 and 2 in that order. Later tests rely on picture 2 being the
    // shared progress photo.
    for (int id = 1; id <= 2; ++id)
        QCOMPARE(doc->createImage(QPixmap::fromImage(image)), id);
    // Builds the reports after the pictures exist, so the fixture's photo rows can point at ids 1
    // and 2.
    QVERIFY(ReportFixture::build(*doc));
    prompter->clear();
    // Cleared after all setup writes, so a set flag later means the editor changed the document.
    doc_modified = false;
}

void TestSketchStore::cleanup()
{
    DocFixture::discard(*doc);
    doc.reset();
}

void TestSketchStore::untouchedOkWritesNothing_data()
{
    QTest::addColumn<int>("imageId");
    QTest::newRow("stored photo") << 2;
    QTest::newRow("new sketch") << -1;
}

void TestSketchStore::untouchedOkWritesNothing()
{
    QFETCH(int, imageId);
    const QStringList before = ReportFixture::everything();
    // Picture 2 is read even for the new-sketch row, to prove an untouched OK rewrites no stored
    // picture.
    const QByteArray picture = imageBytes(2);
    const int images = count(QStringLiteral("image"));

    // The two trailing arguments become the new photo row's entry_id and type, as newSketchRow and
    // turnedSketchIsStored check.
    SketchHarness h(QSize(300, 200), imageId, doc.get(), 1, 2);
    // A tool armed and then left is no change either.
    h.arm(Marker::Polygon, Scene::PolylineArmed);
    // One corner of a polyline that is never finished. OK must treat this as no drawing.
    h.click(QPointF(10, 10));
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    QVERIFY(prompter->log().isEmpty());
    // -1 means no new picture was created.
    QCOMPARE(h.dialog->newImageId, -1);
    QCOMPARE(ReportFixture::everything(), before);
    QCOMPARE(imageBytes(2), picture);
    QCOMPARE(count(QStringLiteral("image")), images);
    QVERIFY(!doc_modified);
}

void TestSketchStore::turnedSketchIsStored()
{
    SketchHarness h(QSize(300, 200), -1, doc.get(), 2, 3);
    // Rotating a new sketch counts as a change, so OK stores it even with nothing drawn.
    h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonImageRotateLeft"))->click();
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    QVERIFY(h.dialog->newImageId > 0);
    const QPixmap stored = doc->getImagePixmap(h.dialog->newImageId);
    // Turning left swaps width and height, so the 300 by 200 sheet is stored as 200 by 300.
    QCOMPARE(stored.size(), QSize(200, 300));
    // Exactly one photo row of entry 2 and type 3 points at the new picture.
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM entry_photo WHERE entry_id = 2 AND type = 3 AND "
                                  "photo_image_id = %1")
                       .arg(h.dialog->newImageId))
                 .toInt(),
             1);
}

void TestSketchStore::newSketchRow()
{
    // Report 1 has two deficiency photos; the sketch comes third.
    SketchHarness h(QSize(800, 600), -1, doc.get(), 1, 2);
    drawLine(h, QPointF(100, 300), QPointF(700, 300));
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    // A new sketch is stored without a question.
    QVERIFY(prompter->log().isEmpty());
    const int imageId = h.dialog->newImageId;
    // Ids 1 and 2 already exist, so a new picture's id must be larger.
    QVERIFY(imageId > 2);
    const QStringList row = rows(
        QStringLiteral("SELECT id, entry_id, type, pos, caption, comment, date, relation_id FROM entry_photo "
                       "WHERE photo_image_id = %1")
            .arg(imageId));
    // The expected row, field by field: entry 1, type 2, position 3 after the two existing photos,
    // caption "Zeichnung", an empty comment, the clock's date and relation -1.
    QCOMPARE(row, QStringList{QStringLiteral("%1|1|2|3|Zeichnung||2026-05-04|-1").arg(h.dialog->newPhotoId)});
    QVERIFY(doc_modified);

    // The stored sheet keeps its size and shows the line.
    const QImage stored = doc->getImagePixmap(imageId).toImage();
    QCOMPARE(stored.size(), QSize(800, 600));
    const QColor onLine = stored.pixelColor(400, 300);
    // The line is drawn in a red marker colour by default: strong red, little green.
    QVERIFY2(onLine.red() > 200 && onLine.green() < 80, qPrintable(onLine.name()));
    // 30 pixels below the line the sheet is still near white, so the line was not drawn over a
    // wide band.
    QVERIFY(stored.pixelColor(400, 330).lightness() > 240);
    // Its thumbnail was made from the drawing too.
    const QImage thumbnail = doc->getImageThumbnailPixmap(imageId).toImage();
    // The thumbnail fits within 240 by 240.
    QVERIFY(!thumbnail.isNull() && thumbnail.width() <= 240 && thumbnail.height() <= 240);
}

void TestSketchStore::storedPhotoAsksAndReplaces()
{
    const QByteArray before = imageBytes(2);
    SketchHarness h(QSize(300, 200), 2, doc.get(), 0, 0);
    // A width of 8 makes the pixel at (150, 100) fall well inside the stroke.
    h.scene()->setMarkerLineWidth(8);
    drawLine(h, QPointF(20, 100), QPointF(280, 100));

    // Abort on the question must leave the dialog open with the picture unwritten and the drawn
    // line still in the scene.
    prompter->answer(QMessageBox::Abort);
    ok(h);
    QCOMPARE(prompter->count(Prompter::Question), 1);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Änderungen übernehmen"));
    QCOMPARE(prompter->log().first().text,
             QStringLiteral("Ihre Änderungen werden jetzt in das Bild übernommen.\nDieser Vorgang lässt sich "
                            "nicht rückgängig machen."));
    QVERIFY(h.dialog->isVisible());
    QCOMPARE(imageBytes(2), before);
    QCOMPARE(h.drawn().size(), 1);

    // A fresh answer is queued because the second OK asks the same question again.
    prompter->answer(QMessageBox::Ok);
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    QVERIFY(imageBytes(2) != before);
    const QImage stored = doc->getImagePixmap(2).toImage();
    QCOMPARE(stored.size(), QSize(300, 200));
    QVERIFY(stored.pixelColor(150, 100).red() > 200 && stored.pixelColor(150, 100).blue() < 80);
    // The draft's photo row keeps its picture id (the locked report's photo keeps a copy of the
    // picture as it was: lockedReportKeepsSharedPicture); the changed picture is a change of the
    // document.
    QCOMPARE(value(QStringLiteral("SELECT id FROM entry_photo WHERE photo_image_id = 2")).toInt(), 65);
    QVERIFY(doc_modified);
    // Replacing a stored photo creates no new picture, so newImageId stays -1.
    QCOMPARE(h.dialog->newImageId, -1);
}

void TestSketchStore::lockedReportKeepsSharedPicture()
{
    // Image 2 is the progress photo of the locked report 1 (photo 63) and of the draft report 2
    // (photo 65). Drawing on it in report 2 must leave what the locked report shows alone.
    const QByteArray before = imageBytes(2);
    const QStringList lockedBefore = ReportFixture::reportRows(1);
    // Before the edit, the locked report's photo 63 shares picture 2 with the draft.
    QCOMPARE(doc->modelEntryPhoto1(1)->dataById(63, QStringLiteral("photo_image_id"), Qt::EditRole).toInt(),
             2);
    SketchHarness h(QSize(300, 200), 2, doc.get(), 0, 0);
    h.scene()->setMarkerLineWidth(8);
    drawLine(h, QPointF(20, 100), QPointF(280, 100));
    prompter->answer(QMessageBox::Ok);
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    // The locked report does not block the write with an error message.
    QCOMPARE(prompter->count(Prompter::Critical), 0);

    // The draft's photo shows the drawing under its picture id.
    QCOMPARE(value(QStringLiteral("SELECT photo_image_id FROM entry_photo WHERE id = 65")).toInt(), 2);
    const QImage drawn = doc->getImagePixmap(2).toImage();
    QVERIFY(drawn.pixelColor(150, 100).red() > 200 && drawn.pixelColor(150, 100).blue() < 80);

    // The locked report's photo shows the picture as it was, byte for byte.
    const int lockedImage =
        value(QStringLiteral("SELECT photo_image_id FROM entry_photo WHERE id = 63")).toInt();
    // After OK, photo 63 points at some other picture holding the old bytes of picture 2.
    QVERIFY(lockedImage > 0);
    QCOMPARE(imageBytes(lockedImage), before);
    // Its photo model (the report list may show it) follows.
    QCOMPARE(doc->modelEntryPhoto1(1)->dataById(63, QStringLiteral("photo_image_id"), Qt::EditRole).toInt(),
             lockedImage);
    // Nothing else of the locked report changed.
    QStringList lockedAfter = ReportFixture::reportRows(1);
    QCOMPARE(lockedAfter.size(), lockedBefore.size());
    for (int i = 0; i < lockedBefore.size(); ++i) {
        // Only photo 63's own row may change, because its picture id was rewritten.
        if (lockedBefore.at(i).startsWith(QLatin1String("entry_photo:63|")))
            continue;
        QCOMPARE(lockedAfter.at(i), lockedBefore.at(i));
    }
    QVERIFY(doc_modified);
}

void TestSketchStore::okKeepsLineBeingDrawn_data()
{
    QTest::addColumn<int>("imageId");
    QTest::addColumn<int>("markerType");
    QTest::newRow("stored photo, polyline") << 2 << int(Marker::Polygon);
    QTest::newRow("new sketch, polyline") << -1 << int(Marker::Polygon);
    QTest::newRow("stored photo, freehand") << 2 << int(Marker::Freehand);
}

void TestSketchStore::okKeepsLineBeingDrawn()
{
    // A polyline drawn corner by corner (or a freehand line) shows on the screen before Return
    // finishes it; OK stores it as the screen shows it, instead of dropping it unasked.
    QFETCH(int, imageId);
    QFETCH(int, markerType);
    const QByteArray before = imageBytes(2);
    SketchHarness h(QSize(300, 200), imageId, doc.get(), 2, 1);
    h.scene()->setMarkerLineWidth(8);
    // A polyline gets three corners by clicks. A freehand line is one press-click followed by two
    // moves. Neither is finished with Return.
    if (markerType == Marker::Polygon) {
        h.arm(Marker::Polygon, Scene::PolylineArmed);
        h.click(QPointF(20, 100));
        h.click(QPointF(150, 100));
        h.click(QPointF(280, 100));
    } else {
        h.arm(Marker::Freehand, Scene::FreehandArmed);
        h.click(QPointF(20, 100));
        h.move(QPointF(150, 100));
        h.move(QPointF(280, 100));
    }
    // Checked before OK: the scene's rubberbanding type must be even at this point.
    QCOMPARE(h.scene()->rubberbandingType() % 2, 0);
    // Only a stored photo asks before it is overwritten, so an answer is queued only then.
    if (imageId != -1)
        prompter->answer(QMessageBox::Ok);
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(prompter->count(Prompter::Question), imageId != -1 ? 1 : 0);
    const int stored = imageId != -1 ? imageId : h.dialog->newImageId;
    QVERIFY(stored > 0);
    if (imageId != -1)
        QVERIFY(imageBytes(2) != before);
    const QImage picture = doc->getImagePixmap(stored).toImage();
    // x 200 lies on the segment from the corner at 150 to the last point at 280, so the stroke's
    // last part is stored as well.
    const QColor onLine = picture.pixelColor(200, 100);
    QVERIFY2(onLine.red() > 200 && onLine.blue() < 80, qPrintable(onLine.name()));
    QVERIFY(picture.pixelColor(200, 130).lightness() > 240);
    QVERIFY(doc_modified);
}

void TestSketchStore::flattenedMatchesScreen()
{
    SketchHarness h(QSize(600, 400), -1, doc.get(), 1, 1);
    KQRImageEditorGraphicsScene *scene = h.scene();
    QList<QRectF> regions;

    // A text turned by 30 degrees and scaled by 1.1.
    QTextDocument typed;
    // The document is built here and cloned into the scene. The next click with the text marker
    // places a copy of it.
    typed.setPlainText(QStringLiteral("Riss Wand"));
    QTextCursor cursor(&typed);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(32);
    format.setFontWeight(QFont::Bold);
    format.setForeground(Qt::blue);
    cursor.mergeCharFormat(format);
    scene->cloneActualTextDocument(&typed);
    h.view()->setMarkerType(Marker::Text);
    h.click(QPointF(150, 100));
    KQRGraphicsTextItem *text = h.drawnOf<KQRGraphicsTextItem>().first();
    text->setRotation(30);
    text->setScale(1.1);
    // Each region collects the scene area of one group of items, to be compared pixel by pixel
    // further down.
    regions << text->sceneBoundingRect();

    // An ellipse turned by 30 degrees.
    h.arm(Marker::Ellipse, Scene::EllipseArmed);
    h.click(QPointF(350, 60));
    h.click(QPointF(550, 120));
    QGraphicsEllipseItem *ellipse = h.drawnOf<QGraphicsEllipseItem>().first();
    ellipse->setRotation(30);
    regions << ellipse->sceneBoundingRect();

    // A filled marker under a green square: the later item lies on top.
    auto *polygon = scene->addPolygon(QPolygonF({{0, 0}, {80, 0}, {80, 80}, {0, 80}}),
                                      QPen(QBrush(Qt::white), 3), QBrush(Qt::red));
    polygon->setPos(60, 250);
    polygon->setScale(1.333);
    scene->setMarkerColor(Qt::darkGreen);
    h.arm(Marker::Rect, Scene::RectArmed);
    h.click(QPointF(100, 280));
    h.click(QPointF(200, 380));
    // The region spans the scaled square and the green rectangle from (100, 280) to (200, 380),
    // with a margin for the pens.
    regions << QRectF(55, 245, 160, 145);

    // A line reaching beyond the edge.
    scene->setMarkerColor(Qt::magenta);
    h.arm(Marker::Line, Scene::LineArmed);
    h.click(QPointF(400, 300));
    h.click(QPointF(580, 300));
    // The line from 400 to 580 at y 300, moved by (100, 50), runs from 500 to 680 at y 350, past
    // the 600-wide sheet.
    h.drawnOf<QGraphicsLineItem>().first()->moveBy(100, 50);
    // The region 480..600 by 330..370 ends at the sheet's edge.
    regions << QRectF(480, 330, 120, 40);

    // What Qt shows of the scene, without selection frames.
    scene->clearSelection();
    QImage screen(600, 400, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        // A white 600 by 400 reference of the scene, rendered one to one, that the stored picture
        // must match.
        scene->render(&painter, QRectF(0, 0, 600, 400), QRectF(0, 0, 600, 400));
    }

    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    const QImage stored =
        doc->getImagePixmap(h.dialog->newImageId).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(stored.size(), screen.size());
    // Where the magenta line runs off the picture nothing is left of it.
    QVERIFY(stored.pixelColor(595, 350).magenta() > 200 || stored.pixelColor(595, 350).red() > 200);

    for (const QRectF &regionF : qAsConst(regions)) {
        // Regions reaching past the sheet are clipped to it before they are scanned.
        const QRect region = regionF.toAlignedRect().intersected(stored.rect());
        int differing = 0;
        int inked = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                const QColor a = screen.pixelColor(x, y);
                const QColor b = stored.pixelColor(x, y);
                // The inked count proves that the region really holds drawing, so a match of two
                // blank areas cannot pass.
                if (a.lightness() < 230)
                    ++inked;
                // A pixel differs when any channel is off by more than 80 between the screen and
                // the stored picture.
                if (qAbs(a.red() - b.red()) > 80 || qAbs(a.green() - b.green()) > 80 ||
                    qAbs(a.blue() - b.blue()) > 80)
                    ++differing;
            }
        }
        const int area = region.width() * region.height();
        QVERIFY2(inked > area / 50, qPrintable(QStringLiteral("nothing drawn in %1").arg(area)));
        // For a 160 by 145 region (area 23200), more than 464 pixels must be inked and fewer than
        // 696 may differ, which is under 3 %.
        QVERIFY2(differing * 100 < area * 3,
                 qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(area)));
    }
    // Stacking: the square's outline lies over the red marker.
    const QColor overlap = stored.pixelColor(100, 300);
    // (100, 300) lies on the green rectangle's left edge and inside the red square. Green winning
    // shows the later item was flattened on top.
    QVERIFY2(overlap.green() > overlap.red(), qPrintable(overlap.name()));
}

void TestSketchStore::refusedWriteKeepsDialogOpen_data()
{
    QTest::addColumn<int>("imageId");
    QTest::addColumn<QString>("trigger");
    // Each row adds an SQLite trigger that aborts one kind of write: the update of a stored
    // picture, the insert of a new picture, or the insert of the new photo row.
    QTest::newRow("stored photo") << 2 << "BEFORE UPDATE ON image";
    QTest::newRow("new sketch, picture") << -1 << "BEFORE INSERT ON image";
    QTest::newRow("new sketch, photo row") << -1 << "BEFORE INSERT ON entry_photo";
}

void TestSketchStore::refusedWriteKeepsDialogOpen()
{
    QFETCH(int, imageId);
    QFETCH(QString, trigger);
    // Taken before the trigger is created, so the comparison after the failed OK covers everything
    // it could have touched.
    const QStringList before = contents();
    const QByteArray picture = imageBytes(2);
    const int images = count(QStringLiteral("image"));
    QVERIFY(DocFixture::exec(
        QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));

    SketchHarness h(QSize(300, 200), imageId, doc.get(), 1, 2);
    drawLine(h, QPointF(20, 100), QPointF(280, 100));
    const QImage shown = h.dialog->workingPicture().toImage();
    if (imageId != -1)
        prompter->answer(QMessageBox::Ok);
    ok(h);

    // The failed write is shown once as a critical message.
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QVERIFY(h.dialog->isVisible());
    // The dialog is neither accepted nor closed: result 0 and still visible.
    QCOMPARE(h.dialog->result(), 0);
    QCOMPARE(h.dialog->newImageId, -1);
    // The drawing stays editable over the untouched picture, and nothing half-written remains.
    QCOMPARE(h.drawn().size(), 1);
    QCOMPARE(h.dialog->workingPicture().toImage(), shown);
    // Even in the photo-row case, where the picture insert went through first, no picture or row
    // is left behind.
    QCOMPARE(contents(), before);
    QCOMPARE(imageBytes(2), picture);
    QCOMPARE(count(QStringLiteral("image")), images);
    QVERIFY(!doc_modified);

    // Once the write goes through, the same OK stores the drawing.
    QVERIFY(DocFixture::exec(QStringLiteral("DROP TRIGGER refuse")));
    // Without the trigger the same dialog is confirmed again, and a stored photo asks once more.
    if (imageId != -1)
        prompter->answer(QMessageBox::Ok);
    ok(h);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    QVERIFY(doc_modified);
}

void TestSketchStore::sketchButtonSelectsNewSketch()
{
    // The entry widget runs the sketch editor through this static hook. It is cleared at the end
    // of the test.
    KQREntryWidget::sketchEditor = &KQRImageEditorWidget::runSketch;
    QSettings().setValue(QStringLiteral("sketch/width"), 640);
    QSettings().setValue(QStringLiteral("sketch/height"), 480);
    KQREntryWidget editor;
    // Opening the document fills the widget's models. Stepping through them selects report 2 by
    // its id.
    editor.slotDocumentOpened(doc.get());
    // Report 2 is a draft.
    for (int row = 0; row < doc->modelEntryAll()->rowCount(); ++row)
        if (doc->modelEntryAll()->data(row, QStringLiteral("id"), Qt::EditRole).toInt() == 2)
            editor.actionGoto(row);
    const int entryId = editor.currentEntryId();
    QCOMPARE(entryId, 2);
    // The sketch button for photos of type 3 is enabled on the draft.
    QVERIFY(editor.form.pushButtonSketch3->isEnabled());
    QSignalSpy shown(&editor, &KQREntryWidget::displayPhotos3);
    const int before = doc->modelEntryPhoto3(entryId)->rowCount();

    // Cancelled: nothing follows.
    bool seen = false;
    // Registered before the click, because the click blocks in the modal editor until the handler
    // closes it.
    onModalDialog<KQRImageEditorWidget>(this, [&](KQRImageEditorWidget *sketch) {
        seen = true;
        QCOMPARE(sketch->workingPicture().size(), QSize(640, 480));
        QCOMPARE(sketch->windowTitle(), QStringLiteral("Skizze erstellen"));
        sketch->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    });
    editor.form.pushButtonSketch3->click();
    QVERIFY(seen);
    // A cancelled sketch emits no displayPhotos3.
    QCOMPARE(shown.count(), 0);

    // A size of 0 or no number, as an imported settings file may hold, gives the smallest sketch.
    QSettings().setValue(QStringLiteral("sketch/width"), 0);
    QSettings().setValue(QStringLiteral("sketch/height"), QStringLiteral("abc"));
    seen = false;
    onModalDialog<KQRImageEditorWidget>(this, [&](KQRImageEditorWidget *sketch) {
        seen = true;
        // Width 0 and the non-number height both give a 100 by 100 sheet.
        QCOMPARE(sketch->workingPicture().size(), QSize(100, 100));
        sketch->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    });
    editor.form.pushButtonSketch3->click();
    QVERIFY(seen);
    // The valid 640 by 480 size is restored for the stored sketch that follows.
    QSettings().setValue(QStringLiteral("sketch/width"), 640);
    QSettings().setValue(QStringLiteral("sketch/height"), 480);

    // Drawn and stored: the photo window of obstructions opens on the new sketch.
    onModalDialog<KQRImageEditorWidget>(this, [&](KQRImageEditorWidget *sketch) {
        sketch->findChild<QToolButton *>(QStringLiteral("toolButtonEllipse"))->click();
        KQRImageEditorGraphicsView *view = sketch->view();
        for (const QPointF &p : {QPointF(100, 100), QPointF(300, 200)}) {
            // Scene points are mapped to viewport pixels, so the two clicks span the ellipse from
            // (100, 100) to (300, 200) in scene units.
            const QPoint at = view->mapFromScene(p);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        sketch->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click();
    });
    editor.form.pushButtonSketch3->click();
    QCOMPARE(shown.count(), 1);
    KQRSqlTableModel *photos = doc->modelEntryPhoto3(entryId);
    QCOMPARE(photos->rowCount(), before + 1);
    // The signal's first argument is the model row of the new photo. Its caption and picture are
    // then read through that row.
    const int row = shown.first().first().toInt();
    QVERIFY(row >= 0);
    QCOMPARE(photos->data(row, QStringLiteral("caption"), Qt::EditRole).toString(),
             QStringLiteral("Zeichnung"));
    const int imageId = photos->data(row, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    // The stored sketch keeps the size from the settings.
    QCOMPARE(doc->getImagePixmap(imageId).size(), QSize(640, 480));
    KQREntryWidget::sketchEditor = nullptr;
}

QTEST_MAIN(TestSketchStore)
#include "tst_sketchstore.moc"
