#include "docfixture.h"
#include "document/kqrdocumentschema.h"
#include "platform/clock.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

using namespace DocFixture;

// Numbering, widening and locking of reports, and the company snapshots a lock takes,
// on a new document's working copy.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void appendNumbers_data();
    void appendNumbers();
    void parsingThroughModel();
    void predecessorNumbers();
    void failedWritesStopAppend_data();
    void failedWritesStopAppend();

    void lockTakesSnapshots();
    void lockTwiceAndSecondReport();
    void refusedSnapshotRollsBack();
    void refusedLockKeepsAnOddFlag_data();
    void refusedLockKeepsAnOddFlag();

private:
    // Gives the document exactly these report numbers (row order = id order), all submitted.
    void setNumbers(const QStringList &numbers);
    QStringList storedNumbers() const { return rows("SELECT number FROM entry ORDER BY id"); }
    int addCompany2(const QString &name);
    void setCompany(KQRSqlTableModel *model, int row, int companyId);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
};

void TestReports::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(7, 30, 15)));
}

void TestReports::init()
{
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    prompter->clear();
}

void TestReports::cleanup()
{
    discard(*doc);
    doc.reset();
}

void TestReports::setNumbers(const QStringList &numbers)
{
    KQRSqlTableModel *model = doc->modelEntryAll();
    while (model->rowCount() < numbers.size())
        QVERIFY(doc->appendEntry() >= 0);
    QVERIFY(model->submitAll());
    for (int row = 0; row < numbers.size(); ++row)
        QVERIFY(model->setData(row, "number", numbers.at(row), Qt::EditRole));
    QVERIFY(model->submitAll());
    QCOMPARE(storedNumbers(), numbers);
    prompter->clear();
}

int TestReports::addCompany2(const QString &name)
{
    KQRSqlTableModel *model = doc->modelCompany2();
    const int row = doc->appendCompany2();
    model->setData(row, "company", name, Qt::EditRole);
    const int id = model->data(row, "id", Qt::EditRole).toInt();
    if (!model->submitAll())
        return -1;
    return id;
}

void TestReports::setCompany(KQRSqlTableModel *model, int row, int companyId)
{
    QVERIFY(row >= 0);
    QVERIFY(model->setData(row, "company_id", companyId, Qt::EditRole));
    QVERIFY(model->submitAll());
}

void TestReports::appendNumbers_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("notice"); // expected widening notice, empty for none

    QTest::newRow("998 gives 999") << QStringList{"001", "998 (Entwurf)"}
                                   << QStringList{"001", "998 (Entwurf)", "999 (Entwurf)"} << QString();
    QTest::newRow("999 widens to four digits")
        << QStringList{"001", "999 (Entwurf)"} << QStringList{"0001", "0999 (Entwurf)", "1000 (Entwurf)"}
        << QStringLiteral("Der Baubericht Nr. 1000 wird angelegt. Die Datenbank wird jetzt auf 4-stellige "
                          "Berichtsnummern umgestellt.\nDieser Vorgang kann einige Minuten dauern.");
    QTest::newRow("already four digits")
        << QStringList{"0001", "999"} << QStringList{"0001", "999", "1000 (Entwurf)"} << QString();
    QTest::newRow("9999 widens to five digits")
        << QStringList{"0001", "9999"} << QStringList{"00001", "09999", "10000 (Entwurf)"}
        << QStringLiteral("Der Baubericht Nr. 10000 wird angelegt. Die Datenbank wird jetzt auf 5-stellige "
                          "Berichtsnummern umgestellt.\nDieser Vorgang kann einige Minuten dauern.");
    QTest::newRow("letters are ignored")
        << QStringList{"012a (Entwurf)", "012"} << QStringList{"012a (Entwurf)", "012", "013 (Entwurf)"}
        << QString();
}

void TestReports::appendNumbers()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, notice);
    setNumbers(before);
    const int counter = value("SELECT entrycounter FROM kqr").toInt();

    const int row = doc->appendEntry();
    QCOMPARE(row, before.size());
    QVERIFY(doc->modelEntryAll()->submitAll());

    QCOMPARE(storedNumbers(), after);
    QCOMPARE(value("SELECT entrycounter FROM kqr").toInt(), counter + 1);
    if (notice.isEmpty()) {
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
    } else {
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, Prompter::Notice);
        QCOMPARE(prompter->log().first().title, QStringLiteral("Umstellung der Datenbank"));
        QCOMPARE(prompter->log().first().text, notice);
    }
    verifyCountersMatchIds();
}

void TestReports::parsingThroughModel()
{
    setNumbers({"012a (Entwurf)", "041"});
    QCOMPARE(doc->entryNumberString(0), QStringLiteral("012a"));
    QCOMPARE(doc->entryNumberLetter(0), QChar('a'));
    QCOMPARE(doc->entryNumberInt(0), 12);
    QCOMPARE(doc->entryNumberDigits(1), 3);
    QCOMPARE(doc->entryNumberLetter(1), QChar());
    QCOMPARE(doc->maxEntryNumber(), 41);

    // The highest possible number refuses any further report and changes nothing.
    setNumbers({"99999", "041"});
    const int counter = value("SELECT entrycounter FROM kqr").toInt();
    QCOMPARE(doc->appendEntry(), -1);
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().kind, Prompter::Critical);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Bauberichtnummer ungültig "));
    QCOMPARE(
        prompter->log().first().text,
        QStringLiteral("Sie können keinen Baubericht mit einer Bauberichtnummer größer 99999 anlegen.\n"
                       "Reduzieren Sie die höchste Bauberichtnummer oder legen Sie eine neue Datei an."));
    QCOMPARE(doc->modelEntryAll()->rowCount(), 2);
    QVERIFY(!doc->modelEntryAll()->isDirty());
    QCOMPARE(value("SELECT entrycounter FROM kqr").toInt(), counter);
}

void TestReports::predecessorNumbers()
{
    setNumbers({"041"});
    QVERIFY(exec("INSERT INTO external_entry_number (number, filepath) VALUES "
                 "('41', '/bau/alt.wl2'), ('042 (Entwurf)', '/bau/vorher.wl2')"));
    doc->modelExternalEntryNumber()->select();
    const int counter = value("SELECT entrycounter FROM kqr").toInt();

    // "41" is padded to "041" and does not match; "042" does. No keeps everything as it was.
    prompter->answer(QMessageBox::No);
    QCOMPARE(doc->appendEntry(), -1);
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().kind, Prompter::Question);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Warnung"));
    QCOMPARE(prompter->log().first().text,
             QStringLiteral("Die Nummer 042 ist bereits in der Vorgänger-Datei /bau/vorher.wl2 vergeben!\n"
                            "Nummer trotzdem vergeben?"));
    QCOMPARE(doc->modelEntryAll()->rowCount(), 1);
    QCOMPARE(value("SELECT entrycounter FROM kqr").toInt(), counter);

    prompter->clear();
    prompter->answer(QMessageBox::Yes);
    QCOMPARE(doc->appendEntry(), 1);
    QVERIFY(doc->modelEntryAll()->submitAll());
    QCOMPARE(storedNumbers(), QStringList({"041", "042 (Entwurf)"}));

    // A wider predecessor number is compared at its width: "1042" is not "0043".
    QVERIFY(exec("DELETE FROM external_entry_number"));
    QVERIFY(exec("INSERT INTO external_entry_number (number, filepath) VALUES ('1043', '/bau/alt.wl2')"));
    doc->modelExternalEntryNumber()->select();
    prompter->clear();
    QCOMPARE(doc->appendEntry(), 2);
    QVERIFY(prompter->log().isEmpty());
    QVERIFY(doc->modelEntryAll()->submitAll());
    QCOMPARE(storedNumbers().last(), QStringLiteral("043 (Entwurf)"));
}

void TestReports::failedWritesStopAppend_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("numbers"); // after the failed append; a widening stays

    QTest::newRow("counter") << "BEFORE UPDATE OF entrycounter ON kqr"
                             << "counter is read-only" << QStringList{"0001", "0999"};
    QTest::newRow("widening") << "BEFORE UPDATE OF number ON entry"
                              << "numbers are read-only" << QStringList{"001", "999"};
}

void TestReports::failedWritesStopAppend()
{
    QFETCH(QString, trigger);
    QFETCH(QString, reason);
    QFETCH(QStringList, numbers);
    setNumbers({"001", "999"});
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                     .arg(trigger, reason)));

    QCOMPARE(doc->appendEntry(), -1);
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QVERIFY2(prompter->hasText(reason), qPrintable(prompter->dump()));
    // No report, no raised counter and no half-widened numbers, neither in the file nor pending.
    KQRSqlTableModel *reports = doc->modelEntryAll();
    QCOMPARE(reports->rowCount(), 2);
    QCOMPARE(reports->data(0, "number", Qt::EditRole).toString(), numbers.at(0));
    QCOMPARE(reports->data(1, "number", Qt::EditRole).toString(), numbers.at(1));
    QCOMPARE(storedNumbers(), numbers);
    const int counter = value("SELECT entrycounter FROM kqr").toInt();
    QCOMPARE(doc->modelKqr()->dataById(1, "entrycounter", Qt::EditRole).toInt(), counter);

    // Once the database takes it again, the same append goes through.
    QVERIFY(exec("DROP TRIGGER refuse"));
    QVERIFY(reports->submitAll());
    QVERIFY(doc->modelKqr()->submitAll());
    QCOMPARE(doc->appendEntry(), 2);
    QVERIFY(reports->submitAll());
    QCOMPARE(storedNumbers(), QStringList({"0001", "0999", "1000 (Entwurf)"}));
    QCOMPARE(value("SELECT entrycounter FROM kqr").toInt(), counter + 1);
}

void TestReports::lockTakesSnapshots()
{
    const int firm = addCompany2("Putz GmbH");
    QVERIFY(firm > 0);
    const int entryId = doc->modelEntryAll()->data(0, "id", Qt::EditRole).toInt();

    setCompany(doc->modelEntryWorkforce(entryId), doc->appendEntryWorkforce(entryId), firm);
    setCompany(doc->modelEntryEquipment(entryId), doc->appendEntryEquipment(entryId), firm);
    setCompany(doc->modelEntryDfcy(entryId), doc->appendEntryDfcy(entryId), firm);
    setCompany(doc->modelEntryPhoto2(entryId), doc->appendEntryPhoto2(entryId, Clock::today(), "Riss", 0),
               firm);
    setCompany(doc->modelEntryAttendee(entryId), doc->appendEntryAttendee(entryId), 1); // "Bauherr"
    setCompany(doc->modelEntryConcern(entryId), doc->appendEntryConcern(entryId), 0);
    // A company deleted from its list has nothing to copy; the reference stays as it is.
    setCompany(doc->modelEntryTelephoneNotice(entryId), doc->appendEntryTelephoneNotice(entryId), 999);
    QVERIFY(doc->appendEntryDirective(entryId) >= 0); // company_id stays NULL
    QVERIFY(doc->modelEntryDirective(entryId)->submitAll());
    const int companiesBefore = value("SELECT count(*) FROM company").toInt();

    QVERIFY(doc->lockEntry(0, true));
    QVERIFY(prompter->log().isEmpty());

    QCOMPARE(rows("SELECT locked, number FROM entry"), QStringList({"1|001"}));
    QCOMPARE(value("SELECT count(*) FROM company").toInt(), companiesBefore + 2);
    // One snapshot of each named company, at the end of its list, with the texts of its source.
    const int firmCopy = value("SELECT id FROM company WHERE category = -2").toInt();
    const int personCopy = value("SELECT id FROM company WHERE category = -1").toInt();
    QCOMPARE(rows(QStringLiteral("SELECT company, pos FROM company WHERE id = %1").arg(firmCopy)),
             QStringList({"Putz GmbH|2"}));
    QCOMPARE(rows(QStringLiteral("SELECT type, pos FROM company WHERE id = %1").arg(personCopy)),
             QStringList({"Bauherr|4"}));

    const QString idText = QString::number(entryId);
    QCOMPARE(value("SELECT company_id FROM entry_workforce WHERE entry_id = " + idText).toInt(), firmCopy);
    QCOMPARE(value("SELECT company_id FROM entry_equipment WHERE entry_id = " + idText).toInt(), firmCopy);
    QCOMPARE(value("SELECT company_id FROM entry_progress WHERE entry_id = " + idText).toInt(), firmCopy);
    QCOMPARE(value("SELECT company_id FROM entry_photo WHERE entry_id = " + idText).toInt(), firmCopy);
    QCOMPARE(value("SELECT company_id FROM entry_attendee WHERE entry_id = " + idText).toInt(), personCopy);
    QCOMPARE(value("SELECT company_id FROM entry_concern WHERE entry_id = " + idText).toInt(), 0);
    QCOMPARE(value("SELECT company_id FROM entry_telephone_notice WHERE entry_id = " + idText).toInt(), 999);
    QVERIFY(value("SELECT company_id FROM entry_task WHERE entry_id = " + idText).isNull());

    // Editing the live company afterwards leaves what the locked report names alone.
    KQRSqlTableModel *list2 = doc->modelCompany2();
    QVERIFY(list2->setDataById(firm, "company", "Putz & Stuck AG", Qt::EditRole));
    QVERIFY(list2->submitAll());
    QCOMPARE(
        value("SELECT c.company FROM entry_workforce w JOIN company c ON c.id = w.company_id").toString(),
        QStringLiteral("Putz GmbH"));
    verifyCountersMatchIds();
}

void TestReports::lockTwiceAndSecondReport()
{
    const int firm = addCompany2("Elektro Berg");
    const int first = doc->modelEntryAll()->data(0, "id", Qt::EditRole).toInt();
    setCompany(doc->modelEntryWorkforce(first), doc->appendEntryWorkforce(first), firm);
    QVERIFY(doc->lockEntry(0, true));
    const int afterFirstLock = value("SELECT count(*) FROM company").toInt();

    // Again on the same report: its references are snapshots already.
    QVERIFY(doc->lockEntry(0, true));
    QCOMPARE(value("SELECT count(*) FROM company").toInt(), afterFirstLock);

    // A second report naming the same live company gets a snapshot of its own.
    const int row = doc->appendEntry();
    QCOMPARE(row, 1);
    QVERIFY(doc->modelEntryAll()->submitAll());
    const int second = doc->modelEntryAll()->data(row, "id", Qt::EditRole).toInt();
    setCompany(doc->modelEntryWorkforce(second), doc->appendEntryWorkforce(second), firm);
    QVERIFY(doc->lockEntry(row, true));
    QCOMPARE(value("SELECT count(*) FROM company WHERE category = -2").toInt(), 2);
    QCOMPARE(value("SELECT count(DISTINCT company_id) FROM entry_workforce").toInt(), 2);
    QCOMPARE(storedNumbers(), QStringList({"001", "002"}));
    verifyCountersMatchIds();
}

void TestReports::refusedLockKeepsAnOddFlag_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("locked");
    QTest::newRow("a draft as the empty text") << "''" << false;
    QTest::newRow("a draft as false") << "'false'" << false;
    QTest::newRow("finished as true") << "'true'" << true;
}

void TestReports::refusedLockKeepsAnOddFlag()
{
    // A flag another program wrote in its own way: a refused change of it leaves it as it was,
    // and the report list's next write does not put a NULL into the column.
    QFETCH(QString, stored);
    QFETCH(bool, locked);
    QVERIFY(exec(QStringLiteral("UPDATE entry SET locked = %1").arg(stored)));
    doc->modelEntryAll()->select();
    QCOMPARE(KQRDocumentSchema::reportLocked(doc->modelEntryAll(), 0), locked);
    QVERIFY(exec("CREATE TRIGGER refuse_lock BEFORE UPDATE OF locked ON entry "
                 "BEGIN SELECT RAISE(ABORT, 'no lock change'); END"));
    QVERIFY(!doc->lockEntry(0, !locked));
    QVERIFY(prompter->hasText("no lock change"));
    QVERIFY(exec("DROP TRIGGER refuse_lock"));
    QCOMPARE(KQRDocumentSchema::reportLocked(doc->modelEntryAll(), 0), locked);
    QVERIFY2(doc->modelEntryAll()->submitAll(), qPrintable(doc->modelEntryAll()->lastError().text()));
    QCOMPARE(value("SELECT locked IS NULL FROM entry").toInt(), 0);
    QCOMPARE(KQRDocumentSchema::readFlag(value("SELECT locked FROM entry")), locked);
}

void TestReports::refusedSnapshotRollsBack()
{
    const int firm = addCompany2("Dach & Co");
    const int entryId = doc->modelEntryAll()->data(0, "id", Qt::EditRole).toInt();
    setCompany(doc->modelEntryWorkforce(entryId), doc->appendEntryWorkforce(entryId), firm);
    setCompany(doc->modelEntryAttendee(entryId), doc->appendEntryAttendee(entryId), 2);
    const QStringList companiesBefore = rows("SELECT * FROM company ORDER BY id");
    const QStringList countersBefore = rows("SELECT * FROM id_generator ORDER BY id_table");

    // The person snapshot (list 1, copied second) is refused after the firm's was written.
    QVERIFY(exec("CREATE TRIGGER refuse_person_copy BEFORE INSERT ON company WHEN NEW.category = -1 "
                 "BEGIN SELECT RAISE(ABORT, 'no person copies'); END"));
    QVERIFY(!doc->lockEntry(0, true));
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QVERIFY(prompter->hasText("no person copies"));

    // Nothing of the lock reached the file, and the model shows the report as it was.
    QCOMPARE(rows("SELECT locked, number FROM entry"), QStringList({"0|001 (Entwurf)"}));
    QCOMPARE(rows("SELECT * FROM company ORDER BY id"), companiesBefore);
    QCOMPARE(rows("SELECT * FROM id_generator ORDER BY id_table"), countersBefore);
    QCOMPARE(value("SELECT company_id FROM entry_workforce").toInt(), firm);
    QCOMPARE(doc->modelEntryAll()->data(0, "locked", Qt::EditRole).toInt(), 0);
    QCOMPARE(doc->modelEntryAll()->data(0, "number", Qt::EditRole).toString(),
             QStringLiteral("001 (Entwurf)"));
    QCOMPARE(doc->modelCompany2()->rowCount(), 1);
    QCOMPARE(doc->modelEntryWorkforce(entryId)->data(0, "company_id", Qt::EditRole).toInt(), firm);

    // Once the database accepts it, the same lock goes through.
    QVERIFY(exec("DROP TRIGGER refuse_person_copy"));
    prompter->clear();
    QVERIFY(doc->lockEntry(0, true));
    QCOMPARE(value("SELECT count(*) FROM company WHERE category < 0").toInt(), 2);
    verifyCountersMatchIds();
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
