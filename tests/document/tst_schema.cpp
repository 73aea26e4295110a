#include "document/kqrdocumentschema.h"
#include "testenv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace
{
struct Column {
    const char *table;
    int cid;
    const char *name;
    const char *type;
    bool notNull;
    const char *defaultValue; // nullptr: no default
};

// The column tables of the file format, written out independently of the schema text.
const Column expectedColumns[] = {
    {"id_generator", 0, "id_table", "TEXT", false, nullptr},
    {"id_generator", 1, "id_counter", "INTEGER", true, nullptr},
    {"meta", 0, "key", "TEXT", false, nullptr},
    {"meta", 1, "value", "TEXT", true, nullptr},
    {"image", 0, "id", "INTEGER", true, nullptr},
    {"image", 1, "image", "BLOB", true, nullptr},
    {"image", 2, "image_ct", "TEXT", true, nullptr},
    {"image", 3, "image_width", "INT", true, nullptr},
    {"image", 4, "image_height", "INT", true, nullptr},
    {"image", 5, "thumbnail", "BLOB", true, nullptr},
    {"image", 6, "thumbnail_ct", "TEXT", true, nullptr},
    {"image", 7, "thumbnail_width", "INT", true, nullptr},
    {"image", 8, "thumbnail_height", "INT", true, nullptr},
    {"kqr", 0, "id", "INTEGER", true, nullptr},
    {"kqr", 1, "name", "VARCHAR (64)", true, nullptr},
    {"kqr", 2, "logo_image_id", "INTEGER", false, nullptr},
    {"kqr", 3, "logo_align", "INTEGER", true, nullptr},
    {"kqr", 4, "logo2_image_id", "INTEGER", true, "0"},
    {"kqr", 5, "logo2_align", "INTEGER", true, "0"},
    {"kqr", 6, "headline_left", "TEXT", true, nullptr},
    {"kqr", 7, "headline_center", "TEXT", true, nullptr},
    {"kqr", 8, "headline_right", "TEXT", true, nullptr},
    {"kqr", 9, "footer_left", "TEXT", true, nullptr},
    {"kqr", 10, "footer_center", "TEXT", true, nullptr},
    {"kqr", 11, "footer_right", "TEXT", true, nullptr},
    {"kqr", 12, "createdate", "DATETIME", true, nullptr},
    {"kqr", 13, "entrycounter", "INTEGER", true, nullptr},
    {"kqr", 14, "email_subject", "TEXT", true, nullptr},
    {"kqr", 15, "email_body", "TEXT", true, nullptr},
    {"kqr", 16, "display_empty_categories", "INTEGER", true, nullptr},
    {"kqr", 17, "projectnumber", "TEXT", false, nullptr},
    {"kqr", 18, "projectaddress", "TEXT", false, nullptr},
    {"kqr", 19, "projectdescription", "TEXT", false, nullptr},
    {"kqr", 20, "show_projectname", "INTEGER", true, "0"},
    {"kqr", 21, "show_projectnumber", "INTEGER", true, "0"},
    {"kqr", 22, "show_headleft", "INTEGER", true, "0"},
    {"kqr", 23, "show_headcenter", "INTEGER", true, "0"},
    {"kqr", 24, "show_headright", "INTEGER", true, "0"},
    {"kqr", 25, "show_footerleft", "INTEGER", true, "0"},
    {"kqr", 26, "show_footercenter", "INTEGER", true, "0"},
    {"kqr", 27, "show_footerright", "INTEGER", true, "0"},
    {"kqr", 28, "show_projectaddress", "INTEGER", true, "0"},
    {"kqr", 29, "show_projectdescription", "INTEGER", true, "0"},
    {"kqr", 30, "show_address1", "INTEGER", false, "0"},
    {"kqr", 31, "show_address2", "INTEGER", false, "0"},
    {"kqr", 32, "show_address3", "INTEGER", false, "0"},
    {"kqr", 33, "address1", "INTEGER", false, "-1"},
    {"kqr", 34, "address2", "INTEGER", false, "-1"},
    {"kqr", 35, "address3", "INTEGER", false, "-1"},
    {"company", 0, "id", "INTEGER", true, nullptr},
    {"company", 1, "category", "INTEGER", true, nullptr},
    {"company", 2, "type", "VARCHAR (64)", true, nullptr},
    {"company", 3, "firstname", "VARCHAR (64)", true, nullptr},
    {"company", 4, "lastname", "VARCHAR (64)", true, nullptr},
    {"company", 5, "company", "VARCHAR (128)", true, nullptr},
    {"company", 6, "street", "VARCHAR (128)", true, nullptr},
    {"company", 7, "plz", "VARCHAR (16)", true, nullptr},
    {"company", 8, "city", "VARCHAR (64)", true, nullptr},
    {"company", 9, "telephone", "VARCHAR (64)", true, nullptr},
    {"company", 10, "telefax", "VARCHAR (64)", true, nullptr},
    {"company", 11, "mobile", "VARCHAR (64)", true, nullptr},
    {"company", 12, "email", "VARCHAR (128)", true, nullptr},
    {"company", 13, "pos", "INTEGER", true, nullptr},
    {"entry", 0, "id", "INTEGER", true, nullptr},
    {"entry", 1, "locked", "INTEGER", true, nullptr},
    {"entry", 2, "persistent_document", "BLOB", false, nullptr},
    {"entry", 3, "persistent_document_ct", "TEXT", false, nullptr},
    {"entry", 4, "number", "TEXT", true, nullptr},
    {"entry", 5, "inspection_date", "DATE", true, nullptr},
    {"entry", 6, "inspection_time_from", "TIME", true, nullptr},
    {"entry", 7, "inspection_time_to", "TIME", true, nullptr},
    {"entry", 8, "env_time", "TIME", true, nullptr},
    {"entry", 9, "env_weather1", "TEXT", true, nullptr},
    {"entry", 10, "env_weather2", "TEXT", true, nullptr},
    {"entry", 11, "env_weather3", "TEXT", true, nullptr},
    {"entry", 12, "env_temperature", "TEXT", true, nullptr},
    {"entry", 13, "env_humidity", "TEXT", true, nullptr},
    {"entry", 14, "progress", "TEXT", true, nullptr},
    {"entry", 15, "deficiencies", "TEXT", true, nullptr},
    {"entry", 16, "tests", "TEXT", false, nullptr},
    {"entry", 17, "interventions", "TEXT", false, nullptr},
    {"entry", 18, "special_incidents", "TEXT", false, nullptr},
    {"entry", 19, "construction_material_sample", "INTEGER", true, nullptr},
    {"entry", 20, "notice", "TEXT", false, nullptr},
    {"entry", 21, "print_notice", "INTEGER", true, nullptr},
    {"entry", 22, "print_telephone_notice", "INTEGER", true, nullptr},
    {"entry_attendee", 0, "id", "INTEGER", true, nullptr},
    {"entry_attendee", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_attendee", 2, "company_id", "INTEGER", false, nullptr},
    {"entry_attendee", 3, "comment", "TEXT", true, nullptr},
    {"entry_attendee", 4, "pos", "INTEGER", true, nullptr},
    {"entry_workforce", 0, "id", "INTEGER", true, nullptr},
    {"entry_workforce", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_workforce", 2, "company_id", "INTEGER", false, nullptr},
    {"entry_workforce", 3, "comment", "TEXT", true, nullptr},
    {"entry_workforce", 4, "person_count", "INTEGER", true, nullptr},
    {"entry_workforce", 5, "person_type", "TEXT", true, nullptr},
    {"entry_workforce", 6, "man_hours", "REAL", false, nullptr},
    {"entry_workforce", 7, "pos", "INTEGER", true, nullptr},
    {"entry_time_recording", 0, "id", "INTEGER", true, nullptr},
    {"entry_time_recording", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_time_recording", 2, "workforce_id", "INTEGER", true, nullptr},
    {"entry_time_recording", 3, "person_count", "INTEGER", true, nullptr},
    {"entry_time_recording", 4, "person_type", "TEXT", true, nullptr},
    {"entry_time_recording", 5, "time_from", "TIME", false, nullptr},
    {"entry_time_recording", 6, "time_to", "TIME", false, nullptr},
    {"entry_time_recording", 7, "breaks", "INTEGER", false, nullptr},
    {"entry_time_recording", 8, "hours", "REAL", false, nullptr},
    {"entry_time_recording", 9, "pos", "INTEGER", true, nullptr},
    {"entry_progress", 0, "id", "INTEGER", true, nullptr},
    {"entry_progress", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_progress", 2, "type", "INTEGER", true, nullptr},
    {"entry_progress", 3, "description", "TEXT", true, nullptr},
    {"entry_progress", 4, "company_id", "INTEGER", false, nullptr},
    {"entry_progress", 5, "date", "DATE", false, nullptr},
    {"entry_progress", 6, "roomname", "TEXT", true, nullptr},
    {"entry_progress", 7, "roombook_number", "TEXT", true, nullptr},
    {"entry_progress", 8, "pos", "INTEGER", true, nullptr},
    {"entry_progress", 9, "image_cnt", "INTEGER", false, nullptr},
    {"entry_photo", 0, "id", "INTEGER", true, nullptr},
    {"entry_photo", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_photo", 2, "pos", "INTEGER", true, nullptr},
    {"entry_photo", 3, "type", "INTEGER", true, nullptr},
    {"entry_photo", 4, "photo_image_id", "INTEGER", false, nullptr},
    {"entry_photo", 5, "caption", "TEXT", true, nullptr},
    {"entry_photo", 6, "comment", "TEXT", true, nullptr},
    {"entry_photo", 7, "company_id", "INTEGER", false, nullptr},
    {"entry_photo", 8, "date", "DATE", true, nullptr},
    {"entry_photo", 9, "relation_id", "INTEGER", false, nullptr},
    {"entry_task", 0, "id", "INTEGER", true, nullptr},
    {"entry_task", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_task", 2, "type", "INTEGER", true, nullptr},
    {"entry_task", 3, "description", "TEXT", true, nullptr},
    {"entry_task", 4, "company_id", "INTEGER", false, nullptr},
    {"entry_task", 5, "pos", "INTEGER", true, nullptr},
    {"entry_constructionmeasure", 0, "id", "INTEGER", true, nullptr},
    {"entry_constructionmeasure", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_constructionmeasure", 2, "description", "TEXT", true, nullptr},
    {"entry_constructionmeasure", 3, "timefrom", "TIME", true, nullptr},
    {"entry_constructionmeasure", 4, "timeto", "TIME", true, nullptr},
    {"entry_constructionmeasure", 5, "company_id", "INTEGER", false, nullptr},
    {"entry_constructionmeasure", 6, "location", "TEXT", false, nullptr},
    {"entry_constructionmeasure", 7, "kks", "TEXT", false, nullptr},
    {"entry_constructionmeasure", 8, "pos", "INTEGER", true, nullptr},
    {"entry_constructionmaterial", 0, "id", "INTEGER", true, nullptr},
    {"entry_constructionmaterial", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_constructionmaterial", 2, "material", "TEXT", true, nullptr},
    {"entry_constructionmaterial", 3, "quantity", "REAL", false, nullptr},
    {"entry_constructionmaterial", 4, "unit", "TEXT", false, nullptr},
    {"entry_constructionmaterial", 5, "process", "TEXT", true, nullptr},
    {"entry_constructionmaterial", 6, "company_id", "INTEGER", false, nullptr},
    {"entry_constructionmaterial", 7, "material_temperature", "INTEGER", true, nullptr},
    {"entry_constructionmaterial", 8, "conditions", "TEXT", true, nullptr},
    {"entry_constructionmaterial", 9, "workflow", "TEXT", true, nullptr},
    {"entry_constructionmaterial", 10, "note", "TEXT", true, nullptr},
    {"entry_constructionmaterial", 11, "document", "TEXT", false, nullptr},
    {"entry_constructionmaterial", 12, "pos", "INTEGER", true, nullptr},
    {"entry_scheduleddelivery", 0, "id", "INTEGER", true, nullptr},
    {"entry_scheduleddelivery", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_scheduleddelivery", 2, "deliverynumber", "TEXT", true, nullptr},
    {"entry_scheduleddelivery", 3, "deliveryindex", "TEXT", true, nullptr},
    {"entry_scheduleddelivery", 4, "deliverydate", "DATE", true, nullptr},
    {"entry_scheduleddelivery", 5, "company_id", "INTEGER", false, nullptr},
    {"entry_scheduleddelivery", 6, "comment", "TEXT", true, nullptr},
    {"entry_scheduleddelivery", 7, "document", "TEXT", false, nullptr},
    {"entry_scheduleddelivery", 8, "pos", "INTEGER", true, nullptr},
    {"addresslist", 0, "id", "INTEGER", true, nullptr},
    {"addresslist", 1, "name", "TEXT", true, nullptr},
    {"addresslist_item", 0, "id", "INTEGER", true, nullptr},
    {"addresslist_item", 1, "addresslist_id", "INTEGER", true, nullptr},
    {"addresslist_item", 2, "active", "INTEGER", true, nullptr},
    {"addresslist_item", 3, "bcc", "INTEGER", true, nullptr},
    {"addresslist_item", 4, "type", "VARCHAR (64)", true, nullptr},
    {"addresslist_item", 5, "lastname", "VARCHAR (64)", true, nullptr},
    {"addresslist_item", 6, "company", "VARCHAR (128)", true, nullptr},
    {"addresslist_item", 7, "email", "VARCHAR (128)", true, nullptr},
    {"external_entry_number", 0, "number", "TEXT", true, nullptr},
    {"external_entry_number", 1, "filepath", "TEXT", true, nullptr},
    {"entry_telephone_notice", 0, "id", "INTEGER", true, nullptr},
    {"entry_telephone_notice", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_telephone_notice", 2, "description", "TEXT", true, nullptr},
    {"entry_telephone_notice", 3, "company_id", "INTEGER", false, nullptr},
    {"entry_telephone_notice", 4, "time", "TIME", true, nullptr},
    {"entry_telephone_notice", 5, "pos", "INTEGER", true, nullptr},
    {"entry_concern", 0, "id", "INTEGER", true, nullptr},
    {"entry_concern", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_concern", 2, "description", "TEXT", true, nullptr},
    {"entry_concern", 3, "company_id", "INTEGER", false, nullptr},
    {"entry_concern", 4, "pos", "INTEGER", true, nullptr},
    {"entry_equipment", 0, "id", "INTEGER", true, nullptr},
    {"entry_equipment", 1, "entry_id", "INTEGER", true, nullptr},
    {"entry_equipment", 2, "equipment", "TEXT", true, nullptr},
    {"entry_equipment", 3, "operating_zone", "TEXT", true, nullptr},
    {"entry_equipment", 4, "company_id", "INTEGER", false, nullptr},
    {"entry_equipment", 5, "entry_time", "TIME", false, nullptr},
    {"entry_equipment", 6, "exit_time", "TIME", false, nullptr},
    {"entry_equipment", 7, "operating_time", "INTEGER", false, nullptr},
    {"entry_equipment", 8, "downtime", "INTEGER", false, nullptr},
    {"entry_equipment", 9, "downtime_reasons", "TEXT", true, nullptr},
    {"entry_equipment", 10, "comment", "TEXT", true, nullptr},
    {"entry_equipment", 11, "pos", "INTEGER", true, nullptr},
};

// A fresh SQLite file of its own per test.
class ScratchDb
{
public:
    // Each instance takes a distinct connection name from the shared counter, so several ScratchDb
    // objects can live at once without clashing in Qt's connection registry.
    explicit ScratchDb(const QString &path)
    {
        // The counter is pre-incremented, so the first instance in the run is "scratch_1" and the
        // third is "scratch_3".
        m_name = QStringLiteral("scratch_%1").arg(++s_counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // The handle lives in an inner scope so that it is destroyed before removeDatabase runs. Qt
    // warns about a connection still in use if a QSqlDatabase copy outlives its removal.
    ~ScratchDb()
    {
        {
            // The false argument fetches the connection without opening it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Returns a new handle on every call and does not open it, so callers rely on the constructor
    // having opened the connection.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    // Shared by all instances and never reset, so connection names stay unique for the whole test
    // run.
    static int s_counter;
};
int ScratchDb::s_counter = 0;

// The names are sorted so that comparisons don't depend on sqlite_master order. Every table row is
// listed, including SQLite's own tables such as sqlite_sequence, which
// freshDatabaseHasExactlyTheTables adds to its expected list.
QStringList tablesOf(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    return names;
}
} // namespace

// QtTest runs the private slots in the order they are declared, and each _data slot supplies the
// rows for the slot of the same name without the suffix.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void splitsAtSemicolons();
    void freshDatabaseHasExactlyTheTables();
    void columnsMatchTheFormat_data();
    void columnsMatchTheFormat();
    void stopsAtFirstFailure();
    void readsFlags_data();
    void readsFlags();
    void storedValueForms();
    void idGeneratorTablesAreTablesWithIds();

private:
    // Created in initTestCase. Its file() gives the paths that newDbPath hands out.
    std::unique_ptr<TestEnv> m_env;
    // The member counter makes db1.wl2, db2.wl2 and so on, so each call, including each data row
    // of columnsMatchTheFormat, gets a file no earlier test has used.
    QString newDbPath() { return m_env->file(QStringLiteral("db%1.wl2").arg(++m_dbCount)); }
    int m_dbCount = 0;
};

// Runs once, before any test slot, so m_env exists when the first newDbPath is called.
void TestSchema::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

// The sample shows how pieces are split and trimmed. From " CREATE A (x);\n\n ;\tCREATE B (y) ;
// \n" come exactly two trimmed statements: the lone ";" piece and the white-space tail after the
// last ";" yield nothing.
void TestSchema::splitsAtSemicolons()
{
    QCOMPARE(KQRDocumentSchema::statements(QStringLiteral(" CREATE A (x);\n\n ;\tCREATE B (y) ;  \n")),
             QStringList({"CREATE A (x)", "CREATE B (y)"}));
    // The resource: 21 statements, the piece after the last ";" is white space only.
    const QString text = KQRDocumentSchema::createText();
    QVERIFY(!text.isEmpty());
    // Since the text ends in ';', the piece after it is white space only, and the splitter must
    // drop it for the count to come out at 21.
    QVERIFY(text.trimmed().endsWith(QLatin1Char(';')));
    QCOMPARE(KQRDocumentSchema::statements(text).size(), 21);
}

void TestSchema::freshDatabaseHasExactlyTheTables()
{
    ScratchDb scratch(newDbPath());
    QString error;
    // On failure createSchema fills error, and QVERIFY2 prints it as the failure message.
    QVERIFY2(KQRDocumentSchema::createSchema(scratch.db(), &error), qPrintable(error));
    QStringList expected = KQRDocumentSchema::tableNames();
    // The same 21 tables that columnsMatchTheFormat_data expects, so the two lists cannot drift
    // apart without a failure.
    QCOMPARE(expected.size(), 21);
    // SQLite creates sqlite_sequence by itself once a table uses AUTOINCREMENT, so it appears in
    // sqlite_master beside the format's tables.
    expected << QStringLiteral("sqlite_sequence");
    expected.sort();
    QCOMPARE(tablesOf(scratch.db()), expected);
    QSqlQuery q(scratch.db());
    // Only SQLite's own automatic indexes for the text primary keys exist.
    QVERIFY(q.exec("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view') OR "
                   "(type='index' AND name NOT LIKE 'sqlite_autoindex_%')"));
    // count(*) always returns exactly one row, so next() fails only if the query itself failed.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestSchema::columnsMatchTheFormat_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    QMap<QString, QStringList> byTable;
    for (const Column &c : expectedColumns) {
        // The two-argument arg() fills %2 and %3 in a single pass, and the remaining calls fill %4
        // and %5.
        byTable[QString::fromLatin1(c.table)]
            << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(c.cid)
                   .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.type))
                   .arg(c.notNull ? 1 : 0)
                   .arg(c.defaultValue ? QString::fromLatin1(c.defaultValue) : QStringLiteral("<none>"));
    }
    // A table missing from expectedColumns, or one misspelled into a separate group, changes this
    // count and fails here instead of going unchecked.
    QCOMPARE(byTable.size(), 21);
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

// Runs once per data row, that is, once per table, and builds a complete schema on a fresh file
// each time.
void TestSchema::columnsMatchTheFormat()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    ScratchDb scratch(newDbPath());
    QVERIFY(KQRDocumentSchema::createSchema(scratch.db()));
    QSqlQuery q(scratch.db());
    QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
    QStringList actual;
    while (q.next()) {
        const QVariant def = q.value(QStringLiteral("dflt_value"));
        // Built in the same format as the data rows, so a failing QCOMPARE shows the differing
        // column with its cid and name.
        actual << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(q.value(QStringLiteral("cid")).toInt())
                      .arg(q.value(QStringLiteral("name")).toString(),
                           q.value(QStringLiteral("type")).toString())
                      .arg(q.value(QStringLiteral("notnull")).toInt())
                      .arg(def.isNull() ? QStringLiteral("<none>") : def.toString());
    }
    // Comparing the lists also checks the count and the order: an extra column makes actual
    // longer, and swapped columns differ in their cid.
    QCOMPARE(actual, expected);
}

// The middle statement is an unfinished CREATE. execStatements must return false with an error
// text, keep the table the first statement made and never run the third, so only "a" is left.
void TestSchema::stopsAtFirstFailure()
{
    ScratchDb scratch(newDbPath());
    QString error;
    QVERIFY(!KQRDocumentSchema::execStatements(
        scratch.db(), {"CREATE TABLE a (x)", "CREATE TABLE broken (", "CREATE TABLE b (x)"}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(tablesOf(scratch.db()), QStringList({"a"}));
}

// Rows split the values read as unset from those read as set. Unset are numeric zero of any type,
// the text "0", "false" in any ASCII letter case, empty text and NULL. Everything else is set,
// including "0.0" as text, -1 and 0.5.
void TestSchema::readsFlags_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("flag");
    QTest::newRow("int 0") << QVariant(0) << false;
    QTest::newRow("text 0") << QVariant("0") << false;
    QTest::newRow("false") << QVariant("false") << false;
    QTest::newRow("FALSE") << QVariant("FALSE") << false;
    QTest::newRow("False") << QVariant("False") << false;
    QTest::newRow("empty") << QVariant("") << false;
    QTest::newRow("null") << QVariant() << false;
    QTest::newRow("int 1") << QVariant(1) << true;
    QTest::newRow("text x") << QVariant("x") << true;
    QTest::newRow("true") << QVariant("true") << true;
    QTest::newRow("int -1") << QVariant(-1) << true;
    QTest::newRow("bool") << QVariant(true) << true;
    QTest::newRow("bool false") << QVariant(false) << false;
    QTest::newRow("real 0") << QVariant(0.0) << false;
    QTest::newRow("real -0") << QVariant(-0.0) << false;
    QTest::newRow("real 0.5") << QVariant(0.5) << true;
    QTest::newRow("text 0.0") << QVariant("0.0") << true;
    // Only ASCII letters fold, as in SQLite's lower(): a long s is no s there.
    QTest::newRow("fal\u017fe") << QVariant(QStringLiteral("fal\u017fe")) << true;
    QTest::newRow("FAL\u017fE") << QVariant(QStringLiteral("FAL\u017fE")) << true;
    QTest::newRow("bytes 0") << QVariant(QByteArray("0")) << false;
    QTest::newRow("bytes FALSE") << QVariant(QByteArray("FALSE")) << false;
    // The zero byte is part of the value because the length 2 is given explicitly, so these bytes
    // differ from "0" and "false" and read as set.
    QTest::newRow("bytes 0 and a zero byte") << QVariant(QByteArray("0\0", 2)) << true;
    QTest::newRow("bytes false and a zero byte") << QVariant(QByteArray("false\0", 6)) << true;
}

// For one value, readFlag in C++ and the expression from reportLockedSql in SQL must give the same
// answer.
void TestSchema::readsFlags()
{
    QFETCH(QVariant, value);
    QFETCH(bool, flag);
    QCOMPARE(KQRDocumentSchema::readFlag(value), flag);
    // The queries of the file read the stored value alike.
    ScratchDb scratch(newDbPath());
    QSqlQuery query(scratch.db());
    // The value is bound into a one-row subquery as the column flag, so reportLockedSql's
    // expression sees it as SQLite stores it, for example a QByteArray as a blob.
    QVERIFY(query.prepare(QStringLiteral("SELECT %1 FROM (SELECT ? AS flag)")
                              .arg(KQRDocumentSchema::reportLockedSql(QStringLiteral("flag")))));
    query.addBindValue(value);
    QVERIFY2(query.exec() && query.next(), qPrintable(query.lastError().text()));
    // The SQL result counts as set when it is any nonzero integer, not only 1.
    QCOMPARE(query.value(0).toInt() != 0, flag);
}

// storedForm turns date and time values into ISO text. A QDateTime becomes "2014-05-21T07:30:00",
// a QTime drops its 250 milliseconds to "07:30:00", and a QDate becomes "2014-05-21"; other values
// pass through unchanged, as 42 shows.
void TestSchema::storedValueForms()
{
    ScratchDb scratch(newDbPath());
    QVERIFY(KQRDocumentSchema::createSchema(scratch.db()));
    QSqlQuery q(scratch.db());
    // description is a TEXT column here, used to carry the date-time text through the file and
    // back.
    QVERIFY(q.prepare("INSERT INTO entry_telephone_notice (id, entry_id, description, time, pos) "
                      "VALUES (1, 1, :d, :t, 1)"));
    q.bindValue(":d", KQRDocumentSchema::storedForm(QDateTime(QDate(2014, 5, 21), QTime(7, 30))));
    q.bindValue(":t", KQRDocumentSchema::storedForm(QTime(7, 30, 0, 250)));
    QVERIFY(q.exec());
    // typeof(time) shows the time went in as text, not as a number.
    QVERIFY(q.exec("SELECT description, time, typeof(time) FROM entry_telephone_notice"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("2014-05-21T07:30:00"));
    QCOMPARE(q.value(1).toString(), QString("07:30:00"));
    QCOMPARE(q.value(2).toString(), QString("text"));
    QCOMPARE(KQRDocumentSchema::storedForm(QDate(2014, 5, 21)).toString(), QString("2014-05-21"));
    QCOMPARE(KQRDocumentSchema::storedForm(QVariant(42)), QVariant(42));
}

// The 17 tables must each be one of the format's tables and have an id column according to
// expectedColumns.
void TestSchema::idGeneratorTablesAreTablesWithIds()
{
    const QStringList tables = KQRDocumentSchema::idGeneratorTables();
    QCOMPARE(tables.size(), 17);
    for (const QString &t : tables) {
        QVERIFY2(KQRDocumentSchema::tableNames().contains(t), qPrintable(t));
        bool hasId = false;
        // A linear scan over all columns: once a matching id column is found, hasId stays true.
        for (const Column &c : expectedColumns)
            hasId = hasId || (t == QLatin1String(c.table) && qstrcmp(c.name, "id") == 0);
        QVERIFY2(hasId, qPrintable(t));
    }
    // image has an id column but must not be in the list, so the id check above could not catch it
    // and it is named here.
    for (const char *none : {"id_generator", "meta", "image", "external_entry_number"})
        QVERIFY(!tables.contains(QLatin1String(none)));
}

// Starts the tests with a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
