// Creating, inserting, renumbering, copying and deleting reports, and the number dialogs.
#include "editorfixture.h"

#include "editor/report/kqrentryinsertdialog.h"
#include "editor/report/kqrentrynumberdialog.h"
#include "editor/report/qspinboxletter.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace EditorFixture;

class TestReportNumbers : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once, so every test function shares this one TestEnv; each test builds its
    // own Document from it.
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    // init runs before each test function and each data row. It clears the shared modified flag,
    // so a later QVERIFY(doc_modified) sees only what the current test changed.
    void init() { doc_modified = false; }

    void dialogDigits_data();
    void dialogDigits();
    void letterField();
    void insert_data();
    void insert();
    void predecessorAskedOnce();
    void counter_data();
    void counter();
    void renumber();
    void deleteReports();
    void copyShowsTheCopy();
    void newAndInsertWhileSortedByDate();

private:
    // Answers the next number dialog with number and letter index, or cancels it.
    template <class Dialog> void answerDialog(QObject *owner, int number, int letter, bool ok = true)
    {
        // The handler is registered before the action that opens the dialog, because that action
        // blocks while the dialog is modal. The letter is an index: 0 is no letter, 1 is 'a', 2 is
        // 'b', as letterField and insert_data show.
        onModalDialog<Dialog>(owner, [number, letter, ok](Dialog *d) {
            d->form.spinBoxNumber->setValue(number);
            d->form.spinBoxLetter->setValue(letter);
            (ok ? d->form.pushButtonOK : d->form.pushButtonCancel)->click();
        });
    }
    // Reads the stored numbers straight from the database in id order, not through a model, so the
    // sort a test sets on a model does not affect it. The tests take the last entry as the newest
    // report.
    QStringList numbers()
    {
        QStringList result;
        QSqlQuery q(KQRDocument::db);
        // If the query fails, next() yields nothing and the result is an empty list, which the
        // size checks then catch.
        q.exec("SELECT number FROM entry ORDER BY id");
        while (q.next())
            result << q.value(0).toString();
        return result;
    }
    std::unique_ptr<TestEnv> env;
};

// The number spin box's maximum follows the widest stored number: three digits give 999, four give
// 9999, five give 99999, and no report gives 999. For "012b", setEntryNumber drops the letter, so
// the value is 12 and getEntryNumber pads it back to "012". Without a preset, 7 comes back
// unpadded as "7".
void TestReportNumbers::dialogDigits_data()
{
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("four digits") << QStringList{"0042"} << "0042" << 9999 << 42 << "0042";
    QTest::newRow("five digits") << QStringList{"12345"} << "12345" << 99999 << 12345 << "12345";
    QTest::newRow("letter dropped") << QStringList{"012b"} << "012b" << 999 << 12 << "012";
    QTest::newRow("no report") << QStringList{} << "" << 999 << 7 << "7";
}

void TestReportNumbers::dialogDigits()
{
    QFETCH(QStringList, reports);
    QFETCH(QString, preset);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, text);
    // The dialogs below get no document, yet their maximum is checked right after construction, so
    // it must follow the document opened here.
    Document doc(*env, numbered(reports));
    QVERIFY(doc.get());
    KQREntryNumberDialog dialog;
    QCOMPARE(dialog.form.spinBoxNumber->maximum(), maximum);
    QCOMPARE(dialog.form.spinBoxNumber->minimum(), 1);
    // With no preset the value goes straight into the spin box and bypasses setEntryNumber's
    // parsing.
    if (preset.isEmpty())
        dialog.form.spinBoxNumber->setValue(value);
    else
        dialog.setEntryNumber(preset);
    QCOMPARE(dialog.form.spinBoxNumber->value(), value);
    QCOMPARE(dialog.getEntryNumber(), text);
    KQREntryInsertDialog insert;
    QCOMPARE(insert.form.spinBoxNumber->maximum(), maximum);
}

// The letter spin box maps index to text: 0 shows nothing and getEntryLetter gives char(0), 1 is
// 'a' and 26 is 'z'. Stepping up from 'z' stays at 26, so 'z' is the top of the range.
void TestReportNumbers::letterField()
{
    Document doc(*env, numbered({"001"}));
    KQREntryInsertDialog dialog;
    QSpinBoxLetter *letter = dialog.form.spinBoxLetter;
    QCOMPARE(letter->text(), QString());
    QCOMPARE(dialog.getEntryLetter(), char(0));
    letter->stepUp();
    QCOMPARE(letter->text(), QString("a"));
    QCOMPARE(dialog.getEntryLetter(), 'a');
    dialog.setEntryLetter('z');
    QCOMPARE(letter->text(), QString("z"));
    letter->stepUp();
    QCOMPARE(letter->value(), 26);
    dialog.setEntryLetter('B'); // upper case is no index
    QCOMPARE(letter->value(), 0);
}

// A row with an empty stored value must be refused with the given critical text. "widening"
// expects 500 to be stored as "0500", four digits, although every existing number has three.
void TestReportNumbers::insert_data()
{
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("critical");
    QTest::newRow("duplicate") << QStringList{"005", "006"} << 5 << 0 << ""
                               << "Die Nummer 005 ist bereits vergeben!";
    QTest::newRow("duplicate with letter") << QStringList{"005", "005b"} << 5 << 2 << ""
                                           << "Die Nummer 005b ist bereits vergeben!";
    QTest::newRow("letter free") << QStringList{"005", "006"} << 5 << 2 << "005b (Entwurf)"
                                 << "";
    QTest::newRow("widening 999 to 1000") << QStringList{"998", "999"} << 500 << 0 << "0500 (Entwurf)"
                                          << "";
}

// On refusal the test expects exactly one critical prompt with the given text, no added row and an
// unmodified document. On success it expects no prompt at all, one more row stored last, and the
// editor's current row showing the new number.
void TestReportNumbers::insert()
{
    QFETCH(QStringList, reports);
    QFETCH(int, number);
    QFETCH(int, letter);
    QFETCH(QString, stored);
    QFETCH(QString, critical);
    Document doc(*env, numbered(reports));
    QVERIFY(doc.get());
    // Created before the editor, so the message boxes the actions raise land in its log and take
    // its queued answers.
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    answerDialog<KQREntryInsertDialog>(&editor, number, letter);
    editor.actionInsert();
    if (stored.isEmpty()) {
        QCOMPARE(prompter.count(Prompter::Critical), 1);
        QCOMPARE(prompter.log().first().text, critical);
        QCOMPARE(numbers().size(), reports.size());
        QVERIFY(!doc_modified);
        return;
    }
    QCOMPARE(prompter.count(Prompter::Critical), 0);
    QCOMPARE(prompter.count(Prompter::Question), 0);
    QCOMPARE(numbers().size(), reports.size() + 1);
    QCOMPARE(numbers().last(), stored);
    QVERIFY(doc_modified);
    QCOMPARE(doc->modelEntryAll()->data(editor.currentRow(), "number", Qt::EditRole).toString(), stored);
}

// Two predecessor files both hold 007. The question names only the first path and comes once per
// insert. After No nothing is stored; after Yes 007 is stored as a draft.
void TestReportNumbers::predecessorAskedOnce()
{
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        QSqlQuery q(db);
        return numbered({"001"})(f, db) &&
               q.exec("INSERT INTO external_entry_number (number, filepath) VALUES "
                      "('007', '/alt/erste.wl2'), ('007', '/alt/zweite.wl2')");
    });
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    prompter.answer(QMessageBox::No);
    answerDialog<KQREntryInsertDialog>(&editor, 7, 0);
    editor.actionInsert();
    QCOMPARE(prompter.count(Prompter::Question), 1);
    QCOMPARE(
        prompter.log().first().text,
        QString("Die Nummer 007 ist bereits in der Vorgänger-Datei /alt/erste.wl2 vergeben!\nNummer trotzdem "
                "vergeben?"));
    QCOMPARE(numbers().size(), 1);

    // The log is cleared so the second count covers the second insert only.
    prompter.clear();
    prompter.answer(QMessageBox::Yes);
    answerDialog<KQREntryInsertDialog>(&editor, 7, 0);
    editor.actionInsert();
    QCOMPARE(prompter.count(Prompter::Question), 1);
    QCOMPARE(numbers().last(), QString("007 (Entwurf)"));
}

void TestReportNumbers::counter_data()
{
    // before is the stored entry counter and after is its expected value. Inserting 12a from 9
    // gives 10: the letter does not raise it to 12. Inserting 12 from 9 gives 12.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("letter");
    QTest::addColumn<int>("after");
    // Appending a report raises the counter by one itself; the chosen number may raise it further.
    QTest::newRow("12a leaves it") << 9 << 1 << 10;
    QTest::newRow("12 raises 9") << 9 << 0 << 12;
    // From 15, inserting 12 gives 16, one more for the append, since 12 is below the counter.
    QTest::newRow("12 keeps 15") << 15 << 0 << 16;
}

void TestReportNumbers::counter()
{
    QFETCH(int, before);
    QFETCH(int, letter);
    QFETCH(int, after);
    // The third argument is the starting counter from counter_data; the result is read back from
    // kqr row 1.
    Document doc(*env, numbered({"001", "002"}, {}, before));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    answerDialog<KQREntryInsertDialog>(&editor, 12, letter);
    editor.actionInsert();
    QCOMPARE(raw("SELECT entrycounter FROM kqr WHERE id = 1").toInt(), after);
}

void TestReportNumbers::renumber()
{
    Document doc(*env, numbered({"001", "002", "003"}, {}, 3));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // Row 1 is report 002, whose number the steps below change.
    editor.actionGoto(1, -1);

    // Giving a report its own number again stores nothing and leaves the document unmodified.
    answerDialog<KQREntryNumberDialog>(&editor, 2, 0); // its own number
    editor.actionAlterNumber();
    QVERIFY(!doc_modified);
    QCOMPARE(numbers(), QStringList({"001 (Entwurf)", "002 (Entwurf)", "003 (Entwurf)"}));

    // 003 belongs to another report: one critical prompt, and nothing is written.
    answerDialog<KQREntryNumberDialog>(&editor, 3, 0); // another report's
    editor.actionAlterNumber();
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY(!doc_modified);

    // A free number is stored padded to the stored width as "020 (Entwurf)", and it raises the
    // counter from 3 to 20.
    answerDialog<KQREntryNumberDialog>(&editor, 20, 0);
    editor.actionAlterNumber();
    QCOMPARE(numbers().at(1), QString("020 (Entwurf)"));
    QCOMPARE(raw("SELECT entrycounter FROM kqr").toInt(), 20);
    QVERIFY(doc_modified);
    QCOMPARE(doc->entryNumberString(editor.currentRow()), QString("020"));

    doc_modified = false;
    // ok is false, so Cancel is clicked and nothing may change.
    answerDialog<KQREntryNumberDialog>(&editor, 30, 0, false); // cancelled
    editor.actionAlterNumber();
    QVERIFY(!doc_modified);
}

void TestReportNumbers::deleteReports()
{
    Document doc(*env, numbered({"001", "002", "003"}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // Row 2 is the last report, 003, which the first question names.
    editor.actionGoto(2, -1);

    prompter.answer(QMessageBox::No);
    editor.actionDelete();
    QCOMPARE(prompter.log().last().text, QString("Möchten Sie den Bericht 003 wirklich löschen?"));
    QCOMPARE(numbers().size(), 3);
    QVERIFY(!doc_modified);

    // After deleting the last row the editor selects the one before it, row 1.
    prompter.answer(QMessageBox::Yes);
    editor.actionDelete();
    QCOMPARE(numbers().size(), 2);
    QCOMPARE(editor.currentRow(), 1);
    QVERIFY(doc_modified);

    // Deleting the remaining two reports leaves no current row (-1), and the info label says so.
    for (int i = 0; i < 2; ++i) {
        prompter.answer(QMessageBox::Yes);
        editor.actionDelete();
    }
    QCOMPARE(numbers().size(), 0);
    QCOMPARE(editor.currentRow(), -1);
    QCOMPARE(editor.form.labelEntryInfo->text(), QString("<b>Kein Bericht ausgewählt.</b>"));
}

void TestReportNumbers::copyShowsTheCopy()
{
    // Both sort orders are tried so the copy's row differs; the editor must find it by id either
    // way.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
            return numbered({"001", "002"}, {"001"})(f, db) &&
                   f.insert("entry_concern", {{"entry_id", 1}, {"description", "Statik"}, {"pos", 1}}) > 0;
        });
        QVERIFY(doc.get());
        KQRSqlTableModel *all = doc->modelEntryAll();
        all->setSort(all->fieldIndex("number"), order);
        all->select();
        KQREntryWidget editor;
        editor.slotDocumentOpened(doc.get());
        // rowById turns id 1 into its row under the current sort; report 001 is locked and has one
        // concern row.
        editor.actionGoto(all->rowById(1), -1);
        editor.actionCopy();
        QVERIFY(doc_modified);
        // Found by its id, wherever the sorted list put it.
        QCOMPARE(editor.currentEntryId(), 3);
        QCOMPARE(doc->entryNumberString(editor.currentRow()), QString("003"));
        // A copy of a locked report is a draft with the report's rows.
        QVERIFY(editor.form.entrydataConcern->isEnabled());
        showTabOf(editor.form.entrydataConcern);
        QCOMPARE(editor.form.entrydataConcern->model()->rowCount(), 1);
    }
}

// With the list sorted by inspection date, a new report takes the number after the highest stored
// one (005 gives 006), not after the last inserted (003). The editor must follow the new id rather
// than a fixed row.
void TestReportNumbers::newAndInsertWhileSortedByDate()
{
    Document doc(*env, numbered({"005", "001", "003"}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQRSqlTableModel *all = doc->modelEntryAll();
    all->setSort(all->fieldIndex("inspection_date"), Qt::AscendingOrder);
    all->select();
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());

    editor.actionNew();
    QCOMPARE(doc->entryNumberString(editor.currentRow()), QString("006"));
    QCOMPARE(editor.currentEntryId(), 4);

    // An inserted 002 gets the next id, 5, and is stored as a draft even though 006 already
    // exists.
    answerDialog<KQREntryInsertDialog>(&editor, 2, 0);
    editor.actionInsert();
    QCOMPARE(doc->entryNumberString(editor.currentRow()), QString("002"));
    QCOMPARE(editor.currentEntryId(), 5);
    QCOMPARE(raw("SELECT number FROM entry WHERE id = 5").toString(), QString("002 (Entwurf)"));
}

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestReportNumbers)
#include "tst_reportnumbers.moc"
