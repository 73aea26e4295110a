/*
 * Fills a fresh document's working copy with a fixed pair of reports and reads tables back as text
 * for comparisons. build() adds optional extra statements after statements() and passes them to
 * write(). write() runs each statement in order, then seeds the id counters, then reselects the
 * document models so they show rows written past them. reportRows() and everything() give ordered
 * snapshots, taken before and after an operation, that compare equal only if the rows match. All
 * SQL goes through DocFixture::exec and DocFixture::rows.
 */
#pragma once

#include "../newdoc/docfixture.h"
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocumentschema.h"

#include <QStringList>

// Two reports with rows in every section, written with SQL into a new document's working copy.
// Report 1 ("001", locked): attendees, three workforce rows with five time records (plus one
// whose workforce row does not exist), rows in every other section, and photos: two
// deficiency photos sharing image 1, a progress photo with image 2 (also used by report 2)
// and a photo without image. Report 2 ("002"): one attendee and one photo with image 2.
namespace ReportFixture
{

// Each section table has its own id range (workforce 11–13, time records 21–26, progress 31–35,
// tasks 41–42, photos 61–65), so no two rows share an id. Time record 26 names workforce row 99,
// which does not exist. Photos 61 and 62 have type 2 and point at deficiency 33 through
// relation_id; every other photo has -1.
inline QStringList statements()
{
    // Emptying entry first leaves only these two reports. Setting entrycounter to 2 matches the
    // highest number in use, "002".
    return {
        "DELETE FROM entry", // the new document's first draft
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, tests, construction_material_sample, notice, print_notice, print_telephone_notice) "
        "VALUES (1, 1, '001', '2015-03-02', '07:30:00', '16:00:00', '08:00:00', 'sonnig', 'windig', '', "
        "'12', '40', 'Rohbau', '', 'Probe', 1, 'Hinweis', 0, 1), "
        "(2, 0, '002', '2015-03-05', '07:00:00', '15:00:00', '08:00:00', 'Regen', '', '', '8', '', '', '', "
        "NULL, 0, NULL, 1, 1)",
        "UPDATE kqr SET entrycounter = 2",
        "INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) VALUES "
        "(1, 1, 5, 'Bauherr', 1), (2, 1, 6, 'Architekt', 2), (3, 2, 5, 'anderer Bericht', 1)",
        "INSERT INTO entry_workforce (id, entry_id, company_id, comment, person_count, person_type, "
        "man_hours, pos) VALUES (11, 1, 7, 'Maurer', 2, 'Geselle', 16, 1), "
        "(12, 1, 8, 'Zimmerer', 1, 'Meister', 8, 2), (13, 1, 9, '', 3, 'Helfer', 24, 3)",
        "INSERT INTO entry_time_recording (id, entry_id, workforce_id, person_count, person_type, "
        "time_from, time_to, breaks, hours, pos) VALUES "
        "(21, 1, 11, 1, 'Geselle', '07:00:00', '15:00:00', 30, 7.5, 1), "
        "(22, 1, 11, 1, 'Geselle', '07:00:00', '16:00:00', 30, 8.5, 2), "
        "(23, 1, 12, 1, 'Meister', '08:00:00', '16:00:00', NULL, 8, 3), "
        "(24, 1, 13, 2, 'Helfer', '06:00:00', '14:00:00', 45, 14.5, 4), "
        "(25, 1, 13, 1, 'Helfer', '06:00:00', '12:00:00', 0, 6, 5), "
        "(26, 1, 99, 1, 'verwaist', '06:00:00', '12:00:00', 0, 6, 6)",
        "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
        "roombook_number, pos, image_cnt) VALUES "
        "(31, 1, 1, 'Verzug', 7, NULL, '', '', 1, 0), (32, 1, 2, 'Behinderung', NULL, NULL, '', '', 1, 0), "
        "(33, 1, 4, 'Riss', 7, '2015-03-10', 'Bad', '1.01', 1, 2), "
        "(34, 1, 4, 'Fleck', 8, NULL, 'Flur', '', 2, 1), (35, 1, 3, 'Abnahme', NULL, NULL, '', '', 1, 0)",
        "INSERT INTO entry_task (id, entry_id, type, description, company_id, pos) VALUES "
        "(41, 1, 1, 'Anordnung', 7, 1), (42, 1, 2, 'Zusatzleistung', NULL, 1)",
        "INSERT INTO entry_constructionmeasure (id, entry_id, description, timefrom, timeto, company_id, "
        "location, kks, pos) VALUES (51, 1, 'Betonieren', '08:00:00', '12:00:00', 7, 'Achse A', 'K1', 1)",
        "INSERT INTO entry_constructionmaterial (id, entry_id, material, quantity, unit, process, "
        "company_id, "
        "material_temperature, conditions, workflow, note, document, pos) VALUES "
        "(52, 1, 'Beton', 2.5, 'm3', 'gepumpt', 7, 12, 'trocken', 'Lage 1', '', NULL, 1)",
        "INSERT INTO entry_scheduleddelivery (id, entry_id, deliverynumber, deliveryindex, deliverydate, "
        "company_id, comment, document, pos) VALUES (53, 1, 'P-17', 'b', '2015-03-01', NULL, 'Plan', NULL, "
        "1)",
        "INSERT INTO entry_telephone_notice (id, entry_id, description, company_id, time, pos) VALUES "
        "(54, 1, 'Anruf', 5, '10:20:00', 1)",
        "INSERT INTO entry_concern (id, entry_id, description, company_id, pos) VALUES "
        "(55, 1, 'Bedenken', 7, 1)",
        "INSERT INTO entry_equipment (id, entry_id, equipment, operating_zone, company_id, entry_time, "
        "exit_time, operating_time, downtime, downtime_reasons, comment, pos) VALUES "
        "(56, 1, 'Kran', 'Nord', 7, '07:00:00', '15:00:00', 420, 30, 'Wind', '', 1)",
        "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, company_id, "
        "date, relation_id) VALUES "
        "(61, 1, 1, 2, 1, 'a.jpg', '', 7, '2015-03-02', 33), (62, 1, 2, 2, 1, 'b.jpg', '', 7, '2015-03-02', "
        "33), "
        "(63, 1, 1, 1, 2, 'c.jpg', '', NULL, '2015-03-02', -1), "
        "(64, 1, 1, 3, NULL, 'd.jpg', '', NULL, '2015-03-02', -1), "
        "(65, 2, 1, 1, 2, 'c.jpg', '', NULL, '2015-03-05', -1)",
    };
}

// Sets every id counter to its table's highest id, so the next drawn ids are free.
inline bool seedCounters()
{
    // For each table the old counter row is deleted and one with max(id) is inserted. Example:
    // entry_workforce has ids 11–13, so its counter becomes 13. HAVING max(id) IS NOT NULL makes
    // the insert add nothing for an empty table, which then has no counter row at all.
    for (const QString &table : KQRDocumentSchema::idGeneratorTables()) {
        if (!DocFixture::exec(QStringLiteral("DELETE FROM id_generator WHERE id_table = '%1'").arg(table)) ||
            !DocFixture::exec(QStringLiteral("INSERT INTO id_generator (id_table, id_counter) "
                                             "SELECT '%1', max(id) FROM %1 HAVING max(id) IS NOT NULL")
                                  .arg(table)))
            return false;
    }
    // Reached only when both statements succeeded for every table. The first failure returns false
    // at once, and tables handled before it keep their new counters.
    return true;
}

// Runs the statements, seeds the id counters and lets the document models read the file anew.
inline bool write(KQRDocument &doc, const QStringList &sql)
{
    // A failing statement stops the rest; seeding and reselecting are then skipped, so the models
    // do not show what was already written.
    for (const QString &statement : sql) {
        if (!DocFixture::exec(statement))
            return false;
    }
    if (!seedCounters())
        return false;
    // The rows went in through SQL, past the models, so each model reads the file again;
    // modelEntryAll also gets fetch_all().
    doc.modelKqr()->select();
    doc.modelCompany1()->select();
    doc.modelCompany2()->select();
    doc.modelEntryAll()->select();
    doc.modelEntryAll()->fetch_all();
    return true;
}

inline bool build(KQRDocument &doc, const QStringList &extra = QStringList())
{
    // The extra statements run after the fixed ones and before seeding, so ids they insert count
    // towards the counters.
    return write(doc, statements() + extra);
}

// Rows of every report table belonging to a report, as text, for before/after comparisons.
inline QStringList reportRows(int entryId)
{
    // Each row is prefixed with its table name, and tables come in a fixed order with rows ordered
    // by id. A change to any section row of the report therefore shows up in the comparison. The
    // entry row itself is not part of it.
    QStringList result;
    for (const char *table :
         {"entry_attendee", "entry_workforce", "entry_time_recording", "entry_progress", "entry_task",
          "entry_constructionmeasure", "entry_constructionmaterial", "entry_scheduleddelivery",
          "entry_telephone_notice", "entry_concern", "entry_equipment", "entry_photo"}) {
        for (const QString &row : DocFixture::rows(
                 QStringLiteral("SELECT * FROM %1 WHERE entry_id = %2 ORDER BY id").arg(table).arg(entryId)))
            result << QString::fromLatin1(table) + QLatin1Char(':') + row;
    }
    return result;
}

// The whole file's contents as text.
inline QStringList everything()
{
    QStringList result;
    // ORDER BY 1 sorts by each table's first column.
    for (const char *table : {"entry", "kqr", "id_generator", "company"})
        result += DocFixture::rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    // Images take part only as id and the byte lengths of image and thumbnail, not their content.
    result += DocFixture::rows(
        QStringLiteral("SELECT id, length(image), length(thumbnail) FROM image ORDER BY id"));
    // Section rows are taken only for reports 1 and 2; a report with any other id shows up just
    // through its entry row.
    result += reportRows(1) + reportRows(2);
    return result;
}

} // namespace ReportFixture
