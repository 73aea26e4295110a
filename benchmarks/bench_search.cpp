// Full-text search through the search panel on realistic diaries of 1,000, 8,000 and 32,000
// reports, a rare and a common text, each as a part of words and as a whole word: the first
// search right after the open (which makes the index at once) and after the window was idle
// (which made it in slices: the longest slice is how long the window was busy), later
// searches, and the search that reads every report (as before the index); against the fair
// floor of reading every searched column once with plain queries. Peak memory per step: the
// program's own (searches and index), reading every report, FTS5. Beside them SQLite's own full-text index
// (FTS5, trigram) over the same texts, made and asked in a database of its own, as the other way the index
// could have gone. Each size runs in a child process of its own, so its peak memory is its own.
//
// The first search right after the diary file is opened as the program opens it, with the index
// kept by the close before and without it (made on threads, and as a pair in the window's idle
// slices alone), for each kind of text; and without a kept index, the time from the open until
// the index is whole and the longest the window did not answer meanwhile (the longest gap between
// the ticks of a timer of 1 ms), made on threads and in slices.
//
// Usage: bench_search [largest=32000] [runs=7] [opened]: with "opened" only the first search right after
// the open.
#include "app/search/kqrsearchwidget.h"
#include "app/search/searchindexbuilder.h"
#include "app/search/searchindexfile.h"
#include "benchcommon.h"
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <ctime>

namespace
{
using BenchCommon::median;
using BenchCommon::spread;

// The floor: every searched text column read once with plain queries and tested.
int floorScan(const QString &text)
{
    static const char *const queries[] = {
        "SELECT env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "special_incidents, deficiencies, tests, notice, interventions FROM entry",
        "SELECT description, roomname, roombook_number FROM entry_progress",
        "SELECT comment, person_type FROM entry_workforce",
        "SELECT comment FROM entry_attendee",
        "SELECT description FROM entry_task",
        "SELECT description FROM entry_concern",
        "SELECT description, time FROM entry_telephone_notice",
        "SELECT description, timefrom, timeto FROM entry_constructionmeasure",
        "SELECT material, quantity, unit, process, conditions, workflow, note FROM "
        "entry_constructionmaterial",
        "SELECT deliverynumber, deliveryindex, deliverydate, comment FROM entry_scheduleddelivery",
        "SELECT equipment, operating_zone, entry_time, exit_time, downtime_reasons, comment FROM "
        "entry_equipment"};
    int hits = 0;
    for (const char *sql : queries) {
        QSqlQuery q(*KQRDocument::database());
        q.setForwardOnly(true);
        q.exec(QLatin1String(sql));
        const int columns = q.record().count();
        while (q.next())
            for (int i = 0; i < columns; ++i)
                hits += q.value(i).toString().contains(text, Qt::CaseInsensitive);
    }
    return hits;
}

// SQLite's trigram index over the same texts, one row per report, in a database of its own.
void ftsFigures(const QString &folder, const QString &diary, const QStringList &texts, QList<double> *build,
                QList<double> *ask, qint64 *bytes)
{
    const QString path = folder + "/fts.db";
    QFile::remove(path);
    {
        QSqlDatabase fts = QSqlDatabase::addDatabase("QSQLITE", "fts");
        fts.setDatabaseName(path);
        fts.open();
        QSqlQuery q(fts);
        q.exec("PRAGMA journal_mode = OFF");
        q.exec("PRAGMA synchronous = OFF");
        QElapsedTimer t;
        t.start();
        q.exec("CREATE VIRTUAL TABLE texts USING fts5(t, tokenize = 'trigram', detail = 'none')");
        if (!q.exec(QStringLiteral("ATTACH DATABASE '%1' AS diary").arg(diary)))
            std::fprintf(stderr, "fts: %s\n", qPrintable(q.lastError().text()));
        // The report's texts and its rows' texts in one document per report.
        const bool ok = q.exec(
            "INSERT INTO texts (rowid, t) SELECT id, coalesce(progress, '') || ' ' || coalesce(tests, '') || "
            "' ' || "
            "coalesce(notice, '') || ' ' || coalesce(interventions, '') || ' ' || "
            "coalesce(special_incidents, '') "
            "|| ' ' || coalesce((SELECT group_concat(description, ' ') FROM diary.entry_progress p WHERE "
            "p.entry_id = e.id), '') || ' ' || coalesce((SELECT group_concat(description, ' ') FROM "
            "diary.entry_task k WHERE k.entry_id = e.id), '') FROM diary.entry e");
        if (!ok)
            std::fprintf(stderr, "fts: %s\n", qPrintable(q.lastError().text()));
        *build << t.nsecsElapsed() / 1e6;
        for (const QString &text : texts) {
            for (int r = 0; r < 3; ++r) {
                t.restart();
                QSqlQuery match(fts);
                match.prepare("SELECT rowid FROM texts WHERE t MATCH ?");
                match.addBindValue(QStringLiteral("\"%1\"").arg(text));
                match.exec();
                int n = 0;
                while (match.next())
                    ++n;
                *ask << t.nsecsElapsed() / 1e6;
            }
        }
        q.exec("DETACH DATABASE diary");
        fts.close();
    }
    QSqlDatabase::removeDatabase("fts");
    *bytes = QFileInfo(path).size();
    QFile::remove(path);
}

struct Kind {
    const char *name;
    const char *text;
    bool wholeWord;
};
const Kind Kinds[] = {{"rare part", "513", false},
                      {"rare word", "513", true},
                      {"common part", "beton", false},
                      {"common word", "Beton", true}};

// The peak resident memory since the last resetPeak(), in MB (the kernel's high-water mark).
double peakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return BenchCommon::peakKiB() / 1024.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

int measure(int reports, int runs, bool openedOnly)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // As in the program, whose window reads its icons at the start: the first icon read from a
    // file looks for the icon engines installed, some 15 ms.
    QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-programm.png")).pixmap(16, 16);
    ScriptedPrompter prompter;
    RealisticDiary::Shape shape;
    shape.reports = reports;
    const QString path = home.filePath("Tagebuch.wl2.workingcopy");
    QString error;
    if (!RealisticDiary::copy(shape, path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const auto line = [](const QString &name, const QList<double> &values) {
        BenchCommon::printSeries(qPrintable(name), values);
    };
    const auto search = [](KQRSearchWidget &widget, const Kind &kind) {
        widget.ui.lineEditSearchText->setText(QString::fromLatin1(kind.text));
        widget.ui.checkBoxWholeWord->setChecked(kind.wholeWord);
        // As the user starts it: the results before are let go first.
        QElapsedTimer t;
        t.start();
        widget.ui.pushButtonSearch->click();
        return t.nsecsElapsed() / 1e6;
    };

    // The first search right after the diary file is opened as the program opens it (working
    // copy, panel following the document): without a kept index, and with the one the close
    // before kept.
    {
        const QString file = home.filePath("Geöffnet.wl2");
        if (!RealisticDiary::copy(shape, file, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Each open as a new window would: a new document and panel.
        const auto openWith = [&](KQRDocument &opened, KQRSearchWidget &widget, bool threads) {
            widget.setIndexThreads(threads ? SearchIndexBuilder::defaultThreads() : 0);
            QObject::connect(&opened, &KQRDocument::documentOpened, &widget,
                             &KQRSearchWidget::slotDocumentOpened);
            QObject::connect(&opened, &KQRDocument::documentClosed, &widget,
                             &KQRSearchWidget::slotDocumentClosed);
            if (opened.openDocument(file) == 0) {
                // As the window does when a document opens: the report list read whole for the
                // calendar's dates.
                if (KQRAllEntryTableModel *all = opened.modelEntryAllTyped())
                    all->updateDates();
                return true;
            }
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(prompter.dump()));
            return false;
        };
        for (const bool threads : {true, false}) {
            QList<double> whole, gap;
            for (int r = 0; r < runs; ++r) {
                QFile::remove(SearchIndexFile::fileName(file));
                KQRDocument opened;
                KQRSearchWidget widget;
                QElapsedTimer sinceOpen;
                sinceOpen.start();
                if (!openWith(opened, widget, threads))
                    return 1;
                BenchCommon::LoopGaps loopGaps(1);
                loopGaps.start();
                while (!widget.searchIndex().isBuilt() && sinceOpen.elapsed() < 600000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                whole << sinceOpen.nsecsElapsed() / 1e6;
                // The turn that took the index in ends after it is whole.
                QCoreApplication::processEvents();
                gap << loopGaps.stop() / 1e6;
                opened.closeDocument();
            }
            line(threads ? "whole_threads" : "whole_slices", whole);
            line(threads ? "gap_threads" : "gap_slices", gap);
        }
        for (const Kind &kind : Kinds) {
            const QString key = QString::fromLatin1(kind.name).replace(' ', '_');
            QList<double> withoutKept, withKept, sliced;
            for (int r = 0; r < 3 * runs; ++r) {
                const bool kept = r % 3 == 2;
                if (!kept)
                    QFile::remove(SearchIndexFile::fileName(file));
                KQRDocument opened;
                KQRSearchWidget widget;
                if (!openWith(opened, widget, r % 3 == 0))
                    return 1;
                (kept ? withKept : r % 3 == 0 ? withoutKept : sliced) << search(widget, kind);
                // A search does not wait for the index's threads: the index is kept once whole.
                QElapsedTimer waiting;
                waiting.start();
                while (!widget.searchIndex().isBuilt() && waiting.elapsed() < 600000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                opened.closeDocument();
                if (!QFile::exists(SearchIndexFile::fileName(file))) {
                    std::fprintf(stderr, "no index kept for %s\n", qPrintable(file));
                    return 1;
                }
            }
            line("opened_without_kept_" + key, withoutKept);
            line("opened_with_kept_" + key, withKept);
            line("opened_sliced_" + key, sliced);
        }
        line("kept_bytes", {double(QFileInfo(SearchIndexFile::fileName(file)).size())});
        // Later searches of the opened diary: a text in most reports reads the document file on
        // threads.
        {
            KQRDocument opened;
            KQRSearchWidget widget;
            if (!openWith(opened, widget, true))
                return 1;
            search(widget, Kinds[0]);
            // The kept index read and taken apart as the first search after an open waits for
            // it, against a plain read of its file.
            {
                FileIdentity state;
                qint64 written = -1;
                SearchIndexFile::Identity identity;
                QList<double> copy, read, parsed;
                if (opened.workingCopyFileState(&state, &written) && written == 0 &&
                    SearchIndexFile::identify(file, state, &identity)) {
                    for (int r = 0; r < runs; ++r) {
                        QElapsedTimer t;
                        t.start();
                        QFile plain(SearchIndexFile::fileName(file));
                        if (!plain.open(QIODevice::ReadOnly) || plain.readAll().isEmpty())
                            return 1;
                        plain.close();
                        copy << t.nsecsElapsed() / 1e6;
                        t.start();
                        const QByteArray bytes = SearchIndexFile::read(file, identity);
                        read << t.nsecsElapsed() / 1e6;
                        SearchIndex::Kept kept;
                        if (!SearchIndex::read(bytes, widget.searchIndex().key(), 1 << 30, &kept))
                            return 1;
                        parsed << t.nsecsElapsed() / 1e6;
                    }
                }
                line("kept_copy", copy);
                line("kept_file_read", read);
                line("kept_read_and_parsed", parsed);
            }
            for (const Kind &kind : Kinds) {
                QList<double> later;
                for (int r = 0; r < runs; ++r)
                    later << search(widget, kind);
                line("opened_later_" + QString::fromLatin1(kind.name).replace(' ', '_'), later);
            }
            opened.closeDocument();
        }
        QFile::remove(file);
    }
    if (openedOnly)
        return 0;

    KQRDocument doc;
    if (!doc.attachConnection(path))
        return 1;
    // The window idle until the index is whole: how long each turn of its event loop was busy,
    // and the processor time of the longest (less when other processes took the processor).
    const auto idleUntilIndexed = [](KQRSearchWidget &widget, double *longest, double *longestCpu,
                                     double *total) {
        QElapsedTimer all, turn;
        all.start();
        while (!widget.searchIndex().isBuilt() && all.elapsed() < 600000) {
            const double cpu = threadCpuMs();
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double busy = turn.nsecsElapsed() / 1e6;
            if (busy > *longest) {
                *longest = busy;
                *longestCpu = threadCpuMs() - cpu;
            }
        }
        *total = all.nsecsElapsed() / 1e6;
    };
    // A report's text changed and written, as the editor does it.
    KQRSqlTableModel *all = doc.modelEntryAll();
    all->fetch_all();
    const auto change = [all](int round) {
        QElapsedTimer t;
        t.start();
        all->setData(round % all->rowCount(), QStringLiteral("notice"),
                     QStringLiteral("Vermerk %1").arg(round));
        all->submitAll();
        return t.nsecsElapsed() / 1e6;
    };

    resetPeak();
    line("peak_open", {peakMB()});
    // The first search of a panel: right after the open, and after the window was idle. A new
    // panel each time. A report change written with the panel's notes of changes, and right after
    // without them.
    QList<double> firstAtOnce, firstAfterIdle, longestSlice, longestSliceCpu, idleBuild, changeBare,
        changeNoted;
    for (int r = 0; r < runs; ++r) {
        {
            KQRSearchWidget widget;
            widget.slotDocumentOpened(&doc);
            firstAtOnce << search(widget, Kinds[0]);
            widget.slotDocumentClosed(&doc);
        }
        {
            KQRSearchWidget widget;
            widget.slotDocumentOpened(&doc);
            double longest = 0, longestCpu = 0, total = 0;
            idleUntilIndexed(widget, &longest, &longestCpu, &total);
            longestSlice << longest;
            longestSliceCpu << longestCpu;
            idleBuild << total;
            firstAfterIdle << search(widget, Kinds[0]);
            changeNoted << change(2 * r);
            widget.slotDocumentClosed(&doc);
            changeBare << change(2 * r + 1);
        }
    }
    line("first_at_once", firstAtOnce);
    line("first_after_idle", firstAfterIdle);
    line("longest_slice", longestSlice);
    line("longest_slice_cpu", longestSliceCpu);
    line("idle_build", idleBuild);
    line("change_bare", changeBare);
    line("change_noted", changeNoted);

    KQRSearchWidget widget;
    widget.slotDocumentOpened(&doc);
    search(widget, Kinds[0]);
    QMap<QString, QList<double>> everyReport;
    for (const Kind &kind : Kinds) {
        QList<double> indexed, floors;
        for (int r = 0; r < runs; ++r)
            indexed << search(widget, kind);
        const QString key = QString::fromLatin1(kind.name).replace(' ', '_');
        line("indexed_" + key, indexed);
        line("found_" + key, {double(widget.ui.treeWidgetResult->topLevelItemCount())});
        for (int r = 0; r < qMax(1, runs / 3); ++r) {
            QElapsedTimer t;
            t.start();
            floorScan(QString::fromLatin1(kind.text));
            floors << t.nsecsElapsed() / 1e6;
        }
        line("floor_" + key, floors);
    }
    line("index", {double(widget.searchIndex().wordCount()), double(widget.searchIndex().postingBytes())});
    line("peak_program", {peakMB()});

    resetPeak();
    widget.setIndexUsed(false);
    for (const Kind &kind : Kinds) {
        QList<double> every;
        for (int r = 0; r < qMax(1, runs / 3); ++r)
            every << search(widget, kind);
        line("every_" + QString::fromLatin1(kind.name).replace(' ', '_'), every);
    }
    widget.setIndexUsed(true);
    line("peak_every", {peakMB()});

    resetPeak();
    QList<double> ftsBuild, ftsAsk;
    qint64 ftsBytes = 0;
    // On a copy: the document's connection holds its working copy for itself.
    const QString copy = home.filePath("Kopie.wl2");
    QFile::copy(path, copy);
    ftsFigures(home.path(), copy, {QStringLiteral("513"), QStringLiteral("beton")}, &ftsBuild, &ftsAsk,
               &ftsBytes);
    line("fts_build", ftsBuild);
    line("fts_ask", ftsAsk);
    line("fts_bytes", {double(ftsBytes)});
    line("peak_fts", {peakMB()});
    line("peak", {BenchCommon::peakKiB() / 1024.0});
    doc.detachConnection();
    return 0;
}

struct Figures {
    QMap<QString, QList<double>> series;
};

bool run(int reports, int runs, bool openedOnly, Figures *f)
{
    QStringList arguments{QStringLiteral("measure"), QString::number(reports), QString::number(runs)};
    if (openedOnly)
        arguments << QStringLiteral("opened");
    return BenchCommon::runSelf(arguments, &f->series);
}

void printOpened(const Figures &f)
{
    std::printf("  from the open until the index is whole, nothing kept: on %d threads %s ms, the window's "
                "longest gap %s ms;\n    in idle slices %s ms (x %.3f), longest gap %s ms\n",
                SearchIndexBuilder::defaultThreads(), qPrintable(spread(f.series["whole_threads"], 1)),
                qPrintable(spread(f.series["gap_threads"], 1)),
                qPrintable(spread(f.series["whole_slices"], 1)),
                median(f.series["whole_threads"]) / median(f.series["whole_slices"]),
                qPrintable(spread(f.series["gap_slices"], 1)));
    std::printf("  first search right after the diary is opened, kept index of %.1f MB:\n",
                f.series["kept_bytes"].value(0) / 1e6);
    std::printf("    the kept index read %s ms, read and taken apart %s ms (x %.2f a plain read of its file, "
                "%s ms)\n",
                qPrintable(spread(f.series["kept_file_read"], 1)),
                qPrintable(spread(f.series["kept_read_and_parsed"], 1)),
                median(f.series["kept_read_and_parsed"]) / median(f.series["kept_copy"]),
                qPrintable(spread(f.series["kept_copy"], 2)));
    std::printf("  %-12s  %-24s  %-24s %9s  %-24s %9s %8s  %-24s %8s\n", "kind", "nothing kept, threads",
                "nothing kept, slices", "x slices", "with kept index", "x threads", "x floor",
                "later searches", "x floor");
    for (const Kind &kind : Kinds) {
        const QString key = QString::fromLatin1(kind.name).replace(' ', '_');
        const QList<double> floor = f.series.value("floor_" + key);
        const double kept = median(f.series["opened_with_kept_" + key]);
        const double threads = median(f.series["opened_without_kept_" + key]);
        const double later = median(f.series["opened_later_" + key]);
        std::printf("  %-12s  %-24s  %-24s %9.3f  %-24s %9.3f %8s  %-24s %8s\n", kind.name,
                    qPrintable(spread(f.series["opened_without_kept_" + key], 1)),
                    qPrintable(spread(f.series["opened_sliced_" + key], 1)),
                    threads / median(f.series["opened_sliced_" + key]),
                    qPrintable(spread(f.series["opened_with_kept_" + key], 1)), kept / threads,
                    floor.isEmpty() ? "-" : qPrintable(QString::number(threads / median(floor), 'f', 3)),
                    qPrintable(spread(f.series["opened_later_" + key], 1)),
                    floor.isEmpty() ? "-" : qPrintable(QString::number(later / median(floor), 'f', 3)));
    }
}
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "measure") {
        QApplication app(argc, argv);
        return measure(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
                       argc == 5 && QByteArray(argv[4]) == "opened");
    }
    QApplication app(argc, argv);
    const int largest = argc > 1 ? qMax(32, QByteArray(argv[1]).toInt()) : 32000;
    const int runs = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 7;
    const bool openedOnly = argc > 3 && QByteArray(argv[3]) == "opened";
    const QList<int> sizes{largest / 32, largest / 4, largest};
    QString error;
    if (!RealisticDiary::cacheAll(sizes, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("search panel on realistic diaries, %d runs, ms min / median / max; x floor: median against "
                "reading every searched column once\n",
                runs);
    QMap<int, Figures> all;
    for (int n : sizes) {
        Figures f;
        if (!run(n, runs, openedOnly, &f)) {
            std::fprintf(stderr, "measuring %d reports failed\n", n);
            return 1;
        }
        if (openedOnly) {
            std::printf("\n%d reports:\n", n);
            printOpened(f);
            continue;
        }
        all.insert(n, f);
        const double rareFloor = median(f.series["floor_rare_part"]);
        std::printf(
            "\n%d reports: index of %.0f words, %.1f MB of report lists; peak %.1f MB: %.1f MB in the "
            "program's steps, %.1f MB reading every report (before), %.1f MB for FTS5\n",
            n, f.series["index"].value(0), f.series["index"].value(1) / 1e6, f.series["peak"].value(0),
            f.series["peak_program"].value(0), f.series["peak_every"].value(0),
            f.series["peak_fts"].value(0));
        std::printf("  first search of a rare part, right after the open  %-24s %8.3f x floor\n",
                    qPrintable(spread(f.series["first_at_once"], 1)),
                    median(f.series["first_at_once"]) / rareFloor);
        std::printf("  first search of a rare part, after the window idled %-24s %8.3f x floor\n",
                    qPrintable(spread(f.series["first_after_idle"], 1)),
                    median(f.series["first_after_idle"]) / rareFloor);
        std::printf("  index made in idle slices: longest slice %s ms (processor time %s ms), idle until "
                    "whole %s ms\n",
                    qPrintable(spread(f.series["longest_slice"], 1)),
                    qPrintable(spread(f.series["longest_slice_cpu"], 1)),
                    qPrintable(spread(f.series["idle_build"], 0)));
        std::printf("  report change written: no panel %s ms, panel noting changes %s ms (x %.2f)\n",
                    qPrintable(spread(f.series["change_bare"], 2)),
                    qPrintable(spread(f.series["change_noted"], 2)),
                    median(f.series["change_noted"]) / median(f.series["change_bare"]));
        printOpened(f);
        std::printf("  %-12s %8s  %-24s %7s  %-24s %7s  %-24s\n", "kind", "reports", "indexed", "x floor",
                    "every report (before)", "x floor", "floor");
        for (const Kind &kind : Kinds) {
            const QString key = QString::fromLatin1(kind.name).replace(' ', '_');
            const double floor = median(f.series["floor_" + key]);
            std::printf(
                "  %-12s %8.0f  %-24s %7.3f  %-24s %7.3f  %-24s\n", kind.name,
                f.series["found_" + key].value(0), qPrintable(spread(f.series["indexed_" + key], 1)),
                median(f.series["indexed_" + key]) / floor, qPrintable(spread(f.series["every_" + key], 1)),
                median(f.series["every_" + key]) / floor, qPrintable(spread(f.series["floor_" + key], 1)));
        }
        std::printf("  FTS5 trigram instead: made in %.0f ms, %.1f MB; asked in %s ms\n",
                    f.series["fts_build"].value(0), f.series["fts_bytes"].value(0) / 1e6,
                    qPrintable(spread(f.series["fts_ask"], 1)));
        std::fflush(stdout);
    }
    if (openedOnly)
        return 0;
    std::printf("\ngrowth of the medians against %d reports:\n  %-12s", sizes.first(), "kind");
    for (int n : sizes)
        std::printf(" %9d", n);
    std::printf("\n");
    for (const Kind &kind : Kinds) {
        const QString key = QString::fromLatin1(kind.name).replace(' ', '_');
        std::printf("  %-12s", kind.name);
        for (int n : sizes)
            std::printf(" %8.2fx", median(all[n].series["indexed_" + key]) /
                                       median(all[sizes.first()].series["indexed_" + key]));
        std::printf("\n");
    }
    return 0;
}
