/*
 * Builds throwaway report documents for the editor tests and records the events the editor posts
 * on the event bus. A Document takes a fresh working-copy path and builds the schema there. It
 * fills the file through a Fill callback on a ReportFixture, then moves the id counters past the
 * inserted rows, and attaches the file only when every step succeeded. numbered() is the usual
 * Fill: a project row plus one report row per given number. raw() reads a single value through
 * KQRDocument::db. A BusRecorder registers with WkEventsController for its lifetime and keeps each
 * delivered event's type and first value.
 */
#pragma once

#include "../app/modaldriver.h"
#include "attacheddocument.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrentrywidget.h"
#include "platform/scriptedprompter.h"
#include "printing/wkevent.h"
#include "printing/wkeventscontroller.h"
#include "reportfixture.h"
#include "schemadocumentfixture.h"
#include "showtab.h"
#include "testenv.h"

#include <QLocale>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>

// Documents with reports for the editor's tests, opened on a working copy of their own, and
// a recorder of the event-bus events the editor posts.
namespace EditorFixture
{

// Ids drawn after the fixture's rows follow them.
inline bool syncIdGenerator(QSqlDatabase db)
{
    // For each listed table, the counter is set to the table's highest id, or 0 when the table is
    // empty. A conflicting id_generator row is replaced rather than duplicated. The loop stops at
    // the first failing statement and returns false, and the tables handled before it keep their
    // new counters.
    QSqlQuery q(db);
    for (const char *table :
         {"entry", "entry_attendee", "entry_workforce", "entry_time_recording", "entry_progress",
          "entry_task", "entry_constructionmeasure", "entry_constructionmaterial", "entry_scheduleddelivery",
          "entry_telephone_notice", "entry_concern", "entry_equipment", "entry_photo", "company", "kqr"}) {
        if (!q.exec(QStringLiteral("INSERT OR REPLACE INTO id_generator (id_table, id_counter) SELECT '%1', "
                                   "COALESCE(MAX(id), 0) FROM %1")
                        .arg(QLatin1String(table))))
            return false;
    }
    return true;
}

using Fill = std::function<bool(ReportFixture &, QSqlDatabase)>;

// Reports numbered as given (drafts unless the number is listed in locked), dated one day apart
// from 2015-03-01, and the project row with the report counter.
inline Fill numbered(const QStringList &numbers, const QStringList &locked = {}, int counter = 0)
{
    // The lambda captures the lists and counter by value, so the returned Fill stays usable after
    // numbered() returns. The project row always gets id 1, and the counter goes into
    // entrycounter.
    return [numbers, locked, counter](ReportFixture &f, QSqlDatabase db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                        "INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, "
                        "headline_right, footer_left, footer_center, footer_right, createdate, "
                        "entrycounter, email_subject, email_body, display_empty_categories) VALUES "
                        "(1, 'Neubau', 2, '', '', '', '', '', '', '2014-05-21T07:30:00', %1, '', '', 0)")
                        .arg(counter)))
            return false;
        // Example: numbers {"001","002"} with locked {"002"} give "001 (Entwurf)" (locked 0, dated
        // 2015-03-01) and "002" (locked 1, dated 2015-03-02). Every report gets the same times.
        for (int i = 0; i < numbers.size(); ++i) {
            const bool isLocked = locked.contains(numbers[i]);
            f.report({{"number", isLocked ? numbers[i] : numbers[i] + QStringLiteral(" (Entwurf)")},
                      {"locked", isLocked ? 1 : 0},
                      {"inspection_date", QDate(2015, 3, 1).addDays(i)},
                      {"inspection_time_from", QTime(7, 0)},
                      {"inspection_time_to", QTime(16, 0)},
                      {"env_time", QTime(8, 0)}});
        }
        return f.ok();
    };
}

class Document : public AttachedDocument
{
public:
    Document(const TestEnv &env, const Fill &fill)
    {
        // The function-level static makes each Document in the process use its own file, editor1,
        // editor2, and so on, so no test opens a file written by an earlier one.
        static int count = 0;
        const QString path = env.file(QStringLiteral("editor%1.wl2.workingcopy").arg(++count));
        const bool built = SchemaDocumentFixture::build(path, {}, [&fill](QSqlDatabase db) {
            ReportFixture f(db);
            // Because of the short-circuit &&, the id generator is synced only when the fill
            // succeeded.
            return fill(f, db) && syncIdGenerator(db);
        });
        // When building fails nothing is attached, which is why the tests check doc.get() before
        // using the document.
        if (built)
            attach(path);
    }
};

// Once per test program: a private environment, German dates and numbers.
inline std::unique_ptr<TestEnv> germanEnvironment()
{
    // The default locale is set before TestEnv is created, so anything built afterwards formats
    // dates and numbers the German way.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return std::make_unique<TestEnv>();
}

// Returns column 0 of the first result row. It returns an invalid QVariant when the statement
// fails or yields no rows, so a count read through toInt() then comes out as 0.
inline QVariant raw(const QString &sql)
{
    QSqlQuery query(KQRDocument::db);
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

// Records the event-bus events of the given types.
class BusRecorder : public QObject
{
public:
    explicit BusRecorder(std::initializer_list<int> types)
    {
        // Registers this recorder once for each listed type.
        for (int type : types)
            WkEventsController::instance()->append(this, type);
    }
    // Unregisters from the controller on destruction, so the controller is not left holding this
    // object.
    ~BusRecorder() override { WkEventsController::instance()->remove(this); }
    // Events in delivery order, each stored as its event type and the event's value(0).
    QList<QPair<int, QVariant>> events;
    // Keeps only the values of the given type, in the order they arrived.
    QList<QVariant> values(int type) const
    {
        QList<QVariant> result;
        for (const auto &e : events)
            if (e.first == type)
                result << e.second;
        return result;
    }

protected:
    void customEvent(QEvent *event) override
    {
        // Every delivered event is cast to WkEvent, and only its first value is stored.
        events << qMakePair(int(event->type()), static_cast<WkEvent *>(event)->value(0));
    }
};

} // namespace EditorFixture
