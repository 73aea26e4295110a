// Report list: binding to a diary and sorting by date and back, against the fair floor
// (the same model sorts without a view).
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/tableview/kqrtableview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace
{
bool buildDiary(const QString &path, int n)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (KQRDocumentSchema::createSchema(db)) {
            ok = q.exec("BEGIN");
            ok = ok && q.exec("INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, "
                              "headline_right, footer_left, footer_center, footer_right, createdate, "
                              "entrycounter, email_subject, email_body, display_empty_categories) VALUES (1, "
                              "'Bench', 2, '', '', '', '', '', '', '2014-05-21T07:30:00', 0, '', '', 0)");
            q.prepare(
                "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
                "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, env_temperature, "
                "env_humidity, progress, deficiencies, tests, interventions, special_incidents, notice, "
                "construction_material_sample, print_notice, print_telephone_notice) VALUES (?, ?, ?, ?, "
                "'07:00:00', '16:00:00', '08:00:00', '', '', '', '', '', '', '', '', '', '', '', 0, 1, 1)");
            for (int i = 1; ok && i <= n; ++i) {
                q.addBindValue(i);
                q.addBindValue(i % 3 == 0 ? 1 : 0);
                q.addBindValue(QString("%1").arg(i, 4, 10, QChar('0')) + (i % 3 == 0 ? "" : " (Entwurf)"));
                // Dates out of number order, so the date sort really reorders.
                q.addBindValue(QDate(2015, 1, 1).addDays((i * 7919) % n).toString(Qt::ISODate));
                ok = q.exec();
                if (!ok)
                    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            }
            ok = ok && q.exec("COMMIT");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");
    return ok;
}

QString spread(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return QString::asprintf("%.2f / %.2f / %.2f", v.first(), v[v.size() / 2], v.last());
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? QString(argv[1]).toInt() : 1000;
    const int runs = 7;
    QTemporaryDir dir;
    std::printf("report list: bind, then sort by date and back by number; ms per 1,000 rows\n");
    std::printf("%8s  %-24s  %-24s  %-24s\n", "reports", "bind min/med/max", "sort list min/med/max",
                "sort floor min/med/max");
    for (int n : {largest / 4, largest / 2, largest}) {
        const QString path = dir.filePath(QString("bench%1.wl2").arg(n));
        if (!buildDiary(path, n))
            return 1;
        KQRDocument doc;
        if (!doc.attachConnection(path))
            return 1;
        KQREntryListWidget list;
        list.resize(300, 600);
        list.show();
        const double per = 1000.0 / n;
        QVector<double> binds, sorts, floors;
        QElapsedTimer t;
        KQRSqlTableModel *model = doc.modelEntryAll();
        const int numberColumn = model->fieldIndex("number");
        const int dateColumn = model->fieldIndex("inspection_date");
        for (int r = 0; r < runs; ++r) {
            list.slotDocumentClosed(&doc);
            t.start();
            list.slotDocumentOpened(&doc);
            QCoreApplication::processEvents();
            binds << t.nsecsElapsed() / 1e6 * per;

            QHeaderView *header = list.tableView()->horizontalHeader();
            t.start();
            header->setSortIndicator(dateColumn, Qt::AscendingOrder);
            header->setSortIndicator(numberColumn, Qt::DescendingOrder);
            QCoreApplication::processEvents();
            sorts << t.nsecsElapsed() / 1e6 * per;

            t.start();
            model->sort(dateColumn, Qt::AscendingOrder);
            model->fetch_all();
            model->sort(numberColumn, Qt::DescendingOrder);
            model->fetch_all();
            floors << t.nsecsElapsed() / 1e6 * per;
        }
        std::printf("%8d  %-24s  %-24s  %-24s\n", n, qPrintable(spread(binds)), qPrintable(spread(sorts)),
                    qPrintable(spread(floors)));
        list.slotDocumentClosed(&doc);
        doc.detachConnection();
    }
    return 0;
}
