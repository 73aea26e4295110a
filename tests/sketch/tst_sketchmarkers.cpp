/*
 * Tests the marker shapes: the point lists of filled polygon markers are rastered and compared
 * against their mirrored partners, and the pens, items and fonts the shape functions hand out are
 * checked for size, centre, colour and rendered pixels. The helpers raster a point list at eight
 * pixels a unit and count filled or differing pixels, so two lists can be compared by area instead
 * of point by point. Canvas gives a 600 x 400 scene whose view shows it unscaled, so placed items
 * can be measured in scene units until a test scales the view. initTestCase installs the editor's
 * font substitutions before any glyph or font is checked.
 */
#include "photos/editor/editorfonts.h"
#include "photos/editor/kqrmarkershapes.h"

#include <QApplication>
#include <QGlyphRun>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

using namespace KQRMarkerShapes;

namespace
{
// The filled area of a point list, eight pixels a unit.
QImage raster(const QPolygonF &pts, QSizeF box)
{
    // Each box unit becomes eight pixels, plus a two pixel margin: a 55 x 35 box gives a 442 x 282
    // image.
    const int k = 8;
    QImage img(int(box.width() * k) + 2, int(box.height() * k) + 2, QImage::Format_Grayscale8);
    // Black background with a white, penless brush, so only the filled area turns pixels white.
    img.fill(0);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.scale(k, k);
    p.drawPolygon(pts, Qt::WindingFill);
    return img;
}

// Compares the two images pixel by pixel at a's size, so both must come from the same box, as they
// do in pointLists.
int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (qGray(a.pixel(x, y)) > 127) != (qGray(b.pixel(x, y)) > 127);
    return n;
}

int filledPixels(const QImage &a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qGray(a.pixel(x, y)) > 127;
    return n;
}

// Reflects every point inside the box: horizontally x becomes width - x, so in a 55 wide box x 10
// becomes 45; otherwise y becomes height - y.
QPolygonF mirrored(const QPolygonF &pts, QSizeF box, bool horizontally)
{
    QPolygonF out;
    for (const QPointF &p : pts)
        out << (horizontally ? QPointF(box.width() - p.x(), p.y()) : QPointF(p.x(), box.height() - p.y()));
    return out;
}

// A view that shows the scene one to one, scene point = viewport point.
struct Canvas {
    // The scene rect matches the view size, so nothing needs scrolling.
    QGraphicsScene scene{0, 0, 600, 400};
    QGraphicsView view{&scene};
    Canvas()
    {
        // With top-left alignment, no scroll bars and no frame, scene point (x, y) lies at
        // viewport pixel (x, y).
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(600, 400);
        view.show();
    }
    QImage render(QColor background = Qt::black)
    {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(background);
        QPainter p(&img);
        // Placed markers come out selected, so the selection is cleared to keep its outline out of
        // the checked pixels.
        scene.clearSelection();
        scene.render(&p, QRectF(0, 0, 600, 400), QRectF(0, 0, 600, 400));
        return img;
    }
};
} // namespace

class TestSketchMarkers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installEditorFontSubstitutions(); }

    // Right is left mirrored, down is up mirrored, and every list fills its stated box.
    void pointLists_data()
    {
        // first and second are marker types, horizontally picks the mirror axis, and box is the
        // bounding box both lists must have; rows with equal types check that a shape is symmetric
        // with itself.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("horizontally");
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("block arrow left/right") << 1 << 2 << true << QSizeF(55, 35);
        QTest::newRow("block arrow up/down") << 3 << 4 << false << QSizeF(35, 55);
        QTest::newRow("slim arrow left/right") << 9 << 10 << true << QSizeF(55, 28.5);
        QTest::newRow("slim arrow up/down") << 11 << 12 << false << QSizeF(28.5, 55);
        QTest::newRow("thin barbed left/right") << 13 << 14 << true << QSizeF(55, 31.3);
        QTest::newRow("thin barbed up/down") << 15 << 16 << false << QSizeF(31.3, 55);
        QTest::newRow("broad barbed left/right") << 17 << 18 << true << QSizeF(55, 41.42);
        QTest::newRow("broad barbed up/down") << 19 << 20 << false << QSizeF(41.42, 55);
        QTest::newRow("double arrow horizontal") << 21 << 21 << true << QSizeF(55, 20.12);
        QTest::newRow("double arrow vertical") << 22 << 22 << false << QSizeF(20.12, 55);
        QTest::newRow("triangle left/right") << 27 << 28 << true << QSizeF(17, 33);
        QTest::newRow("triangle up/down") << 29 << 30 << false << QSizeF(33, 17);
        QTest::newRow("diamond") << 34 << 34 << true << QSizeF(33, 33);
    }
    void pointLists()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, horizontally);
        QFETCH(QSizeF, box);
        const QPolygonF a = polygon(first), b = polygon(second);
        QVERIFY(a.size() >= 4);
        // Both lists must start at the origin and reach exactly the stated box.
        QCOMPARE(a.boundingRect(), QRectF(QPointF(0, 0), box));
        QCOMPARE(b.boundingRect(), QRectF(QPointF(0, 0), box));
        const QImage mirror = raster(mirrored(a, box, horizontally), box);
        const QImage other = raster(b, box);
        // Only the odd edge pixel may differ (lists carry 20.7 against 20.71 and the like).
        QVERIFY2(differingPixels(mirror, other) * 200 < filledPixels(other),
                 qPrintable(QString::number(differingPixels(mirror, other))));
    }

    void onlyFilledMarkersHavePointLists()
    {
        // Types 0 to 72: a point list exists exactly for the filled polygon kind.
        for (int type = 0; type <= 72; ++type)
            QCOMPARE(!polygon(type).isEmpty(), kindOf(type) == Kind::FilledPolygon);
    }

    // White border that grows with the marker, or a hairline of the marker colour.
    void borderPens()
    {
        Style style;
        style.color = Qt::blue;
        style.borderWidth = 3;
        for (int type = 1; type <= 34; ++type) {
            if (kindOf(type) != Kind::FilledPolygon)
                continue;
            // Types 1 to 4, 17 to 20 and 27 to 30 get a white pen as wide as borderWidth; every
            // other filled polygon gets a zero-width pen in the marker colour.
            const bool white = type <= 4 || (type >= 17 && type <= 20) || (type >= 27 && type <= 30);
            const QPen pen = polygonPen(type, style);
            QCOMPARE(pen.color(), white ? QColor(Qt::white) : QColor(Qt::blue));
            QCOMPARE(pen.widthF(), white ? 3.0 : 0.0);
            QCOMPARE(pen.joinStyle(), Qt::MiterJoin);
        }
    }

    // Type 1 covers 55 x 35 times the factor plus its border, centred on the click.
    void blockArrowAtTwoScales_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("600 px picture") << 1.0;
        QTest::newRow("1200 px picture") << 2.0;
    }
    void blockArrowAtTwoScales()
    {
        QFETCH(double, factor);
        Canvas c;
        Style style;
        style.scaleFactor = factor;
        const QPointF click(300, 200);
        // No item factory is passed; the block arrow is a polygon item that comes back selected
        // and movable.
        QGraphicsItem *item = placeMarker(&c.view, 1, click, style, {});
        QVERIFY(item);
        QVERIFY(item->isSelected());
        QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
        // The polygon bounds are mapped into the scene, so at factor 2 the arrow covers 110 x 70
        // centred on the click.
        const QRectF r =
            item->mapRectToScene(qgraphicsitem_cast<QGraphicsPolygonItem *>(item)->polygon().boundingRect());
        QCOMPARE(r.center(), click);
        QCOMPARE(r.size(), QSizeF(55 * factor, 35 * factor));

        // Along the top edge of the shaft: background, then the white border, then the fill.
        const QImage img = c.render();
        // Twenty units right of the centre, a column that crosses the top of the shaft.
        const int x = int(click.x() + 20 * factor);
        // The shaft's top edge lies at y 10 of the 35 high list, whose centre is 17.5: at factor 1
        // the edge is at 192.5, at factor 2 at 185.
        const double edge = click.y() + (10 - 17.5) * factor;
        // Three units above the edge is still background; half a unit above lies inside the white
        // border, which runs along the edge; three units below is the fill, red with the default
        // Style.
        QCOMPARE(QColor(img.pixel(x, int(edge - 3 * factor))), QColor(Qt::black));
        QCOMPARE(QColor(img.pixel(x, int(edge - 0.5 * factor))), QColor(Qt::white));
        QCOMPARE(QColor(img.pixel(x, int(edge + 3 * factor))), QColor(Qt::red));
        // The border is as wide as three units of the marker.
        int white = 0;
        // Counts white pixels in a window eight units tall around the edge; at factor 2 the border
        // must be 6 pixels, give or take one.
        for (int y = int(edge - 4 * factor); y < int(edge + 4 * factor); ++y)
            white += QColor(img.pixel(x, y)) == QColor(Qt::white);
        QVERIFY2(qAbs(white - 3 * factor) <= 1, qPrintable(QString::number(white)));
    }

    void filledCircleCentre_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("factor 1") << 1.0;
        QTest::newRow("factor 2.5") << 2.5;
    }
    void filledCircleCentre()
    {
        QFETCH(double, factor);
        Canvas c;
        Style style;
        style.scaleFactor = factor;
        const QPointF click(200, 150);
        QGraphicsItem *item = placeMarker(&c.view, 32, click, style, {});
        auto *circle = qgraphicsitem_cast<QGraphicsEllipseItem *>(item);
        QVERIFY(circle);
        // The circle's scene box is centred one pixel right of and below the click, and its width
        // scales with the factor: 33 at 1, 82.5 at 2.5.
        QCOMPARE(circle->sceneBoundingRect().center(), click + QPointF(1, 1));
        QCOMPARE(circle->sceneBoundingRect().width(), 33 * factor);
        QCOMPARE(circle->brush().color(), QColor(Qt::red));
    }

    // Outline arrow, ringed cross and asterisk keep their size on the screen at any zoom.
    void outlineMarkersKeepScreenSize()
    {
        Canvas c;
        Style style;
        style.lineWidth = 1;
        style.scaleFactor = 3; // not used by these markers
        QGraphicsItem *one = placeMarker(&c.view, 5, QPointF(100, 100), style, {});
        // After the view is doubled, one scene unit shows as two pixels, so a marker of fixed
        // screen size covers half as many scene units.
        c.view.scale(2, 2);
        QGraphicsItem *two = placeMarker(&c.view, 5, QPointF(100, 100), style, {});
        QVERIFY(one && two);
        const auto sceneBox = [](QGraphicsItem *item) {
            return item->mapRectToScene(qgraphicsitem_cast<QGraphicsPathItem *>(item)->path().boundingRect());
        };
        QCOMPARE(sceneBox(one).size(), QSizeF(55, 35));
        QCOMPARE(sceneBox(one).center(), QPointF(100, 100));
        // 55 x 35 screen pixels at zoom 2 are 27.5 x 17.5 in the scene.
        QCOMPARE(sceneBox(two).size(), QSizeF(27.5, 17.5));
        // The click is taken as a viewport point, so the second arrow is centred where viewport
        // (100, 100) maps to in the scene.
        const QPointF at = c.view.mapToScene(QPoint(100, 100));
        QCOMPARE(sceneBox(two).center(), at);
        QGraphicsItem *cross = placeMarker(&c.view, 31, QPointF(100, 100), style, {});
        // The ringed cross is a 16.5 square around that point, and the asterisk is 16.5 tall,
        // unfilled and drawn with lineWidth.
        QCOMPARE(sceneBox(cross), QRectF(at.x() - 8.25, at.y() - 8.25, 16.5, 16.5));
        QGraphicsItem *asterisk = placeMarker(&c.view, 33, QPointF(100, 100), style, {});
        QCOMPARE(sceneBox(asterisk).height(), 16.5);
        QCOMPARE(qgraphicsitem_cast<QGraphicsPathItem *>(asterisk)->brush().style(), Qt::NoBrush);
        QCOMPARE(qgraphicsitem_cast<QGraphicsPathItem *>(asterisk)->pen().width(), 1);
    }

    void noMarkerForOtherTypes()
    {
        Canvas c;
        // Type 0, 64 to 66, 71 to 73 and -1 give no marker and leave the scene empty.
        for (int type : {0, 64, 65, 66, 71, 72, 73, -1})
            QVERIFY(!placeMarker(&c.view, type, QPointF(10, 10), Style(), {}));
        QCOMPARE(c.scene.items().size(), 0);
    }

    // Every text symbol is drawn with a real glyph by the installed fonts.
    void everyTextSymbolHasAGlyph()
    {
        int symbols = 0;
        for (int type = 1; type <= 63; ++type) {
            if (kindOf(type) != Kind::TextSymbol)
                continue;
            ++symbols;
            const QString text = symbolText(type);
            // Each symbol is one code point; toUcs4 counts a surrogate pair as one.
            QCOMPARE(text.toUcs4().size(), 1);
            // Laying out one line runs font substitution, so the glyph runs name the fonts that
            // actually draw the symbol.
            QTextLayout layout(text, symbolFont(type, 1.0));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            QVERIFY(!runs.isEmpty());
            // Glyph index 0 is a font's missing-glyph box, so any zero means no installed font
            // covers the symbol.
            for (const QGlyphRun &run : runs)
                for (quint32 glyph : run.glyphIndexes())
                    QVERIFY2(glyph != 0, qPrintable(QStringLiteral("type %1 U+%2 in %3")
                                                        .arg(type)
                                                        .arg(text.toUcs4().first(), 4, 16, QLatin1Char('0'))
                                                        .arg(run.rawFont().familyName())));
        }
        // Among types 1 to 63 exactly 33 are text symbols.
        QCOMPARE(symbols, 33);
    }

    void textSymbolPlacement()
    {
        Canvas c;
        Style style;
        style.color = Qt::blue;
        style.scaleFactor = 1.5;
        const QPointF click(250, 120);
        QGraphicsTextItem *made = nullptr;
        QGraphicsItem *item =
            placeMarker(&c.view, 45, click, style, [&made] { return made = new QGraphicsTextItem; });
        QCOMPARE(item, static_cast<QGraphicsItem *>(made));
        QCOMPARE(made->toPlainText(), QString(QChar(0x2466))); // circled 7
        // Type 45 at factor 1.5 uses a bold font of 48 pixels (32 x 1.5).
        QCOMPARE(made->font().pixelSize(), qRound(32 * 1.5));
        QVERIFY(made->font().bold());
        QCOMPARE(made->sceneBoundingRect().center(), click);
        // The transform origin is the item's own centre, so any rotation or scaling turns it about
        // its middle.
        QCOMPARE(made->transformOriginPoint(), made->boundingRect().center());
        // The cursor at the end reads the format of the last character, which carries the Style
        // colour.
        QTextCursor cursor(made->document());
        cursor.movePosition(QTextCursor::End);
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::blue));

        // Type 36 at factor 2 is bold Arial of 88 pixels; type 37 is not bold.
        const QFont exclamation = symbolFont(36, 2.0);
        QCOMPARE(exclamation.family(), QStringLiteral("Arial"));
        QVERIFY(exclamation.bold());
        QCOMPARE(exclamation.pixelSize(), 88);
        QVERIFY(!symbolFont(37, 1.0).bold());
    }
};

QTEST_MAIN(TestSketchMarkers)
#include "tst_sketchmarkers.moc"
