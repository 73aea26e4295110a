// The report commands of the main window on realistic diaries of 1,000, 8,000 and 32,000
// reports, each until the window is idle again: a new report, a copy of the shown report, the
// deletion of a report (the question answered yes), the last and the first report, and a date
// chosen in the calendar. Milliseconds min / median / max per command and the growth of the
// medians over the sizes, which stays flat for a command whose work does not grow with the
// diary; every size runs in a child process of its own.
//
// Usage: bench_reportcommands [largest=32000] [runs=15]
#include "app/kqrmainwindow.h"
#include "benchcommon.h"
#include "benchwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrentrywidget.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{
using BenchCommon::median;
using BenchCommon::settle;
using BenchCommon::spread;

double timed(const std::function<void()> &command)
{
    QElapsedTimer t;
    t.start();
    command();
    settle();
    return t.nsecsElapsed() / 1e6;
}

int count()
{
    QSqlQuery query(*KQRDocument::database());
    return query.exec(QStringLiteral("SELECT count(*) FROM entry")) && query.next() ? query.value(0).toInt()
                                                                                    : -1;
}

int measure(int reports, int runs)
{
    QTemporaryDir home;
    BenchCommon::privateHome(home.path());
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.resize(1400, 900);
    if (!BenchWindow::openRealistic(w, home.filePath(QStringLiteral("Tagebuch.wl2")), reports, prompter))
        return 1;
    KQRSqlTableModel *all = w.getDocument()->modelEntryAll();
    QMap<QString, QList<double>> f;
    for (int r = 0; r < runs; ++r) {
        const int before = count();
        f["new"] << timed([&] { w.ui.actionEntryNew->trigger(); });
        f["copy"] << timed([&] { w.ui.actionEntryCopy->trigger(); });
        if (count() != before + 2) {
            std::fprintf(stderr, "new and copy made %d reports\n", count() - before);
            return 1;
        }
        prompter.answer(QMessageBox::Yes);
        f["delete"] << timed([&] { w.ui.actionEntryDelete->trigger(); });
        f["last"] << timed([&] { w.ui.actionEntryGotoLast->trigger(); });
        const int last = w.ui.widgetEntry->currentRow();
        f["first"] << timed([&] { w.ui.actionEntryGotoFirst->trigger(); });
        if (last != count() - 1 || w.ui.widgetEntry->currentRow() != 0) {
            std::fprintf(stderr, "last and first went to rows %d and %d\n", last,
                         w.ui.widgetEntry->currentRow());
            return 1;
        }
        const QDate date =
            all->data((r * 7919) % before, QStringLiteral("inspection_date"), Qt::EditRole).toDate();
        f["date"] << timed([&] {
            bool accepted = false;
            w.slotEntryDateSelected(date, accepted);
        });
    }
    for (auto it = f.cbegin(); it != f.cend(); ++it)
        BenchCommon::printSeries(qPrintable(it.key()), *it);
    w.closeDocument(false);
    return 0;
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
    const int runs = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 15;
    // Built once per size and kept in the build folder; not part of any figure.
    const QList<int> counts = BenchWindow::cachedSizes(largest);
    if (counts.isEmpty())
        return 1;
    const QStringList commands{"new", "copy", "delete", "last", "first", "date"};
    std::printf("report commands in the main window until it is idle, ms min / median / max over %d runs\n",
                runs);
    std::printf("%8s", "reports");
    for (const QString &c : commands)
        std::printf("  %-22s", qPrintable(c));
    std::printf("\n");
    QMap<int, QMap<QString, QList<double>>> sizes;
    for (int n : counts) {
        QMap<QString, QList<double>> f;
        if (!BenchCommon::runSelf({QStringLiteral("measure"), QString::number(n), QString::number(runs)},
                                  &f)) {
            std::fprintf(stderr, "measuring %d reports failed\n", n);
            return 1;
        }
        sizes.insert(n, f);
        std::printf("%8d", n);
        for (const QString &c : commands)
            std::printf("  %-22s", qPrintable(spread(f[c], 2)));
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\ngrowth of the medians against %d reports:\n%8s", sizes.firstKey(), "reports");
    for (const QString &c : commands)
        std::printf("  %8s", qPrintable(c));
    std::printf("\n");
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        std::printf("%8d", it.key());
        for (const QString &c : commands)
            std::printf("  %7.2fx", median((*it)[c]) / median(sizes.first()[c]));
        std::printf("\n");
    }
    return 0;
}
