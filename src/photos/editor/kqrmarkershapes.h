#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <functional>

class QGraphicsItem;
class QGraphicsScene;
class QGraphicsTextItem;
class QGraphicsView;

// The one-click markers of the photo and sketch editor (types 1 to 63): their shapes,
// pens, characters and fonts, and how a click puts one into the scene. The view keeps
// the armed type and calls placeMarker on the release of the click.
namespace KQRMarkerShapes
{
enum Type {
    NoMarker = 0,
    FirstMarker = 1,
    LastOneClickMarker = 63,
    OwnSymbol = 64,
    Text = 65,
    Line = 66,
    Square = 67,
    Rect = 68,
    Circle = 69,
    Ellipse = 70,
    Polygon = 71,
    Freehand = 72,
};

enum class Kind { None, FilledPolygon, OutlineArrow, StrokePath, FilledCircle, TextSymbol };
Kind kindOf(int type);

// What the scene holds for the next marker.
struct Style {
    QColor color = Qt::red;
    int lineWidth = 1;        // outline markers
    double borderWidth = 3;   // white border of the block arrows and triangles
    double scaleFactor = 1.0; // larger side of the picture / 600
};

// Point list of a filled marker in marker units; empty for other types.
QPolygonF polygon(int type);
// Border pen of a filled marker: white with the border width, or a hairline of the colour.
QPen polygonPen(int type, const Style &style);

// Path of the outline arrows (5 to 8), the ringed cross (31) and the asterisk (33) in
// viewport pixels around pos (used by 31 and 33 only); empty for other types.
QPainterPath viewportPath(int type, QPointF pos);

// Character and font of a text symbol (23 to 26, 35 to 63). The size is in pixels:
// scale factor times the symbol's size, so it keeps its share of the picture on any display.
QString symbolText(int type);
QFont symbolFont(int type, double scaleFactor);
// The size of the symbol before scaling, 0 for types that are not text symbols.
double symbolSize(int type);

// Puts marker `type` (1 to 63) on the scene of `view`, centred on the viewport point
// `viewportPos`, selected and movable. Text symbols are made by makeTextItem (the
// canvas's own text item, flagged as a symbol); the shape owns their font, text and colour.
// Returns the new item, or nullptr for a type that is no one-click marker.
QGraphicsItem *placeMarker(QGraphicsView *view, int type, QPointF viewportPos, const Style &style,
                           const std::function<QGraphicsTextItem *()> &makeTextItem);

// Puts a text item at scenePos, its centre on the point and its transform origin there,
// adds it to the scene when needed and selects it. Used for symbols and placed texts.
void centreTextItem(QGraphicsScene *scene, QGraphicsTextItem *item, QPointF scenePos);
} // namespace KQRMarkerShapes
