// The report list, the report calendar and the report editor together in the main window,
// on diaries opened from real files.
#include "../reporteditor/editorfixture.h"

#include "app/kqrmainwindow.h"
#include "editor/inputs/advancedcalendar.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/list/kqrentrydatewidget.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/piemenu/kqrpiemenu.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "editor/report/kqrentrynumberdialog.h"
#include "editor/tableview/kqrtableview.h"
#include "pdftools.h"
#include "platform/clock.h"
#include "platform/opener.h"

#include <QHeaderView>
#include <QToolButton>

using namespace EditorFixture;

namespace
{
// Reports as numbered() makes them (ids 1.., dated 2015-03-01 on), each with three attendee
// rows whose comments name the report.
Fill withAttendees(const QStringList &numbers, const QStringList &locked = {})
{
    // The lambda copies both lists, so it stays usable after withAttendees returns.
    return [numbers, locked](ReportFixture &f, QSqlDatabase db) {
        if (!numbered(numbers, locked)(f, db))
            return false;
        // Assumes numbered() gave ids 1 to numbers.size(), as the comment above states. Each
        // report gets attendee rows at positions 1 to 3.
        for (int id = 1; id <= numbers.size(); ++id)
            for (int pos = 1; pos <= 3; ++pos)
                f.insert("entry_attendee", {{"entry_id", id},
                                            {"comment", QString("Bericht %1 Zeile %2").arg(id).arg(pos)},
                                            {"pos", pos}});
        // The fill's result is f.ok() after all the inserts, so a failed insert fails the whole
        // fill.
        return f.ok();
    };
}
} // namespace

class TestListCalWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        // The default locale and the fixed clock stay in force for the whole run. Clock::today()
        // is 2015-04-20, which no fixture report uses.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Clock::setFixed(QDateTime(QDate(2015, 4, 20), QTime(9, 0)));
    }
    void init() { doc_modified = false; }
    void cleanup()
    {
        // Each test function and each data row gets a fresh window and prompter from open().
        window.reset();
        prompter.reset();
    }

    void deleteAndRenumberFollowTheChosenReport();
    void pieMenuActsOnTheRightClickedRow_data();
    void pieMenuActsOnTheRightClickedRow();
    void pieMenuPrintsTheRightClickedReport_data();
    void pieMenuPrintsTheRightClickedReport();
    void refusedEditsKeepTheReport();
    void saveKeepsTheSameReportEverywhere_data();
    void saveKeepsTheSameReportEverywhere();
    void calendarShowsAndFollowsReports();
    void sortingKeepsTheShownReport();

private:
    // The window with a diary of those reports, shown.
    void open(const Fill &fill)
    {
        // The counter gives each open() its own file, such as liste1.wl2 and then liste2.wl2, so
        // no run reopens a file an earlier one changed.
        static int files = 0;
        prompter = std::make_unique<ScriptedPrompter>();
        window = std::make_unique<KQRMainWindow>();
        path = env->file(QString("liste%1.wl2").arg(++files));
        // Writes a new diary file with a file-version entry in meta. The fill runs first and the
        // id generator is synchronised afterwards; either one failing fails the build.
        QVERIFY(SchemaDocumentFixture::build(
            path, {"INSERT INTO meta (key, value) VALUES ('fileversion', '0.3')"}, [&fill](QSqlDatabase db) {
                ReportFixture f(db);
                return fill(f, db) && syncIdGenerator(db);
            }));
        // openDocument must return 0 here. Any other value fails the test before the window is
        // shown.
        QCOMPARE(window->openDocument(path, true, true), 0);
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        settle();
        // Messages from opening are dropped, so the tests count only their own.
        prompter->clear();
    }
    static void settle()
    {
        // Several passes let chains of queued events, such as a list click posting a row change
        // that the editor then handles, run to the end.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    KQREntryListWidget *list() const { return window->entryListWidget; }
    KQRTableView *view() const { return list()->tableView(); }
    KQRSqlTableModel *all() const { return window->getDocument()->modelEntryAll(); }
    KQREntryWidget *editor() const { return window->ui.widgetEntry; }
    // The row changes with sorting, so row lookups go through the id each time.
    int rowOfId(int id) const { return all()->rowById(id); }
    // The edit role gives the stored id rather than any display form.
    int idOfRow(int row) const { return all()->data(row, "id", Qt::EditRole).toInt(); }
    int editorId() const { return idOfRow(editor()->currentRow()); }
    int listId() const
    {
        // Gives -1 when the view has no current row.
        return view()->currentIndex().isValid() ? idOfRow(view()->currentIndex().row()) : -1;
    }
    QDate dateOf(int id) const { return all()->data(rowOfId(id), "inspection_date", Qt::EditRole).toDate(); }
    QPoint cellCentre(int row) const { return view()->visualRect(all()->index(row, "number")).center(); }
    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        // The cell is scrolled into view first, because cellCentre() relies on visualRect(), which
        // is empty for rows out of view.
        view()->scrollTo(all()->index(row, "number"));
        QTest::mouseClick(view()->viewport(), button, {}, cellCentre(row));
        settle();
    }
    // Four reports whose order by date (1, 3, 4, 2) is neither the order of their numbers
    // nor the order they were stored in.
    static Fill shuffledDates()
    {
        // Dates by id are 1 on 03-05, 2 on 03-08, 3 on 03-06 and 4 on 03-07. Ascending by date
        // this gives 1, 3, 4, 2.
        return [](ReportFixture &f, QSqlDatabase db) {
            if (!withAttendees({"1", "2", "3", "4"})(f, db))
                return false;
            QSqlQuery q(db);
            return q.exec("UPDATE entry SET inspection_date = CASE id WHEN 1 THEN '2015-03-05' WHEN 2 THEN "
                          "'2015-03-08' WHEN 3 THEN '2015-03-06' ELSE '2015-03-07' END");
        };
    }
    void sortByDate()
    {
        // Clicks ten pixels into the date section of the header, five pixels from its top.
        QTest::mouseClick(
            view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
            QPoint(view()->horizontalHeader()->sectionViewportPosition(all()->fieldIndex("inspection_date")) +
                       10,
                   5));
        settle();
        // A first click may leave the column descending, and a second click then turns it
        // ascending.
        if (view()->horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder) {
            QTest::mouseClick(view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(view()->horizontalHeader()->sectionViewportPosition(
                                         all()->fieldIndex("inspection_date")) +
                                         10,
                                     5));
            settle();
        }
        QCOMPARE(view()->horizontalHeader()->sortIndicatorSection(), all()->fieldIndex("inspection_date"));
        QCOMPARE((QList<int>{idOfRow(0), idOfRow(1), idOfRow(2), idOfRow(3)}), (QList<int>{1, 3, 4, 2}));
    }
    // Delete and renumber as the menu offers them.
    QPair<bool, bool> commandsEnabled() const
    {
        // The first value is delete, the second is renumber.
        return {window->ui.actionEntryDelete->isEnabled(), window->ui.actionEntryAlterNumber->isEnabled()};
    }
    void clickAttendee(int row)
    {
        // Looks up the attendee table by object name inside the editor and brings its tab to the
        // front before clicking.
        auto *attendees = editor()->findChild<KQRTableView *>("entrydataAttendees");
        QVERIFY(attendees);
        showTabOf(attendees);
        QVERIFY(attendees->model());
        QVERIFY(row < attendees->model()->rowCount());
        // The column is whichever logical column sits five pixels from the header's left edge.
        const QModelIndex index =
            attendees->model()->index(row, attendees->horizontalHeader()->logicalIndexAt(5));
        attendees->scrollTo(index);
        QTest::mouseClick(attendees->viewport(), Qt::LeftButton, {}, attendees->visualRect(index).center());
        settle();
        QCOMPARE(attendees->currentIndex().row(), row);
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRMainWindow> window;
    QString path;
};

void TestListCalWindow::deleteAndRenumberFollowTheChosenReport()
{
    // List order by number: 3, 2 (finished), 1.
    open(withAttendees({"1", "2", "3"}, {"2"}));
    const QPair<bool, bool> on{true, true}, off{false, false};
    // The editor opens on the first list row, which with the highest number first is report 3.
    QCOMPARE(editorId(), 3);
    QCOMPARE(commandsEnabled(), on);

    clickRow(rowOfId(2));
    QCOMPARE(editorId(), 2);
    QCOMPARE(commandsEnabled(), off);
    // Rows of the report's own tables are no reports: their numbers name drafts in the list.
    clickAttendee(rowOfId(3));
    clickAttendee(rowOfId(1));
    QCOMPARE(editorId(), 2);
    QCOMPARE(commandsEnabled(), off);

    clickRow(rowOfId(3));
    QCOMPARE(commandsEnabled(), on);
    clickAttendee(rowOfId(2));
    QCOMPARE(commandsEnabled(), on);

    // Arrow keys and the editor's own navigation reach the commands too.
    view()->setFocus();
    // Down from report 3 reaches report 2, the finished report, so the commands turn off.
    QTest::keyClick(view(), Qt::Key_Down);
    settle();
    QCOMPARE(editorId(), 2);
    QCOMPARE(commandsEnabled(), off);
    window->ui.actionEntryGotoNext->trigger();
    settle();
    QCOMPARE(editorId(), 1);
    QCOMPARE(commandsEnabled(), on);

    // Finishing the shown report locks it where it stands.
    prompter->answer(QMessageBox::Yes);
    editor()->on_pushButtonFinish_clicked();
    settle();
    QCOMPARE(raw("SELECT locked FROM entry WHERE id = 1").toInt(), 1);
    QCOMPARE(editorId(), 1);
    QCOMPARE(listId(), 1);
    QCOMPARE(commandsEnabled(), off);
}

void TestListCalWindow::pieMenuActsOnTheRightClickedRow_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("renumber") << int(KQREntryListWidget::ItemAlterNumber);
    QTest::newRow("copy") << int(KQREntryListWidget::ItemCopy);
    QTest::newRow("delete") << int(KQREntryListWidget::ItemDelete);
}

void TestListCalWindow::pieMenuActsOnTheRightClickedRow()
{
    QFETCH(int, item);
    open(withAttendees({"1", "2", "3"}));
    clickRow(rowOfId(1));
    QCOMPARE(editorId(), 1);

    // The right-clicked row becomes the shown report before the menu opens.
    clickRow(rowOfId(3), Qt::RightButton);
    KQRPieMenu *pie = list()->pieMenu();
    QVERIFY(pie->isVisible());
    QCOMPARE(editorId(), 3);
    QCOMPARE(listId(), 3);
    QCOMPARE(window->entryDateWidget->calendar()->selectedDate(), dateOf(3));
    // Moving elsewhere before choosing leaves the command on the right-clicked row.
    editor()->actionGoto(rowOfId(1), -1);

    if (item == KQREntryListWidget::ItemAlterNumber)
        onModalDialog<KQREntryNumberDialog>(window.get(), [](KQREntryNumberDialog *d) {
            d->form.spinBoxNumber->setValue(7);
            d->form.spinBoxLetter->setValue(0);
            d->form.pushButtonOK->click();
        });
    if (item == KQREntryListWidget::ItemDelete)
        prompter->answer(QMessageBox::Yes);
    pie->item(item)->click();
    settle();
    QVERIFY(!pie->isVisible());

    // Both helpers read the file directly rather than the model.
    const auto count = [](int id) {
        return raw(QString("SELECT COUNT(*) FROM entry WHERE id = %1").arg(id)).toInt();
    };
    const auto number = [](int id) {
        return raw(QString("SELECT number FROM entry WHERE id = %1").arg(id)).toString();
    };
    QCOMPARE(number(1), QString("1 (Entwurf)"));
    QCOMPARE(number(2), QString("2 (Entwurf)"));
    // Each of the three commands must mark the document modified.
    QVERIFY(doc_modified);
    int shown = -1;
    switch (item) {
    case KQREntryListWidget::ItemAlterNumber:
        QCOMPARE(number(3), QString("7 (Entwurf)"));
        shown = 3;
        break;
    case KQREntryListWidget::ItemCopy: {
        const int copy = raw("SELECT MAX(id) FROM entry").toInt();
        QCOMPARE(copy, 4);
        // The copy takes report 3's date and all three of its attendee rows.
        QCOMPARE(raw("SELECT inspection_date FROM entry WHERE id = 4").toString(), QString("2015-03-03"));
        QCOMPARE(raw("SELECT COUNT(*) FROM entry_attendee WHERE entry_id = 4 AND comment LIKE 'Bericht 3 %'")
                     .toInt(),
                 3);
        shown = copy;
        break;
    }
    case KQREntryListWidget::ItemDelete:
        QCOMPARE(prompter->count(Prompter::Question), 1);
        QCOMPARE(prompter->log().first().text, QString("Möchten Sie den Bericht 3 wirklich löschen?"));
        QCOMPARE(count(3), 0);
        QCOMPARE(count(1) + count(2), 2);
        // Which neighbour is shown after the delete is not fixed; it only has to be report 1 or 2.
        shown = editorId();
        QVERIFY(shown == 1 || shown == 2);
        break;
    }
    // Editor, list and calendar agree on the report now shown.
    QCOMPARE(editorId(), shown);
    QCOMPARE(listId(), shown);
    QCOMPARE(window->entryDateWidget->calendar()->selectedDate(), dateOf(shown));
}

void TestListCalWindow::pieMenuPrintsTheRightClickedReport_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("print") << int(KQREntryListWidget::ItemPrint);
    QTest::newRow("pdf") << int(KQREntryListWidget::ItemPdf);
}

void TestListCalWindow::pieMenuPrintsTheRightClickedReport()
{
    QFETCH(int, item);
    // Records the files handed to the viewer instead of opening them.
    RecordingOpener opener;
    open(withAttendees({"1", "2", "3"}));
    clickRow(rowOfId(3), Qt::RightButton);
    // Another report is shown when the item is chosen.
    editor()->actionGoto(rowOfId(1), -1);
    settle();
    QCOMPARE(editorId(), 1);

    const QString chosen = env->file(QString("gedruckt%1.pdf").arg(item));
    if (item == KQREntryListWidget::ItemPdf)
        prompter->answerText(chosen);
    list()->pieMenu()->item(item)->click();
    // The printer path hands a private PDF to the viewer; the PDF path opens the chosen file.
    QTRY_COMPARE(opener.opened.size(), 1);
    const QString pdf = opener.opened.first().toLocalFile();
    if (item == KQREntryListWidget::ItemPdf) {
        QCOMPARE(pdf, chosen);
        QCOMPARE(prompter->count(Prompter::SaveFile), 1);
        // The first prompt's text must end with the suggested file name, which names the
        // right-clicked report 3 and not the shown report 1.
        QVERIFY2(prompter->log().first().text.endsWith("Neubau - Bericht 3 (Entwurf).pdf"),
                 qPrintable(prompter->log().first().text));
    } else {
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
    }
    const QStringList pages = PdfTools::pdfTexts(pdf);
    QCOMPARE(pages.size(), 1);
    // Reads the report number printed after "Nr.:" on the single page.
    const QRegularExpressionMatch number = QRegularExpression("Nr\\.:\\s*(\\d+)").match(pages.first());
    QVERIFY2(number.hasMatch(), qPrintable(pages.first()));
    QCOMPARE(number.captured(1), QString("3"));
    QCOMPARE(editorId(), 1);
}

void TestListCalWindow::refusedEditsKeepTheReport()
{
    open(withAttendees({"1", "2", "3"}));
    clickRow(rowOfId(2));
    QCOMPARE(editorId(), 2);
    // The database refuses any change of report 2 from now on.
    QSqlQuery q(KQRDocument::db);
    // Only updates of report 2 abort. Writes to the other reports still succeed.
    QVERIFY(q.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.entry WHEN OLD.id = 2 "
                   "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    KQRDateEdit *date = editor()->form.entrydataInspectionDate;
    date->setDate(QDate(2015, 3, 20));
    // Hands the new date to the model, where it waits until the report is committed.
    editor()->dataMapper()->submit();
    settle();

    prompter->clear();
    // Leaving the report needs the pending edit written. The refusal keeps report 2 shown in both
    // editor and list, with the unsaved date.
    clickRow(rowOfId(1));
    QVERIFY(prompter->log().size() >= 1);
    QCOMPARE(editorId(), 2);
    QCOMPARE(listId(), 2);
    QCOMPARE(date->date(), QDate(2015, 3, 20));

    // So do the list's commands and the calendar.
    clickRow(rowOfId(3), Qt::RightButton);
    // Copying report 3 must fail too, so the entry count below stays at 3.
    list()->pieMenu()->item(KQREntryListWidget::ItemCopy)->click();
    settle();
    bool accepted = true;
    // The calendar's handler refuses report 1's day for the same reason.
    window->slotEntryDateSelected(dateOf(1), accepted);
    QVERIFY(!accepted);
    QCOMPARE(editorId(), 2);
    QCOMPARE(listId(), 2);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry").toInt(), 3);
    // The trigger lives on the shared connection, so it is dropped before cleanup.
    QVERIFY(q.exec("DROP TRIGGER refuse"));
}

void TestListCalWindow::saveKeepsTheSameReportEverywhere_data()
{
    QTest::addColumn<bool>("byDate");
    QTest::newRow("sorted by number") << false;
    QTest::newRow("sorted by date") << true;
}

void TestListCalWindow::saveKeepsTheSameReportEverywhere()
{
    QFETCH(bool, byDate);
    // Report 2's date, 2015-03-08, differs from its position in either sort order.
    open(shuffledDates());
    if (byDate)
        sortByDate();
    clickRow(rowOfId(2));
    QCOMPARE(editorId(), 2);
    window->ui.actionFileSave->trigger();
    settle();
    // Saving must ask nothing.
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
    QCOMPARE(editorId(), 2);
    QCOMPARE(listId(), 2);
    QCOMPARE(window->entryDateWidget->calendar()->selectedDate(), QDate(2015, 3, 8));
    QCOMPARE(window->entryDateWidget->lastAcceptedDate(), QDate(2015, 3, 8));
    // Drafts keep their suffix.
    QCOMPARE(all()->data(rowOfId(2), "number").toString(), QString("2 (Entwurf)"));
}

void TestListCalWindow::calendarShowsAndFollowsReports()
{
    open(withAttendees({"1", "2", "3"}));
    KQREntryDateWidget *dates = window->entryDateWidget;
    AdvancedCalendar *cal = dates->calendar();
    const QDate first(2015, 3, 1), second(2015, 3, 2), third(2015, 3, 3);
    // Each report's day is bold in the calendar, and a day without a report is not.
    for (const QDate &d : {first, second, third})
        QVERIFY(cal->cellFormat(d).bold);
    QVERIFY(!cal->cellFormat(QDate(2015, 3, 4)).bold);
    // The report shown at the start is the calendar's choice.
    QCOMPARE(cal->selectedDate(), third);

    // A click on a report day shows that report; on another day the choice stays.
    cal->setSelectedDate(first);
    dates->on_calendarWidget_clicked(first);
    settle();
    QCOMPARE(editorId(), 1);
    QCOMPARE(listId(), 1);
    // 9 March has no report, so the click is refused and the selection returns to report 1's day.
    cal->setSelectedDate(QDate(2015, 3, 9));
    dates->on_calendarWidget_clicked(QDate(2015, 3, 9));
    settle();
    QCOMPARE(editorId(), 1);
    QCOMPARE(cal->selectedDate(), first);

    // New report: today.
    const QDate today = Clock::today();
    // The fixed clock makes today 2015-04-20, which no report uses until the new one is made.
    QVERIFY(!cal->dateIsValid(today));
    window->ui.actionEntryNew->trigger();
    settle();
    QVERIFY(cal->dateIsValid(today));
    QCOMPARE(cal->selectedDate(), today);

    // Re-dated: the old day loses its mark.
    clickRow(rowOfId(2));
    // Moves report 2 from 2 March to 12 March and commits it, so the calendar must drop the old
    // day and mark the new one.
    editor()->form.entrydataInspectionDate->setDate(QDate(2015, 3, 12));
    editor()->dataMapper()->submit();
    QVERIFY(window->commitReport());
    settle();
    QVERIFY(!cal->dateIsValid(second));
    QVERIFY(cal->dateIsValid(QDate(2015, 3, 12)));

    // Deleted.
    clickRow(rowOfId(3));
    prompter->answer(QMessageBox::Yes);
    window->ui.actionEntryDelete->trigger();
    settle();
    QCOMPARE(raw("SELECT COUNT(*) FROM entry WHERE id = 3").toInt(), 0);
    QVERIFY(!cal->dateIsValid(third));
    QVERIFY(cal->dateIsValid(first));

    // Without a valid document every click is refused.
    window->closeDocument(false);
    settle();
    bool accepted = true;
    window->slotEntryDateSelected(first, accepted);
    QVERIFY(!accepted);
}

void TestListCalWindow::sortingKeepsTheShownReport()
{
    open(shuffledDates());
    // The list starts by number, highest first, on its first report.
    QCOMPARE((QList<int>{idOfRow(0), idOfRow(1), idOfRow(2), idOfRow(3)}), (QList<int>{4, 3, 2, 1}));
    QCOMPARE(editorId(), 4);
    QCOMPARE(listId(), 4);

    clickRow(rowOfId(3));
    // The window is activated so that the typed keys reach the weather field.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    editor()->form.entrydataEnvWeather3->setFocus();
    QTest::keyClicks(editor()->form.entrydataEnvWeather3, "Sturm");
    // Sorting must first store the typed text, because the sort re-reads the reports.
    sortByDate();
    // Still report 3, with the edit stored, in the editor and the list.
    QCOMPARE(editorId(), 3);
    QCOMPARE(listId(), 3);
    QCOMPARE(editor()->form.entrydataInspectionDate->date(), QDate(2015, 3, 6));
    QCOMPARE(raw("SELECT env_weather3 FROM entry WHERE id = 3").toString(), QString("Sturm"));

    // Re-dating the shown report moves it in the sorted list; the commands still act on it.
    editor()->form.entrydataInspectionDate->setDate(QDate(2015, 3, 9));
    editor()->dataMapper()->submit();
    QVERIFY(window->commitReport());
    settle();
    QCOMPARE(editorId(), 3);
    QCOMPARE(listId(), 3);
    QCOMPARE(rowOfId(3), 3);
    QCOMPARE(window->entryDateWidget->calendar()->selectedDate(), QDate(2015, 3, 9));
    // Confirms the delete, which must name report 3 and remove only that report.
    prompter->answer(QMessageBox::Yes);
    window->ui.actionEntryDelete->trigger();
    settle();
    QCOMPARE(prompter->log().value(0).text, QString("Möchten Sie den Bericht 3 wirklich löschen?"));
    // The ordered subquery makes group_concat list the ids in ascending order.
    QCOMPARE(raw("SELECT group_concat(id) FROM (SELECT id FROM entry ORDER BY id)").toString(),
             QString("1,2,4"));
}

QTEST_MAIN(TestListCalWindow)
#include "tst_listcalwindow.moc"
