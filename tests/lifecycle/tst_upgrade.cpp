/*
 * Runs SchemaUpgrade on SQLite document files built by the fixtures helpers, then checks the
 * resulting schema and the converted data. Each test builds a fresh file through newFile and opens
 * it with a Db connection. It reads the tables with SchemaInfo::readTables, passes them to
 * SchemaUpgrade::run, and inspects the list of steps run, the three result flags and rows read
 * back through Db. Data-driven cases check which flags and step counts follow from given dropped
 * columns and tables. Other cases check which damaged files must fail while leaving the database
 * exactly as it was.
 */
#include "document/upgrade/schemainfo.h"
#include "document/upgrade/schemaupgrade.h"
#include "schemafixtures.h"
#include "testenv.h"

#include <QSqlRecord>
#include <QtTest>

// Opens a database file on its own connection for one test.
class Db
{
public:
    // The connection name is a fresh UUID so no two Db objects share a Qt connection. A failed
    // open is not checked here; it shows up later as failing queries.
    explicit Db(const QString &path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        {
            // The handle lives in its own block so it is destroyed before removeDatabase. Qt warns
            // about a connection still in use if a QSqlDatabase copy exists when it is removed.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false returns the registered connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Returns only the first result row. It returns an empty list when the query fails or yields
    // no row, so a comparison against expected values fails instead of crashing.
    QVariantList row(const QString &sql) const
    {
        QSqlQuery q(db());
        QVariantList out;
        if (q.exec(sql) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out.append(q.value(i).isNull() ? QVariant() : q.value(i));
        return out;
    }
    // value(0) on an empty list gives an invalid QVariant, so toInt() on the result yields 0 when
    // the query found nothing.
    QVariant value(const QString &sql) const { return row(sql).value(0); }
    // Schema and every row, for comparing a database before and after.
    QString dump() const
    {
        QString out;
        QSqlQuery tables(db());
        // Ordering by name makes two dumps of an unchanged database identical. Index statements
        // are included too, so a changed index also changes the dump.
        tables.exec("SELECT name, sql FROM sqlite_master ORDER BY name");
        QStringList names;
        while (tables.next()) {
            out += tables.value(1).toString() + '\n';
            // Only entries whose statement starts with CREATE TABLE get their rows dumped; indexes
            // contribute just their statement text.
            if (tables.value(1).toString().startsWith("CREATE TABLE"))
                names.append(tables.value(0).toString());
        }
        for (const QString &t : names) {
            QSqlQuery q(db());
            // ORDER BY 1 sorts each table by its first column, so storage order cannot affect the
            // comparison. Values are joined by '|' with no break between rows, and a newline ends
            // each table.
            q.exec("SELECT * FROM " + t + " ORDER BY 1");
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + '|';
            out += '\n';
        }
        return out;
    }

private:
    QString m_name;
};

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fixtureMatchesBuiltInSchema();
    void oldestFormatReachesCurrentSchema();
    void workforceAndMaterialConversions();
    void flags_data();
    void flags();
    void dateRebuildKeepsExistingColumns();
    void emptyOldValuesAreCarriedOver();
    void failureLeavesDatabaseUntouched_data();
    void failureLeavesDatabaseUntouched();

private:
    QString newFile(const fixtures::Format &format);
    std::unique_ptr<TestEnv> m_env;
    // Counts the files created so far, so each newFile call gets the next name: doc1.wl2, doc2.wl2
    // and so on.
    int m_files = 0;
};

void TestUpgrade::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

QString TestUpgrade::newFile(const fixtures::Format &format)
{
    const QString path = m_env->file(QStringLiteral("doc%1.wl2").arg(++m_files));
    const QString error = fixtures::build(path, format);
    // A build error is only logged; the test goes on and fails on its later checks of the file.
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return path;
}

void TestUpgrade::fixtureMatchesBuiltInSchema()
{
    // The expected end state of the upgrade is the schema new documents get.
    const QString path = m_env->file("builtin.wl2");
    // Comparing with an empty QString requires buildCurrent to report no error before the schema
    // is read.
    QCOMPARE(fixtures::buildCurrent(path), QString());
    Db db(path);
    const TablesInfo builtIn = SchemaInfo::readTables(db.db());
    const auto tables = fixtures::currentTables();
    QCOMPARE(builtIn.size(), tables.size() + 1); // + sqlite_sequence
    for (const auto &table : tables) {
        QVERIFY2(builtIn.contains(table.first), qPrintable(table.first));
        // The fixture's name and type pairs are copied into a FieldsInfo so the comparison covers
        // every column together with its declared type.
        FieldsInfo expected;
        for (const auto &c : table.second)
            expected.insert(c.first, c.second);
        QCOMPARE(builtIn.value(table.first), expected);
    }
}

void TestUpgrade::oldestFormatReachesCurrentSchema()
{
    const QString path = newFile(fixtures::oldest());
    Db db(path);
    SchemaUpgrade upgrade(db.db());
    QCOMPARE(upgrade.run(SchemaInfo::readTables(db.db())), SchemaUpgrade::Succeeded);
    // Step 27 or 28, not both.
    QCOMPARE(upgrade.stepsRun().size(), 52);
    QVERIFY(upgrade.formatUpgraded());
    QVERIFY(upgrade.structureExtended());
    QVERIFY(upgrade.photoLinksAdded());

    // Every table and column of the current format is there (column order may differ).
    const TablesInfo after = SchemaInfo::readTables(db.db());
    for (const auto &table : fixtures::currentTables()) {
        QVERIFY2(after.contains(table.first), qPrintable(table.first));
        // Only column names are compared in this loop. Types are checked only for
        // entry_progress.date below, which must read back as plain DATE.
        QStringList expected, actual = after.value(table.first).keys();
        for (const auto &c : table.second)
            expected.append(c.first);
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
    }
    QCOMPARE(after.value("entry_progress").value("date"), QString("DATE"));
    // No temporary table is left, and a second run finds nothing to do.
    QVERIFY(!db.value("SELECT count(*) FROM sqlite_temp_master").toInt());
    SchemaUpgrade again(db.db());
    QCOMPARE(again.run(SchemaInfo::readTables(db.db())), SchemaUpgrade::Succeeded);
    QCOMPARE(again.stepsRun(), QList<int>());
    // On an already upgraded file the second run has an empty step list and all three flags are
    // false.
    QVERIFY(!again.formatUpgraded() && !again.structureExtended() && !again.photoLinksAdded());
    // Defaults of added columns and pos = id.
    QCOMPARE(
        db.row("SELECT show_projectname, show_address1, address1, logo2_image_id, projectnumber FROM kqr"),
        (QVariantList{0, 0, -1, 0, QVariant()}));
    // pos is filled from id: company 7 gets pos 7 and entry_attendee 4 gets pos 4.
    QCOMPARE(db.value("SELECT pos FROM company WHERE id=7").toInt(), 7);
    QCOMPARE(db.value("SELECT pos FROM entry_attendee WHERE id=4").toInt(), 4);
    // The added room columns hold empty texts, image_cnt stays NULL, and the existing date keeps
    // its value.
    QCOMPARE(db.row("SELECT roomname, roombook_number, pos, image_cnt, date FROM entry_progress WHERE id=20"),
             (QVariantList{"", "", 20, QVariant(), "2009-05-01"}));
}

void TestUpgrade::workforceAndMaterialConversions()
{
    const QString path = newFile(fixtures::oldest());
    Db db(path);
    SchemaUpgrade upgrade(db.db());
    QCOMPARE(upgrade.run(SchemaInfo::readTables(db.db())), SchemaUpgrade::Succeeded);

    QSqlQuery q(db.db());
    // time_from is reduced to an isNull bool, so the expected rows only state that no start time
    // is set.
    QVERIFY(q.exec("SELECT id, entry_id, workforce_id, person_count, person_type, pos, time_from FROM "
                   "entry_time_recording ORDER BY id"));
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                     q.value(4).toString(), q.value(5).toInt(), q.value(6).isNull()});
    // Crew 10, with counts 1, 2 and 0 of types A, B and C, becomes time-recording rows 1 to 3 in
    // that order, each keeping its count and type. Crew 11 becomes rows 4 and 5 with counts 2 and
    // 1, both of type A. Both id and pos run from 1 in creation order.
    const QList<QVariantList> expected = {
        {1, 1, 10, 1, "A", 1, true}, {2, 1, 10, 2, "B", 2, true}, {3, 1, 10, 0, "C", 3, true},
        {4, 1, 11, 2, "A", 4, true}, {5, 1, 11, 1, "A", 5, true},
    };
    QCOMPARE(rows, expected);
    // The generator counter must equal the last id handed out: 5, for the five rows created.
    QCOMPARE(db.value("SELECT id_counter FROM id_generator WHERE id_table='entry_time_recording'").toInt(),
             5);

    // Crew 10 keeps the total count, 1 + 2 + 0 = 3, and its types joined with ", "; man_hours
    // stays NULL.
    QCOMPARE(
        db.row("SELECT company_id, comment, person_count, person_type, man_hours, pos FROM entry_workforce "
               "WHERE id=10"),
        (QVariantList{7, "Mauern", 3, "A, B, C", QVariant(), 10}));
    // Crew 11 totals 2 + 1 = 3, and its type reads A once although both of its time rows carry A.
    QCOMPARE(db.row("SELECT company_id, person_count, person_type FROM entry_workforce WHERE id=11"),
             (QVariantList{0, 3, "A"}));
    // A crew with no count ends with 0 and an empty type.
    QCOMPARE(db.row("SELECT person_count, person_type FROM entry_workforce WHERE id=12"),
             (QVariantList{0, ""}));

    QCOMPARE(
        db.row("SELECT company_id, conditions, workflow, quantity, unit, pos FROM entry_constructionmaterial "
               "WHERE id=30"),
        (QVariantList{0, "OK, ", QString::fromUtf8("zügig"), QVariant(), QVariant(), 30}));
    QCOMPARE(db.row("SELECT company_id, conditions, workflow FROM entry_constructionmaterial WHERE id=31"),
             (QVariantList{7, "trocken", "OK, "}));
}

void TestUpgrade::flags_data()
{
    // Each row lists the columns to drop as table.column, the whole tables to drop, the three
    // expected flags and the expected number of steps.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("droppedTables");
    QTest::addColumn<bool>("formatUpgraded");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("photoLinks");
    QTest::addColumn<int>("steps");

    QTest::newRow("current format") << QStringList() << QStringList() << false << false << false << 0;
    QStringList positions;
    for (const char *t :
         {"company", "entry_attendee", "entry_progress", "entry_task", "entry_constructionmeasure",
          "entry_constructionmaterial", "entry_scheduleddelivery", "entry_telephone_notice", "entry_concern",
          "entry_equipment", "entry_time_recording"})
        positions.append(QString(t) + ".pos");
    // Each of the eleven position columns costs one step and counts only as a structure extension,
    // not as a format upgrade.
    QTest::newRow("only positions missing") << positions << QStringList() << false << true << false << 11;
    QTest::newRow("only photo links missing")
        << QStringList{"entry_photo.relation_id", "entry_progress.image_cnt"} << QStringList() << true << true
        << true << 2;
    // Missing image_cnt alone is enough to set all three flags, at the cost of one step.
    QTest::newRow("only image count missing")
        << QStringList{"entry_progress.image_cnt"} << QStringList() << true << true << true << 1;
    // Older columns cost one step each and set only the format flag.
    QTest::newRow("only older columns missing")
        << QStringList{"kqr.projectnumber", "entry.notice", "entry_constructionmeasure.kks"} << QStringList()
        << true << false << false << 3;
    // Time recording already there, equipment and everything after it not yet.
    QStringList later = positions;
    // entry_equipment.pos leaves the list because the whole table is dropped instead. That gives
    // 14 dropped columns and one dropped table, against the expected 1 + 2 + 11 + 2 = 16 steps.
    later.removeAll("entry_equipment.pos");
    later << "entry_progress.roomname"
          << "entry_progress.roombook_number"
          << "entry_photo.relation_id"
          << "entry_progress.image_cnt";
    QTest::newRow("generation before equipment")
        << later << QStringList{"entry_equipment"} << true << true << true << 1 + 2 + 11 + 2;
}

void TestUpgrade::flags()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, droppedTables);
    fixtures::Format format;
    format.droppedColumns = dropped;
    format.droppedTables = droppedTables;
    // The company insert names pos only when that column exists, so the same row fits both fixture
    // shapes.
    format.rows = QStringList{
        "INSERT INTO company (id,category,type,firstname,lastname,company,street,plz,city,telephone,"
        "telefax,mobile,email" +
        QString(dropped.contains("company.pos") ? "" : ",pos") +
        ") VALUES (3,1,'','','','','','','','','','',''" +
        QString(dropped.contains("company.pos") ? "" : ",1") + ")"};
    Db db(newFile(format));
    SchemaUpgrade upgrade(db.db());
    QCOMPARE(upgrade.run(SchemaInfo::readTables(db.db())), SchemaUpgrade::Succeeded);
    QTEST(upgrade.formatUpgraded(), "formatUpgraded");
    QTEST(upgrade.structureExtended(), "extended");
    QTEST(upgrade.photoLinksAdded(), "photoLinks");
    // The size is cast to int because QTEST compares against the int data column and needs the
    // same type.
    QTEST(int(upgrade.stepsRun().size()), "steps");
    if (dropped.contains("company.pos"))
        QCOMPARE(db.value("SELECT pos FROM company WHERE id=3").toInt(), 3);
}

void TestUpgrade::dateRebuildKeepsExistingColumns()
{
    // A file with room names and positions whose progress date is still NOT NULL:
    // the rebuild must keep those columns and their data.
    fixtures::Format format;
    // Index 9 is taken to be entry_progress; the next check, that column 5 is date, guards this
    // before the type is changed.
    auto progress = fixtures::currentTables().at(9).second;
    QCOMPARE(progress.at(5).first, QString("date"));
    // Only the date type differs from the current format, so the run below must consist of step 28
    // alone.
    progress[5].second = "DATE NOT NULL";
    format.replaced["entry_progress"] = progress;
    format.rows =
        QStringList{"INSERT INTO entry_progress VALUES (5,1,4,'Fuge',2,'2015-03-02','Bad','R.12',3,2)"};
    Db db(newFile(format));
    SchemaUpgrade upgrade(db.db());
    QCOMPARE(upgrade.run(SchemaInfo::readTables(db.db())), SchemaUpgrade::Succeeded);
    QCOMPARE(upgrade.stepsRun(), QList<int>{28});
    QVERIFY(upgrade.formatUpgraded());
    QVERIFY(!upgrade.photoLinksAdded());
    QCOMPARE(SchemaInfo::readTables(db.db()).value("entry_progress").value("date"), QString("DATE"));
    QCOMPARE(
        db.row("SELECT type, description, company_id, date, roomname, roombook_number, pos, image_cnt FROM "
               "entry_progress WHERE id=5"),
        (QVariantList{4, "Fuge", 2, "2015-03-02", "Bad", "R.12", 3, 2}));
    // The insert leaves date out, so it succeeds only if the rebuilt column no longer has NOT
    // NULL.
    QVERIFY(
        db.db()
            .exec("INSERT INTO entry_progress (id,entry_id,type,description,roomname,roombook_number,pos) "
                  "VALUES (6,1,1,'x','','',1)")
            .lastError()
            .type() == QSqlError::NoError);
}

void TestUpgrade::emptyOldValuesAreCarriedOver()
{
    // Old crews and materials with NULL where a text belongs: the columns that hold them now
    // take no NULL, so the values come over as empty texts instead of failing the open.
    fixtures::Format format = fixtures::oldest();
    // These crew and material tables allow NULL in their text columns, so the fixture can store
    // values that the current columns reject.
    format.replaced["entry_workforce"] = fixtures::columns(
        {"id INTEGER NOT NULL PRIMARY KEY", "entry_id INTEGER NOT NULL", "company_id INTEGER", "comment TEXT",
         "count1 INTEGER", "type1 TEXT", "count2 INTEGER", "type2 TEXT", "count3 INTEGER", "type3 TEXT"});
    format.replaced["entry_constructionmaterial"] = fixtures::columns(
        {"id INTEGER NOT NULL PRIMARY KEY", "entry_id INTEGER NOT NULL", "material TEXT", "process TEXT",
         "company_id INTEGER", "material_temperature INTEGER", "conditions TEXT", "conditions_ok INTEGER",
         "workflow TEXT", "workflow_ok INTEGER", "note TEXT"});
    // Crew 13 has one count of 3 and no type. Crew 14 has no values beyond its ids. Material 32
    // has only workflow_ok, set to 1.
    format.rows
        << "INSERT INTO entry_workforce VALUES (13,1,7,NULL,3,NULL,NULL,NULL,NULL,NULL)"
        << "INSERT INTO entry_workforce VALUES (14,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)"
        << "INSERT INTO entry_constructionmaterial VALUES (32,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,1,NULL)";
    Db db(newFile(format));
    SchemaUpgrade upgrade(db.db());
    QCOMPARE(upgrade.run(SchemaInfo::readTables(db.db())), SchemaUpgrade::Succeeded);
    // An empty error text shows no step failed on the NULL values.
    QCOMPARE(upgrade.errorText(), QString());

    QCOMPARE(db.row("SELECT person_count, person_type FROM entry_time_recording WHERE workforce_id=13"),
             (QVariantList{3, ""}));
    // A crew without any count produces no time-recording row.
    QCOMPARE(db.value("SELECT count(*) FROM entry_time_recording WHERE workforce_id=14").toInt(), 0);
    QCOMPARE(db.row("SELECT comment, person_count, person_type FROM entry_workforce WHERE id=13"),
             (QVariantList{"", 3, ""}));
    QCOMPARE(db.row("SELECT company_id, comment, person_count, person_type FROM entry_workforce WHERE id=14"),
             (QVariantList{0, "", 0, ""}));
    // NULL texts become empty texts and the NULL temperature becomes 0, while workflow_ok 1 by
    // itself yields "OK, ".
    QCOMPARE(db.row("SELECT material, process, material_temperature, conditions, workflow, note FROM "
                    "entry_constructionmaterial WHERE id=32"),
             (QVariantList{"", "", 0, "", "OK, ", ""}));
}

void TestUpgrade::failureLeavesDatabaseUntouched_data()
{
    // damage selects the fault built into the oldest-format file. expected holds the SchemaUpgrade
    // result as an int and is compared with the run's result cast to int.
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("expected");
    QTest::newRow("id generator row already taken (step 35)") << 0 << int(SchemaUpgrade::SqlError);
    QTest::newRow("workforce without crew columns (step 35)") << 1 << int(SchemaUpgrade::SqlError);
    QTest::newRow("materials table missing (step 24)") << 2 << int(SchemaUpgrade::RequiredTableMissing);
}

void TestUpgrade::failureLeavesDatabaseUntouched()
{
    QFETCH(int, damage);
    fixtures::Format format = fixtures::oldest();
    if (damage == 0)
        format.rows.append("INSERT INTO id_generator VALUES('entry_time_recording',9)");
    if (damage == 1) {
        // The crew table lacks every count and type column. Its fixture rows are removed because
        // their inserts would not fit this table.
        format.replaced["entry_workforce"] =
            fixtures::columns({"id INTEGER NOT NULL PRIMARY KEY", "entry_id INTEGER NOT NULL",
                               "company_id INTEGER", "comment TEXT NOT NULL"});
        format.rows.erase(std::remove_if(format.rows.begin(), format.rows.end(),
                                         [](const QString &s) { return s.contains("entry_workforce"); }),
                          format.rows.end());
    }
    if (damage == 2) {
        // The materials table and its rows are removed, so the run must stop with
        // RequiredTableMissing.
        format.droppedTables.append("entry_constructionmaterial");
        format.rows.erase(
            std::remove_if(format.rows.begin(), format.rows.end(),
                           [](const QString &s) { return s.contains("entry_constructionmaterial"); }),
            format.rows.end());
    }
    Db db(newFile(format));
    // Dumps the database before the run; an equal dump afterwards shows the failed run changed
    // nothing.
    const QString before = db.dump();
    SchemaUpgrade upgrade(db.db());
    QFETCH(int, expected);
    QCOMPARE(int(upgrade.run(SchemaInfo::readTables(db.db()))), expected);
    // At least one step ran before the failure, so the equal dump shows that earlier changes were
    // undone.
    QVERIFY(upgrade.stepsRun().size() > 0);
    // Only an SQL failure carries an error text; a missing required table leaves it empty.
    QCOMPARE(upgrade.errorText().isEmpty(), expected == SchemaUpgrade::RequiredTableMissing);
    QVERIFY(!upgrade.formatUpgraded() && !upgrade.structureExtended());
    QCOMPARE(db.dump(), before);
    // The connection is usable afterwards: no transaction is left open.
    QVERIFY(db.db().exec("BEGIN").lastError().type() == QSqlError::NoError);
    db.db().exec("ROLLBACK");
}

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
