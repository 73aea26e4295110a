// The icons of the photo editor's tool strip, its pop-up boxes, line widths and text dialog.
// Arrows and triangles are drawn from the markers' own point lists, so a button shows what
// it places.
#include "photos/editor/kqrmarkerpolygons.h"

#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <functional>

namespace
{
using Draw = std::function<void(QPainter &)>;

// Fills a map from icon file names to painting functions, each of which draws one icon into a 32
// by 32 pixel area of whatever painter it is later called with. Marker icons go through marker(),
// letter icons through letter() and symbol(), and the rest stroke lines and shapes directly. The
// shared Ink and Marker colours and the round-capped pen() keep the hand-drawn icons alike.
const QColor Ink(40, 52, 70);
const QColor Marker(200, 60, 50);

QPen pen(const QColor &c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Fits a marker's point list into the 32-pixel icon, centred.
void marker(QPainter &p, int type, bool filled, bool whiteBorder)
{
    const QPolygonF pts = KQRMarkerPolygons::points(type);
    const QRectF box = pts.boundingRect();
    // The longer side of the point list's bounding box is scaled to 26 pixels, leaving a margin
    // inside the 32-pixel icon; for a 10 by 5 box, k is 2.6 and the shape becomes 26 by 13.
    const qreal k = 26.0 / qMax(box.width(), box.height());
    p.save();
    // Continuing the example, the scaled 26 by 13 box is shifted by (3, 9.5), so its middle lands
    // on (16, 16).
    p.translate(16 - box.width() * k / 2, 16 - box.height() * k / 2);
    p.scale(k, k);
    if (filled) {
        // The pen width is divided by k because the pen is scaled with the polygon; with k of 2.6
        // the outline still comes out 1.2 pixels wide on screen.
        p.setPen(whiteBorder ? QPen(Ink, 1.2 / k) : Qt::NoPen);
        p.setBrush(Marker);
    } else {
        // Square caps and mitre joins keep the outline's corners sharp, matching the pointed shape
        // of the filled markers.
        p.setPen(QPen(Marker, 2.2 / k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
    }
    // With winding fill, parts of the point list that overlap stay filled instead of being cut out
    // as odd-even filling would do.
    p.drawPolygon(pts, Qt::WindingFill);
    p.restore();
}

void letter(QPainter &p, const QString &text, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // A pixel size, not a point size, keeps the letter the same size inside the 32-pixel icon
    // whatever the screen resolution.
    f.setPixelSize(22);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Ink);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, text);
}

void symbol(QPainter &p, char32_t code, int size)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Ink);
    // fromUcs4 takes a pointer to 32-bit units, so a single code point becomes a one-character
    // string even when it lies beyond 16 bits.
    const uint c = code;
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QString::fromUcs4(&c, 1));
}
} // namespace

void addSketchIcons(QMap<QString, Draw> &m)
{
    const char *dirs[] = {"left", "right", "up", "down"};
    for (int style = 1; style <= 5; ++style) {
        for (int d = 0; d < 4; ++d) {
            // Style 2 is the outline of style 1.
            const int type = (style == 2 ? 0 : (style - 1) * 4) + d + 1;
            // Styles 1 and 5 get a thin Ink outline around the fill; styles 3 and 4 are filled
            // without one.
            const bool white = style == 1 || style == 5;
            m[QStringLiteral("icon-fotoeditor-arrow-%1-%2.png").arg(style).arg(QLatin1String(dirs[d]))] =
                [type, style, white](QPainter &p) { marker(p, type, style != 2, white); };
        }
    }
    // Style 6 exists only pointing left and up, as marker types 21 and 22.
    m["icon-fotoeditor-arrow-6-left.png"] = [](QPainter &p) { marker(p, 21, true, false); };
    m["icon-fotoeditor-arrow-6-up.png"] = [](QPainter &p) { marker(p, 22, true, false); };
    for (int d = 0; d < 4; ++d)
        m[QStringLiteral("icon-fotoeditor-triangle-%1.png").arg(QLatin1String(dirs[d]))] = [d](QPainter &p) {
            // The triangles use marker types 27 to 30, in the same left, right, up, down order as
            // dirs.
            marker(p, 27 + d, true, true);
        };
    m["icon-fotoeditor-symbol-raute.png"] = [](QPainter &p) { marker(p, 34, true, false); };

    m["icon-fotoeditor-pencil.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(QColor(240, 200, 60));
        // The pencil's body is a slanted quadrilateral; the dark triangle drawn next is its tip,
        // sharing the edge from (5, 21) to (11, 27).
        p.drawPolygon(QPolygonF({QPointF(22, 4), QPointF(28, 10), QPointF(11, 27), QPointF(5, 21)}));
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF({QPointF(5, 21), QPointF(11, 27), QPointF(3, 29)}));
        p.setPen(pen(Marker, 1.6));
        QPainterPath wave;
        wave.moveTo(14, 29);
        wave.cubicTo(19, 24, 23, 31, 29, 26);
        // The brush is cleared so the open curve is only stroked, not filled as a closed shape.
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    };
    m["icon-fotoeditor-line.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 2.5));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
    };
    m["icon-fotoeditor-polygon.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 2.2));
        p.drawPolyline(QPolygonF({QPointF(4, 26), QPointF(11, 8), QPointF(20, 22), QPointF(28, 6)}));
    };
    m["icon-fotoeditor-circle.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 2.2));
        p.drawEllipse(QRectF(5, 5, 22, 22));
    };
    m["icon-fotoeditor-ellipse.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 2.2));
        p.drawEllipse(QRectF(3, 9, 26, 14));
    };
    m["icon-fotoeditor-square.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 2.2));
        p.drawRect(QRectF(6, 6, 20, 20));
    };
    m["icon-fotoeditor-rectangle.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 2.2));
        p.drawRect(QRectF(3, 9, 26, 14));
    };
    m["icon-fotoeditor-symbol-x.png"] = [](QPainter &p) {
        p.setPen(pen(Marker, 2));
        p.drawEllipse(QRectF(5, 5, 22, 22));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(11, 21), QPointF(21, 11));
    };
    m["icon-fotoeditor-symbol-kreis.png"] = [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Marker);
        p.drawEllipse(QRectF(6, 6, 20, 20));
    };
    m["icon-fotoeditor-symbol-asterisk.png"] = [](QPainter &p) {
        p.setPen(pen(Marker, 2.2));
        p.drawLine(QPointF(16, 4), QPointF(16, 28));
        // Each slanted stroke passes through (16, 16) and is about as long as the vertical one,
        // tilted roughly 30 degrees from the horizontal.
        p.drawLine(QPointF(5.7, 10.3), QPointF(26.3, 21.7));
        p.drawLine(QPointF(5.7, 21.7), QPointF(26.3, 10.3));
    };
    m["icon-fotoeditor-checkmark.png"] = [](QPainter &p) {
        p.setPen(pen(Marker, 3.5));
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 25), QPointF(27, 7)}));
    };
    m["icon-fotoeditor-symbol-rechter-winkel.png"] = [](QPainter &p) { symbol(p, 0x22BE, 24); };
    m["icon-fotoeditor-symbol-winkel.png"] = [](QPainter &p) { symbol(p, 0x2222, 24); };
    m["icon-fotoeditor-symbol-fadenkreuz.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.8));
        p.drawEllipse(QRectF(8, 8, 16, 16));
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
    };
    m["icon-fotoeditor-linewidth.png"] = [](QPainter &p) {
        // The four strokes are 1, 2.5, 4 and 5.5 pixels wide, at heights 6, 12.5, 19 and 25.5.
        for (int i = 0; i < 4; ++i) {
            // Flat caps stop every stroke exactly at x 4 and 28, whatever its width.
            p.setPen(QPen(Ink, 1 + i * 1.5, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(4, 6 + i * 6.5), QPointF(28, 6 + i * 6.5));
        }
    };
    for (int n = 1; n <= 16; ++n)
        m[QStringLiteral("icon-fotoeditor-linewidth%1.png").arg(n)] = [n](QPainter &p) {
            // Icon n draws a line n plus 0.5 pixels wide, from 1.5 for linewidth1 up to 16.5 for
            // linewidth16.
            p.setPen(QPen(Ink, 0.5 + n, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(3, 16), QPointF(29, 16));
        };
    m["icon-texteditor-fett.png"] = [](QPainter &p) { letter(p, QStringLiteral("F"), true, false, false); };
    m["icon-texteditor-kursiv.png"] = [](QPainter &p) { letter(p, QStringLiteral("K"), false, true, false); };
    m["icon-texteditor-unterstrichen.png"] = [](QPainter &p) {
        letter(p, QStringLiteral("U"), false, false, true);
    };
    m["icon-texteditor-fett.spanisch.png"] = [](QPainter &p) {
        // The variants under the .spanisch names differ only in the letter drawn.
        letter(p, QStringLiteral("N"), true, false, false);
    };
    m["icon-texteditor-kursiv.spanisch.png"] = [](QPainter &p) {
        letter(p, QStringLiteral("K"), false, true, false);
    };
    m["icon-texteditor-unterstrichen.spanisch.png"] = [](QPainter &p) {
        letter(p, QStringLiteral("S"), false, false, true);
    };
}
