// The report editor: its form, states, navigation, commit and finish.
#include "editorfixture.h"

#include "editor/cells/kqritemdelegate.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/kqrtimeedit.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "editor/tableview/kqrtableview.h"
#include "text/kqrcompleterlineedit.h"
#include "text/kqrspellcheckercompletertextedit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

using namespace EditorFixture;

// Qt Test runs each private slot below as one test; a slot ending in _data fills the rows for the
// test of the same name, which runs once per row. initTestCase runs once before all of them and
// init before each one.
class TestReportEditor : public QObject
{
    Q_OBJECT

private slots:
    // The environment is built once and kept in env until the test object is destroyed; every
    // Document below is opened against it.
    void initTestCase() { env = germanEnvironment(); }
    // Reset before each test so that a flag left set by an earlier test cannot decide the
    // doc_modified checks in navigationKeepsDocModified and lockedReportRefusesCommands.
    void init() { doc_modified = false; }

    void formObjectsHaveTheirClasses_data();
    void formObjectsHaveTheirClasses();
    void formStartsOnFirstTab();
    void statesTable_data();
    void statesTable();
    void helpAndPhotoButtons();
    void registerNames();
    void workforceCount();
    void pendingFlagOnlyForShownReport();
    void bindingTenTimesConnectsOnce();
    void navigation_data();
    void navigation();
    void navigationKeepsDocModified();
    void unsubmittedEditLostWithoutCommit();
    void numberSearch_data();
    void numberSearch();
    void gotoTab();
    void finish();
    void numberShownAsWritten_data();
    void numberShownAsWritten();
    void lockedReportRefusesCommands();
    void finishedReportUnchangedByFocusInField();
    void refusedWriteKeepsEdit();
    void longStoredTextKeptWhenTyping_data();
    void longStoredTextKeptWhenTyping();
    void reportListChoiceCommitsFirst();
    void reportListChoiceFollowsItsReport();
    void sectionsOnOtherTabsFollowTheReport();
    void removedRowsTakeTheirDependentsWhenStored_data();
    void removedRowsTakeTheirDependentsWhenStored();

private:
    std::unique_ptr<TestEnv> env;
};

// One row per form object: its object name and the exact class it must have. Each row is named
// after the object, so a failure names the widget.
void TestReportEditor::formObjectsHaveTheirClasses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const QStringList tables = {"entrydataAcceptance",
                                "entrydataAttendees",
                                "entrydataWorkforce",
                                "entrydataDfcy",
                                "entrydataDelay",
                                "entrydataObstruction",
                                "entrydataConstructionMeasures",
                                "entrydataDirective",
                                "entrydataAuxiliaryService",
                                "entrydataTelephoneNotice",
                                "entrydataConcern",
                                "entrydataConstructionMaterial",
                                "entrydataScheduledDelivery",
                                "entrydataEquipment"};
    // newRow takes a const char *, so QString names go through qPrintable; the literal names in
    // the later loops need no conversion.
    for (const QString &t : tables)
        QTest::newRow(qPrintable(t)) << t << "KQRTableView";
    for (const char *t : {"entrydataProgress", "entrydataSpecialIncident", "entrydataIntervention",
                          "entrydataTests", "entrydataNotice"})
        QTest::newRow(t) << t << "KQRSpellCheckerCompleterTextEdit";
    for (const char *t : {"entrydataEnvWeather1", "entrydataEnvWeather2", "entrydataEnvWeather3"})
        QTest::newRow(t) << t << "KQRCompleterLineEdit";
    for (const char *t : {"entrydataInspectionTimeFrom", "entrydataInspectionTimeTo", "entrydataEnvTime"})
        QTest::newRow(t) << t << "KQRTimeEdit";
    QTest::newRow("date") << "entrydataInspectionDate"
                          << "KQRDateEdit";
    for (const char *t :
         {"entrydataConstructionMaterialSample", "entrydataPrintTelephoneNotice", "entrydataPrintNotice"})
        QTest::newRow(t) << t << "QCheckBox";
    // The help buttons carry an underscore in their names and the photo and sketch buttons do not;
    // the lookup is by exact name, so the spelling matters.
    for (int i = 1; i <= 8; ++i)
        QTest::newRow(qPrintable(QString("help%1").arg(i)))
            << QString("pushButton_help%1").arg(i) << "QPushButton";
    for (int i = 1; i <= 5; ++i)
        QTest::newRow(qPrintable(QString("photos%1").arg(i)))
            << QString("pushButtonPhotos%1").arg(i) << "QPushButton";
    for (int i = 1; i <= 3; ++i)
        QTest::newRow(qPrintable(QString("sketch%1").arg(i)))
            << QString("pushButtonSketch%1").arg(i) << "QPushButton";
    for (const char *t : {"pushButtonSave", "pushButtonRevert", "pushButtonFinish"})
        QTest::newRow(t) << t << "QPushButton";
    for (const char *t : {"labelEntryInfo", "labelWorkforceCount"})
        QTest::newRow(t) << t << "QLabel";
    // The names must match the object names exactly, including the lower-case "tabdata8".
    for (const char *t :
         {"tabData1", "tabData2", "tabData3", "tabData4", "tabData5", "tabData6", "tabData7", "tabdata8"})
        QTest::newRow(t) << t << "QWidget";
}

// findChild searches all descendants. className() gives the most-derived class, so a row fails
// when the object is a subclass or base of the expected class, not only when it is missing.
void TestReportEditor::formObjectsHaveTheirClasses()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    KQREntryWidget editor;
    QObject *object = editor.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    QCOMPARE(QString(object->metaObject()->className()), className);
}

void TestReportEditor::formStartsOnFirstTab()
{
    KQREntryWidget editor;
    QCOMPARE(editor.form.tabWidget->currentIndex(), 0);
    QCOMPARE(editor.minimumSize(), QSize(850, 430));
    // Each page scrolls inside its tab where the window is too small for it.
    auto *page = qobject_cast<QScrollArea *>(editor.form.tabWidget->widget(3));
    QVERIFY(page);
    QCOMPARE(page->widget()->objectName(), QString("tabData5"));
    // Save and revert start hidden on a freshly built editor.
    QVERIFY(editor.form.pushButtonSave->isHidden());
    QVERIFY(editor.form.pushButtonRevert->isHidden());
}

void TestReportEditor::statesTable_data()
{
    QTest::addColumn<int>("state"); // 0 no document, 1 no report, 2 draft, 3 locked
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no document") << 0 << "" << false;
    QTest::newRow("no report") << 1 << "<b>Kein Bericht ausgewählt.</b>" << false;
    QTest::newRow("draft") << 2 << "<b>Baubericht 007 (Entwurf) vom 01.03.15.</b>" << true;
    QTest::newRow("locked") << 3 << "<b>Baubericht 008 vom 01.03.15.</b>" << false;
}

// For each state, the caption, the last DisableEditors value posted, and whether the fields, the
// workforce drag and selection, and the deficiency model are available.
void TestReportEditor::statesTable()
{
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QStringList numbers;
    // State 2 opens one report, 007, and state 3 one report, 008. States 0 and 1 open none. 008 is
    // also named in the second list, matching the "locked" row with no "(Entwurf)" in its caption.
    if (state == 2)
        numbers << "007";
    if (state == 3)
        numbers << "008";
    Document doc(*env, numbered(numbers, {"008"}));
    QVERIFY(doc.get());
    QVERIFY(doc.get());
    // The recorder is created before the document is opened, so it sees what slotDocumentOpened
    // posts; in state 0 only the constructor's effects can be seen.
    BusRecorder bus({WkEventsController::DisableEditors});
    KQREntryWidget editor;
    if (state > 0)
        editor.slotDocumentOpened(doc.get());
    // Lets posted events be delivered before the caption and the recorded values are checked.
    QCoreApplication::processEvents();

    QCOMPARE(editor.form.labelEntryInfo->text(), caption);
    // Only the last recorded value is compared, so earlier posts during opening may carry either
    // value; at least one must exist in every state.
    QVERIFY(!bus.values(WkEventsController::DisableEditors).isEmpty());
    QCOMPARE(bus.values(WkEventsController::DisableEditors).last().toBool(), enabled);
    for (QWidget *w : QList<QWidget *>{editor.form.entrydataInspectionDate, editor.form.entrydataEnvWeather1,
                                       editor.form.entrydataProgress, editor.form.entrydataNotice,
                                       editor.form.entrydataPrintNotice, editor.form.entrydataEnvTime})
        QCOMPARE(w->isEnabled(), enabled);
    // The workforce table only allows dragging and single selection when editing is enabled, so
    // only in the draft state.
    QCOMPARE(editor.form.entrydataWorkforce->dragEnabled(), enabled);
    QCOMPARE(editor.form.entrydataWorkforce->selectionMode(),
             enabled ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    // Finishing and help stay reachable; photo and sketch buttons wait for their windows.
    QVERIFY(editor.form.pushButtonFinish->isEnabled());
    QVERIFY(editor.form.pushButton_help3->isEnabled());
    QVERIFY(!editor.form.pushButtonPhotos1->isEnabled());
    QVERIFY(!editor.form.pushButtonSketch1->isEnabled());
    // A section's table gets its model when its tab is shown, so the tab is shown first. Only the
    // states with a report (2 and 3) give the deficiency table a model.
    showTabOf(editor.form.entrydataDfcy);
    QCOMPARE(editor.form.entrydataDfcy->model() != nullptr, state >= 2);
}

// Each help button emits doOpenHelp with its own number, and a photo button emits displayPhotos2
// with an id.
void TestReportEditor::helpAndPhotoButtons()
{
    KQREntryWidget editor;
    QSignalSpy help(&editor, &KQREntryWidget::doOpenHelp);
    QSignalSpy photos(&editor, &KQREntryWidget::displayPhotos2);
    editor.form.pushButton_help5->click(); // on "Bauablauf"
    editor.form.pushButton_help4->click(); // on "Vermerke"
    // Two clicks give two emissions in click order, 5 then 4.
    QCOMPARE(help.size(), 2);
    QCOMPARE(help.at(0).at(0).toInt(), 5);
    QCOMPARE(help.at(1).at(0).toInt(), 4);
    // help5 sits on the page inside the scroll area at tab index 3, the page checked in
    // formStartsOnFirstTab.
    QCOMPARE(qobject_cast<QScrollArea *>(editor.form.tabWidget->widget(3))->widget(),
             editor.form.pushButton_help5->parentWidget());
    // Photo buttons start disabled, and a disabled button emits nothing on click(), so it is
    // enabled by hand first. With no document open, the id sent is -1.
    editor.form.pushButtonPhotos2->setEnabled(true);
    editor.form.pushButtonPhotos2->click();
    QCOMPARE(photos.size(), 1);
    QCOMPARE(photos.at(0).at(0).toInt(), -1);
}

void TestReportEditor::registerNames()
{
    KQREntryWidget editor;
    // Indices 0 and 3 have names. 8 and -1 are outside the known registers and give an empty
    // string rather than failing.
    QCOMPARE(KQREntryWidget::registerName(KQREntryWidget::RegisterNames(0)), QString("Bautenstand"));
    QCOMPARE(KQREntryWidget::registerName(KQREntryWidget::RegisterNames(3)), QString("Bauablauf"));
    QCOMPARE(KQREntryWidget::registerName(KQREntryWidget::RegisterNames(8)), QString());
    QCOMPARE(KQREntryWidget::registerName(KQREntryWidget::RegisterNames(-1)), QString());
}

// Report 1 gets three workforce rows with 3, 0 and 12 persons. Report 2 gets none.
void TestReportEditor::workforceCount()
{
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001", "002"})(f, db))
            return false;
        // The count doubles as the pos value, which keeps the three positions distinct.
        for (int count : {3, 0, 12})
            f.insert("entry_workforce", {{"entry_id", 1}, {"person_count", count}, {"pos", count}});
        return f.ok();
    });
    KQREntryWidget editor;
    QCOMPARE(editor.form.labelWorkforceCount->text(), QString());
    editor.slotDocumentOpened(doc.get());
    // The label sums the current report's rows: 3 + 0 + 12 = 15.
    QCOMPARE(editor.form.labelWorkforceCount->text(), QString("15 Personen"));
    editor.actionGoto(1, -1);
    // A report without workforce rows shows "0 Personen". Having no report at all, at row -1,
    // empties the label.
    QCOMPARE(editor.form.labelWorkforceCount->text(), QString("0 Personen"));
    editor.actionGoto(-1, -1);
    QCOMPARE(editor.form.labelWorkforceCount->text(), QString());
}

// Pending edits count only for the report now shown: a change to row 1 while row 0 is shown does
// not count. A change to row 0 does, and so does a row added to a child table of the current
// report.
void TestReportEditor::pendingFlagOnlyForShownReport()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRSqlTableModel *all = doc->modelEntryAll();
    all->setData(1, "env_weather1", "Regen");
    QVERIFY(!editor.hasPendingEdits());
    all->setData(0, "env_weather1", "Sonne");
    QVERIFY(editor.hasPendingEdits());
    editor.actionRevert();
    QVERIFY(!editor.hasPendingEdits());
    doc->appendEntryConcern(editor.currentEntryId());
    QVERIFY(editor.hasPendingEdits());
}

// Going to the same row ten times must not stack ten connections to the change handler. One data
// change after that must give exactly one DisableEditors post.
void TestReportEditor::bindingTenTimesConnectsOnce()
{
    Document doc(*env, numbered({"001"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    for (int i = 0; i < 10; ++i)
        editor.actionGoto(0, -1);
    QCoreApplication::processEvents();
    // Every call of the change handler refreshes the editor, which posts one 1006.
    BusRecorder bus({WkEventsController::DisableEditors});
    doc->modelEntryAll()->setData(0, "env_weather2", "Wind");
    // A count of zero inserts no row, so this call must add no post of its own to the setData
    // above.
    doc->modelEntryConcern(editor.currentEntryId())->insertRows(0, 0);
    QCoreApplication::processEvents();
    QCOMPARE(bus.values(WkEventsController::DisableEditors).size(), 1);
}

// Five reports at rows 0 to 4. start is the row before the command, expected the row after it, and
// posted the single SetCurrentRow value that must be recorded.
void TestReportEditor::navigation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("posted"); // -2 for none
    // Gotos out of range or negative leave no report shown, with row -1, and post nothing.
    QTest::newRow("goto past end") << 0 << "goto5" << -1 << -2;
    QTest::newRow("goto -3") << 0 << "goto-3" << -1 << -2;
    QTest::newRow("goto -1") << 0 << "goto-1" << -1 << -2;
    // At the edges, next and previous keep the row and still post it once.
    QTest::newRow("next on last") << 4 << "next" << 4 << 4;
    QTest::newRow("previous on first") << 0 << "previous" << 0 << 0;
    // With no report shown, both next and previous land on row 0.
    QTest::newRow("next from none") << -1 << "next" << 0 << 0;
    QTest::newRow("previous from none") << -1 << "previous" << 0 << 0;
    QTest::newRow("last") << 1 << "last" << 4 << 4;
    QTest::newRow("first") << 3 << "first" << 0 << 0;
    // The date 2015-03-03 is expected at row 2. A date without a report (2016-01-01 below) keeps
    // row 1, posts nothing and returns false.
    QTest::newRow("date") << 0 << "date" << 2 << 2;
    QTest::newRow("date missing") << 1 << "date missing" << 1 << -2;
}

void TestReportEditor::navigation()
{
    QFETCH(int, start);
    QFETCH(QString, command);
    QFETCH(int, expected);
    QFETCH(int, posted);
    Document doc(*env, numbered({"001", "002", "003", "004", "005"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // The start row is set before the recorder exists, so its own post is not among the values
    // checked.
    editor.actionGoto(start, -1);
    QCoreApplication::processEvents();
    BusRecorder bus({WkEventsController::SetCurrentRow});
    // mid(4) takes the text after "goto": "goto5" gives 5 and "goto-3" gives -3.
    if (command.startsWith("goto"))
        editor.actionGoto(command.mid(4).toInt(), -1);
    else if (command == "next")
        editor.actionToNext();
    else if (command == "previous")
        editor.actionToPrevious();
    else if (command == "last")
        editor.actionToLast();
    else if (command == "first")
        editor.actionToFirst();
    else if (command == "date")
        QVERIFY(editor.actionGotoDate(QDate(2015, 3, 3)));
    else
        QVERIFY(!editor.actionGotoDate(QDate(2016, 1, 1)));
    QCoreApplication::processEvents();
    QCOMPARE(editor.currentRow(), expected);
    const QList<QVariant> sent = bus.values(WkEventsController::SetCurrentRow);
    if (posted == -2) {
        QVERIFY(sent.isEmpty());
    } else {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toInt(), posted);
    }
    // With no report, the caption says so, the text fields are disabled and the section tables
    // have no model.
    if (expected == -1) {
        QCOMPARE(editor.form.labelEntryInfo->text(), QString("<b>Kein Bericht ausgewählt.</b>"));
        QVERIFY(!editor.form.entrydataProgress->isEnabled());
        QVERIFY(!editor.form.entrydataEquipment->model());
    }
}

void TestReportEditor::navigationKeepsDocModified()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    // Runs with the flag first false and then true, opening the same document again on the same
    // editor. Navigation must neither set nor clear it.
    for (bool before : {false, true}) {
        doc_modified = before;
        editor.slotDocumentOpened(doc.get());
        editor.actionToNext();
        editor.actionToPrevious();
        QCOMPARE(doc_modified, before);
    }
}

// The mapper's submit only puts the field into the model. Moving on without a commit drops that
// model value; with actionAskForSubmit first, it reaches the database.
void TestReportEditor::unsubmittedEditLostWithoutCommit()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    editor.form.entrydataEnvWeather1->setText("Hagel");
    editor.dataMapper()->submit();
    QVERIFY(editor.hasPendingEdits());
    editor.actionToNext();
    // Row 0's model value is back to an empty string after moving to row 1.
    QCOMPARE(doc->modelEntryAll()->data(0, "env_weather1", Qt::EditRole).toString(), QString(""));

    editor.actionToFirst();
    editor.form.entrydataEnvWeather1->setText("Hagel");
    editor.dataMapper()->submit();
    // Returns true when the write succeeded. The database then holds "Hagel" for report 1 after
    // moving on.
    QVERIFY(editor.actionAskForSubmit());
    editor.actionToNext();
    QCOMPARE(raw("SELECT env_weather1 FROM entry WHERE id = 1").toString(), QString("Hagel"));
}

void TestReportEditor::numberSearch_data()
{
    // The number searched for and the row it must land on, or -1 where the search must fail.
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("row");
    QTest::newRow("draft suffix ignored") << "012" << 0;
    QTest::newRow("with letter") << "012a" << 1;
    // The match is case-sensitive: "012A" finds nothing although "012a" exists.
    QTest::newRow("upper-case letter") << "012A" << -1;
    QTest::newRow("no such number") << "013" << -1;
}

void TestReportEditor::numberSearch()
{
    QFETCH(QString, number);
    QFETCH(int, row);
    Document doc(*env, numbered({"012", "012a", "014"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // The search starts from row 2, so a failed search is visible as the row staying at 2. The
    // return value is true exactly when a row was found.
    editor.actionGoto(2, -1);
    QCOMPARE(editor.actionGotoNumber(number), row >= 0);
    QCOMPARE(editor.currentRow(), row >= 0 ? row : 2);
}

void TestReportEditor::gotoTab()
{
    Document doc(*env, numbered({"001", "002", "003"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // The second argument picks the tab: 3 shows tab index 2, and 8 leaves the current tab as it
    // is. Elsewhere -1 is passed to leave the tab alone.
    editor.actionGoto(2, 3);
    QCOMPARE(editor.currentRow(), 2);
    QCOMPARE(editor.form.tabWidget->currentIndex(), 2);
    editor.actionGoto(2, 8);
    QCOMPARE(editor.form.tabWidget->currentIndex(), 2);
}

// Finishing asks a question first. No leaves the report a draft; Yes locks it, keeps its number
// and disables the fields.
void TestReportEditor::finish()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());

    // The answer is queued before the click because the question is asked inside the click
    // handler.
    prompter.answer(QMessageBox::No);
    editor.on_pushButtonFinish_clicked();
    QCOMPARE(prompter.count(Prompter::Question), 1);
    QCOMPARE(raw("SELECT locked FROM entry WHERE id = 1").toInt(), 0);
    QVERIFY(editor.form.entrydataProgress->isEnabled());

    prompter.answer(QMessageBox::Yes);
    editor.on_pushButtonFinish_clicked();
    QCOMPARE(raw("SELECT locked FROM entry WHERE id = 1").toInt(), 1);
    QCOMPARE(raw("SELECT number FROM entry WHERE id = 1").toString(), QString("001"));
    QVERIFY(!editor.form.entrydataProgress->isEnabled());
    QVERIFY(!editor.form.entrydataInspectionDate->isEnabled());
    // Once locked, the caption no longer carries "(Entwurf)".
    QCOMPARE(editor.form.labelEntryInfo->text(), QString("<b>Baubericht 001 vom 01.03.15.</b>"));
}

void TestReportEditor::numberShownAsWritten_data()
{
    QTest::addColumn<QString>("number");
    // Numbers with characters that mean something in HTML; the last one is a whole image tag with
    // a large width.
    QTest::newRow("angle bracket") << "001<";
    QTest::newRow("ampersand") << "002&";
    QTest::newRow("picture tag") << "<img width=\"6000\" height=\"9\">";
}

void TestReportEditor::numberShownAsWritten()
{
    // A diary from another device may carry anything in a report's number: markup in it is text,
    // never swallows the rest of the caption and cannot stretch it.
    QFETCH(QString, number);
    // The same number appears in both lists, so the single report is also the locked one.
    Document doc(*env, numbered({number}, {number}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    QCoreApplication::processEvents();
    // The number is read back from the file rather than taken from the row. Parsing the label's
    // HTML must give it back as plain text, which only holds if the markup in it was escaped.
    const QString stored = raw("SELECT number FROM entry WHERE id = 1").toString();
    QTextDocument shown;
    shown.setHtml(editor.form.labelEntryInfo->text());
    QCOMPARE(shown.toPlainText(), "Baubericht " + stored + " vom 01.03.15.");
    // An unescaped image tag with width 6000 would stretch the label's size hint past 2000 pixels.
    QVERIFY2(editor.form.labelEntryInfo->minimumSizeHint().width() < 2000,
             qPrintable(QString::number(editor.form.labelEntryInfo->minimumSizeHint().width())));
}

// Arriving at a finished report locks its fields; the field that held the focus loses it then.
// Its time, stored with seconds as the mobile app writes it, must not be written back shortened.
void TestReportEditor::finishedReportUnchangedByFocusInField()
{
    // Report 002 is locked, and both reports get a time with seconds.
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        return numbered({"001", "002"}, {"002"})(f, db) &&
               QSqlQuery(db).exec("UPDATE entry SET env_time = '07:30:45'");
    });
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // Focus only reaches a widget in a shown, active window, and focus changes arrive as events,
    // so the window is shown first and the focus is polled with QTRY_VERIFY.
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.form.tabWidget->setCurrentIndex(0);
    editor.form.entrydataEnvTime->setFocus();
    QTRY_VERIFY(editor.form.entrydataEnvTime->hasFocus());
    // Row 1 is the locked report. Going there disables the time edit while it holds the focus.
    editor.actionGoto(1, -1);
    QVERIFY(!editor.form.entrydataEnvTime->isEnabled());
    // Neither pending edits nor a dirty model may result, and a commit afterwards still finds the
    // seconds in the file.
    QVERIFY(!editor.hasPendingEdits());
    QVERIFY(!doc->modelEntryAll()->isDirty());
    QVERIFY(editor.actionAskForSubmit());
    QCOMPARE(raw("SELECT env_time FROM entry WHERE id = 2").toString(), QString("07:30:45"));
}

void TestReportEditor::lockedReportRefusesCommands()
{
    // Report 001 is locked, and the editor opens on row 0, which is that report.
    Document doc(*env, numbered({"001", "002"}, {"001"}, 2));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    QCOMPARE(editor.currentRow(), 0);

    // On a locked report, finish and renumber show no dialog, so the log stays empty.
    editor.on_pushButtonFinish_clicked(); // a second finish is not asked
    QCOMPARE(prompter.log().size(), 0);
    editor.actionAlterNumber(); // no dialog, no change
    QCOMPARE(prompter.log().size(), 0);
    // Deleting is refused with one information message. Both reports stay, and the document is not
    // marked modified.
    editor.actionDelete();
    QCOMPARE(prompter.count(Prompter::Information), 1);
    QCOMPARE(prompter.log().last().text, QString("Sie können einen abgeschlossenen Bericht nicht löschen!"));
    QCOMPARE(raw("SELECT COUNT(*) FROM entry").toInt(), 2);
    QVERIFY(!doc_modified);

    // The deficiency photos stay closed, as the photo buttons are; the draft opens them.
    QList<int> photoWindows;
    // deficiencyPhotoWindow is a replaceable static, so a recorder takes its place. The original
    // is put back before the QCOMPARE below, since a failing comparison returns from the test and
    // would leave the recorder in place for later tests.
    const auto window = KQREntryWidget::deficiencyPhotoWindow;
    KQREntryWidget::deficiencyPhotoWindow = [&](QWidget *, KQRDocument *, int id) { photoWindows << id; };
    // Emitted on the locked report, the click opens nothing. After moving to the draft at row 1,
    // id 2 is opened, so only 2 is recorded.
    emit editor.form.entrydataDfcy->mouseClick4DeficienyImageDialog(0, 1, 1);
    editor.actionGoto(1, -1);
    emit editor.form.entrydataDfcy->mouseClick4DeficienyImageDialog(0, 2, 2);
    KQREntryWidget::deficiencyPhotoWindow = window;
    QCOMPARE(photoWindows, QList<int>{2});

    // Without a report, finish and renumber do nothing.
    editor.actionGoto(-1, -1);
    editor.on_pushButtonFinish_clicked();
    editor.actionAlterNumber();
    // The one message is still the refusal to delete. The counter in kqr keeps its value of 2.
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(raw("SELECT entrycounter FROM kqr").toInt(), 2);
}

void TestReportEditor::refusedWriteKeepsEdit()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    // KQRDocument::db is the connection the editor writes through. A TEMP trigger lives only on
    // that connection and aborts every UPDATE on entry with its own message.
    QSqlQuery q(KQRDocument::db);
    QVERIFY(q.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entry BEGIN SELECT RAISE(ABORT, "
                   "'Bericht gesperrt'); END"));

    editor.form.entrydataEnvWeather3->setText("Sturm");
    editor.dataMapper()->submit();
    // The refused commit returns false and shows one critical message that carries the database's
    // error text. The edit stays pending and the field keeps its text.
    QVERIFY(!editor.actionAskForSubmit());
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY2(prompter.hasText("Bericht gesperrt"), qPrintable(prompter.dump()));
    QVERIFY(editor.hasPendingEdits());
    QCOMPARE(editor.form.entrydataEnvWeather3->text(), QString("Sturm"));

    // A choice in the report list does not leave the report while its edits are refused.
    BusRecorder bus({WkEventsController::SetCurrentRow});
    // The choice is posted as an event, as the report list sends it, and delivered by
    // processEvents.
    QCoreApplication::postEvent(&editor, new WkEvent(WkEventsController::SelectReportRow, 1));
    QCoreApplication::processEvents();
    QCOMPARE(editor.currentRow(), 0);
    QCOMPARE(editor.form.entrydataEnvWeather3->text(), QString("Sturm"));
    // value(0) on an empty list gives an invalid QVariant, which converts to 0, so this passes
    // both when nothing was posted and when row 0 was posted again.
    QCOMPARE(bus.values(WkEventsController::SetCurrentRow).value(0).toInt(), 0);

    // With the trigger gone, the same pending edit commits and nothing stays pending.
    QVERIFY(q.exec("DROP TRIGGER refuse"));
    QVERIFY(editor.actionAskForSubmit());
    QCOMPARE(raw("SELECT env_weather3 FROM entry WHERE id = 1").toString(), QString("Sturm"));
    QVERIFY(!editor.hasPendingEdits());
}

void TestReportEditor::longStoredTextKeptWhenTyping_data()
{
    // Each row names a column of entry and the line edit bound to it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("widget");
    QTest::newRow("weather 1") << "env_weather1" << "entrydataEnvWeather1";
    QTest::newRow("weather 2") << "env_weather2" << "entrydataEnvWeather2";
    QTest::newRow("weather 3") << "env_weather3" << "entrydataEnvWeather3";
    QTest::newRow("temperature") << "env_temperature" << "entrydataEnvTemperature";
    QTest::newRow("humidity") << "env_humidity" << "entrydataEnvHumidity";
}

void TestReportEditor::longStoredTextKeptWhenTyping()
{
    QFETCH(QString, field);
    QFETCH(QString, widget);
    // A text from another program or an import, longer than a line edit holds by default.
    const QString stored = QStringLiteral("Sonnig, leichter Wind aus Südwest. ").repeated(1000);
    QVERIFY(stored.size() > 32767);
    Document doc(*env, [&](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"})(f, db))
            return false;
        QSqlQuery q(db);
        // A column name cannot be bound as a parameter, so it is put into the statement with
        // arg(); the text itself is bound.
        q.prepare(QStringLiteral("UPDATE entry SET %1 = :text").arg(field));
        q.bindValue(QStringLiteral(":text"), stored);
        return q.exec();
    });
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    auto *edit = editor.findChild<QLineEdit *>(widget);
    QVERIFY(edit);
    // The edit must hold all 35000 characters; if the default limit of 32767 applied, the text
    // would be cut.
    QCOMPARE(edit->text().size(), stored.size());
    // The last character replaced: the rest of the text stays.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_X);
    editor.dataMapper()->submit();
    QVERIFY(editor.actionAskForSubmit());
    // The file keeps the full length and every character but the last, which is now "x".
    QCOMPARE(raw(QStringLiteral("SELECT length(%1) FROM entry WHERE id = 1").arg(field)).toInt(),
             stored.size());
    QCOMPARE(raw(QStringLiteral("SELECT %1 FROM entry WHERE id = 1").arg(field)).toString(), stored.chopped(1) + "x");
}

// A choice in the report list commits the shown report's edits before changing report, so the
// temperature typed into report 1 reaches the file.
void TestReportEditor::reportListChoiceCommitsFirst()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    editor.form.entrydataEnvTemperature->setText("21");
    editor.dataMapper()->submit();
    QCoreApplication::postEvent(&editor, new WkEvent(WkEventsController::SelectReportRow, 1));
    QCoreApplication::processEvents();
    QCOMPARE(editor.currentRow(), 1);
    QCOMPARE(raw("SELECT env_temperature FROM entry WHERE id = 1").toString(), QString("21"));
}

// The list sorted by date: the commit before a change of report moves the edited report, and the
// report chosen with it; the editor shows the one chosen, not the one now at its former row.
void TestReportEditor::reportListChoiceFollowsItsReport()
{
    Document doc(*env, numbered({"001", "002", "003"}));
    QVERIFY(doc.get());
    KQRSqlTableModel *all = doc->modelEntryAll();
    // Sorted by date, newest first, the list opens with id 3 at row 0 and id 2 at row 1, which is
    // the row stored in chosen.
    all->setSort(all->fieldIndex("inspection_date"), Qt::DescendingOrder);
    QVERIFY(all->select());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    QCOMPARE(editor.currentEntryId(), 3);
    const int chosen = all->rowById(2);
    // With the earlier date, 003 sorts last once committed. Id 2 moves up to row 0 and row 1 then
    // holds id 1, so an editor that followed the row number would show report 1.
    editor.form.entrydataInspectionDate->setDate(QDate(2015, 2, 1)); // 003 goes to the end
    editor.dataMapper()->submit();
    QCoreApplication::postEvent(&editor, new WkEvent(WkEventsController::SelectReportRow, chosen));
    QCoreApplication::processEvents();
    QCOMPARE(raw("SELECT inspection_date FROM entry WHERE id = 3").toString(), QString("2015-02-01"));
    QCOMPARE(editor.currentEntryId(), 2);
}

// A section's table gets the report's rows when its tab is shown: it must then show the report
// shown now, with that report's lock state, and hold nothing of a report left behind.
void TestReportEditor::sectionsOnOtherTabsFollowTheReport()
{
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        // Report 002 is locked, and each report has exactly one concern.
        return numbered({"001", "002"}, {"002"})(f, db) &&
               f.insert("entry_concern", {{"entry_id", 1}, {"description", "Statik"}, {"pos", 1}}) > 0 &&
               f.insert("entry_concern", {{"entry_id", 2}, {"description", "Brandschutz"}, {"pos", 1}}) > 0;
    });
    QVERIFY(doc.get());
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRTableView *concerns = editor.form.entrydataConcern;
    KQRSqlTableModel *all = doc->modelEntryAll();
    // Gives the description only when the table holds exactly one row. A model mixing both
    // reports' rows, or holding none, gives an empty string.
    const auto shown = [&] {
        auto *model = qobject_cast<KQRSqlTableModel *>(concerns->model());
        return model && model->rowCount() == 1 ? model->data(0, "description", Qt::EditRole).toString()
                                               : QString();
    };
    // Tab 0 is shown, so the concern table is hidden while the report changes and only gets its
    // rows when showTabOf shows its tab.
    editor.form.tabWidget->setCurrentIndex(0);
    editor.actionGoto(all->rowById(1), -1);
    showTabOf(concerns);
    QCOMPARE(shown(), QString("Statik"));

    // Another report chosen while another tab is shown: the locked one.
    editor.form.tabWidget->setCurrentIndex(0);
    editor.actionGoto(all->rowById(2), -1);
    // Changing report while the table's tab is hidden takes its model away, so nothing of report 1
    // remains in it.
    QVERIFY(!concerns->model());
    QCoreApplication::processEvents();
    showTabOf(concerns);
    QCOMPARE(shown(), QString("Brandschutz"));
    auto *locked = qobject_cast<KQRSqlTableModel *>(concerns->model());
    // The lock reaches the model, the delegate and the add button alike.
    QVERIFY(!locked->editorsEnabled);
    QVERIFY(!qobject_cast<KQRItemDelegate *>(concerns->itemDelegate())->editorsEnabled);
    QVERIFY(!concerns->buttonAdd()->isEnabled());

    // And while its tab is shown: the draft can be edited again.
    editor.actionGoto(all->rowById(1), -1);
    // The tab is shown this time, so after processing events the table already holds the draft's
    // row and is editable again.
    QCoreApplication::processEvents();
    QCOMPARE(shown(), QString("Statik"));
    QVERIFY(qobject_cast<KQRSqlTableModel *>(concerns->model())->editorsEnabled);
    QVERIFY(concerns->buttonAdd()->isEnabled());

    // The deficiencies' columns keep their order however their table got its model.
    const auto deficiencyOrder = [&] {
        const QHeaderView *header = editor.form.entrydataDfcy->horizontalHeader();
        return qMakePair(header->visualIndex(6), header->visualIndex(7));
    };
    showTabOf(editor.form.entrydataDfcy);
    QCOMPARE(deficiencyOrder(), qMakePair(4, 5));
    editor.actionGoto(all->rowById(2), -1);
    QCOMPARE(deficiencyOrder(), qMakePair(4, 5));
}

void TestReportEditor::removedRowsTakeTheirDependentsWhenStored_data()
{
    // workforce picks the table whose row is deleted. dependents counts, in the file, the rows
    // that hang on the deleted one.
    QTest::addColumn<bool>("workforce");
    QTest::addColumn<QString>("dependents"); // what the file holds of them once the report is stored
    QTest::newRow("workforce row with time records")
        << true << "SELECT COUNT(*) FROM entry_time_recording WHERE workforce_id = 1";
    QTest::newRow("deficiency with photos")
        << false << "SELECT COUNT(*) FROM entry_photo WHERE relation_id = 1";
}

void TestReportEditor::removedRowsTakeTheirDependentsWhenStored()
{
    QFETCH(bool, workforce);
    QFETCH(QString, dependents);
    // Report 1 with workforce row 1 and its two time records, and deficiency 1 with two photos.
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"})(f, db))
            return false;
        // Workforce row id 1 gets two time records, and deficiency row 1 gets two photos.
        f.insert("entry_workforce", {{"entry_id", 1}, {"person_count", 2}, {"pos", 1}});
        for (int pos = 1; pos <= 2; ++pos)
            f.insert("entry_time_recording",
                     {{"entry_id", 1}, {"workforce_id", 1}, {"person_count", 1}, {"pos", pos}});
        f.insert("entry_progress",
                 {{"entry_id", 1}, {"type", 4}, {"description", "Riss"}, {"image_cnt", 2}, {"pos", 1}});
        for (int pos = 1; pos <= 2; ++pos)
            f.photo(1, 2, pos, QByteArray("jpeg"), 4, 3, "Riss", 0, 1);
        return f.ok();
    });
    QVERIFY(doc.get());
    // Both dependents exist before the deletion, so the later count of 0 shows that they went with
    // their row.
    QCOMPARE(raw(dependents).toInt(), 2);
    ScriptedPrompter prompter;
    KQREntryWidget editor;
    editor.slotDocumentOpened(doc.get());
    KQRTableView *view = workforce ? editor.form.entrydataWorkforce : editor.form.entrydataDfcy;
    showTabOf(view);
    // Row 0 is selected, the Yes for the deletion question is queued, and the delete button is
    // clicked; the commit then writes the change to the file.
    view->selectRow(0);
    prompter.answer(QMessageBox::Yes);
    view->buttonDelete()->click();
    QVERIFY(editor.actionAskForSubmit());

    // Printouts read the file: the row and what hangs on it are gone from it together.
    QCOMPARE(raw(workforce ? "SELECT COUNT(*) FROM entry_workforce" : "SELECT COUNT(*) FROM entry_progress")
                 .toInt(),
             0);
    QCOMPARE(raw(dependents).toInt(), 0);
    // For a deficiency, the two photos stay in the file with relation_id -1 instead of 1.
    if (!workforce)
        QCOMPARE(raw("SELECT COUNT(*) FROM entry_photo WHERE relation_id = -1").toInt(), 2);
}

// QTEST_MAIN supplies main(), which creates the application object and runs every test slot. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportEditor)
#include "tst_reporteditor.moc"
