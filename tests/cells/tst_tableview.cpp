/*
 * Drives KQRTableView against the fixture document's models and checks its behaviour: column width
 * rules, sorting, row deletion together with dependant rows, mouse and keyboard handling, saving
 * metrics through the event bus, editor locking, and the delegate's register index. KQRHeaderView
 * is also compared with Qt's own header. Each test gets a fresh Document and ScriptedPrompter from
 * init, and cleanup drops them again; the TestEnv lives for the whole run. BusListener subscribes
 * to one event type on the WkEventsController singleton for as long as it exists, so a test can
 * assert which bus events a view posted. Answers to confirmation questions are queued on the
 * prompter before the action that asks.
 */
#include "cellsfixture.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/tableview/kqrheaderview.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/scriptedprompter.h"
#include "printing/wkevent.h"
#include "printing/wkeventscontroller.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace CellsFixture;

// Counts the bus events of one type that reach it.
class BusListener : public QObject
{
public:
    // The subscription lasts exactly as long as the object. The constructor registers it with the
    // controller singleton, and the destructor removes it, so the controller is not left holding a
    // listener that has been destroyed.
    explicit BusListener(int type) { WkEventsController::instance()->append(this, type); }
    ~BusListener() override { WkEventsController::instance()->remove(this); }
    // Holds the payload of each received bus event in arrival order. Tests clear it to ignore
    // events that were posted before the step under test.
    QList<QVector<QVariant>> received;

protected:
    // Bus events arrive as custom events. Anything that is not a WkEvent is ignored, so only the
    // values of bus events are recorded.
    void customEvent(QEvent *event) override
    {
        if (auto *bus = dynamic_cast<WkEvent *>(event))
            received.append(bus->values);
    }
};

class TestTableView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void widthArithmetic_data();
    void widthArithmetic();
    void programmaticRowChangePostsNothing();
    void sortingKeepsTheRecord();
    void headerClickSorts();
    void deleteKeepsDependantsWithTheRow_data();
    void deleteKeepsDependantsWithTheRow();
    void deleteAnsweredNo();
    void rightClickReportsRowUnderMouse();
    void photoCountClicks();
    void dialogCellsOpenByReturn_data();
    void dialogCellsOpenByReturn();
    void rowsMoveByKeyboard_data();
    void rowsMoveByKeyboard();
    void metricsOnlyAfterPaint();
    void lockSwitchesDelegateAndModel();
    void registerIndexFromTab();
    void headerSizesAsMeasured();

private:
    // Created once in initTestCase and shared by every test in the run.
    std::unique_ptr<TestEnv> env;
    // Recreated in init for each test, so every test starts from the fixture's data and no
    // deletion or sort carries over.
    std::unique_ptr<Document> doc;
    // Recreated per test so that queued answers and the question log start empty.
    std::unique_ptr<ScriptedPrompter> prompter;
};

void TestTableView::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestTableView::init()
{
    doc = std::make_unique<Document>(*env);
    QVERIFY(doc->get());
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestTableView::cleanup()
{
    // Drops the prompter before the document, the reverse of the order init creates them in.
    prompter.reset();
    doc.reset();
}

void TestTableView::widthArithmetic_data()
{
    // The four columns: the pixel rule on column 3, the percent rule on column 4, the space left
    // for column 4 before the rules are applied, and the width expected for column 4.
    QTest::addColumn<int>("pixel");   // rule on column 3
    QTest::addColumn<int>("percent"); // rule on column 4
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("expected"); // width of column 4
    // Column 2 has no rule and takes the minimum section size; no column is narrower than its
    // title.
    QTest::newRow("half of what is left") << 100 << 50 << 600 << 300;
    // 9 percent of 745 is 67.05. The view is expected to drop the fraction, which gives 67.
    QTest::newRow("truncated") << 0 << 9 << 745 << 67;
    // A pixel rule of 2000 is wider than the whole view, so the rules leave nothing for the
    // percent column. The expected 0 is then raised to column 4's title width by the final
    // comparison.
    QTest::newRow("fixed wider than the view") << 2000 << 50 << 300 << 0;
}

// Works from the view's fixed parts back to its total width, so that exactly `remaining` pixels
// are left for the percent column. resizeColumns must then split that space as the data row
// predicts.
void TestTableView::widthArithmetic()
{
    QFETCH(int, pixel);
    QFETCH(int, percent);
    QFETCH(int, remaining);
    QFETCH(int, expected);
    KQRTableView view;
    view.setModel((*doc)->modelEntryEquipment(1));
    // Hides every column first, so that only columns 2 to 5 take part in the width arithmetic.
    view.setAllColumnsHidden();
    for (int column : {2, 3, 4, 5})
        view.setColumnHidden(column, false);
    view.setColumnWidth(3, KQRTableView::COLUMNWIDTH_PIXEL, pixel);
    view.setColumnWidth(4, KQRTableView::COLUMNWIDTH_PERCENT, percent);
    // A pixel rule of 0 is expected to leave column 5 at its title width, because no column is
    // narrower than its title.
    view.setColumnWidth(5, KQRTableView::COLUMNWIDTH_PIXEL, 0);
    // Column 2 has no rule, so it is expected at the larger of the header's minimum section size
    // and its own title width.
    const int minimum = qMax(view.horizontalHeader()->minimumSectionSize(), view.titleWidth(2));
    // Space the view spends outside the columns: the vertical scroll bar, the row header and a
    // 5-pixel margin. resizeColumns must take this sum off before it splits what is left.
    const int fixed = view.verticalScrollBar()->width() + view.verticalHeader()->sizeHint().width() + 5;
    // A pixel column is never narrower than its title, so the fixed column's width is the larger
    // of the rule and the title.
    const int third = qMax(pixel, view.titleWidth(3));
    // The view's width leaves exactly `remaining` for the percent column before the rules.
    view.resize(remaining + fixed + minimum + (pixel > 1000 ? 0 : third) + view.titleWidth(5), 300);
    // Called explicitly because the view is never shown here, so no resize event applies the
    // rules.
    view.resizeColumns();
    QCOMPARE(view.columnWidth(2), minimum);
    QCOMPARE(view.columnWidth(3), third);
    QCOMPARE(view.columnWidth(5), view.titleWidth(5));
    // The title width wins over the computed share. This covers the zero of the overflow row.
    QCOMPARE(view.columnWidth(4), qMax(expected, view.titleWidth(4)));
    // A second model drops the rules.
    view.setModel((*doc)->modelEntryEquipment(1));
    QVERIFY(view.columnWidthRules().isEmpty());
}

// set_current_row must move the cursor without posting CurrentRowChanged, while a user click posts
// exactly one such event. For a click on row 0, its first value is asserted as 0 and its second as
// 1.
void TestTableView::programmaticRowChangePostsNothing()
{
    BusListener listener(WkEventsController::CurrentRowChanged);
    KQRTableView view;
    view.setModel((*doc)->modelEntryEquipment(1));
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Flushes the events caused by showing the view, and the next line discards them, so only what
    // follows is counted.
    QCoreApplication::processEvents();
    listener.received.clear();
    view.set_current_row(1);
    // Delivers pending events. An event posted by set_current_row would be recorded here, and the
    // emptiness check would fail.
    QCoreApplication::processEvents();
    QCOMPARE(view.currentIndex().row(), 1);
    QVERIFY(listener.received.isEmpty());

    const QRect cell = view.visualRect(view.model()->index(0, 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    // QTRY_COMPARE runs the event loop until the listener has one entry or the timeout ends.
    QTRY_COMPARE(listener.received.size(), 1);
    QCOMPARE(listener.received.first().value(0).toInt(), 0);
    QCOMPARE(listener.received.first().value(1).toInt(), 1);
}

// Sorting must emit beforeSorting, keep the current record by its id rather than its row number,
// and post no row change. Sorting the company list must also leave its column name and order in
// the fixture globals sortColumnCompany2 and sortOrderCompany2.
void TestTableView::sortingKeepsTheRecord()
{
    BusListener listener(WkEventsController::CurrentRowChanged);
    KQRSqlTableModel *model = (*doc)->modelEntryEquipment(1);
    KQRTableView view;
    view.setModel(model);
    QSignalSpy before(&view, &KQRTableView::beforeSorting);
    // A column of -1 sorts nothing, and beforeSorting stays silent.
    view.sortByColumn(-1);
    QCOMPARE(before.count(), 0);

    view.set_current_row(model->rowById(1)); // Bagger
    const int column = model->fieldIndex(QStringLiteral("equipment"));
    // set_sort_order stores the order that sortByColumn then applies.
    view.set_sort_order(column, Qt::DescendingOrder);
    view.sortByColumn(column);
    QCOMPARE(before.count(), 1);
    QCOMPARE(model->data(0, QStringLiteral("equipment"), Qt::EditRole).toString(), QStringLiteral("Kran"));
    // In descending order Kran comes first, so the record with id 1 moves to row 1, and the cursor
    // follows it there.
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(model->data(view.currentIndex().row(), QStringLiteral("id"), Qt::EditRole).toInt(), 1);
    QCoreApplication::processEvents();
    // The cursor moved only because of the sort, so no CurrentRowChanged may reach the bus even
    // after pending events are delivered.
    QVERIFY(listener.received.isEmpty());

    // The company lists remember their sort for the company printout.
    KQRTableView companies;
    companies.setModel((*doc)->modelCompany2());
    const int company = (*doc)->modelCompany2()->fieldIndex(QStringLiteral("company"));
    companies.set_sort_order(company, Qt::AscendingOrder);
    companies.sortByColumn(company);
    QCOMPARE(sortColumnCompany2, QStringLiteral("company"));
    QCOMPARE(sortOrderCompany2, int(Qt::AscendingOrder));
}

// A real click on a header section must sort through the same path and emit beforeSorting on the
// way.
void TestTableView::headerClickSorts()
{
    KQRSqlTableModel *model = (*doc)->modelEntryEquipment(1);
    KQRTableView view;
    view.setModel(model);
    view.setSortingEnabled(true);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy before(&view, &KQRTableView::beforeSorting);
    const int column = model->fieldIndex(QStringLiteral("equipment"));
    QHeaderView *header = view.horizontalHeader();
    // 5 pixels inside the section's left edge, at half the header's height, so the click lands on
    // the equipment section and not on a boundary that would start a resize.
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // After two clicks the order depends on the header's starting indicator. The expected first
    // row is therefore read from sortIndicatorOrder and not fixed in the test.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(before.count() >= 1);
    const QString first = model->data(0, QStringLiteral("equipment"), Qt::EditRole).toString();
    QCOMPARE(first, header->sortIndicatorOrder() == Qt::DescendingOrder ? QStringLiteral("Kran")
                                                                        : QStringLiteral("Bagger"));
}

// Deleting only marks rows in the models. One data row checks that submitting all four models
// removes each row together with its dependants; the other checks that reverting brings all of
// them back.
void TestTableView::deleteKeepsDependantsWithTheRow_data()
{
    QTest::addColumn<bool>("submit");
    QTest::newRow("submitted together") << true;
    QTest::newRow("reverted together") << false;
}

void TestTableView::deleteKeepsDependantsWithTheRow()
{
    QFETCH(bool, submit);
    // Four models from the same document: deleting workforce row 1 must carry its time records
    // along, and deleting deficiency 5 must carry its photos and its entry_progress row, as the
    // final counts show.
    KQRSqlTableModel *workforce = (*doc)->modelEntryWorkforce(1);
    KQRSqlTableModel *records = (*doc)->modelEntryTimeRecording(1);
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    KQRSqlTableModel *photos = (*doc)->modelEntryPhoto2(1);

    KQRTableView workforceView;
    workforceView.setModel(workforce);
    workforceView.setCurrentIndex(workforce->index(workforce->rowById(1), 3));
    // Queued before the call, because slotButtonDeleteClicked asks through the prompter. The exact
    // question text is checked afterwards.
    prompter->answer(QMessageBox::Yes);
    QSignalSpy deleted(&workforceView, &KQRTableView::signalButtonDeleteClicked);
    workforceView.slotButtonDeleteClicked();
    QCOMPARE(deleted.count(), 1);
    QVERIFY(prompter->hasText(QStringLiteral("Soll der gewählte Eintrag tatsächlich entfernt werden?")));

    KQRTableView dfcyView;
    dfcyView.setModel(dfcy);
    dfcyView.setCurrentIndex(dfcy->index(dfcy->rowById(5), 3));
    prompter->answer(QMessageBox::Yes);
    dfcyView.slotButtonDeleteClicked();

    // Nothing reached the file yet: the row and its dependants wait for the same submit.
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording WHERE workforce_id = 1").toInt(), 2);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_workforce WHERE id = 1").toInt(), 1);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_photo WHERE relation_id = 5").toInt(), 2);
    // A fixture global. Deleting flags the document as modified even though nothing has been
    // written yet.
    QVERIFY(doc_modified);

    // Each dependant model is submitted or reverted before the model that holds the rows it points
    // to: time records before workforce, photos before deficiencies.
    for (KQRSqlTableModel *model : {records, workforce, photos, dfcy}) {
        if (submit)
            QVERIFY(model->submitAll());
        else
            model->revertAll();
    }
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording WHERE workforce_id = 1").toInt(), submit ? 0 : 2);
    // The records of workforce 2 must survive either way, which shows the delete reached only
    // workforce 1's dependants.
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_time_recording WHERE workforce_id = 2").toInt(), 1);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_workforce WHERE id = 1").toInt(), submit ? 0 : 1);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_photo WHERE relation_id = 5").toInt(), submit ? 0 : 2);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_progress WHERE id = 5").toInt(), submit ? 0 : 1);
}

// Covers the three ways a delete can go: no selection, a question answered No, and autodelete
// turned off.
void TestTableView::deleteAnsweredNo()
{
    KQRSqlTableModel *workforce = (*doc)->modelEntryWorkforce(1);
    KQRTableView view;
    view.setModel(workforce);
    QSignalSpy deleted(&view, &KQRTableView::signalButtonDeleteClicked);
    // No selection: the owner decides, nothing is asked.
    view.slotButtonDeleteClicked();
    QCOMPARE(deleted.count(), 1);
    // Without a selection the view asks nothing, so the prompter's log stays empty.
    QVERIFY(prompter->log().isEmpty());

    view.setCurrentIndex(workforce->index(0, 3));
    // Answering No must stop both the signal and any change, whether to the workforce row or to
    // its dependant time records.
    prompter->answer(QMessageBox::No);
    view.slotButtonDeleteClicked();
    QCOMPARE(deleted.count(), 1);
    QVERIFY(!workforce->isDirty());
    QVERIFY(!(*doc)->modelEntryTimeRecording(1)->isDirty());

    // With autodelete off the view only emits the signal and asks nothing, leaving the deletion to
    // its receiver. The one question counted across the test came from the No case.
    view.setFlagAutodelete(false);
    view.slotButtonDeleteClicked();
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(prompter->count(Prompter::Question), 1);
}

// A right click reports the index under the mouse through right_mouse_btn_signal and moves the
// cursor there. A right click below the last row emits nothing.
void TestTableView::rightClickReportsRowUnderMouse()
{
    KQRTableView view;
    view.setModel((*doc)->modelEntryEquipment(1));
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The cursor starts on row 0, so its move to row 1 can be observed.
    view.set_current_row(0);
    QSignalSpy right(&view, &KQRTableView::right_mouse_btn_signal);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {},
                      view.visualRect(view.model()->index(1, 3)).center());
    QCOMPARE(right.count(), 1);
    QCOMPARE(right.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(view.currentIndex().row(), 1);
    // Below the last row there is no row to act on.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(10, view.viewport()->height() - 5));
    QCOMPARE(right.count(), 1);
}

// A click on an image_cnt cell opens the photo dialog only for deficiencies. A delay table with
// the same column neither emits the signal nor takes the cursor.
void TestTableView::photoCountClicks()
{
    KQRTableView delays;
    delays.setModel((*doc)->modelEntryDelay(1));
    KQRTableView dfcy;
    dfcy.setModel((*doc)->modelEntryDfcy(1));
    for (KQRTableView *view : {&delays, &dfcy}) {
        view->resize(1200, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    QSignalSpy delayClicks(&delays, &KQRTableView::mouseClick4DeficienyImageDialog);
    // The column index is read from the delay model and reused for the deficiency view. Both
    // tables must therefore have image_cnt at the same position.
    const int column = (*doc)->modelEntryDelay(1)->fieldIndex(QStringLiteral("image_cnt"));
    QTest::mouseClick(delays.viewport(), Qt::LeftButton, {},
                      delays.visualRect(delays.model()->index(0, column)).center());
    // The delay table swallows the click entirely: not even the current index is set.
    QVERIFY(!delays.currentIndex().isValid());
    QCOMPARE(delayClicks.count(), 0);

    QSignalSpy dfcyClicks(&dfcy, &KQRTableView::mouseClick4DeficienyImageDialog);
    const int fleck = (*doc)->modelEntryDfcy(1)->rowById(5);
    QTest::mouseClick(dfcy.viewport(), Qt::LeftButton, {},
                      dfcy.visualRect(dfcy.model()->index(fleck, column)).center());
    QCOMPARE(dfcyClicks.count(), 1);
    // The signal's arguments are the view row of the deficiency, its id 5, and a third value
    // asserted as 1.
    QCOMPARE(dfcyClicks.first().at(0).toInt(), fleck);
    QCOMPARE(dfcyClicks.first().at(1).toInt(), 5);
    QCOMPARE(dfcyClicks.first().at(2).toInt(), 1);
}

void TestTableView::dialogCellsOpenByReturn_data()
{
    // Cells filled through a dialog: the working times of a workforce row, the photos of a
    // deficiency. Without a mouse, Return is the way there.
    QTest::addColumn<bool>("workforce");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("opens");
    QTest::newRow("person count") << true << "person_count" << int(Qt::Key_Return) << true;
    QTest::newRow("man-hours, keypad Enter") << true << "man_hours" << int(Qt::Key_Enter) << true;
    QTest::newRow("comment") << true << "comment" << int(Qt::Key_Return) << false;
    // Space is no opening key. Only Return and keypad Enter open the dialog.
    QTest::newRow("person count, Space") << true << "person_count" << int(Qt::Key_Space) << false;
    // For a deficiency, only the photo count cell opens a dialog. Its description does not.
    QTest::newRow("deficiency photos") << false << "image_cnt" << int(Qt::Key_Return) << true;
    QTest::newRow("deficiency text") << false << "description" << int(Qt::Key_Return) << false;
}

// A row with `opens` set expects exactly one signal of its table's kind, carrying the row, the
// record id and 1. The other table's signal must never fire.
void TestTableView::dialogCellsOpenByReturn()
{
    QFETCH(bool, workforce);
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(bool, opens);
    KQRSqlTableModel *model = workforce ? (*doc)->modelEntryWorkforce(1) : (*doc)->modelEntryDfcy(1);
    KQRTableView view;
    view.setModel(model);
    // As the report editor has them for a report that can be edited.
    view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view.resize(1200, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy times(&view, &KQRTableView::mouseClick4TimeRecording);
    QSignalSpy photos(&view, &KQRTableView::mouseClick4DeficienyImageDialog);
    // Workforce 2 and deficiency 5 are the fixture rows used throughout, so the expected signal
    // carries their ids.
    const int row = workforce ? model->rowById(2) : model->rowById(5);
    view.setFocus();
    view.setCurrentIndex(model->index(row, model->fieldIndex(field)));
    // Keypad Enter is sent with KeypadModifier, as a keyboard sends it. The other keys carry no
    // modifier.
    QTest::keyClick(&view, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QSignalSpy &opened = workforce ? times : photos;
    QCOMPARE(opened.count(), opens ? 1 : 0);
    // The count over both spies equals the expected one, which proves the other dialog stayed
    // shut.
    QCOMPARE(times.count() + photos.count(), opened.count());
    if (opens)
        QCOMPARE(opened.first(), (QVariantList{row, workforce ? 2 : 5, 1}));
}

void TestTableView::rowsMoveByKeyboard_data()
{
    // Rows are reordered by dragging them; Ctrl+Shift+Up/Down moves the current row (the
    // selected block of photos) one place as that drop would.
    QTest::addColumn<bool>("photos");
    QTest::addColumn<QList<int>>("selected"); // ids, the first one current
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<QList<int>>("order"); // ids by position afterwards
    // Ctrl+Shift is the move chord. Ctrl alone must only move the cursor.
    const int moveKeys = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("up") << false << QList<int>{2} << int(Qt::Key_Up) << moveKeys << true << QList<int>{2, 1};
    QTest::newRow("down") << false << QList<int>{1} << int(Qt::Key_Down) << moveKeys << true
                          << QList<int>{2, 1};
    // At either edge the move has nowhere to go, and the order stays as it was.
    QTest::newRow("first row up") << false << QList<int>{1} << int(Qt::Key_Up) << moveKeys << true
                                  << QList<int>{1, 2};
    QTest::newRow("last row down") << false << QList<int>{2} << int(Qt::Key_Down) << moveKeys << true
                                   << QList<int>{1, 2};
    QTest::newRow("Ctrl alone moves the cursor only")
        << false << QList<int>{2} << int(Qt::Key_Up) << int(Qt::ControlModifier) << true << QList<int>{1, 2};
    // Without dragging enabled the chord does nothing, since a keyboard move mirrors a drop.
    QTest::newRow("no dragging, no moving")
        << false << QList<int>{2} << int(Qt::Key_Up) << moveKeys << false << QList<int>{1, 2};
    // Photos 2 and 3 are selected and move up as a block past photo 1, giving the order 2, 3, 1.
    QTest::newRow("photo block up") << true << QList<int>{2, 3} << int(Qt::Key_Up) << moveKeys << true
                                    << QList<int>{2, 3, 1};
    // Photo 1 moves down and swaps with photo 2, while photo 3 stays last.
    QTest::newRow("photo down") << true << QList<int>{1} << int(Qt::Key_Down) << moveKeys << true
                                << QList<int>{2, 1, 3};
}

// The order is read from the database by pos right after the key press, so a move must reach the
// file and not just the model.
void TestTableView::rowsMoveByKeyboard()
{
    QFETCH(bool, photos);
    QFETCH(QList<int>, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, dragging);
    QFETCH(QList<int>, order);
    KQRSqlTableModel *model = photos ? (*doc)->modelEntryPhoto(1, 2) : (*doc)->modelEntryEquipment(1);
    model->fetch_all();
    KQRTableView view;
    view.setModel(model);
    view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view.setDragEnabled(dragging);
    view.setAcceptDrops(dragging);
    // Extended selection lets the photo rows form a block. Equipment moves a single row.
    view.setSelectionMode(photos ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(1200, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    const int column = model->fieldIndex(photos ? QStringLiteral("caption") : QStringLiteral("equipment"));
    view.setCurrentIndex(model->index(model->rowById(selected.first()), column));
    for (int id : selected)
        view.selectionModel()->select(model->index(model->rowById(id), column),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The move must not leave an editor open on the current cell, which the AnyKeyPressed trigger
    // could otherwise cause.
    QVERIFY(!view.indexWidget(view.currentIndex()));

    // Stored so: read back from the file.
    QSqlQuery query(QStringLiteral("SELECT id FROM %1 WHERE entry_id = 1 %2 ORDER BY pos")
                        .arg(model->tableName(), photos ? QStringLiteral("AND type = 2") : QString()),
                    *KQRDocument::database());
    QList<int> stored;
    while (query.next())
        stored << query.value(0).toInt();
    QCOMPARE(stored, order);
    // The moved row stays the one to work on.
    if (!photos)
        QCOMPARE(model->data(view.currentIndex().row(), QStringLiteral("id"), Qt::EditRole).toInt(),
                 key == Qt::Key_Up && modifiers == int(Qt::ControlModifier) ? 1 : selected.first());
}

// SaveMetrics and RestoreMetrics with key 7 take effect only once the view has painted. Before
// that, a restore leaves the width at 50. After painting, the restore brings back width 123 and
// row height 40.
void TestTableView::metricsOnlyAfterPaint()
{
    KQRTableView view;
    view.setModel((*doc)->modelEntryEquipment(1));
    view.resize(600, 300);
    WkEventsController *bus = WkEventsController::instance();
    // Qualified because KQRTableView's three-argument setColumnWidth hides the base class's
    // two-argument one.
    view.QTableView::setColumnWidth(2, 123);
    bus->send_event(WkEventsController::SaveMetrics, 7);
    QCoreApplication::processEvents();
    view.QTableView::setColumnWidth(2, 50);
    bus->send_event(WkEventsController::RestoreMetrics, 7);
    QCoreApplication::processEvents();
    QCOMPARE(view.columnWidth(2), 50);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // QTRY_VERIFY waits until a paint event has set painted.
    QTRY_VERIFY(view.painted());
    view.QTableView::setColumnWidth(2, 123);
    view.setRowHeight(1, 40);
    bus->send_event(WkEventsController::SaveMetrics, 7);
    QCoreApplication::processEvents();
    view.QTableView::setColumnWidth(2, 50);
    view.setRowHeight(1, 20);
    bus->send_event(WkEventsController::RestoreMetrics, 7);
    QCoreApplication::processEvents();
    QCOMPARE(view.columnWidth(2), 123);
    QCOMPARE(view.rowHeight(1), 40);
}

// DisableEditors with false turns editing off in the delegate, the model and the add and delete
// buttons. With true it turns editing back on.
void TestTableView::lockSwitchesDelegateAndModel()
{
    KQRSqlTableModel *model = (*doc)->modelEntryEquipment(1);
    KQRTableView view;
    view.setModel(model);
    // The view installs its own delegate type. The null check guards the dereferences that follow.
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    QVERIFY(delegate);
    QVERIFY(model->editorsEnabled);
    WkEventsController::instance()->send_event(WkEventsController::DisableEditors, false);
    QCoreApplication::processEvents();
    QVERIFY(!delegate->editorsEnabled);
    QVERIFY(!model->editorsEnabled);
    QVERIFY(!view.buttonAdd()->isEnabled());
    QVERIFY(!view.buttonDelete()->isEnabled());
    WkEventsController::instance()->send_event(WkEventsController::DisableEditors, true);
    QCoreApplication::processEvents();
    QVERIFY(delegate->editorsEnabled);
    QVERIFY(model->editorsEnabled);
    QVERIFY(view.buttonAdd()->isEnabled());
    // No enlarged view is set in this library: its button stays off.
    QVERIFY(!view.buttonBigview()->isEnabled());
}

// The delegate's register index depends on where the view sits. In the third tab, index 2, the
// equipment view reports 2, while a time recording view in the same tab reports 1, so the model
// matters too. A view in no tab reports 0.
void TestTableView::registerIndexFromTab()
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("a"));
    tabs.addTab(new QWidget, QStringLiteral("b"));
    auto *page = new QWidget;
    tabs.addTab(page, QStringLiteral("c"));
    // The views sit one widget below the tab page, so the lookup must climb past a parent that is
    // not the page.
    auto *inner = new QWidget(page);
    auto *view = new KQRTableView(inner);
    view->setModel((*doc)->modelEntryEquipment(1));
    QCOMPARE(qobject_cast<KQRItemDelegate *>(view->itemDelegate())->registerIndex(), 2);
    auto *records = new KQRTableView(inner);
    records->setModel((*doc)->modelEntryTimeRecording(1));
    QCOMPARE(qobject_cast<KQRItemDelegate *>(records->itemDelegate())->registerIndex(), 1);
    KQRTableView alone;
    alone.setModel((*doc)->modelEntryEquipment(1));
    QCOMPARE(qobject_cast<KQRItemDelegate *>(alone.itemDelegate())->registerIndex(), 0);
}

// The header remembers what it measured; its sizes must stay those Qt's own header measures,
// through new models with other titles, a sort arrow and a new font.
void TestTableView::headerSizesAsMeasured()
{
    // Builds a model with the given header labels and row count. The caller owns it, which the
    // unique_ptrs below take care of.
    const auto model = [](const QStringList &titles, int rows) {
        auto *m = new QStandardItemModel(rows, titles.size());
        m->setHorizontalHeaderLabels(titles);
        return m;
    };
    // The editor's tables measure through it.
    QVERIFY(qobject_cast<KQRHeaderView *>(KQRTableView().horizontalHeader()));
    QVERIFY(qobject_cast<KQRHeaderView *>(KQRTableView().verticalHeader()));
    // ours gets KQRHeaderView for both headers, while plain keeps Qt's own. After each step,
    // `same` compares the count and sizeHint of each pair.
    QTableView ours;
    ours.setHorizontalHeader(new KQRHeaderView(Qt::Horizontal, &ours));
    ours.setVerticalHeader(new KQRHeaderView(Qt::Vertical, &ours));
    QTableView plain;
    // QVERIFY2 and QCOMPARE return only from this lambda on failure. The failure is still
    // recorded, and the message names the step that broke.
    const auto same = [&](const char *step) {
        const QList<QPair<QHeaderView *, QHeaderView *>> headers{
            {ours.horizontalHeader(), plain.horizontalHeader()},
            {ours.verticalHeader(), plain.verticalHeader()}};
        for (const auto &pair : headers) {
            // A header without sections would match Qt's trivially, so each one must have some.
            QVERIFY2(pair.first->count() > 0, step);
            QCOMPARE(pair.first->count(), pair.second->count());
            QVERIFY2(pair.first->sizeHint() == pair.second->sizeHint(),
                     qPrintable(QStringLiteral("%1: %2x%3, Qt's %4x%5")
                                    .arg(QLatin1String(step))
                                    .arg(pair.first->sizeHint().width())
                                    .arg(pair.first->sizeHint().height())
                                    .arg(pair.second->sizeHint().width())
                                    .arg(pair.second->sizeHint().height())));
        }
    };
    // The empty third title checks how a blank label is measured.
    const QStringList shortTitles{QStringLiteral("Nr"), QStringLiteral("Firma"), QString()};
    const QStringList longTitles{QStringLiteral("Nr"), QStringLiteral("Firma und Gewerk, ausführend"),
                                 QStringLiteral("Arbeitskräfte")};
    // Each table gets its own model with the same content. setModel does not take ownership, so
    // the unique_ptrs delete the models after the views are done with them.
    std::unique_ptr<QStandardItemModel> a1(model(shortTitles, 3)), b1(model(shortTitles, 3));
    ours.setModel(a1.get());
    plain.setModel(b1.get());
    same("first model");
    // The next report's model: same titles but one, more rows.
    std::unique_ptr<QStandardItemModel> a2(model(longTitles, 120)), b2(model(longTitles, 120));
    ours.setModel(a2.get());
    plain.setModel(b2.get());
    same("other titles");
    for (QTableView *view : {static_cast<QTableView *>(&ours), &plain})
        view->horizontalHeader()->setSortIndicatorShown(true);
    same("sort arrow");
    // Taken before the font change, to prove that the larger font is measured again and not served
    // from an earlier measurement.
    const int before = ours.horizontalHeader()->sizeHint().height();
    QFont big = ours.font();
    // 2.5 times the point size is enough to make the header clearly taller.
    big.setPointSizeF(big.pointSizeF() * 2.5);
    for (QTableView *view : {static_cast<QTableView *>(&ours), &plain}) {
        view->horizontalHeader()->setFont(big);
        view->verticalHeader()->setFont(big);
    }
    same("larger font");
    QVERIFY(ours.horizontalHeader()->sizeHint().height() > before);
}

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
