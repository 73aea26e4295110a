// The ten list printouts as a user meets them: the realistic diary of 1,000, 8,000 or 32,000
// reports opened in the main window, the list's PDF command, its dialog set to all reports
// (rows without a company too, by date ascending, the company summary of the hours and equipment
// lists on) and "Drucken" until the PDF is written; once for one month of reports (March 2001,
// the same 40 reports in every size) and once for the whole diary. Per list, scope and size:
// milliseconds of the print button min / median / max, the rows (entries of the list's kind in
// the chosen reports) and pages it printed, milliseconds per page, microseconds per row, peak
// memory against the window with the diary open, and the longest time the window did not answer
// during the command; then the growth of the cost per row from the smallest size on, which stays
// flat for a list whose cost grows with its output only.
//
// Usage: bench_lists [sizes=1000,8000,32000] [runs=3] [budget s=300] [lists=0,1,...,9]
// A whole-diary print whose time projected from the two sizes before exceeds the budget is left
// out at that size and its projection printed. Each list and size runs in a child process of its
// own (peak memory per scope; the program's settings stay in a temporary folder). With
// WERKOLOG_BENCH_KEEP_PDFS=<folder> the last PDF of every list, scope and size is kept there.
#include "app/kqrmainwindow.h"
#include "app/lists/cwkmangellistedialog.h"
#include "benchcommon.h"
#include "benchwindow.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "editor/inputs/kqrdateedit.h"
#include "platform/memoryreuse.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkprintout.h"
#include "realisticdiary.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

const QDate MonthFrom(2001, 3, 1);
const QDate MonthTo(2001, 3, 31);

struct ListKind {
    const char *name;
    // Entries of the list's kind, of the reports joined as "entry".
    const char *rowsSql;
};

// By list type, as the dialog numbers them.
const ListKind Lists[10] = {
    {"deficiencies",
     "SELECT (SELECT COUNT(*) FROM entry_progress JOIN entry ON entry.id=entry_progress.entry_id WHERE "
     "entry_progress.type=4 AND LENGTH(TRIM(entry_progress.description))>0%1) + (SELECT COUNT(*) FROM entry "
     "WHERE LENGTH(TRIM(deficiencies))>0%1)"},
    {"obstructions",
     "SELECT COUNT(*) FROM entry_progress JOIN entry ON entry.id=entry_progress.entry_id WHERE "
     "entry_progress.type=2 AND LENGTH(TRIM(entry_progress.description))>0%1"},
    {"delays", "SELECT COUNT(*) FROM entry_progress JOIN entry ON entry.id=entry_progress.entry_id WHERE "
               "entry_progress.type=1 AND LENGTH(TRIM(entry_progress.description))>0%1"},
    {"directives", "SELECT COUNT(*) FROM entry_task JOIN entry ON entry.id=entry_task.entry_id WHERE "
                   "entry_task.type=1 AND LENGTH(TRIM(entry_task.description))>0%1"},
    {"additional services",
     "SELECT COUNT(*) FROM entry_task JOIN entry ON entry.id=entry_task.entry_id WHERE "
     "entry_task.type=2 AND LENGTH(TRIM(entry_task.description))>0%1"},
    {"materials", "SELECT COUNT(*) FROM entry_constructionmaterial JOIN entry ON "
                  "entry.id=entry_constructionmaterial.entry_id WHERE "
                  "LENGTH(TRIM(entry_constructionmaterial.material))>0%1"},
    {"measures", "SELECT COUNT(*) FROM entry_constructionmeasure JOIN entry ON "
                 "entry.id=entry_constructionmeasure.entry_id WHERE "
                 "LENGTH(TRIM(entry_constructionmeasure.description))>0%1"},
    {"plans and documents", "SELECT COUNT(*) FROM entry_scheduleddelivery JOIN entry ON "
                            "entry.id=entry_scheduleddelivery.entry_id WHERE 1%1"},
    {"working hours", "SELECT COUNT(*) FROM entry_workforce JOIN entry ON entry.id=entry_workforce.entry_id "
                      "WHERE 1%1"},
    {"equipment", "SELECT COUNT(*) FROM entry_equipment JOIN entry ON entry.id=entry_equipment.entry_id "
                  "WHERE 1%1"},
};

QAction *pdfAction(KQRMainWindow &w, int type)
{
    QAction *actions[10] = {
        w.ui.actionMangelListePDF,   w.ui.actionObstructionListPDF,      w.ui.actionDelayListPDF,
        w.ui.actionDirectiveListPDF, w.ui.actionAuxiliaryServiceListPDF, w.ui.actionMaterialListPDF,
        w.ui.actionMeasureListPDF,   w.ui.actionDeliveryListPDF,         w.ui.actionTimeRecordingPDF,
        w.ui.actionEquipmentPDF};
    return actions[type];
}

// The resident set's high-water mark since the last reset, in MB; the process's peak where the
// kernel does not let it be reset.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double peakMB(bool resettable)
{
    if (resettable) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)"))
                                                  .match(QString::fromLatin1(status.readAll()));
            if (m.hasMatch())
                return m.captured(1).toDouble() / 1024.0;
        }
    }
    return double(BenchCommon::peakKiB()) / 1024.0;
}

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("VmRSS:\\s*(\\d+)")).match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

// Page objects of a PDF as Qt writes them ("/Type /Page", not the page tree's "/Pages").
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    int pages = 0;
    for (int at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1)) {
        const int next = at + 11;
        if (next >= bytes.size() || bytes.at(next) != 's')
            ++pages;
    }
    return pages;
}

template <class W> W *child(QObject *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// The dialog's choices as a user sets them: all reports (with the month's dates or not), rows
// without a company too, by date ascending.
void choose(CWkMangelListeDialog *d, bool month)
{
    child<QRadioButton>(d, "radioButtonAll")->setChecked(true);
    child<QCheckBox>(d, "checkBoxFirma")->setChecked(false);
    child<QCheckBox>(d, "checkBoxAnonymous")->setChecked(true);
    child<QRadioButton>(d, "radioButtonSortByDate")->setChecked(true);
    child<QRadioButton>(d, "radioButtonAscending")->setChecked(true);
    child<QCheckBox>(d, "checkBoxDate")->setChecked(month);
    const bool modified = doc_modified;
    child<KQRDateEdit>(d, "dateEditFrom")->setDate(MonthFrom);
    child<KQRDateEdit>(d, "dateEditTo")->setDate(MonthTo);
    doc_modified = modified;
}

// The child: one list on one size, the month's and the whole diary's runs. Prints
// "name value ..." lines.
int measure(const QString &folder, int reports, int type, int runs, bool whole)
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow window;
    window.resize(1400, 900);
    if (!BenchWindow::openRealistic(window, folder + "/Diary.wl2", reports, prompter))
        return 1;
    prompter.clear();

    // The window's event loop ticks; the longest gap between two ticks is how long it did not
    // answer.
    BenchCommon::LoopGaps loopGaps(20);

    const QString pdf = folder + "/List.pdf";
    const QString keep = qEnvironmentVariable("WERKOLOG_BENCH_KEEP_PDFS");
    const bool resettable = resetPeak();
    for (const bool month : {true, false}) {
        if (!month && !whole)
            break;
        const QString scope = month ? QStringLiteral("month") : QStringLiteral("whole");
        QSqlQuery count(CWkPrintout::database());
        const QString range = month ? QStringLiteral(" AND entry.inspection_date BETWEEN '%1' AND '%2'")
                                          .arg(MonthFrom.toString(Qt::ISODate), MonthTo.toString(Qt::ISODate))
                                    : QString();
        if (!count.exec(QString::fromLatin1(Lists[type].rowsSql).arg(range)) || !count.next()) {
            std::fprintf(stderr, "counting the rows failed\n");
            return 1;
        }
        const int rows = count.value(0).toInt();
        const double resident = residentMB();
        resetPeak();
        QList<double> times, commands, gaps;
        int pages = 0;
        for (int r = 0; r < runs; ++r) {
            QFile::remove(pdf);
            opener.opened.clear();
            prompter.answerText(pdf);
            double printed = -1;
            QTimer driver;
            driver.setInterval(5);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                auto *d = qobject_cast<CWkMangelListeDialog *>(QApplication::activeModalWidget());
                if (!d || !d->isVisible())
                    return;
                driver.stop();
                choose(d, month);
                QElapsedTimer t;
                t.start();
                child<QPushButton>(d, "pushButtonPrint")->click();
                printed = t.nsecsElapsed() / 1e6;
                if (d->isVisible())
                    d->reject();
            });
            driver.start();
            loopGaps.start();
            QElapsedTimer command;
            command.start();
            pdfAction(window, type)->trigger();
            const double commanded = command.nsecsElapsed() / 1e6;
            QApplication::processEvents();
            const qint64 longestGap = loopGaps.stop();
            // The hours and equipment lists say so when the reports hold nothing to print.
            const bool nothing = rows == 0 && prompter.count(Prompter::Information) == 1;
            if (!nothing && (printed < 0 || !QFileInfo::exists(pdf) || opener.opened.size() != 1 ||
                             prompter.log().size() != 1)) {
                std::fprintf(stderr, "%s %s: no PDF written: %s\n", Lists[type].name, qPrintable(scope),
                             qPrintable(prompter.dump()));
                return 1;
            }
            prompter.clear();
            times << printed;
            commands << commanded;
            gaps << longestGap / 1e6;
            pages = nothing ? 0 : pdfPages(pdf);
        }
        if (!keep.isEmpty()) {
            const QString kept =
                QStringLiteral("%1/%2-%3-%4.pdf").arg(keep).arg(type).arg(scope).arg(reports);
            QFile::remove(kept);
            QFile::copy(pdf, kept);
        }
        const QByteArray prefix = scope.toLatin1() + '_';
        BenchCommon::printSeries(prefix + "print", times);
        BenchCommon::printSeries(prefix + "command", commands);
        BenchCommon::printSeries(prefix + "gap", gaps);
        BenchCommon::printSeries(prefix + "rows", QList<double>{double(rows)});
        BenchCommon::printSeries(prefix + "pages", QList<double>{double(pages)});
        BenchCommon::printSeries(prefix + "peak", QList<double>{peakMB(resettable) - resident});
        std::fflush(stdout);
    }
    window.closeDocument(false);
    return 0;
}

struct Result {
    QList<double> print, gap;
    double rows = 0;
    double pages = 0;
    double peak = 0;
    bool measured = false;
    double projected = 0; // seconds, when left out
};

QString cell(const Result &r, int decimals)
{
    return r.measured ? BenchCommon::spread(r.print, decimals) : QStringLiteral("-");
}

// The offscreen platform's note on every dialog shown says nothing about the lists.
void quietNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (argc == 7 && QByteArray(argv[1]) == "measure") {
        BenchCommon::privateHome(QString::fromLocal8Bit(argv[2]));
        qInstallMessageHandler(quietNotes);
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
        QCoreApplication::setApplicationName(QStringLiteral("Werkolog"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        return measure(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                       QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt(), QByteArray(argv[6]) == "1");
    }
    QCoreApplication app(argc, argv);
    const auto numbers = [&](int i, const QList<int> &otherwise) {
        if (argc <= i)
            return otherwise;
        QList<int> out;
        for (const QByteArray &n : QByteArray(argv[i]).split(','))
            out << n.toInt();
        return out;
    };
    const QList<int> sizes = numbers(1, {1000, 8000, 32000});
    const int runs = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;
    const double budget = argc > 3 ? qMax(1.0, QByteArray(argv[3]).toDouble()) : 300.0;
    const QList<int> types = numbers(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    QTemporaryDir temp;
    QString error;
    if (!RealisticDiary::cacheAll(sizes, &error)) {
        std::fprintf(stderr, "no diaries: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("list printouts to PDF through their dialog on realistic diaries, %d runs; print button ms "
                "min / median / max;\nmonth: reports of %s to %s; whole: every report; peak: MB above the "
                "window with the diary open;\nno answer: the longest time the window's event loop did not "
                "run during the command (median)\n\n",
                runs, qPrintable(MonthFrom.toString(Qt::ISODate)), qPrintable(MonthTo.toString(Qt::ISODate)));
    std::printf("%-20s %-6s %7s %7s %6s %-30s %9s %9s %8s %10s\n", "list", "scope", "reports", "rows",
                "pages", "ms", "ms/page", "us/row", "peak MB", "no answer");
    QMap<int, QMap<QString, QMap<int, Result>>> all; // type, scope, size
    for (const int type : types) {
        if (type < 0 || type > 9)
            continue;
        for (int i = 0; i < sizes.size(); ++i) {
            const int reports = sizes.at(i);
            // The whole diary only where the two sizes before let it be expected within the budget.
            bool whole = true;
            double projected = 0;
            if (i >= 2) {
                const Result &a = all[type][QStringLiteral("whole")].value(sizes.at(i - 2));
                const Result &b = all[type][QStringLiteral("whole")].value(sizes.at(i - 1));
                if (a.measured && b.measured) {
                    const double ma = BenchCommon::median(a.print), mb = BenchCommon::median(b.print);
                    const double exponent =
                        std::log(qMax(1e-3, mb / ma)) / std::log(double(sizes.at(i - 1)) / sizes.at(i - 2));
                    projected =
                        mb / 1000.0 * std::pow(double(reports) / sizes.at(i - 1), qMax(1.0, exponent));
                    whole = projected <= budget;
                } else {
                    whole = false;
                }
            }
            const QString folder = temp.path() + QStringLiteral("/r%1-t%2").arg(reports).arg(type);
            QDir().mkpath(folder);
            QMap<QString, QList<double>> series;
            if (!BenchCommon::runSelf({"measure", folder, QString::number(reports), QString::number(type),
                                       QString::number(runs), whole ? "1" : "0"},
                                      &series))
                return 1;
            QDir(folder).removeRecursively();
            for (const QString &scope : {QStringLiteral("month"), QStringLiteral("whole")}) {
                Result r;
                r.measured = series.contains(scope + "_print");
                r.print = series.value(scope + "_print");
                r.gap = series.value(scope + "_gap");
                r.rows = series.value(scope + "_rows").value(0);
                r.pages = series.value(scope + "_pages").value(0);
                r.peak = series.value(scope + "_peak").value(0);
                if (!r.measured)
                    r.projected = projected;
                all[type][scope][reports] = r;
                if (!r.measured) {
                    std::printf("%-20s %-6s %7d  left out: about %.0f s projected from the smaller sizes\n",
                                Lists[type].name, qPrintable(scope), reports, projected);
                    continue;
                }
                const double m = BenchCommon::median(r.print);
                std::printf("%-20s %-6s %7d %7.0f %6.0f %-30s %9.1f %9.1f %8.1f %10.0f\n", Lists[type].name,
                            qPrintable(scope), reports, r.rows, r.pages, qPrintable(cell(r, 1)),
                            r.pages > 0 ? m / r.pages : 0.0, r.rows > 0 ? m * 1000.0 / r.rows : 0.0, r.peak,
                            BenchCommon::median(r.gap));
            }
            std::fflush(stdout);
        }
    }

    std::printf("\ngrowth against %d reports: of the median print (of the rows) and of the cost per row\n",
                sizes.first());
    for (const int type : types) {
        if (type < 0 || type > 9)
            continue;
        for (const QString &scope : {QStringLiteral("month"), QStringLiteral("whole")}) {
            const QMap<int, Result> &bySize = all[type][scope];
            const Result &base = bySize.value(sizes.first());
            if (!base.measured)
                continue;
            const double baseMedian = BenchCommon::median(base.print);
            const double basePerRow = base.rows > 0 ? baseMedian / base.rows : 0;
            std::printf("%-20s %-6s", Lists[type].name, qPrintable(scope));
            for (const int reports : sizes) {
                const Result &r = bySize.value(reports);
                if (!r.measured) {
                    std::printf("  %d: left out", reports);
                    continue;
                }
                const double m = BenchCommon::median(r.print);
                const double perRow = r.rows > 0 ? m / r.rows : 0;
                std::printf("  %d: %.2fx (rows %.2fx), per row %.2fx", reports, m / baseMedian,
                            base.rows > 0 ? r.rows / base.rows : 0.0,
                            basePerRow > 0 ? perRow / basePerRow : 0.0);
            }
            std::printf("\n");
        }
    }
    return 0;
}
