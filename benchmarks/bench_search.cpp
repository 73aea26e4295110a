// Full-text search: time and heap of a substring and a whole-word search over documents of
// 250, 500 and 1,000 reports with about 15 section rows each, against the floor of reading
// the same columns once with plain queries and testing each text.
// Run from the build tree: QT_QPA_PLATFORM=offscreen ./benchmarks/bench_search
#include "app/search/kqrsearchwidget.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
long heapKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

// Resident set and its peak, in KiB, from the kernel; the peak can be reset.
long statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figures {
    double min, median, max;
    long peakKiB;
    long rssPeakKiB;
};

// Heap peak is sampled after each run: the search keeps its rows until the next one starts.
Figures measure(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    const long before = heapKiB();
    long peak = 0;
    const long rssBefore = statusKiB("VmRSS:");
    resetPeak();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
        peak = std::max(peak, heapKiB() - before);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms.at(ms.size() / 2), ms.back(), peak, statusKiB("VmHWM:") - rssBefore};
}

void fill(int reports)
{
    QSqlDatabase db = *KQRDocument::database();
    db.transaction();
    ReportFixture fx(db);
    const QStringList words = {"Beton", "Schalung", "Bewehrung", "Treppenhaus", "Kran", "Decke", "Estrich"};
    const int company = fx.insert("company", {{"id", 5000},
                                              {"category", 2},
                                              {"type", "Rohbau"},
                                              {"lastname", "Keller"},
                                              {"company", "Rohbau Keller GmbH"}});
    for (int r = 0; r < reports; ++r) {
        const QString w = words.at(r % words.size());
        const int entry = fx.report({{"id", 20000 + r},
                                     {"number", QString::number(r + 1)},
                                     {"inspection_date", QDate(2014, 3, 4)},
                                     {"env_weather1", "bewölkt"},
                                     {"progress", QStringLiteral("%1 im Erdgeschoss eingebaut.").arg(w)}});
        for (int type = 1; type <= 4; ++type)
            fx.insert("entry_progress", {{"entry_id", entry},
                                         {"type", type},
                                         {"description", QStringLiteral("%1 Abschnitt %2").arg(w).arg(type)},
                                         {"company_id", company},
                                         {"pos", 1}});
        for (int i = 0; i < 3; ++i)
            fx.insert("entry_workforce",
                      {{"entry_id", entry}, {"company_id", company}, {"comment", "Kolonne"}, {"pos", i + 1}});
        fx.insert("entry_attendee",
                  {{"entry_id", entry}, {"company_id", company}, {"comment", "Polier"}, {"pos", 1}});
        for (int type = 1; type <= 2; ++type)
            fx.insert("entry_task", {{"entry_id", entry},
                                     {"type", type},
                                     {"description", "Baustraße reinigen"},
                                     {"company_id", company},
                                     {"pos", 1}});
        fx.insert("entry_telephone_notice", {{"entry_id", entry},
                                             {"description", "Rückruf"},
                                             {"company_id", company},
                                             {"time", QTime(14, 30)},
                                             {"pos", 1}});
        fx.insert("entry_constructionmeasure", {{"entry_id", entry},
                                                {"description", "Betonage"},
                                                {"timefrom", QTime(8, 0)},
                                                {"timeto", QTime(10, 0)},
                                                {"company_id", company},
                                                {"pos", 1}});
        fx.insert("entry_constructionmaterial", {{"entry_id", entry},
                                                 {"material", "Transportbeton C25/30"},
                                                 {"quantity", 12.5},
                                                 {"unit", "m³"},
                                                 {"company_id", company},
                                                 {"pos", 1}});
        fx.insert("entry_scheduleddelivery", {{"entry_id", entry},
                                              {"deliverynumber", "12"},
                                              {"deliveryindex", "B"},
                                              {"deliverydate", QDate(2014, 3, 4)},
                                              {"company_id", company},
                                              {"comment", "Statik"},
                                              {"pos", 1}});
        fx.insert("entry_equipment", {{"entry_id", entry},
                                      {"equipment", "Kran"},
                                      {"operating_zone", "Nord"},
                                      {"company_id", company},
                                      {"entry_time", QTime(7, 0)},
                                      {"exit_time", QTime(15, 0)},
                                      {"pos", 1}});
    }
    db.commit();
    if (!fx.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(fx.error()));
        std::exit(2);
    }
}

// The floor: every searched text column read once with plain queries and tested.
int floorScan(const QString &text)
{
    static const char *const queries[] = {
        "SELECT env_weather1, progress, special_incidents, deficiencies, tests, notice, interventions FROM "
        "entry",
        "SELECT description FROM entry_progress",
        "SELECT comment FROM entry_workforce",
        "SELECT comment FROM entry_attendee",
        "SELECT description FROM entry_task",
        "SELECT description, time FROM entry_telephone_notice",
        "SELECT description, timefrom, timeto FROM entry_constructionmeasure",
        "SELECT material, quantity, unit FROM entry_constructionmaterial",
        "SELECT deliverynumber, deliveryindex, deliverydate, comment FROM entry_scheduleddelivery",
        "SELECT equipment, operating_zone, entry_time, exit_time FROM entry_equipment"};
    int hits = 0;
    for (const char *sql : queries) {
        QSqlQuery q(*KQRDocument::database());
        q.setForwardOnly(true);
        q.exec(QLatin1String(sql));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                hits += q.value(i).toString().contains(text, Qt::CaseInsensitive);
    }
    return hits;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    ScriptedPrompter prompter;
    std::printf("reports  kind        min ms  median ms  max ms  heap KiB kept  peak resident KiB above the "
                "open document\n");
    for (int reports : {250, 500, 1000}) {
        KQRDocument doc;
        if (!doc.createDocument())
            return 1;
        fill(reports);
        doc.modelCompany1()->select();
        doc.modelCompany2()->select();
        doc.modelEntryAll()->select();
        doc.modelEntryAll()->fetch_all();
        KQRSearchWidget widget;
        widget.slotDocumentOpened(&doc);
        const auto run = [&](const char *kind, const QString &text, bool wholeWord) {
            widget.ui.lineEditSearchText->setText(text);
            widget.ui.checkBoxWholeWord->setChecked(wholeWord);
            const Figures f = measure(7, [&] {
                widget.ui.treeWidgetResult->clear();
                widget.search();
            });
            std::printf("%7d  %-10s %7.1f  %9.1f  %6.1f  %13ld  %ld (%d reports found)\n", reports, kind,
                        f.min, f.median, f.max, f.peakKiB, f.rssPeakKiB,
                        widget.ui.treeWidgetResult->topLevelItemCount());
        };
        run("substring", QStringLiteral("beton"), false);
        run("wholeword", QStringLiteral("Beton"), true);
        const Figures f = measure(7, [] { floorScan(QStringLiteral("beton")); });
        std::printf("%7d  %-10s %7.1f  %9.1f  %6.1f  %13ld  %ld\n", reports, "floor", f.min, f.median, f.max,
                    f.peakKiB, f.rssPeakKiB);
        std::printf("%7d  report models built by the search: %s\n", reports,
                    doc.hasEntryModels(20000) ? "yes" : "none");
        doc.closeDocument();
    }
    return 0;
}
