// Draws the program's icons and splash picture into a folder and writes the resource
// file that lists them. Runs at build time, so every picture is our own drawing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace
{

// S is the side of the drawing grid. Every glyph below draws in an S by S coordinate space, and
// writePng scales that space to the wanted pixel size.
const int S = 32;

// This is the shared palette. Glyphs use darker() and lighter() of these colours for shading, e.g.
// Yellow.darker(105) for the folder's back.
const QColor Ink(40, 52, 70);
const QColor Paper(250, 250, 246);
const QColor Blue(46, 112, 190);
const QColor Green(54, 150, 84);
const QColor Red(200, 60, 50);
const QColor Orange(230, 140, 40);
const QColor Yellow(240, 200, 60);
const QColor Grey(130, 140, 150);
const QColor Brown(150, 105, 60);

using Draw = std::function<void(QPainter &)>;

// Round caps and joins keep the short strokes from ending in hard corners. The default width of
// 1.6 is in grid units, so it grows with writePng's scaling.
QPen pen(const QColor &c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// --- base glyphs -------------------------------------------------------------

void page(QPainter &p, const QRectF &r = QRectF(7, 3, 18, 26), bool lines = true)
{
    QPainterPath path;
    // fold is the size of the dog-ear. The outline cuts the top right corner by 6 units in both
    // directions, and the two lines after the path draw the folded flap's edges.
    const qreal fold = 6;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Paper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    // Callers that put something on the page, such as the PDF band, the printer and the pencil,
    // ask for a page without rules.
    if (!lines)
        return;
    p.setPen(pen(Grey, 1.2));
    // Rules start 10 units below the top, one every 4 units, and stop more than 3 units above the
    // bottom. With the default rectangle (top 3, bottom 29) they lie at y 13, 17, 21 and 25.
    for (qreal y = r.top() + 10; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void folder(QPainter &p)
{
    // The back with its tab is drawn first in a darker yellow. The slanted front is drawn over it
    // and hides the back's lower part.
    p.setPen(pen(Brown.darker(130), 1.3));
    p.setBrush(Yellow.darker(105));
    QPainterPath back;
    back.moveTo(3, 9);
    back.lineTo(12, 9);
    back.lineTo(14, 12);
    back.lineTo(28, 12);
    back.lineTo(28, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(Yellow);
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(7, 15);
    front.lineTo(30, 15);
    front.lineTo(28, 26);
    front.closeSubpath();
    p.drawPath(front);
}

void disk(QPainter &p, const QColor &c = Blue)
{
    // Only the body colour is a parameter; the outline and the label area are derived from it
    // (darker 150, lighter 160), so a variant needs one colour.
    p.setPen(pen(c.darker(150), 1.3));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
    p.setBrush(Paper);
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(c.lighter(160));
    p.drawRect(QRectF(8, 18, 16, 10));
    p.setBrush(Ink);
    p.drawRect(QRectF(18, 6, 3, 5));
}

void printer(QPainter &p)
{
    // Drawn back to front: the paper in the input slot, the body over it, then the printed sheet
    // in front with two grey text lines and a green light on the body.
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Paper);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(Grey.lighter(130));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(9, 19, 14, 10));
    p.setPen(pen(Grey, 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setBrush(Green);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(25, 15.5), 1.3, 1.3);
}

void pdf(QPainter &p)
{
    // The page is drawn without rules, and the red band, wider than the page, sits across it with
    // the white text centred in the band.
    page(p, QRectF(6, 3, 20, 26), false);
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawRect(QRectF(4, 15, 24, 9));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size, not a point size, so the text is 8 grid units tall whatever the screen
    // resolution, and it scales with the rest in writePng.
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(4, 15, 24, 9), Qt::AlignCenter, QStringLiteral("PDF"));
}

void envelope(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Paper);
    p.drawRect(QRectF(3, 8, 26, 17));
    // The polyline from the two top corners down to the middle draws the envelope's flap over the
    // filled body.
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
}

void picture(QPainter &p, const QRectF &r = QRectF(3, 6, 26, 20))
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(QColor(190, 225, 250));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    // The hill and the sun are placed as fractions of r, so the same picture fits the default
    // frame and the smaller frames other icons pass. Example: for the default r (3, 6, 26, 20) the
    // first peak lies at x 3+26*0.35=12.1, y 6+20*0.45=15.
    QPolygonF hill({QPointF(r.left() + 1, r.bottom() - 1),
                    QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.45),
                    QPointF(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.3),
                    QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.6),
                    QPointF(r.right() - 1, r.bottom() - 1)});
    p.drawPolygon(hill);
    p.setBrush(Yellow);
    // The sun's radius is 9 percent of the frame's width, 2.34 units for the default frame, in
    // both directions so it stays round.
    p.drawEllipse(QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.28), r.width() * 0.09,
                  r.width() * 0.09);
}

void magnifier(QPainter &p)
{
    p.setPen(pen(Ink, 2.4));
    p.setBrush(QColor(220, 235, 250));
    // The handle starts at (19,19), about 8.5 units from the lens centre along the diagonal, just
    // outside the ring's radius of 8.
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(pen(Brown, 3.5));
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
}

void calendar(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Paper);
    p.drawRect(QRectF(4, 6, 24, 22));
    p.setBrush(Red);
    p.drawRect(QRectF(4, 6, 24, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    // Three rows of four day cells, at x 7, 12.3, 17.6, 22.9 and y 15, 19.2, 23.4, all inside the
    // sheet below the red header.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(7 + c * 5.3, 15 + r * 4.2, 3, 2.6));
    p.setPen(pen(Ink, 2));
    // The two thick strokes cross the header's top edge as binding rings.
    p.drawLine(QPointF(10, 4), QPointF(10, 8));
    p.drawLine(QPointF(22, 4), QPointF(22, 8));
}

void building(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Orange.lighter(120));
    p.drawRect(QRectF(5, 8, 14, 20));
    p.setBrush(Grey.lighter(140));
    p.drawRect(QRectF(19, 14, 9, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Blue.lighter(130));
    // Four floors of two windows on the tall block; the door goes on the lower annex.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRect(QRectF(8 + c * 5, 11 + r * 4, 3, 2.5));
    p.setBrush(Ink);
    p.drawRect(QRectF(22, 22, 3, 6));
}

void clipboard(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Brown.lighter(140));
    p.drawRoundedRect(QRectF(5, 5, 22, 25), 2, 2);
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 8, 16, 19));
    p.setBrush(Grey);
    p.drawRoundedRect(QRectF(11, 3, 10, 5), 1.5, 1.5);
    p.setPen(pen(Grey, 1.2));
    // Rules at y 13, 17, 21 and 25 on the clipboard's sheet.
    for (int y = 13; y < 26; y += 4)
        p.drawLine(QPointF(11, y), QPointF(21, y));
}

void window(QPainter &p, bool barTop)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Paper);
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setBrush(Blue);
    // barTop chooses between a toolbar window, with the bar at the top and four button gaps cut
    // into it, and a status-bar window, with a plain bar at the bottom.
    if (barTop)
        p.drawRect(QRectF(3, 5, 26, 6));
    else
        p.drawRect(QRectF(3, 22, 26, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    if (barTop)
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(5 + i * 6, 6.5, 4, 3));
}

void letter(QPainter &p, const QString &text, const QColor &c, int px = 18,
            const QRectF &r = QRectF(0, 0, S, S))
{
    // The text is centred in r, which is the whole grid by default. px is the font's pixel height
    // in grid units, so "abc" at 12 fits in the upper part of the spell-check icon.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void circleSign(QPainter &p, const QColor &c, const QString &text)
{
    p.setPen(pen(c.darker(140), 1.3));
    p.setBrush(c);
    // An empty text leaves a plain disc for callers that draw their own sign on it, as the
    // start-help icon does.
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, text);
}

void bulb(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Yellow);
    p.drawEllipse(QRectF(8, 3, 16, 16));
    p.setBrush(Grey);
    p.drawRect(QRectF(12, 19, 8, 7));
    p.setPen(pen(Ink, 1));
    p.drawLine(QPointF(12, 22), QPointF(20, 22));
    p.drawLine(QPointF(14, 28), QPointF(18, 28));
}

void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &c, qreal w = 3)
{
    p.setPen(pen(c, w));
    p.drawLine(from, to);
    // The head is built from the unit vector u along the shaft and its normal n. Its tip lies 3
    // units beyond to, and its base corners lie 5 units back and 5 to either side. Example: from
    // (14,16) to (28,16) gives u (1,0), n (0,1) and the points (31,16), (23,21), (23,11).
    const QPointF d = to - from;
    const qreal len = std::sqrt(d.x() * d.x() + d.y() * d.y());
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    p.setBrush(c);
    // A 1-unit outline keeps the filled head close to its computed size; the shaft's pen of width
    // w would widen it.
    p.setPen(pen(c, 1));
    p.drawPolygon(QPolygonF({to + u * 3, to - u * 5 + n * 5, to - u * 5 - n * 5}));
}

void navigation(QPainter &p, bool left, bool bar)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    // left puts the triangle's apex at x 10 and its base at 22; otherwise the apex is at 22. bar
    // adds a stop bar just beyond the apex (x 6 or 23).
    const qreal x0 = left ? 22 : 10;
    const qreal x1 = left ? 10 : 22;
    p.drawPolygon(QPolygonF({QPointF(x0, 6), QPointF(x1, 16), QPointF(x0, 26)}));
    if (bar)
        p.drawRect(QRectF(left ? 6 : 23, 6, 3, 20));
}

void syncArrows(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 3));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are given in sixteenths of a degree. Two 150-degree arcs starting at 30 and
    // 210 degrees leave 30-degree gaps at the right and the left, where the two filled heads sit.
    p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 150 * 16);
    p.drawArc(QRectF(6, 6, 20, 20), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(24, 4), QPointF(27, 13), QPointF(19, 11)}));
    p.drawPolygon(QPolygonF({QPointF(8, 28), QPointF(5, 19), QPointF(13, 21)}));
}

void database(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Grey.lighter(150));
    p.drawRect(QRectF(6, 8, 20, 17));
    // The bottom ellipse hides the body's lower edge. A pen-less rectangle then hides the
    // ellipse's upper arc, the side lines are redrawn down to the ellipse's middle at 24.5, and
    // the lighter top ellipse closes the cylinder.
    p.drawEllipse(QRectF(6, 21, 20, 7));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(7, 8, 18, 16));
    p.setPen(pen(Ink, 1.3));
    p.drawLine(QPointF(6, 8), QPointF(6, 24.5));
    p.drawLine(QPointF(26, 8), QPointF(26, 24.5));
    p.setBrush(Grey.lighter(170));
    p.drawEllipse(QRectF(6, 4, 20, 7));
}

void pencil(QPainter &p)
{
    p.save();
    // The pencil is drawn around the grid's centre turned 45 degrees, so its point at local (0,13)
    // lands near (6.8, 25.2) in the lower left. save and restore keep the turn from reaching later
    // drawing.
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(pen(Ink, 1.2));
    p.setBrush(Orange);
    p.drawRect(QRectF(-3.5, -13, 7, 19));
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF({QPointF(-3.5, 6), QPointF(3.5, 6), QPointF(0, 13)}));
    p.setBrush(Red.lighter(130));
    p.drawRect(QRectF(-3.5, -15, 7, 3));
    p.restore();
}

// --- badges in the lower right corner ------------------------------------------

void badge(QPainter &p, const QColor &c, const std::function<void(QPainter &)> &sign)
{
    p.setPen(pen(Qt::white, 1.4));
    p.setBrush(c);
    // Every badge is a 13-unit disc in the lower right corner; its white rim separates it from the
    // glyph beneath. It is drawn after the glyph, so it lies on top.
    p.drawEllipse(QRectF(18, 18, 13, 13));
    p.save();
    // sign draws around the disc's centre, so every sign below is written in coordinates of about
    // plus or minus 4.
    p.translate(24.5, 24.5);
    sign(p);
    p.restore();
}

void plusBadge(QPainter &p)
{
    badge(p, Green, [](QPainter &q) {
        q.setPen(pen(Qt::white, 2));
        q.drawLine(QPointF(-3.5, 0), QPointF(3.5, 0));
        q.drawLine(QPointF(0, -3.5), QPointF(0, 3.5));
    });
}

void crossBadge(QPainter &p)
{
    badge(p, Red, [](QPainter &q) {
        q.setPen(pen(Qt::white, 2));
        q.drawLine(QPointF(-3, -3), QPointF(3, 3));
        q.drawLine(QPointF(-3, 3), QPointF(3, -3));
    });
}

void checkBadge(QPainter &p)
{
    badge(p, Green, [](QPainter &q) {
        q.setPen(pen(Qt::white, 2));
        q.drawPolyline(QPolygonF({QPointF(-3.5, 0), QPointF(-1, 3), QPointF(3.5, -3)}));
    });
}

void arrowBadge(QPainter &p, bool out)
{
    badge(p, out ? Orange : Blue, [out](QPainter &q) {
        q.setPen(pen(Qt::white, 2));
        // s mirrors the arrow: 1 points it right for out, -1 left. The disc's colour also tells
        // the two apart, orange for out and blue for in.
        const qreal s = out ? 1 : -1;
        q.drawLine(QPointF(-3.5 * s, 0), QPointF(3.5 * s, 0));
        q.drawPolyline(QPolygonF({QPointF(0.5 * s, -3), QPointF(3.5 * s, 0), QPointF(0.5 * s, 3)}));
    });
}

void letterBadge(QPainter &p, const QColor &c, const QString &t)
{
    badge(p, c, [t](QPainter &q) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // A 9-pixel bold font fits one character into the 12-unit box centred on the disc.
        f.setPixelSize(9);
        f.setBold(true);
        q.setFont(f);
        q.setPen(Qt::white);
        q.drawText(QRectF(-6, -6, 12, 12), Qt::AlignCenter, t);
    });
}

void gearBadge(QPainter &p)
{
    badge(p, Grey, [](QPainter &q) {
        q.setPen(pen(Qt::white, 1.6));
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(QPointF(0, 0), 2.2, 2.2);
        // Six teeth, one every 60 degrees, each a stroke from radius 2.8 to 4.6 outside the 2.2
        // ring.
        for (int i = 0; i < 6; ++i) {
            q.save();
            q.rotate(i * 60);
            q.drawLine(QPointF(0, 2.8), QPointF(0, 4.6));
            q.restore();
        }
    });
}

void twoPages(QPainter &p)
{
    page(p, QRectF(4, 2, 16, 22));
    // The second page is drawn after the first and offset down and right, so it covers the first's
    // lower right part.
    page(p, QRectF(11, 8, 16, 22));
}

void phone(QPainter &p)
{
    p.setPen(pen(Ink, 1.3));
    p.setBrush(Ink);
    p.drawRoundedRect(QRectF(9, 3, 14, 26), 2.5, 2.5);
    p.setBrush(QColor(190, 225, 250));
    p.drawRect(QRectF(11, 6, 10, 17));
}

// A quarter-circle arrow turning the way the photo editor's rotate buttons turn.
void turnArrow(QPainter &p, bool clockwise, const QColor &c)
{
    QPainterPath path;
    const QRectF r(6, 6, 20, 20);
    // The arc sweeps 200 degrees, from 160 to -40 when clockwise and from 20 to 220 otherwise.
    // currentPosition afterwards is the arc's end, where the head is placed.
    path.arcMoveTo(r, clockwise ? 160 : 20);
    path.arcTo(r, clockwise ? 160 : 20, clockwise ? -200 : 200);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(c, 2.4));
    p.drawPath(path);
    const QPointF end = path.currentPosition();
    // dx mirrors the head's three points between the two turning directions.
    const qreal dx = clockwise ? -1 : 1;
    p.setPen(pen(c, 1));
    p.setBrush(c);
    p.drawPolygon(
        QPolygonF({end + QPointF(5 * dx, -1), end + QPointF(-4 * dx, -5), end + QPointF(-2 * dx, 5)}));
}

QMap<QString, Draw> icons()
{
    // Maps each resource file name to its drawing. main writes one PNG per entry and lists the
    // entries in the map's key order. Several names share a drawing, and within a drawing later
    // calls paint over earlier ones.
    QMap<QString, Draw> m;
    // reportPage is a ruled page with the default frame. Lambdas that use it capture it by copy
    // with [=].
    auto reportPage = [](QPainter &p) { page(p); };
    m["icon-programm.png"] = [](QPainter &p) {
        // The gradient runs down the full grid height, from a lighter to a darker orange.
        QLinearGradient g(0, 0, 0, S);
        g.setColorAt(0, Orange.lighter(115));
        g.setColorAt(1, Orange.darker(115));
        p.setPen(pen(Brown.darker(140), 1.3));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
        p.setPen(pen(Ink, 2.2));
        // a crane over a book
        p.drawLine(QPointF(9, 27), QPointF(9, 6));
        p.drawLine(QPointF(6, 8), QPointF(26, 8));
        p.drawLine(QPointF(22, 8), QPointF(22, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawRect(QRectF(15, 16, 12, 10));
        p.setPen(pen(Ink, 1.2));
        p.drawLine(QPointF(21, 16), QPointF(21, 26));
    };
    m["icon-datei-neu.png"] = [=](QPainter &p) {
        reportPage(p);
        plusBadge(p);
    };
    m["icon-datei-oeffnen.png"] = [](QPainter &p) { folder(p); };
    m["icon-datei-speichern.png"] = [](QPainter &p) { disk(p); };
    m["icon-datei-speichern-unter.png"] = [](QPainter &p) {
        disk(p);
        pencil(p);
    };
    m["icon-datei-drucken-aktuellen.png"] = [](QPainter &p) { printer(p); };
    m["icon-datei-drucken-mehrere.png"] = [](QPainter &p) {
        printer(p);
        letterBadge(p, Blue, "n");
    };
    m["icon-datei-drucken-formblatt.png"] = [](QPainter &p) {
        // An unruled page behind the printer; the printer covers most of it.
        page(p, QRectF(7, 3, 18, 26), false);
        printer(p);
    };
    m["icon-datei-drucken-firmenliste.png"] = [](QPainter &p) {
        printer(p);
        letterBadge(p, Orange, "F");
    };
    m["icon-datei-drucken-einstellungen.png"] = [](QPainter &p) {
        printer(p);
        gearBadge(p);
    };
    m["icon-datei-seitenansicht.png"] = [=](QPainter &p) {
        reportPage(p);
        p.save();
        // The magnifier is shrunk to 70 percent and moved toward the lower right of the page. The
        // translate is given in scaled units, so its centre lands at (13+14)*0.7 = 18.9 on both
        // axes.
        p.scale(0.7, 0.7);
        p.translate(14, 14);
        magnifier(p);
        p.restore();
    };
    m["icon-datei-pdf.png"] = [](QPainter &p) { pdf(p); };
    m["icon-datei-beenden.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Brown.lighter(130));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(Ink);
        p.drawEllipse(QPointF(16, 17), 1.2, 1.2);
        // The red arrow starts inside the door and runs out past its right edge.
        arrow(p, QPointF(14, 16), QPointF(28, 16), Red);
    };
    m["icon-baubericht-neu.png"] = [](QPainter &p) {
        clipboard(p);
        plusBadge(p);
    };
    m["icon-baubericht-kopieren.png"] = [](QPainter &p) { twoPages(p); };
    m["icon-baubericht-loeschen.png"] = [](QPainter &p) {
        clipboard(p);
        crossBadge(p);
    };
    m["icon-baubericht-einfuegen.png"] = [](QPainter &p) {
        clipboard(p);
        letterBadge(p, Blue, "+");
    };
    m["icon-baubericht-senden-email.png"] = [](QPainter &p) {
        envelope(p);
        arrowBadge(p, true);
    };
    m["icon-baubericht-anzeigen.png"] = [](QPainter &p) {
        clipboard(p);
        letterBadge(p, Blue, "#");
    };
    m["icon-baubericht-suche-datum.png"] = [](QPainter &p) { calendar(p); };
    m["icon-baubericht-export-ppc-baubericht.png"] = [](QPainter &p) {
        phone(p);
        arrowBadge(p, true);
    };
    m["icon-baubericht-export-ppc-firmen.png"] = [](QPainter &p) {
        building(p);
        arrowBadge(p, true);
    };
    m["icon-baubericht-import-ppc-baubericht.png"] = [](QPainter &p) {
        phone(p);
        arrowBadge(p, false);
    };
    m["icon-baubericht-import-ppc.png"] = [](QPainter &p) {
        phone(p);
        arrowBadge(p, false);
    };
    m["icon-baubericht-export-ppc.png"] = [](QPainter &p) {
        phone(p);
        arrowBadge(p, true);
    };
    m["icon-einstellungen-projektdaten2.png"] = [](QPainter &p) {
        clipboard(p);
        gearBadge(p);
    };
    m["icon-einstellungen-projektdaten.png"] = [](QPainter &p) { building(p); };
    m["icon-einstellungen-logo.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 6, 26, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QRectF(6, 9, 10, 10));
        p.setBrush(Orange);
        p.drawRect(QRectF(12, 14, 10, 9));
    };
    m["icon-einstellungen-suchen.png"] = [](QPainter &p) { magnifier(p); };
    m["icon-einstellungen-sprache.png"] = [](QPainter &p) {
        p.setPen(pen(Blue.darker(130), 1.3));
        p.setBrush(Blue.lighter(150));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(10, 3, 12, 26));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        // The two horizontal lines at 9.5 and 22.5 draw the globe's latitudes next to the equator
        // at 16.
        p.drawLine(QPointF(5, 9.5), QPointF(27, 9.5));
        p.drawLine(QPointF(5, 22.5), QPointF(27, 22.5));
    };
    m["icon-ansicht-symbolleiste.png"] = [](QPainter &p) { window(p, true); };
    m["icon-ansicht-statusleiste.png"] = [](QPainter &p) { window(p, false); };
    m["icon-ansicht-fotoalbum.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Green.darker(110));
        p.drawRoundedRect(QRectF(3, 4, 26, 24), 2, 2);
        picture(p, QRectF(7, 8, 18, 14));
    };
    m["icon-hilfe-tipps.png"] = [](QPainter &p) { bulb(p); };
    m["icon-hilfe-hilfe.png"] = [](QPainter &p) { circleSign(p, Blue, "?"); };
    m["icon-hilfe-info-werkolog.png"] = [](QPainter &p) { circleSign(p, Green, "i"); };
    m["icon-hilfe-starthilfe.png"] = [](QPainter &p) {
        // An empty sign leaves the orange disc bare, and a white triangle is drawn on it.
        circleSign(p, Orange, QString());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(23, 16), QPointF(12, 23)}));
    };
    m["icon-navigation-erster.png"] = [](QPainter &p) { navigation(p, true, true); };
    m["icon-navigation-vor.png"] = [](QPainter &p) { navigation(p, true, false); };
    m["icon-navigation-zurueck.png"] = [](QPainter &p) { navigation(p, false, false); };
    m["icon-navigation-letzter.png"] = [](QPainter &p) { navigation(p, false, true); };
    m["icon-schriftformat.png"] = [](QPainter &p) {
        letter(p, "A", Ink, 24);
        letterBadge(p, Blue, "a");
    };
    m["icon-texte.png"] = [](QPainter &p) {
        page(p);
        letter(p, "T", Blue, 14, QRectF(10, 6, 14, 14));
    };
    m["icon-einstellungen-combo.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Paper);
        p.drawRect(QRectF(3, 9, 26, 10));
        p.setBrush(Grey.lighter(140));
        p.drawRect(QRectF(21, 9, 8, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF({QPointF(22.5, 12.5), QPointF(27.5, 12.5), QPointF(25, 16)}));
        p.setPen(pen(Grey, 1.2));
        p.drawLine(QPointF(6, 14), QPointF(17, 14));
        p.drawLine(QPointF(6, 23), QPointF(20, 23));
        p.drawLine(QPointF(6, 27), QPointF(16, 27));
    };
    m["Einstellungen-foto.png"] = [](QPainter &p) {
        picture(p);
        gearBadge(p);
    };
    m["Datei-drucken-mangelliste.png"] = [](QPainter &p) {
        page(p);
        p.setPen(pen(Red, 1.8));
        // Short red strokes at y 13, 17, 21 and 25, to the left of the page's rules; the printer
        // is then drawn over the lower part.
        for (int y = 13; y < 26; y += 4)
            p.drawLine(QPointF(10, y), QPointF(11, y));
        printer(p);
    };
    m["Einstellungen-druckeinstellungen.png"] = [](QPainter &p) {
        printer(p);
        gearBadge(p);
    };
    m["icon-ansicht-bautagesberichte.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Paper);
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setPen(pen(Blue, 2));
        for (int y = 9; y < 27; y += 5)
            p.drawLine(QPointF(8, y), QPointF(24, y));
    };
    m["icon-datei-stammdaten.png"] = [](QPainter &p) {
        database(p);
        arrowBadge(p, true);
    };
    m["icon-einstellungen-rechtschreibung.png"] = [](QPainter &p) {
        // "abc" fills the upper part, and a red wave and a check badge go below it.
        letter(p, "abc", Ink, 12, QRectF(0, 2, S, 16));
        p.setPen(pen(Red, 1.4));
        QPainterPath wave;
        wave.moveTo(4, 20);
        // Each step draws one 4-unit period as two quadratic curves, up to y 18 and down to 22,
        // giving six periods from x 4 to 28.
        for (int x = 4; x < 28; x += 4) {
            wave.quadTo(x + 1, 18, x + 2, 20);
            wave.quadTo(x + 3, 22, x + 4, 20);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        checkBadge(p);
    };
    m["icon-einstellungen-einstellungen-export-import.png"] = [](QPainter &p) {
        gearBadge(p);
        arrow(p, QPointF(4, 10), QPointF(18, 10), Orange, 2.5);
        // 4 + 12 is y 16, so the two arrows run opposite ways: orange to the right along y 10,
        // blue to the left along y 16.
        arrow(p, QPointF(20, 4 + 12), QPointF(6, 16), Blue, 2.5);
    };
    m["icon-fotoalbum-net.png"] = [](QPainter &p) {
        picture(p);
        arrowBadge(p, true);
    };
    m["icon-einstellungen-firmenformat.png"] = [](QPainter &p) {
        building(p);
        letterBadge(p, Blue, "A");
    };
    m["icon-datei-synchronisieren-einschalten.png"] = [](QPainter &p) {
        syncArrows(p, Blue);
        checkBadge(p);
    };
    m["icon-datei-synchronisieren-ausschalten.png"] = [](QPainter &p) {
        syncArrows(p, Grey);
        crossBadge(p);
    };
    m["icon-datei-synchronisieren-neu.png"] = [](QPainter &p) {
        syncArrows(p, Blue);
        plusBadge(p);
    };
    m["icon-datei-synchronisieren-liste.png"] = [](QPainter &p) {
        syncArrows(p, Blue);
        letterBadge(p, Grey, "=");
    };
    m["icon-datei-synchronisieren-menue.png"] = [](QPainter &p) { syncArrows(p, Blue); };
    m["icon-datei-datenbank-bereinigen.png"] = [](QPainter &p) {
        database(p);
        checkBadge(p);
    };
    m["icon-skizze.png"] = [](QPainter &p) {
        page(p, QRectF(5, 3, 20, 26), false);
        pencil(p);
    };
    m["icon-foto-export.png"] = [](QPainter &p) {
        picture(p);
        arrowBadge(p, true);
    };
    // Marks report rows that carry photos.
    m["icon-camera.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Grey);
        p.drawRoundedRect(QRectF(11, 6, 10, 5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
        p.setBrush(Blue.darker(120));
        p.drawEllipse(QPointF(16, 18), 6.5, 6.5);
        p.setBrush(Blue.lighter(150));
        p.drawEllipse(QPointF(16, 18), 3.5, 3.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Yellow);
        p.drawRect(QRectF(23, 11.5, 3.5, 2.5));
    };
    // The report editor's photo buttons, its dialogs' OK and Cancel, and the time recording.
    m["icon-fotos.png"] = [](QPainter &p) { picture(p); };
    m["icon-allgemein-ok.png"] = [](QPainter &p) { circleSign(p, Green, QString(QChar(0x2713))); };
    m["icon-allgemein-cancel.png"] = [](QPainter &p) { circleSign(p, Red, QString(QChar(0x2715))); };
    m["icon-zeiterfassung-eingabedialog.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.3));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(22, 19));
    };
    // The table views' buttons and the attached-document buttons of their cells.
    m["icon-tableview-plus.png"] = [](QPainter &p) { circleSign(p, Green, "+"); };
    m["icon-tableview-minus.png"] = [](QPainter &p) { circleSign(p, Red, QString(QChar(0x2212))); };
    m["icon-tableview-zoom1.png"] = [](QPainter &p) { magnifier(p); };
    m["icon-dokument-hinzufuegen.png"] = [](QPainter &p) {
        page(p);
        plusBadge(p);
    };
    m["icon-dokument-oeffnen.png"] = [](QPainter &p) {
        page(p);
        arrowBadge(p, true);
    };
    m["icon-dokument-loeschen.png"] = [](QPainter &p) {
        page(p);
        crossBadge(p);
    };
    // The photo editor's own buttons: turning the picture and the selected objects, text,
    // colour and scaling.
    m["icon-fotoeditor-rotate-image-leftt.png"] = [](QPainter &p) {
        picture(p, QRectF(8, 10, 18, 14));
        turnArrow(p, false, Blue);
    };
    m["icon-fotoeditor-rotate-image-right.png"] = [](QPainter &p) {
        picture(p, QRectF(6, 10, 18, 14));
        turnArrow(p, true, Blue);
    };
    m["icon-fotoeditor-rotate-left.png"] = [](QPainter &p) {
        p.setPen(pen(Red, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(11, 11, 10, 10));
        turnArrow(p, false, Ink);
    };
    m["icon-fotoeditor-rotate-right.png"] = [](QPainter &p) {
        p.setPen(pen(Red, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(11, 11, 10, 10));
        turnArrow(p, true, Ink);
    };
    m["icon-fotoeditor-text.png"] = [](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(26);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Ink);
        p.drawText(QRectF(0, 0, S, S), Qt::AlignCenter, QStringLiteral("A"));
    };
    m["icon-fotoeditor-color.png"] = [](QPainter &p) {
        p.setPen(pen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(3, 6, 26, 20));
        const QColor dots[] = {Red, Green, Blue, Yellow};
        // Each dot's colour goes with the point of the same index.
        const QPointF at[] = {{10, 12}, {17, 10}, {23, 15}, {11, 19}};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 3, 3);
        }
    };
    // One drawing per direction, capturing up by value. Upscale shows a large inner square with
    // arrows pointing out to the corners; downscale shows a small one with arrows pointing in.
    for (const bool up : {true, false}) {
        m[up ? "icon-fotoeditor-upscale.png" : "icon-fotoeditor-downscale.png"] = [up](QPainter &p) {
            p.setPen(pen(Grey, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(4, 4, 24, 24));
            p.setPen(pen(Red, 1.6));
            p.drawRect(up ? QRectF(8, 8, 16, 16) : QRectF(12, 12, 8, 8));
            if (up) {
                arrow(p, QPointF(14, 14), QPointF(7, 7), Ink, 1.6);
                arrow(p, QPointF(18, 18), QPointF(25, 25), Ink, 1.6);
            } else {
                arrow(p, QPointF(5, 5), QPointF(10, 10), Ink, 1.6);
                arrow(p, QPointF(27, 27), QPointF(22, 22), Ink, 1.6);
            }
        };
    }
    return m;
}

void writePng(const QString &path, const Draw &draw, int size = S)
{
    // The same drawing gives the 32-pixel menu icons and the 48- and 256-pixel desktop icons,
    // because the grid is scaled to size below.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image is filled transparent first, so whatever the drawing leaves out stays see-through
    // in the PNG.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Example: a size of 256 scales by 8, so a 1.3-unit pen becomes 10.4 pixels wide.
    p.scale(qreal(size) / S, qreal(size) / S);
    draw(p);
    p.end();
    img.save(path, "PNG");
}

// The program's icon for the desktop: a site diary with a crane over it, on a blue tile.
void programIcon(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 9, 17, 19));
    p.setPen(QPen(Grey, 1));
    // Rules at y 14, 17, 20 and 23 on the sheet under the crane.
    for (int y = 14; y <= 25; y += 3)
        p.drawLine(QPointF(11, y), QPointF(22, y));
    p.setPen(QPen(Yellow, 2));
    p.drawLine(QPointF(6, 28), QPointF(6, 4));
    p.drawLine(QPointF(3, 5), QPointF(27, 5));
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(22, 5), QPointF(22, 9));
}

// The icon of a diary file in the file manager: a page with the program's crane.
void documentIcon(QPainter &p)
{
    page(p, QRectF(6, 2, 20, 28));
    // The crane is drawn over the ruled page, with its hook line in blue.
    p.setPen(QPen(Yellow.darker(110), 2));
    p.drawLine(QPointF(11, 27), QPointF(11, 8));
    p.drawLine(QPointF(8, 9), QPointF(23, 9));
    p.setPen(QPen(Blue, 1.5));
    p.drawLine(QPointF(19, 9), QPointF(19, 14));
}

void writeSplash(const QString &path)
{
    // RGB32 has no alpha channel. The sky gradient fills every pixel before anything else is
    // drawn, so no pixel is left unset.
    QImage img(520, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(img.rect(), sky);
    // ground and a house being built
    p.fillRect(QRect(0, 240, 520, 60), QColor(120, 100, 70));
    p.setPen(QPen(Ink, 3));
    p.setBrush(Orange.lighter(120));
    p.drawRect(QRect(300, 150, 140, 90));
    p.setBrush(Qt::NoBrush);
    // Posts every 35 pixels, at x 300, 335, 370, 405 and 440, and one beam at mid-height draw the
    // house's frame.
    for (int x = 300; x <= 440; x += 35)
        p.drawLine(x, 150, x, 240);
    p.drawLine(300, 195, 440, 195);
    // a crane
    p.setPen(QPen(Yellow.darker(110), 6));
    p.drawLine(250, 240, 250, 60);
    p.drawLine(200, 70, 470, 70);
    p.setPen(QPen(Ink, 2));
    p.drawLine(420, 70, 420, 130);
    p.fillRect(QRect(405, 130, 30, 16), Grey);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 90, 260, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Werkolog"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(26, 145, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bautagebuch"));
    p.end();
    // Saved as JPEG at quality 90.
    img.save(path, "JPG", 90);
}

} // namespace

// main calls this after icons(), so its drawings go through the same loop of writing and listing
// as the rest.
void addSketchIcons(QMap<QString, Draw> &m);

int main(int argc, char **argv)
{
    // QGuiApplication needs a platform plugin, and offscreen lets it start without a display. The
    // variable has to be set before the application object is created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit code 2 means a usage error; code 1 below means the resource file could not be written.
    if (argc < 2) {
        fprintf(stderr, "usage: drawicons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders, and an existing folder is fine.
    QDir().mkpath(out.absolutePath());

    auto all = icons();
    addSketchIcons(all);
    QString qrc;
    QTextStream qs(&qrc);
    // The .qrc text is collected in a string and written only at the end. Each picture is saved as
    // its entry is added, under a path relative to the output folder, where the .qrc is written
    // too.
    qs << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/KQRMainWindow/Resources\">\n";
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        writePng(out.filePath(it.key()), it.value());
        // The menu icon's name carries a decomposed umlaut; the file on disk stays ASCII.
        if (it.key() == QLatin1String("icon-datei-synchronisieren-menue.png"))
            qs << QString::fromUtf8("  <file alias=\"icon-datei-synchronisieren-menu\u0308.png\">")
               << it.key() << "</file>\n";
        else
            qs << "  <file>" << it.key() << "</file>\n";
    }
    writeSplash(out.filePath(QStringLiteral("splash.jpg")));
    qs << "  <file>splash.jpg</file>\n";
    // The desktop's icons: the program's also as its window icon; both installed into the
    // icon theme at the sizes desktops ask for.
    writePng(out.filePath(QStringLiteral("werkolog.png")), programIcon, 256);
    qs << "  <file>werkolog.png</file>\n</qresource>\n";
    // The icon theme wants one folder per size named like 48x48. arg fills both %1 with the same
    // size.
    for (const int size : {48, 256}) {
        QDir().mkpath(out.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size)));
        QDir().mkpath(out.filePath(QStringLiteral("hicolor/%1x%1/mimetypes").arg(size)));
        writePng(out.filePath(QStringLiteral("hicolor/%1x%1/apps/de.quelmar.Werkolog.png").arg(size)),
                 programIcon, size);
        writePng(out.filePath(QStringLiteral("hicolor/%1x%1/mimetypes/application-x-werkolog.png").arg(size)),
                 documentIcon, size);
    }
    // The uninstall icon is listed under a second prefix in the same resource file.
    writePng(out.filePath(QStringLiteral("icon-uninstall.png")), [](QPainter &p) {
        folder(p);
        crossBadge(p);
    });
    qs << "<qresource prefix=\"/KQRDatabase/Resources\">\n  "
          "<file>icon-uninstall.png</file>\n</qresource>\n</RCC>\n";
    QFile f(out.filePath(QStringLiteral("werkolog_icons.qrc")));
    // When the resource file cannot be opened the program returns 1, and the pictures already
    // written stay in the folder.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    f.write(qrc.toUtf8());
    return 0;
}
