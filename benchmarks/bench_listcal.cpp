// The report list and the calendar on realistic diaries of 1,000, 8,000 and 32,000 reports:
// binding the list to the diary (as an open does, with the calendar's days), and sorting it by
// date and back by number through its header, against the fair floor (the same model sorted
// without a view). Milliseconds min / median / max and the growth of the medians.
//
// Usage: bench_listcal [largest=32000] [runs=7]
#include "benchcommon.h"
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/list/kqrentrydatewidget.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/memoryreuse.h"
#include "realisticdiary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
using BenchCommon::spread;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? qMax(32, QString(argv[1]).toInt()) : 32000;
    const int runs = argc > 2 ? qMax(1, QString(argv[2]).toInt()) : 7;
    QTemporaryDir dir;
    std::printf("report list and calendar on realistic diaries, %d runs, ms min / median / max\n", runs);
    std::printf("%8s  %-24s  %-24s  %-24s  %9s\n", "reports", "bind list + calendar", "sort by date and back",
                "sort floor", "sort/floor");
    QMap<int, QList<double>> bindMedians, sortMedians;
    for (int n : {largest / 32, largest / 4, largest}) {
        RealisticDiary::Shape shape;
        shape.reports = n;
        const QString path = dir.filePath(QString("liste%1.wl2.workingcopy").arg(n));
        QString error;
        // As the program saves a diary, with its indexes.
        if (!RealisticDiary::copy(shape, path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        KQRDocument doc;
        if (!doc.attachConnection(path))
            return 1;
        KQREntryListWidget list;
        list.resize(300, 600);
        list.show();
        KQREntryDateWidget calendar;
        calendar.show();
        KQRAllEntryTableModel *model = doc.modelEntryAllTyped();
        QObject::connect(model, &KQRAllEntryTableModel::reportDatesChanged, &calendar,
                         &KQREntryDateWidget::setAvailableDates);
        const int numberColumn = model->fieldIndex("number");
        const int dateColumn = model->fieldIndex("inspection_date");
        QList<double> binds, sorts, floors;
        QElapsedTimer t;
        for (int r = 0; r < runs; ++r) {
            list.slotDocumentClosed(&doc);
            settle();
            model->select();
            t.start();
            list.slotDocumentOpened(&doc);
            model->updateDates();
            settle();
            binds << t.nsecsElapsed() / 1e6;

            QHeaderView *header = list.tableView()->horizontalHeader();
            // As in the window, a report is shown: the newest, which the sort by date moves to
            // the end and finds again.
            list.tableView()->setCurrentIndex(model->index(0, numberColumn));
            settle();
            t.start();
            header->setSortIndicator(dateColumn, Qt::AscendingOrder);
            header->setSortIndicator(numberColumn, Qt::DescendingOrder);
            settle();
            sorts << t.nsecsElapsed() / 1e6;

            t.start();
            model->sort(dateColumn, Qt::AscendingOrder);
            model->fetch_all();
            model->sort(numberColumn, Qt::DescendingOrder);
            model->fetch_all();
            floors << t.nsecsElapsed() / 1e6;
        }
        std::printf("%8d  %-24s  %-24s  %-24s  %8.2fx\n", n, qPrintable(spread(binds, 1)),
                    qPrintable(spread(sorts, 1)), qPrintable(spread(floors, 1)),
                    median(sorts) / median(floors));
        bindMedians.insert(n, binds);
        sortMedians.insert(n, sorts);
        list.slotDocumentClosed(&doc);
        doc.detachConnection();
    }
    std::printf("growth of the medians against %d reports:", bindMedians.firstKey());
    for (auto it = bindMedians.cbegin(); it != bindMedians.cend(); ++it)
        std::printf(" %d: bind %.2fx, sort %.2fx;", it.key(),
                    median(it.value()) / median(bindMedians.first()),
                    median(sortMedians[it.key()]) / median(sortMedians.first()));
    std::printf("\n");
    return 0;
}
