/*
 * Turns mouse releases and key presses in the editor's view into markers, texts and drawn shapes.
 * The state is split between the view and KQRImageEditorGraphicsScene: the view holds the armed
 * marker type and how many tool cursors it has set, and the scene holds the rubber-band state, the
 * half-built items and the pending text document. The first release on an armed shape tool creates
 * a zero-size or one-point item and moves the scene to its drawing state. A later release or
 * Return hands that item to finishShape, which forgets it, removes the polyline's guide line and
 * disarms both sides. Each method here that disarms also gives back one cursor, so set and restore
 * calls stay paired.
 */
#include "photos/editor/kqrimageeditorgraphicsview.h"

#include "photos/editor/kqrgraphicstextitem.h"
#include "photos/editor/kqrimageeditorgraphicsscene.h"
#include "photos/editor/kqrimageeditorwidget.h"
#include "photos/editor/kqrmarkerpolygons.h"
#include "photos/editor/kqrmarkershapes.h"
#include "printing/cwkshared.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextDocument>

using Scene = KQRImageEditorGraphicsScene;
namespace Marker = KQRMarkerShapes;

namespace
{

// Square caps for every shape. The caller picks the join: bevel for lines, ellipses and freehand,
// miter for rectangles and polylines.
QPen shapePen(const Scene *scene, Qt::PenJoinStyle join)
{
    return QPen(QBrush(scene->markerColor()), scene->markerLineWidth(), Qt::SolidLine, Qt::SquareCap, join);
}

// Selectable and movable, so the base class's release handling, which runs after each tool, lets
// the user pick up and drag the new item.
void makeEditable(QGraphicsItem *item)
{
    item->setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
}

// A path of a single point counts as empty, and the path item's constructor would drop it.
QGraphicsPathItem *addStartedPath(Scene *scene, const QPointF &start, const QPen &pen)
{
    auto *item = new QGraphicsPathItem;
    item->setPath(QPainterPath(start));
    item->setPen(pen);
    scene->addItem(item);
    return item;
}

} // namespace

// editorScene is a QPointer, so it reads as null once the scene is destroyed; the public entry
// points check it before use.
KQRImageEditorGraphicsView::KQRImageEditorGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    // The shape being drawn follows the pointer between two releases without a button held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

KQRImageEditorGraphicsView::~KQRImageEditorGraphicsView()
{
    // Gives back every cursor this view set and never restored, so the shared cursor stack is left
    // as it was before the view existed.
    while (pushedCursors > 0)
        restoreCursorOnce();
}

void KQRImageEditorGraphicsView::setActScene(KQRImageEditorGraphicsScene *scene)
{
    editorScene = scene;
}

void KQRImageEditorGraphicsView::abortMarkerCreation()
{
    // Disarm first. Once the marker type is NoMarker, the next release is passed straight to the
    // base class.
    m_markerType = Marker::NoMarker;
    if (editorScene)
        editorScene->resetTempBuffers();
    restoreCursorOnce();
}

void KQRImageEditorGraphicsView::finishItem(QGraphicsItem *item)
{
    item->setTransformOriginPoint(item->boundingRect().center());
    item->setSelected(true);
}

void KQRImageEditorGraphicsView::restoreCursorOnce()
{
    // The counter stops a disarm from restoring a cursor this view never set; several aborts in a
    // row restore at most what was set.
    if (pushedCursors <= 0)
        return;
    --pushedCursors;
    CWkShared::restore_cursor();
}

void KQRImageEditorGraphicsView::setToolCursor(Qt::CursorShape shape)
{
    CWkShared::set_cursor(QCursor(shape));
    ++pushedCursors;
}

void KQRImageEditorGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only marker types in the range (NoMarker, Freehand] are handled here; any other value leaves
    // the click to plain selection.
    if (editorScene && m_markerType > Marker::NoMarker && m_markerType <= Marker::Freehand) {
        const QPointF local = event->localPos();
        // The local position is cut to whole pixels before mapping, so the scene point lands on a
        // pixel boundary. One-click markers get the unmapped viewport point instead.
        const QPointF scenePos = mapToScene(QPoint(int(local.x()), int(local.y())));
        // The order matters: one-click markers are tested by range first, then the text, polygon
        // and freehand tools by value. Every type left over is treated as a two-click shape.
        if (m_markerType <= Marker::LastOneClickMarker)
            placeMarker(local);
        else if (m_markerType == Marker::OwnSymbol || m_markerType == Marker::Text)
            placeText(scenePos);
        else if (m_markerType == Marker::Polygon)
            polylineRelease(scenePos, event->button(), event->modifiers());
        else if (m_markerType == Marker::Freehand)
            freehandRelease(scenePos);
        else
            twoClickRelease(scenePos);
    }
    // Selecting and moving items keeps working with every tool.
    QGraphicsView::mouseReleaseEvent(event);
}

QVector<QPointF> KQRImageEditorGraphicsView::createMarkerPolygon(int type)
{
    return KQRMarkerPolygons::points(type);
}

QPainterPath KQRImageEditorGraphicsView::createMarkerPainterPath(int type, QPointF pos)
{
    // The outline is built in viewport coordinates and then mapped, so its size in the scene
    // shrinks as the view zooms in.
    return mapToScene(KQRMarkerShapes::viewportPath(type, pos));
}

void KQRImageEditorGraphicsView::placeMarker(const QPointF &viewportPos)
{
    // The look comes from the scene's current marker settings, which the palette's line-width menu
    // and colour choice change.
    KQRMarkerShapes::Style style;
    style.color = editorScene->markerColor();
    style.lineWidth = editorScene->markerLineWidth();
    style.borderWidth = editorScene->markerBorderWidth();
    style.scaleFactor = editorScene->defaultMarkerScaleFactor();
    KQRMarkerShapes::placeMarker(this, m_markerType, viewportPos, style, [this] {
        auto *item = new KQRGraphicsTextItem;
        item->setScene(editorScene);
        // A symbol is placed, not typed: a double-click must not open it as a text.
        item->setSymbol(true);
        return item;
    });
    // A marker tool places one marker.
    restoreCursorOnce();
    m_markerType = Marker::NoMarker;
}

void KQRImageEditorGraphicsView::placeText(const QPointF &scenePos)
{
    QTextDocument *pending = editorScene->getActualTextDocument();
    // Without a non-empty confirmed text, the release does nothing. The tool stays armed and its
    // cursor stays set.
    if (!pending || pending->isEmpty())
        return;
    auto *item = new KQRGraphicsTextItem;
    item->setScene(editorScene);
    item->setBold(editorScene->textBold());
    item->setItalic(editorScene->textItalic());
    item->setUnderlined(editorScene->textUnderline());
    item->setFontFamily(editorScene->fontFamily());
    item->setFontSize(editorScene->fontSize());
    // The item joins the scene before it takes the document. Taking it clears the scene's pointer,
    // so a later resetTempBuffers cannot drop the text now owned by the item.
    editorScene->addItem(item);
    item->adoptDocument(editorScene->takeActualTextDocument());
    makeEditable(item);
    // The centre is read after the document is adopted, so it reflects the text. A click at
    // (200,100) with a centre of (40,10) gives pos (160,90), which centres the text on the click.
    const QPointF centre = item->boundingRect().center();
    item->setPos(scenePos - centre);
    item->setTransformOriginPoint(centre);
    item->setSelected(true);
    item->setColor(editorScene->textColor());
    if (m_markerType == Marker::OwnSymbol)
        item->setSymbol(true);
    restoreCursorOnce();
    m_markerType = Marker::NoMarker;
}

void KQRImageEditorGraphicsView::twoClickRelease(const QPointF &scenePos)
{
    Scene *scene = editorScene;
    switch (scene->rubberbandingType()) {
    case Scene::LineArmed: {
        // The first click of a two-click tool creates a zero-length line or a zero-size rectangle
        // at the click, ready for reshapeRubberband to stretch.
        auto *line = scene->addLine(QLineF(scenePos, scenePos), shapePen(scene, Qt::BevelJoin));
        makeEditable(line);
        scene->setRubberbandingLineItem(line);
        break;
    }
    case Scene::SquareArmed:
    case Scene::RectArmed: {
        auto *rect = scene->addRect(QRectF(scenePos, QSizeF(0, 0)), shapePen(scene, Qt::MiterJoin));
        makeEditable(rect);
        scene->setRubberbandingRectItem(rect);
        break;
    }
    case Scene::CircleArmed:
    case Scene::EllipseArmed: {
        // A circle starts from an empty rectangle rather than from the click; its geometry comes
        // only from reshapeRubberband.
        const QRectF rect =
            scene->rubberbandingType() == Scene::CircleArmed ? QRectF() : QRectF(scenePos, QSizeF(0, 0));
        auto *ellipse = scene->addEllipse(rect, shapePen(scene, Qt::BevelJoin));
        makeEditable(ellipse);
        scene->setRubberbandingEllipseItem(ellipse);
        break;
    }
    case Scene::LineDrawing:
    case Scene::SquareDrawing:
    case Scene::RectDrawing:
    case Scene::CircleDrawing:
    case Scene::EllipseDrawing: {
        QGraphicsItem *item = nullptr;
        // If reshapeRubberband reports that nothing is being drawn, item stays null. finishShape
        // still disarms both view and scene.
        if (scene->reshapeRubberband(scenePos)) {
            // The choice relies on the enum's order: LineDrawing is 2, SquareDrawing 4 and
            // RectDrawing 6 take the rectangle item, and 8 and 10 take the ellipse item.
            if (scene->rubberbandingType() == Scene::LineDrawing)
                item = scene->rubberbandingLineItem();
            else if (scene->rubberbandingType() <= Scene::RectDrawing)
                item = scene->rubberbandingRectItem();
            else
                item = scene->rubberbandingEllipseItem();
        }
        finishShape(item);
        return;
    }
    default:
        // In RubberbandNone or a state that belongs to another tool, the release is ignored.
        return;
    }
    scene->setRubberbandingStartPnt(scenePos);
    scene->setRubberbandingEndPnt(scenePos);
    // Armed values are odd and their drawing state follows them, so +1 moves RectArmed (5) to
    // RectDrawing (6).
    scene->setRubberbandingType(scene->rubberbandingType() + 1);
}

void KQRImageEditorGraphicsView::polylineRelease(const QPointF &scenePos, Qt::MouseButton button,
                                                 Qt::KeyboardModifiers modifiers)
{
    Scene *scene = editorScene;
    if (scene->rubberbandingType() == Scene::PolylineArmed) {
        const QPen pen = shapePen(scene, Qt::MiterJoin);
        auto *pathItem = addStartedPath(scene, scenePos, pen);
        makeEditable(pathItem);
        // The guide line shares the path's pen and is movable but not selectable. It stays in the
        // scene only until finishShape removes it.
        auto *guide = scene->addLine(QLineF(scenePos, scenePos), pen);
        guide->setFlags(QGraphicsItem::ItemIsMovable);
        scene->setRubberbandingPathItem(pathItem);
        scene->setRubberbandingLineItem(guide);
        scene->setRubberbandingStartPnt(scenePos);
        scene->setRubberbandingEndPnt(scenePos);
        scene->setRubberbandingType(Scene::PolylineDrawing);
        return;
    }
    if (scene->rubberbandingType() != Scene::PolylineDrawing)
        return;
    QGraphicsPathItem *pathItem = scene->rubberbandingPathItem();
    // Ctrl adds the clicked corner and then ends the line. A right click without Ctrl ends the
    // line without adding the point. Any other button adds the corner and keeps drawing.
    const bool lastCorner = modifiers & Qt::ControlModifier;
    if (pathItem && (lastCorner || button != Qt::RightButton)) {
        QPainterPath path = pathItem->path();
        path.lineTo(scenePos);
        pathItem->setPath(path);
    }
    // After a plain corner, the guide shrinks to zero length at the new corner and becomes the
    // start of the next segment.
    if (!lastCorner && button != Qt::RightButton && pathItem) {
        if (QGraphicsLineItem *guide = scene->rubberbandingLineItem())
            guide->setLine(QLineF(scenePos, scenePos));
        scene->setRubberbandingStartPnt(scenePos);
        scene->setRubberbandingEndPnt(scenePos);
        return;
    }
    finishShape(pathItem);
}

void KQRImageEditorGraphicsView::freehandRelease(const QPointF &scenePos)
{
    Scene *scene = editorScene;
    if (scene->rubberbandingType() == Scene::FreehandArmed) {
        auto *pathItem = addStartedPath(scene, scenePos, shapePen(scene, Qt::BevelJoin));
        makeEditable(pathItem);
        scene->setRubberbandingPathItem(pathItem);
        scene->setRubberbandingStartPnt(scenePos);
        scene->setRubberbandingEndPnt(scenePos);
        scene->setRubberbandingType(Scene::FreehandDrawing);
        return;
    }
    if (scene->rubberbandingType() != Scene::FreehandDrawing)
        return;
    QGraphicsPathItem *pathItem = scene->rubberbandingPathItem();
    // The last release fixes the line's end at the release point before it is finished.
    if (pathItem)
        scene->reshapeRubberband(scenePos);
    finishShape(pathItem);
}

void KQRImageEditorGraphicsView::finishShape(QGraphicsItem *item)
{
    Scene *scene = editorScene;
    // A null item is allowed: it still clears nothing it matches and goes on to disarm.
    if (item)
        finishItem(item);
    // The item stays in the scene; only the references to the unfinished shape go.
    if (item == scene->rubberbandingLineItem())
        scene->setRubberbandingLineItem(nullptr);
    if (item == scene->rubberbandingRectItem())
        scene->setRubberbandingRectItem(nullptr);
    if (item == scene->rubberbandingEllipseItem())
        scene->setRubberbandingEllipseItem(nullptr);
    if (item == scene->rubberbandingPathItem())
        scene->setRubberbandingPathItem(nullptr);
    // The polyline's guide line is never part of the drawing.
    if (QGraphicsLineItem *guide = scene->rubberbandingLineItem()) {
        // This runs before the state is reset below, because the guide is only told apart from a
        // drawn line by the PolylineDrawing state. For a finished line tool, the line reference
        // was already cleared above.
        if (scene->rubberbandingType() == Scene::PolylineDrawing) {
            scene->removeItem(guide);
            delete guide;
            scene->setRubberbandingLineItem(nullptr);
        }
    }
    restoreCursorOnce();
    m_markerType = Marker::NoMarker;
    scene->setRubberbandingType(Scene::RubberbandNone);
}

void KQRImageEditorGraphicsView::finishOnReturn()
{
    Scene *scene = editorScene;
    // Finishes the path as it stands, even when it holds only its start point.
    // finishLineBeingDrawn is stricter about that.
    finishShape(scene->rubberbandingPathItem());
}

bool KQRImageEditorGraphicsView::finishLineBeingDrawn()
{
    if (!editorScene)
        return false;
    const int state = editorScene->rubberbandingType();
    QGraphicsPathItem *path = editorScene->rubberbandingPathItem();
    // A start point alone is nothing drawn yet.
    if ((state != Scene::PolylineDrawing && state != Scene::FreehandDrawing) || !path ||
        path->path().elementCount() < 2)
        return false;
    finishShape(path);
    return true;
}

void KQRImageEditorGraphicsView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape first disarms a tool. Otherwise it asks the dialog to close an open palette box.
        // Only when neither applies does the base class see it.
        if (m_markerType != Marker::NoMarker) {
            abortMarkerCreation();
            event->accept();
            return;
        }
        auto *dialog = qobject_cast<KQRImageEditorWidget *>(window());
        if (dialog && dialog->hideButtonboxes()) {
            event->accept();
            return;
        }
    }
    // Only the main Return key finishes a line; the keypad's Enter does not.
    if (event->key() == Qt::Key_Return && !(event->modifiers() & Qt::KeypadModifier) && editorScene &&
        (editorScene->rubberbandingType() == Scene::PolylineDrawing ||
         editorScene->rubberbandingType() == Scene::FreehandDrawing)) {
        finishOnReturn();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void KQRImageEditorGraphicsView::enterEvent(QEvent *event)
{
    // Swaps the tool cursor for a drag cursor inside the view. If no cursor was set, this adds
    // one, and the count grows to match.
    if (m_markerType != Marker::NoMarker) {
        restoreCursorOnce();
        setToolCursor(Qt::DragCopyCursor);
    }
    QGraphicsView::enterEvent(event);
}

void KQRImageEditorGraphicsView::leaveEvent(QEvent *event)
{
    // Outside the view, the armed tool shows a forbidden cursor until the pointer comes back.
    if (m_markerType != Marker::NoMarker) {
        restoreCursorOnce();
        setToolCursor(Qt::ForbiddenCursor);
    }
    QGraphicsView::leaveEvent(event);
}

void KQRImageEditorGraphicsView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // Fits the whole scene rectangle, keeping its aspect ratio, each time the view is shown.
    if (scene())
        fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
}
