// The report list and the report calendar beside the report editor.
#include "../reporteditor/editorfixture.h"

#include "editor/inputs/advancedcalendar.h"
#include "editor/list/kqrentrydatewidget.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/piemenu/kqrpiemenu.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/clock.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QToolButton>

using namespace EditorFixture;

// The list, the editor and the calendar wired as the main window wires them.
struct Trio {
    // Only the list's dateSelected is connected here, so the calendar hears about reports from the
    // list alone. The tests still expect the editor to follow list clicks and the list to follow
    // the editor, so that link runs outside Trio.
    KQREntryWidget editor;
    KQREntryListWidget list;
    KQREntryDateWidget calendar;
    explicit Trio(KQRDocument *doc)
    {
        // The calendar takes a date arriving through slot_dateSelected as accepted, so after a
        // click it both selects that day and remembers it as lastAcceptedDate().
        QObject::connect(&list, &KQREntryListWidget::dateSelected, &calendar,
                         &KQREntryDateWidget::slot_dateSelected);
        editor.slotDocumentOpened(doc);
        // The list's model, read by number() and rowOf(), exists only after this call.
        list.slotDocumentOpened(doc);
        // The size must leave every row of these small fixtures visible, because click() aims at
        // visualRect() and a row scrolled out of view would get an empty rectangle.
        list.resize(300, 400);
        list.show();
        // The click and grab checks below need the list painted, so the constructor waits until
        // the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCoreApplication::processEvents();
    }
    KQRTableView *view() const { return list.tableView(); }
    // The display text of the number column carries the draft suffix, for example "010 (Entwurf)",
    // while a finished report shows only its number.
    QString number(int row) const { return list.getModelAll()->data(row, "number").toString(); }
    // Matches the bare number or the number followed by a space, so "1" finds "1 (Entwurf)" but
    // not "10 (Entwurf)". It returns -1 when no row matches.
    int rowOf(const QString &number) const
    {
        for (int row = 0; row < list.getModelAll()->rowCount(); ++row)
            if (this->number(row).startsWith(number + " ") || this->number(row) == number)
                return row;
        return -1;
    }
    void click(int row)
    {
        const QModelIndex index = list.getModelAll()->index(row, "number");
        // Clicks the centre of the row's number cell, in viewport coordinates, with no modifiers.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(index).center());
        QCoreApplication::processEvents();
        // A second pass delivers events that were posted while the first pass handled the click.
        QCoreApplication::processEvents();
    }
};

class TestListCal : public QObject
{
    Q_OBJECT

private slots:
    // Built once for all test functions. Every Document below is made from it.
    void initTestCase() { env = germanEnvironment(); }
    // A flag shared with the fixture. It is reset before each test so that a check on it sees only
    // what that test changed.
    void init() { doc_modified = false; }
    void listShowsReportsHighestFirst();
    void clickAndArrowsShowTheReport();
    void reportWithoutDateLeavesTheCalendar();
    void lockStateFollowsOnlyTheList();
    void pieMenuActsOnceOnTheClickedRow();
    void pieMenuByKeyboard();
    void calendarReturnsToLastAcceptedDate();
    void emptyDocumentAndReopen();
    void sortKeepsEditsTheFileRefused();
    void calendarByKeyboard();

private:
    std::unique_ptr<TestEnv> env;
};

void TestListCal::listShowsReportsHighestFirst()
{
    // Three reports with "002" finished. The checks below show that the list orders them by
    // number, highest first, whatever order they were stored in.
    Document doc(*env, numbered({"001", "002", "010"}, {"002"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    QCOMPARE(t.list.getModelAll()->rowCount(), 3);
    QCOMPARE(t.number(0), QString("010 (Entwurf)"));
    QCOMPARE(t.number(1), QString("002"));
    QCOMPARE(t.number(2), QString("001 (Entwurf)"));
    // Counts the columns the view leaves visible. Of all the model's fields, only number and
    // inspection date may show.
    int shown = 0;
    for (int c = 0; c < t.list.getModelAll()->columnCount(); ++c)
        shown += t.view()->isColumnHidden(c) ? 0 : 1;
    QCOMPARE(shown, 2);
    QVERIFY(!t.view()->isColumnHidden(t.list.getModelAll()->fieldIndex("number")));
    QVERIFY(!t.view()->isColumnHidden(t.list.getModelAll()->fieldIndex("inspection_date")));
    QCOMPARE(t.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Finished reports are drawn grey, drafts on the view's own background.
    t.view()->clearSelection();
    t.view()->setCurrentIndex(QModelIndex());
    const QImage shot = t.view()->viewport()->grab().toImage();
    // Samples each cell of the row near its left and right edges, two pixels below its top. It
    // returns 0 as a mismatch marker if either cell is not one colour, and otherwise returns the
    // date cell's colour.
    const auto background = [&](int row) {
        for (const char *field : {"number", "inspection_date"}) {
            const QRect cell = t.view()->visualRect(t.list.getModelAll()->index(row, field));
            const QRgb left = shot.pixel(cell.left() + 1, cell.top() + 2);
            if (left != shot.pixel(cell.right() - 1, cell.top() + 2))
                return QRgb(0); // not one colour across the cell
            if (field == QByteArray("inspection_date"))
                return left;
        }
        return QRgb(0);
    };
    const QRgb grey = t.view()->palette().color(QPalette::Midlight).rgb();
    const QRgb base = t.view()->palette().color(QPalette::Base).rgb();
    // If the palette gave the same colour for both roles, the three comparisons below could not
    // tell finished reports from drafts.
    QVERIFY(grey != base);
    // Row 1 is "002", the finished report.
    QCOMPARE(background(1), grey);
    QCOMPARE(background(0), base);
    QCOMPARE(background(2), base);
}

void TestListCal::clickAndArrowsShowTheReport()
{
    Document doc(*env, numbered({"1", "2", "3"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    // Records only these two event kinds from the bus.
    BusRecorder bus({WkEventsController::SaveMetrics, WkEventsController::SelectReportRow});
    t.view()->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    // Anything posted while the current index was cleared is dropped, so only the click's events
    // are checked.
    bus.events.clear();

    // The first click into a list without a current row shows that report.
    const int row2 = t.rowOf("2");
    t.click(row2);
    QCOMPARE(t.editor.currentRow(), row2);
    // Reports are dated from 2015-03-01 by id, so report 2 falls on 2015-03-02.
    QCOMPARE(t.calendar.calendar()->selectedDate(), QDate(2015, 3, 2));
    // QList::value(0) gives an empty QVariant when nothing was recorded, so this passes both for a
    // first payload of 0 and for no SaveMetrics event at all.
    QCOMPARE(bus.values(WkEventsController::SaveMetrics).value(0).toInt(), 0);

    // Arrow keys walk the list; the calendar follows.
    QTest::keyClick(t.view(), Qt::Key_Down);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The list runs 3, 2, 1, so the row below report 2 is report 1, dated 2015-03-01.
    QCOMPARE(t.editor.currentRow(), row2 + 1);
    QCOMPARE(t.number(t.editor.currentRow()), QString("1 (Entwurf)"));
    QCOMPARE(t.calendar.lastAcceptedDate(), QDate(2015, 3, 1));

    // Choosing the current row again posts nothing.
    bus.events.clear();
    t.click(row2 + 1);
    // The click lands on the row the editor already shows, so no row selection event may follow.
    QVERIFY(bus.values(WkEventsController::SelectReportRow).isEmpty());
}

void TestListCal::reportWithoutDateLeavesTheCalendar()
{
    // Files from elsewhere may hold an empty or garbled date; the calendar keeps its day.
    Document doc(*env, [](ReportFixture &f, QSqlDatabase db) {
        // Report 2 gets an empty date, report 3 a word, and report 4 the nonexistent 30 February.
        // Report 1 keeps its valid date.
        return numbered({"1", "2", "3", "4"})(f, db) &&
               QSqlQuery(db).exec("UPDATE entry SET inspection_date = CASE id WHEN 2 THEN '' "
                                  "WHEN 3 THEN 'gestern' WHEN 4 THEN '2015-02-30' ELSE inspection_date END");
    });
    QVERIFY(doc.get());
    Trio t(doc.get());
    // Records every date the list hands on to the calendar.
    QSignalSpy dates(&t.list, &KQREntryListWidget::dateSelected);
    t.view()->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();

    // The first click into a list without a current row, a click, and an arrow key.
    t.click(t.rowOf("2"));
    QCOMPARE(t.editor.currentRow(), t.rowOf("2"));
    t.click(t.rowOf("4"));
    // The list runs 4, 3, 2, 1, so Down from report 4 reaches report 3.
    QTest::keyClick(t.view(), Qt::Key_Down);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(t.editor.currentRow(), t.rowOf("3"));
    // On failure the message shows the first date that got through.
    QVERIFY2(dates.isEmpty(), qPrintable(dates.value(0).value(0).toDate().toString(Qt::ISODate)));

    // A good date still reaches the calendar.
    t.click(t.rowOf("1"));
    QCOMPARE(dates.count(), 1);
    QCOMPARE(dates.at(0).at(0).toDate(), QDate(2015, 3, 1));
}

void TestListCal::lockStateFollowsOnlyTheList()
{
    Document doc(*env, numbered({"1", "2", "3"}, {"2"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    QSignalSpy locked(&t.list, &KQREntryListWidget::rowChangedToLockedEntry);
    QSignalSpy unlocked(&t.list, &KQREntryListWidget::rowChangedToUnlockedEntry);
    const int lockedRow = t.rowOf("2");

    // Another table's row change names another view and leaves the list alone.
    KQRTableView other;
    // The event names a view that is not the list's view. The list must ignore it even though the
    // row number is the finished report's row.
    WkEventsController::instance()->send_event(WkEventsController::CurrentRowChanged, lockedRow, 0,
                                               QVariant::fromValue<QObject *>(&other));
    QCoreApplication::processEvents();
    QCOMPARE(locked.count() + unlocked.count(), 0);

    t.click(lockedRow);
    // At least one signal, because a single click may report the row change more than once.
    QVERIFY(locked.count() >= 1);
    QCOMPARE(unlocked.count(), 0);
    t.click(t.rowOf("3"));
    QVERIFY(unlocked.count() >= 1);
    // The editor moving on its own reaches the list too.
    locked.clear();
    // Moves the editor without touching the list. The lock signal shows the move reached the list
    // anyway.
    t.editor.actionGotoNumber("2");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(locked.count() >= 1);
}

void TestListCal::pieMenuActsOnceOnTheClickedRow()
{
    Document doc(*env, numbered({"1", "2", "3"}, {"2"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    KQRPieMenu *pie = t.list.pieMenu();
    // Items run in the order of signalsOfItems below: renumber, print, PDF, copy, delete, mail.
    QCOMPARE(pie->count(), 6);
    struct Case {
        const char *number;
        bool numberAndDelete;
    };
    for (const Case &c : {Case{"2", false}, Case{"3", true}}) {
        const int row = t.rowOf(c.number);
        t.list.display_piemenu_at(t.list.getModelAll()->index(row, "number"), QPoint(200, 200));
        QVERIFY(pie->isVisible());
        for (int item = 0; item < 6; ++item) {
            // On the finished report "2", items 0 and 4 (renumber and delete) are disabled. On the
            // draft "3", all six are enabled.
            const bool expected = (item == 0 || item == 4) ? c.numberAndDelete : true;
            QCOMPARE(pie->isItemEnabled(item), expected);
            // Every item needs a non-empty accessible name.
            QVERIFY(!pie->item(item)->accessibleName().isEmpty());
        }
        pie->hide();
    }

    // Each item emits once with the right-clicked row, even when another row is shown.
    using Signal = void (KQREntryListWidget::*)(int);
    const QList<Signal> signalsOfItems = {
        &KQREntryListWidget::doEntryAllAlterNumber, &KQREntryListWidget::doEntryAllPrint,
        &KQREntryListWidget::doEntryAllPdf,         &KQREntryListWidget::doEntryAllCopy,
        &KQREntryListWidget::doEntryAllDelete,      &KQREntryListWidget::doEntryAllMail};
    // Report 1 becomes the shown report, so each emitted row must come from the right click and
    // not from the editor.
    t.click(t.rowOf("1"));
    const int row = t.rowOf("3");
    for (int item = 0; item < 6; ++item) {
        QSignalSpy spy(&t.list, signalsOfItems[item]);
        t.list.display_piemenu_at(t.list.getModelAll()->index(row, "number"), QPoint(200, 200));
        pie->item(item)->click();
        QVERIFY(!pie->isVisible());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), row);
        // A second activation without a new right click does nothing.
        pie->item(item)->click();
        QCOMPARE(spy.count(), 1);
    }

    // Items the program cannot run stay disabled whatever the report.
    t.list.setItemAvailable(KQREntryListWidget::ItemMail, false);
    t.list.display_piemenu_at(t.list.getModelAll()->index(row, "number"), QPoint(200, 200));
    QVERIFY(!pie->isItemEnabled(KQREntryListWidget::ItemMail));
    pie->hide();
}

void TestListCal::pieMenuByKeyboard()
{
    // The list runs 2, 1. Report "2" is finished, so renumber (item 0) and delete (item 4) are
    // disabled.
    Document doc(*env, numbered({"1", "2"}, {"2"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    QSignalSpy print(&t.list, &KQREntryListWidget::doEntryAllPrint);
    QSignalSpy remove(&t.list, &KQREntryListWidget::doEntryAllDelete);
    KQRPieMenu *pie = t.list.pieMenu();
    // On a locked report the focus skips the disabled items.
    t.list.display_piemenu_at(t.list.getModelAll()->index(t.rowOf("2"), "number"), QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(pie));
    // Item 0 is disabled, so initial focus lands on item 1, print.
    QCOMPARE(pie->focusWidget(), pie->item(1));
    QTest::keyClick(pie, Qt::Key_Left);
    // Moving left from item 1 skips the disabled item 0 and wraps round to item 5.
    QCOMPARE(pie->focusWidget(), pie->item(5));
    QTest::keyClick(pie, Qt::Key_Right);
    // Right from item 5 again skips item 0 and lands on print, which Return triggers.
    QTest::keyClick(pie, Qt::Key_Return);
    QCOMPARE(print.count(), 1);
    QCOMPARE(remove.count(), 0);
    QVERIFY(!pie->isVisible());
    // Row 0 is report 2 again. This time Escape only closes the menu, and no further signal is
    // checked.
    t.list.display_piemenu_at(t.list.getModelAll()->index(0, "number"), QPoint(200, 200));
    QTest::keyClick(pie, Qt::Key_Escape);
    QVERIFY(!pie->isVisible());

    // The menu key opens it on the current row.
    QSignalSpy number(&t.list, &KQREntryListWidget::doEntryAllAlterNumber);
    t.click(t.rowOf("1"));
    // A keyboard context menu event carries no useful position, so the menu must take the view's
    // current row.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint());
    QApplication::sendEvent(t.view(), &menuKey);
    QVERIFY(pie->isVisible());
    QVERIFY(pie->isItemEnabled(KQREntryListWidget::ItemAlterNumber));
    // The first enabled item has focus, and on the draft report 1 that is renumber.
    QTest::keyClick(pie, Qt::Key_Return);
    QCOMPARE(number.count(), 1);
    QCOMPARE(number.at(0).at(0).toInt(), t.rowOf("1"));
}

void TestListCal::calendarReturnsToLastAcceptedDate()
{
    KQREntryDateWidget w;
    AdvancedCalendar *cal = w.calendar();
    const QDate today = Clock::today();
    QList<QDate> reportDays;
    // The direct connection sets accepted before the emit returns. Only days in reportDays are
    // accepted.
    connect(
        &w, &KQREntryDateWidget::dateSelected, &w,
        [&reportDays](const QDate &d, bool &accepted) { accepted = reportDays.contains(d); },
        Qt::DirectConnection);

    // Before any choice a refused click in this month falls on today.
    const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
    cal->setSelectedDate(other);
    w.on_calendarWidget_clicked(other);
    // With nothing accepted yet, the refused day falls back to today.
    QCOMPARE(cal->selectedDate(), today);

    // An accepted day becomes the one a refused click in the same month returns to.
    const QDate day(2015, 3, 10);
    reportDays << day;
    cal->setSelectedDate(day);
    w.on_calendarWidget_clicked(day);
    QCOMPARE(w.lastAcceptedDate(), day);
    cal->setSelectedDate(QDate(2015, 3, 11));
    w.on_calendarWidget_clicked(QDate(2015, 3, 11));
    // The refused 11 March returns to the last accepted day, 10 March, because both are in the
    // same month.
    QCOMPARE(cal->selectedDate(), day);

    // After paging to another month the refused day stays selected.
    cal->setCurrentPage(2015, 4);
    cal->setSelectedDate(QDate(2015, 4, 2));
    w.on_calendarWidget_clicked(QDate(2015, 4, 2));
    // The refused day is not in the month of the last accepted day, so it stays selected, and the
    // remembered day does not change.
    QCOMPARE(cal->selectedDate(), QDate(2015, 4, 2));
    QCOMPARE(w.lastAcceptedDate(), day);

    // The list's report date is taken as accepted.
    w.slot_dateSelected(QDate(2015, 5, 5));
    QCOMPARE(cal->selectedDate(), QDate(2015, 5, 5));
    QCOMPARE(w.lastAcceptedDate(), QDate(2015, 5, 5));
}

void TestListCal::emptyDocumentAndReopen()
{
    Document doc(*env, numbered({}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    QCOMPARE(t.list.getModelAll()->rowCount(), 0);
    // Closing drops the model and detaches the view, so nothing keeps a stale model.
    t.list.slotDocumentClosed(doc.get());
    QVERIFY(!t.list.getModelAll());
    QVERIFY(!t.view()->model());
    t.list.slotDocumentOpened(doc.get());
    // Reopening hands the view the new model.
    QCOMPARE(t.view()->model(), t.list.getModelAll());
}

// A re-sort reads the reports again: while the file refuses the pending edits, the list
// keeps them and its order instead of dropping them.
void TestListCal::sortKeepsEditsTheFileRefused()
{
    Document doc(*env, numbered({"001", "002", "003"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    KQRSqlTableModel *all = t.list.getModelAll();
    QHeaderView *header = t.view()->horizontalHeader();
    const int numberColumn = all->fieldIndex("number");
    const int dateColumn = all->fieldIndex("inspection_date");
    // Leaves a pending edit on "002" in the model. It has not yet been written to the file.
    QVERIFY(all->setData(t.rowOf("002"), "env_weather1", QStringLiteral("Regen")));
    QSqlQuery refuse(KQRDocument::db);
    // A temporary trigger on the document's connection aborts every update of entry with the given
    // message. The re-sort's write of the pending edit therefore fails.
    QVERIFY(refuse.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.entry "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    ScriptedPrompter prompter;
    // Asks for ascending date order, which first needs the pending edits written.
    header->setSortIndicator(dateColumn, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    // Said, with the file's words.
    QVERIFY2(prompter.hasText(QStringLiteral("disk full")), qPrintable(prompter.dump()));
    QVERIFY(all->isDirty());
    QCOMPARE(all->data(t.rowOf("002"), "env_weather1").toString(), QString("Regen"));
    // The refused sort leaves the list in its old order, highest number first, and puts the
    // indicator back to match it.
    QCOMPARE(t.number(0), QString("003 (Entwurf)"));
    QCOMPARE(header->sortIndicatorSection(), numberColumn);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Once the file takes them, the edits are written and the list sorted.
    QVERIFY(refuse.exec("DROP TRIGGER temp.refuse"));
    // The same request now succeeds. It writes the edit, clears the dirty state and re-reads in
    // date order, so "001", dated 2015-03-01, comes first.
    header->setSortIndicator(dateColumn, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    QVERIFY(!all->isDirty());
    QCOMPARE(raw("SELECT env_weather1 FROM entry WHERE number LIKE '002%'").toString(), QString("Regen"));
    QCOMPARE(t.number(0), QString("001 (Entwurf)"));
    QCOMPARE(header->sortIndicatorSection(), dateColumn);
}

// Return on a day of the report calendar shows its report, as a click does.
void TestListCal::calendarByKeyboard()
{
    Document doc(*env, numbered({"001", "002", "003"}));
    QVERIFY(doc.get());
    Trio t(doc.get());
    // The direct connection lets the editor's answer reach accepted before the calendar acts on
    // it.
    connect(
        &t.calendar, &KQREntryDateWidget::dateSelected, &t.editor,
        [&t](const QDate &date, bool &accepted) { accepted = t.editor.actionGotoDate(date); },
        Qt::DirectConnection);
    t.calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.calendar));
    // 1 March becomes both the selected and the last accepted day.
    t.calendar.slot_dateSelected(QDate(2015, 3, 1));
    // The first item view under the calendar is taken as its day grid, which receives the arrow
    // and Return keys.
    auto *days = t.calendar.calendar()->findChild<QAbstractItemView *>();
    QVERIFY(days);
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Right);
    QCOMPARE(t.calendar.calendar()->selectedDate(), QDate(2015, 3, 2));
    // Return activates the selected day like a click. The editor goes to the report of 2 March,
    // which is "002".
    QTest::keyClick(days, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(t.editor.currentRow(), t.rowOf("002"));
    QCOMPARE(t.calendar.lastAcceptedDate(), QDate(2015, 3, 2));
}

QTEST_MAIN(TestListCal)
#include "tst_listcal.moc"
