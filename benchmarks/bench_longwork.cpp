// The commands that read or write a whole diary, as a site manager runs them on a diary of years:
// the realistic diary opened in the main window, each command through its menu action with its
// dialogs answered as a user answers them. Per command: the whole time until the window is idle
// again, the longest time the window's event loop did not run, whether a progress window came
// up (a progress dialog with Cancel, or only a notice without one) and after how long, and for
// the commands that offer Cancel, whether a Cancel pressed after two seconds left the diary as it
// was (its reports, its file and no half-written output).
//
// Usage: bench_longwork [reports=32000] [commands=all, comma separated]
// Each command runs in a child process of its own on a fresh copy of the diary (the program's
// settings in a temporary folder).
#include "app/kqrmainwindow.h"
#include "app/lists/cwkmangellistedialog.h"
#include "benchcommon.h"
#include "benchwindow.h"
#include "document/kqrdocument.h"
#include "editor/report/kqrentryinsertdialog.h"
#include "editor/report/kqrentrywidget.h"
#include "platform/memoryreuse.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace
{

// Shared by a command's prepare step and by measure: the window and the scripted prompter live on
// measure's stack, home is the child's temporary folder where every output file is named, and
// diary is the path the realistic diary is opened from.
struct Context {
    KQRMainWindow *window;
    ScriptedPrompter *prompter;
    QString home;
    QString diary;
};

// One entry of the command table. Its position in commands() is the number given on the command
// line and passed to the child. A default-built Command has a null name, which is how measure
// detects an index past the end.
struct Command {
    const char *name;
    // Sets up the answers and returns the action to trigger.
    std::function<QAction *(Context &)> prepare;
    // Handles a modal dialog of the command that is not a progress dialog; false: not its own.
    std::function<bool(QWidget *)> dialog;
    // The command offers Cancel: pressed two seconds after the progress dialog came up.
    bool cancel = false;
};

// Looks up a widget of a dialog by object name and type. A missing widget stops the child with
// qFatal, so a renamed widget fails the command instead of being silently skipped.
template <class W> W *child(QObject *parent, const char *name)
{
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Counts the reports in the open diary's database, or returns -1 when the query fails. Compared
// before and after a Cancel.
int reportCount()
{
    QSqlQuery query(*KQRDocument::database());
    return query.exec(QStringLiteral("SELECT count(*) FROM entry")) && query.next() ? query.value(0).toInt()
                                                                                    : -1;
}

// SHA-256 of the whole file, or an empty array when it cannot be opened. Only taken for commands
// that offer Cancel, so the diary can be compared byte for byte afterwards.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// The list dialog set to every report, rows without a company too, by date, then printed.
bool printWholeList(QWidget *modal)
{
    // Returns false for any other modal widget, so the driver leaves it up for another handler.
    // Unlike a month's printout, the date box is cleared, so every report is listed.
    auto *d = qobject_cast<CWkMangelListeDialog *>(modal);
    if (!d)
        return false;
    child<QRadioButton>(d, "radioButtonAll")->setChecked(true);
    child<QCheckBox>(d, "checkBoxFirma")->setChecked(false);
    child<QCheckBox>(d, "checkBoxAnonymous")->setChecked(true);
    child<QRadioButton>(d, "radioButtonSortByDate")->setChecked(true);
    child<QCheckBox>(d, "checkBoxDate")->setChecked(false);
    // The click prints within the driver's timer handler. If the dialog is still open afterwards,
    // it is rejected so the command can return.
    child<QPushButton>(d, "pushButtonPrint")->click();
    if (d->isVisible())
        d->reject();
    return true;
}

// The order here fixes each command's number, both in the table main prints and for the child.
QList<Command> commands()
{
    QList<Command> list;
    list << Command{"compact",
                    [](Context &c) {
                        c.prompter->answerChoice(0);
                        return c.window->ui.actionCompactDB;
                    },
                    nullptr};
    list << Command{"save as",
                    [](Context &c) {
                        c.prompter->answerText(c.home + QStringLiteral("/Kopie.wl2"));
                        return c.window->ui.actionFileSaveAs;
                    },
                    nullptr};
    list << Command{"master data export",
                    [](Context &c) {
                        c.prompter->answerText(c.home + QStringLiteral("/Folge.wl2"));
                        return c.window->ui.actionExportMasterData;
                    },
                    nullptr};
    // Three answers are queued in the order the command asks: an OK, the first choice, then the
    // folder. The folder and its Apps subfolder are created first under the child's private home.
    list << Command{"sync on (exchange copy)",
                    [](Context &c) {
                        const QString dropbox = c.home + QStringLiteral("/Dropbox");
                        QDir().mkpath(dropbox + QStringLiteral("/Apps/Quelmar"));
                        c.prompter->answer(QMessageBox::Ok);
                        c.prompter->answerChoice(0);
                        c.prompter->answerText(dropbox);
                        return c.window->ui.actionStartDropboxSync;
                    },
                    nullptr};
    list << Command{"pdf of all reports",
                    [](Context &c) {
                        c.prompter->answerText(c.home + QStringLiteral("/Berichte.pdf"));
                        return c.window->ui.actionFilePDFEntries;
                    },
                    [](QWidget *modal) {
                        // The report selector is recognised by object name, not by type. The first
                        // entry option is chosen before OK.
                        if (modal->objectName() != QLatin1String("KQREntrySelectorWidgetClass"))
                            return false;
                        child<QRadioButton>(modal, "radioButtonEntry1")->setChecked(true);
                        child<QAbstractButton>(modal, "pushButtonOk")->click();
                        return true;
                    },
                    true};
    list << Command{"hours list pdf (whole)",
                    [](Context &c) {
                        c.prompter->answerText(c.home + QStringLiteral("/Stunden.pdf"));
                        return c.window->ui.actionTimeRecordingPDF;
                    },
                    printWholeList, true};
    list << Command{"deficiency list pdf (whole)",
                    [](Context &c) {
                        c.prompter->answerText(c.home + QStringLiteral("/Maengel.pdf"));
                        return c.window->ui.actionMangelListePDF;
                    },
                    printWholeList, true};
    // Going to the first report and settling happen in prepare, before the clock starts, so that
    // navigation is not counted in the total.
    list << Command{"insert report",
                    [](Context &c) {
                        c.window->ui.actionEntryGotoFirst->trigger();
                        BenchCommon::settle();
                        return c.window->ui.actionEntryInsert;
                    },
                    [](QWidget *modal) {
                        auto *d = qobject_cast<KQREntryInsertDialog *>(modal);
                        if (!d)
                            return false;
                        d->setEntryNumber(QStringLiteral("99990"));
                        d->accept();
                        return true;
                    }};
    // Only opens the dialog and rejects it, so the time measured is that of bringing it up.
    list << Command{"project data dialog", [](Context &c) { return c.window->ui.actionSettingsProjectData; },
                    [](QWidget *modal) {
                        if (modal->objectName() != QLatin1String("projectDataWidget"))
                            return false;
                        qobject_cast<QDialog *>(modal)->reject();
                        return true;
                    }};
    list << Command{"company list export",
                    [](Context &c) {
                        c.prompter->answerText(c.home + QStringLiteral("/Firmen.csv"));
                        return c.window->ui.actionEntryExportTextCompany;
                    },
                    [](QWidget *modal) {
                        if (modal->objectName() != QLatin1String("exportoptionsDialog"))
                            return false;
                        child<QAbstractButton>(modal, "ok")->click();
                        return true;
                    }};
    list << Command{"completion lists dialog", [](Context &c) { return c.window->ui.actionVorschlagtexte; },
                    [](QWidget *modal) {
                        if (modal->objectName() != QLatin1String("completerEditor"))
                            return false;
                        qobject_cast<QDialog *>(modal)->reject();
                        return true;
                    }};
    return list;
}

// The child: one command on a fresh copy of the diary. Prints "name value" lines.
int measure(int reports, int index)
{
    // Each child gets its own home, so settings and output files of one command never meet
    // another's.
    QTemporaryDir home;
    BenchCommon::privateHome(home.path());
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow window;
    window.resize(1400, 900);
    Context c{&window, &prompter, home.path(), home.filePath(QStringLiteral("Tagebuch.wl2"))};
    if (!BenchWindow::openRealistic(window, c.diary, reports, prompter))
        return 1;
    // Prompts from opening the diary are dropped, so the notice count and the log cover only the
    // command.
    prompter.clear();
    // An out-of-range index yields a default Command whose null name ends the child with 1.
    const Command command = commands().value(index);
    if (!command.name)
        return 1;

    const int reportsBefore = reportCount();
    // Without Cancel, the digest stays empty and is never compared.
    const QByteArray fileBefore = command.cancel ? fileDigest(c.diary) : QByteArray();

    QElapsedTimer clock;
    BenchCommon::LoopGaps loopGaps(10);

    // Progress dialogs come up by themselves; a Cancel is pressed two seconds after. Watched on
    // a timer of its own: a timer does not fire again while its handler (the driver's click
    // that starts the work) runs.
    double progressAt = -1;
    double cancelledAt = -1;
    QTimer watcher;
    watcher.setInterval(5);
    // Progress dialogs are searched among the top-level widgets and their children, since one may
    // be either. The first visible one sets progressAt once. Two seconds later its first push
    // button, taken to be Cancel, is clicked once. The handler returns after the first visible
    // dialog.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QList<QProgressDialog *> dialogs;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<QProgressDialog *>(top))
                dialogs << p;
            dialogs << top->findChildren<QProgressDialog *>();
        }
        for (QProgressDialog *p : dialogs) {
            if (!p->isVisible())
                continue;
            if (progressAt < 0)
                progressAt = clock.nsecsElapsed() / 1e9;
            if (command.cancel && cancelledAt < 0 && clock.nsecsElapsed() / 1e9 > progressAt + 2.0) {
                if (auto *b = p->findChild<QPushButton *>()) {
                    cancelledAt = clock.nsecsElapsed() / 1e9;
                    b->click();
                }
            }
            return;
        }
    });
    QTimer driver;
    driver.setInterval(5);
    // Hands each visible modal widget that is not a progress dialog to the command's handler. A
    // handler that returns false leaves it up, and the driver offers it again on the next tick.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && !qobject_cast<QProgressDialog *>(modal) && command.dialog)
            command.dialog(modal);
    });

    // prepare runs before the clock starts, so queuing answers and any navigation stay outside the
    // measured time.
    QAction *action = command.prepare(c);
    clock.start();
    loopGaps.start();
    driver.start();
    watcher.start();
    // The trigger returns only when the command's own modal loops end. Both timers fire inside
    // those nested loops, which is how dialogs get answered and Cancel gets pressed.
    action->trigger();
    // The total runs until the window has settled, not just until the trigger returns.
    BenchCommon::settle();
    driver.stop();
    watcher.stop();
    const qint64 longestGap = loopGaps.stop();
    const double total = clock.nsecsElapsed() / 1e9;

    BenchCommon::printSeries("total", QList<double>{total});
    BenchCommon::printSeries("gap", QList<double>{longestGap / 1e9});
    // Stays -1 when no progress dialog was ever visible.
    BenchCommon::printSeries("progress", QList<double>{progressAt});
    BenchCommon::printSeries("notice", QList<double>{double(prompter.count(Prompter::Notice))});
    // The diary must match its report count and file digest in every case. Only when Cancel was
    // actually pressed must the home folder also hold no PDF and nothing have been opened. A
    // command that finished before the press may rightly leave its PDF behind.
    if (command.cancel) {
        // Cancelled: the diary as it was, no output left behind (or the command ended before).
        bool sound = reportCount() == reportsBefore && fileDigest(c.diary) == fileBefore;
        const QStringList pdfs = QDir(c.home).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (cancelledAt >= 0)
            sound = sound && pdfs.isEmpty() && opener.opened.isEmpty();
        BenchCommon::printSeries("cancelled", QList<double>{cancelledAt});
        BenchCommon::printSeries("sound", QList<double>{sound ? 1.0 : 0.0});
        if (!sound)
            std::fprintf(stderr, "%s: after Cancel %d reports (%d before), file %s, pdfs %s\n", command.name,
                         reportCount(), reportsBefore,
                         fileDigest(c.diary) == fileBefore ? "unchanged" : "changed",
                         qPrintable(pdfs.join(QLatin1Char(' '))));
    }
    // Setting WERKOLOG_BENCH_LOG writes every prompt the command raised to stderr.
    if (qEnvironmentVariableIsSet("WERKOLOG_BENCH_LOG"))
        std::fprintf(stderr, "%s: %s\n", command.name, qPrintable(prompter.dump()));
    window.closeDocument(false);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    // Runs on the offscreen platform unless a platform is already chosen, so no window appears on
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int exitCode = 0;
    // When started as a measuring child, this runs measure and hands back its exit code. The rest
    // of main is the parent.
    if (BenchWindow::runAsMeasuringChild(argc, argv, measure, &exitCode))
        return exitCode;
    QApplication app(argc, argv);
    // Fewer than 32 reports are raised to 32.
    const int reports = argc > 1 ? qMax(32, QByteArray(argv[1]).toInt()) : 32000;
    const QList<Command> all = commands();
    QList<int> chosen;
    if (argc > 2) {
        for (const QByteArray &n : QByteArray(argv[2]).split(','))
            chosen << n.toInt();
    } else {
        for (int i = 0; i < all.size(); ++i)
            chosen << i;
    }
    RealisticDiary::Shape shape;
    shape.reports = reports;
    QString error;
    // The diary of this shape is found or built once, here in the parent, before any child runs.
    // An empty path means it could not be built.
    if (RealisticDiary::cached(shape, &error).isEmpty()) {
        std::fprintf(stderr, "no diary: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("whole-diary commands in the main window on %d reports, until the window is idle;\n"
                "no answer: the longest time the event loop did not run; progress: when a progress dialog "
                "came up (s), \"notice\" for a note without Cancel;\ncancel: pressed 2 s after the progress "
                "dialog came up, \"sound\" when the diary and the output were left as before\n\n",
                reports);
    std::printf("%3s %-30s %9s %11s %-12s %-10s\n", "#", "command", "total s", "no answer s", "progress",
                "cancel");
    for (int i : chosen) {
        if (i < 0 || i >= all.size())
            continue;
        QMap<QString, QList<double>> f;
        if (!BenchCommon::runSelf({QStringLiteral("measure"), QString::number(reports), QString::number(i)},
                                  &f)) {
            std::printf("%3d %-30s failed\n", i, all.at(i).name);
            continue;
        }
        const double at = f.value(QStringLiteral("progress")).value(0, -1);
        // Reads "yes" with the seconds until a progress dialog showed, or "notice" when only a
        // note without Cancel came, or "no".
        const QString progress = at >= 0 ? QStringLiteral("yes %1 s").arg(at, 0, 'f', 2)
                                 : f.value(QStringLiteral("notice")).value(0) > 0 ? QStringLiteral("notice")
                                                                                  : QStringLiteral("no");
        QString cancel = QStringLiteral("-");
        if (all.at(i).cancel) {
            const bool pressed = f.value(QStringLiteral("cancelled")).value(0, -1) >= 0;
            const bool sound = f.value(QStringLiteral("sound")).value(0) > 0;
            // "no Cancel" means a progress dialog showed but the press never happened. For
            // example, a dialog at 0.8 s with the command done at 2.5 s is gone before 2.8 s.
            // "ended first" means no progress dialog came at all.
            cancel = pressed   ? (sound ? QStringLiteral("sound") : QStringLiteral("NOT sound"))
                     : at >= 0 ? QStringLiteral("no Cancel")
                               : QStringLiteral("ended first");
        }
        std::printf("%3d %-30s %9.2f %11.2f %-12s %-10s\n", i, all.at(i).name,
                    f.value(QStringLiteral("total")).value(0), f.value(QStringLiteral("gap")).value(0),
                    qPrintable(progress), qPrintable(cancel));
        std::fflush(stdout);
    }
    return 0;
}
