/*
 * Builds synthetic construction diaries as SQLite files, the same seed giving the same rows,
 * caches them in a folder and hands out copies for tests and benchmarks. A seeded generator picks
 * from fixed word lists to make sentences and texts. Writer keeps one prepared insert and one
 * running id per table. fillCompanies writes the persons and then the companies, and fillReport
 * writes one report with its child rows. build runs the whole fill in one transaction on a new
 * file, then sets the id_generator counters and may add indexes. cached names a file after its
 * shape and builds it under a temporary name before renaming it into place.
 */
#include "realisticdiary.h"

#include "document/kqrdocumentschema.h"
#include "document/models/reportindexes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <unistd.h>

namespace
{
// Raised whenever the rows a shape gives change, so no cache keeps an older diary.
constexpr int GeneratorVersion = 2;

// A small generator of our own: std's distributions differ between libraries, and the
// same seed must give the same diary everywhere.
class Random
{
public:
    // The seed is multiplied and offset modulo 2^64, so neighbouring seeds such as 0 and 1 start
    // from states far apart.
    explicit Random(quint64 seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    quint64 next()
    {
        // Each call moves the state on by a fixed step and then scrambles a copy with xor-shifts
        // and multiplications. A value therefore depends only on the seed and on how many values
        // were drawn before it, so every draw must happen in the same order each time.
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From low to high, both included.
    int between(int low, int high) { return low + int(next() % quint64(high - low + 1)); }
    // Takes the next value modulo the list's size, so from must hold at least one element.
    template <typename T> const T &pick(const QVector<T> &from)
    {
        return from.at(int(next() % quint64(from.size())));
    }

private:
    // The only state: the whole sequence follows from the seed and the number of next() calls.
    quint64 state;
};

using Words = QVector<QString>;

// The order of each list is part of the output, since pick indexes into it. Changing a list
// changes the rows a seed gives.
const Words &times()
{
    static const Words w = {"Am Vormittag",       "Ab 7:30 Uhr",           "Nach der Frühstückspause",
                            "Im Laufe des Tages", "Am Nachmittag",         "Bis zum Feierabend",
                            "Gegen Mittag",       "Zu Arbeitsbeginn",      "Trotz Nieselregen",
                            "Wie geplant",        "Seit dem frühen Morgen"};
    return w;
}

const Words &subjects()
{
    static const Words w = {"hat die Kolonne des Rohbauers",
                            "hat der Elektriker",
                            "haben die Zimmerer",
                            "hat die Firma Keller",
                            "haben zwei Monteure des Heizungsbauers",
                            "hat der Polier",
                            "hat der Trockenbauer",
                            "haben die Dachdecker",
                            "hat der Estrichleger",
                            "hat der Gerüstbauer",
                            "haben die Fliesenleger",
                            "hat der Sanitärinstallateur",
                            "hat der Fensterbauer",
                            "haben die Maler"};
    return w;
}

const Words &objects()
{
    static const Words w = {"die Schalung der Decke",
                            "die Bewehrung der Bodenplatte",
                            "den Beton der Bodenplatte",
                            "die Leerrohre für die Elektroinstallation",
                            "den Estrich im Flur",
                            "die Fensteranschlüsse",
                            "die Dampfsperre",
                            "das Gerüst an der Nordseite",
                            "die Abdichtung der Kellerwand",
                            "die Trockenbauwände",
                            "die Heizungsverteilung",
                            "die Sparren des Dachstuhls",
                            "die Treppenhauswand",
                            "die Attika",
                            "die Grundleitungen",
                            "die Brandschutzklappen",
                            "die Stützen S1 bis S4",
                            "die Fertigteiltreppe",
                            "die Wärmedämmung der Fassade",
                            "die Installationsschächte"};
    return w;
}

const Words &places()
{
    static const Words w = {"im Erdgeschoss",      "im ersten Obergeschoss",
                            "im Treppenhaus",      "an der Nordfassade",
                            "im Achsbereich B/3",  "im Keller",
                            "auf dem Dach",        "in Haus 2",
                            "im Bauabschnitt Süd", "entlang Achse 7",
                            "im Dachgeschoss",     "in der Tiefgarage"};
    return w;
}

const Words &participles()
{
    static const Words w = {"gestellt",  "eingebaut",    "abgenommen",    "verlegt", "fertiggestellt",
                            "begonnen",  "ausgerichtet", "nachgebessert", "geprüft", "montiert",
                            "betoniert", "vorbereitet",  "gedämmt",       "verputzt"};
    return w;
}

const Words &remarks()
{
    static const Words w = {"Die Arbeiten liegen im Zeitplan.",
                            "Der Bauleiter hat die Ausführung kontrolliert.",
                            "Die Witterung ließ keine Verzögerung zu.",
                            "Restarbeiten folgen morgen.",
                            "Mängel wurden nicht festgestellt.",
                            "Die Abstimmung mit dem Statiker steht noch aus.",
                            "Material wurde fristgerecht angeliefert.",
                            "Der Kran war den ganzen Tag im Einsatz.",
                            "Die Baustelle wurde am Abend gesichert und aufgeräumt.",
                            "Für die Betonage am Freitag ist eine Pumpe bestellt.",
                            "Der Bauherr hat sich über den Fortschritt informiert."};
    return w;
}

// Five picks in a fixed order (time, subject, object, place, participle) give sentences such as
// "Am Vormittag hat der Polier die Attika im Keller verlegt."
QString sentence(Random &r)
{
    return r.pick(times()) + QLatin1Char(' ') + r.pick(subjects()) + QLatin1Char(' ') + r.pick(objects()) +
           QLatin1Char(' ') + r.pick(places()) + QLatin1Char(' ') + r.pick(participles()) + QLatin1Char('.');
}

// Sentences until about the given number of words.
QString text(Random &r, int words)
{
    // An empty string when words is zero or less, because the loop never runs.
    QString out;
    int count = 0;
    while (count < words) {
        // A draw of 0 out of 0..3 takes a stock remark, so about one piece in four is a remark and
        // the rest are built sentences.
        const QString s = r.between(0, 3) == 0 ? r.pick(remarks()) : sentence(r);
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += s;
        // Words are counted as spaces plus one and a piece is always added whole, so the result
        // can pass the target by most of one sentence. With words 8 and a first sentence of 12
        // words, the text has 12 words.
        count += s.count(QLatin1Char(' ')) + 1;
    }
    // The number of draws used depends on the lengths of the pieces picked, so everything drawn
    // afterwards depends on this text too.
    return out;
}

const Words &trades()
{
    static const Words w = {"Rohbau",     "Elektro",  "Heizung",     "Sanitär",    "Trockenbau",
                            "Dachdecker", "Zimmerei", "Estrich",     "Gerüstbau",  "Fenster",
                            "Maler",      "Fliesen",  "Schlosserei", "Tiefbau",    "Aufzug",
                            "Lüftung",    "Putz",     "Abdichtung",  "Bodenbelag", "Statik"};
    return w;
}

const Words &surnames()
{
    static const Words w = {"Keller",   "Brandt", "Hoffmann", "Wagner",  "Schulz",  "Becker",     "Fischer",
                            "Weber",    "Meyer",  "Schröder", "Neumann", "Schwarz", "Zimmermann", "Krüger",
                            "Hartmann", "Lange",  "Werner",   "Lehmann", "Köhler",  "Maier"};
    return w;
}

const Words &firstnames()
{
    static const Words w = {"Anna",   "Jürgen", "Petra", "Stefan", "Monika",
                            "Thomas", "Sabine", "Uwe",   "Katrin", "Michael"};
    return w;
}

const Words &roles()
{
    static const Words w = {"Bauherr",        "Architekt", "Statiker",      "Bauleiter",
                            "Fachplaner TGA", "SiGeKo",    "Prüfingenieur", "Projektsteuerer"};
    return w;
}

// The persons are written first, so the per-table counter gives them ids 1..20. person() and
// company() rely on these ranges.
constexpr int Persons = 20;   // list 1, ids 1..20
// The companies follow the persons under the same counter and take ids 21..60.
constexpr int Companies = 40; // list 2, ids 21..60

// Zero-fills to a minimum width without cutting. pad(37, 4) gives "0037" and pad(12345, 4) gives
// "12345".
QString pad(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Minutes since midnight, written in the schema's time format. 450 is 7:30. QTime::addSecs wraps
// past midnight.
QString time(int minutes)
{
    return KQRDocumentSchema::timeText(QTime(0, 0).addSecs(minutes * 60));
}

// A plain picture whose hue comes from n: n = 9 gives 603 mod 360 = 243. Twelve lines cross it,
// and it is stored as JPEG at quality 80. It draws nothing from Random, so making pictures does
// not shift the diary's draws.
QByteArray pictureBytes(int n, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n * 67 % 360, 110, 210));
    QPainter p(&image);
    for (int i = 0; i < 12; ++i)
        p.drawLine(0, i * height / 12, width, height - i * height / 12);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Prepared inserts by table, run with positional values.
class Writer
{
public:
    // Holds a handle to the caller's open connection. Every statement runs on it, inside whatever
    // transaction the caller began.
    explicit Writer(QSqlDatabase db) : db(db) {}

    // The first call for a table prepares the statement from that call's columns. Later calls
    // reuse it and ignore their columns, so every call for one table must pass its values in the
    // first call's column order. A failed prepare is not stored, so the next call for that table
    // prepares again.
    bool insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        auto it = statements.find(table);
        if (it == statements.end()) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q(db);
            if (!q.prepare(
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
                error = table + QStringLiteral(": ") + q.lastError().text();
                return false;
            }
            // The hash keeps its own QSqlQuery. The reference below binds and runs that stored
            // statement.
            it = statements.insert(table, q);
        }
        QSqlQuery &q = *it;
        // Values are bound in order to the "?" marks, so their count must match the table's first
        // column list.
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            error = table + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
        return true;
    }
    // Counters start at 0 and this returns the incremented value, so each table's first id is 1.
    // They count calls, not rows in the database: an id taken for a row that then fails is not
    // reused.
    int nextId(const QString &table) { return ++ids[table]; }

    // The last failure as "table: message". build writes into it as well, and takes it as the
    // failure text.
    QString error;

private:
    QSqlDatabase db;
    QHash<QString, QSqlQuery> statements;
    QHash<QString, int> ids;
};

// Persons get category 1, a role as type and a first name. Companies get category 2, a trade as
// type and a company name. pos counts from 1 within each category. Random is used only for the
// telephone numbers. For i = 0 the surname index is 1, the role is "Bauherr" and the postcode is
// "7" + "1000" = "71000". For i = 1 they are index 4, "Architekt" and "71037".
bool fillCompanies(Writer &w, Random &r)
{
    const QStringList columns = {"id",  "category", "type",      "firstname", "lastname", "company", "street",
                                 "plz", "city",     "telephone", "telefax",   "mobile",   "email",   "pos"};
    for (int i = 0; i < Persons; ++i) {
        const QString last = surnames().at((i * 3 + 1) % surnames().size());
        if (!w.insert("company", columns,
                      {w.nextId("company"), 1, roles().at(i % roles().size()), firstnames().at(i % 10), last,
                       "", QStringLiteral("Lindenstraße %1").arg(i + 1), "7" + pad(1000 + i * 37, 4),
                       "Lindach", "0711 " + pad(r.between(100000, 999999), 6), "", "",
                       last.toLower() + "@example.org", i + 1}))
            return false;
    }
    // The legal forms cycle with i % 4, so companies 0 and 4 share "GmbH".
    static const Words forms = {"GmbH", "GmbH & Co. KG", "e.K.", "AG"};
    for (int i = 0; i < Companies; ++i) {
        const QString trade = trades().at(i % trades().size());
        // (i * 7) % 20 walks all 20 surnames over twenty companies, since 7 and 20 share no
        // factor. i = 3 gives index 1. Companies i and i + 20 share a surname.
        const QString last = surnames().at((i * 7) % surnames().size());
        if (!w.insert("company", columns,
                      {w.nextId("company"), 2, trade, "", last,
                       trade + QLatin1Char(' ') + last + QLatin1Char(' ') + forms.at(i % forms.size()),
                       QStringLiteral("Industriestraße %1").arg(i + 3), "7" + pad(2000 + i * 53, 4),
                       "Ostheim", "07" + pad(r.between(1000000, 9999999), 7), "", "",
                       "info@" + trade.toLower() + "-" + last.toLower() + ".example", i + 1}))
            return false;
    }
    return true;
}

// An id from the persons' range 1..20.
int person(Random &r)
{
    return r.between(1, Persons);
}
// An id from the companies' range 21..60.
int company(Random &r)
{
    return r.between(Persons + 1, Persons + Companies);
}

// Writes the report row with id, then its child rows table by table, each with a drawn count and
// pos from 1. It returns false at the first failed insert and leaves the rows already written for
// build to roll back. Every value goes through a braced list, whose elements are evaluated left to
// right, so the draws inside one insert happen in a fixed order.
bool fillReport(Writer &w, Random &r, const RealisticDiary::Shape &shape, int id, const QDate &date,
                const QVector<QByteArray> &pictures)
{
    static const Words weather = {"sonnig", "bewölkt", "Regen",  "Nebel",
                                  "Schnee", "heiter",  "windig", "Schauer"};
    // The last three ids are drafts: locked 0, and numberOf adds the draft suffix. With 100
    // reports these are ids 98, 99 and 100.
    const bool draft = id > shape.reports - 3;
    const QString number =
        RealisticDiary::numberOf(shape, id); // drafts carry their suffix as the program stores it
    // The visit starts between 6:00 and 8:00 and ends 6 to 10 hours later. env_time is one hour
    // after the start. The second weather is filled only when the draw from 0..2 is 0, about one
    // report in three.
    const int start = r.between(6 * 60, 8 * 60);
    // The values follow reportColumns() one to one. A column added there needs its value at the
    // same place here.
    if (!w.insert("entry", RealisticDiary::reportColumns(),
                  {id,
                   draft ? 0 : 1,
                   number,
                   KQRDocumentSchema::dateText(date),
                   time(start),
                   time(start + r.between(6, 10) * 60),
                   time(start + 60),
                   r.pick(weather),
                   r.between(0, 2) ? QString("") : r.pick(weather),
                   QString(""),
                   QString::number(r.between(-5, 30)),
                   QString::number(r.between(40, 95)),
                   text(r, 80),
                   shape.textsToConvert ? text(r, 20) : QString(""),
                   text(r, 80),
                   text(r, 80),
                   text(r, 80),
                   r.between(0, 4) == 0 ? 1 : 0,
                   text(r, 80),
                   1,
                   1}))
        return false;

    // n is drawn once, when the loop starts, and so is the count of each loop below.
    for (int pos = 1, n = r.between(3, 5); pos <= n; ++pos) {
        static const Words notes = {
            "Polier",         "Bauleitung",         "Bauherr", "Architekt", "zur Abnahme",
            "Baubesprechung", "Sicherheitsbegehung"};
        if (!w.insert("entry_attendee", {"id", "entry_id", "company_id", "comment", "pos"},
                      {w.nextId("entry_attendee"), id, person(r), r.pick(notes), pos}))
            return false;
    }
    for (int pos = 1, n = r.between(3, 5); pos <= n; ++pos) {
        static const Words kinds = {"Facharbeiter", "Helfer", "Monteure", "Poliere", "Azubis"};
        // The workforce id is taken before its insert so that the time recording row can point to
        // it.
        const int workforce = w.nextId("entry_workforce");
        const int count = r.between(1, 8);
        const QString kind = r.pick(kinds);
        const int from = r.between(6 * 60, 8 * 60);
        const int hours = r.between(6, 10);
        // Man-hours are persons times hours, for example 4 × 8 = 32.0. time_to adds one hour on
        // top of the working hours for the 60 minutes of breaks.
        if (!w.insert("entry_workforce",
                      {"id", "entry_id", "company_id", "comment", "person_count", "person_type", "man_hours",
                       "pos"},
                      {workforce, id, company(r), QStringLiteral("Kolonne %1").arg(pos), count, kind,
                       double(count * hours), pos}) ||
            !w.insert("entry_time_recording",
                      {"id", "entry_id", "workforce_id", "person_count", "person_type", "time_from",
                       "time_to", "breaks", "hours", "pos"},
                      {w.nextId("entry_time_recording"), id, workforce, count, kind, time(from),
                       time(from + hours * 60 + 60), 60, double(count * hours), 1}))
            return false;
    }
    // Delays, obstructions, acceptances and deficiencies share one table by type.
    const int perType[5] = {0, r.between(0, 1), r.between(0, 1), r.between(0, 2), r.between(1, 4)};
    // Types 1..4 share entry_progress, with the counts drawn above before any insert. Type 3 rows
    // have a null date, and the others get a date 1..14 days after the report. Only type 4 rows
    // get a room: mid(3) drops the first three characters of a place, so "im Keller" becomes
    // "Keller" and "an der Nordfassade" becomes "der Nordfassade". They also get a roombook number
    // such as "2.07".
    for (int type = 1; type <= 4; ++type) {
        for (int pos = 1; pos <= perType[type]; ++pos) {
            const bool dfcy = type == 4;
            if (!w.insert("entry_progress",
                          {"id", "entry_id", "type", "description", "company_id", "date", "roomname",
                           "roombook_number", "pos", "image_cnt"},
                          {w.nextId("entry_progress"), id, type, text(r, r.between(10, 30)), company(r),
                           type == 3 ? QVariant()
                                     : QVariant(KQRDocumentSchema::dateText(date.addDays(r.between(1, 14)))),
                           dfcy ? r.pick(places()).mid(3) : QString(""),
                           dfcy ? QStringLiteral("%1.%2").arg(r.between(0, 3)).arg(pad(r.between(1, 40), 2))
                                : QString(""),
                           pos, 0}))
                return false;
        }
    }
    // Type 1 tasks number 1 or 2 per report, type 2 tasks 0 or 1.
    for (int type = 1; type <= 2; ++type) {
        for (int pos = 1, n = type == 1 ? r.between(1, 2) : r.between(0, 1); pos <= n; ++pos) {
            if (!w.insert("entry_task", {"id", "entry_id", "type", "description", "company_id", "pos"},
                          {w.nextId("entry_task"), id, type, text(r, r.between(10, 25)), company(r), pos}))
                return false;
        }
    }
    for (int pos = 1, n = r.between(1, 2); pos <= n; ++pos) {
        // A draw picks a person or a company for each notice, about half each. It comes after the
        // text's draws and before the id's.
        if (!w.insert("entry_telephone_notice",
                      {"id", "entry_id", "description", "company_id", "time", "pos"},
                      {w.nextId("entry_telephone_notice"), id, text(r, r.between(8, 20)),
                       r.between(0, 1) ? person(r) : company(r), time(r.between(7 * 60, 17 * 60)), pos}))
            return false;
    }
    // Each report has at most one concern.
    for (int pos = 1, n = r.between(0, 1); pos <= n; ++pos) {
        if (!w.insert("entry_concern", {"id", "entry_id", "description", "company_id", "pos"},
                      {w.nextId("entry_concern"), id, text(r, r.between(15, 30)), company(r), pos}))
            return false;
    }
    for (int pos = 1, n = r.between(1, 3); pos <= n; ++pos) {
        const int from = r.between(7 * 60, 12 * 60);
        // Measures last 1 to 5 hours from a start between 7:00 and 12:00. kks is an axis such as
        // "Achse C/7", with letters A..H and numbers 1..12.
        if (!w.insert("entry_constructionmeasure",
                      {"id", "entry_id", "description", "timefrom", "timeto", "company_id", "location", "kks",
                       "pos"},
                      {w.nextId("entry_constructionmeasure"), id, text(r, r.between(10, 20)), time(from),
                       time(from + r.between(1, 5) * 60), company(r), r.pick(places()),
                       QStringLiteral("Achse %1/%2").arg(QChar('A' + r.between(0, 7))).arg(r.between(1, 12)),
                       pos}))
            return false;
    }
    for (int pos = 1, n = r.between(1, 4); pos <= n; ++pos) {
        static const Words materials = {
            "Transportbeton C25/30", "Betonstahl B500",   "Kalksandstein KS 20", "Zementestrich CT-C25",
            "Mineralwolle WLG 035",  "Gipskartonplatten", "Bitumenbahn",         "Porenbeton PP2"};
        static const Words units = {"m³", "t", "m²", "Stk", "Paletten"};
        // The quantity is 1..400 divided by 4, which gives 0.25 to 100 in quarter steps.
        if (!w.insert("entry_constructionmaterial",
                      {"id", "entry_id", "material", "quantity", "unit", "process", "company_id",
                       "material_temperature", "conditions", "workflow", "note", "document", "pos"},
                      {w.nextId("entry_constructionmaterial"), id, r.pick(materials),
                       double(r.between(1, 400)) / 4, r.pick(units),
                       r.between(0, 1) ? QString("gepumpt") : QString("eingebaut"), company(r),
                       r.between(5, 25), r.between(0, 1) ? QString("trocken") : QString("feucht"),
                       r.between(0, 1) ? QString("") : text(r, 8), text(r, r.between(5, 15)),
                       QStringLiteral("Lieferschein_%1.pdf").arg(r.between(1000, 9999)), pos}))
            return false;
    }
    for (int pos = 1, n = r.between(1, 2); pos <= n; ++pos) {
        // Delivered 0 to 10 days before the report date. company_id here takes an id from the
        // persons' range.
        if (!w.insert("entry_scheduleddelivery",
                      {"id", "entry_id", "deliverynumber", "deliveryindex", "deliverydate", "company_id",
                       "comment", "document", "pos"},
                      {w.nextId("entry_scheduleddelivery"), id, QString::number(r.between(100, 999)),
                       QString(QChar('A' + r.between(0, 5))),
                       KQRDocumentSchema::dateText(date.addDays(-r.between(0, 10))), person(r),
                       text(r, r.between(5, 12)), QStringLiteral("Plan_%1.pdf").arg(r.between(100, 999)),
                       pos}))
            return false;
    }
    for (int pos = 1, n = r.between(1, 3); pos <= n; ++pos) {
        static const Words machines = {"Turmdrehkran",    "Bagger 14 t",  "Radlader",     "Betonpumpe",
                                       "Hubarbeitsbühne", "Rüttelplatte", "Teleskoplader"};
        const int in = r.between(6 * 60, 9 * 60);
        // Machines leave 8 hours after they arrive, matching operating_time 480. Downtime is 0,
        // 15, 30 or 45 minutes, and a reason is given only when the draw from 0..3 is 0.
        if (!w.insert("entry_equipment",
                      {"id", "entry_id", "equipment", "operating_zone", "company_id", "entry_time",
                       "exit_time", "operating_time", "downtime", "downtime_reasons", "comment", "pos"},
                      {w.nextId("entry_equipment"), id, r.pick(machines), r.pick(places()), company(r),
                       time(in), time(in + 8 * 60), 480, r.between(0, 3) * 15,
                       r.between(0, 3) ? QString("") : QString("Wind"), text(r, r.between(3, 10)), pos}))
            return false;
    }
    // Only every reportsPerPhoto-th report gets a photo. With 5 these are ids 5, 10, 15 and so on.
    // Zero or less means no photos, and no pictures are made then.
    if (shape.reportsPerPhoto > 0 && id % shape.reportsPerPhoto == 0) {
        const int image = w.nextId("image");
        // The picture is chosen by id modulo the list's size: with four pictures, id 10 takes
        // index 2. Every image row stores the same thumbnail, the last picture.
        const QByteArray &picture = pictures.at(id % pictures.size());
        if (!w.insert("image",
                      {"id", "image", "image_ct", "image_width", "image_height", "thumbnail", "thumbnail_ct",
                       "thumbnail_width", "thumbnail_height"},
                      {image, picture, "image/jpeg", 640, 480, pictures.last(), "image/jpeg", 160, 120}) ||
            !w.insert("entry_photo",
                      {"id", "entry_id", "pos", "type", "photo_image_id", "caption", "comment", "company_id",
                       "date", "relation_id"},
                      {w.nextId("entry_photo"), id, 1, 1, image, text(r, 4), QString(""), company(r),
                       KQRDocumentSchema::dateText(date), -1}))
            return false;
    }
    return true;
}

QString cacheFolder()
{
    // A non-empty WERKOLOG_DIARY_CACHE puts the cache elsewhere. Otherwise the folder fixed at
    // build time is used.
    const QString set = qEnvironmentVariable("WERKOLOG_DIARY_CACHE");
    if (!set.isEmpty())
        return set;
    return QStringLiteral(REALISTIC_DIARY_CACHE_DIR);
}
} // namespace

// The entry table's columns, in the order of fillReport's values for the report row.
QStringList RealisticDiary::reportColumns()
{
    return {"id",
            "locked",
            "number",
            "inspection_date",
            "inspection_time_from",
            "inspection_time_to",
            "env_time",
            "env_weather1",
            "env_weather2",
            "env_weather3",
            "env_temperature",
            "env_humidity",
            "progress",
            "deficiencies",
            "tests",
            "interventions",
            "special_incidents",
            "construction_material_sample",
            "notice",
            "print_notice",
            "print_telephone_notice"};
}

// Four digits, or five from 10000 reports up. The last three ids carry " (Entwurf)". With 500
// reports, id 42 gives "0042" and id 499 gives "0499 (Entwurf)".
QString RealisticDiary::numberOf(const Shape &shape, int reportId)
{
    const int width = shape.reports >= 10000 ? 5 : 4;
    return pad(reportId, width) + (reportId > shape.reports - 3 ? QStringLiteral(" (Entwurf)") : QString());
}

namespace
{
bool indexed(const RealisticDiary::Shape &shape)
{
    // A shape that asks for both indexes and texts to convert is built without indexes, and its
    // cache name says i0.
    return shape.withIndexes && !shape.textsToConvert;
}
} // namespace

// Writes a new diary at path and fails if anything is there already. On any failure the file is
// removed and error, when given, says why.
bool RealisticDiary::build(const QString &path, const Shape &shape, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("exists: ") + path;
        return false;
    }
    // A connection name unique per call, so builds in one process do not share a connection.
    const QString connection = QStringLiteral("realisticdiary-") + QUuid::createUuid().toString();
    QString failure;
    {
        // The handle lives only inside this block, so no copy of it remains when removeDatabase
        // runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A file of our own that nobody reads before it is whole: no journal, no flushes.
            q.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
            // A build that stops half way leaves a broken file. cached builds under a temporary
            // name, so such a file never takes the final name.
            q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            if (!KQRDocumentSchema::createSchema(db, &failure))
                failure = QStringLiteral("schema: ") + failure;
            // Random starts only after the schema, and picture making draws nothing from it, so
            // the first draw is always the project description.
            Random r(shape.seed);
            Writer w(db);
            QVector<QByteArray> pictures;
            // Three 640×480 pictures and, last, one 160×120 thumbnail.
            if (failure.isEmpty() && shape.reportsPerPhoto > 0) {
                for (int n = 0; n < 3; ++n)
                    pictures << pictureBytes(n, 640, 480);
                pictures << pictureBytes(9, 160, 120);
            }
            // The whole fill runs in one transaction: a failure rolls back every row. If BEGIN
            // itself fails, its error becomes the failure.
            if (failure.isEmpty() && q.exec(QStringLiteral("BEGIN"))) {
                bool ok =
                    w.insert("meta", {"key", "value"},
                             {KQRDocumentSchema::MetaFileVersion, KQRDocumentSchema::FileVersion}) &&
                    w.insert("kqr",
                             {"id", "name", "logo_align", "headline_left", "headline_center",
                              "headline_right", "footer_left", "footer_center", "footer_right", "createdate",
                              "entrycounter", "email_subject", "email_body", "display_empty_categories",
                              "projectnumber", "projectaddress", "projectdescription"},
                             {w.nextId("kqr"), "Neubau Wohnanlage Lindenhof", 2, "Bauleitung", "", "", "", "",
                              "", "2009-12-01T08:00:00", shape.reports, "Baubericht", "", 0, "2009-117",
                              "Lindenstraße 12, 71234 Lindach", text(r, 30)}) &&
                    fillCompanies(w, r);
                // Each report's date is (id - 1) * 3 / 4 days after the first, in integer
                // division. Ids 1..6 give days 0, 0, 1, 2, 3 and 3, so about four reports fall on
                // every three days, with some days shared.
                const QDate first(2000, 1, 3);
                for (int id = 1; ok && id <= shape.reports; ++id)
                    ok = fillReport(w, r, shape, id, first.addDays((id - 1) * 3 / 4), pictures);
                if (ok) {
                    // Each listed table's counter becomes its largest id, 0 for an empty table, so
                    // ids the program hands out continue after the generated rows. INSERT OR
                    // REPLACE overwrites a counter row already there.
                    for (const QString &table : KQRDocumentSchema::idGeneratorTables()) {
                        if (!q.exec(
                                QStringLiteral("INSERT OR REPLACE INTO id_generator (id_table, id_counter) "
                                               "SELECT '%1', IFNULL(MAX(id), 0) FROM %1")
                                    .arg(table))) {
                            w.error = q.lastError().text();
                            ok = false;
                            break;
                        }
                    }
                }
                // w.error holds the first failure: the loops stop at the first false.
                if (!ok)
                    failure = w.error;
                // Commits when everything worked and rolls back otherwise. The error of this step
                // is kept only when nothing failed before it.
                if (!q.exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) && failure.isEmpty())
                    failure = q.lastError().text();
                // Indexes are made after the commit, outside the fill's transaction.
                if (failure.isEmpty() && indexed(shape) && !ReportIndexes::ensure(db, &failure))
                    failure = QStringLiteral("indexes: ") + failure;
            } else if (failure.isEmpty()) {
                failure = q.lastError().text();
            }
            // Releases the query's statement before the connection closes.
            q.finish();
            db.close();
        }
    }
    // The block has ended, so no handle to the connection remains.
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty()) {
        // Also removes a file that was made before the schema or a later step failed.
        QFile::remove(path);
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

// Caches a default shape for each report count and stops at the first one that fails. The error
// comes from cached.
bool RealisticDiary::cacheAll(const QList<int> &reportCounts, QString *error)
{
    for (int reports : reportCounts) {
        Shape shape;
        shape.reports = reports;
        if (cached(shape, error).isEmpty())
            return false;
    }
    return true;
}

QString RealisticDiary::cached(const Shape &shape, QString *error)
{
    const QString folder = cacheFolder();
    // The name holds everything that changes the rows: generator version, report count, photo
    // spacing, text flag, effective index flag and seed. For example
    // "diary-v2-r500-p10-t0-i1-s1.wl2". Raising GeneratorVersion changes every name, so older
    // files are no longer found.
    const QString name = QStringLiteral("diary-v%1-r%2-p%3-t%4-i%5-s%6.wl2")
                             .arg(GeneratorVersion)
                             .arg(shape.reports)
                             .arg(shape.reportsPerPhoto)
                             .arg(shape.textsToConvert ? 1 : 0)
                             .arg(indexed(shape) ? 1 : 0)
                             .arg(shape.seed);
    const QString path = folder + QLatin1Char('/') + name;
    // An existing file is returned as it is, without looking at its contents.
    if (QFileInfo::exists(path))
        return path;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make ") + folder;
        return QString();
    }
    // Built under a name of its own and renamed: programs running at the same time never
    // see half a diary, and the last one to finish replaces an equal file.
    const QString part = path + QStringLiteral(".part-%1").arg(::getpid());
    // Clears a temporary file left by an earlier run with the same process id.
    QFile::remove(part);
    if (!build(part, shape, error))
        return QString();
    // POSIX rename replaces an existing target in one step. QFile::rename would refuse when the
    // target exists.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("cannot rename into ") + path;
        return QString();
    }
    return path;
}

// Gets or builds the cached diary, then copies it to target.
bool RealisticDiary::copy(const Shape &shape, const QString &target, QString *error)
{
    const QString source = cached(shape, error);
    if (source.isEmpty())
        return false;
    // QFile::copy does not overwrite, so an old target is removed first.
    QFile::remove(target);
    QFile from(source);
    if (!from.copy(target)) {
        if (error)
            *error = from.errorString();
        return false;
    }
    // The copy is the test's or the benchmark's own, to write as the program does.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The cached file is left as it was. Only the copy is given to the caller.
    return true;
}

// The connection must already be registered under this name. It is fetched without opening,
// closed, pointed at the new copy and opened again, so code that uses that connection name now
// works on the copy.
bool RealisticDiary::copyAndOpen(const Shape &shape, const QString &target, const QString &connection,
                                 QString *error)
{
    if (!copy(shape, target, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    db.close();
    db.setDatabaseName(target);
    if (db.open())
        return true;
    // Only an open that fails after the copy worked reports the driver's error text. The copy
    // stays at target.
    if (error)
        *error = db.lastError().text();
    return false;
}
