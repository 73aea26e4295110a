/*
 * Drives the completion-list editor dialog through its widgets, slots and model, then checks what
 * it leaves in QSettings under the completer_42 group. Before each test, init clears the settings,
 * sets the language number, puts the default lists back and clears completer_modified, so each
 * result depends only on that test's own steps. The select helper picks a list the way a click in
 * the field table does. Most tests close the dialog through its OK or Cancel slot inside a block,
 * so the stored state is read only after the dialog has been destroyed. ScriptedPrompter answers
 * the dialog's questions and records them.
 */
#include "../text/textfixture.h"
#include "document/completerstore.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"
#include "text/editor/completereditor.h"
#include "text/kqrcompleter.h"
#include "text/kqrcompleterlineedit.h"
#include "text/registernames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

// Each slot is one scenario on a fresh dialog; QTEST_MAIN runs them in declaration order, with
// init before each one.
class tst_CompleterEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void namesOrderedByTab();
    void switchOffWritesOnlyEnabled();
    void addMoveDeleteAll();
    void textsMoveByKeyboard();
    void buttonsFollowSelection();
    void resetStaysWhenCancelled();
    void cancelAsks();
    void geometryKept();
    void okHookAndLiveCompleter();

private:
    // Selects the list table/field in the dialog; returns its info.
    CompleterInfo *select(CompleterEditor &dialog, const QString &table, const QString &field);
    // Created once for the whole run, so every test writes below the same temporary HOME and
    // config folders, never the user's own.
    std::unique_ptr<TestEnv> m_env;
};

void tst_CompleterEditor::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // Fixes the default locale, so the dialog's output does not depend on the machine running the
    // tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The eight register names that prefix the field names, as in "Bautenstand - Witterung Wind"
    // below; namesOrderedByTab checks that prefix.
    _registerNames = QStringList{"Bautenstand", "Anwesende", "Störungen",           "Bauablauf",
                                 "Vermerke",    "Baustoffe", "Pläne und Dokumente", "Geräte und Maschinen"};
}

void tst_CompleterEditor::init()
{
    QSettings().clear();
    // The dialog and the tests read and write lists below completer_42, which follows from this
    // value.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    // Every test starts from the default lists: with no other entry written, the model holds 11 of
    // them.
    CompleterEditor::resetToDefaults(false);
    // Only okHookAndLiveCompleter installs a hook; clearing it keeps its lambda, which captures a
    // local, from outliving that test.
    CompleterEditor::initCompleters4SyncHook = nullptr;
    // Cleared so a test that expects the flag set can tell that its own dialog set it.
    completer_modified = false;
}

CompleterInfo *tst_CompleterEditor::select(CompleterEditor &dialog, const QString &table,
                                           const QString &field)
{
    auto *view = dialog.findChild<QTableView *>(QStringLiteral("tvFields"));
    CompleterModel *model = dialog.completerModel();
    // The view shows a sorted proxy, so each proxy row is mapped back to the source row before the
    // model's info is asked for it.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    for (int r = 0; r < proxy->rowCount(); ++r) {
        CompleterInfo *i = model->info(proxy->mapToSource(proxy->index(r, 0)).row());
        if (i->tableTitle == table && i->fieldTitle == field) {
            // Making the row current is what brings the list's texts into lvValues; returns
            // nullptr when no list matches table and field.
            view->setCurrentIndex(proxy->index(r, 0));
            return i;
        }
    }
    return nullptr;
}

void tst_CompleterEditor::namesOrderedByTab()
{
    CompleterEditor dialog;
    auto *view = dialog.findChild<QTableView *>(QStringLiteral("tvFields"));
    QAbstractItemModel *m = view->model();
    // The default set holds 11 lists; resetStaysWhenCancelled relies on the same count.
    QCOMPARE(m->rowCount(), 11);
    QStringList names;
    int lastTab = -1;
    for (int r = 0; r < m->rowCount(); ++r) {
        names << m->index(r, 0).data().toString();
        // RegisterIndexRole on the switch column gives each row's tab; a non-decreasing sequence
        // shows the rows are sorted by tab first.
        const int tab = m->index(r, 1).data(CompleterModel::RegisterIndexRole).toInt();
        QVERIFY2(tab >= lastTab, qPrintable(names.join('\n')));
        lastTab = tab;
    }
    QVERIFY2(names.contains("Bautenstand - Witterung Wind"), qPrintable(names.join('\n')));
    QVERIFY2(names.contains("Baustoffe - Baustoffe - Einheit"), qPrintable(names.join('\n')));
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Feld"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Aktiv"));
    // Column 1 is the on/off switch: checkable and checked by default, while the name column is
    // not checkable.
    QCOMPARE(m->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable));
    // Only the switch column accepts changes.
    QVERIFY(!dialog.completerModel()->setData(dialog.completerModel()->index(0, 0), false, Qt::EditRole));
}

void tst_CompleterEditor::switchOffWritesOnlyEnabled()
{
    const QString wind = QStringLiteral("completer_42/Witterung Wind/simple");
    // Read before the dialog opens, so the later compare shows that switching a list off leaves
    // its texts as they were.
    const QStringList before = storedValues(wind);
    {
        CompleterEditor dialog;
        CompleterModel *model = dialog.completerModel();
        for (int r = 0; r < model->count(); ++r)
            if (model->info(r)->tableTitle == QLatin1String("Witterung Wind"))
                QVERIFY(model->setData(model->index(r, 1), Qt::Unchecked, Qt::CheckStateRole));
        // Invoked by name because the slot is private; the dialog is destroyed when the block
        // ends, before the settings are read.
        QMetaObject::invokeMethod(&dialog, "on_pushButtonOk_clicked");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QSettings s;
    QCOMPARE(s.value(wind + "/enabled").toBool(), false);
    // OK stamps updateTime only on lists it wrote; the Bewölkung checks below show that unchanged
    // lists get neither key.
    QVERIFY(!s.value(wind + "/updateTime").toString().isEmpty());
    QCOMPARE(storedValues(wind), before);
    QVERIFY(completer_modified);
    // Other lists are not touched.
    QVERIFY(!s.contains("completer_42/Witterung Bewölkung/simple/updateTime"));
    QVERIFY(!s.contains("completer_42/Witterung Bewölkung/simple/enabled"));
}

void tst_CompleterEditor::addMoveDeleteAll()
{
    const QString unit = QStringLiteral("completer_42/Baustoffe/Einheit");
    const QString rooms = QStringLiteral("completer_42/Mängel/Raumname");
    const QStringList units = storedValues(unit);
    QVERIFY(units.size() >= 3);
    {
        CompleterEditor dialog;
        auto *lv = dialog.findChild<QListView *>(QStringLiteral("lvValues"));
        CompleterInfo *info = select(dialog, "Baustoffe", "Einheit");
        QVERIFY(info && info->valuesModel);
        // Insert after the current text; then move the last text to the top, as a drag does.
        lv->setCurrentIndex(info->valuesModel->index(0));
        dialog.sl_addItem();
        lv->closePersistentEditor(lv->currentIndex());
        const int last = info->valuesModel->rowCount() - 1;
        // Moving the last row to row 0 stands for a drag onto the top of the list.
        QVERIFY(info->valuesModel->moveRows(QModelIndex(), last, 1, QModelIndex(), 0));

        CompleterInfo *roomInfo = select(dialog, "Mängel", "Raumname");
        lv->setCurrentIndex(roomInfo->valuesModel->index(0));
        dialog.sl_deleteAllItems();
        // Back on the first list, its changes are still there.
        select(dialog, "Baustoffe", "Einheit");
        // Switching lists keeps each list's own model, so the Einheit list still has the added
        // text after Raumname was emptied.
        QCOMPARE(lv->model()->rowCount(), units.size() + 1);
        QMetaObject::invokeMethod(&dialog, "on_pushButtonOk_clicked");
    }
    // Worked trace for units a, b, c: the insert gives a, <Neuer Eintrag>, b, c, and moving the
    // last to the front gives c, a, <Neuer Eintrag>, b.
    QStringList expected = units;
    expected.insert(1, QStringLiteral("<Neuer Eintrag>"));
    expected.prepend(expected.takeLast());
    QCOMPARE(storedValues(unit), expected);
    // Deleting every text stores size 0 and leaves no first element behind.
    QCOMPARE(QSettings().value(rooms + "/values/size").toInt(), 0);
    QVERIFY(!QSettings().contains(rooms + "/values/1/centry"));
    // The switch was not touched: no "enabled" written.
    QVERIFY(!QSettings().contains(unit + "/enabled"));
}

// Texts are reordered by dragging them; Ctrl+Shift+Up/Down moves the current one a place, and
// OK stores that order.
void tst_CompleterEditor::textsMoveByKeyboard()
{
    const QString unit = QStringLiteral("completer_42/Baustoffe/Einheit");
    const QStringList units = storedValues(unit);
    QVERIFY(units.size() >= 3);
    {
        CompleterEditor dialog;
        dialog.show();
        // The key presses below need a shown, exposed window to reach the list view.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *lv = dialog.findChild<QListView *>(QStringLiteral("lvValues"));
        CompleterInfo *info = select(dialog, "Baustoffe", "Einheit");
        QVERIFY(info && info->valuesModel);
        lv->setFocus();
        const Qt::KeyboardModifiers move = Qt::ControlModifier | Qt::ShiftModifier;
        // The first text cannot go up, the last not down.
        lv->setCurrentIndex(lv->model()->index(0, 0));
        // These two presses at the ends must change nothing, which the compare after them checks.
        QTest::keyClick(lv, Qt::Key_Up, move);
        lv->setCurrentIndex(lv->model()->index(units.size() - 1, 0));
        QTest::keyClick(lv, Qt::Key_Down, move);
        QCOMPARE(info->valuesModel->stringList(), units);
        // The second one down twice, the last one up once; the moved text stays current.
        lv->setCurrentIndex(lv->model()->index(1, 0));
        QTest::keyClick(lv, Qt::Key_Down, move);
        QTest::keyClick(lv, Qt::Key_Down, move);
        // After two moves down the current row holds the original second text, and no editor has
        // been opened on it.
        QCOMPARE(lv->currentIndex().data().toString(), units.at(1));
        QVERIFY(!lv->indexWidget(lv->currentIndex()));
        lv->setCurrentIndex(lv->model()->index(units.size() - 1, 0));
        QTest::keyClick(lv, Qt::Key_Up, move);
        QMetaObject::invokeMethod(&dialog, "on_pushButtonOk_clicked");
    }
    // Worked trace for a, b, c, d, e: b down twice gives a, c, d, b, e; then e up once gives a, c,
    // d, e, b, the same as these two moves.
    QStringList expected = units;
    expected.move(1, 3);
    expected.move(units.size() - 1, units.size() - 2);
    QCOMPARE(storedValues(unit), expected);
}

void tst_CompleterEditor::buttonsFollowSelection()
{
    CompleterEditor dialog;
    auto *add = dialog.findChild<QToolButton *>(QStringLiteral("tb_addItem"));
    auto *del = dialog.findChild<QToolButton *>(QStringLiteral("tb_deleteItem"));
    auto *delAll = dialog.findChild<QToolButton *>(QStringLiteral("tb_deleteAllItems"));
    // With no list selected all three buttons are off; a list alone enables add, and a current
    // text also enables both delete buttons.
    QVERIFY(!add->isEnabled() && !del->isEnabled() && !delAll->isEnabled());
    CompleterInfo *info = select(dialog, "Baustoffe", "Einheit");
    QVERIFY(add->isEnabled() && !del->isEnabled() && !delAll->isEnabled());
    dialog.findChild<QListView *>(QStringLiteral("lvValues"))->setCurrentIndex(info->valuesModel->index(1));
    QVERIFY(del->isEnabled() && delAll->isEnabled());

    // All off, all on: each list marked changed once.
    dialog.findChild<QToolButton *>(QStringLiteral("tb_allCompletersOff"))->click();
    CompleterModel *model = dialog.completerModel();
    for (int r = 0; r < model->count(); ++r)
        QVERIFY(!model->info(r)->enabled && model->info(r)->modified);
    dialog.findChild<QToolButton *>(QStringLiteral("tb_allCompletersOn"))->click();
    QVERIFY(model->info(0)->enabled);
}

void tst_CompleterEditor::resetStaysWhenCancelled()
{
    // Writes a twelfth, user-made list, which a reset must remove.
    CompleterEditor::writeEntry(1, "Eigene", "Liste", {"a", "b"});
    ScriptedPrompter prompter;
    {
        CompleterEditor dialog;
        QCOMPARE(dialog.completerModel()->count(), 12);
        prompter.answer(QMessageBox::Ok);
        // With Ok answered, the reset drops the model to the 11 default lists and asks with the
        // title and text checked here.
        dialog.sl_resetToDefaults();
        QCOMPARE(prompter.log().at(0).title, QStringLiteral("Alle Completer zurücksetzen"));
        QCOMPARE(prompter.log().at(0).text,
                 QStringLiteral("Alle Completer werden auf den Auslieferungszustand zurückgesetzt.\n"
                                "Alle eingegebenen Textvorschläge werden dabei gelöscht!"));
        QCOMPARE(dialog.completerModel()->count(), 11);
        prompter.answer(QMessageBox::Ok);
        // The second Ok answers the discard question of Cancel; the dialog closes as Rejected.
        QMetaObject::invokeMethod(&dialog, "on_pushButtonCancel_clicked");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // The user list is still gone after Cancel: the reset is stored at once and not undone by
    // cancelling the dialog.
    QVERIFY(!storedLists("completer_42").contains("Eigene/Liste"));

    // Cancelling the reset question changes nothing.
    CompleterEditor::writeEntry(1, "Eigene", "Liste", {"a"});
    CompleterEditor dialog;
    prompter.answer(QMessageBox::Cancel);
    // Cancel answered to the reset question keeps the user list in settings.
    dialog.sl_resetToDefaults();
    QVERIFY(storedLists("completer_42").contains("Eigene/Liste"));
}

void tst_CompleterEditor::cancelAsks()
{
    const QString wind = QStringLiteral("completer_42/Witterung Wind/simple");
    ScriptedPrompter prompter;
    CompleterEditor dialog;
    dialog.show();
    CompleterInfo *info = select(dialog, "Witterung Wind", "simple");
    dialog.findChild<QListView *>(QStringLiteral("lvValues"))->setCurrentIndex(info->valuesModel->index(0));
    // Deletes the first Wind text, so the dialog has an unsaved change when Cancel is pressed.
    dialog.sl_deleteItem();

    // Abort answered to the discard question keeps the dialog open with its change.
    prompter.answer(QMessageBox::Abort);
    QMetaObject::invokeMethod(&dialog, "on_pushButtonCancel_clicked");
    QCOMPARE(prompter.log().last().title, QStringLiteral("Änderungen verwerfen"));
    QCOMPARE(prompter.log().last().text, QStringLiteral("Sollen die Änderungen verworfen werden?"));
    QVERIFY(dialog.isVisible());
    QVERIFY(info->valuesModel->isModified());

    // Closing the window and Escape ask the same.
    prompter.answer(QMessageBox::Abort);
    dialog.close();
    QVERIFY(dialog.isVisible());
    prompter.answer(QMessageBox::Abort);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(info->valuesModel->isModified());

    const QStringList before = storedValues(wind);
    prompter.answer(QMessageBox::Ok);
    QMetaObject::invokeMethod(&dialog, "on_pushButtonCancel_clicked");
    QVERIFY(!dialog.isVisible());
    // Four questions in all: Cancel, close, Escape and the final Cancel, each asked the same way.
    QCOMPARE(prompter.count(Prompter::Question), 4);
    QCOMPARE(storedValues(wind), before);
    // Discarding writes nothing: the texts are as before and no updateTime key exists.
    QVERIFY(!QSettings().contains(wind + "/updateTime"));
}

void tst_CompleterEditor::geometryKept()
{
    QSize stored;
    {
        CompleterEditor dialog;
        // The height the dialog opens with while no geometry is stored, since init cleared the
        // settings.
        QCOMPARE(dialog.height(), 397);
        dialog.show();
        dialog.resize(1200, 600);
        stored = dialog.size();
    }
    // Destroying the dialog stores its geometry together with a version number, and the next
    // dialog opens with the stored size.
    QCOMPARE(QSettings().value("Geometries/CompleterEditor/Version").toInt(), 3);
    CompleterEditor dialog;
    QCOMPARE(dialog.size(), stored);
}

void tst_CompleterEditor::okHookAndLiveCompleter()
{
    const QString wind = QStringLiteral("completer_42/Witterung Wind/simple");
    int hookCalls = 0;
    // Counts calls of the hook: the dialog calls it once when built and once more on OK.
    CompleterEditor::initCompleters4SyncHook = [&] { ++hookCalls; };

    // A live field whose completer learned a text before the dialog.
    QWidget window;
    auto *edit = new KQRCompleterLineEdit(&window);
    // Gives the field the Witterung Wind table, so its completer reads and writes that list.
    edit->setCompleterData(0, "Witterung Wind", -1, QString(), -1);
    edit->createCompleter();
    auto *live = window.findChild<KQRCompleter *>();
    QVERIFY(live);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    auto *button = edit->findChild<QToolButton *>(QStringLiteral("toolButtonCompleter"));
    QVERIFY(!button->isHidden());
    // The completer learns a text, and writeSettings stores it before the dialog opens, so the
    // dialog reads Orkan from the list.
    live->appendEntry(QStringLiteral("Orkan"));
    for (KQRCompleter *c : window.findChildren<KQRCompleter *>())
        c->writeSettings(true);

    {
        CompleterEditor dialog;
        QCOMPARE(hookCalls, 1);
        CompleterModel *model = dialog.completerModel();
        for (int r = 0; r < model->count(); ++r)
            if (model->info(r)->tableTitle == QLatin1String("Witterung Wind"))
                model->setData(model->index(r, 1), Qt::Unchecked, Qt::CheckStateRole);
        QMetaObject::invokeMethod(&dialog, "on_pushButtonOk_clicked");
        QCOMPARE(hookCalls, 2);
    }
    // What the main window does after OK.
    edit->createCompleter();
    for (KQRCompleter *c : window.findChildren<KQRCompleter *>())
        c->updateStatus();
    QVERIFY(!window.findChild<KQRCompleter *>());
    QVERIFY(button->isHidden());
    edit->clearFocus();
    edit->setFocus();
    QVERIFY(button->isHidden());
    // Deleting the field and its completer must not write the earlier enabled state or drop the
    // learned text, which the last two checks show.
    delete edit;
    // Nothing wrote the old state back.
    QCOMPARE(QSettings().value(wind + "/enabled").toBool(), false);
    QVERIFY(storedValues(wind).contains(QStringLiteral("Orkan")));
}

QTEST_MAIN(tst_CompleterEditor)
#include "tst_completereditor.moc"
