#include "document/migrations/kqrdocumentmigrations.h"
#include "modelcheck.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using DocFixture::rows;
using DocFixture::value;

// The conversions of older contents after opening, each on a small fixture written with SQL.
class TestMigrations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void photoPositionsRenumbered();
    void photoLinks();
    void photoLinksOnlyAfterTheirUpgrade();
    void deficiencyTexts();
    void lockedReportCompanies_data();
    void lockedReportCompanies();
    void hookUsesTheDocumentsVersion();
    void upgradeNotice_data();
    void upgradeNotice();

private:
    static QStringList fixture();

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

void TestMigrations::photoLinks()
{
    ModelCheck check(doc->modelEntryDfcy(1));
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

    KQRDocumentMigrations::run(doc.get(), version, false);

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
