/*
 * Writes a demo construction-diary document into a fresh SQLite file. It creates the schema, then
 * writes the meta rows and the project row, the two contact lists, and one report per days element
 * with its attendees, crews, photos and extras. It ends with the id generator counters. Writer
 * binds every value through a prepared INSERT and tracks the largest id per table, which nextId
 * and the counters rely on. Once Writer holds an error, later inserts do nothing, and the single
 * transaction is rolled back instead of committed.
 */
#include "sampledata.h"

#include "document/kqrdocumentschema.h"
#include "samplephotos.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace
{

// Holds the open connection, the first failure message and, per table, the highest id inserted so
// far.
struct Writer {
    QSqlDatabase db;
    QString error;
    // Maps a table name to its highest id; an absent table reads as 0.
    QMap<QString, int> maxIds;

    // Table and column names come from this program only; values are bound.
    int insert(const QString &table, const QVariantMap &values)
    {
        // Every insert after the first failure is skipped, so error keeps the first message and
        // the caller checks it only once at the end.
        if (!error.isEmpty())
            return -1;
        QStringList names, marks;
        // Both lists come from the same key-ordered map, so columns and placeholders stay aligned:
        // {key, value} becomes INSERT INTO meta (key, value) VALUES (:key, :value).
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            names << it.key();
            marks << QLatin1Char(':') + it.key();
        }
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
            error = table + QStringLiteral(": ") + q.lastError().text();
            return -1;
        }
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            QVariant v = KQRDocumentSchema::storedForm(it.value());
            // Texts left out are stored empty, never NULL.
            if (v.type() == QVariant::String && v.toString().isNull())
                v = QStringLiteral("");
            q.bindValue(QLatin1Char(':') + it.key(), v);
        }
        if (!q.exec()) {
            error = table + QStringLiteral(": ") + q.lastError().text();
            return -1;
        }
        // A given id is returned as is; otherwise the id generated by the database is returned.
        // maxIds keeps the larger value, so after ids 3 and 2 it stays 3.
        const int id = values.contains(QStringLiteral("id")) ? values.value(QStringLiteral("id")).toInt()
                                                             : q.lastInsertId().toInt();
        maxIds[table] = qMax(maxIds.value(table), id);
        return id;
    }

    // Returns one past the highest id recorded for the table, so repeated calls number a table 1,
    // 2, 3; this holds only while every insert into that table goes through this Writer.
    int nextId(const QString &table) { return maxIds.value(table) + 1; }

    // Stores the picture and its SamplePhotos thumbnail as JPEG, with both sizes, in one image
    // row. It returns that row's generated id, or -1 once an error is set.
    int image(const QImage &picture)
    {
        const QImage thumb = SamplePhotos::thumbnail(picture);
        return insert(QStringLiteral("image"), {{"image", SamplePhotos::jpeg(picture)},
                                                {"image_ct", QStringLiteral("image/jpeg")},
                                                {"image_width", picture.width()},
                                                {"image_height", picture.height()},
                                                {"thumbnail", SamplePhotos::jpeg(thumb)},
                                                {"thumbnail_ct", QStringLiteral("image/jpeg")},
                                                {"thumbnail_width", thumb.width()},
                                                {"thumbnail_height", thumb.height()}});
    }
};

// One contact row; fields given as empty C strings become empty texts, not NULL.
struct Company {
    const char *type, *firstname, *lastname, *company, *street, *plz, *city, *phone, *mobile, *email;
};

// Persons of the project (list 1) and the companies on site (list 2); all invented.
const Company persons[] = {
    {"Bauherr", "Jana", "Weidner", "Gemeinde Lindach, Bauamt", "Rathausplatz 1", "74999", "Lindach",
     "07900 1200", "", "bauamt@lindach.example"},
    {"Bauleitung", "Tobias", "Reinhardt", "Planungsbüro Feld & Stein", "Mühlweg 7", "74999", "Lindach",
     "07900 3344", "0170 5550101", "reinhardt@feldstein.example"},
    {"Architekt", "Miriam", "Seefeld", "Seefeld Architekten", "Am Brunnen 3", "74990", "Obertal",
     "07911 2020", "", "info@seefeld.example"},
    {"Statiker", "Lars", "Ohmberg", "Ingenieurbüro Ohmberg", "Bahnhofstr. 22", "74990", "Obertal",
     "07911 8080", "", "lo@ohmberg.example"},
};
// Order matters, because crews and photos refer to these entries by index: 0 earthworks, 1 shell
// construction, 2 carpentry, 3 electrical, 4 plumbing and heating.
const Company companies[] = {
    {"Erdarbeiten", "", "Kessler", "Kessler Erdbau GmbH", "Kiesgrube 2", "74995", "Unterau", "07920 611", "",
     ""},
    {"Rohbau", "", "Brandt", "Brandt Hochbau GmbH & Co. KG", "Industriestr. 9", "74999", "Lindach",
     "07900 7070", "0171 5550202", "bau@brandt.example"},
    {"Zimmerei", "", "Holzer", "Zimmerei Holzer", "Sägewerkweg 4", "74993", "Waldbach", "07925 330", "", ""},
    {"Elektro", "", "Funke", "Elektro Funke", "Lindenallee 15", "74999", "Lindach", "07900 4411", "", ""},
    {"Sanitär / Heizung", "", "Quell", "Quell Haustechnik", "Brunnenstr. 8", "74990", "Obertal", "07911 990",
     "", ""},
};

// Data for one report: three weather words, the temperature in degrees Celsius and the progress
// text. Element n feeds report n + 1.
struct Day {
    const char *weather1, *weather2, *weather3;
    int temperature;
    const char *progress;
};

// Its length fixes the number of reports; weekends are skipped when dates are assigned, so the 15
// entries fill three working weeks.
const Day days[] = {
    {"sonnig", "trocken", "windstill", 6, "Baustelleneinrichtung, Bauzaun gestellt, Container aufgestellt."},
    {"bewölkt", "trocken", "leichter Wind", 7, "Oberboden abgetragen und seitlich gelagert."},
    {"Regen", "nass", "windig", 5, "Aushub Baugrube Achse A-C, Wasserhaltung eingerichtet."},
    {"bewölkt", "trocken", "windstill", 8, "Aushub abgeschlossen, Sohle verdichtet, Abnahme durch Statiker."},
    {"sonnig", "trocken", "windstill", 10, "Sauberkeitsschicht betoniert, Fundamenterder verlegt."},
    {"sonnig", "trocken", "leichter Wind", 11, "Bewehrung Bodenplatte verlegt."},
    {"bewölkt", "trocken", "windstill", 9, "Bodenplatte betoniert (42 m³ C25/30)."},
    {"Regen", "nass", "windig", 6,
     "Nachbehandlung Bodenplatte; Arbeiten wegen Starkregen ab 13 Uhr eingestellt."},
    {"sonnig", "trocken", "windstill", 12, "Mauerwerk EG Außenwände Achse 1-4."},
    {"sonnig", "trocken", "windstill", 14, "Mauerwerk EG Innenwände, Elektro-Leerrohre gesetzt."},
    {"bewölkt", "trocken", "leichter Wind", 11, "Schalung und Bewehrung Decke über EG."},
    {"sonnig", "trocken", "windstill", 13, "Decke über EG betoniert."},
    {"bewölkt", "trocken", "windstill", 12, "Mauerwerk OG begonnen, Sanitär Grundleitungen geprüft."},
    {"sonnig", "trocken", "leichter Wind", 15, "Mauerwerk OG Außenwände, Gerüst erhöht."},
    {"sonnig", "trocken", "windstill", 16, "Dachstuhl angeliefert, Abbund durch Zimmerei vorbereitet."},
};

const int reportCount = int(sizeof(days) / sizeof(days[0]));
// Reports with an index below this one are locked and get plain numbers; with 15 reports the last
// three become drafts.
const int lockedCount = 12;

} // namespace

bool SampleData::write(const QString &path, QString *error)
{
    // Starts from an empty file so that createSchema never meets tables left from an earlier run.
    QFile::remove(path);
    // A named connection keeps this database apart from the default one; it can be removed only
    // after w, which holds a QSqlDatabase copy, has gone out of scope.
    const QString connection = QStringLiteral("SAMPLEPROJECT");
    bool ok = false;
    {
        Writer w;
        w.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        w.db.setDatabaseName(path);
        // An open or schema failure skips every insert, leaves ok false and leaves the reason in
        // *error.
        if (!w.db.open()) {
            *error = w.db.lastError().text();
        } else if (!KQRDocumentSchema::createSchema(w.db, error)) {
            // reason already in *error
        } else {
            w.db.transaction();
            w.insert(QStringLiteral("meta"), {{"key", KQRDocumentSchema::MetaFileVersion},
                                              {"value", KQRDocumentSchema::FileVersion}});
            w.insert(QStringLiteral("meta"),
                     {{"key", KQRDocumentSchema::MetaDemoProject},
                      {"value", QString::number(KQRDocumentSchema::DemoProjectMarker)}});

            const QDate first(2026, 3, 2); // a Monday
            // The project row has the fixed id 1, and its entrycounter equals the number of
            // reports written below.
            w.insert(QStringLiteral("kqr"),
                     {{"id", 1},
                      {"name", QStringLiteral("Musterprojekt Kita Sonnenhof")},
                      {"logo_align", 2},
                      {"headline_left", QStringLiteral("Neubau Kindertagesstätte Sonnenhof")},
                      {"headline_center", QStringLiteral("Bauherr: Gemeinde Lindach")},
                      {"headline_right", QStringLiteral("Bauleitung: Planungsbüro Feld & Stein")},
                      {"footer_left", QStringLiteral("Planungsbüro Feld & Stein")},
                      {"footer_center", QStringLiteral("Bautagebuch")},
                      {"footer_right", QStringLiteral("Mühlweg 7, 74999 Lindach")},
                      {"createdate", QDateTime(first, QTime(7, 30))},
                      {"entrycounter", reportCount},
                      {"email_subject", QStringLiteral("Bautagesbericht Kita Sonnenhof")},
                      {"email_body", QStringLiteral("Guten Tag,\n\nanbei der aktuelle Bautagesbericht.\n")},
                      {"display_empty_categories", 0},
                      {"projectnumber", QStringLiteral("2026-014")},
                      {"projectaddress", QStringLiteral("Sonnenhofweg 5, 74999 Lindach")},
                      {"projectdescription",
                       QStringLiteral("Zweigeschossiger Neubau einer viergruppigen Kindertagesstätte in "
                                      "Massivbauweise mit Satteldach.")}});

            // Both lists share one table; the category tells them apart.
            const auto insertList = [&w](const auto &list, int category) {
                // Returns the ids in list order, with pos counting from 1 within each list. Ids
                // run on across both lists because nextId reads the shared table's maximum:
                // persons get 1 to 4 and companies 5 to 9.
                QList<int> ids;
                int pos = 1;
                for (const Company &c : list)
                    ids << w.insert(QStringLiteral("company"), {{"id", w.nextId("company")},
                                                                {"category", category},
                                                                {"type", c.type},
                                                                {"firstname", c.firstname},
                                                                {"lastname", c.lastname},
                                                                {"company", c.company},
                                                                {"street", c.street},
                                                                {"plz", c.plz},
                                                                {"city", c.city},
                                                                {"telephone", c.phone},
                                                                {"telefax", ""},
                                                                {"mobile", c.mobile},
                                                                {"email", c.email},
                                                                {"pos", pos++}});
                return ids;
            };
            // personIds.at(0) is the client and personIds.at(1) the site manager, which is how the
            // attendee rows use them.
            const QList<int> personIds = insertList(persons, 1);
            const QList<int> companyIds = insertList(companies, 2);

            QDate date = first;
            for (int i = 0; i < reportCount; ++i) {
                // Moves a Saturday or Sunday on to Monday; starting on a Monday, the report with i
                // = 5 lands on the second Monday.
                while (date.dayOfWeek() > 5)
                    date = date.addDays(1);
                const Day &d = days[i];
                const bool locked = i < lockedCount;
                // Entry ids equal the report number i + 1, and drafts are numbered like 13
                // (Entwurf). The end time cycles 9:00, 9:15, 9:30, and humidity is 55 + (i * 7) %
                // 30, for example 62 % at i = 1 and 60 % at i = 5.
                const int entryId = w.insert(
                    QStringLiteral("entry"),
                    {{"id", i + 1},
                     {"locked", locked ? 1 : 0},
                     {"number", locked ? QString::number(i + 1) : QStringLiteral("%1 (Entwurf)").arg(i + 1)},
                     {"inspection_date", date},
                     {"inspection_time_from", QTime(7, 30)},
                     {"inspection_time_to", QTime(9, 0 + (i % 3) * 15)},
                     {"env_time", QTime(8, 0)},
                     {"env_weather1", d.weather1},
                     {"env_weather2", d.weather2},
                     {"env_weather3", d.weather3},
                     {"env_temperature", QStringLiteral("%1 °C").arg(d.temperature)},
                     {"env_humidity", QStringLiteral("%1 %").arg(55 + (i * 7) % 30)},
                     {"progress", d.progress},
                     {"deficiencies",
                      i == 9 ? QStringLiteral("Riss in Innenwand Achse 3, siehe Foto.") : QString()},
                     {"tests",
                      i == 6 ? QStringLiteral("Probewürfel Bodenplatte entnommen (3 Stück).") : QString()},
                     {"interventions", QString()},
                     {"special_incidents",
                      i == 7 ? QStringLiteral("Starkregen, Baugrube teilweise geflutet.") : QString()},
                     {"construction_material_sample", i == 6 ? 1 : 0},
                     {"notice", i == 0 ? QStringLiteral("Baubeginnsanzeige liegt vor.") : QString()},
                     {"print_notice", 1},
                     {"print_telephone_notice", 1}});

                // Present: the site manager every day, the client each Monday.
                int apos = 1;
                w.insert(QStringLiteral("entry_attendee"), {{"id", w.nextId("entry_attendee")},
                                                            {"entry_id", entryId},
                                                            {"company_id", personIds.at(1)},
                                                            {"comment", QString()},
                                                            {"pos", apos++}});
                // Weekends have already been skipped, so weekday 1 marks the first report of each
                // week: i = 0, 5 and 10.
                if (date.dayOfWeek() == 1)
                    w.insert(QStringLiteral("entry_attendee"), {{"id", w.nextId("entry_attendee")},
                                                                {"entry_id", entryId},
                                                                {"company_id", personIds.at(0)},
                                                                {"comment", QStringLiteral("Baubesprechung")},
                                                                {"pos", apos++}});

                // Workforce: earthworks first, then the shell builders, trades towards the end.
                QList<QPair<int, int>> crews; // company index, persons
                // For i = 3, both the earthworks crew (3 + 1 = 4 persons) and the shell builders
                // (4 + 0 = 4) are on site; at i = 14 four crews work, with no earthworks.
                if (i < 4)
                    crews << qMakePair(0, 3 + i % 2);
                if (i >= 3)
                    crews << qMakePair(1, 4 + i % 3);
                if (i >= 9)
                    crews << qMakePair(3, 2);
                if (i >= 12)
                    crews << qMakePair(4, 2);
                if (i >= 14)
                    crews << qMakePair(2, 3);
                // Crews are numbered by pos in the order above. More than three persons counts as
                // skilled workers. Man-hours are persons × 8, or × 5.5 on the rain day i = 7,
                // where 5 shell builders give 27.5.
                int wpos = 1;
                for (const auto &crew : crews) {
                    w.insert(QStringLiteral("entry_workforce"),
                             {{"id", w.nextId("entry_workforce")},
                              {"entry_id", entryId},
                              {"company_id", companyIds.at(crew.first)},
                              {"comment", QString()},
                              {"person_count", crew.second},
                              {"person_type",
                               crew.second > 3 ? QStringLiteral("Facharbeiter") : QStringLiteral("Helfer")},
                              {"man_hours", crew.second * (i == 7 ? 5.5 : 8.0)},
                              {"pos", wpos++}});
                }

                // Progress photos on every third day, a deficiency with its photo on day 10.
                if (i % 3 == 0 || i == reportCount - 1) {
                    // Photos fall on i = 0, 3, 6, 9, 12 and the last report, i = 14. The factor
                    // passed to buildingSite rises from 0.2 to 0.95, and the double product keeps
                    // the division from truncating.
                    const QString caption =
                        QStringLiteral("Baufortschritt %1").arg(date.toString("dd.MM.yyyy"));
                    const QImage picture =
                        SamplePhotos::buildingSite(0.2 + 0.75 * i / (reportCount - 1), i, caption);
                    // The photo is credited to the day's first crew, or to the shell builder at
                    // index 1 when there is no crew.
                    const int imageId = w.image(picture);
                    w.insert(QStringLiteral("entry_photo"),
                             {{"id", w.nextId("entry_photo")},
                              {"entry_id", entryId},
                              {"pos", 1},
                              {"type", 1},
                              {"photo_image_id", imageId},
                              {"caption", caption},
                              {"comment", QString()},
                              {"company_id", companyIds.at(crews.isEmpty() ? 1 : crews.first().first)},
                              {"date", date},
                              {"relation_id", -1}});
                }
                // Report 10 gets an entry_progress item due a week later and a photo whose
                // relation_id holds that item's id, linking the two.
                if (i == 9) {
                    const int dfcyId = w.insert(QStringLiteral("entry_progress"),
                                                {{"id", w.nextId("entry_progress")},
                                                 {"entry_id", entryId},
                                                 {"type", 4},
                                                 {"description", QStringLiteral("Setzriss Innenwand, Fuge "
                                                                                "nacharbeiten")},
                                                 {"company_id", companyIds.at(1)},
                                                 {"date", date.addDays(7)},
                                                 {"roomname", QStringLiteral("Gruppenraum 2")},
                                                 {"roombook_number", QStringLiteral("EG.04")},
                                                 {"pos", 1},
                                                 {"image_cnt", 1}});
                    const QString caption = QStringLiteral("Riss Gruppenraum 2");
                    const int imageId = w.image(SamplePhotos::deficiency(1, caption));
                    w.insert(QStringLiteral("entry_photo"), {{"id", w.nextId("entry_photo")},
                                                             {"entry_id", entryId},
                                                             {"pos", 1},
                                                             {"type", 2},
                                                             {"photo_image_id", imageId},
                                                             {"caption", caption},
                                                             {"comment", QString()},
                                                             {"company_id", companyIds.at(1)},
                                                             {"date", date},
                                                             {"relation_id", dfcyId}});
                }
                if (i == 4)
                    w.insert(
                        QStringLiteral("entry_task"),
                        {{"id", w.nextId("entry_task")},
                         {"entry_id", entryId},
                         {"type", 1},
                         {"description", QStringLiteral("Wasserhaltung bis Betonage Bodenplatte betreiben.")},
                         {"company_id", companyIds.at(0)},
                         {"pos", 1}});
                // The crane appears on reports 10 to 13.
                if (i >= 9 && i <= 12)
                    w.insert(QStringLiteral("entry_equipment"),
                             {{"id", w.nextId("entry_equipment")},
                              {"entry_id", entryId},
                              {"equipment", QStringLiteral("Turmdrehkran")},
                              {"operating_zone", QStringLiteral("Baufeld Nord")},
                              {"company_id", companyIds.at(1)},
                              {"entry_time", QTime(7, 0)},
                              {"exit_time", QTime(16, 0)},
                              {"operating_time", 8},
                              {"downtime", 0},
                              {"downtime_reasons", QString()},
                              {"comment", QString()},
                              {"pos", 1}});
                // Moves on by one calendar day; the check at the top of the loop carries Saturdays
                // and Sundays on to Monday.
                date = date.addDays(1);
            }

            // The id generator continues after the ids used here.
            for (const QString &table : KQRDocumentSchema::idGeneratorTables())
                w.insert(QStringLiteral("id_generator"),
                         {{"id_table", table}, {"id_counter", w.maxIds.value(table)}});

            // The commit is tried only when no insert failed; on failure the recorded insert error
            // is reported first, and otherwise the commit error.
            if (w.error.isEmpty() && w.db.commit()) {
                ok = true;
            } else {
                *error = w.error.isEmpty() ? w.db.lastError().text() : w.error;
                w.db.rollback();
            }
            w.db.close();
        }
    }
    // Removed only after the block has ended, so no QSqlDatabase object still uses the connection.
    QSqlDatabase::removeDatabase(connection);
    // Also false when opening or schema creation failed; *error then holds the reason.
    return ok;
}
