// Lays out flow documents with the print-layout library, to page pictures and to PDF, and
// compares each run with the floor of the same drawing done by hand with QPainter.
// Prints min/median/max milliseconds per page over paired runs, growth over sizes and peak memory.
// Run: QT_QPA_PLATFORM=offscreen ./bench_printlib [runs]
#include "platform/memoryreuse.h"
#include "printlib/backend.h"
#include "printlib/elements_layout.h"
#include "printlib/elements_page.h"
#include "printlib/manager.h"
#include "printlib/output.h"
#include "printlib/output_flow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace print;
using namespace print::helper;
using namespace print::helper::flags;
using namespace print::output::flow;

namespace
{
// Both the engine's tables and the hand-drawn floor use this row count, so the two sides draw the
// same cells.
const int TableRows = 10;

// Builds a 90-word paragraph where word i of set s is at index (s * 5 + i * 7) % 12. Set 0
// therefore starts "Beton Termin", and set 1 starts "Estrich Beton". The engine and the floor get
// identical text for each set.
QString paragraph(int set)
{
    static const QStringList words = {"Beton", "Schalung",    "Riss", "Fuge",   "Abdichtung", "Estrich",
                                      "Putz",  "nachbessern", "bis",  "Termin", "Decke",      "Wand"};
    QStringList text;
    for (int i = 0; i < 90; ++i)
        text << words.at((set * 5 + i * 7) % words.size());
    return text.join(QLatin1Char(' '));
}

// Takes left, top, right and bottom in millimetres and passes them to Position in the order left,
// bottom, right, top.
Position mm(long left, long top, long right, long bottom)
{
    return Position(UNIT_MILLIMETRE, left, bottom, right, top);
}

// Two sets a page: a paragraph beside a half-width photo, then a table.
void buildDocument(PrintManager &m, int sets, const QString &photo, bool longWord)
{
    // The font and the colours are registered by name first. Every later item refers to them by
    // the names "text", "schwarz" and "rahmen".
    m.createFont("text", "Arial", Scale(UNIT_LOMETRIC, 37), false, false);
    m.createColor("schwarz", QColor(0, 0, 0));
    m.createColor("rahmen", QColor(90, 90, 90));
    // The page template "vorlage" carries a footer aligned right and bottom between 282 and 290
    // mm. Its ${page.cur} and ${page.count} placeholders need the final page count.
    m.createPage("vorlage")->createText(mm(20, 282, 190, 290), "text", "schwarz", ALIGN_RIGHT, VALIGN_BOTTOM,
                                        "Seite ${page.cur} von ${page.count}", true, true);
    // Layout "A" uses that template and one element "haupt", 170 mm wide and 255 mm high, and the
    // whole flow is poured into that element.
    m.createLayout("A", "A", "vorlage", "haupt")->createElement("haupt", "", mm(20, 20, 190, 275));
    output::LayoutOutput *out = m.createOutputLayout("A");
    // The long-word case adds a single 20,000-character word with no photo and no table. It
    // measures how the layout copes with text that has no break point.
    if (longWord) {
        out->addFlowItem(createText("text", "schwarz", print::string(std::string(20000, 'x'))));
        return;
    }
    for (int s = 0; s < sets; ++s) {
        // Each set places the photo on the left at 50 % of the width, followed by the paragraph
        // and a table whose columns of 20, 50 and 30 percent fill the full width.
        out->addFlowItem(
            createExternalImage(POSITION_LEFT, FITTING_AUTO, Scale(UNIT_PERCENT, 50), Scale(), photo));
        out->addFlowItem(createText("text", "schwarz", paragraph(s)));
        out->addFlowItem(createNewSpace());
        FlowTableItem *table = createTable(POSITION_LEFT, Scale(UNIT_PERCENT, 100));
        for (const int w : {20, 50, 30})
            table->addColumn(Scale(UNIT_PERCENT, w));
        table->setDrawBorder(true);
        table->setDrawCellBorder(true);
        output::common::LineItem pen;
        pen.color = "rahmen";
        // 20 units of UNIT_HIMETRIC give a line of 0.2 mm.
        pen.thickness = Scale(UNIT_HIMETRIC, 20);
        table->setBorder(pen);
        for (int r = 0; r < TableRows; ++r) {
            table->addRow();
            table->addFlowItem(0, createText("text", "schwarz", QStringLiteral("Pos. %1.%2").arg(s).arg(r)));
            table->addFlowItem(1, createText("text", "schwarz", QStringLiteral("Leistung %1").arg(r)));
            table->addFlowItem(2, createText("text", "schwarz", QStringLiteral("Firma %1").arg(r % 7)));
        }
        out->addFlowItem(table);
        out->addFlowItem(createNewSpace());
    }
}

// The same drawing by hand: Qt's own word wrap, the scaled photo, the table lines and cells.
void drawFloorSet(QPainter &p, int set, int y0, const QString &photo)
{
    // The height 6375 is 8500 × 3 / 4, which keeps the 4:3 shape of the 1200 x 900 photo. The
    // photo is read from its file again for every set.
    p.drawImage(QRect(2000, y0, 8500, 6375), QImage(photo));
    p.drawText(QRect(10500, y0, 8500, 6400), Qt::TextWordWrap, paragraph(set));
    // The table starts 6500 below the set's top, and 10 rows of 420 take 4200. A set therefore
    // spans 10700: the second set, starting at 14500, ends at 25200, above the footer at 28200.
    const int top = y0 + 6500, rowHeight = 420;
    for (int r = 0; r < TableRows; ++r) {
        const int y = top + r * rowHeight;
        p.drawText(QRect(2000, y, 3400, rowHeight), Qt::TextSingleLine,
                   QStringLiteral("Pos. %1.%2").arg(set).arg(r));
        p.drawText(QRect(5400, y, 8500, rowHeight), Qt::TextSingleLine, QStringLiteral("Leistung %1").arg(r));
        p.drawText(QRect(13900, y, 5100, rowHeight), Qt::TextSingleLine,
                   QStringLiteral("Firma %1").arg(r % 7));
        // Each row draws its bottom line and all four verticals from the table's top down to that
        // row's bottom, so the verticals grow longer with each row.
        p.drawLine(2000, y + rowHeight, 19000, y + rowHeight);
        for (const int x : {2000, 5400, 13900, 19000})
            p.drawLine(x, top, x, y + rowHeight);
    }
}

// Draws page `page` with sets 2 * page and 2 * page + 1 and a "Seite n" footer. In the long-word
// case, the whole word is wrapped anywhere inside one 17000 x 25500 box on each page.
void drawFloorPage(QPainter &p, int page, const QString &photo, const QFont &font, bool longWord)
{
    p.setFont(font);
    p.setPen(Qt::black);
    if (longWord) {
        p.drawText(QRect(2000, 2000, 17000, 25500), Qt::TextWrapAnywhere, QString(20000, QLatin1Char('x')));
        return;
    }
    drawFloorSet(p, 2 * page, 2000, photo);
    drawFloorSet(p, 2 * page + 1, 14500, photo);
    p.drawText(QRect(2000, 28200, 17000, 800), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Seite %1").arg(page + 1));
}

// A default Result, 0 ms and 0 pages, is what engineRun returns when prepareOutput fails.
struct Result {
    double ms = 0;
    unsigned long pages = 0;
};

// Lays the document out on the first device and draws every page; newPage starts each further page.
Result engineRun(QPaintDevice *first, int sets, const QString &photo, bool longWord,
                 const std::function<void(adapter::PrintQTAdapter &)> &newPage)
{
    QElapsedTimer t;
    t.start();
    adapter::PrintQTAdapter adapter(first);
    unsigned long pages = 0;
    {
        PrintManager manager(adapter);
        buildDocument(manager, sets, photo, longWord);
        if (!manager.prepareOutput())
            return {};
        pages = manager.getPageCount();
        for (unsigned long i = 0; i < pages; ++i) {
            // newPage is called only before pages after the first, because the first page goes to
            // the device the adapter was built with.
            if (i > 0)
                newPage(adapter);
            manager.drawPage(i);
        }
    }
    return {double(t.nsecsElapsed()) / 1e6, pages};
}

// One QPicture per page, each finished page dropped as a print run would save it.
Result engineToPictures(int sets, const QString &photo, bool longWord)
{
    // current holds only the page being drawn. The adapter is switched to the next picture before
    // current is replaced, so the previous picture is freed only after the adapter no longer draws
    // on it.
    auto current = std::make_unique<QPicture>();
    return engineRun(current.get(), sets, photo, longWord, [&](adapter::PrintQTAdapter &adapter) {
        auto next = std::make_unique<QPicture>();
        adapter.replacePaintdev(next.get());
        current = std::move(next);
    });
}

// An A4 PDF with zero margins. Each further page comes from the writer's own newPage.
Result engineToPdf(int sets, const QString &photo, bool longWord, const QString &file)
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return engineRun(&writer, sets, photo, longWord, [&](adapter::PrintQTAdapter &) { writer.newPage(); });
}

// The floor draws as many pages as the engine made, two sets a page.
Result floorRun(unsigned long pages, const QString &photoPath, bool longWord, const QString &pdf)
{
    // The floor draws the engine's page count, two sets a page, and times font setup and writer
    // creation as well.
    QElapsedTimer t;
    t.start();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(325);
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPicture> picture;
    QPainter p;
    if (!pdf.isEmpty()) {
        writer = std::make_unique<QPdfWriter>(pdf);
        writer->setPageSize(QPageSize(QPageSize::A4));
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        p.begin(writer.get());
        // For PDF the window maps 21000 x 29700 onto the A4 page, one unit per tenth of a
        // millimetre. The picture case sets no window.
        p.setWindow(0, 0, 21000, 29700);
    }
    for (unsigned long i = 0; i < pages; ++i) {
        if (writer) {
            if (i > 0)
                writer->newPage();
        } else {
            // The painter must end on the previous picture before it can begin on a new one. On
            // the first page it is not yet active.
            if (p.isActive())
                p.end();
            picture = std::make_unique<QPicture>();
            p.begin(picture.get());
        }
        drawFloorPage(p, int(i), photoPath, font, longWord);
    }
    // Ends the last page. For the PDF this also finishes the file inside the timed span.
    p.end();
    return {double(t.nsecsElapsed()) / 1e6, pages};
}

struct Stats {
    double min, median, max;
};

// Takes a copy and sorts it. The median is v[size / 2], the upper middle for an even count: with 4
// runs it is index 2. main keeps runs at 1 or more, so v is never empty.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// ru_maxrss is the process's peak so far, so a report line's figure includes every earlier size
// and never falls from one line to the next.
long maxRssKiB()
{
    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void report(const char *what, int runs, const std::function<Result()> &engine,
            const std::function<Result(unsigned long)> &floor)
{
    std::vector<double> e, f;
    unsigned long pages = 0;
    // Engine and floor alternate within each run, so slow drift affects both. The floor gets the
    // engine's page count, and the printed count is the last run's.
    for (int r = 0; r < runs; ++r) { // paired: engine then floor, alternating
        const Result a = engine();
        pages = a.pages;
        // std::max(1UL, pages) keeps a failed layout, which reports 0 pages, from dividing by
        // zero.
        e.push_back(a.ms / std::max(1UL, a.pages));
        const Result b = floor(a.pages);
        f.push_back(b.ms / std::max(1UL, b.pages));
    }
    const Stats se = stats(e), sf = stats(f);
    // ratio is the engine's median over the floor's. For example, 3.0 and 1.5 ms per page give
    // 2.00.
    std::printf("%-28s pages %5lu  engine ms/page %7.2f %7.2f %7.2f  floor ms/page %7.2f %7.2f %7.2f  "
                "ratio %.2f  peak RSS %ld KiB\n",
                what, pages, se.min, se.median, se.max, sf.min, sf.median, sf.max, se.median / sf.median,
                maxRssKiB());
}
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi of a non-number gives 0, which std::max raises to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    // A 1200 x 900 blue photo with a white diagonal, saved once as JPEG and read by both the
    // engine and the floor.
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 160));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 20));
    painter.drawLine(0, 0, 1200, 900);
    painter.end();
    const QString photo = dir.filePath(QStringLiteral("foto.jpg"));
    image.save(photo, "JPEG");
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));

    std::printf("min / median / max over %d paired runs; the floor draws the same pages by hand\n", runs);
    for (const int pages : {50, 100, 300}) {
        // Two sets are asked for per page. The engine's own layout still decides the page count,
        // which the report prints.
        const int sets = 2 * pages;
        char label[64];
        std::snprintf(label, sizeof label, "%d pages to pictures", pages);
        report(
            label, runs, [&] { return engineToPictures(sets, photo, false); },
            [&](unsigned long pages) { return floorRun(pages, photo, false, QString()); });
        std::snprintf(label, sizeof label, "%d pages to PDF", pages);
        report(
            label, runs, [&] { return engineToPdf(sets, photo, false, pdf); },
            [&](unsigned long pages) { return floorRun(pages, photo, false, floorPdf); });
    }
    // The long-word rows pass 0 sets, so the page count comes only from how the engine lays out
    // the one word.
    report(
        "20000-byte word to pictures", runs, [&] { return engineToPictures(0, photo, true); },
        [&](unsigned long pages) { return floorRun(pages, photo, true, QString()); });
    report(
        "20000-byte word to PDF", runs, [&] { return engineToPdf(0, photo, true, pdf); },
        [&](unsigned long pages) { return floorRun(pages, photo, true, floorPdf); });
    // Every PDF run overwrites the same file, so this size is the one from the last run, the
    // 20,000-byte word.
    std::printf("PDF size for the last run: %lld bytes\n", static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}
