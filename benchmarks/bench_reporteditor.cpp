// Report changes in the report editor on diaries of growing size, each report with about
// fifteen sub-table rows: milliseconds per change against the fair floor (the same report's
// models loaded and read without the editor), and peak memory after visiting every report.
// Usage: bench_reporteditor [reports=1000]
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrentrywidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVector>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace
{
void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
}

// A diary of n reports; each has 15 rows spread over its sections.
bool buildDiary(const QString &path, int n)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        exec(q, "PRAGMA synchronous = OFF");
        if (KQRDocumentSchema::createSchema(db)) {
            exec(q, "BEGIN");
            exec(q, "INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, "
                    "footer_left, footer_center, footer_right, createdate, entrycounter, email_subject, "
                    "email_body, display_empty_categories) VALUES (1, 'Bench', 2, '', '', '', '', '', '', "
                    "'2014-05-21T07:30:00', 0, '', '', 0)");
            exec(q,
                 "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
                 "telephone, telefax, mobile, email, pos) VALUES (1, 2, 'Maurer', '', '', 'Stein GmbH', '', "
                 "'', '', '', '', '', '', 1)");
            int sub = 0;
            for (int i = 1; i <= n; ++i) {
                exec(q,
                     QString(
                         "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
                         "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, "
                         "env_temperature, env_humidity, progress, deficiencies, tests, interventions, "
                         "special_incidents, notice, construction_material_sample, print_notice, "
                         "print_telephone_notice) VALUES (%1, %2, '%3', '%4', '07:00:00', '16:00:00', "
                         "'08:00:00', 'sonnig', '', '', '12', '60', 'Decke betoniert. Schalung gestellt.', "
                         "'', '', '', '', '', 0, 1, 1)")
                         .arg(i)
                         .arg(i % 3 == 0 ? 1 : 0)
                         .arg(QString("%1").arg(i, 4, 10, QChar('0')) + (i % 3 == 0 ? "" : " (Entwurf)"))
                         .arg(QDate(2015, 1, 1).addDays(i).toString(Qt::ISODate)));
                for (int k = 0; k < 3; ++k)
                    exec(q,
                         QString("INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) VALUES "
                                 "(%1, %2, 1, 'Polier', %3)")
                             .arg(++sub)
                             .arg(i)
                             .arg(k));
                for (int k = 0; k < 3; ++k)
                    exec(
                        q,
                        QString(
                            "INSERT INTO entry_workforce (id, entry_id, company_id, comment, person_count, "
                            "person_type, man_hours, pos) VALUES (%1, %2, 1, 'Kolonne', 3, 'Maurer', 24, %3)")
                            .arg(++sub)
                            .arg(i)
                            .arg(k));
                for (int type = 1; type <= 4; ++type)
                    exec(q,
                         QString(
                             "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, "
                             "roomname, roombook_number, pos, image_cnt) VALUES (%1, %2, %3, 'Riss in Wand', "
                             "1, NULL, 'Bad', '1.01', 1, 0)")
                             .arg(++sub)
                             .arg(i)
                             .arg(type));
                for (int type = 1; type <= 2; ++type)
                    exec(q,
                         QString("INSERT INTO entry_task (id, entry_id, type, description, company_id, pos) "
                                 "VALUES (%1, %2, %3, 'Weisung', 1, 1)")
                             .arg(++sub)
                             .arg(i)
                             .arg(type));
                for (int k = 0; k < 3; ++k)
                    exec(q, QString("INSERT INTO entry_concern (id, entry_id, description, company_id, pos) "
                                    "VALUES (%1, %2, 'Bedenken', 1, %3)")
                                .arg(++sub)
                                .arg(i)
                                .arg(k));
            }
            exec(q, "INSERT OR REPLACE INTO id_generator (id_table, id_counter) SELECT 'entry', MAX(id) FROM "
                    "entry");
            exec(q, "COMMIT");
            ok = true;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");
    return ok;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString spread(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return QString::asprintf("%.2f / %.2f / %.2f", v.first(), v[v.size() / 2], v.last());
}

// The floor: what a report change must do at least, load and read the report's section models.
double floorChange(KQRDocument *doc, KQREntryWidget &editor, int row)
{
    QElapsedTimer t;
    t.start();
    const int id = doc->modelEntryAll()->data(row, "id", Qt::EditRole).toInt();
    for (const KQREntryWidget::Section &section : editor.sections()) {
        KQRSqlTableModel *model = (doc->*(section.model))(id);
        model->fetch_all();
        for (int r = 0; r < model->rowCount(); ++r)
            model->data(model->index(r, 3));
    }
    const double ms = t.nsecsElapsed() / 1e6;
    doc->releaseEntryModels(id);
    return ms;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? QString(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    std::printf(
        "report change in the editor against the fair floor (models of the report loaded and read)\n");
    std::printf("%8s  %-26s  %-26s  %10s\n", "reports", "editor ms min/med/max", "floor ms min/med/max",
                "peak MB");
    for (int n : {largest / 4, largest / 2, largest}) {
        const QString path = dir.filePath(QString("bench%1.wl2").arg(n));
        if (!buildDiary(path, n))
            return 1;
        KQRDocument doc;
        if (!doc.attachConnection(path))
            return 1;
        KQREntryWidget editor;
        editor.resize(1100, 700);
        editor.show();
        editor.slotDocumentOpened(&doc);
        QVector<double> changes, floors;
        QElapsedTimer t;
        for (int row = 0; row < n; ++row) {
            t.start();
            editor.actionGoto(row, -1);
            QCoreApplication::processEvents();
            changes << t.nsecsElapsed() / 1e6;
        }
        for (int row = 0; row < n; row += qMax(1, n / 200))
            floors << floorChange(&doc, editor, row);
        std::printf("%8d  %-26s  %-26s  %10.1f\n", n, qPrintable(spread(changes)), qPrintable(spread(floors)),
                    peakKilobytes() / 1024.0);
        editor.slotDocumentClosed(&doc);
        doc.detachConnection();
    }
    return 0;
}
