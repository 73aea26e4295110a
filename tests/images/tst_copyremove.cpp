/*
 * Tests removing and copying whole reports through KQRDocument's removeEntryAll and copyEntryAll
 * on the two-report fixture. Each test gets a new document holding three grey images with ids 1–3
 * and the fixture, plus a ModelCheck on modelEntryAll whose findings cleanup verifies before the
 * document is discarded. The failure tests install a trigger that aborts one chosen statement.
 * They then compare full snapshots from before and after, check that the transaction depth is back
 * to 0, and check that exactly one message carrying the database's text reached the scripted
 * prompter.
 */
#include "modelcheck.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QPixmap>
#include <QtTest>

#include <memory>

using DocFixture::rows;
using DocFixture::value;

// Copying and removing whole reports on a new document's working copy.
class TestCopyRemove : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void removeDeletesReportAndUnsharedImages();
    void removeFailureKeepsEverything_data();
    void removeFailureKeepsEverything();
    void copyRepeatsSections();
    void copyWorkforceAndTimeRecords();
    void copyRefusedChangesNothing();
    void copyFailureKeepsEverything_data();
    void copyFailureKeepsEverything();

private:
    // Table and condition go into the SQL as raw text, so any SQL condition works; "1" counts
    // every row.
    int count(const QString &table, const QString &where)
    {
        return value(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    // The document operations take a row of modelEntryAll, so report ids are turned into rows
    // here.
    int rowOf(int entryId) { return doc->modelEntryAll()->rowById(entryId); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<ModelCheck> tester;
};

void TestCopyRemove::initTestCase()
{
    // Environment and prompter live for the whole run; init clears the prompter so each test's log
    // starts empty.
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestCopyRemove::init()
{
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // The fixture's photos refer to images 1 and 2, so the first three images must get exactly
    // these ids; image 3 stays unused.
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(doc->createImage(QPixmap::fromImage(image)), id);
    QVERIFY(ReportFixture::build(*doc));
    // Created after the fixture is written, so the checker watches only what the test itself does
    // to modelEntryAll.
    tester = std::make_unique<ModelCheck>(doc->modelEntryAll());
    prompter->clear();
}

void TestCopyRemove::cleanup()
{
    // Findings are checked first; then the checker is dropped before the document, and with it the
    // watched model, goes away.
    VERIFY_MODEL_CHECK();
    tester.reset();
    DocFixture::discard(*doc);
    doc.reset();
}

void TestCopyRemove::removeDeletesReportAndUnsharedImages()
{
    const QStringList otherReport = ReportFixture::reportRows(2);
    // The photo model is taken before the removal so the test sees that same model emptied.
    KQRSqlTableModel *photos = doc->modelEntryPhoto2(1);
    QCOMPARE(photos->rowCount(), 2);

    // The report is locked: the lock is the editor's business, not this operation's.
    QVERIFY(doc->removeEntryAll(rowOf(1)));

    QVERIFY(ReportFixture::reportRows(1).isEmpty());
    QCOMPARE(rows("SELECT id FROM entry"), QStringList{"2"});
    QCOMPARE(ReportFixture::reportRows(2), otherReport);
    // Image 1 was used only by this report's two photos; image 2 also by report 2; image 3 by nobody
    // and is not this operation's to delete.
    QCOMPARE(rows("SELECT id FROM image ORDER BY id"), (QStringList{"2", "3"}));
    QCOMPARE(photos->rowCount(), 0);
    QCOMPARE(doc->modelEntryAll()->rowCount(), 1);
    // A depth of 0 shows that every transaction begun was closed again.
    QCOMPARE(doc->transactionDepth(), 0);
    // A successful removal asks nothing and reports nothing.
    QVERIFY(prompter->log().isEmpty());
}

void TestCopyRemove::removeFailureKeepsEverything_data()
{
    // Each row aborts the removal at a different stage, up to its very last statement.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("last section refused") << "BEFORE DELETE ON entry_equipment";
    QTest::newRow("third photo kind refused, images already deleted")
        << "BEFORE DELETE ON entry_photo WHEN old.type = 3";
    QTest::newRow("report row refused") << "BEFORE DELETE ON entry";
}

void TestCopyRemove::removeFailureKeepsEverything()
{
    QFETCH(QString, trigger);
    // RAISE(ABORT, 'refused') makes the matching statement fail with that text, which must later
    // reach the prompter's message.
    QVERIFY(DocFixture::exec(
        QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));
    const QStringList before = ReportFixture::everything();
    // Taken before the failing call, so a count of 2 afterwards shows that models already handed
    // out were read from the file again.
    KQRSqlTableModel *attendees = doc->modelEntryAttendee(1);

    QVERIFY(!doc->removeEntryAll(rowOf(1)));

    QCOMPARE(ReportFixture::everything(), before);
    QCOMPARE(doc->transactionDepth(), 0);
    // The models show the file again, not the half-done removal.
    QCOMPARE(attendees->rowCount(), 2);
    QCOMPARE(doc->modelEntryPhoto2(1)->rowCount(), 2);
    QCOMPARE(doc->modelEntryAll()->rowCount(), 2);
    QVERIFY(!doc->modelEntryAll()->isDirty());
    // The user hears about it, with the database's words.
    QCOMPARE(prompter->log().size(), 1);
    QVERIFY(prompter->log().first().text.contains(QStringLiteral("refused")));
}

void TestCopyRemove::copyRepeatsSections()
{
    // The result is the copy's row in modelEntryAll, or -1 when nothing was copied.
    const int row = doc->copyEntryAll(rowOf(1));
    QVERIFY(row >= 0);
    QCOMPARE(doc->transactionDepth(), 0);
    KQRSqlTableModel *all = doc->modelEntryAll();
    const int newId = all->data(row, "id", Qt::EditRole).toInt();
    // The fixture seeded the entry counter to 2, so a newly drawn id must be above it.
    QVERIFY(newId > 2);

    // Header: the number after the highest as a draft, unlocked, the rest as in the source.
    QCOMPARE(rows(QStringLiteral("SELECT number, locked FROM entry WHERE id = %1").arg(newId)),
             QStringList{"003 (Entwurf)|0"});
    const QString header =
        "inspection_date, inspection_time_from, inspection_time_to, env_time, env_weather1, "
        "env_weather2, env_temperature, env_humidity, progress, tests, notice, "
        "construction_material_sample, print_notice, print_telephone_notice";
    QCOMPARE(rows(QStringLiteral("SELECT %1 FROM entry WHERE id = %2").arg(header).arg(newId)),
             rows(QStringLiteral("SELECT %1 FROM entry WHERE id = 1").arg(header)));
    // The counter goes from 2 to 3, matching the new number "003".
    QCOMPARE(value("SELECT entrycounter FROM kqr").toInt(), 3);

    // Every section but the photos, with new ids, the same positions and values.
    const QList<QPair<QString, QString>> sections{
        {"entry_attendee", "company_id, comment, pos"},
        {"entry_progress", "type, description, company_id, date, roomname, roombook_number, pos"},
        {"entry_task", "type, description, company_id, pos"},
        {"entry_constructionmeasure", "description, timefrom, timeto, company_id, location, kks, pos"},
        {"entry_constructionmaterial", "material, quantity, unit, process, company_id, material_temperature, "
                                       "conditions, workflow, note, document, pos"},
        {"entry_scheduleddelivery", "deliverynumber, deliveryindex, deliverydate, company_id, comment, pos"},
        {"entry_telephone_notice", "description, company_id, time, pos"},
        {"entry_concern", "description, company_id, pos"},
        {"entry_equipment", "equipment, operating_zone, company_id, entry_time, exit_time, operating_time, "
                            "downtime, downtime_reasons, comment, pos"},
        {"entry_workforce", "company_id, comment, person_count, person_type, man_hours, pos"}};
    for (const auto &section : sections) {
        // Progress and task rows are ordered by type and then pos, because pos starts again within
        // each type (progress 31, 32 and 35 all have pos 1). The other tables get the constant 1,
        // so only pos orders them.
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE entry_id = %3 ORDER BY type_order, pos")
                .replace("type_order",
                         section.first == "entry_progress" || section.first == "entry_task" ? "type" : "1");
        // The two-argument arg fills %1 with the columns and %2 with the table; the next arg fills
        // %3 with the report id.
        const QStringList source = rows(sql.arg(section.second, section.first).arg(1));
        QVERIFY(!source.isEmpty());
        QCOMPARE(rows(sql.arg(section.second, section.first).arg(newId)), source);
        // Every copied id must lie above the highest id any other report has in that table.
        // Example: copied workforce rows need ids above 13, so no id was reused.
        QCOMPARE(count(section.first,
                       QStringLiteral("entry_id = %1 AND id <= (SELECT max(id) FROM %2 WHERE entry_id <> %1)")
                           .arg(newId)
                           .arg(section.first)),
                 0);
    }
    // Deficiencies of a copy have no photos, and no photo is copied.
    QCOMPARE(rows(QStringLiteral("SELECT image_cnt FROM entry_progress WHERE entry_id = %1 AND type = 4")
                      .arg(newId)),
             (QStringList{"0", "0"}));
    QCOMPARE(count("entry_photo", QStringLiteral("entry_id = %1").arg(newId)), 0);
    // Copying neither adds nor deletes images: all three remain.
    QCOMPARE(count("image", "1"), 3);
    DocFixture::verifyCountersMatchIds();
    QVERIFY(!all->isDirty());
}

void TestCopyRemove::copyWorkforceAndTimeRecords()
{
    const int row = doc->copyEntryAll(rowOf(1));
    QVERIFY(row >= 0);
    const int newId = doc->modelEntryAll()->data(row, "id", Qt::EditRole).toInt();

    // Each copied time record names the copy of its own workforce row; the orphan stays behind.
    const QStringList copied = rows(
        QStringLiteral("SELECT w.comment, t.person_type, t.time_from, t.time_to, t.breaks, t.hours, t.pos "
                       "FROM entry_time_recording t JOIN entry_workforce w ON w.id = t.workforce_id "
                       "WHERE t.entry_id = %1 AND w.entry_id = %1 ORDER BY t.pos")
            .arg(newId));
    QCOMPARE(copied, rows("SELECT w.comment, t.person_type, t.time_from, t.time_to, t.breaks, t.hours, t.pos "
                          "FROM entry_time_recording t JOIN entry_workforce w ON w.id = t.workforce_id "
                          "WHERE t.entry_id = 1 ORDER BY t.pos"));
    QCOMPARE(copied.size(), 5);
    QCOMPARE(count("entry_time_recording", QStringLiteral("entry_id = %1").arg(newId)), 5);
    // Five time records and three workforce rows: the orphan naming workforce 99 is not copied.
    QCOMPARE(count("entry_workforce", QStringLiteral("entry_id = %1").arg(newId)), 3);
    // The time record model of the new report sees the copied rows.
    QCOMPARE(doc->modelEntryTimeRecording(newId)->rowCount(), 5);
}

void TestCopyRemove::copyRefusedChangesNothing()
{
    // The predecessor file already used 003 and the user does not want it again.
    QVERIFY(
        DocFixture::exec("INSERT INTO external_entry_number (number, filepath) VALUES ('003', 'alt.wl2')"));
    doc->modelExternalEntryNumber()->select();
    const QStringList before = ReportFixture::everything();
    prompter->answer(QMessageBox::No);

    QCOMPARE(doc->copyEntryAll(rowOf(1)), -1);

    // Exactly one prompt, the question, and no further message.
    QCOMPARE(prompter->count(Prompter::Question), 1);
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(ReportFixture::everything(), before);
    QCOMPARE(doc->modelEntryAll()->rowCount(), 2);
    QVERIFY(!doc->modelEntryAll()->isDirty());
    QCOMPARE(doc->transactionDepth(), 0);
}

void TestCopyRemove::copyFailureKeepsEverything_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("report row refused") << "BEFORE INSERT ON entry";
    QTest::newRow("a late section refused") << "BEFORE INSERT ON entry_equipment";
    QTest::newRow("time records refused") << "BEFORE INSERT ON entry_time_recording";
    // The image counts are changed in a step of their own, so this row fails the copy after its
    // rows were inserted.
    QTest::newRow("deficiency counts refused") << "BEFORE UPDATE OF image_cnt ON entry_progress";
}

void TestCopyRemove::copyFailureKeepsEverything()
{
    QFETCH(QString, trigger);
    QVERIFY(DocFixture::exec(
        QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));
    const QStringList before = ReportFixture::everything();

    QCOMPARE(doc->copyEntryAll(rowOf(1)), -1);

    // No half copy: no report, no section row, no id drawn, no counter moved.
    QCOMPARE(ReportFixture::everything(), before);
    // Any attendee under an id above 2 could only come from a copy.
    QCOMPARE(count("entry_attendee", "entry_id > 2"), 0);
    QCOMPARE(doc->transactionDepth(), 0);
    QCOMPARE(doc->modelEntryAll()->rowCount(), 2);
    QVERIFY(!doc->modelEntryAll()->isDirty());
    QVERIFY(!doc->modelKqr()->isDirty());
    // The model still shows 2, so the counter increase was undone there as well as in the file.
    QCOMPARE(doc->modelKqr()->data(0, "entrycounter", Qt::EditRole).toInt(), 2);
    QCOMPARE(prompter->log().size(), 1);
    QVERIFY(prompter->log().first().text.contains(QStringLiteral("refused")));

    // After dropping the obstacle the same copy works.
    QVERIFY(DocFixture::exec("DROP TRIGGER refuse"));
    prompter->clear();
    // Once the trigger is gone the same call succeeds, so the failed attempt left nothing that
    // blocks a copy.
    QVERIFY(doc->copyEntryAll(rowOf(1)) >= 0);
    QCOMPARE(count("entry", "1"), 3);
    DocFixture::verifyCountersMatchIds();
}

QTEST_MAIN(TestCopyRemove)
#include "tst_copyremove.moc"
