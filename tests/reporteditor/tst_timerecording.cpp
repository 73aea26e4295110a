// Working times of a workforce row: hours per record, totals, person types and the write-back.
#include "editorfixture.h"

#include "document/lifecycle/trackeddatabase.h"
#include "editor/inputs/kqrtimeedit.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/timerecording/kqrtimerecordingwidget.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace EditorFixture;

namespace
{
// Report 1 (locked when asked) with workforce row 1 and the given time records.
Fill workforceWith(const QList<QVariantMap> &records, bool locked = false)
{
    // The fill creates report 001, one workforce row with zero persons at pos 1 (the tests address
    // it as id 1), then one time record per map. Each record gets entry_id 1, workforce_id 1 and
    // pos 1, 2, 3… in list order. Single insert results are not checked; f.ok() decides the
    // result.
    return [records, locked](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"}, locked ? QStringList{"001"} : QStringList{})(f, db))
            return false;
        f.insert("entry_workforce", {{"entry_id", 1}, {"person_count", 0}, {"pos", 1}});
        int pos = 0;
        // record is a copy, so the added keys never touch the captured list, and the lambda can
        // run again with the same input.
        for (QVariantMap record : records) {
            record.insert("entry_id", 1);
            record.insert("workforce_id", 1);
            record.insert("pos", ++pos);
            f.insert("entry_time_recording", record);
        }
        return f.ok();
    };
}

// EditRole gives the stored value rather than the display text, for example 22/3 hours rather than
// "7,33".
QVariant cell(KQRSqlTableModel *model, int row, const char *field)
{
    return model->data(row, QString::fromLatin1(field), Qt::EditRole);
}

// Three records of workforce row 1: 8 hours of two masons, 4 of a helper, 9 of a foreman.
Fill threeRecords()
{
    // The first record's 16 hours are 2 persons × (9 h span − 1 h break). The other two records
    // carry hours without times. Totals are 6 persons and 29 hours.
    return workforceWith({{{"person_count", 2},
                           {"person_type", "Maurer"},
                           {"time_from", "07:00:00"},
                           {"time_to", "16:00:00"},
                           {"breaks", 60},
                           {"hours", 16.0}},
                          {{"person_count", 1}, {"person_type", "Helfer"}, {"hours", 4.0}},
                          {{"person_count", 3}, {"person_type", "Polier"}, {"hours", 9.0}}});
}

// The time records and the workforce row as the file holds them, in the order of their places.
QStringList storedTimes()
{
    // Reads the database, not the models, so it shows what has been written and not pending edits.
    // quote() keeps NULL and text apart, as in "record 1: 2 'Maurer' 16.0 pos 1". Ordering by pos
    // makes a reorder visible. The workforce line comes last, so threeRecords gives four entries.
    QStringList rows;
    QSqlQuery query(KQRDocument::db);
    query.exec("SELECT 'record ' || id || ': ' || quote(person_count) || ' ' || quote(person_type) || ' ' || "
               "quote(hours) || ' pos ' || pos FROM entry_time_recording ORDER BY pos, id");
    while (query.next())
        rows << query.value(0).toString();
    // The same query object is reused; the workforce line is appended after all records.
    query.exec("SELECT 'workforce: ' || quote(person_count) || ' ' || quote(man_hours) || ' ' || "
               "quote(person_type) FROM entry_workforce WHERE id = 1");
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

// Moves the dialog's first record below the second, as the given way does.
void moveFirstRecordDown(KQRTimeRecordingWidget *d, const QString &how)
{
    // "key" presses Ctrl+Shift+Down on row 0. Any other value drops row 0's mime data onto the row
    // 1 item as a move; row and column -1 make row 1's index the drop target.
    KQRTableView *view = d->form.tableViewTimeRecording;
    auto *model = static_cast<KQRSqlTableModel *>(view->model());
    const int column = model->fieldIndex("person_type");
    if (how == QLatin1String("key")) {
        view->setCurrentIndex(model->index(0, column));
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        // unique_ptr takes ownership of the mime data, which mimeData hands to the caller.
        std::unique_ptr<QMimeData> move(model->mimeData({model->index(0, column)}));
        // A failing QVERIFY here returns from this helper only, but the failure is still recorded
        // for the running test.
        QVERIFY(model->dropMimeData(move.get(), Qt::MoveAction, -1, -1, model->index(1, column)));
    }
}
} // namespace

class TestTimeRecording : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts use German messages and a decimal comma, such as "12,50".
    void initTestCase() { env = germanEnvironment(); }
    void init() { doc_modified = false; }

    void hours_data();
    void hours();
    void typedBreaks_data();
    void typedBreaks();
    void typedHoursClearTimes();
    void cellLeftAsShown_data();
    void cellLeftAsShown();
    void clearingATime();
    void totalsAndPersonTypes();
    void removedRecordLeavesTotal();
    void acceptedTotalsReachWorkforceRow();
    void cancelAsksOnce();
    void cancelledRowsLeaveNoRowChangeBehind();
    void cancelTakesBackMovedRecords_data();
    void cancelTakesBackMovedRecords();
    void acceptedMoveWritesRecordsAndTotals();
    void refusedMoveLeavesRecordsAndTotals();
    void lockedReportHasNoCancel();
    void lockedReportTakesNoDrops();
    void lockedReportKeepsTypedTotals();
    void deletedWorkforceRowTakesItsRecords_data();
    void deletedWorkforceRowTakesItsRecords();

private:
    std::unique_ptr<TestEnv> env;
};

// Hours are persons × (span − breaks). For "day with break": 3 × (9 h − 1 h) = 24. For "over
// midnight": 22:00 to 06:00 is 8 h, and 8 − 0.5 = 7.5. For "no breaks": 2 × 4.5 = 9. A null
// expected value means the hours cell is left empty.
void TestTimeRecording::hours_data()
{
    QTest::addColumn<QVariant>("persons");
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QVariant>("breaks");
    QTest::addColumn<QVariant>("hours"); // null: empty cell
    QTest::addColumn<bool>("warned");
    const QVariant none;
    QTest::newRow("day with break") << QVariant(3) << QVariant("07:00:00") << QVariant("16:00:00")
                                    << QVariant(60) << QVariant(24.0) << false;
    QTest::newRow("over midnight") << QVariant(1) << QVariant("22:00:00") << QVariant("06:00:00")
                                   << QVariant(30) << QVariant(7.5) << false;
    QTest::newRow("no span") << QVariant(1) << QVariant("07:00:00") << QVariant("07:00:00") << none
                             << QVariant(0.0) << false;
    QTest::newRow("no breaks") << QVariant(2) << QVariant("08:00:00") << QVariant("12:30:00") << none
                               << QVariant(9.0) << false;
    // A 30-minute break in a zero span leaves the hours empty and raises one warning.
    QTest::newRow("breaks longer than span")
        << QVariant(1) << QVariant("07:00:00") << QVariant("07:00:00") << QVariant(30) << none << true;
    // No person count, or no end time, gives empty hours and no warning.
    QTest::newRow("no persons") << none << QVariant("07:00:00") << QVariant("16:00:00") << none << none
                                << false;
    QTest::newRow("no end") << QVariant(2) << QVariant("07:00:00") << none << none << none << false;
}

void TestTimeRecording::hours()
{
    QFETCH(QVariant, persons);
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QVariant, breaks);
    QFETCH(QVariant, hours);
    QFETCH(bool, warned);
    // The column may not be empty in the file; an empty count comes from an edit.
    QVariantMap record{{"person_count", persons.isNull() ? QVariant(1) : persons},
                       {"time_from", from},
                       {"time_to", to},
                       {"breaks", breaks}};
    Document doc(*env, workforceWith({record}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQRSqlTableModel *model = doc->modelEntryTimeRecording(1);
    KQRTimeRecordingWidget dialog;
    dialog.setDocument(doc.get());
    dialog.setEntryID(1);
    dialog.setWorkforceID(1);
    dialog.setModel(model);
    // The record was stored with one person; the count is cleared only in the model.
    // QVariant(QVariant::Int) is a null int.
    if (persons.isNull())
        model->setData(0, "person_count", QVariant(QVariant::Int));
    // The dialog is wired to document, report, workforce row and model before the calculation,
    // which starts from the time_to cell.
    dialog.calculateHours(model->index(0, "time_to"));
    const QVariant result = cell(model, 0, "hours");
    QCOMPARE(result.isNull(), hours.isNull());
    if (!hours.isNull())
        QCOMPARE(result.toDouble(), hours.toDouble());
    QCOMPARE(prompter.count(Prompter::Warning), warned ? 1 : 0);
}

// The base record runs 07:00 to 16:30, which is 9.5 h. With 30 min of breaks that is 9.0. 45 min
// gives 8.75, "1:00" is 60 min and gives 8.5, and "1:15" is 75 min and gives 8.25. Emptying the
// field gives null and 9.5. Refused inputs keep 30 and 9.0 and show the invalid-value text.
void TestTimeRecording::typedBreaks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("breaks"); // stored afterwards; null: empty
    QTest::addColumn<double>("manHours");
    QTest::addColumn<bool>("refused");
    QTest::newRow("minutes") << "45" << QVariant(45) << 8.75 << false;
    QTest::newRow("hours and minutes") << "1:00" << QVariant(60) << 8.5 << false;
    QTest::newRow("hours and minutes, long") << "1:15" << QVariant(75) << 8.25 << false;
    QTest::newRow("minutes with the unit") << "45 min" << QVariant(45) << 8.75 << false;
    QTest::newRow("emptied") << "" << QVariant() << 9.5 << false;
    QTest::newRow("unfinished") << "1:" << QVariant(30) << 9.0 << true;
    QTest::newRow("minute past 59") << "1:75" << QVariant(30) << 9.0 << true;
    QTest::newRow("letters") << "1h30" << QVariant(30) << 9.0 << true;
}

void TestTimeRecording::typedBreaks()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, breaks);
    QFETCH(double, manHours);
    QFETCH(bool, refused);
    // One person from 07:00 to 16:30 with 30 minutes of breaks.
    Document doc(*env, workforceWith({{{"person_count", 1},
                                       {"person_type", "Maurer"},
                                       {"time_from", "07:00:00"},
                                       {"time_to", "16:30:00"},
                                       {"breaks", 30},
                                       {"hours", 9.0}}}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    QString header;
    bool headerFits = false;
    // The handler runs inside the dialog that the signal below opens. It records the header and
    // checks whether it fits, then edits the breaks cell by keyboard.
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        KQRTableView *view = d->form.tableViewTimeRecording;
        const QModelIndex cell =
            view->model()->index(0, doc->modelEntryTimeRecording(1)->fieldIndex("breaks"));
        header = view->model()->headerData(cell.column(), Qt::Horizontal).toString();
        // The header shows its whole text.
        QHeaderView *top = view->horizontalHeader();
        // The header fits if its text width plus a margin on each side is no wider than the
        // column's section.
        headerFits = top->fontMetrics().horizontalAdvance(header) +
                         2 * top->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, top) <=
                     top->sectionSize(cell.column());
        // As a user types: the cell, F2, everything selected and typed over, Tab.
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_F2);
        // F2 opens a QSpinBox editor on the cell, so the typed text goes through its parsing and
        // validation.
        auto *spin = qobject_cast<QSpinBox *>(view->indexWidget(cell));
        QVERIFY(spin);
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Tab);
        d->form.pushButtonOk->click();
    });
    // Emitting the workforce view's signal opens the time dialog for workforce row 1; everything
    // checked below was written after OK.
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);

    const QVariant stored = raw("SELECT breaks FROM entry_time_recording WHERE id = 1");
    QCOMPARE(stored.isNull(), breaks.isNull());
    if (!breaks.isNull())
        QCOMPARE(stored.toInt(), breaks.toInt());
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "man_hours", Qt::EditRole).toDouble(), manHours);
    QCOMPARE(prompter.hasText("Sie haben eine ungültigen Wert eingegeben."), refused);
    // The column names its unit in full.
    QCOMPARE(header, QString("Pausen (min)"));
    QVERIFY(headerFits);
}

// Typing hours clears both times and the breaks. Setting both times again recomputes 2 persons ×
// (12:00 − 07:00) = 10 h with no breaks, and marks the document modified.
void TestTimeRecording::typedHoursClearTimes()
{
    Document doc(*env, workforceWith({{{"person_count", 2},
                                       {"time_from", "07:00:00"},
                                       {"time_to", "16:00:00"},
                                       {"breaks", 60},
                                       {"hours", 16.0}}}));
    QVERIFY(doc.get());
    KQRSqlTableModel *model = doc->modelEntryTimeRecording(1);
    KQRTimeRecordingWidget dialog;
    dialog.setModel(model);
    // The slot is called by hand after setData, since no view editor drives the model here.
    model->setData(0, "hours", 5.0);
    dialog.slotHoursChangedByUser(model->index(0, "hours"));
    QVERIFY(cell(model, 0, "time_from").isNull());
    QVERIFY(cell(model, 0, "time_to").isNull());
    QVERIFY(cell(model, 0, "breaks").isNull());
    QCOMPARE(cell(model, 0, "hours").toDouble(), 5.0);
    QCOMPARE(dialog.form.totalHours->text(), QString("5,00"));

    // Both times again: the hours follow them.
    model->setData(0, "time_from", QTime(7, 0));
    model->setData(0, "time_to", QTime(12, 0));
    dialog.slotUpdateHours(model->index(0, "time_to"), false);
    QCOMPARE(cell(model, 0, "hours").toDouble(), 10.0);
    QVERIFY(doc_modified);
}

// Times and hours are stored as given. Opening a cell and leaving it untouched must write back
// neither the rounded display nor an empty value.
void TestTimeRecording::cellLeftAsShown_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("hours");
    // Hours computed from the times are kept unrounded; the cell shows two decimals.
    QTest::newRow("hours of 20 minutes") << "07:00:00" << "14:20:00" << "hours" << 22.0 / 3;
    // 7 min is 7/60 ≈ 0.1167 h, shown as "0,12"; storing the shown value would change it.
    QTest::newRow("hours of 7 minutes") << "07:00:00" << "07:07:00" << "hours" << 7.0 / 60;
    QTest::newRow("whole hours") << "07:00:00" << "15:00:00" << "hours" << 8.0;
    // Midnight shows as an empty time field.
    QTest::newRow("shift to midnight") << "16:00:00" << "00:00:00" << "time_to" << 8.0;
    // Midnight shows as an empty field; leaving it must not store a null, so the 6 h stay.
    QTest::newRow("shift from midnight") << "00:00:00" << "06:00:00" << "time_from" << 6.0;
}

void TestTimeRecording::cellLeftAsShown()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, field);
    QFETCH(double, hours);
    Document doc(*env, workforceWith({{{"person_count", 1},
                                       {"time_from", from},
                                       {"time_to", to},
                                       {"hours", hours}}}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        KQRTableView *view = d->form.tableViewTimeRecording;
        const QModelIndex cell = view->model()->index(0, doc->modelEntryTimeRecording(1)->fieldIndex(field));
        // The cell is opened and left without typing.
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_F2);
        auto *edit = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        QVERIFY(edit);
        // The hours cell shows the locale's two-decimal text, and the time cells show nothing at
        // midnight.
        QCOMPARE(edit->text(), field == "hours" ? QLocale().toString(hours, 'f', 2) : QString());
        QTest::keyClick(edit, Qt::Key_Tab);
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);

    // Each comparison is against the original value, so leaving the cell changed nothing in the
    // file or in the workforce row's man-hours.
    QCOMPARE(raw("SELECT time_from FROM entry_time_recording WHERE id = 1").toString(), from);
    QCOMPARE(raw("SELECT time_to FROM entry_time_recording WHERE id = 1").toString(), to);
    QCOMPARE(raw("SELECT hours FROM entry_time_recording WHERE id = 1").toDouble(), hours);
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "man_hours", Qt::EditRole).toDouble(), hours);
}

// Record 0 has both times and record 1 only an end time with typed hours.
// QVariant(QVariant::String) is a null string that clears the time.
void TestTimeRecording::clearingATime()
{
    Document doc(
        *env, workforceWith(
                  {{{"person_count", 1}, {"time_from", "07:00:00"}, {"time_to", "16:00:00"}, {"hours", 9.0}},
                   {{"person_count", 1}, {"time_to", "16:00:00"}, {"hours", 4.0}}}));
    QVERIFY(doc.get());
    KQRSqlTableModel *model = doc->modelEntryTimeRecording(1);
    KQRTimeRecordingWidget dialog;
    dialog.setModel(model);
    // The other time is still set: the hours go.
    model->setData(0, "time_from", QVariant(QVariant::String));
    dialog.slotUpdateHours(model->index(0, "time_from"), true);
    QVERIFY(cell(model, 0, "hours").isNull());
    // The other time was empty already: typed hours stay.
    model->setData(1, "time_to", QVariant(QVariant::String));
    dialog.slotUpdateHours(model->index(1, "time_to"), true);
    QCOMPARE(cell(model, 1, "hours").toDouble(), 4.0);
}

// Hours are 4 + 8.5 = 12.5; records without hours add nothing and leave the total valid. Persons
// are 2 + 1 + 3 + 0 = 6. Person types keep first-seen order and drop the repeat and the empty
// type.
void TestTimeRecording::totalsAndPersonTypes()
{
    Document doc(*env, workforceWith({{{"person_count", 2}, {"person_type", "Helfer"}, {"hours", 4.0}},
                                      {{"person_count", 1}, {"person_type", "Facharbeiter"}, {"hours", 8.5}},
                                      {{"person_count", 3}, {"person_type", "Helfer"}},
                                      {{"person_count", 0}, {"person_type", ""}}}));
    QVERIFY(doc.get());
    KQRTimeRecordingWidget dialog;
    dialog.setModel(doc->modelEntryTimeRecording(1));
    dialog.calculateTotalHours();
    QVERIFY(dialog.totalHoursIsValid());
    QCOMPARE(dialog.totalHours(), 12.5);
    QCOMPARE(dialog.form.totalHours->text(), QString("12,50"));
    QCOMPARE(dialog.calculateTotalPersonCount(), 6);
    // unitePersonTypes must run before personTypes() is read.
    dialog.unitePersonTypes();
    QCOMPARE(dialog.personTypes(), QString("Helfer, Facharbeiter"));
}

// The total starts at 12 (8 + 4). Deleting row 1, the Maurer record, after a Yes leaves 8 at once.
// After OK the workforce row has 8 man-hours and 2 persons, and the file keeps one record.
void TestTimeRecording::removedRecordLeavesTotal()
{
    Document doc(*env, workforceWith({{{"person_count", 2}, {"person_type", "Helfer"}, {"hours", 8.0}},
                                      {{"person_count", 1}, {"person_type", "Maurer"}, {"hours", 4.0}}}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    prompter.answer(QMessageBox::Yes);
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    QString shown;
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        KQRTableView *view = d->form.tableViewTimeRecording;
        QCOMPARE(d->form.totalHours->text(), QString("12,00"));
        view->selectRow(1);
        view->buttonDelete()->click();
        shown = d->form.totalHours->text();
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);

    // The total follows the removal at once, not only after OK.
    QCOMPARE(shown, QString("8,00"));
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "man_hours", Qt::EditRole).toDouble(), 8.0);
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "person_count", Qt::EditRole).toInt(), 2);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording").toInt(), 1);
}

// The record has times but no hours, so the dialog computes 3 × (9 h − 1 h) = 24 before OK.
// Persons, man-hours, type and the record's hours then reach the workforce row and the file.
void TestTimeRecording::acceptedTotalsReachWorkforceRow()
{
    Document doc(*env, workforceWith({{{"person_count", 3},
                                       {"person_type", "Maurer"},
                                       {"time_from", "07:00:00"},
                                       {"time_to", "16:00:00"},
                                       {"breaks", 60}}}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    onModalDialog<KQRTimeRecordingWidget>(&editor, [](KQRTimeRecordingWidget *d) {
        d->calculateHours(d->form.tableViewTimeRecording->model()->index(0, 0));
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(1);
    QCOMPARE(workforce->dataById(1, "person_count", Qt::EditRole).toInt(), 3);
    QCOMPARE(workforce->dataById(1, "man_hours", Qt::EditRole).toDouble(), 24.0);
    QCOMPARE(workforce->dataById(1, "person_type", Qt::EditRole).toString(), QString("Maurer"));
    QCOMPARE(editor.form.labelWorkforceCount->text(), QString("3 Personen"));
    QCOMPARE(raw("SELECT hours FROM entry_time_recording WHERE id = 1").toDouble(), 24.0);
    // The whole report's records are shown again to everybody else.
    QCOMPARE(doc->modelEntryTimeRecording(1)->filter(), QString("entry_id = '1'"));

    // No record with hours: the workforce row's man-hours become empty.
    onModalDialog<KQRTimeRecordingWidget>(&editor, [](KQRTimeRecordingWidget *d) {
        // The second opening clears the only record's hours; the man-hours become null, not 0.
        auto *model = static_cast<KQRSqlTableModel *>(d->form.tableViewTimeRecording->model());
        model->setData(0, "hours", QVariant(QVariant::String));
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    QVERIFY(workforce->dataById(1, "man_hours", Qt::EditRole).isNull());
}

// An Abort answer to the discard question keeps the dialog open; an Ok answer closes it and drops
// the added row. The workforce row keeps 0 persons, and nothing reaches the file.
void TestTimeRecording::cancelAsksOnce()
{
    Document doc(*env, workforceWith({}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    int rowsSeen = -1;
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        // One added row must be visible (rowsSeen 1) before the cancels.
        d->slot_addButtonClicked();
        rowsSeen = d->form.tableViewTimeRecording->model()->rowCount();
        prompter.answer(QMessageBox::Abort);
        d->form.pushButtonCancel->click(); // stays open
        QVERIFY(d->isVisible());
        prompter.answer(QMessageBox::Ok);
        d->form.pushButtonCancel->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    QCOMPARE(rowsSeen, 1);
    QCOMPARE(prompter.count(Prompter::Question), 2);
    QCOMPARE(prompter.log().first().text, QString("Sollen die Änderungen verworfen werden?"));
    QCOMPARE(doc->modelEntryTimeRecording(1)->rowCount(), 0);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording").toInt(), 0);
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "person_count", Qt::EditRole).toInt(), 0);
}

void TestTimeRecording::cancelledRowsLeaveNoRowChangeBehind()
{
    // Cancel takes the added rows out of the table, which moves its current row; the dialog is
    // gone before the report list reads that change.
    Document doc(*env, workforceWith({{{"person_count", 2}, {"hours", 6.0}}}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQREntryListWidget list;
    list.slotDocumentOpened(doc.get());
    // Pending events from opening the document are handled before the spies start, so only later
    // row changes are counted.
    QCoreApplication::processEvents();
    QSignalSpy unlocked(&list, &KQREntryListWidget::rowChangedToUnlockedEntry);
    QSignalSpy locked(&list, &KQREntryListWidget::rowChangedToLockedEntry);
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        d->slot_addButtonClicked();
        d->slot_addButtonClicked();
        KQRTableView *view = d->form.tableViewTimeRecording;
        // The current index goes to row 2, the second added row; processEvents lets the selection
        // change run before Cancel removes it.
        view->setCurrentIndex(view->model()->index(2, 1));
        QCoreApplication::processEvents();
        prompter.answer(QMessageBox::Ok);
        d->form.pushButtonCancel->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    QCoreApplication::processEvents();
    // No row-change signal may reach the report list, and the one stored record survives.
    QCOMPARE(unlocked.count() + locked.count(), 0);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording").toInt(), 1);
}

// addAndRemove deletes row 2 (Polier), confirmed with Yes, then adds a row. typed sets record 0's
// count to 4. how and escape pick the move and the way the dialog closes.
void TestTimeRecording::cancelTakesBackMovedRecords_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("addAndRemove");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("escape"); // closed by the Esc key, else by Cancel
    QTest::newRow("moved by key") << "key" << false << true << false;
    QTest::newRow("moved by drag") << "drag" << false << true << false;
    QTest::newRow("row added and one removed, then moved") << "key" << true << true << false;
    // A new order alone is a change too: Cancel asks before it goes.
    QTest::newRow("moved only") << "key" << false << false << false;
    // Esc is Cancel, question included.
    QTest::newRow("moved by key, closed by Esc") << "key" << false << true << true;
}

void TestTimeRecording::cancelTakesBackMovedRecords()
{
    QFETCH(QString, how);
    QFETCH(bool, addAndRemove);
    QFETCH(bool, typed);
    QFETCH(bool, escape);
    Document doc(*env, threeRecords());
    QVERIFY(doc.get());
    // A snapshot of the three records and the workforce line, taken before the dialog opens.
    const QStringList before = storedTimes();
    QCOMPARE(before.size(), 4);
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    QStringList whileOpen;
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        KQRTableView *view = d->form.tableViewTimeRecording;
        auto *model = static_cast<KQRSqlTableModel *>(view->model());
        if (addAndRemove) {
            view->selectRow(2);
            prompter.answer(QMessageBox::Yes);
            view->buttonDelete()->click();
            view->buttonAdd()->click();
        }
        if (typed)
            model->setData(0, "person_count", 4);
        moveFirstRecordDown(d, how);
        // The move wrote the typed count and the new order.
        whileOpen = storedTimes();
        prompter.answer(QMessageBox::Ok);
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->form.pushButtonCancel->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);

    // The move wrote to the file while the dialog was open; the checks after this prove that
    // Cancel took those writes back.
    QVERIFY(whileOpen != before);
    // One question for Cancel, plus one for the delete when a row was removed.
    QCOMPARE(prompter.count(Prompter::Question), addAndRemove ? 2 : 1);
    // No transaction may be left open, and the database must be idle after the rollback.
    QCOMPARE(doc->transactionDepth(), 0);
    QVERIFY(TrackedDatabase::isIdle(KQRDocument::db));
    QCOMPARE(storedTimes(), before);
    // The shared model shows the file again, and the workforce row was left alone.
    KQRSqlTableModel *records = doc->modelEntryTimeRecording(1);
    QVERIFY(!records->isDirty());
    QCOMPARE(records->rowCount(), 3);
    QCOMPARE(cell(records, 0, "person_count").toInt(), 2);
    QCOMPARE(cell(records, 0, "person_type").toString(), QString("Maurer"));
    QVERIFY(!doc->modelEntryWorkforce(1)->isDirty());
}

// After the move Helfer is first and Maurer second; Maurer's count of 4 gives 4 × 8 = 32 hours.
// Totals are 4 + 1 + 3 = 8 persons and 32 + 4 + 9 = 45 hours, with the types in the new order.
void TestTimeRecording::acceptedMoveWritesRecordsAndTotals()
{
    Document doc(*env, threeRecords());
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        static_cast<KQRSqlTableModel *>(d->form.tableViewTimeRecording->model())->setData(0, "person_count", 4);
        moveFirstRecordDown(d, "key");
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);

    QCOMPARE(doc->transactionDepth(), 0);
    QVERIFY(TrackedDatabase::isIdle(KQRDocument::db));
    // Only the three record lines are compared: the workforce totals are in the model and not yet
    // in the file.
    QCOMPARE(storedTimes().mid(0, 3), (QStringList{"record 2: 1 'Helfer' 4.0 pos 1",
                                                   "record 1: 4 'Maurer' 32.0 pos 2",
                                                   "record 3: 3 'Polier' 9.0 pos 3"}));
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(1);
    QCOMPARE(workforce->dataById(1, "person_count", Qt::EditRole).toInt(), 8);
    QCOMPARE(workforce->dataById(1, "man_hours", Qt::EditRole).toDouble(), 45.0);
    QCOMPARE(workforce->dataById(1, "person_type", Qt::EditRole).toString(), QString("Helfer, Maurer, Polier"));
    // The totals reach the file with the report.
    QVERIFY(editor.actionSubmit());
    // actionSubmit writes the workforce row, which storedTimes lists last.
    QCOMPARE(storedTimes().last(), QString("workforce: 8 45.0 'Helfer, Maurer, Polier'"));
}

// A temporary trigger aborts every update of pos, so the move fails. The test then expects two
// critical prompts, no open transaction, a file as before and a clean workforce row.
void TestTimeRecording::refusedMoveLeavesRecordsAndTotals()
{
    // The file refuses new places; the count typed before is written by the move all the same.
    Document doc(*env, threeRecords());
    QVERIFY(doc.get());
    const QStringList before = storedTimes();
    QSqlQuery q(KQRDocument::db);
    // A TEMP trigger lives only on this connection and is dropped right after the dialog; the
    // main. prefix points it at the file's table.
    QVERIFY(q.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF pos ON main.entry_time_recording "
                   "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        auto *model = static_cast<KQRSqlTableModel *>(d->form.tableViewTimeRecording->model());
        // Typed before the move, into record 0.
        model->setData(0, "person_count", 4);
        moveFirstRecordDown(d, "key");
        // Typed after the refusal: OK must not store it alone.
        model->setData(2, "person_count", 5);
        // Typed after the refusal into row 2; OK must not store this edit alone.
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    QVERIFY(q.exec("DROP TRIGGER refuse"));

    // Both the refused move and the OK that could not keep the rest are told.
    QCOMPARE(prompter.count(Prompter::Critical), 2);
    QCOMPARE(doc->transactionDepth(), 0);
    QVERIFY(TrackedDatabase::isIdle(KQRDocument::db));
    // Records and totals still agree: neither changed.
    QCOMPARE(storedTimes(), before);
    QVERIFY(!doc->modelEntryWorkforce(1)->isDirty());
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "person_count", Qt::EditRole).toInt(), 0);
}

// For a locked report, Cancel is hidden and Add is disabled. OK leaves the workforce row's 0
// persons and null man-hours in place, although its record holds 2 persons and 6 hours.
void TestTimeRecording::lockedReportHasNoCancel()
{
    Document doc(*env, workforceWith({{{"person_count", 2}, {"hours", 6.0}}}, true));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    bool cancelHidden = false;
    bool addEnabled = true;
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        cancelHidden = d->form.pushButtonCancel->isHidden();
        addEnabled = d->form.tableViewTimeRecording->buttonAdd()->isEnabled();
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    QVERIFY(cancelHidden);
    QVERIFY(!addEnabled);
    // OK only closes: the finished report's row keeps what it holds, though its records differ.
    QCOMPARE(doc->modelEntryWorkforce(1)->dataById(1, "person_count", Qt::EditRole).toInt(), 0);
    QVERIFY(doc->modelEntryWorkforce(1)->dataById(1, "man_hours", Qt::EditRole).isNull());
    // Looking at the records changed nothing: closing the document asks nothing.
    QVERIFY(!doc_modified);
}

void TestTimeRecording::lockedReportTakesNoDrops()
{
    Document doc(*env, workforceWith({{{"person_count", 2}, {"person_type", "Maurer"}, {"hours", 6.0}},
                                      {{"person_count", 1}, {"person_type", "Helfer"}, {"hours", 3.0}}},
                                     true));
    QVERIFY(doc.get());
    // The records are read in id order including pos, so a reorder and a copied row would both
    // show.
    const auto records = [] {
        QStringList rows;
        QSqlQuery query(KQRDocument::db);
        query.exec("SELECT id || '|' || person_count || '|' || person_type || '|' || hours || '|' || pos "
                   "FROM entry_time_recording ORDER BY id");
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    };
    const QStringList before = records();
    QCOMPARE(before.size(), 2);
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    bool dragEnabled = true;
    bool acceptsDrops = true;
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        KQRTableView *view = d->form.tableViewTimeRecording;
        // Drag and drop are read first; the drops below run only if the view would take them.
        dragEnabled = view->dragEnabled();
        acceptsDrops = view->acceptDrops();
        // Qt hands a drop only to a view that accepts drops: the first record copied onto the
        // second, then the second moved before the first.
        if (acceptsDrops) {
            KQRSqlTableModel *model = doc->modelEntryTimeRecording(1);
            const int column = model->fieldIndex("person_type");
            std::unique_ptr<QMimeData> copy(model->mimeData({model->index(0, column)}));
            model->dropMimeData(copy.get(), Qt::CopyAction, -1, -1, model->index(1, column));
            std::unique_ptr<QMimeData> move(model->mimeData({model->index(1, column)}));
            model->dropMimeData(move.get(), Qt::MoveAction, -1, -1, model->index(0, column));
        }
        d->form.pushButtonOk->click();
    });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    // The finished report's records are as they were.
    QCOMPARE(records(), before);
    QVERIFY(!dragEnabled);
    QVERIFY(!acceptsDrops);
}

// The locked report has no time records. After OK the typed 3 persons, 24 man-hours and type must
// stay, not be replaced by the totals of no records.
void TestTimeRecording::lockedReportKeepsTypedTotals()
{
    // Persons and man-hours typed straight into the workforce row: no time records behind them.
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"}, {"001"})(f, db))
            return false;
        f.insert("entry_workforce", {{"entry_id", 1},
                                     {"person_count", 3},
                                     {"person_type", "Maurer"},
                                     {"man_hours", 24.0},
                                     {"pos", 1}});
        return f.ok();
    });
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    onModalDialog<KQRTimeRecordingWidget>(&editor,
                                          [&](KQRTimeRecordingWidget *d) { d->form.pushButtonOk->click(); });
    emit editor.form.entrydataWorkforce->mouseClick4TimeRecording(0, 1, 1);
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(1);
    QVERIFY(!workforce->isDirty());
    QCOMPARE(workforce->dataById(1, "person_count", Qt::EditRole).toInt(), 3);
    QCOMPARE(workforce->dataById(1, "man_hours", Qt::EditRole).toDouble(), 24.0);
    QCOMPARE(workforce->dataById(1, "person_type", Qt::EditRole).toString(), QString("Maurer"));
}

// QTEST_MAIN builds main around this class; the two members defined below it are declared in the
// class, so their place does not matter.
QTEST_MAIN(TestTimeRecording)
#include "tst_timerecording.moc"

void TestTimeRecording::deletedWorkforceRowTakesItsRecords_data()
{
    // accept picks OK or Cancel on workforce row 2's dialog. commitFirst stores the report after
    // the delete. refused adds a trigger that aborts deletes of time records, so the dialog must
    // not show and one critical prompt is expected.
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("commitFirst");
    QTest::addColumn<bool>("refused");
    QTest::newRow("other row's times accepted") << true << false << false;
    QTest::newRow("other row's times cancelled") << false << false << false;
    QTest::newRow("report stored, then other row's times") << true << true << false;
    QTest::newRow("removal refused: times not shown") << true << false << true;
}

void TestTimeRecording::deletedWorkforceRowTakesItsRecords()
{
    QFETCH(bool, accept);
    QFETCH(bool, commitFirst);
    QFETCH(bool, refused);
    // Workforce rows 1 and 2, each with one time record.
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"})(f, db))
            return false;
        // Workforce row n has n persons and one record of 8 × n hours, each at pos 1 within its
        // own row.
        for (int row = 1; row <= 2; ++row) {
            f.insert("entry_workforce", {{"entry_id", 1}, {"person_count", row}, {"pos", row}});
            f.insert("entry_time_recording", {{"entry_id", 1},
                                              {"workforce_id", row},
                                              {"person_count", row},
                                              {"person_type", "Maurer"},
                                              {"hours", 8.0 * row},
                                              {"pos", 1}});
        }
        return f.ok();
    });
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRTableView *view = editor.form.entrydataWorkforce;
    showTabOf(view);
    // Row 0 is workforce id 1; deleting it after a Yes must take its time record with it.
    view->selectRow(0);
    prompter.answer(QMessageBox::Yes);
    view->buttonDelete()->click();
    if (commitFirst)
        QVERIFY(editor.actionSubmit());
    QSqlQuery q(KQRDocument::db);
    if (refused)
        QVERIFY(q.exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.entry_time_recording "
                       "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));

    // The times of the row left are looked at, and kept or dropped.
    bool shown = false;
    onModalDialog<KQRTimeRecordingWidget>(&editor, [&](KQRTimeRecordingWidget *d) {
        shown = true;
        (accept ? d->form.pushButtonOk : d->form.pushButtonCancel)->click();
    });
    // Opens the time dialog from the workforce view; whether it showed and how many critical
    // prompts appeared are checked next.
    emit view->mouseClick4TimeRecording(0, 2, 1);
    QCOMPARE(shown, !refused);
    QCOMPARE(prompter.count(Prompter::Critical), refused ? 1 : 0);
    if (refused)
        QVERIFY(q.exec("DROP TRIGGER refuse"));
    // The trigger is gone by now, so the report and any pending record edits can be written.
    QVERIFY(editor.actionSubmit());
    // A save writes whatever is still pending.
    QVERIFY(doc->modelEntryTimeRecording(1)->submitAll());

    // In every data row only workforce id 2 and its record remain, whether the dialog was
    // accepted, cancelled, preceded by a save or first refused.
    QCOMPARE(raw("SELECT group_concat(id) FROM entry_workforce").toString(), QString("2"));
    QCOMPARE(raw("SELECT group_concat(workforce_id) FROM entry_time_recording").toString(), QString("2"));
}
