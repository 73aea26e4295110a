/*
 * Writes test rows into a document database through a given connection. Every row goes through
 * insert(), which fills the table's neutral defaults for missing columns, picks the next id for
 * that table, and binds each value in the form KQRDocumentSchema::storedForm gives it. The helpers
 * for reports, photos, companies and a fully filled report are all built on insert(). The
 * per-table id counters and the last error are shared by every call on one fixture. After
 * inserting, syncIdGenerator() brings the file's id_generator table up to the ids the fixture
 * used.
 */
#pragma once

#include "document/kqrdocumentschema.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <QtDebug>

// Daily reports and their section rows in a document file with the real schema. Columns a
// test leaves out get a neutral value (NOT NULL texts empty, flags 0); ids count up per table.
class ReportFixture
{
public:
    // QSqlDatabase is a handle, so the fixture writes through the caller's open connection rather
    // than a separate one.
    explicit ReportFixture(QSqlDatabase db) : m_db(db) {}

    // Nothing ever clears m_error, so ok() stays false after the first failed insert, and error()
    // holds the most recent failure's text.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Inserts one row; table and column names come from the test, values are bound.
    int insert(const QString &table, QVariantMap values)
    {
        // Defaults only fill keys the caller left out. A key the caller gave wins even when its
        // value is a null QVariant, which is then bound as NULL.
        const QVariantMap defaults = defaultsOf(table);
        for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
            if (!values.contains(it.key()))
                values.insert(it.key(), it.value());
        }
        // Without an explicit id, the row takes one past the largest id this fixture has used for
        // the table. For example, after an explicit id of 10, the next call gets 11.
        if (!values.contains(QStringLiteral("id")))
            values.insert(QStringLiteral("id"), m_ids.value(table) + 1);
        // Taking the maximum means an explicit id below the counter never rewinds it. The counter
        // moves before exec(), so a failed insert still uses up its id.
        m_ids[table] = qMax(m_ids.value(table), values.value(QStringLiteral("id")).toInt());
        // QVariantMap iterates its keys in sorted order, so the column list and the placeholder
        // list line up one to one, with placeholders named after their columns.
        QStringList names, marks;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            names << it.key();
            marks << QLatin1Char(':') + it.key();
        }
        QSqlQuery q(m_db);
        // Table and column names are spliced into the SQL text and not bound, so they must be
        // valid identifiers. Only values go through bindValue.
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), KQRDocumentSchema::storedForm(it.value()));
        // On failure the error text is prefixed with the table name and also logged. The -1 that
        // is returned is passed on unchecked by callers such as fullReport(), which use it as a
        // foreign key in later rows.
        if (!q.exec()) {
            m_error = table + QStringLiteral(": ") + q.lastError().text();
            qWarning().noquote() << m_error;
            return -1;
        }
        // Returns the id actually written, whether it was given by the caller or drawn from the
        // counter.
        return values.value(QStringLiteral("id")).toInt();
    }

    // The entry defaults make up a complete row, so report() with no values gives report "001" on
    // 4 March 2014 with empty texts and all flags at 0.
    int report(const QVariantMap &values = {}) { return insert(QStringLiteral("entry"), values); }

    // A photo of a report with its stored picture (encoded bytes, which need not decode) of
    // the given pixel size; companyId 0 stores none.
    int photo(int entryId, int type, int pos, const QByteArray &picture, int width, int height,
              const QString &caption = QString(), int companyId = 0, int relationId = -1)
    {
        // The image row comes first because entry_photo refers to it by id. Its thumbnail is a
        // single zero byte declared as 1×1, and the picture bytes are stored as passed.
        const int image = insert(QStringLiteral("image"), {{"image", picture},
                                                           {"image_ct", QStringLiteral("image/jpeg")},
                                                           {"image_width", width},
                                                           {"image_height", height},
                                                           {"thumbnail", QByteArray(1, '\0')},
                                                           {"thumbnail_ct", QStringLiteral("image/jpeg")},
                                                           {"thumbnail_width", 1},
                                                           {"thumbnail_height", 1}});
        // No defaults exist for entry_photo, so every column it needs is set here. A null caption
        // becomes empty text, and a companyId of 0 or less binds NULL.
        return insert(QStringLiteral("entry_photo"),
                      {{"entry_id", entryId},
                       {"type", type},
                       {"pos", pos},
                       {"photo_image_id", image},
                       {"caption", caption.isNull() ? QStringLiteral("") : caption},
                       {"comment", QStringLiteral("")},
                       {"date", QStringLiteral("")},
                       {"company_id", companyId > 0 ? QVariant(companyId) : QVariant()},
                       {"relation_id", relationId}});
    }

    // The keys are always present, so defaults never apply to them. That is why nulls must become
    // empty text here; category 2 replaces the default of 1.
    int company(const QString &name, const QString &lastname = QString(), const QString &city = QString())
    {
        // Turns a null QString into an empty one, so an omitted lastname or city is stored as ''
        // rather than NULL.
        const auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
        return insert(
            QStringLiteral("company"),
            {{"company", text(name)}, {"lastname", text(lastname)}, {"city", text(city)}, {"category", 2}});
    }

    // A report with every section of the printed report filled, as a site manager writes one:
    // companies with and without rows, rows without company, draft number, flags on.
    int fullReport()
    {
        // Three companies with different reach: rohbau appears in most sections, elektro in some,
        // and statik only in the concern and the scheduled delivery.
        const int rohbau = company(QStringLiteral("Rohbau Keller GmbH"), QStringLiteral("Keller"),
                                   QStringLiteral("Lindach"));
        const int elektro =
            company(QStringLiteral("Elektro Brandt"), QStringLiteral("Brandt"), QStringLiteral("Ostheim"));
        const int statik = company(QStringLiteral("Ingenieurbüro Statik Plus"), QStringLiteral("Roth"));
        // The number carries a draft suffix, and the sample and both print flags are set to 1.
        // Time fields are QTime values here rather than the "00:00:00" texts the defaults use.
        const int id =
            report({{"number", QStringLiteral("017a (Entwurf)")},
                    {"inspection_date", QDate(2014, 3, 4)},
                    {"inspection_time_from", QTime(8, 0)},
                    {"inspection_time_to", QTime(12, 30)},
                    {"env_time", QTime(9, 15)},
                    {"env_weather1", QStringLiteral("bewölkt")},
                    {"env_weather2", QStringLiteral("windig")},
                    {"env_temperature", QStringLiteral("7")},
                    {"env_humidity", QStringLiteral("80")},
                    {"progress", QStringLiteral("Decke über EG betoniert.\n\nTreppenhaus geschalt.")},
                    {"deficiencies", QStringLiteral("Gerüstbelag an der Nordseite lose.")},
                    {"tests", QStringLiteral("Verdichtungsprüfung Arbeitsraum: bestanden.")},
                    {"interventions", QStringLiteral("Durchbruch in Wand W12 nach Freigabe Statik.")},
                    {"special_incidents", QStringLiteral("Anlieferung Bewehrung verspätet.")},
                    {"construction_material_sample", 1},
                    {"notice", QStringLiteral("Baustellenschild erneuern.")},
                    {"print_notice", 1},
                    {"print_telephone_notice", 1}});
        insert(QStringLiteral("entry_attendee"),
               {{"entry_id", id}, {"company_id", rohbau}, {"comment", QStringLiteral("Polier")}, {"pos", 1}});
        // This attendee has no company_id key, so the column is left out of the INSERT and the
        // schema decides its value.
        insert(QStringLiteral("entry_attendee"),
               {{"entry_id", id}, {"comment", QStringLiteral("Bauherr Weidner")}, {"pos", 2}});
        // The workforce id is kept so that the time recordings below can attach to it through
        // workforce_id.
        const int wf1 = insert(
            QStringLiteral("entry_workforce"),
            {{"entry_id", id}, {"company_id", rohbau}, {"comment", QStringLiteral("Kolonne 1")}, {"pos", 1}});
        // The hours are consistent with the times: 3 persons × (7:00 to 16:00 = 9 h, less 60 min
        // breaks = 8 h) = 24.0.
        insert(QStringLiteral("entry_time_recording"), {{"entry_id", id},
                                                        {"workforce_id", wf1},
                                                        {"person_count", 3},
                                                        {"person_type", QStringLiteral("Facharbeiter")},
                                                        {"time_from", QTime(7, 0)},
                                                        {"time_to", QTime(16, 0)},
                                                        {"breaks", 60},
                                                        {"hours", 24.0},
                                                        {"pos", 1}});
        // 7:00 to 15:30 is 8.5 h, less 30 min breaks, for one person gives 8.0.
        insert(QStringLiteral("entry_time_recording"), {{"entry_id", id},
                                                        {"workforce_id", wf1},
                                                        {"person_count", 1},
                                                        {"person_type", QStringLiteral("Polier")},
                                                        {"time_from", QTime(7, 0)},
                                                        {"time_to", QTime(15, 30)},
                                                        {"breaks", 30},
                                                        {"hours", 8.0},
                                                        {"pos", 2}});
        // This workforce has no comment, so the defaults give it an empty comment, person_count 0
        // and an empty person_type.
        const int wf2 = insert(QStringLiteral("entry_workforce"),
                               {{"entry_id", id}, {"company_id", elektro}, {"pos", 2}});
        // Without a breaks key the column is left to the schema; 8:00 to 12:00 for one person
        // gives 4.0.
        insert(QStringLiteral("entry_time_recording"), {{"entry_id", id},
                                                        {"workforce_id", wf2},
                                                        {"person_count", 1},
                                                        {"person_type", QStringLiteral("Elektriker")},
                                                        {"time_from", QTime(8, 0)},
                                                        {"time_to", QTime(12, 0)},
                                                        {"hours", 4.0},
                                                        {"pos", 1}});
        // Each of the progress types 1 to 4 gets one row with pos 1. The type 2 row has no
        // company.
        insert(QStringLiteral("entry_progress"),
               {{"entry_id", id},
                {"type", 3},
                {"company_id", rohbau},
                {"description", QStringLiteral("Bewehrung Decke EG abgenommen.")},
                {"pos", 1}});
        insert(QStringLiteral("entry_progress"), {{"entry_id", id},
                                                  {"type", 4},
                                                  {"company_id", elektro},
                                                  {"description", QStringLiteral("Leerrohr in Decke fehlt.")},
                                                  {"roomname", QStringLiteral("Küche")},
                                                  {"roombook_number", QStringLiteral("1.04")},
                                                  {"date", QDate(2014, 3, 10)},
                                                  {"image_cnt", 2},
                                                  {"pos", 1}});
        insert(QStringLiteral("entry_progress"),
               {{"entry_id", id},
                {"type", 1},
                {"company_id", rohbau},
                {"description", QStringLiteral("Schalung Treppenhaus zwei Tage im Verzug.")},
                {"date", QDate(2014, 3, 12)},
                {"pos", 1}});
        insert(QStringLiteral("entry_progress"),
               {{"entry_id", id},
                {"type", 2},
                {"description", QStringLiteral("Kran wegen Sturm gesperrt.")},
                {"date", QDate(2014, 3, 5)},
                {"pos", 1}});
        // entry_task has no defaults, so each row must supply all of its NOT NULL columns itself.
        insert(QStringLiteral("entry_task"), {{"entry_id", id},
                                              {"type", 1},
                                              {"company_id", rohbau},
                                              {"description", QStringLiteral("Baustraße täglich reinigen.")},
                                              {"pos", 1}});
        insert(QStringLiteral("entry_task"),
               {{"entry_id", id},
                {"type", 2},
                {"company_id", elektro},
                {"description", QStringLiteral("Zusätzliche Baustromverteilung.")},
                {"pos", 1}});
        insert(QStringLiteral("entry_concern"),
               {{"entry_id", id},
                {"company_id", statik},
                {"description", QStringLiteral("Bedenken gegen Betongüte der Lieferung 4711.")},
                {"pos", 1}});
        insert(QStringLiteral("entry_telephone_notice"),
               {{"entry_id", id},
                {"company_id", elektro},
                {"time", QTime(14, 30)},
                {"description", QStringLiteral("Termin Hausanschluss bestätigt.")},
                {"pos", 1}});
        // timefrom and timeto are given here, which replaces the "00:00:00" defaults for this
        // table.
        insert(QStringLiteral("entry_constructionmeasure"),
               {{"entry_id", id},
                {"company_id", rohbau},
                {"timefrom", QTime(8, 0)},
                {"timeto", QTime(10, 30)},
                {"location", QStringLiteral("Achse B/3")},
                {"kks", QStringLiteral("Stütze S4")},
                {"description", QStringLiteral("Betonage Stütze S4.")},
                {"pos", 1}});
        // A quantity of 12.5 checks that fractional values survive storage.
        insert(QStringLiteral("entry_constructionmaterial"),
               {{"entry_id", id},
                {"company_id", rohbau},
                {"material", QStringLiteral("Transportbeton C25/30")},
                {"quantity", 12.5},
                {"unit", QStringLiteral("m³")},
                {"process", QStringLiteral("gepumpt")},
                {"material_temperature", 12},
                {"document", QStringLiteral("Lieferschein_17.pdf")},
                {"pos", 1}});
        insert(QStringLiteral("entry_scheduleddelivery"),
               {{"entry_id", id},
                {"company_id", statik},
                {"deliverynumber", QStringLiteral("12")},
                {"deliveryindex", QStringLiteral("B")},
                {"deliverydate", QDate(2014, 3, 4)},
                {"comment", QStringLiteral("Bewehrungsplan Decke EG")},
                {"document", QStringLiteral("Bewehrung_EG_3.pdf")},
                {"pos", 1}});
        insert(QStringLiteral("entry_equipment"), {{"entry_id", id},
                                                   {"company_id", rohbau},
                                                   {"equipment", QStringLiteral("Turmdrehkran")},
                                                   {"operating_zone", QStringLiteral("Baufeld Nord")},
                                                   {"entry_time", QTime(7, 0)},
                                                   {"exit_time", QTime(16, 0)},
                                                   {"operating_time", 480},
                                                   {"downtime", 30},
                                                   {"downtime_reasons", QStringLiteral("Wind")},
                                                   {"comment", QStringLiteral("Wartung fällig")},
                                                   {"pos", 1}});
        // Only the report id is returned; the company and section ids stay internal.
        return id;
    }

    // Sets id_generator past every table's largest id, so rows the program appends later
    // draw ids of their own.
    void syncIdGenerator()
    {
        // Every table name is read before any write starts, so the INSERTs never run while this
        // query is still stepping through sqlite_master.
        QSqlQuery q(m_db);
        // The LIKE pattern matches tables whose CREATE text has "id " followed somewhere later by
        // "INTEGER". SQLite's LIKE ignores ASCII case.
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND sql LIKE '%id %INTEGER%'"));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        // Sets each table's counter to its current MAX(id), or 0 when the table is empty.
        // id_generator must already exist. The results of these queries do not reach m_error, so
        // ok() does not reflect this step.
        for (const QString &t : tables)
            QSqlQuery(m_db).exec(QStringLiteral("INSERT OR REPLACE INTO id_generator (id_table, id_counter) "
                                                "SELECT '%1', IFNULL(MAX(id), 0) FROM %1")
                                     .arg(t));
    }

private:
    // Only the tables listed here get defaults. entry_task, entry_concern, image, entry_photo and
    // any other table get none, so their callers must pass every NOT NULL column.
    static QVariantMap defaultsOf(const QString &table)
    {
        // An empty but non-null string, so NOT NULL text columns receive '' rather than NULL.
        const QString e = QStringLiteral("");
        if (table == QLatin1String("entry"))
            return {{"locked", 0},
                    {"number", QStringLiteral("001")},
                    {"inspection_date", QDate(2014, 3, 4)},
                    {"inspection_time_from", QStringLiteral("00:00:00")},
                    {"inspection_time_to", QStringLiteral("00:00:00")},
                    {"env_time", QStringLiteral("00:00:00")},
                    {"env_weather1", e},
                    {"env_weather2", e},
                    {"env_weather3", e},
                    {"env_temperature", e},
                    {"env_humidity", e},
                    {"progress", e},
                    {"deficiencies", e},
                    {"construction_material_sample", 0},
                    {"print_notice", 0},
                    {"print_telephone_notice", 0}};
        if (table == QLatin1String("company"))
            return {{"category", 1}, {"type", e},  {"firstname", e}, {"lastname", e},  {"company", e},
                    {"street", e},   {"plz", e},   {"city", e},      {"telephone", e}, {"telefax", e},
                    {"mobile", e},   {"email", e}, {"pos", 0}};
        if (table == QLatin1String("entry_attendee"))
            return {{"comment", e}};
        if (table == QLatin1String("entry_workforce"))
            return {{"comment", e}, {"person_count", 0}, {"person_type", e}};
        if (table == QLatin1String("entry_time_recording"))
            return {{"person_type", e}};
        if (table == QLatin1String("entry_progress"))
            return {{"roomname", e}, {"roombook_number", e}, {"description", e}};
        if (table == QLatin1String("entry_constructionmeasure"))
            return {{"timefrom", QStringLiteral("00:00:00")}, {"timeto", QStringLiteral("00:00:00")}};
        if (table == QLatin1String("entry_constructionmaterial"))
            return {
                {"process", e}, {"material_temperature", 0}, {"conditions", e}, {"workflow", e}, {"note", e}};
        if (table == QLatin1String("entry_scheduleddelivery"))
            return {{"deliverynumber", e},
                    {"deliveryindex", e},
                    {"deliverydate", QDate(2014, 3, 4)},
                    {"comment", e}};
        if (table == QLatin1String("entry_telephone_notice"))
            return {{"time", QStringLiteral("00:00:00")}, {"description", e}};
        if (table == QLatin1String("entry_equipment"))
            return {{"equipment", e}, {"operating_zone", e}, {"downtime_reasons", e}, {"comment", e}};
        return {};
    }

    // The connection that every insert and syncIdGenerator() writes through.
    QSqlDatabase m_db;
    QString m_error;
    // The largest id per table that this fixture has used. It starts empty whatever rows the file
    // already holds, so on a filled file the first drawn id is 1.
    QMap<QString, int> m_ids;
};
