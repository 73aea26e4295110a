/*
 * Checks end to end that a line drawn in the image editor, opened from the photo manager window,
 * reaches the window's preview, the stored thumbnail and the document's modified flag. It also
 * checks that a picture shown by a locked report stays undrawn. initTestCase builds a fresh
 * document with two white 600 × 400 pictures, ids 1 and 2, plus report data from ReportFixture;
 * cleanupTestCase discards it. Because the editor runs modally, the slot schedules the drawing in
 * a zero-delay timer, which fires inside the editor's event loop after the editor button is
 * clicked.
 */
#include "../images/reportfixture.h"

#include "document/documenthost.h"
#include "photos/editor/kqrimageeditorgraphicsview.h"
#include "photos/editor/kqrimageeditorwidget.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QGraphicsLineItem>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using DocFixture::value;
namespace Marker = KQRMarkerShapes;

// A photo opened from its photo window, a line drawn with the mouse, OK: the window's preview
// and the stored thumbnail show the line. Runs offscreen and once more in a real X server.
class TestSketchWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lineDrawnFromPhotoWindow();

private:
    // Held across slots, so the document and scripted prompter outlive the single test slot.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
};

void TestSketchWindow::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // Created before the document, so every message box during the run is scripted.
    prompter = std::make_unique<ScriptedPrompter>();
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    // createImage must hand out ids 1 and 2 in order; the slot relies on picture 2.
    for (int id = 1; id <= 2; ++id)
        QCOMPARE(doc->createImage(QPixmap::fromImage(image)), id);
    QVERIFY(ReportFixture::build(*doc));
    // Cleared after setup, so the check at the end sees only the edit made by the slot.
    doc_modified = false;
}

void TestSketchWindow::cleanupTestCase()
{
    // The document data is discarded before the object is released.
    DocFixture::discard(*doc);
    doc.reset();
}

void TestSketchWindow::lineDrawnFromPhotoWindow()
{
    // Report 2's progress photo shows picture 2.
    KQRImageManagerWidget window(1);
    window.resize(1200, 700);
    window.slotDocumentOpened(doc.get());
    window.setModel(1, 2);
    window.setSelectedRow(0);
    window.show();
    // The long timeout covers the run in a real X server.
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    // Polls until the window has loaded picture 2 into its preview.
    QTRY_COMPARE(window.previewImage(), 2);
    QVERIFY(window.editorButton()->isEnabled());

    bool drawn = false;
    // The timer fires at the first event loop turn, which is inside the modal editor started by
    // the click below. A failing QVERIFY here only leaves the lambda, so drawn stays false and the
    // check after the click fails.
    QTimer::singleShot(0, this, [&] {
        auto *editor = qobject_cast<KQRImageEditorWidget *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor, 60000));
        QCOMPARE(editor->workingPicture().size(), QSize(600, 400));
        editor->findChild<QToolButton *>(QStringLiteral("toolButtonLine"))->click();
        KQRImageEditorGraphicsView *view = editor->view();
        QCOMPARE(view->markerType(), int(Marker::Line));
        // Scene points (100, 200) and (500, 200) give a horizontal line through the middle of the
        // 600 × 400 picture.
        const QPoint from = view->mapFromScene(QPointF(100, 200));
        const QPoint to = view->mapFromScene(QPointF(500, 200));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Between the two clicks, a plain move with no button lets the line tool follow the
        // pointer to the end point.
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(editor->scene()->items().size(), 2);
        // Queued for the single question the editor asks on OK, counted after the editor closes.
        prompter->answer(QMessageBox::Ok);
        // OK closes the editor, which ends its event loop so the button click below returns.
        editor->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click();
        drawn = true;
    });
    window.editorButton()->click();
    QVERIFY(drawn);
    QCOMPARE(prompter->count(Prompter::Question), 1);

    // The preview was read again from the document.
    QCOMPARE(window.previewImage(), 2);
    const QImage preview = window.previewPixmap().toImage();
    // (300, 200) is the line's middle: a reddish pixel there, and a white one 50 px above, show
    // the preview was redrawn.
    const QColor onLine = preview.pixelColor(300, 200);
    QVERIFY2(onLine.red() > 200 && onLine.green() < 90, qPrintable(onLine.name()));
    QVERIFY(preview.pixelColor(300, 150).lightness() > 240);
    QVERIFY(window.editorButton()->isEnabled());

    const QImage thumbnail = doc->getImageThumbnailPixmap(2).toImage();
    // 240 × 160 is 600 × 400 scaled by 0.4, so the line at y 200 lands at y 80 and x 300 at x 120.
    QCOMPARE(thumbnail.size(), QSize(240, 160));
    const QColor thumbLine = thumbnail.pixelColor(120, 80);
    QVERIFY2(thumbLine.red() > thumbLine.green() + 60, qPrintable(thumbLine.name()));
    QVERIFY(thumbnail.pixelColor(120, 40).lightness() > 240);
    QVERIFY(doc_modified);

    // The locked report 1 showed the same picture (photo 63): it still shows it undrawn.
    const int kept =
        DocFixture::value(QStringLiteral("SELECT photo_image_id FROM entry_photo WHERE id = 63")).toInt();
    // The locked report must refer to another picture id; its pixel on the line's path is still
    // white.
    QVERIFY(kept > 0 && kept != 2);
    const QImage locked = doc->getImagePixmap(kept).toImage();
    QCOMPARE(locked.size(), QSize(600, 400));
    QVERIFY(locked.pixelColor(300, 200).lightness() > 240);
}

QTEST_MAIN(TestSketchWindow)
#include "tst_sketchwindow.moc"
