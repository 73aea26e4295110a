#pragma once

#include "document/kqrdocument.h"
#include "schemadocumentfixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

// A small document built in code: the built-in schema plus a handful of rows, in a real
// SQLite file. Report 1 is locked but stored with the draft suffix, report 2 is a draft
// stored without it; companies of both lists and one snapshot row.
namespace DocumentFixture
{

inline const QStringList &rows()
{
    static const QStringList statements{
        "INSERT INTO meta (key, value) VALUES ('fileversion', '0.3')",
        "INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, footer_left, "
        "footer_center, footer_right, createdate, entrycounter, email_subject, email_body, "
        "display_empty_categories) VALUES (1, 'Neubau', 2, '', '', '', '', '', '', '2014-05-21T07:30:00', 2, "
        "'', "
        "'', 0)",
        "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
        "telephone, "
        "telefax, mobile, email, pos) VALUES "
        "(1, 1, 'Bauherr', 'Anna', 'Berg', '', '', '', '', '', '', '', '', 2), "
        "(2, 1, 'Bauleitung', 'Bernd', 'Cramer', '', '', '', '', '', '', '', '', 1), "
        "(3, 2, 'Maurer', '', '', 'Stein GmbH', '', '', '', '', '', '', '', 1), "
        "(4, -1, 'Bauherr', 'Anna', 'Berg', '', '', '', '', '', '', '', '', 3)",
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, construction_material_sample, print_notice, print_telephone_notice) VALUES "
        "(1, 1, '001 (Entwurf)', '2015-03-02', '07:30:00', '16:00:00', '08:00:00', 'sonnig', '', '', '12', "
        "'', "
        "'', '', 0, '0', 'false'), "
        "(2, 0, '002', '2015-03-05', '07:00:00', '15:00:00', '08:00:00', 'Regen', '', '', '8', '', '', '', "
        "1, "
        "'', 'x')",
        "INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) VALUES "
        "(1, 1, 2, 'zweiter', 2), (2, 1, 1, 'erster', 1), (3, 2, 1, 'anderer Bericht', 1)",
        "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
        "roombook_number, pos, image_cnt) VALUES "
        "(1, 1, 1, 'Verzug', 3, NULL, '', '', 1, 0), (2, 1, 4, 'Riss', 3, '2015-03-10', 'Bad', '1.01', 1, "
        "0), "
        "(3, 1, 2, 'Behinderung', NULL, NULL, '', '', 1, 0), (4, 1, 3, 'Abnahme', NULL, NULL, '', '', 1, 0)",
        "INSERT INTO entry_time_recording (id, entry_id, workforce_id, person_count, person_type, time_from, "
        "time_to, breaks, hours, pos) VALUES (1, 1, 1, 2, 'Maurer', '07:00:00', '16:00:00', 45, NULL, 1)",
        "INSERT INTO id_generator (id_table, id_counter) VALUES ('kqr', 1), ('company', 4), ('entry', 2), "
        "('entry_attendee', 3), ('entry_progress', 4), ('entry_time_recording', 1)"};
    return statements;
}

// Builds the fixture file at path; false (with a warning) on any error.
inline bool build(const QString &path)
{
    return SchemaDocumentFixture::build(path, rows());
}

// One raw value from the document connection, bypassing the models.
inline QVariant rawValue(const QString &sql)
{
    QSqlQuery query(KQRDocument::db);
    if (!query.exec(sql) || !query.next()) {
        qWarning() << sql << query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}

} // namespace DocumentFixture
