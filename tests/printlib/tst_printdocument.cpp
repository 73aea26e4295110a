/*
 * End-to-end test that renders a multi-page report through the Qt adapter, once into a PDF and
 * once into one QPicture per page. initTestCase writes a photo into the temporary directory.
 * reportToPdf checks the PDF's pages and the order of its text with PdfTools, then rasterises the
 * first page to look for the highlight colour. reportToPictures compares its page count with
 * pdfPageCount, which only reportToPdf sets, so it relies on QtTest running the slots in the order
 * they are declared.
 */
#include "pdftools.h"

#include "printlib/backend.h"
#include "printlib/elements_layout.h"
#include "printlib/elements_page.h"
#include "printlib/manager.h"
#include "printlib/output.h"
#include "printlib/output_flow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>

using namespace print;
using namespace print::helper;
using namespace print::helper::flags;
using namespace print::output::flow;

namespace
{
// Ninety rows are more than the frames of one page can hold, so the table has to continue on later
// pages.
const int TableRows = 90;

// Takes the edges in reading order (left, top, right, bottom) and reorders them into Position's
// (left, bottom, right, top).
Position mm(long left, long top, long right, long bottom)
{
    return Position(UNIT_MILLIMETRE, left, bottom, right, top);
}

// A report over layout A (two frames) that continues on layout B (linking to itself):
// a title, text beside a half-width photo, a bordered table across frames, a closing line.
void buildReport(PrintManager &m, const QString &photo)
{
    // The body font is 37 LOMETRIC, which is 3.7 mm.
    m.createFont("text", "Arial", Scale(UNIT_LOMETRIC, 37), false, false);
    m.createFont("titel", "Arial", Scale(UNIT_POINT, 16), true, false);
    m.createColor("schwarz", QColor(0, 0, 0));
    m.createColor("rahmen", QColor(90, 90, 90));
    m.createColor("gelb", QColor(255, 255, 0));
    // "Beton" occurs in the paragraph beside the photo, so the first page must show yellow
    // marking.
    m.setFlowHighlightText("Beton");
    m.setFlowHighlightColor("gelb");

    // Template pages vorlageA and vorlageB each carry a header, a rule under it and a footer with
    // the page variables. Only the header text differs between them.
    for (const char *name : {"A", "B"}) {
        elements::Page *page = m.createPage(print::string("vorlage") + name);
        page->createText(mm(20, 10, 190, 20), "titel", "schwarz", ALIGN_LEFT, VALIGN_TOP,
                         print::string(name[0] == 'A' ? "Bautagebuch Kopf A" : "Fortsetzung B"), false, true);
        page->createLine(mm(20, 22, 190, 22), "rahmen", Scale(UNIT_MILLIMETRE, 1));
        page->createText(mm(20, 282, 190, 290), "text", "schwarz", ALIGN_RIGHT, VALIGN_BOTTOM,
                         "Seite ${page.cur} von ${page.count}", true, true);
    }
    // Layout A fills frame oben and then unten, then passes to layout B. B names itself as its
    // next layout, so every page after the first is built on vorlageB.
    elements::Layout *a = m.createLayout("A", "B", "vorlageA", "oben");
    a->createElement("oben", "unten", mm(20, 30, 190, 140));
    a->createElement("unten", "", mm(20, 145, 190, 275));
    m.createLayout("B", "B", "vorlageB", "haupt")->createElement("haupt", "", mm(20, 30, 190, 275));

    output::LayoutOutput *out = m.createOutputLayout("A");
    out->addFlowItem(createText("titel", "schwarz", "Bericht Nr. 12"));
    out->addFlowItem(createNewSpace());
    // The photo takes half of the frame width at the left, so the paragraph that follows flows
    // beside it.
    out->addFlowItem(
        createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(UNIT_PERCENT, 50), Scale(), photo));
    QStringList words;
    // Zero-padding to two digits keeps every word a distinct substring (Wort05 versus Wort50), so
    // the count of 1 checked in reportToPdf is exact.
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("Wort%1").arg(i, 2, 10, QLatin1Char('0'));
    out->addFlowItem(createText("text", "schwarz",
                                QStringLiteral("Anfang neben dem Foto: Beton der Decke. ") + words.join(' ') +
                                    QStringLiteral(" Absatzende.")));
    out->addFlowItem(createNewSpace());
    FlowTableItem *table = createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100));
    table->addColumn(Scale(UNIT_PERCENT, 20));
    table->addColumn(Scale(UNIT_PERCENT, 50));
    table->addColumn(Scale(UNIT_PERCENT, 30));
    table->setDrawBorder(true);
    table->setDrawCellBorder(true);
    output::common::LineItem pen;
    pen.color = "rahmen";
    pen.thickness = Scale(UNIT_HIMETRIC, 20);
    table->setBorder(pen);
    // Cell spacing of 100 left and right and 50 at the top and bottom, in Position's order (left,
    // bottom, right, top).
    FlowTableItem::CELL_INFO spacing;
    spacing.spacing = Position(UNIT_HIMETRIC, 100, 50, 100, 50);
    table->setCellInfo(spacing);
    for (int r = 1; r <= TableRows; ++r) {
        table->addRow();
        table->addFlowItem(
            0, createText("text", "schwarz", QStringLiteral("Zeile %1").arg(r, 3, 10, QLatin1Char('0'))));
        table->addFlowItem(1, createText("text", "schwarz", QStringLiteral("Beschreibung %1").arg(r)));
        table->addFlowItem(2, createText("text", "schwarz", QStringLiteral("Firma %1").arg(r % 7)));
    }
    out->addFlowItem(table);
    out->addFlowItem(createNewSpace());
    out->addFlowItem(createText("text", "schwarz", "Ende des Berichts"));
}

// Counts pixels that are near pure yellow (red and green above 220, blue below 60). The blue and
// white photo and the black and grey text do not fall in that range.
int yellowPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 220 && c.green() > 220 && c.blue() < 60;
        }
    return n;
}
} // namespace

class TestPrintDocument : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reportToPdf();
    void reportToPictures();

private:
    // Holds the photo and every file written here; it is removed together with the test object.
    QTemporaryDir dir;
    QString photo;
    // Set by reportToPdf and used by reportToPictures to check that both targets get the same
    // number of pages.
    unsigned long pdfPageCount = 0;
};

void TestPrintDocument::initTestCase()
{
    // An 800 by 600 image filled with blue and crossed by a white diagonal, saved as PNG for the
    // report's image item.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 160));
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 20));
    p.drawLine(0, 0, 800, 600);
    p.end();
    photo = dir.filePath(QStringLiteral("foto.png"));
    QVERIFY(image.save(photo));
}

void TestPrintDocument::reportToPdf()
{
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    {
        // The writer lives in its own scope so that the PDF is finished and closed before PdfTools
        // reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        adapter::PrintQTAdapter adapter(&writer);
        PrintManager manager(adapter);
        buildReport(manager, photo);
        QVERIFY(manager.prepareOutput());
        pdfPageCount = manager.getPageCount();
        QVERIFY2(pdfPageCount >= 3, "the table must run over more than one page");
        for (unsigned long page = 0; page < pdfPageCount; ++page) {
            // The writer already holds the first page; every later page has to be opened before
            // the manager draws into it.
            if (page > 0)
                writer.newPage();
            QVERIFY(manager.drawPage(page));
        }
    }
    QCOMPARE(PdfTools::pdfPages(pdf), int(pdfPageCount));
    const QStringList pages = PdfTools::pdfTexts(pdf);
    QCOMPARE(pages.size(), int(pdfPageCount));
    const QString all = pages.join(QLatin1Char('\n'));

    QCOMPARE(all.count(QStringLiteral("Bautagebuch Kopf A")), 1);
    // Only the first page is built over vorlageA; all the others use vorlageB.
    QCOMPARE(all.count(QStringLiteral("Fortsetzung B")), int(pdfPageCount) - 1);
    QVERIFY(pages.first().contains(QStringLiteral("Seite 1 von %1").arg(pdfPageCount)));
    QVERIFY(pages.last().contains(QStringLiteral("Seite %1 von %1").arg(pdfPageCount)));
    // Every text once, in order: title, the paragraph's words, the table rows, the closing line.
    QStringList expected{QStringLiteral("Bericht Nr. 12"), QStringLiteral("Anfang neben dem Foto")};
    for (int i = 0; i < 60; ++i)
        expected << QStringLiteral("Wort%1").arg(i, 2, 10, QLatin1Char('0'));
    expected << QStringLiteral("Absatzende.");
    for (int r = 1; r <= TableRows; ++r)
        expected << QStringLiteral("Zeile %1").arg(r, 3, 10, QLatin1Char('0'));
    expected << QStringLiteral("Ende des Berichts");
    // from holds the position of the previous expected text; each text must occur exactly once and
    // no earlier than the one before it.
    int from = 0;
    for (const QString &text : expected) {
        QCOMPARE(all.count(text), 1);
        const int at = all.indexOf(text);
        QVERIFY2(at >= from, qPrintable(text + QStringLiteral(" out of order")));
        from = at;
    }
    QVERIFY(pages.last().contains(QStringLiteral("Ende des Berichts")));
    // The last table row must not reach the first page, which shows that the table really was
    // split.
    QVERIFY(!pages.first().contains(QStringLiteral("Zeile %1").arg(TableRows)));

    // The found word is marked: yellow boxes on the first page.
    const QString png = dir.filePath(QStringLiteral("seite"));
    // pdftoppm renders only page 1, at 40 dpi, to a PNG that it names with the prefix plus
    // "-1.png".
    PdfTools::run(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, png});
    const QImage first(png + QStringLiteral("-1.png"));
    QVERIFY(!first.isNull());
    QVERIFY(yellowPixels(first) > 10);
}

void TestPrintDocument::reportToPictures()
{
    // A deque keeps references to its existing pictures valid on emplace_back, while the adapter
    // keeps a pointer to the picture it is painting.
    std::deque<QPicture> pictures(1);
    unsigned long count = 0;
    {
        adapter::PrintQTAdapter adapter(&pictures.front());
        PrintManager manager(adapter);
        buildReport(manager, photo);
        QVERIFY(manager.prepareOutput());
        count = manager.getPageCount();
        for (unsigned long page = 0; page < count; ++page) {
            if (page > 0) {
                pictures.emplace_back();
                // Switches the adapter to a fresh picture before the next page is drawn, so each
                // page is recorded on its own.
                adapter.replacePaintdev(&pictures.back());
            }
            QVERIFY(manager.drawPage(page));
        }
    }
    QCOMPARE(count, pdfPageCount);
    QCOMPARE(pictures.size(), size_t(count));
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Played back the way the preview does: the picture holds page coordinates.
        QImage page(630, 891, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setWindow(0, 0, 21000, 29700);
        p.drawPicture(0, 0, pictures[i]);
        p.end();
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 100;
        // More than 200 dark pixels show that the page's text and lines were actually recorded.
        QVERIFY2(dark > 200, qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
        if (i == 0)
            QVERIFY(yellowPixels(page) > 10);
    }
}

// QTEST_MAIN is used instead of the GUI-less variant because this file paints fonts and images
// through QPainter.
QTEST_MAIN(TestPrintDocument)
#include "tst_printdocument.moc"
