/*
 * Checks screen-reader and keyboard behaviour on the sample project's draft report, all in one
 * shared main window. initTestCase switches Qt accessibility on and installs the program's
 * drop-down reading before the window is built. The tests then ask each widget's
 * QAccessibleInterface for its role, name, value, text and table cells, and drive focus with Tab
 * and Shift+Tab. Whole tabs, dialogs and floating docks go through WidgetAudit, and a row fails
 * when any fault is listed. Tests that edit the shared report call actionRevert at their end, so
 * later tests find the sample's data unchanged.
 */
#include "app/accessiblecombobox.h"
#include "samplewindow.h"
#include "views.h"
#include "widgetaudit.h"

#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/kqrtimeedit.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

// What a screen reader and a keyboard user meet: each control's role, its name from its
// visible text or label, and Tab to reach it; tables read as they are shown.
class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // The main window is destroyed here, while the sample's env and prompter still exist.
    void cleanupTestCase() { sample.window.reset(); }

    // The rows are read from the window's tabs; QtTest runs initTestCase before any data function,
    // so the window already exists here.
    void reportTabs_data() { Views::tabRows(*sample.window); }
    void reportTabs();
    void dialogs_data() { Views::dialogRows(); }
    void dialogs();
    void reportEditorFields_data();
    void reportEditorFields();
    void tableButtonsAfterTheTable_data();
    void tableButtonsAfterTheTable();
    void tabFromTheLastCellEditor();
    void listDialogChoices_data();
    void listDialogChoices();
    void dropDownsNamedByLabel();
    void editableDropDownsReadTheirLineEdit();
    void dateAndTimePopups();
    void welcomePage();
    void cellsReadAsShown();
    void floatingDocks_data();
    void floatingDocks();

private:
    // Has the callback shape that Views::auditTab and auditDialog take; the name argument is not
    // used.
    static QStringList audit(QWidget *w, const QString &) { return WidgetAudit::accessibilityFaults(w); }
    // Shows the report editor's tab holding the widget.
    void showTabOf(QWidget *w);

    SampleWindow::Sample sample;
    // A plain pointer to sample.window, set in initTestCase; sample keeps the ownership.
    KQRMainWindow *window = nullptr;
};

void TestAccessibility::initTestCase()
{
    // Accessibility as it runs under a screen reader, with the program's own drop-down reading.
    QAccessible::setActive(true);
    AccessibleComboBox::install();
    // Fails the whole run when the sample cannot be opened, the draft report is not reached, or
    // the window does not take its default size.
    QVERIFY(sample.start());
    window = sample.window.data();
}

void TestAccessibility::reportTabs()
{
    QFETCH(int, tab);
    // A tab row passes only when the audit lists no fault.
    QVERIFY2(Views::noFaults(Views::auditTab(*window, tab, audit)), "faults listed above");
}

void TestAccessibility::dialogs()
{
    QFETCH(int, index);
    QVERIFY2(Views::noFaults(Views::auditDialog(*window, index, audit)), "faults listed above");
}

namespace
{
// A short name for the query; Qt returns a null interface for an object it has no accessibility
// for.
QAccessibleInterface *readerOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}
} // namespace

void TestAccessibility::showTabOf(QWidget *w)
{
    // Every tab whose page contains w is made current; if no page holds w, the current tab stays.
    auto *tabs = window->ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w))
            tabs->setCurrentIndex(i);
    // Lets the tab switch show its page before the widget is queried.
    QCoreApplication::processEvents();
}

void TestAccessibility::reportEditorFields_data()
{
    // role is kept as an int, so the enum is converted on the way into the table and back.
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The sample's report 13: three companies with 4, 2 and 2 people, inspected on 18 March from
    // 7:30.
    QTest::newRow("workforce count") << "labelWorkforceCount" << int(QAccessible::StaticText) << "8 Personen"
                                     << QString();
    // Dates and times read in the German format that Sample::start sets as the default locale.
    QTest::newRow("date") << "entrydataInspectionDate" << int(QAccessible::EditableText) << "Datum"
                          << "18.03.2026";
    QTest::newRow("time from") << "entrydataInspectionTimeFrom" << int(QAccessible::EditableText)
                               << "Uhrzeit von"
                               << "07:30";
    QTest::newRow("time to") << "entrydataInspectionTimeTo" << int(QAccessible::EditableText) << "Uhrzeit bis"
                             << "09:00";
    QTest::newRow("weather") << "entrydataEnvWeather1" << int(QAccessible::EditableText) << "Wetter"
                             << "bewölkt";
    // An empty value means that only the role and the name are compared.
    QTest::newRow("text") << "entrydataProgress" << int(QAccessible::EditableText) << "Leistungsstand"
                          << QString();
    QTest::newRow("table") << "entrydataAuxiliaryService" << int(QAccessible::Table) << "Zusatzaufträge"
                           << QString();
    // Section controls read their own purpose followed by the section title.
    QTest::newRow("photos of a section")
        << "pushButtonPhotos2" << int(QAccessible::Button) << "Fotos: Mängel" << QString();
    QTest::newRow("print box of a section")
        << "entrydataPrintNotice" << int(QAccessible::CheckBox) << "Drucken: Sonstige Notizen" << QString();
}

void TestAccessibility::reportEditorFields()
{
    QFETCH(QString, object);
    auto *w = window->ui.widgetEntry->findChild<QWidget *>(object);
    QVERIFY(w);
    showTabOf(w);
    QAccessibleInterface *iface = readerOf(w);
    QVERIFY(iface);
    // QTEST compares with the column of that name in the current row, without a QFETCH.
    QTEST(int(iface->role()), "role");
    QTEST(iface->text(QAccessible::Name), "name");
    QFETCH(QString, value);
    // Rows with an empty value check only the role and the name.
    if (!value.isEmpty())
        QCOMPARE(iface->text(QAccessible::Value), value);
}

void TestAccessibility::tableButtonsAfterTheTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    // Each pair is the view's object name and the table's title, which the buttons add to their
    // own names and the table reads as its name.
    const QList<QPair<const char *, const char *>> tables = {
        {"entrydataAcceptance", "Abnahmen"},
        {"entrydataAttendees", "Anwesende Personen"},
        {"entrydataWorkforce", "Baustellenbesetzung"},
        {"entrydataDfcy", "Mängel"},
        {"entrydataDelay", "Verzüge"},
        {"entrydataObstruction", "Behinderungen"},
        {"entrydataConstructionMeasures", "Wichtige Baumaßnahmen"},
        {"entrydataDirective", "Weisungen"},
        {"entrydataAuxiliaryService", "Zusatzaufträge"},
        {"entrydataTelephoneNotice", "Telefonnotizen"},
        {"entrydataConcern", "Bedenkenanmeldungen"},
        {"entrydataConstructionMaterial", "Baustoffe"},
        {"entrydataScheduledDelivery", "Übergabe von Plänen und Dokumenten"},
        {"entrydataEquipment", "Geräte und Maschinen"}};
    for (const auto &t : tables)
        QTest::newRow(t.first) << t.first << t.second;
}

void TestAccessibility::tableButtonsAfterTheTable()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    auto *view = window->ui.widgetEntry->findChild<KQRTableView *>(table);
    QVERIFY(view);
    showTabOf(view);
    window->activateWindow();
    // TabFocusReason, as if the user had tabbed into the table.
    view->setFocus(Qt::TabFocusReason);
    // Waits, because focus moves only once the window is active.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    // From the last cell, or from the table itself when it has no rows.
    if (view->model() && view->model()->rowCount() > 0) {
        // The last column that is not hidden, never going below column 0. Example: with 6 columns
        // and the last two hidden, last ends at 3.
        int last = view->model()->columnCount() - 1;
        while (last > 0 && view->isColumnHidden(last))
            --last;
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, last));
    }
    // Tab from the last cell must leave the table for its add button instead of wrapping to the
    // first cell.
    QTest::keyClick(view, Qt::Key_Tab);
    // The add button is expected directly after the table, whatever state it is in.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->buttonAdd()));
    QAccessibleInterface *add = readerOf(view->buttonAdd());
    QCOMPARE(add->role(), QAccessible::Button);
    QCOMPARE(add->text(QAccessible::Name), QStringLiteral("Eintrag hinzufügen: ") + name);
    QCOMPARE(readerOf(view->buttonDelete())->text(QAccessible::Name),
             QStringLiteral("Eintrag entfernen: ") + name);
    QCOMPARE(readerOf(view->buttonBigview())->text(QAccessible::Name),
             QStringLiteral("Tabelle vergrößern: ") + name);
    // The table's other buttons follow, as far as they are there to press.
    QList<QToolButton *> pressable;
    // Delete and enlarge are expected next in the Tab order only while they are shown and enabled;
    // the others are left out of the walk.
    for (QToolButton *b : {view->buttonDelete(), view->buttonBigview()})
        if (b->isVisible() && b->isEnabled())
            pressable << b;
    for (QToolButton *b : pressable) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b));
    }
    // And back: Shift+Tab through the buttons returns to the table.
    for (int i = 0; i <= pressable.size(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // The loop runs to pressable.size() inclusive: one Backtab for each pressable button and one
    // from the add button, so with both buttons pressable, three presses land on the table.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    // The table itself reads the bare title that its buttons add to their names.
    QCOMPARE(readerOf(view)->text(QAccessible::Name), name);
}

void TestAccessibility::tabFromTheLastCellEditor()
{
    // Tab in a cell's editor stores and moves to the next cell; after the last cell it leaves
    // the table for its add button instead of starting over in the first cell.
    auto *view = window->ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataAttendees"));
    showTabOf(view);
    QVERIFY(view->model()->rowCount() > 0);
    const int row = view->model()->rowCount() - 1;
    const int comment = view->getColumnIndex("comment");
    // comment must be the last visible column: the loop below requires every column after it to be
    // hidden, so its cell is the table's last cell.
    QVERIFY(comment >= 0 && !view->isColumnHidden(comment));
    for (int column = comment + 1; column < view->model()->columnCount(); ++column)
        QVERIFY(view->isColumnHidden(column));
    view->setFocus();
    const QModelIndex last = view->model()->index(row, comment);
    view->setCurrentIndex(last);
    // Opens the cell's editor; the wait lasts until the view has an editor widget at that index.
    view->edit(last);
    QTRY_VERIFY(view->indexWidget(last));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("puenktlich"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->buttonAdd()));
    // The current cell is still the last one, so Tab left the table rather than moving to another
    // cell.
    QCOMPARE(view->currentIndex(), last);
    // The typed text was stored by the Tab alone, with no Return.
    QCOMPARE(view->model()->data(last).toString().trimmed(), QStringLiteral("puenktlich"));
    // Reverted, so later tests find the sample's attendees unchanged.
    window->ui.widgetEntry->actionRevert();
}

void TestAccessibility::listDialogChoices_data()
{
    QTest::addColumn<QString>("action");
    // sortsByWhat marks the dialog that also offers sorting by date or by company.
    QTest::addColumn<bool>("sortsByWhat");
    QTest::newRow("deficiencies") << "actionMangelListe" << true;
    QTest::newRow("equipment") << "actionEquipment" << false;
}

void TestAccessibility::listDialogChoices()
{
    QFETCH(QString, action);
    QFETCH(bool, sortsByWhat);
    bool checked = false;
    // opened and checked are verified separately: the first comes from Views::checkModal, the
    // second only from the callback having run.
    const bool opened = Views::checkModal(
        [&] { window->findChild<QAction *>(action)->trigger(); }, action,
        [&](QWidget *dialog, const QString &) {
            checked = true;
            const QStringList shown =
                sortsByWhat
                    ? QStringList{"radioButtonAll",           "radioButtonCurrent",   "radioButtonSortByDate",
                                  "radioButtonSortByCompany", "radioButtonAscending", "radioButtonDescending"}
                    : QStringList{"radioButtonAll", "radioButtonCurrent", "radioButtonAscending",
                                  "radioButtonDescending"};
            for (const QString &name : shown) {
                auto *button = dialog->findChild<QRadioButton *>(name);
                QVERIFY2(button && button->isVisible(), qPrintable(name));
                QAccessibleInterface *iface = readerOf(button);
                QCOMPARE(iface->role(), QAccessible::RadioButton);
                // The accessible name is the button text without its mnemonic ampersand.
                QCOMPARE(iface->text(QAccessible::Name), button->text().remove(QLatin1Char('&')));
                QVERIFY(iface->state().checkable);
                QCOMPARE(bool(iface->state().checked), button->isChecked());
            }
            // Each group stays exclusive on its own.
            auto *all = dialog->findChild<QRadioButton *>(QStringLiteral("radioButtonAll"));
            auto *current = dialog->findChild<QRadioButton *>(QStringLiteral("radioButtonCurrent"));
            auto *ascending = dialog->findChild<QRadioButton *>(QStringLiteral("radioButtonAscending"));
            auto *descending = dialog->findChild<QRadioButton *>(QStringLiteral("radioButtonDescending"));
            // The starting state: Current and Ascending are checked.
            QVERIFY(current->isChecked() && ascending->isChecked());
            // Clicking All must uncheck Current but leave Ascending alone, which shows the two
            // pairs are separate exclusive groups.
            all->click();
            QVERIFY(all->isChecked() && !current->isChecked() && ascending->isChecked());
            descending->click();
            QVERIFY(descending->isChecked() && !ascending->isChecked() && all->isChecked());
            // The sort-by buttons form a third group: choosing company leaves the other two groups
            // as they were.
            if (sortsByWhat) {
                auto *byCompany =
                    dialog->findChild<QRadioButton *>(QStringLiteral("radioButtonSortByCompany"));
                byCompany->click();
                QVERIFY(byCompany->isChecked() && descending->isChecked() && all->isChecked());
                QVERIFY(
                    !dialog->findChild<QRadioButton *>(QStringLiteral("radioButtonSortByDate"))->isChecked());
            }
        });
    QVERIFY(opened);
    QVERIFY(checked);
}

void TestAccessibility::dropDownsNamedByLabel()
{
    bool checked = false;
    const bool opened = Views::checkModal(
        [&] { window->ui.actionFormatCompany->trigger(); }, QString(),
        [&](QWidget *dialog, const QString &) {
            auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
            // Only a dialog that opens on its last tab is checked; on any other tab checked stays
            // false and the test fails.
            if (tabs->currentIndex() != tabs->count() - 1)
                return;
            checked = true;
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cbxFormat2Field2"));
            QAccessibleInterface *iface = readerOf(combo);
            QCOMPARE(iface->role(), QAccessible::ComboBox);
            // The name is the buddy label's text, colon included.
            QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Text 2:"));
            QCOMPARE(iface->text(QAccessible::Value), combo->currentText());
            // The name is not taken from the shown entry.
            QVERIFY(iface->text(QAccessible::Value) != iface->text(QAccessible::Name));
            // The shown entry is its text as well, which is what the bus passes on.
            QAccessibleTextInterface *shown = iface->textInterface();
            QVERIFY(shown);
            const QString before = combo->currentText();
            QCOMPARE(shown->text(0, shown->characterCount()), before);
            // An end offset of -1 reads to the end of the text.
            QCOMPARE(shown->text(0, -1), before);
            // text(1, 3) takes offsets 1 and 2, with the end excluded, which matches mid(1, 2).
            QCOMPARE(shown->text(1, 3), before.mid(1, 2));
            // The same interface then reads the newly chosen entry.
            combo->setCurrentIndex(combo->findText(QStringLiteral("Stadt")));
            QCOMPARE(shown->text(0, shown->characterCount()), QStringLiteral("Stadt"));
            // Set back, so the dialog is left with its entry as it was found.
            combo->setCurrentIndex(combo->findText(before));
            // Its list is its child, as Qt's own drop-downs have it.
            QCOMPARE(iface->childCount(), 1);
            // The child's interface stands for the view, and its index is found again as 0.
            QCOMPARE(iface->child(0)->object(), static_cast<QObject *>(combo->view()));
            QCOMPARE(iface->indexOfChild(iface->child(0)), 0);
            // The bracket box reads its visible text, with the field it belongs to.
            auto *brackets = dialog->findChild<QCheckBox *>(QStringLiteral("chbxFormat2Field3InBrackets"));
            QCOMPARE(readerOf(brackets)->text(QAccessible::Name),
                     QStringLiteral("Text 3: Dieses Feld in Klammern setzen"));
        });
    QVERIFY(opened);
    QVERIFY(checked);
}

void TestAccessibility::editableDropDownsReadTheirLineEdit()
{
    // What is typed is the line edit's own text; the list adds none of its own.
    QComboBox combo;
    combo.addItems({QStringLiteral("Arial"), QStringLiteral("Courier")});
    combo.setEditable(true);
    combo.setAccessibleName(QStringLiteral("Schriftart"));
    combo.lineEdit()->setText(QStringLiteral("Ari"));
    QAccessibleInterface *iface = readerOf(&combo);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Schriftart"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("Ari"));
    // While the combo is editable it gives no text interface of its own; the line edit, child 1,
    // carries the text.
    QVERIFY(!iface->textInterface());
    QCOMPARE(iface->childCount(), 2);
    QCOMPARE(iface->child(1)->object(), static_cast<QObject *>(combo.lineEdit()));
    QCOMPARE(iface->child(1)->textInterface()->text(0, 3), QStringLiteral("Ari"));
    // Made a plain list, it reads its entry as its text.
    combo.setEditable(false);
    combo.setCurrentIndex(1);
    // The same interface object is asked again, and what it offers follows the combo's
    // editability.
    QVERIFY(iface->textInterface());
    QCOMPARE(iface->textInterface()->text(0, -1), QStringLiteral("Courier"));
}

void TestAccessibility::dateAndTimePopups()
{
    auto *date = window->ui.widgetEntry->findChild<KQRDateEdit *>(QStringLiteral("entrydataInspectionDate"));
    auto *time =
        window->ui.widgetEntry->findChild<KQRTimeEdit *>(QStringLiteral("entrydataInspectionTimeFrom"));
    showTabOf(date);
    QCOMPARE(readerOf(date->popupButton())->text(QAccessible::Name), QStringLiteral("Datum auswählen"));
    QCOMPARE(readerOf(time->pickerButton())->text(QAccessible::Name), QStringLiteral("Uhrzeit auswählen"));

    // Alt+Down opens the calendar below the field; Return takes the day, Escape takes nothing.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(date->calendar()->isVisible());
    // The calendar opens on the field's date, 18 March 2026 in the sample.
    QCOMPARE(date->calendar()->selectedDate(), QDate(2026, 3, 18));
    // Below the field: the calendar's top is at or under the field's bottom edge in global
    // coordinates.
    QVERIFY(date->calendar()->geometry().top() >= date->mapToGlobal(QPoint(0, date->height())).y());
    // Escape goes to the calendar's focused child when it has one, otherwise to the calendar.
    QTest::keyClick(date->calendar()->focusWidget() ? date->calendar()->focusWidget() : date->calendar(),
                    Qt::Key_Escape);
    QTRY_VERIFY(!date->calendar()->isVisible());
    // Escape left the date unchanged.
    QCOMPARE(date->text(), QStringLiteral("18.03.2026"));
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(date->calendar()->isVisible());
    QWidget *days = date->calendar()->findChild<QAbstractItemView *>();
    // Right moves one day on, so Return takes 19 March.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!date->calendar()->isVisible());
    QCOMPARE(date->text(), QStringLiteral("19.03.2026"));

    // The time picker comes up on Alt+Down too.
    bool picked = false;
    // Set up before Alt+Down; picked becomes true only if the modal dialog that opens is a
    // KQRTimePickerWidget.
    onModalDialog<QDialog>(this, [&picked](QDialog *picker) {
        picked = picker->inherits("KQRTimePickerWidget");
        picker->reject();
    });
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(picked);
    // The picker was rejected, so the time stays at 07:30.
    QCOMPARE(time->text(), QStringLiteral("07:30"));
    // Reverted, so the 19 March date does not reach later tests.
    window->ui.widgetEntry->actionRevert();
}

void TestAccessibility::welcomePage()
{
    bool checked = false;
    const bool opened = Views::checkModal(
        [&] { window->ui.actionShowWelcomePage->trigger(); }, QString(),
        [&](QWidget *dialog, const QString &) {
            checked = true;
            auto *page = dialog->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
            QAccessibleInterface *iface = readerOf(page);
            QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Starthilfe"));
            QVERIFY(iface->text(QAccessible::Value).contains(QStringLiteral("Musterprojekt öffnen")));
            // Tab walks its links.
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page));
            QVERIFY(!page->textCursor().charFormat().anchorHref().isEmpty() ||
                    !page->textCursor().selectedText().isEmpty());
        });
    QVERIFY(opened);
    QVERIFY(checked);
}

void TestAccessibility::cellsReadAsShown()
{
    // The cells a screen reader reads are the texts the table draws, not the stored values.
    auto *workforce = window->ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataWorkforce"));
    auto *telephone =
        window->ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataTelephoneNotice"));
    auto *deficiencies = window->ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataDfcy"));
    auto *equipment = window->ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataEquipment"));
    // Adds a row to each of these two tables; rowCount() - 1 in the list below then names each new
    // row.
    for (KQRTableView *view : {telephone, deficiencies}) {
        showTabOf(view);
        const int rows = view->model()->rowCount();
        view->buttonAdd()->click();
        QTRY_COMPARE(view->model()->rowCount(), rows + 1);
    }
    struct Cell {
        KQRTableView *view;
        const char *field;
        int row;
        QVariant value;
        QString shown;
    };
    // Each value is written through the model and read back through the accessibility table. For
    // example, 7.8333 hours reads 7,83, with two decimals and a German comma; 470 reads 7:50,
    // which fits minutes, since 7 × 60 + 50 = 470; and the date reads with a two-digit year.
    const QList<Cell> cells = {
        {workforce, "man_hours", 0, 7.833333333333333, QStringLiteral("7,83")},
        {telephone, "time", telephone->model()->rowCount() - 1, QTime(7, 0), QStringLiteral("07:00")},
        {deficiencies, "date", deficiencies->model()->rowCount() - 1, QDate(2026, 12, 14),
         QStringLiteral("14.12.26")},
        {equipment, "entry_time", 0, QTime(6, 45), QStringLiteral("06:45")},
        {equipment, "operating_time", 0, 470, QStringLiteral("7:50")},
        // Drawn empty: read as a blank, never as the stored midnight.
        {telephone, "time", telephone->model()->rowCount() - 1, QTime(0, 0), QStringLiteral(" ")},
    };
    for (const Cell &c : cells) {
        const int column = c.view->getColumnIndex(c.field);
        QVERIFY2(column >= 0, c.field);
        const QModelIndex index = c.view->model()->index(c.row, column);
        QVERIFY(c.view->model()->setData(index, c.value, Qt::EditRole));
        QAccessibleTableInterface *table = readerOf(c.view)->tableInterface();
        QVERIFY(table);
        // cellAt is given the same row and column that the model index used.
        QAccessibleInterface *cell = table->cellAt(c.row, column);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), c.shown);
    }
    // The report list reads its dates as it shows them too.
    auto *list = window->findChild<KQRTableView *>(QStringLiteral("tableViewEntriesAll"));
    QVERIFY(list);
    // Column 1 of the first row is read as the date; the check is only that the name holds no
    // hyphen.
    QAccessibleInterface *date = readerOf(list)->tableInterface()->cellAt(0, 1);
    QVERIFY(date);
    QVERIFY2(!date->text(QAccessible::Name).contains(QLatin1Char('-')),
             qPrintable(date->text(QAccessible::Name)));
    // Reverted, so the added rows and the written values do not stay in the report.
    window->ui.widgetEntry->actionRevert();
}

void TestAccessibility::floatingDocks_data()
{
    QTest::addColumn<QString>("dock");
    QTest::newRow("search") << "dockWidgetSearch";
    QTest::newRow("print view") << "dockWidgetPrintPreview";
}

// The docks that float beside the window, as a user opens them.
void TestAccessibility::floatingDocks()
{
    QFETCH(QString, dock);
    auto *d = window->findChild<QDockWidget *>(dock);
    QVERIFY(d);
    // Shown as a user opens it, so the audit sees the dock as it appears on screen.
    d->show();
    // Audited only once the dock is exposed, so its visibility and geometry are real.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const QStringList found = audit(d, dock);
    // Hidden before the verdict, so a failing row leaves no dock open for the next row.
    d->hide();
    QVERIFY2(Views::noFaults(found), "faults listed above");
}

// A plain QApplication; the program's drop-down reading comes from AccessibleComboBox::install in
// initTestCase.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
