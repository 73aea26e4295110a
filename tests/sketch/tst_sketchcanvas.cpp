/*
 * Exercises the sketch editor's canvas as a user would: each test builds a SketchHarness, arms a
 * tool, sends clicks, pointer moves and keys to the viewport, then checks the items in the scene,
 * the tool and rubberband state, and the prompts recorded by the scripted prompter. The prompter
 * and test environment are made once and shared by all tests; the prompter is cleared before each
 * test, so its log and counts cover only that test. Answers to questions are queued with answer()
 * before the action that asks. Modal text-editor dialogs are handled by callbacks registered with
 * onModalDialog before the action that opens them.
 */
#include "../app/modaldriver.h"
#include "sketchharness.h"

#include "photos/editor/kqrgraphicstextitem.h"
#include "photos/editor/kqrtexteditor.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

using View = KQRImageEditorGraphicsView;
using Scene = KQRImageEditorGraphicsScene;
namespace Marker = KQRMarkerShapes;

// The drawing canvas of the photo and sketch editor, driven by mouse and keys through the view.
class TestSketchCanvas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void scaleUnit_data();
    void scaleUnit();
    void twoClickGeometry_data();
    void twoClickGeometry();
    void polylineFinishing_data();
    void polylineFinishing();
    void freehandFollowsPointer();
    void keypadEnterFinishesNothing();
    void unfinishedShapeDropped_data();
    void unfinishedShapeDropped();
    void textToolNeedsConfirmedText();
    void editingTextByDoubleClick();
    void textButtonPlacesTypedText();
    void escapeCancelAndClose();
    void cancelAsksForLineBeingDrawn();
    void escapeClosesOpenBoxFirst();
    void editingSelectedItems();

private:
    // Both are created in initTestCase and kept for every test; the prompter records each prompt's
    // kind, title and text and replies with the answers queued beforehand.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
};

void TestSketchCanvas::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestSketchCanvas::init()
{
    // Clearing here lets each test compare counts and the log starting from an empty state.
    prompter->clear();
}

// The expected factor is the longer picture side divided by 600; for example, portrait 750x1200
// gives 1200/600 = 2. The line width is five times the factor, truncated: 1000x750 gives 8.33, so
// 8. A longer side below 120 gives a factor under 0.2 and width 0.
void TestSketchCanvas::scaleUnit_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("lineWidth");
    QTest::newRow("110x80, below 120") << QSize(110, 80) << 110 / 600.0 << 0;
    QTest::newRow("119 high") << QSize(50, 119) << 119 / 600.0 << 0;
    QTest::newRow("120x90") << QSize(120, 90) << 0.2 << 1;
    QTest::newRow("600x400") << QSize(600, 400) << 1.0 << 5;
    QTest::newRow("800x600 sketch") << QSize(800, 600) << 800 / 600.0 << 6;
    QTest::newRow("1000x750 photo") << QSize(1000, 750) << 1000 / 600.0 << 8;
    QTest::newRow("portrait 750x1200") << QSize(750, 1200) << 2.0 << 10;
    QTest::newRow("3000x2000") << QSize(3000, 2000) << 5.0 << 25;
}

void TestSketchCanvas::scaleUnit()
{
    QFETCH(QSize, size);
    QFETCH(double, factor);
    QFETCH(int, lineWidth);
    SketchHarness h(size);
    QCOMPARE(h.scene()->defaultMarkerScaleFactor(), factor);
    QCOMPARE(h.scene()->markerLineWidth(), lineWidth);
    // The border width is 3.0 in every row, independent of the picture size.
    QCOMPARE(h.scene()->markerBorderWidth(), 3.0);
    QCOMPARE(h.view()->sceneRect(), QRectF(QPointF(0, 0), QSizeF(size)));

    // A width below 1 is never stored.
    h.dialog->setLineWidth(0);
    QCOMPARE(h.scene()->markerLineWidth(), 1);
    h.dialog->setLineWidth(-3);
    QCOMPARE(h.scene()->markerLineWidth(), 1);
}

// The geometry column is a QVariant so that lines and rectangles share one column; the item's
// geometry is wrapped the same way before comparing.
void TestSketchCanvas::twoClickGeometry_data()
{
    QTest::addColumn<int>("markerType");
    QTest::addColumn<int>("armed");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QVariant>("geometry");

    const QPointF s(100, 100);
    QTest::newRow("line") << int(Marker::Line) << int(Scene::LineArmed) << QPointF(250, 180)
                          << QVariant(QLineF(s, QPointF(250, 180)));
    QTest::newRow("line of length 0")
        << int(Marker::Line) << int(Scene::LineArmed) << s << QVariant(QLineF(s, s));
    // Corners (100,100) and (50,130) are normalised to left 50, top 100, width 50, height 30.
    QTest::newRow("rectangle down left") << int(Marker::Rect) << int(Scene::RectArmed) << QPointF(50, 130)
                                         << QVariant(QRectF(50, 100, 50, 30));
    // The side is the larger of |dx| and |dy|, laid off from the start towards the end point:
    // (40,90) gives dx 60 and dy 10, so a 60 square from (40,40). In the next row, (110,130) gives
    // side 30.
    QTest::newRow("square up left") << int(Marker::Square) << int(Scene::SquareArmed) << QPointF(40, 90)
                                    << QVariant(QRectF(40, 40, 60, 60));
    QTest::newRow("square down right") << int(Marker::Square) << int(Scene::SquareArmed) << QPointF(110, 130)
                                       << QVariant(QRectF(100, 100, 30, 30));
    // The first click is the centre and the distance to the second is the radius: offset (3,4)
    // gives 5, so the box (95,95,10,10).
    QTest::newRow("circle") << int(Marker::Circle) << int(Scene::CircleArmed) << QPointF(103, 104)
                            << QVariant(QRectF(95, 95, 10, 10));
    QTest::newRow("circle of radius 0")
        << int(Marker::Circle) << int(Scene::CircleArmed) << s << QVariant(QRectF(100, 100, 0, 0));
    QTest::newRow("ellipse") << int(Marker::Ellipse) << int(Scene::EllipseArmed) << QPointF(50, 130)
                             << QVariant(QRectF(50, 100, 50, 30));
}

void TestSketchCanvas::twoClickGeometry()
{
    QFETCH(int, markerType);
    QFETCH(int, armed);
    QFETCH(QPointF, end);
    QFETCH(QVariant, geometry);

    SketchHarness h;
    h.scene()->setMarkerColor(Qt::blue);
    h.scene()->setMarkerLineWidth(7);
    h.arm(markerType, armed);
    h.click(QPointF(100, 100));
    // After the first click the type is the next enum value, the drawing state of the same tool,
    // and the rubberband shape is already the one drawn item.
    QCOMPARE(h.scene()->rubberbandingType(), armed + 1);
    QCOMPARE(h.drawn().size(), 1);

    // The shape follows the pointer between the two clicks; style changes meanwhile don't touch it.
    h.move(QPointF(300, 300));
    QCOMPARE(h.scene()->getRubberbandingEndPnt(), QPointF(300, 300));
    // The final pen is still expected blue, so the colour is taken when the shape starts and not
    // when it ends.
    h.scene()->setMarkerColor(Qt::green);
    h.move(end);
    h.click(end);

    QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::RubberbandNone));
    // All rubberband pointers are cleared, so the scene no longer tracks the finished item.
    QVERIFY(!h.scene()->rubberbandingLineItem() && !h.scene()->rubberbandingRectItem() &&
            !h.scene()->rubberbandingEllipseItem());
    const QList<QGraphicsItem *> drawn = h.drawn();
    QCOMPARE(drawn.size(), 1);
    QGraphicsItem *item = drawn.first();
    QVERIFY(item->isSelected());
    // With the origin at the centre, later rotation and scaling act about the shape's middle.
    QCOMPARE(item->transformOriginPoint(), item->boundingRect().center());
    QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);

    // Pens are checked per item kind: rectangles get mitred corners, and ellipses get no brush, so
    // only their outline is drawn.
    QPen pen;
    if (auto *line = dynamic_cast<QGraphicsLineItem *>(item)) {
        QCOMPARE(QVariant(line->line()), geometry);
        pen = line->pen();
    } else if (auto *rect = dynamic_cast<QGraphicsRectItem *>(item)) {
        QCOMPARE(QVariant(rect->rect()), geometry);
        pen = rect->pen();
        QCOMPARE(pen.joinStyle(), Qt::MiterJoin);
    } else if (auto *ellipse = dynamic_cast<QGraphicsEllipseItem *>(item)) {
        QCOMPARE(QVariant(ellipse->rect()), geometry);
        pen = ellipse->pen();
        QCOMPARE(ellipse->brush().style(), Qt::NoBrush);
    } else {
        QFAIL("unexpected item");
    }
    QCOMPARE(pen.color(), QColor(Qt::blue));
    QCOMPARE(pen.width(), 7);
    QCOMPARE(pen.capStyle(), Qt::SquareCap);

    // The tool is used once: the next click only selects.
    h.click(QPointF(400, 300));
    QCOMPARE(h.drawn().size(), 1);
}

void TestSketchCanvas::polylineFinishing_data()
{
    // corners lists the expected path elements. A Ctrl click adds its point as a last corner; a
    // right click and Return finish without adding (300,300).
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QList<QPointF>>("corners");
    const QList<QPointF> three{{10, 10}, {200, 10}, {200, 150}};
    QTest::newRow("right click") << "right" << three;
    QTest::newRow("ctrl click adds the last corner") << "ctrl" << (three + QList<QPointF>{{300, 300}});
    QTest::newRow("Return") << "return" << three;
    // Finishing right after the first click still leaves a path, with a single element.
    QTest::newRow("right click after the first") << "right-first" << QList<QPointF>{{10, 10}};
    QTest::newRow("Return after the first") << "return-first" << QList<QPointF>{{10, 10}};
}

void TestSketchCanvas::polylineFinishing()
{
    QFETCH(QString, finish);
    QFETCH(QList<QPointF>, corners);

    SketchHarness h;
    h.arm(Marker::Polygon, Scene::PolylineArmed);
    const QList<QPointF> clicks = finish.endsWith(QLatin1String("first"))
                                      ? QList<QPointF>{{10, 10}}
                                      : QList<QPointF>{{10, 10}, {200, 10}, {200, 150}};
    for (const QPointF &p : clicks)
        h.click(p);
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::PolylineDrawing));
    // The guide line runs from the last corner to the pointer and follows moves without a button.
    h.move(QPointF(250, 250));
    QVERIFY(h.scene()->rubberbandingLineItem());
    QCOMPARE(h.scene()->rubberbandingLineItem()->line(), QLineF(clicks.last(), QPointF(250, 250)));

    if (finish.startsWith(QLatin1String("right")))
        h.click(QPointF(300, 300), Qt::RightButton);
    else if (finish == QLatin1String("ctrl"))
        h.click(QPointF(300, 300), Qt::LeftButton, Qt::ControlModifier);
    else
        h.key(Qt::Key_Return);

    QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::RubberbandNone));
    // The guide line is gone in every way of finishing.
    QVERIFY(h.drawnOf<QGraphicsLineItem>().isEmpty());
    QVERIFY(!h.scene()->rubberbandingLineItem());
    const QList<QGraphicsPathItem *> paths = h.drawnOf<QGraphicsPathItem>();
    QCOMPARE(paths.size(), 1);
    QVERIFY(paths.first()->isSelected());
    const QPainterPath path = paths.first()->path();
    QList<QPointF> points;
    // The element points are compared in order, so the path holds exactly the clicked corners and
    // no closing element.
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i));
    QCOMPARE(points, corners);
    QCOMPARE(paths.first()->pen().joinStyle(), Qt::MiterJoin);
}

// The first click starts the stroke, each move adds a point, and the second click ends it: 1 + 3 +
// 1 = 5 elements, joined with bevels rather than the polyline's mitres.
void TestSketchCanvas::freehandFollowsPointer()
{
    SketchHarness h;
    h.arm(Marker::Freehand, Scene::FreehandArmed);
    h.click(QPointF(20, 20));
    for (const QPointF &p : {QPointF(30, 25), QPointF(45, 40), QPointF(60, 42)})
        h.move(p);
    h.click(QPointF(80, 50));
    const QList<QGraphicsPathItem *> paths = h.drawnOf<QGraphicsPathItem>();
    QCOMPARE(paths.size(), 1);
    // One segment per movement and one to the finishing click, without smoothing.
    QCOMPARE(paths.first()->path().elementCount(), 5);
    QCOMPARE(QPointF(paths.first()->path().elementAt(0)), QPointF(20, 20));
    QCOMPARE(QPointF(paths.first()->path().elementAt(4)), QPointF(80, 50));
    QCOMPARE(paths.first()->pen().joinStyle(), Qt::BevelJoin);
    QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
}

// Keypad Enter neither finishes a polyline nor accepts the dialog; a result of 0 means not yet
// accepted.
void TestSketchCanvas::keypadEnterFinishesNothing()
{
    SketchHarness h;
    h.arm(Marker::Polygon, Scene::PolylineArmed);
    h.click(QPointF(10, 10));
    h.click(QPointF(100, 10));
    h.key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::PolylineDrawing));
    QVERIFY(h.scene()->rubberbandingLineItem());
    QVERIFY(h.dialog->isVisible());
    QCOMPARE(h.dialog->result(), 0);

    // Return on its own does not press OK either when nothing is drawn.
    h.key(Qt::Key_Return);
    // Return finishes the two-corner polyline; the further Return and keypad Enter find nothing
    // armed and must not close the dialog.
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::RubberbandNone));
    h.key(Qt::Key_Return);
    h.key(Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(h.dialog->isVisible());

    h.arm(Marker::Freehand, Scene::FreehandArmed);
    h.click(QPointF(10, 10));
    h.move(QPointF(20, 20));
    h.key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::FreehandDrawing));
    h.key(Qt::Key_Return);
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::RubberbandNone));
    // The finished polyline from the first half and the freehand stroke.
    QCOMPARE(h.drawnOf<QGraphicsPathItem>().size(), 2);
}

// Each row names the tool left unfinished and whether it ends by Escape or by choosing the
// rectangle tool.
void TestSketchCanvas::unfinishedShapeDropped_data()
{
    QTest::addColumn<int>("markerType");
    QTest::addColumn<int>("armed");
    QTest::addColumn<bool>("escape");
    QTest::newRow("line, Escape") << int(Marker::Line) << int(Scene::LineArmed) << true;
    QTest::newRow("polyline, Escape") << int(Marker::Polygon) << int(Scene::PolylineArmed) << true;
    QTest::newRow("ellipse, another tool") << int(Marker::Ellipse) << int(Scene::EllipseArmed) << false;
    QTest::newRow("polyline, another tool") << int(Marker::Polygon) << int(Scene::PolylineArmed) << false;
    QTest::newRow("freehand, another tool") << int(Marker::Freehand) << int(Scene::FreehandArmed) << false;
}

void TestSketchCanvas::unfinishedShapeDropped()
{
    QFETCH(int, markerType);
    QFETCH(int, armed);
    QFETCH(bool, escape);

    SketchHarness h;
    // A finished line stays whatever happens to the next shape.
    h.arm(Marker::Line, Scene::LineArmed);
    h.click(QPointF(5, 5));
    h.click(QPointF(50, 5));

    h.arm(markerType, armed);
    h.click(QPointF(100, 100));
    h.move(QPointF(150, 120));
    // A polyline needs a second click to get a corner, so that its shape in progress exists.
    if (markerType == Marker::Polygon)
        h.click(QPointF(150, 120));
    h.move(QPointF(200, 200));
    QCOMPARE(h.scene()->rubberbandingType(), armed + 1);
    // At least the finished line and the item of the shape in progress.
    QVERIFY(h.drawn().size() >= 2);

    if (escape) {
        h.key(Qt::Key_Escape);
        // Escape with a tool armed only disarms; the dialog stays.
        QVERIFY(h.dialog->isVisible());
        QVERIFY(prompter->log().isEmpty());
    } else {
        // Choosing another tool drops the shape in progress and arms the new tool at once.
        h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonRect"))->click();
        QCOMPARE(h.view()->markerType(), int(Marker::Rect));
        QCOMPARE(h.scene()->rubberbandingType(), int(Scene::RectArmed));
    }
    // Only the line drawn first is left, unchanged.
    QCOMPARE(h.drawn().size(), 1);
    QCOMPARE(h.drawnOf<QGraphicsLineItem>().first()->line(), QLineF(5, 5, 50, 5));
    QVERIFY(!h.scene()->rubberbandingPathItem() && !h.scene()->rubberbandingLineItem() &&
            !h.scene()->rubberbandingEllipseItem() && !h.scene()->rubberbandingRectItem());
    // Only Escape disarms; after a tool change the rectangle tool stays armed, as checked above.
    if (escape) {
        QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
        QCOMPARE(h.scene()->rubberbandingType(), int(Scene::RubberbandNone));
    }
}

void TestSketchCanvas::textToolNeedsConfirmedText()
{
    SketchHarness h;
    h.scene()->setTextColor(Qt::darkGreen);
    h.scene()->setFontFamily(QStringLiteral("Arial"));
    h.scene()->setFontSize(16);
    h.scene()->setTextBold(true);

    // Armed without a confirmed text, and with an empty one: nothing, the tool stays armed.
    h.view()->setMarkerType(Marker::Text);
    h.click(QPointF(200, 150));
    QVERIFY(h.drawn().isEmpty());
    QCOMPARE(h.view()->markerType(), int(Marker::Text));
    QTextDocument empty;
    h.scene()->cloneActualTextDocument(&empty);
    h.click(QPointF(200, 150));
    QVERIFY(h.drawn().isEmpty());
    QCOMPARE(h.view()->markerType(), int(Marker::Text));

    QTextDocument confirmed;
    confirmed.setPlainText(QStringLiteral("Riss"));
    h.scene()->cloneActualTextDocument(&confirmed);
    // Changing the document after cloning does not reach the placed item, so the scene keeps its
    // own copy.
    confirmed.setPlainText(QStringLiteral("changed afterwards"));
    h.click(QPointF(200, 150));
    const QList<KQRGraphicsTextItem *> texts = h.drawnOf<KQRGraphicsTextItem>();
    QCOMPARE(texts.size(), 1);
    KQRGraphicsTextItem *text = texts.first();
    QCOMPARE(text->document()->toPlainText(), QStringLiteral("Riss"));
    QVERIFY(text->isSelected());
    QVERIFY(!text->isSymbol());
    QCOMPARE(text->color(), QColor(Qt::darkGreen));
    QVERIFY(text->bold());
    QCOMPARE(text->fontSize(), 16);
    // The text is centred on the clicked point.
    QCOMPARE(text->mapToScene(text->boundingRect().center()), QPointF(200, 150));
    QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
    // Placing consumes the confirmed text, so another placement needs a new one.
    QVERIFY(!h.scene()->getActualTextDocument());

    // The own symbol is placed the same way but cannot be edited.
    QTextDocument symbol;
    symbol.setPlainText(QStringLiteral("X"));
    h.scene()->cloneActualTextDocument(&symbol);
    h.view()->setMarkerType(Marker::OwnSymbol);
    h.click(QPointF(400, 300));
    QCOMPARE(h.drawnOf<KQRGraphicsTextItem>().size(), 2);
    QVERIFY(h.drawnOf<KQRGraphicsTextItem>().last()->isSymbol());
    // Editing a symbol leaves its text as "X".
    h.drawnOf<KQRGraphicsTextItem>().last()->editText();
    QCOMPARE(h.drawnOf<KQRGraphicsTextItem>().last()->document()->toPlainText(), QStringLiteral("X"));
}

void TestSketchCanvas::editingTextByDoubleClick()
{
    SketchHarness h;
    QTextDocument typed;
    typed.setPlainText(QStringLiteral("Riss"));
    h.scene()->cloneActualTextDocument(&typed);
    h.scene()->setTextColor(Qt::blue);
    h.scene()->setFontFamily(QStringLiteral("Arial"));
    h.scene()->setFontSize(16);
    h.view()->setMarkerType(Marker::Text);
    h.click(QPointF(300, 200));
    KQRGraphicsTextItem *text = h.drawnOf<KQRGraphicsTextItem>().first();

    // Cancelled: the style the dialog reported meanwhile is taken back.
    bool opened = false;
    // The callback runs when the editor is shown modally; it must be registered before the
    // double-click, because the modal dialog blocks until it is closed.
    onModalDialog<KQRTextEditor>(this, [&](KQRTextEditor *dialog) {
        opened = true;
        QCOMPARE(dialog->mode(), int(KQRTextEditor::EditText));
        QCOMPARE(dialog->getTextEdit()->toPlainText(), QStringLiteral("Riss"));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonTextBold"))->click();
        // The bold button takes effect on the item while the editor is still open.
        QVERIFY(text->bold());
        dialog->reject();
    });
    QTest::mouseDClick(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, h.toViewport(QPointF(300, 200)));
    QVERIFY(opened);
    // Rejecting takes back the bold set in the editor, while colour and text keep their earlier
    // values.
    QVERIFY(!text->bold());
    QCOMPARE(text->color(), QColor(Qt::blue));
    QCOMPARE(text->document()->toPlainText(), QStringLiteral("Riss"));

    // Confirmed: the new text replaces the old one in place.
    onModalDialog<KQRTextEditor>(this, [&](KQRTextEditor *dialog) {
        dialog->getTextEdit()->setPlainText(QStringLiteral("Riss in der Wand"));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click();
    });
    // editText opens the same editor directly, without a double-click.
    text->editText();
    QCOMPARE(text->document()->toPlainText(), QStringLiteral("Riss in der Wand"));
    // After OK the item is deselected and the scene holds no pending text.
    QVERIFY(!text->isSelected());
    QVERIFY(!h.scene()->getActualTextDocument());
}

void TestSketchCanvas::textButtonPlacesTypedText()
{
    // 1200x800 gives the scale factor 2 (1200/600).
    SketchHarness h(QSize(1200, 800));
    QToolButton *button = h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonText"));

    // Cancelled: no tool, and a click places nothing.
    onModalDialog<KQRTextEditor>(this, [](KQRTextEditor *dialog) {
        dialog->getTextEdit()->setPlainText(QStringLiteral("verworfen"));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    });
    // The button opens the editor in entry mode; Cancel leaves no tool armed.
    button->click();
    QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
    h.click(QPointF(300, 300));
    QVERIFY(h.drawn().isEmpty());

    onModalDialog<KQRTextEditor>(this, [](KQRTextEditor *dialog) {
        QCOMPARE(dialog->mode(), int(KQRTextEditor::EnterText));
        dialog->getTextEdit()->setPlainText(QStringLiteral("Hallo"));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click();
    });
    // OK arms the text tool with the typed text ready to place.
    button->click();
    QCOMPARE(h.view()->markerType(), int(Marker::Text));
    h.click(QPointF(300, 300));
    const QList<KQRGraphicsTextItem *> texts = h.drawnOf<KQRGraphicsTextItem>();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first()->document()->toPlainText(), QStringLiteral("Hallo"));
    // No style was set, so black and Arial are the defaults.
    QCOMPARE(texts.first()->color(), QColor(Qt::black));
    QCOMPARE(texts.first()->fontFamily(), QStringLiteral("Arial"));
    // 16 at the scale factor 2, in pixels of the picture whatever the screen's resolution.
    QTextCursor cursor(texts.first()->document());
    // The format is read at position 3, which gives the format of the third character; 16 times
    // factor 2 is 32 pixels.
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().font().pixelSize(), 32);
}

void TestSketchCanvas::escapeCancelAndClose()
{
    {
        // Nothing drawn: Cancel closes at once.
        SketchHarness h;
        h.dialog->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
        QCOMPARE(h.dialog->result(), int(QDialog::Rejected));
        QVERIFY(prompter->log().isEmpty());
    }
    {
        // A turned picture alone is no drawing to lose.
        SketchHarness h;
        // Turning right swaps the sides: 600x400 becomes 400x600.
        h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonImageRotateRight"))->click();
        QVERIFY(h.dialog->isPictureRotated());
        QCOMPARE(h.dialog->workingPicture().size(), QSize(400, 600));
        h.key(Qt::Key_Escape);
        QCOMPARE(h.dialog->result(), int(QDialog::Rejected));
        QVERIFY(prompter->log().isEmpty());
    }
    SketchHarness h;
    h.arm(Marker::Line, Scene::LineArmed);
    h.click(QPointF(10, 10));
    h.click(QPointF(90, 10));

    // Escape, Cancel and the close box ask before a drawing is thrown away; Abort keeps it.
    const QString question = QStringLiteral("Sollen die Änderungen verworfen werden?");
    // Each Abort is queued before the action that asks; refused, the dialog stays and close()
    // returns false.
    prompter->answer(QMessageBox::Abort);
    h.key(Qt::Key_Escape);
    prompter->answer(QMessageBox::Abort);
    h.dialog->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    prompter->answer(QMessageBox::Abort);
    QVERIFY(!h.dialog->close());
    // Escape, Cancel and the close box each asked once, all with the same title and question.
    QCOMPARE(prompter->count(Prompter::Question), 3);
    for (const ScriptedPrompter::Entry &entry : prompter->log()) {
        QCOMPARE(entry.title, QStringLiteral("Änderungen verwerfen"));
        QCOMPARE(entry.text, question);
    }
    QVERIFY(h.dialog->isVisible());
    QCOMPARE(h.drawn().size(), 1);

    // With Ok confirmed, Escape closes the dialog as rejected.
    prompter->answer(QMessageBox::Ok);
    h.key(Qt::Key_Escape);
    QVERIFY(!h.dialog->isVisible());
    QCOMPARE(h.dialog->result(), int(QDialog::Rejected));
}

void TestSketchCanvas::cancelAsksForLineBeingDrawn()
{
    // A polyline of several corners, not yet finished with Return, is a drawing: Cancel and the
    // close box ask before throwing it away, and Abort keeps it.
    SketchHarness h;
    h.arm(Marker::Polygon, Scene::PolylineArmed);
    h.click(QPointF(20, 100));
    h.click(QPointF(150, 100));
    h.click(QPointF(280, 150));
    // Three clicks leave the polyline in progress, with no Return yet.
    QCOMPARE(h.scene()->rubberbandingType(), int(Scene::PolylineDrawing));

    prompter->answer(QMessageBox::Abort);
    h.dialog->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    QCOMPARE(prompter->count(Prompter::Question), 1);
    QVERIFY(h.dialog->isVisible());
    const QList<QGraphicsPathItem *> paths = h.drawnOf<QGraphicsPathItem>();
    QCOMPARE(paths.size(), 1);
    // The path of the polyline in progress is the only drawn item, with one element per click.
    QCOMPARE(h.drawn().size(), 1);
    QCOMPARE(paths.first()->path().elementCount(), 3);

    prompter->answer(QMessageBox::Ok);
    // After Ok, close() succeeds and the question count rises to 2.
    QVERIFY(h.dialog->close());
    QCOMPARE(prompter->count(Prompter::Question), 2);
    QCOMPARE(h.dialog->result(), int(QDialog::Rejected));

    // Only a start point, nothing drawn yet: Cancel closes at once.
    SketchHarness once;
    once.arm(Marker::Polygon, Scene::PolylineArmed);
    once.click(QPointF(20, 100));
    once.dialog->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    QCOMPARE(once.dialog->result(), int(QDialog::Rejected));
    // A lone start point draws nothing, so no further question is asked.
    QCOMPARE(prompter->count(Prompter::Question), 2);
}

void TestSketchCanvas::escapeClosesOpenBoxFirst()
{
    SketchHarness h;
    h.arm(Marker::Line, Scene::LineArmed);
    h.click(QPointF(10, 10));
    h.click(QPointF(90, 10));
    // The button opens its palette box, which Escape should close before anything else.
    h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonArrow3"))->click();
    QWidget *box = h.dialog->toolPalette()->box(KQRImageEditorPalette::BoxArrow3);
    QVERIFY(box->isVisible());
    h.key(Qt::Key_Escape);
    // Escape only hides the box: the dialog stays, no question is asked and the line is kept.
    QVERIFY(!box->isVisible());
    QVERIFY(h.dialog->isVisible());
    QVERIFY(prompter->log().isEmpty());
    QCOMPARE(h.drawn().size(), 1);
}

void TestSketchCanvas::editingSelectedItems()
{
    SketchHarness h;
    KQRImageEditorGraphicsScene *scene = h.scene();
    // Items are added straight to the scene, not through the tools: a filled polygon with a white
    // border of width 3, the same polygon with a hairline pen, and an unfilled circle.
    auto *arrow = scene->addPolygon(QPolygonF({{0, 0}, {20, 10}, {0, 20}}), QPen(QBrush(Qt::white), 3),
                                    QBrush(Qt::red));
    auto *hairline =
        scene->addPolygon(QPolygonF({{0, 0}, {20, 10}, {0, 20}}), QPen(QBrush(Qt::red), 0), QBrush(Qt::red));
    auto *circle = scene->addEllipse(QRectF(100, 100, 40, 40), QPen(QBrush(Qt::red), 5));
    QTextDocument typed;
    typed.setPlainText(QStringLiteral("Text"));
    scene->cloneActualTextDocument(&typed);
    h.view()->setMarkerType(Marker::Text);
    h.click(QPointF(300, 300));
    KQRGraphicsTextItem *text = h.drawnOf<KQRGraphicsTextItem>().first();
    // Each item gets the flags, centred transform origin and selection that finished shapes
    // receive.
    for (QGraphicsItem *item : QList<QGraphicsItem *>{arrow, hairline, circle, text}) {
        item->setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
        item->setTransformOriginPoint(item->boundingRect().center());
        item->setSelected(true);
    }

    // Colour: fills and outlines by kind; a white border stays white.
    h.dialog->recolorSelected(Qt::blue);
    QCOMPARE(scene->markerColor(), QColor(Qt::blue));
    QCOMPARE(arrow->brush().color(), QColor(Qt::blue));
    // A filled shape takes the colour in its brush, while its white border stays white.
    QCOMPARE(arrow->pen().color(), QColor(Qt::white));
    // A border that is not white takes the new colour, even on a filled polygon.
    QCOMPARE(hairline->pen().color(), QColor(Qt::blue));
    QCOMPARE(circle->pen().color(), QColor(Qt::blue));
    QCOMPARE(text->color(), QColor(Qt::blue));
    QTextCursor cursor(text->document());
    cursor.setPosition(2);
    // The text's character format changes too, not only the item's colour.
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::blue));

    // Width: only unfilled shapes take it.
    h.dialog->setLineWidth(9);
    QCOMPARE(circle->pen().width(), 9);
    // The filled arrow keeps its border width of 3.
    QCOMPARE(arrow->pen().widthF(), 3.0);

    // Scaling round trip: an ellipse keeps 0.99 of its size about its centre, other items 1.00001.
    const QPointF centre = circle->mapToScene(circle->rect().center());
    h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonUpscale"))->click();
    h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonDownscale"))->click();
    // The ellipse's rectangle itself is resized, 40 to 39.6, with its centre kept in the scene.
    QVERIFY(qAbs(circle->rect().width() - 40 * 0.99) < 1e-9);
    QVERIFY((circle->mapToScene(circle->rect().center()) - centre).manhattanLength() < 1e-9);
    // Other items use the scale property: 1.1 up, then 0.9091 down, giving 1.00001.
    QVERIFY(qAbs(arrow->scale() - 1.1 * 0.9091) < 1e-12);

    // Eight turns to the right make 120 degrees; the picture never turns.
    for (int i = 0; i < 8; ++i)
        h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonRotateRight"))->click();
    QCOMPARE(arrow->rotation(), 120.0);
    QCOMPARE(h.dialog->pictureGraphicsItem()->rotation(), 0.0);

    // Delete takes the selection, never the picture; with nothing selected the buttons only tell.
    h.dialog->pictureGraphicsItem()->setFlag(QGraphicsItem::ItemIsSelectable);
    h.dialog->pictureGraphicsItem()->setSelected(true);
    h.key(Qt::Key_Delete);
    QVERIFY(h.drawn().isEmpty());
    // Only the picture is left in the scene.
    QCOMPARE(scene->items().size(), 1);
    h.arm(Marker::Line, Scene::LineArmed);
    h.dialog->pictureGraphicsItem()->setSelected(false);
    // With nothing selected, upscaling only shows an information prompt with its own title and
    // instructions, and it disarms the armed line tool.
    h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonUpscale"))->click();
    QCOMPARE(prompter->count(Prompter::Information), 1);
    QCOMPARE(prompter->log().last().title, QStringLiteral("Objekt vergrößern"));
    QCOMPARE(prompter->log().last().text,
             QStringLiteral(
                 "Sie haben kein Objekt ausgewählt.\nSie wählen ein Objekt aus, indem Sie es anklicken.\n"
                 "Sie wählen mehrere Objekte aus, indem Sie sie bei gedrückter Strg-Taste anklicken.\n"));
    QCOMPARE(h.view()->markerType(), int(Marker::NoMarker));
    // Rotating left without a selection shows an information prompt under its own title.
    h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonRotateLeft"))->click();
    QCOMPARE(prompter->log().last().title, QStringLiteral("Objekte drehen"));
}

// QTEST_MAIN creates the application object and runs every private slot in order; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSketchCanvas)
#include "tst_sketchcanvas.moc"
