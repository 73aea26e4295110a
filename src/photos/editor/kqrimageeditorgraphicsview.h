#pragma once

#include "photos/editor/kqrmarkershapes.h"

#include <QGraphicsView>
#include <QPainterPath>
#include <QPointer>
#include <QVector>

class KQRImageEditorGraphicsScene;
class QGraphicsItem;

// Shows the editor's scene, holds the armed tool (marker type, KQRMarkerShapes::Type) and turns the release
// of a mouse button into a marker, a text or a step of a drawn shape.
class KQRImageEditorGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit KQRImageEditorGraphicsView(QWidget *parent = nullptr);
    ~KQRImageEditorGraphicsView() override;

    void setActScene(KQRImageEditorGraphicsScene *scene);
    KQRImageEditorGraphicsScene *actScene() const { return editorScene; }
    void setMarkerType(int type) { m_markerType = type; }
    int markerType() const { return m_markerType; }
    // Disarms the view and drops whatever is unfinished.
    void abortMarkerCreation();
    // Finishes a polyline or a freehand line that shows a segment already, as Return does; true
    // when one was finished. OK, Cancel and closing take what the screen shows of it.
    bool finishLineBeingDrawn();

    // The one-click markers' shapes.
    QVector<QPointF> createMarkerPolygon(int type);
    QPainterPath createMarkerPainterPath(int type, QPointF pos);

    // Gives the item its final look after a tool made it: transform origin at its centre,
    // selected.
    static void finishItem(QGraphicsItem *item);
    // Gives back the tool cursor once, if the view set one.
    void restoreCursorOnce();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeMarker(const QPointF &viewportPos);
    void placeText(const QPointF &scenePos);
    void twoClickRelease(const QPointF &scenePos);
    void polylineRelease(const QPointF &scenePos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void freehandRelease(const QPointF &scenePos);
    void finishShape(QGraphicsItem *item);
    void finishOnReturn();
    void setToolCursor(Qt::CursorShape shape);

    QPointer<KQRImageEditorGraphicsScene> editorScene;
    int m_markerType = KQRMarkerShapes::NoMarker;
    int pushedCursors = 0;
};
