/*
 * Turns a one-click marker type number into a scene item. placeMarker maps the click from viewport
 * to scene coordinates and asks kindOf which kind the type is. It then builds a filled polygon, a
 * stroked path, a filled circle or a text symbol, and makes each one selectable, movable and
 * selected. Filled polygons and circles grow with the style's scale factor through setScale, text
 * symbols through their font's pixel size, while stroked paths are laid out in viewport pixels and
 * mapped into the scene.
 */
#include "kqrmarkershapes.h"

#include "kqrmarkerpolygons.h"

#include <QApplication>
#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTextCursor>
#include <QTextDocument>

namespace
{
// One text symbol: code is the code point that symbolText turns into a string, size is the pixel
// size before the scale factor, and family is an optional font family.
struct Symbol {
    int type;
    char32_t code;
    double size;
    bool bold;
    const char *family; // empty: the application's font
};

// Together with the circled numbers that findSymbol computes, these entries cover every type
// kindOf treats as a text symbol (23 to 26 and 35 to 63).
const Symbol symbols[] = {
    {23, 9756, 54, true, ""},   {24, 9757, 54, true, ""},   {25, 9758, 54, true, ""},
    {26, 9759, 54, true, ""},   {35, 63, 44, true, ""},     {36, 33, 44, true, "Arial"},
    {37, 10007, 42, false, ""}, {38, 10003, 42, false, ""}, {49, 177, 46, false, "Arial Unicode MS"},
    {50, 8857, 56, true, ""},   {51, 8865, 56, true, ""},   {52, 8709, 56, true, ""},
    {53, 8894, 66, true, ""},   {54, 8738, 76, true, ""},   {55, 8856, 54, true, ""},
    {56, 9676, 34, true, ""},   {57, 9708, 76, true, ""},   {58, 8892, 48, true, "Lucida Sans Unicode"},
    {59, 8982, 60, true, ""},   {60, 8984, 36, true, ""},   {61, 9872, 52, true, ""},
    {62, 9786, 52, true, ""},   {63, 9785, 52, true, ""},
};

// Types 39 to 48 are computed into one static Symbol, so the pointer returned for them stays valid
// only until the next such lookup. For example, type 41 gives code 9312 + 2 = 9314 at size 32,
// bold. Other types are found by a linear scan of the table, and a type not in it gives nullptr.
const Symbol *findSymbol(int type)
{
    static Symbol number;
    if (type >= 39 && type <= 48) {
        // Circled numbers 1 to 10.
        number = Symbol{type, char32_t(9312 + type - 39), 32, true, ""};
        return &number;
    }
    for (const Symbol &s : symbols)
        if (s.type == type)
            return &s;
    return nullptr;
}

QPen pen(const QColor &color, qreal width, Qt::PenJoinStyle join)
{
    QPen p(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap);
    p.setJoinStyle(join);
    return p;
}

// Inverting the viewport transform undoes the view's zoom and scrolling, so a viewport point lands
// where it shows in the scene.
QPointF toScene(const QGraphicsView *view, QPointF viewportPos)
{
    return view->viewportTransform().inverted().map(viewportPos);
}

void finish(QGraphicsItem *item)
{
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setFlag(QGraphicsItem::ItemIsMovable);
    item->setSelected(true);
}
} // namespace

namespace KQRMarkerShapes
{
// The ranges do not overlap. Type 0 and the tool types from 64 up give None, which makes
// placeMarker return nullptr.
Kind kindOf(int type)
{
    if ((type >= 1 && type <= 4) || (type >= 9 && type <= 22) || (type >= 27 && type <= 30) || type == 34)
        return Kind::FilledPolygon;
    if (type >= 5 && type <= 8)
        return Kind::OutlineArrow;
    if (type == 31 || type == 33)
        return Kind::StrokePath;
    if (type == 32)
        return Kind::FilledCircle;
    if ((type >= 23 && type <= 26) || (type >= 35 && type <= 63))
        return Kind::TextSymbol;
    return Kind::None;
}

QPolygonF polygon(int type)
{
    return KQRMarkerPolygons::points(type);
}

// The other filled types (9 to 16, 21, 22 and 34) get the hairline in the fill colour.
QPen polygonPen(int type, const Style &style)
{
    const bool whiteBorder =
        (type >= 1 && type <= 4) || (type >= 17 && type <= 20) || (type >= 27 && type <= 30);
    if (whiteBorder)
        return pen(Qt::white, style.borderWidth, Qt::MiterJoin);
    // Width 0: a hairline one device pixel wide at every zoom.
    return pen(style.color, 0, Qt::MiterJoin);
}

// Types 5 to 8 trace the point list of types 1 to 4 (type - 4) and ignore pos; placeMarker moves
// them onto the click afterwards. Types 31 and 33 are built around pos. For example, 31 at (100,
// 100) gets a cross from 92.5 to 107.5 inside a circle spanning 83.5 to 116.5.
QPainterPath viewportPath(int type, QPointF pos)
{
    QPainterPath path;
    if (type >= 5 && type <= 8) {
        const QPolygonF pts = KQRMarkerPolygons::points(type - 4);
        path.moveTo(pts.first());
        for (int i = 1; i < pts.size(); ++i)
            path.lineTo(pts.at(i));
    } else if (type == 31) {
        const qreal x = pos.x(), y = pos.y();
        path.moveTo(x - 7.5, y - 7.5);
        path.lineTo(x + 7.5, y + 7.5);
        path.moveTo(x - 7.5, y + 7.5);
        path.lineTo(x + 7.5, y - 7.5);
        path.addEllipse(QRectF(x - 16.5, y - 16.5, 33, 33));
    } else if (type == 33) {
        const qreal x = pos.x(), y = pos.y();
        path.moveTo(x, y - 16.5);
        path.lineTo(x, y + 16.5);
        path.moveTo(x - 14.14, y - 7.86);
        path.lineTo(x + 14.14, y + 7.86);
        path.moveTo(x - 14.14, y + 7.86);
        path.lineTo(x + 14.14, y - 7.86);
    }
    return path;
}

QString symbolText(int type)
{
    const Symbol *s = findSymbol(type);
    if (!s)
        return QString();
    const uint code = s->code;
    return QString::fromUcs4(&code, 1);
}

double symbolSize(int type)
{
    const Symbol *s = findSymbol(type);
    return s ? s->size : 0.0;
}

// Starts from the application font, so a type that is not a symbol gets that font unchanged. The
// pixel size is round(scaleFactor * size), at least 1. Type 23 (size 54) at factor 2 gives 108 px;
// at factor 0.005 it gives round(0.27) = 0, which becomes 1.
QFont symbolFont(int type, double scaleFactor)
{
    QFont font = QApplication::font();
    const Symbol *s = findSymbol(type);
    if (!s)
        return font;
    if (*s->family)
        font.setFamily(QString::fromLatin1(s->family));
    font.setPixelSize(qMax(1, qRound(scaleFactor * s->size)));
    font.setWeight(s->bold ? QFont::Bold : QFont::Normal);
    return font;
}

// The centre comes from the bounding rectangle, so font and text must be set before this call, as
// placeMarker does. The scene check lets a caller that already added the item pass it again
// without a second addItem.
void centreTextItem(QGraphicsScene *scene, QGraphicsTextItem *item, QPointF scenePos)
{
    if (scene && item->scene() != scene)
        scene->addItem(item);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setFlag(QGraphicsItem::ItemIsMovable);
    const QPointF c = item->boundingRect().center();
    item->setPos(scenePos - c);
    item->setTransformOriginPoint(c);
    item->setSelected(true);
}

QGraphicsItem *placeMarker(QGraphicsView *view, int type, QPointF viewportPos, const Style &style,
                           const std::function<QGraphicsTextItem *()> &makeTextItem)
{
    // Without a view, or a view without a scene, nothing is created.
    QGraphicsScene *scene = view ? view->scene() : nullptr;
    if (!scene)
        return nullptr;
    const QPointF scenePos = toScene(view, viewportPos);

    switch (kindOf(type)) {
    case Kind::FilledPolygon: {
        auto *item = scene->addPolygon(polygon(type), polygonPen(type, style), QBrush(style.color));
        item->setFillRule(Qt::WindingFill);
        finish(item);
        // The centre of the box; the item's own bounding rectangle also holds the pen's miter
        // tips, which would shift a pointed marker off the click.
        const QPointF c = item->polygon().boundingRect().center();
        // setPos(scenePos - c) puts the local point c on the click, and with c as the transform
        // origin setScale grows the marker around that point. For example, a box from (0, 0) to
        // (40, 40) has c = (20, 20); a click at scene (100, 100) gives pos (80, 80), and scale 2
        // keeps the centre at (100, 100).
        item->setPos(scenePos - c);
        item->setTransformOriginPoint(c);
        item->setScale(style.scaleFactor);
        return item;
    }
    case Kind::OutlineArrow:
    case Kind::StrokePath: {
        // Drawn in viewport pixels, so it keeps its size on the screen at any zoom.
        const QPainterPath path = view->mapToScene(viewportPath(type, viewportPos));
        const Qt::PenJoinStyle join = kindOf(type) == Kind::OutlineArrow ? Qt::MiterJoin : Qt::BevelJoin;
        auto *item = scene->addPath(path, pen(style.color, style.lineWidth, join), Qt::NoBrush);
        finish(item);
        const QPointF c = path.boundingRect().center();
        // Outline arrows start from points near the marker origin and are moved so their centre
        // meets the click. Types 31 and 33 were already built around the click, so they stay put.
        if (kindOf(type) == Kind::OutlineArrow)
            item->setPos(scenePos - c);
        item->setTransformOriginPoint(c);
        return item;
    }
    case Kind::FilledCircle: {
        // 15.5, not 16.5: the circle sits one unit right of and below the click.
        auto *item = scene->addEllipse(QRectF(scenePos.x() - 15.5, scenePos.y() - 15.5, 33, 33),
                                       pen(style.color, 0, Qt::BevelJoin), QBrush(style.color));
        finish(item);
        item->setTransformOriginPoint(item->boundingRect().center());
        item->setScale(style.scaleFactor);
        return item;
    }
    case Kind::TextSymbol: {
        // A text item made by the caller is used when one is given, otherwise a plain
        // QGraphicsTextItem. The colour is merged over the whole document after the text is set,
        // so every character carries it.
        QGraphicsTextItem *item = makeTextItem ? makeTextItem() : new QGraphicsTextItem;
        item->setFont(symbolFont(type, style.scaleFactor));
        item->setPlainText(symbolText(type));
        scene->addItem(item);
        centreTextItem(scene, item, scenePos);
        QTextCursor cursor(item->document());
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(QBrush(style.color, Qt::SolidPattern));
        cursor.mergeCharFormat(format);
        return item;
    }
    case Kind::None:
        break;
    }
    return nullptr;
}
} // namespace KQRMarkerShapes
