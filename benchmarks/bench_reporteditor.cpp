// Moving to another report in the main window, as a user does: a click in the report list and
// the "next report" command, each until the window is idle again (the editor, its fourteen
// tables, the list, the calendar and the completion lists have followed). Paired with the fair
// floor of the same change: the report's section models loaded and read without any window.
// Diaries of 1,000, 8,000 and 32,000 realistic reports (about thirty section rows each); every
// size runs in a child process of its own, so its peak memory is its own. Each click goes the
// same number of rows further at every size.
//
// Usage: bench_reporteditor [largest=32000] [changes=150]
#include "app/kqrmainwindow.h"
#include "benchcommon.h"
#include "benchwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/report/kqrentrywidget.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
using BenchCommon::median;
using BenchCommon::settle;
using BenchCommon::spread;

// The two changes a user makes, each until the window is idle; kept apart for profilers.
__attribute__((noinline)) void clickRow(KQRTableView *list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, list->getColumnIndex("number")),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settle();
}

__attribute__((noinline)) void nextReport(KQRMainWindow &w)
{
    w.ui.actionEntryGotoNext->trigger();
    settle();
}

// The floor of one change: the report's section models built, read and let go.
double floorChange(KQRDocument *doc, const KQREntryWidget *editor, int id)
{
    QElapsedTimer t;
    t.start();
    for (const KQREntryWidget::Section &section : editor->sections()) {
        KQRSqlTableModel *model = (doc->*(section.model))(id);
        model->fetch_all();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                model->data(model->index(r, c));
    }
    const double ms = t.nsecsElapsed() / 1e6;
    doc->releaseEntryModels(id);
    return ms;
}

// Child: one diary size. Prints "name value ..." lines for the parent.
int measure(int reports, int changes)
{
    QTemporaryDir home;
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.resize(1400, 900);
    if (!BenchWindow::openRealistic(w, home.filePath(QStringLiteral("Tagebuch.wl2")), reports, prompter))
        return 1;
    KQRDocument *doc = w.getDocument();
    KQREntryWidget *editor = w.ui.widgetEntry;
    KQRTableView *list = w.entryListWidget->tableView();
    QList<double> clicks, nexts, floors;
    QElapsedTimer t;
    // Every size moves the same distance per click, so the list scrolls and the calendar turns
    // its month as often at each: only the diary's size differs. Spread over the whole list,
    // it wraps around in the smaller diaries.
    constexpr int Distance = 107;
    for (int change = 0; change < changes; ++change) {
        const int row = 1 + int((qint64(change) * Distance) % (reports - 2));
        // A click on a row of the list.
        t.start();
        clickRow(list, row);
        clicks << t.nsecsElapsed() / 1e6;
        if (editor->currentRow() != row) {
            std::fprintf(stderr, "the editor did not follow the list to row %d\n", row);
            return 1;
        }
        // The next report through the menu command.
        t.start();
        nextReport(w);
        nexts << t.nsecsElapsed() / 1e6;
        if (editor->currentRow() != row + 1 || list->currentIndex().row() != row + 1) {
            std::fprintf(stderr, "the editor or the list did not go to row %d\n", row + 1);
            return 1;
        }
        // A report the window has not built: the shown one's models are already there.
        const int other = (row + Distance / 2 + 2) % reports;
        floors << floorChange(doc, editor,
                              doc->modelEntryAll()->data(other, QStringLiteral("id"), Qt::EditRole).toInt());
    }
    BenchCommon::printSeries("click", clicks);
    BenchCommon::printSeries("next", nexts);
    BenchCommon::printSeries("floor", floors);
    BenchCommon::printSeries("peak", QList<double>{BenchCommon::peakKiB() / 1024.0});
    return 0;
}

using Figures = QMap<QString, QList<double>>;

bool run(int reports, int changes, Figures *f)
{
    return BenchCommon::runSelf(
        {QStringLiteral("measure"), QString::number(reports), QString::number(changes)}, f);
}
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int exitCode = 0;
    if (BenchWindow::runAsMeasuringChild(argc, argv, measure, &exitCode))
        return exitCode;
    QApplication app(argc, argv);
    const int largest = argc > 1 ? qMax(32, QByteArray(argv[1]).toInt()) : 32000;
    const int changes = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 150;
    // Built once per size and kept in the build folder; not part of any figure.
    const QList<int> counts = BenchWindow::cachedSizes(largest);
    if (counts.isEmpty())
        return 1;
    std::printf("report change in the main window until it is idle, against the fair floor (the report's\n"
                "section models loaded and read without a window); %d changes of each kind per size\n",
                changes);
    std::printf("%8s  %-24s  %-24s  %-22s  %11s  %8s\n", "reports", "list click ms min/med/max",
                "next report ms min/med/max", "floor ms min/med/max", "click/floor", "peak MB");
    QMap<int, Figures> all;
    for (int n : counts) {
        Figures f;
        if (!run(n, changes, &f)) {
            std::fprintf(stderr, "measuring %d reports failed\n", n);
            return 1;
        }
        all.insert(n, f);
        std::printf("%8d  %-24s  %-24s  %-22s  %11.2f  %8.1f\n", n, qPrintable(spread(f["click"], 2)),
                    qPrintable(spread(f["next"], 2)), qPrintable(spread(f["floor"], 2)),
                    median(f["click"]) / median(f["floor"]), f["peak"].value(0));
        std::fflush(stdout);
    }
    const Figures &base = all.first();
    std::printf("\ngrowth against %d reports (medians):\n%8s  %10s  %10s  %10s\n", all.firstKey(), "reports",
                "click", "next", "floor");
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        std::printf("%8d  %9.2fx  %9.2fx  %9.2fx\n", it.key(), median((*it)["click"]) / median(base["click"]),
                    median((*it)["next"]) / median(base["next"]),
                    median((*it)["floor"]) / median(base["floor"]));
    return 0;
}
