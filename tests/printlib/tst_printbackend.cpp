/*
 * Drives the Qt painting back end through a PrintManager and checks its results. Some tests call
 * its measuring methods directly; others draw onto an A4 image and read pixels back. Canvas sets
 * up the image, adapter, manager, a font "text" and one page. Tests add items, call prepareOutput
 * before measuring or drawing, and call finish before inspecting the image. Line breaking is
 * checked against hand-picked cases and against referenceCount, which applies the same rule with
 * the back end's own text widths.
 */
#include "printlib/backend.h"
#include "printlib/elements_page.h"
#include "printlib/manager.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace print;
using namespace print::helper;
using namespace print::helper::flags;

// Allow these enums as test data columns.
Q_DECLARE_METATYPE(print::helper::flags::ALIGN)
Q_DECLARE_METATYPE(print::helper::flags::VALIGN)
Q_DECLARE_METATYPE(print::helper::flags::FITTING)

namespace
{
// A white page image at a tenth of a millimetre per pixel, with a manager on it.
struct Canvas {
    // 2100 x 2970 pixels covers A4's 21000 x 29700 hundredths of a millimetre at ten per pixel,
    // which at() and darkPixels rely on.
    Canvas() : image(2100, 2970, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        // The adapter paints on image and the manager refers to the adapter, so they are built in
        // this order. Members are destroyed in reverse declaration order, so the manager goes
        // first and the image last.
        adapter = std::make_unique<adapter::PrintQTAdapter>(&image);
        manager = std::make_unique<PrintManager>(*adapter);
        // 37 tenths of a millimetre, that is 370 hundredths, the size the fonts test checks.
        manager->createFont("text", "Arial", Scale(UNIT_LOMETRIC, 37), false, false);
        page = manager->createPage("p");
    }
    backend::PrintQTBackend &backend()
    {
        // Assumes the Qt adapter's back end is a PrintQTBackend, which gives access to cachedFont
        // and imageTarget.
        return static_cast<backend::PrintQTBackend &>(adapter->getBackend());
    }
    // Ends the painter so the image holds everything drawn.
    QImage finish()
    {
        // The manager is null afterwards, so finish must come after every manager call.
        manager.reset();
        return image;
    }
    QImage image;
    std::unique_ptr<adapter::PrintQTAdapter> adapter;
    std::unique_ptr<PrintManager> manager;
    elements::Page *page = nullptr;
};

// Pixels of the image at page coordinates in hundredths of a millimetre.
QColor at(const QImage &image, int x, int y)
{
    // Integer division: any value from 5000 to 5009 lands on pixel 500.
    return image.pixelColor(x / 10, y / 10);
}

int darkPixels(const QImage &image, const QRect &pageRect)
{
    int n = 0;
    // Right and bottom bounds are exclusive after division; a pixel counts as dark when its grey
    // value is below 80.
    for (int y = pageRect.top() / 10; y < pageRect.bottom() / 10; ++y)
        for (int x = pageRect.left() / 10; x < pageRect.right() / 10; ++x)
            n += qGray(image.pixel(x, y)) < 80;
    return n;
}

// The line rule as written, measured through the back end's own text width.
long referenceCount(backend::PrintQTBackend &b, PrintManager &m, const print::string &text, long width)
{
    const size_t lf = text.find('\n');
    std::string candidate = lf == std::string::npos ? std::string(text) : text.substr(0, lf + 1);
    for (;;) {
        Scale w;
        // Each pass measures the whole candidate. It stops when the candidate fits or is down to
        // one byte; otherwise it cuts at the last space or drops one byte.
        b.getTextWidth(&m, "text", candidate, w);
        if (candidate.size() <= 1 || w.value <= width)
            break;
        const size_t space = candidate.rfind(' ');
        candidate = space == std::string::npos ? candidate.substr(0, candidate.size() - 1)
                                               : candidate.substr(0, space);
    }
    // Blanks after the kept part are added; for example "M  MM" at width 0 keeps "M" and returns
    // 3.
    size_t n = candidate.size();
    while (n < text.size() && text[n] == ' ')
        ++n;
    return long(n);
}
} // namespace

class TestPrintBackend : public QObject
{
    Q_OBJECT
private slots:
    void fonts();
    void pageSizeOnEveryDevice();
    void lineBreaking_data();
    void lineBreaking();
    void lineBreakingMatchesTheRule();
    void unknownFontsFail();
    void highlightBox_data();
    void highlightBox();
    void emptyTextsDrawNothing();
    void imageFitting_data();
    void imageFitting();
    void imagesOnThePage();
    void offsetShiftsEverything();
};

void TestPrintBackend::fonts()
{
    Canvas c;
    c.manager->createFont("bold", "Arial", Scale(UNIT_POINT, 10), true, true);
    // prepareOutput must run before fonts are cached and measured.
    QVERIFY(c.manager->prepareOutput());
    const QFont *text = c.backend().cachedFont("text");
    QVERIFY(text);
    QCOMPARE(text->pixelSize(), 325); // 370 x 0.88, truncated
    // QFontInfo reports the font actually matched for the requested Arial, which the test expects
    // to be Liberation Sans.
    QCOMPARE(QFontInfo(*text).family(), QStringLiteral("Liberation Sans"));
    const QFont *bold = c.backend().cachedFont("bold");
    QCOMPARE(bold->pixelSize(), 309); // 10 pt = 352, x 0.88
    QVERIFY(bold->bold());
    QVERIFY(bold->italic());
    QVERIFY(!text->bold());
    Scale height;
    QVERIFY(c.backend().getFontHeight(c.manager.get(), "text", height));
    // Height is only bounded: above the pixel size and under 450.
    QVERIFY(height.value > 325 && height.value < 450);
    QCOMPARE(height.unit, UNIT_HIMETRIC);
}

void TestPrintBackend::pageSizeOnEveryDevice()
{
    QTemporaryDir dir;
    QImage image(100, 100, QImage::Format_RGB32);
    QPicture picture;
    QPdfWriter pdf(dir.filePath("a.pdf"));
    // The page size does not depend on the device: even a 100 x 100 image reports A4 in hundredths
    // of a millimetre.
    for (QPaintDevice *device : std::initializer_list<QPaintDevice *>{&image, &picture, &pdf}) {
        adapter::PrintQTAdapter adapter(device);
        PrintManager manager(adapter);
        Scale w, h;
        QVERIFY(adapter.getBackend().getPageSize(&manager, w, h));
        QCOMPARE(w.value, 21000L);
        QCOMPARE(h.value, 29700L);
        QCOMPARE(manager.getPrintUnit(), UNIT_HIMETRIC);
    }
}

void TestPrintBackend::lineBreaking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthInM"); // the width as a multiple of the width of "M"
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("a single line feed") << "\n" << 5 << "\n";
    QTest::newRow("line feed ends the line") << "MM\nMM" << 10 << "MM\n";
    // At 6.5 M wide the whole string is too wide. Cutting at trailing spaces leaves at most "MM
    // MM", and the three blanks after it are then taken back.
    QTest::newRow("break at the last space that fits, blanks kept") << "MM MM   MMMMMMMM" << 6 << "MM MM   ";
    QTest::newRow("word twice the width is split") << "MMMMMMMMMM" << 5 << "MMMMM";
    // At width 0 every cut is taken until one byte remains: "M  MM" becomes "M " and then "M", and
    // its two blanks are added back.
    QTest::newRow("width 0 takes one byte and its blanks") << "M  MM" << 0 << "M  ";
    // The last space is at index 0, so the candidate empties and only the blank itself is counted.
    QTest::newRow("leading blank before a long word") << " MMMMMMMMMM" << 5 << " ";
    QTest::newRow("one byte wider than the width") << "M" << 0 << "M";
    QTest::newRow("everything fits") << "MM MM" << 10 << "MM MM";
    QTest::newRow("empty") << "" << 5 << "";
}

void TestPrintBackend::lineBreaking()
{
    QFETCH(QString, text);
    QFETCH(int, widthInM);
    QFETCH(QString, firstLine);
    Canvas c;
    QVERIFY(c.manager->prepareOutput());
    Scale m;
    c.backend().getTextWidth(c.manager.get(), "text", "M", m);
    QVERIFY(m.value > 0);
    // Half an M of slack, so no test depends on rounding of glyph widths.
    const long width = widthInM == 0 ? 0 : m.value * widthInM + m.value / 2;
    long count = -1;
    QVERIFY(
        c.backend().getLineCharacterCount(c.manager.get(), "text", text, Scale(UNIT_HIMETRIC, width), count));
    // count is in bytes; the cases use ASCII only, so it also indexes the QString.
    QCOMPARE(text.left(int(count)), firstLine);
}

void TestPrintBackend::lineBreakingMatchesTheRule()
{
    Canvas c;
    QVERIFY(c.manager->prepareOutput());
    const print::string paragraph(QStringLiteral(
        "Die Schalung der Decke über dem 2. OG wurde abgenommen; Risse im Beton   sind nicht erkennbar.\n"
        "Nachbesserung bis Freitag, Abdichtung der Fugen im Keller (Achse B-C) nach Vorgabe des Planers. "
        "Wasserundurchlässigkeitsprüfungsprotokoll folgt."));
    int lines = 0;
    // Widths run from 0, which forces byte-by-byte lines, to 17000; each width restarts from the
    // whole paragraph.
    for (const long width : {0L, 150L, 900L, 2500L, 6000L, 17000L}) {
        print::string rest = paragraph;
        while (!rest.empty()) {
            long count = 0;
            QVERIFY(c.backend().getLineCharacterCount(c.manager.get(), "text", rest,
                                                      Scale(UNIT_HIMETRIC, width), count));
            QCOMPARE(count, referenceCount(c.backend(), *c.manager, rest, width));
            // A count matching the reference consumes at least one byte of a non-empty rest, so
            // the loop ends.
            rest.erase(0, size_t(count));
            ++lines;
        }
    }
    QVERIFY(size_t(lines) > paragraph.size()); // width 0 alone gives nearly one line per byte
}

void TestPrintBackend::unknownFontsFail()
{
    Canvas c;
    QVERIFY(c.manager->prepareOutput());
    Scale w(UNIT_HIMETRIC, 77);
    long count = 42;
    // Font "fehlt" was never created; each call must fail and leave its outputs untouched.
    QVERIFY(!c.backend().getTextWidth(c.manager.get(), "fehlt", "x", w));
    QVERIFY(!c.backend().getFontHeight(c.manager.get(), "fehlt", w));
    QVERIFY(!c.backend().getLineCharacterCount(c.manager.get(), "fehlt", "x", w, count));
    QCOMPARE(w.value, 77L);
    QCOMPARE(count, 42L);
    auto *item = c.page->createText(Position(UNIT_HIMETRIC, 0, 1000, 1000, 0), "fehlt", "", ALIGN_LEFT,
                                    VALIGN_TOP, "x", false, true);
    // Drawing a text with an unknown font also fails.
    QVERIFY(!item->drawFixedItem(*c.manager));
}

void TestPrintBackend::highlightBox_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("background"); // at a corner of the text's rectangle
    QTest::addColumn<bool>("blackLetters");
    // The data expect a box only for exactly 255,255,0 and 255,0,0. Black and 254,0,0 draw no box,
    // and their letters take the text's colour.
    QTest::newRow("yellow box, black letters") << QColor(255, 255, 0) << QColor(255, 255, 0) << true;
    QTest::newRow("red box") << QColor(255, 0, 0) << QColor(255, 0, 0) << true;
    QTest::newRow("black: no box") << QColor(0, 0, 0) << QColor(Qt::white) << true;
    QTest::newRow("254 red: red letters, no box") << QColor(254, 0, 0) << QColor(Qt::white) << false;
}

void TestPrintBackend::highlightBox()
{
    QFETCH(QColor, color);
    QFETCH(QColor, background);
    QFETCH(bool, blackLetters);
    Canvas c;
    c.manager->createColor("farbe", color);
    const QRect area(2000, 2000, 8000, 1500);
    c.page->createText(Position(UNIT_HIMETRIC, area.left(), area.bottom(), area.right(), area.top()), "text",
                       "farbe", ALIGN_LEFT, VALIGN_TOP, "BETON", false, true);
    QVERIFY(c.manager->prepareOutput());
    QVERIFY(c.page->drawPage(0));
    const QImage image = c.finish();
    // Pixel 950, 330 lies inside the rectangle near its lower right corner, away from the letters.
    QCOMPARE(at(image, 9500, 3300), background);
    QCOMPARE(at(image, 1500, 1500), QColor(Qt::white)); // outside the rectangle
    QCOMPARE(darkPixels(image, area) > 100, blackLetters);
    // Letters are black, or the text's own colour when it has no box.
    int red = 0;
    // Pixels 200..349 down and 200..999 across are the text rectangle. Only strongly red pixels
    // count, so with a red box they come from the box.
    for (int y = 200; y < 350; ++y)
        for (int x = 200; x < 1000; ++x) {
            const QColor p = image.pixelColor(x, y);
            red += p.red() > 200 && p.green() < 60 && p.blue() < 60;
        }
    QCOMPARE(red > 100, !blackLetters || background == QColor(255, 0, 0));
}

void TestPrintBackend::emptyTextsDrawNothing()
{
    Canvas c;
    c.manager->createColor("gelb", QColor(255, 255, 0));
    const Position box(UNIT_HIMETRIC, 0, 5000, 10000, 0);
    // One text is empty, and the other becomes empty when ${leer} is replaced. Setting the
    // variable after creating the item is enough, since the test expects replacement when drawing.
    c.page->createText(box, "text", "gelb", ALIGN_LEFT, VALIGN_TOP, "", false, false);
    c.page->createText(box, "text", "gelb", ALIGN_LEFT, VALIGN_TOP, "${leer}", true, false);
    c.manager->getVarPool().setVar("leer", "");
    QVERIFY(c.manager->prepareOutput());
    // Drawing an empty text still succeeds.
    for (auto *item : c.page->fixedItems())
        QVERIFY(item->drawFixedItem(*c.manager));
    QCOMPARE(at(c.finish(), 5000, 2500), QColor(Qt::white)); // not even the yellow box
}

void TestPrintBackend::imageFitting_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<FITTING>("fitting");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("valign");
    QTest::addColumn<QRect>("target");
    const QRect square(0, 0, 10000, 10000);
    // Targets are in hundredths of a millimetre: a 2:1 image in a 10000 square is 10000 x 5000,
    // centred at 2500.
    QTest::newRow("wide image, centred") << QSize(2000, 1000) << square << FITTING_AUTO << int(ALIGN_CENTER)
                                         << int(VALIGN_MIDDLE) << QRect(0, 2500, 10000, 5000);
    QTest::newRow("wide image, bottom right")
        << QSize(2000, 1000) << square << FITTING_AUTO << int(ALIGN_RIGHT) << int(VALIGN_BOTTOM)
        << QRect(0, 5000, 10000, 5000);
    // The tighter side decides the scale: 5000 / 4000 gives 5000 x 3750 at the top left.
    QTest::newRow("4:3 in 5000 square") << QSize(4000, 3000) << QRect(0, 0, 5000, 5000) << FITTING_AUTO
                                        << int(ALIGN_LEFT) << int(VALIGN_TOP) << QRect(0, 0, 5000, 3750);
    // A 1:2 image at 4000 high is 2000 wide, centred at 1000 + (4000 - 2000) / 2 = 2000.
    QTest::newRow("tall image, centred")
        << QSize(500, 1000) << QRect(1000, 1000, 4000, 4000) << FITTING_AUTO << int(ALIGN_CENTER)
        << int(VALIGN_TOP) << QRect(2000, 1000, 2000, 4000);
    // Manual percentages apply to the box, not to the 10 x 10 pixels: 50% of 8000 x 2000.
    QTest::newRow("manual 50% of 8000") << QSize(10, 10) << QRect(0, 0, 8000, 2000) << FITTING_MANUAL
                                        << int(ALIGN_LEFT) << int(VALIGN_TOP) << QRect(0, 0, 4000, 1000);
    // An alignment of 7 gives a zero-width target.
    QTest::newRow("unknown alignment draws nothing")
        << QSize(10, 10) << square << FITTING_AUTO << 7 << int(VALIGN_TOP) << QRect(0, 0, 0, 10000);
}

void TestPrintBackend::imageFitting()
{
    QFETCH(QSize, pixels);
    QFETCH(QRect, box);
    QFETCH(FITTING, fitting);
    QFETCH(int, align);
    QFETCH(int, valign);
    QFETCH(QRect, target);
    Canvas c;
    // Positions in lometric, so the manual sizes are read in the position's unit.
    auto *item = c.page->createFileImage(
        Position(UNIT_LOMETRIC, box.left() / 10, (box.top() + box.height()) / 10,
                 (box.left() + box.width()) / 10, box.top() / 10),
        "x.png", ALIGN(align), VALIGN(valign), fitting, Scale(UNIT_PERCENT, 50), Scale(UNIT_PERCENT, 50));
    // imageTarget is called statically, without drawing.
    QCOMPARE(backend::PrintQTBackend::imageTarget(*c.manager, *item, pixels), target);
}

void TestPrintBackend::imagesOnThePage()
{
    QTemporaryDir dir;
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("rot.png"));
    QVERIFY(red.save(path));
    Canvas c;
    // A missing file on the page, to check that drawing carries on past it.
    c.page->createFileImage(Position(UNIT_HIMETRIC, 0, 10000, 10000, 0), "fehlt.png", ALIGN_LEFT, VALIGN_TOP,
                            FITTING_AUTO, Scale(), Scale());
    auto *item = c.page->createFileImage(Position(UNIT_HIMETRIC, 0, 10000, 10000, 0), path, ALIGN_CENTER,
                                         VALIGN_MIDDLE, FITTING_AUTO, Scale(), Scale());
    Scale w, h;
    QVERIFY(c.adapter->getBackend().getImageSize(c.manager.get(), item, w, h));
    QCOMPARE(w.value, 200L);
    QCOMPARE(h.unit, UNIT_PIXEL);
    // A third image, also missing, is added to the page; its size query fails and leaves w at 200.
    QVERIFY(!c.adapter->getBackend().getImageSize(c.manager.get(),
                                                  c.page->createFileImage(Position(), "fehlt.png", ALIGN_LEFT,
                                                                          VALIGN_TOP, FITTING_AUTO, Scale(),
                                                                          Scale()),
                                                  w, h));
    QCOMPARE(w.value, 200L);      // left as it was
    QVERIFY(c.page->drawPage(0)); // the missing file does not stop the page
    const QImage page = c.finish();
    // 200 x 100 centred in the 10000 square fills 10000 x 5000, from 2500 to 7500 down.
    QCOMPARE(at(page, 5000, 5000), QColor(Qt::red));
    QCOMPARE(at(page, 5000, 2000), QColor(Qt::white)); // above the centred 10000 x 5000
    QCOMPARE(at(page, 5000, 7400), QColor(Qt::red));
    QCOMPARE(at(page, 5000, 7700), QColor(Qt::white));
}

void TestPrintBackend::offsetShiftsEverything()
{
    Canvas c;
    // 50 mm across and 1 cm down, which are 5000 and 1000 in the page's hundredths.
    c.manager->setOffset(Scale(UNIT_MILLIMETRE, 50), Scale(UNIT_CENTIMETRE, 1));
    c.manager->createColor("blau", QColor(0, 0, 255));
    c.page->createText(Position(UNIT_HIMETRIC, 0, 1000, 4000, 0), "text", "blau", ALIGN_LEFT, VALIGN_TOP, "",
                       false, true);
    // A line along the top edge, 4000 long and 500 thick.
    c.page->createLine(Position(UNIT_HIMETRIC, 0, 0, 4000, 0), "blau", Scale(UNIT_HIMETRIC, 500));
    QVERIFY(c.manager->prepareOutput());
    QVERIFY(c.page->drawPage(0));
    const QImage page = c.finish();
    QCOMPARE(at(page, 7000, 1000), QColor(0, 0, 255)); // the line moved by 5 cm and 1 cm
    // Nothing is drawn where the line would be without the offset.
    QCOMPARE(at(page, 2000, 0), QColor(Qt::white));
    QCOMPARE(at(page, 7000, 1100), QColor(Qt::white)); // one pixel wide whatever its thickness
}

// QTEST_MAIN sets up the GUI application that fonts, images and painting need.
QTEST_MAIN(TestPrintBackend)
#include "tst_printbackend.moc"
