// The search-hit preview of a report with a long sub-table: the report script laid out into page
// pictures and every page shown on the preview sheet, against the floor of only playing the same
// recorded pages onto a sheet-sized image. Prints ms per page (min/median/max over paired runs),
// growth over table sizes and peak memory.
// Run: QT_QPA_PLATFORM=offscreen WERKOLOG_SCRIPTS_DIR=<build>/src/Scripts ./bench_scriptpreview [runs]
#include "document/kqrdocument.h"
#include "platform/memoryreuse.h"
#include "platform/tempfolder.h"
#include "reportfixture.h"
#include "schemadocumentfixture.h"
#include "script/kqrprintpreviewwidget.h"
#include "script/kqrscriptenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Builds a fresh diary file holding one full report plus `rows` concern rows under it. It returns
// the file's path and writes the report's id to *id.
QString buildDocument(int rows, int *id)
{
    const QString path = TempFolder::filePath(QString("bench%1.wl2").arg(rows));
    // A file left from an earlier run with the same row count is removed before building.
    QFile::remove(path);
    const QStringList project{
        "INSERT INTO meta (key, value) VALUES ('fileversion', '0.3')",
        "INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, footer_left, "
        "footer_center, footer_right, createdate, entrycounter, email_subject, email_body, "
        "display_empty_categories) VALUES (1, 'Messung', 2, '', '', '', '', '', '', '2014-05-21T07:30:00', "
        "1, '', "
        "'', 0)"};
    SchemaDocumentFixture::build(path, project, [&](QSqlDatabase db) {
        ReportFixture f(db);
        *id = f.fullReport();
        // Each concern gets a distinct text and a position `i + 2`. With rows = 75, the positions
        // run from 2 to 76.
        for (int i = 0; i < rows; ++i)
            f.insert("entry_concern",
                     {{"entry_id", *id},
                      {"description", QString("Bedenken %1 gegen die Ausführung der Bewehrung "
                                              "im Bereich der Achse %2")
                                          .arg(i)
                                          .arg(i % 12)},
                      {"pos", i + 2}});
        f.syncIdGenerator();
        // The lambda's result is handed back to SchemaDocumentFixture::build.
        return f.ok();
    });
    return path;
}

struct Stats {
    double min, median, max;
};

// Takes the vector by value, so sorting leaves the caller's series untouched. It needs at least
// one value; main always supplies at least 3.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The middle index is `size / 2`. For the default 7 runs that is index 3, the true median; for
    // an even count it is the upper of the two middle values.
    return {v.front(), v[v.size() / 2], v.back()};
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // `getrusage` reports the process's high-water mark, which is never reset. Each later table
    // size therefore shows the peak of all sizes run so far.
    return u.ru_maxrss;
}
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    QApplication app(argc, argv);
    // A missing count defaults to 7 runs. Anything below 3, including text that `atoi` reads as 0,
    // becomes 3.
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    std::printf(
        "rows  pages  preview ms/page (min/median/max)  floor ms/page (min/median/max)  ratio  peak MB\n");
    for (int rows : {75, 150, 300}) {
        int id = 0;
        const QString path = buildDocument(rows, &id);
        KQRDocument doc;
        if (doc.openDocument(path) != 0) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        // One panel serves every run of a table size.
        KQRPrintPreviewWidget panel;
        std::vector<double> full, floor;
        int pages = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            QList<QString> pictures;
            KQRScriptEnv env;
            // Layout and writing of the page picture files are inside the timed span. The file
            // names are collected in `pictures`.
            env.processPrinting(3, 0, &doc, {id}, QString(), &pictures, "Bewehrung", false, false);
            panel.setPreviewFiles(pictures);
            for (int p = 0; p < pictures.size(); ++p) {
                panel.displayPage(p);
                // `grab()` renders the sheet, so each page is actually painted and not only
                // selected.
                panel.sheet()->grab();
            }
            pages = pictures.size();
            // Nanoseconds divided by 1e6 give milliseconds, which are then spread over the page
            // count.
            full.push_back(double(t.nsecsElapsed()) / 1e6 / pages);

            // Floor: the recorded pages only loaded and played onto a sheet-sized image.
            t.restart();
            for (const QString &file : pictures) {
                QPicture pic;
                pic.load(file);
                QImage img(630, 891, QImage::Format_RGB32);
                img.fill(Qt::white);
                QPainter painter(&img);
                // 630 / 21000 and 891 / 29700 both equal 0.03, so the logical window maps onto the
                // image with one uniform scale.
                painter.setWindow(0, 0, 21000, 29700);
                painter.drawPicture(0, 0, pic);
            }
            floor.push_back(double(t.nsecsElapsed()) / 1e6 / pages);
            // The page files are deleted only after the floor pass has read them.
            for (const QString &file : pictures)
                QFile::remove(file);
        }
        const Stats a = stats(full), b = stats(floor);
        // The ratio is the preview median over the floor median.
        std::printf("%4d  %5d  %8.2f / %8.2f / %8.2f        %6.2f / %6.2f / %6.2f         %5.1f  %7.1f\n",
                    rows, pages, a.min, a.median, a.max, b.min, b.median, b.max, a.median / b.median,
                    peakKb() / 1024.0);
        doc.closeDocument();
    }
    return 0;
}
