#include "../lifecycle/schemafixtures.h"
#include "document/migrations/kqrdocumentmigrations.h"
#include "modelcheck.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using DocFixture::rows;
using DocFixture::value;

namespace
{
constexpr int ModelsPerReport = 20;

// Counts the objects the document gains while it lives: during a migration only per-report
// models are made, twenty for each report that gets them. The migrations let them go again,
// so what is left afterwards cannot tell which reports they were built for.
class ChildCounter : public QObject
{
public:
    explicit ChildCounter(QObject *watched) { watched->installEventFilter(this); }
    int reportsBuilt() const { return added / ModelsPerReport; }
    int added = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++added;
        return false;
    }
};
} // namespace

// The conversions of older contents after opening, each on a small fixture written with SQL.
class TestMigrations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void photoPositionsRenumbered();
    void onlyMisnumberedPhotoKindsGetModels_data();
    void onlyMisnumberedPhotoKindsGetModels();
    void openConvertsAndLetsModelsGo_data();
    void openConvertsAndLetsModelsGo();
    void photoLinks();
    void photoLinksOnlyAfterTheirUpgrade();
    void deficiencyTexts();
    void refusedDeficiencyTextsStayTexts();
    void editedDeficiencyTextsConvertOnceWritten();
    void largeDiaryConvertsEveryText();
    void lockedReportCompanies_data();
    void lockedReportCompanies();
    void hookUsesTheDocumentsVersion();
    void upgradeNotice_data();
    void upgradeNotice();

private:
    static QStringList fixture();
    static QStringList cleanFixture();
    static QSet<int> reportsWithModels(KQRDocument &document);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
};

// Report 1 (locked): photos of kind 1 at positions 2, 5, 5 and of kind 3 at 1, 2, 3; deficiency
// photos captioned "Riss" (twice, company 7), "Fleck" (company 8, while the deficiency "Fleck"
// belongs to company 7), "Kante" (no company, matching a deficiency without company) and one
// without caption; a delay also called "Riss"; a free deficiency text. Report 2: a deficiency
// photo "Riss" of company 7. Report 3: locked, no deficiency text.
QStringList TestMigrations::fixture()
{
    return {
        "DELETE FROM entry",
        "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
        "telephone, "
        "telefax, mobile, email, pos) VALUES "
        "(5, 1, 'Bauherr', 'Anna', 'Berg', '', '', '', '', '', '', '', '', 1), "
        "(7, 2, 'Maurer', '', '', 'Stein GmbH', '', '', '', '', '', '', '', 1), "
        "(8, 2, 'Zimmerer', '', '', 'Holz AG', '', '', '', '', '', '', '', 2)",
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, construction_material_sample, print_notice, print_telephone_notice) VALUES "
        "(1, 1, '001', '2015-03-02', '07:30:00', '16:00:00', '08:00:00', '', '', '', '', '', '', "
        "'Putz bröckelt\nFenster fehlt', 0, 1, 1), "
        "(2, 0, '002', '2015-03-05', '07:00:00', '15:00:00', '08:00:00', '', '', '', '', '', '', '', 0, 1, "
        "1), "
        "(3, 1, '003', '2015-03-06', '07:00:00', '15:00:00', '08:00:00', '', '', '', '', '', '', '', 0, 1, "
        "1)",
        "INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) VALUES "
        "(1, 1, 5, '', 1), (3, 2, 5, '', 1), (4, 3, 5, '', 1)",
        "INSERT INTO entry_workforce (id, entry_id, company_id, comment, person_count, person_type, "
        "man_hours, "
        "pos) VALUES (11, 1, 7, '', 2, '', 16, 1)",
        "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, company_id, "
        "date, "
        "relation_id) VALUES "
        "(61, 1, 2, 1, NULL, 'a', '', NULL, '2015-03-02', -1), (62, 1, 5, 1, NULL, 'b', '', NULL, "
        "'2015-03-02', -1), "
        "(63, 1, 5, 1, NULL, 'c', '', NULL, '2015-03-02', -1), "
        "(64, 1, 1, 3, NULL, 'd', '', NULL, '2015-03-02', -1), (65, 1, 2, 3, NULL, 'e', '', NULL, "
        "'2015-03-02', -1), "
        "(66, 1, 3, 3, NULL, 'f', '', NULL, '2015-03-02', -1), "
        "(71, 1, 1, 2, NULL, 'g', 'Riss', 7, '2015-03-02', -1), (72, 1, 2, 2, NULL, 'h', 'Riss', 7, "
        "'2015-03-02', -1), "
        "(73, 1, 3, 2, NULL, 'i', 'Fleck', 8, '2015-03-02', -1), "
        "(74, 1, 4, 2, NULL, 'j', 'Kante', NULL, '2015-03-02', -1), "
        "(75, 1, 5, 2, NULL, 'k', '', 7, '2015-03-02', -1), "
        "(76, 2, 1, 2, NULL, 'l', 'Riss', 7, '2015-03-05', -1)",
        "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
        "roombook_number, pos, image_cnt) VALUES "
        "(81, 1, 4, 'Fleck', 7, NULL, '', '', 1, 0), (82, 1, 4, 'Kante', NULL, NULL, '', '', 2, 0), "
        "(83, 1, 1, 'Riss', 7, NULL, '', '', 1, 0)",
    };
}

// The same reports with nothing left to convert: positions 1..n (kind 3 stored out of order),
// no captions on deficiency photos, no deficiency texts.
QStringList TestMigrations::cleanFixture()
{
    return fixture() + QStringList{"DELETE FROM entry_photo WHERE id IN (61, 62, 63)",
                                   "UPDATE entry_photo SET pos = 4 - pos WHERE id IN (64, 66)",
                                   "UPDATE entry_photo SET comment = ''",
                                   "UPDATE entry SET deficiencies = ''"};
}

// Reports that have their per-report models built; each of them carries its report in the
// filter, which the document-level models do not.
QSet<int> TestMigrations::reportsWithModels(KQRDocument &document)
{
    static const QRegularExpression reportFilter(QStringLiteral("^entry_id = '(\\d+)'"));
    QSet<int> reports;
    for (const KQRSqlTableModel *model : document.findChildren<KQRSqlTableModel *>()) {
        const QRegularExpressionMatch match = reportFilter.match(model->filter());
        if (match.hasMatch())
            reports.insert(match.captured(1).toInt());
    }
    return reports;
}

void TestMigrations::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestMigrations::init()
{
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    QVERIFY(ReportFixture::write(*doc, fixture()));
    doc_modified = false;
    prompter->clear();
}

void TestMigrations::cleanup()
{
    DocFixture::discard(*doc);
    doc.reset();
}

void TestMigrations::photoPositionsRenumbered()
{
    KQRSqlTableModel *gapped = doc->modelEntryPhoto1(1);
    KQRSqlTableModel *inOrder = doc->modelEntryPhoto3(1);
    ModelCheck check(gapped);
    QSignalSpy inOrderReset(inOrder, &QAbstractItemModel::modelAboutToBeReset);

    QCOMPARE(KQRDocumentMigrations::renumberPhotoPositions(doc.get()), 1);

    QCOMPARE(value("SELECT pos FROM entry_photo WHERE id = 61").toInt(), 1);
    QCOMPARE(rows("SELECT pos FROM entry_photo WHERE entry_id = 1 AND type = 1 ORDER BY pos"),
             (QStringList{"1", "2", "3"}));
    QVERIFY(!gapped->isDirty());
    // Positions already 1..n: the model is left alone, not submitted.
    QCOMPARE(inOrderReset.count(), 0);
    QCOMPARE(rows("SELECT pos FROM entry_photo WHERE entry_id = 1 AND type = 3 ORDER BY id"),
             (QStringList{"1", "2", "3"}));
    QVERIFY(!doc_modified);
    VERIFY_MODEL_CHECK();
}

void TestMigrations::onlyMisnumberedPhotoKindsGetModels_data()
{
    QTest::addColumn<QVariantList>("positions"); // in the order of the photo ids
    QTest::addColumn<bool>("renumbered");
    const QVariant null;
    QTest::newRow("gap") << QVariantList{1, 2, 4} << true;
    QTest::newRow("duplicate") << QVariantList{1, 3, 3} << true;
    QTest::newRow("null") << QVariantList{1, null, 2} << true;
    QTest::newRow("not from 1") << QVariantList{2, 3, 4} << true;
    QTest::newRow("from 0") << QVariantList{0, 2, 3} << true;
    QTest::newRow("negative") << QVariantList{-1, 2, 3} << true;
    QTest::newRow("single at 5") << QVariantList{5} << true;
    QTest::newRow("1..n") << QVariantList{1, 2, 3} << false;
    QTest::newRow("1..n stored out of order") << QVariantList{3, 1, 2} << false;
    QTest::newRow("single at 1") << QVariantList{1} << false;
}

void TestMigrations::onlyMisnumberedPhotoKindsGetModels()
{
    QFETCH(QVariantList, positions);
    QFETCH(bool, renumbered);

    // Older files allow a missing position; the table is rebuilt the way they have it.
    QVERIFY(DocFixture::exec("ALTER TABLE entry_photo RENAME TO entry_photo_strict"));
    QVERIFY(DocFixture::exec(
        "CREATE TABLE entry_photo (id INTEGER NOT NULL PRIMARY KEY, entry_id INTEGER NOT NULL, pos INTEGER, "
        "type INTEGER NOT NULL, photo_image_id INTEGER, caption TEXT NOT NULL, comment TEXT NOT NULL, "
        "company_id INTEGER, date DATE NOT NULL, relation_id INTEGER)"));
    QVERIFY(DocFixture::exec("DROP TABLE entry_photo_strict"));
    // Report 2 has the case in kind 4 beside a well numbered kind 1; report 3 is well numbered.
    QVERIFY(
        DocFixture::exec("INSERT INTO entry_photo (id, entry_id, pos, type, caption, comment, date) VALUES "
                         "(91, 2, 1, 1, 'x', '', '2015-03-05'), (92, 2, 2, 1, 'y', '', '2015-03-05'), "
                         "(93, 3, 1, 4, 'z', '', '2015-03-06')"));
    QSqlQuery insert(*KQRDocument::database());
    QVERIFY(insert.prepare("INSERT INTO entry_photo (id, entry_id, pos, type, caption, comment, date) "
                           "VALUES (?, 2, ?, 4, '', '', '2015-03-05')"));
    for (int i = 0; i < positions.size(); ++i) {
        insert.addBindValue(100 + i);
        insert.addBindValue(positions.at(i));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QVERIFY(reportsWithModels(*doc).isEmpty());
    ChildCounter built(doc.get());

    QCOMPARE(KQRDocumentMigrations::renumberPhotoPositions(doc.get()), renumbered ? 1 : 0);

    QCOMPARE(built.reportsBuilt(), renumbered ? 1 : 0);
    QCOMPARE(built.added % ModelsPerReport, 0);
    QVERIFY(reportsWithModels(*doc).isEmpty());
    QStringList expected;
    for (int i = 0; i < positions.size(); ++i)
        expected << (renumbered ? QString::number(i + 1) : positions.at(i).toString());
    const QString order = renumbered ? "pos" : "id";
    QCOMPARE(rows("SELECT pos FROM entry_photo WHERE entry_id = 2 AND type = 4 ORDER BY " + order), expected);
    QCOMPARE(rows("SELECT id, pos FROM entry_photo WHERE id IN (91, 92, 93) ORDER BY id"),
             (QStringList{"91|1", "92|2", "93|1"}));
    if (renumbered) {
        QCOMPARE(doc->modelEntryPhoto4(2)->rowCount(), positions.size());
        QCOMPARE(doc->modelEntryPhoto4(2)->data(0, "pos", Qt::EditRole).toInt(), 1);
    }
}

void TestMigrations::openConvertsAndLetsModelsGo_data()
{
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("indexed");
    // Report 1 has misnumbered photos and a deficiency text; report 2's captioned photo waits for
    // the photo-link upgrade, which this current-format file does not get. Without the program's
    // indexes the open reads the texts and numbers while it copies the file, with them from the
    // indexes.
    for (const bool indexed : {false, true}) {
        const char *kind = indexed ? ", indexed" : "";
        QTest::addRow("work in report 1%s", kind) << false << QStringList() << indexed;
        QTest::addRow("nothing to convert%s", kind) << true << QStringList() << indexed;
        QTest::addRow("deficiency text in report 3%s", kind)
            << true << QStringList{"UPDATE entry SET deficiencies = 'Tür klemmt' WHERE id = 3"} << indexed;
    }
}

void TestMigrations::openConvertsAndLetsModelsGo()
{
    QFETCH(bool, clean);
    QFETCH(QStringList, extra);
    QFETCH(bool, indexed);

    const QString path =
        QDir::temp().filePath(QStringLiteral("Migration-%1.wl2").arg(QTest::currentDataTag()));
    QStringList sql = (clean ? cleanFixture() : fixture()).mid(1) + extra;
    for (const QString &table : KQRDocumentSchema::idGeneratorTables())
        sql << QStringLiteral("INSERT INTO id_generator (id_table, id_counter) SELECT '%1', max(id) FROM %1 "
                              "HAVING max(id) IS NOT NULL")
                   .arg(table);
    const QString error = fixtures::buildCurrent(path, QStringLiteral("0.3"), sql);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (indexed)
        QVERIFY(ReportIndexes::ensure(path));
    DocFixture::discard(*doc);
    doc = std::make_unique<KQRDocument>();

    QCOMPARE(doc->openDocument(path), 0);
    QCOMPARE(doc->indexesPending(), !indexed);
    // The draft's number gets its suffix, left pending.
    KQRSqlTableModel *all = doc->modelEntryAll();
    QCOMPARE(all->data(all->rowById(2), "number", Qt::EditRole).toString(), QStringLiteral("002 (Entwurf)"));
    QCOMPARE(all->data(all->rowById(3), "number", Qt::EditRole).toString(), QStringLiteral("003"));

    // The models built for the conversion are gone again.
    QVERIFY(reportsWithModels(*doc).isEmpty());
    QCOMPARE(value("SELECT count(*) FROM entry WHERE deficiencies <> ''").toInt(), 0);
    if (clean) {
        QCOMPARE(rows("SELECT id, pos FROM entry_photo ORDER BY id"),
                 (QStringList{"64|3", "65|2", "66|1", "71|1", "72|2", "73|3", "74|4", "75|5", "76|1"}));
    } else {
        QCOMPARE(rows("SELECT pos FROM entry_photo WHERE entry_id = 1 AND type = 1 ORDER BY pos"),
                 (QStringList{"1", "2", "3"}));
        QCOMPARE(value("SELECT count(*) FROM entry_progress WHERE description LIKE 'Putz%'").toInt(), 1);
    }
    QVERIFY(prompter->log().isEmpty());
}

void TestMigrations::photoLinks()
{
    ModelCheck check(doc->modelEntryDfcy(1));
    ChildCounter built(doc.get());
    KQRDocumentMigrations::run(doc.get(), QStringLiteral("0.2"), true);

    const int riss = value("SELECT id FROM entry_progress WHERE entry_id = 1 AND type = 4 AND description = "
                           "'Riss'")
                         .toInt();
    const int fleck8 =
        value("SELECT id FROM entry_progress WHERE entry_id = 1 AND type = 4 AND description = "
              "'Fleck' AND company_id = 8")
            .toInt();
    QVERIFY(riss > 83 && fleck8 > 83);
    // Two photos with one caption and company share one new deficiency; the caption of another
    // company's deficiency gets its own; an existing match is counted up.
    QCOMPARE(rows("SELECT description, company_id, date, roomname, roombook_number, pos, image_cnt FROM "
                  "entry_progress WHERE entry_id = 1 AND type = 4 AND description <> 'Putz bröckelt\nFenster "
                  "fehlt' ORDER BY pos"),
             (QStringList{"Fleck|7|<null>|||1|0", "Kante|<null>|<null>|||2|1", "Riss|7|<null>|||3|2",
                          "Fleck|8|<null>|||4|1"}));
    QCOMPARE(
        rows("SELECT id, comment, relation_id FROM entry_photo WHERE type = 2 AND entry_id = 1 ORDER BY id"),
        (QStringList{QStringLiteral("71||%1").arg(riss), QStringLiteral("72||%1").arg(riss),
                     QStringLiteral("73||%1").arg(fleck8), "74||82", "75||-1"}));
    // The delay with the same text is no deficiency and stays as it was.
    QCOMPARE(rows("SELECT description, image_cnt FROM entry_progress WHERE id = 83"), QStringList{"Riss|0"});
    // Report 2 links within itself only.
    QCOMPARE(rows("SELECT description, company_id, image_cnt FROM entry_progress WHERE entry_id = 2"),
             QStringList{"Riss|7|1"});
    QCOMPARE(value("SELECT relation_id FROM entry_photo WHERE id = 76").toInt(),
             value("SELECT id FROM entry_progress WHERE entry_id = 2").toInt());
    // Report 1's models were there before and stay; report 2's are built for it and let go;
    // report 3 has no captioned deficiency photo and nothing else to convert.
    QCOMPARE(built.reportsBuilt(), 1);
    QCOMPARE(reportsWithModels(*doc), (QSet<int>{1}));
    // The kept deficiency model shows the converted free text as well.
    QCOMPARE(doc->modelEntryDfcy(1)->rowCount(), 5);
    QVERIFY(!doc->modelEntryPhoto2(1)->isDirty());
    QVERIFY(!doc->modelEntryDfcy(1)->isDirty());
    DocFixture::verifyCountersMatchIds();
    QCOMPARE(doc->transactionDepth(), 0);
    VERIFY_MODEL_CHECK();
}

void TestMigrations::photoLinksOnlyAfterTheirUpgrade()
{
    KQRDocumentMigrations::run(doc.get(), QStringLiteral("0.2"), false);
    QCOMPARE(rows("SELECT comment, relation_id FROM entry_photo WHERE type = 2 ORDER BY id"),
             (QStringList{"Riss|-1", "Riss|-1", "Fleck|-1", "Kante|-1", "|-1", "Riss|-1"}));
    QCOMPARE(value("SELECT count(*) FROM entry_progress WHERE description = 'Riss'").toInt(), 1);
}

void TestMigrations::deficiencyTexts()
{
    ModelCheck check(doc->modelEntryAll());
    // The migration does not depend on the file's version.
    KQRDocumentMigrations::run(doc.get(), QStringLiteral("0.3"), false);

    QCOMPARE(
        rows("SELECT type, description, company_id, date, roomname, roombook_number, pos, image_cnt FROM "
             "entry_progress WHERE entry_id = 1 AND id > 83"),
        QStringList{"4|Putz bröckelt\nFenster fehlt|<null>|<null>|||3|0"});
    // The emptied text is in the file with the new row, so the next open makes no second one.
    QCOMPARE(rows("SELECT id, deficiencies FROM entry ORDER BY id"), (QStringList{"1|", "2|", "3|"}));
    QVERIFY(!doc->modelEntryAll()->isDirty());
    QCOMPARE(
        doc->modelEntryAll()->data(doc->modelEntryAll()->rowById(1), "deficiencies", Qt::EditRole).toString(),
        QString());
    KQRDocumentMigrations::run(doc.get(), QStringLiteral("0.3"), false);
    QCOMPARE(value("SELECT count(*) FROM entry_progress WHERE description LIKE 'Putz%'").toInt(), 1);
    QCOMPARE(value("SELECT count(*) FROM entry_progress WHERE entry_id IN (2, 3)").toInt(), 0);
    DocFixture::verifyCountersMatchIds();
    QVERIFY(!doc_modified);
    VERIFY_MODEL_CHECK();
}

void TestMigrations::refusedDeficiencyTextsStayTexts()
{
    QVERIFY(DocFixture::exec("CREATE TRIGGER refuse BEFORE INSERT ON entry_progress BEGIN "
                             "SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = rows("SELECT id, description FROM entry_progress ORDER BY id");

    KQRDocumentMigrations::migrateDeficiencyTexts(doc.get());

    QCOMPARE(rows("SELECT id, description FROM entry_progress ORDER BY id"), before);
    QCOMPARE(value("SELECT deficiencies FROM entry WHERE id = 1").toString(),
             QStringLiteral("Putz bröckelt\nFenster fehlt"));
    KQRSqlTableModel *all = doc->modelEntryAll();
    QCOMPARE(all->data(all->rowById(1), "deficiencies", Qt::EditRole).toString(),
             QStringLiteral("Putz bröckelt\nFenster fehlt"));
    // The model shows the file again, with the draft suffix still pending.
    QCOMPARE(all->data(all->rowById(2), "number", Qt::EditRole).toString(), QStringLiteral("002 (Entwurf)"));
    QCOMPARE(doc->transactionDepth(), 0);
    DocFixture::verifyCountersMatchIds();
}

void TestMigrations::editedDeficiencyTextsConvertOnceWritten()
{
    // A text edited and not yet written is left as it is; converted now, the edit would write
    // it back and the next conversion make a second row of it.
    const QString stored = QStringLiteral("Putz bröckelt\nFenster fehlt");
    const QString edited = QStringLiteral("Tür klemmt");
    KQRSqlTableModel *all = doc->modelEntryAll();
    QVERIFY(all->setData(all->rowById(1), "deficiencies", edited, Qt::EditRole));
    const auto converted = [this](const QString &description) {
        return value(
                   QStringLiteral("SELECT count(*) FROM entry_progress WHERE type = 4 AND description = '%1'")
                       .arg(description))
            .toInt();
    };

    KQRDocumentMigrations::migrateDeficiencyTexts(doc.get());
    QCOMPARE(converted(stored), 0);
    QCOMPARE(converted(edited), 0);
    QCOMPARE(value("SELECT deficiencies FROM entry WHERE id = 1").toString(), stored);
    QCOMPARE(all->data(all->rowById(1), "deficiencies", Qt::EditRole).toString(), edited);

    // Written, it is converted once.
    QVERIFY(all->submitAll());
    for (int run = 0; run < 2; ++run) {
        KQRDocumentMigrations::migrateDeficiencyTexts(doc.get());
        QCOMPARE(converted(edited), 1);
        QCOMPARE(converted(stored), 0);
        QCOMPARE(rows("SELECT id, deficiencies FROM entry ORDER BY id"), (QStringList{"1|", "2|", "3|"}));
    }
    QVERIFY(!all->isDirty());
    DocFixture::verifyCountersMatchIds();
}

void TestMigrations::largeDiaryConvertsEveryText()
{
    // Two of three reports hold a text; every fifth already has deficiencies up to pos 4.
    constexpr int Reports = 3000;
    const QString path = QDir::temp().filePath(QStringLiteral("Migration-large.wl2"));
    const auto fill = [](QSqlDatabase db) {
        QSqlQuery entry(db);
        QSqlQuery deficiency(db);
        bool ok =
            db.transaction() &&
            entry.prepare(
                "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
                "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, env_temperature, "
                "env_humidity, progress, deficiencies, construction_material_sample, print_notice, "
                "print_telephone_notice) VALUES (?, ?, ?, '2015-03-02', '07:30:00', '16:00:00', "
                "'08:00:00', '', '', '', '', '', '', ?, 0, 1, 1)") &&
            deficiency.prepare("INSERT INTO entry_progress (id, entry_id, type, description, company_id, "
                               "date, roomname, roombook_number, pos, image_cnt) VALUES (?, ?, 4, 'alt', "
                               "NULL, NULL, '', '', 4, 0)");
        for (int id = 1; ok && id <= Reports; ++id) {
            entry.addBindValue(id);
            entry.addBindValue(id % 2);
            entry.addBindValue(QString::number(id));
            entry.addBindValue(id % 3 ? QStringLiteral("Mangel %1\nTür").arg(id) : QString(""));
            ok = entry.exec();
            if (ok && id % 5 == 0) {
                deficiency.addBindValue(id);
                deficiency.addBindValue(id);
                ok = deficiency.exec();
            }
        }
        return ok &&
               QSqlQuery(db).exec(QStringLiteral("INSERT INTO id_generator VALUES ('entry', %1), "
                                                 "('entry_progress', %1), ('kqr', 1)")
                                      .arg(Reports)) &&
               db.commit();
    };
    const QString error = fixtures::buildCurrent(path, QStringLiteral("0.3"), {}, fill);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    DocFixture::discard(*doc);
    doc = std::make_unique<KQRDocument>();

    QCOMPARE(doc->openDocument(path), 0);

    const int texts = Reports - Reports / 3;
    QCOMPARE(value("SELECT count(*) FROM entry WHERE deficiencies <> ''").toInt(), 0);
    // Each text became one row of its own report, after the rows that were there.
    QCOMPARE(value("SELECT count(*) FROM entry_progress WHERE type = 4 AND description <> 'alt'").toInt(),
             texts);
    QCOMPARE(
        value("SELECT count(*) FROM entry e JOIN entry_progress p ON p.entry_id = e.id AND p.type = 4 "
              "AND p.description = 'Mangel ' || e.id || char(10) || 'Tür' AND p.company_id IS NULL "
              "AND p.date IS NULL AND p.image_cnt = 0 AND p.pos = CASE WHEN e.id % 5 = 0 THEN 5 ELSE 1 END")
            .toInt(),
        texts);
    QCOMPARE(value("SELECT count(*) FROM entry_progress WHERE description = 'alt'").toInt(), Reports / 5);
    DocFixture::verifyCountersMatchIds();
    QCOMPARE(doc->transactionDepth(), 0);
    QVERIFY(reportsWithModels(*doc).isEmpty());
    KQRSqlTableModel *all = doc->modelEntryAll();
    QCOMPARE(all->rowCount(), Reports);
    QCOMPARE(all->data(all->rowById(Reports - 1), "deficiencies", Qt::EditRole).toString(), QString());
    QCOMPARE(doc->modelEntryDfcy(Reports - 1)->rowCount(), 1);
    // The draft suffixes the open gave the numbers went along.
    QCOMPARE(value("SELECT number FROM entry WHERE id = 2").toString(), QStringLiteral("2 (Entwurf)"));
    QVERIFY(!doc_modified);

    // Saved and opened again, nothing is made twice.
    QCOMPARE(doc->saveDocument(), 0);
    DocFixture::discard(*doc);
    doc = std::make_unique<KQRDocument>();
    QCOMPARE(doc->openDocument(path), 0);
    QCOMPARE(value("SELECT count(*) FROM entry_progress").toInt(), texts + Reports / 5);
    DocFixture::discard(*doc);
    doc = std::make_unique<KQRDocument>();
    for (const QString &backup : QDir::temp().entryList({"Migration-large.wl2*"}))
        QFile::remove(QDir::temp().filePath(backup));
}

void TestMigrations::lockedReportCompanies_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("converted");
    QTest::newRow("0.0") << "0.0" << true;
    QTest::newRow("0.1") << "0.1" << true;
    QTest::newRow("0.2") << "0.2" << false;
    QTest::newRow("current") << "0.3" << false;
}

void TestMigrations::lockedReportCompanies()
{
    QFETCH(QString, version);
    QFETCH(bool, converted);

    ChildCounter built(doc.get());
    KQRDocumentMigrations::run(doc.get(), version, false);
    // Report 1 has photos to renumber; in old files both locked reports get their snapshots
    // first, each migration building and letting go of what it needs. The free text is
    // converted without models.
    QCOMPARE(built.reportsBuilt(), converted ? 3 : 1);
    QVERIFY(reportsWithModels(*doc).isEmpty());

    QCOMPARE(doc_modified, converted);
    const QStringList snapshots = rows("SELECT category, lastname || company FROM company WHERE category < 0 "
                                       "ORDER BY category, id");
    if (!converted) {
        QVERIFY(snapshots.isEmpty());
        QCOMPARE(rows("SELECT company_id FROM entry_attendee ORDER BY id"), (QStringList{"5", "5", "5"}));
        return;
    }
    // Each locked report gets its own snapshots; the draft keeps the list entries.
    QCOMPARE(snapshots, (QStringList{"-2|Stein GmbH", "-2|Holz AG", "-1|Berg", "-1|Berg"}));
    const QStringList attendees = rows("SELECT company_id FROM entry_attendee ORDER BY id");
    QVERIFY(attendees.at(0) != "5" && attendees.at(2) != "5" && attendees.at(0) != attendees.at(2));
    QCOMPARE(attendees.at(1), QStringLiteral("5"));
    QCOMPARE(value(QStringLiteral("SELECT category FROM company WHERE id = %1").arg(attendees.at(0))).toInt(),
             -1);
    QVERIFY(value("SELECT company_id FROM entry_workforce WHERE id = 11").toInt() != 7);
}

void TestMigrations::hookUsesTheDocumentsVersion()
{
    // The open reads meta "fileversion" before saving rewrites it: an old file still says 0.1.
    doc->setFileVersion(QStringLiteral("0.1"));
    doc->getFileVersion();
    doc->setFormatUpgraded(true);
    KQRDocumentMigrations::migrateAfterOpen(doc.get(), true);
    QVERIFY(doc_modified);
    QCOMPARE(value("SELECT count(*) FROM company WHERE category < 0").toInt(), 4);
    QCOMPARE(value("SELECT count(*) FROM entry_photo WHERE comment <> ''").toInt(), 0);
    QVERIFY(prompter->log().isEmpty()); // the open shows the notice itself
}

void TestMigrations::upgradeNotice_data()
{
    QTest::addColumn<bool>("upgraded");
    QTest::newRow("upgraded in this open") << true;
    QTest::newRow("current format") << false;
}

void TestMigrations::upgradeNotice()
{
    QFETCH(bool, upgraded);
    doc->setFormatUpgraded(upgraded);
    KQRDocumentMigrations::run(doc.get(), QStringLiteral("0.3"), false);
    if (!upgraded) {
        QVERIFY(prompter->log().isEmpty());
        return;
    }
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().kind, Prompter::Warning);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Datei-Warnung"));
    QCOMPARE(
        prompter->log().first().text,
        QStringLiteral("Sie öffnen ein Dokument, das mit einer früheren Programmversion erstellt wurde.\n"
                       "Wenn Sie das Dokument speichern, wird es im aktuellen Dateiformat gespeichert.\n"
                       "Sie können das Dokument dann nicht mehr mit früheren Programmversionen "
                       "bearbeiten.\n"));
}

QTEST_MAIN(TestMigrations)
#include "tst_migrations.moc"
