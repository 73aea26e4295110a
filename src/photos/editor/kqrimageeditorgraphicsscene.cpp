/*
 * Provides the scene for drawing on a picture. While a shape is dragged, one temporary item of its
 * kind (line, rectangle, ellipse or path) is reshaped from startPoint to the cursor on every mouse
 * move; resetTempBuffers removes and deletes them. The scene also holds one owned clone of the
 * text dialog's document, converted to pixel sizes. A text item takes the clone over with
 * takeActualTextDocument; otherwise it is deleted on reset or destruction.
 */
#include "photos/editor/kqrimageeditorgraphicsscene.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace
{

// Texts are sized in pixels so that the picture shows them as large as the screen does,
// whatever the display's resolution.
void pointSizesToPixels(QTextDocument *document)
{
    QFont font = document->defaultFont();
    // Points become the same number of pixels: 12 pt gives 12 px, and sizes below 0.5 are raised
    // to 1. A default font already set in pixels reports no point size and is left as it is.
    if (font.pointSizeF() > 0) {
        font.setPixelSize(qMax(1, qRound(font.pointSizeF())));
        document->setDefaultFont(font);
    }
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // Fragments without their own point size follow the default font, which is already
            // converted.
            if (!format.hasProperty(QTextFormat::FontPointSize))
                continue;
            const qreal points = format.fontPointSize();
            format.clearProperty(QTextFormat::FontPointSize);
            format.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(points)));
            // The cursor spans exactly this fragment and replaces its format with the converted
            // one.
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

QRectF spanned(const QPointF &a, const QPointF &b)
{
    // The corners are sorted so a drag up or left still gives a positive size: (10,10) and (4,2)
    // give x 4, y 2, width 6, height 8.
    return QRectF(QPointF(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
                  QPointF(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

} // namespace

KQRImageEditorGraphicsScene::KQRImageEditorGraphicsScene(QObject *parent) : QGraphicsScene(parent)
{
}

KQRImageEditorGraphicsScene::~KQRImageEditorGraphicsScene()
{
    delete actualTextDocument;
}

void KQRImageEditorGraphicsScene::cloneActualTextDocument(QTextDocument *document)
{
    resetActualTextDocument();
    if (!document)
        return;
    actualTextDocument = document->clone(this);
    pointSizesToPixels(actualTextDocument);
}

void KQRImageEditorGraphicsScene::resetActualTextDocument()
{
    delete actualTextDocument;
    actualTextDocument = nullptr;
}

// Ownership passes to the caller; the scene no longer deletes this document.
QTextDocument *KQRImageEditorGraphicsScene::takeActualTextDocument()
{
    QTextDocument *document = actualTextDocument;
    actualTextDocument = nullptr;
    return document;
}

void KQRImageEditorGraphicsScene::slotTextColor(QColor *color)
{
    if (color)
        m_textColor = *color;
}

// Returns false when no shape is being drawn or its item is missing, so mouseMoveEvent falls back
// to the default handling.
bool KQRImageEditorGraphicsScene::reshapeRubberband(const QPointF &p)
{
    const QPointF s = startPoint;
    switch (m_rubberbandingType) {
    case LineDrawing:
        if (!lineItem)
            return false;
        lineItem->setLine(QLineF(s, p));
        break;
    case RectDrawing:
        if (!rectItem)
            return false;
        rectItem->setRect(spanned(s, p));
        break;
    case SquareDrawing: {
        if (!rectItem)
            return false;
        // The side is the larger drag extent, laid toward the cursor: start (10,10) and cursor
        // (4,13) give side 6, left 4, top 10.
        const qreal side = qMax(std::abs(p.x() - s.x()), std::abs(p.y() - s.y()));
        const qreal left = s.x() > p.x() ? s.x() - side : s.x();
        const qreal top = s.y() > p.y() ? s.y() - side : s.y();
        rectItem->setRect(QRectF(left, top, side, side));
        break;
    }
    case CircleDrawing: {
        if (!ellipseItem)
            return false;
        // The circle is centred on the start point with the drag length as radius: start (0,0) and
        // cursor (3,4) give radius 5 and the rectangle (-5,-5,10,10).
        const qreal radius = QLineF(s, p).length();
        ellipseItem->setRect(QRectF(s.x() - radius, s.y() - radius, 2 * radius, 2 * radius));
        break;
    }
    case EllipseDrawing:
        if (!ellipseItem)
            return false;
        ellipseItem->setRect(spanned(s, p));
        break;
    case PolylineDrawing:
        // Only the segment from startPoint to the cursor follows the mouse.
        if (!lineItem)
            return false;
        lineItem->setLine(QLineF(s, p));
        break;
    case FreehandDrawing: {
        if (!pathItem)
            return false;
        // Each mouse position is appended to the path, so the stroke follows the cursor.
        QPainterPath path = pathItem->path();
        path.lineTo(p);
        pathItem->setPath(path);
        break;
    }
    default:
        return false;
    }
    // endPoint changes only when an item was reshaped.
    endPoint = p;
    return true;
}

void KQRImageEditorGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (reshapeRubberband(event->scenePos()))
        return;
    QGraphicsScene::mouseMoveEvent(event);
}

template <class Item> void KQRImageEditorGraphicsScene::discard(Item *&item)
{
    if (!item)
        return;
    // The item leaves the scene before it is deleted, and the pointer is cleared so a later
    // discard or reshape finds no item.
    removeItem(item);
    delete item;
    item = nullptr;
}

void KQRImageEditorGraphicsScene::resetTempBuffers()
{
    resetActualTextDocument();
    discard(pathItem);
    discard(lineItem);
    discard(rectItem);
    discard(ellipseItem);
    m_rubberbandingType = RubberbandNone;
}
