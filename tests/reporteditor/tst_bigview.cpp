// "Tabelle vergrößern": the enlarged view of a report table works on the same rows as the
// small one, through the report editor's own commands.
#include "editorfixture.h"

#include "editor/tableview/kqrtableview.h"
#include "editor/timerecording/kqrtableviewdialog.h"
#include "editor/timerecording/kqrtimerecordingwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace EditorFixture;

namespace
{
// Report 1 with one workforce row of company-less workers and its time records.
Fill oneWorkforceRow(bool locked = false)
{
    // Report 001, locked when asked, with one workforce row (person_count 0) and one time record
    // for 2 persons from 07:00 to 16:00 with breaks of 60. timesRecordedThereReachTheWorkforceRow
    // expects 16 man-hours from this, which matches 2 persons times 8 hours.
    return [locked](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"}, locked ? QStringList{"001"} : QStringList{})(f, db))
            return false;
        f.insert("entry_workforce",
                 {{"entry_id", 1}, {"person_count", 0}, {"comment", "Mauern"}, {"pos", 1}});
        // The time record points at the workforce row through workforce_id 1.
        f.insert("entry_time_recording", {{"entry_id", 1},
                                          {"workforce_id", 1},
                                          {"person_count", 2},
                                          {"person_type", "Maurer"},
                                          {"time_from", "07:00:00"},
                                          {"time_to", "16:00:00"},
                                          {"breaks", 60},
                                          {"pos", 1}});
        return f.ok();
    };
}
} // namespace

class TestBigView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env = germanEnvironment(); }
    // Each test starts with doc_modified cleared, so rowsAddedThereAppearHere can see that the
    // enlarged view set it.
    void init() { doc_modified = false; }

    void rowsAddedThereAppearHere();
    void deleteAsksLikeTheSmallView_data();
    void deleteAsksLikeTheSmallView();
    void timesRecordedThereReachTheWorkforceRow();
    void lockedReportCannotBeEnlarged();

private:
    std::unique_ptr<TestEnv> env;
};

void TestBigView::rowsAddedThereAppearHere()
{
    Document doc(*env, oneWorkforceRow());
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRTableView *small = editor.form.entrydataWorkforce;
    showTabOf(small);
    QVERIFY(small->buttonBigview()->isEnabled());
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(1);
    QCOMPARE(small->model()->rowCount(), 1);

    QString title;
    bool sameColumns = true;
    int rowsThere = 0;
    // The handler is registered before the button click that opens the modal dialog. Inside it the
    // test only records results into locals, which are compared after the dialog has closed.
    onModalDialog<KQRTableViewDialog>(&editor, [&](KQRTableViewDialog *d) {
        KQRTableView *big = d->getTableView();
        title = d->windowTitle();
        QVERIFY(d->windowState() & Qt::WindowMaximized);
        QVERIFY(!big->buttonBigview()->isVisible());
        for (int c = 0; c < small->model()->columnCount(); ++c)
            sameColumns = sameColumns && big->isColumnHidden(c) == small->isColumnHidden(c);
        // Two additions on top of the existing row give 3 rows. selectRow(2) picks the second new
        // row, which the small view must then show as current.
        big->buttonAdd()->click();
        big->buttonAdd()->click();
        rowsThere = big->model()->rowCount();
        // The row chosen there is the one chosen here.
        big->selectRow(2);
        d->form.pushButtonClose->click();
    });
    small->buttonBigview()->click();

    // The enlarged dialog's title equals the small view's tooltip.
    QCOMPARE(title, small->toolTip());
    QVERIFY(sameColumns);
    QCOMPARE(rowsThere, 3);
    QCOMPARE(small->model()->rowCount(), 3);
    QCOMPARE(workforce->rowCount(), 3);
    QCOMPARE(small->currentIndex().row(), 2);
    QVERIFY(doc_modified);
    // The new rows belong to the report like rows added in the editor.
    for (int row = 1; row < 3; ++row)
        QCOMPARE(workforce->data(row, "entry_id", Qt::EditRole).toInt(), 1);
}

void TestBigView::deleteAsksLikeTheSmallView_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    // The row removal rests on the answer to the question; No must leave the workforce row and its
    // time record in place.
    QTest::newRow("No keeps the row") << int(QMessageBox::No) << 1;
    QTest::newRow("Yes removes it with its time records") << int(QMessageBox::Yes) << 0;
}

void TestBigView::deleteAsksLikeTheSmallView()
{
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    Document doc(*env, oneWorkforceRow());
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRTableView *small = editor.form.entrydataWorkforce;
    showTabOf(small);
    onModalDialog<KQRTableViewDialog>(&editor, [&](KQRTableViewDialog *d) {
        KQRTableView *big = d->getTableView();
        big->selectRow(0);
        // The answer is queued before Delete is clicked. The test then checks that exactly one
        // question was asked.
        prompter.answer(QMessageBox::StandardButton(answer));
        big->buttonDelete()->click();
        d->form.pushButtonClose->click();
    });
    small->buttonBigview()->click();
    QCOMPARE(prompter.count(Prompter::Question), 1);
    // Removed as from the small view: pending with its time records until the report is stored.
    QCOMPARE(doc->modelEntryWorkforce(1)->isDirty(), rowsLeft == 0);
    QVERIFY(doc->modelEntryTimeRecording(1)->submitAll());
    QVERIFY(doc->modelEntryWorkforce(1)->submitAll());
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_workforce").toInt(), rowsLeft);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording").toInt(), rowsLeft);
}

void TestBigView::timesRecordedThereReachTheWorkforceRow()
{
    Document doc(*env, oneWorkforceRow());
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRTableView *small = editor.form.entrydataWorkforce;
    showTabOf(small);
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(1);
    bool recorded = false;
    onModalDialog<KQRTableViewDialog>(&editor, [&](KQRTableViewDialog *d) {
        KQRTableView *big = d->getTableView();
        // Waiting for the dialog to be exposed gives the table real geometry, so visualRect and
        // the mouse click hit the man-hours cell.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // A second handler catches the time-recording dialog that the click opens from inside the
        // first dialog.
        onModalDialog<KQRTimeRecordingWidget>(d, [&](KQRTimeRecordingWidget *times) {
            recorded = true;
            times->calculateHours(times->form.tableViewTimeRecording->model()->index(0, 0));
            times->form.pushButtonOk->click();
        });
        // A click on the man-hours cell of the row, as in the small view.
        const QModelIndex hours = big->model()->index(0, workforce->fieldIndex("man_hours"));
        QTest::mouseClick(big->viewport(), Qt::LeftButton, Qt::NoModifier, big->visualRect(hours).center());
        // QTRY_VERIFY keeps processing events until the nested dialog has run, or times out.
        QTRY_VERIFY(recorded);
        d->form.pushButtonClose->click();
    });
    small->buttonBigview()->click();
    QVERIFY(recorded);
    // The time record's 2 persons and type Maurer replace the row's stored person_count of 0, and
    // the man-hours become 16.
    QCOMPARE(workforce->dataById(1, "person_count", Qt::EditRole).toInt(), 2);
    QCOMPARE(workforce->dataById(1, "man_hours", Qt::EditRole).toDouble(), 16.0);
    QCOMPARE(workforce->dataById(1, "person_type", Qt::EditRole).toString(), QString("Maurer"));
    // The editor counts the persons recorded there.
    QCOMPARE(editor.form.labelWorkforceCount->text(), QString("2 Personen"));
}

void TestBigView::lockedReportCannotBeEnlarged()
{
    Document doc(*env, oneWorkforceRow(true));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // Pending events are processed before the button's enabled state is read.
    QCoreApplication::processEvents();
    QVERIFY(!editor.form.entrydataWorkforce->buttonBigview()->isEnabled());
}

QTEST_MAIN(TestBigView)
#include "tst_bigview.moc"
