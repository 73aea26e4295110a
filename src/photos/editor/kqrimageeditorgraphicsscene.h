#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QPointF>
#include <QPointer>
#include <QTextDocument>

class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsPathItem;
class QGraphicsRectItem;

// The drawing surface of the photo and sketch editor: the picture, everything drawn over it,
// the style of the next item and the shape that a drawing tool is building.
class KQRImageEditorGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Rubber-band states: odd values are armed tools, even values are shapes being drawn.
    enum RubberbandingType {
        RubberbandNone = 0,
        LineArmed = 1,
        LineDrawing = 2,
        SquareArmed = 3,
        SquareDrawing = 4,
        RectArmed = 5,
        RectDrawing = 6,
        CircleArmed = 7,
        CircleDrawing = 8,
        EllipseArmed = 9,
        EllipseDrawing = 10,
        PolylineArmed = 11,
        PolylineDrawing = 12,
        FreehandArmed = 13,
        FreehandDrawing = 14
    };

    explicit KQRImageEditorGraphicsScene(QObject *parent = nullptr);
    ~KQRImageEditorGraphicsScene() override;

    // The confirmed text that the next click places; owned by the scene until then.
    QTextDocument *getActualTextDocument() const { return actualTextDocument; }
    void cloneActualTextDocument(QTextDocument *document);
    void resetActualTextDocument();
    // Hands the pending document over to its new owner; the scene forgets it.
    QTextDocument *takeActualTextDocument();

    bool textBold() const { return m_textBold; }
    void setTextBold(bool on) { m_textBold = on; }
    bool textItalic() const { return m_textItalic; }
    void setTextItalic(bool on) { m_textItalic = on; }
    bool textUnderline() const { return m_textUnderline; }
    void setTextUnderline(bool on) { m_textUnderline = on; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family) { m_fontFamily = family; }
    int fontSize() const { return m_fontSize; }
    void setFontSize(int size) { m_fontSize = size; }

    QColor markerColor() const { return m_markerColor; }
    void setMarkerColor(const QColor &color) { m_markerColor = color; }
    int markerLineWidth() const { return m_markerLineWidth; }
    void setMarkerLineWidth(int width) { m_markerLineWidth = width; }
    double markerBorderWidth() const { return m_markerBorderWidth; }
    void setMarkerBorderWidth(double width) { m_markerBorderWidth = width; }
    double defaultMarkerScaleFactor() const { return m_defaultMarkerScaleFactor; }
    void setDefaultMarkerScaleFactor(double factor) { m_defaultMarkerScaleFactor = factor; }

    QGraphicsLineItem *rubberbandingLineItem() const { return lineItem; }
    void setRubberbandingLineItem(QGraphicsLineItem *item) { lineItem = item; }
    QGraphicsRectItem *rubberbandingRectItem() const { return rectItem; }
    void setRubberbandingRectItem(QGraphicsRectItem *item) { rectItem = item; }
    QGraphicsEllipseItem *rubberbandingEllipseItem() const { return ellipseItem; }
    void setRubberbandingEllipseItem(QGraphicsEllipseItem *item) { ellipseItem = item; }
    QGraphicsPathItem *rubberbandingPathItem() const { return pathItem; }
    void setRubberbandingPathItem(QGraphicsPathItem *item) { pathItem = item; }
    int rubberbandingType() const { return m_rubberbandingType; }
    void setRubberbandingType(int type) { m_rubberbandingType = type; }
    QPointF getRubberbandingStartPnt() const { return startPoint; }
    void setRubberbandingStartPnt(const QPointF &point) { startPoint = point; }
    QPointF getRubberbandingEndPnt() const { return endPoint; }
    void setRubberbandingEndPnt(const QPointF &point) { endPoint = point; }

    // Gives the shape being drawn the form it takes with the pointer at p; false when no
    // shape is being drawn.
    bool reshapeRubberband(const QPointF &p);
    // Drops the unfinished shape, the polyline's guide line and the pending text. The view
    // that calls it gives back its tool cursor.
    void resetTempBuffers();

public slots:
    void slotTextBold(bool on) { m_textBold = on; }
    void slotTextItalic(bool on) { m_textItalic = on; }
    void slotTextUnderline(bool on) { m_textUnderline = on; }
    void slotTextColor(QColor *color);
    void slotFontFamily(const QString &family) { m_fontFamily = family; }
    void slotFontSize(int size) { m_fontSize = size; }

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    template <class Item> void discard(Item *&item);

    QTextDocument *actualTextDocument = nullptr;
    bool m_textBold = false;
    bool m_textItalic = false;
    bool m_textUnderline = false;
    QColor m_textColor;
    QString m_fontFamily;
    int m_fontSize = 16;
    QColor m_markerColor = Qt::red;
    int m_markerLineWidth = 5;
    double m_markerBorderWidth = 1.3;
    double m_defaultMarkerScaleFactor = 1.0;
    QGraphicsLineItem *lineItem = nullptr;
    QGraphicsRectItem *rectItem = nullptr;
    QGraphicsEllipseItem *ellipseItem = nullptr;
    QGraphicsPathItem *pathItem = nullptr;
    int m_rubberbandingType = RubberbandNone;
    QPointF startPoint;
    QPointF endPoint;
};
