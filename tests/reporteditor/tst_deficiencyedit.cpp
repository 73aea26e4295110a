// The deficiency table of the report editor driven from the keyboard and the mouse: a description
// that repeats another one is kept, warned about and handed back to the user.
#include "editorfixture.h"

#include "editor/cells/kqritemdelegate.h"
#include "editor/tableview/kqrtableview.h"

#include <QMessageBox>
#include <QTabWidget>
#include <QTextEdit>

using namespace EditorFixture;

namespace
{
// Report 1 with the deficiencies "Riss in Wand" and "Putzschaden".
Fill twoDeficiencies()
{
    return [](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"})(f, db))
            return false;
        int pos = 0;
        for (const char *text : {"Riss in Wand", "Putzschaden"})
            f.insert(
                "entry_progress",
                {{"entry_id", 1}, {"type", 4}, {"description", text}, {"roomname", "Bad"}, {"pos", ++pos}});
        return f.ok();
    };
}

// The editor the view has open, or null.
QTextEdit *openEditor()
{
    return qobject_cast<QTextEdit *>(QApplication::focusWidget());
}
} // namespace

class TestDeficiencyEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env = germanEnvironment(); }
    void init() { doc_modified = false; }
    void cleanup() { KQRItemDelegate::clearReopenedDescription(); }

    void duplicateReopensWhateverEndsTheEdit_data();
    void duplicateReopensWhateverEndsTheEdit();

private:
    std::unique_ptr<TestEnv> env;
};

void TestDeficiencyEdit::duplicateReopensWhateverEndsTheEdit_data()
{
    QTest::addColumn<QString>("end");  // how the user leaves the description
    QTest::addColumn<bool>("realBox"); // the real warning with its own event loop
    QTest::newRow("Tab, real warning") << "tab" << true;
    QTest::newRow("Shift+Tab, real warning") << "backtab" << true;
    QTest::newRow("Enter, real warning") << "enter" << true;
    QTest::newRow("click on another cell, real warning") << "click" << true;
    QTest::newRow("Tab, scripted warning") << "tab" << false;
}

void TestDeficiencyEdit::duplicateReopensWhateverEndsTheEdit()
{
    QFETCH(QString, end);
    QFETCH(bool, realBox);
    Document doc(*env, twoDeficiencies());
    QVERIFY(doc.get());
    std::unique_ptr<ScriptedPrompter> prompter;
    if (!realBox)
        prompter = std::make_unique<ScriptedPrompter>();

    // The user answers every warning with Return, also one that comes while the
    // editor closes.
    QStringList warnings;
    QTimer answer;
    if (realBox) {
        connect(&answer, &QTimer::timeout, [&warnings] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                warnings << box->windowTitle() + ": " + box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        answer.start(10);
    }
    KQREntryWidget editor;
    editor.resize(1220, 680);
    editor.slotDocumentOpened(doc.get());
    editor.form.tabWidget->setCurrentIndex(KQREntryWidget::REGISTER_DISTURBANCES);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));

    KQRTableView *view = editor.form.entrydataDfcy;
    KQRSqlTableModel *dfcy = doc->modelEntryDfcy(1);
    QCOMPARE(dfcy->rowCount(), 2);
    const QModelIndex second = dfcy->index(1, dfcy->fieldIndex("description"));
    QCOMPARE(second.data(Qt::EditRole).toString(), QString("Putzschaden"));

    // Start editing the second description as a user does: select the cell, press F2.
    view->setFocus();
    view->setCurrentIndex(second);
    if (!view->indexWidget(second))
        QTest::keyClick(view, Qt::Key_F2);
    QTRY_VERIFY(openEditor() && view->indexWidget(second) == openEditor());
    QTextEdit *first = openEditor();
    first->selectAll();
    QTest::keyClicks(first, "Riss in Wand");

    QPointer<QTextEdit> left(first);
    if (end == "tab")
        QTest::keyClick(first, Qt::Key_Tab);
    else if (end == "backtab")
        QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (end == "enter")
        QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(dfcy->index(0, dfcy->fieldIndex("description"))).center());

    // The warning came, the text is kept for now, and the description's editor is open again.
    if (!realBox)
        for (const ScriptedPrompter::Entry &e : prompter->log())
            warnings << e.title + ": " + e.text;
    QTRY_COMPARE(warnings, QStringList{"Mängeltabelle: Es existiert bereits ein Mangel mit dieser "
                                       "Beschreibung.\nBitte ändern Sie die Beschreibung."});
    QTRY_VERIFY(!left);
    QTRY_VERIFY(view->indexWidget(second) && view->indexWidget(second)->isVisible());
    // Without a window manager nobody gives the window its activation back after the box or
    // the completion list.
    if (!editor.isActiveWindow()) {
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
    }
    QTRY_VERIFY(openEditor());
    QCOMPARE(view->currentIndex(), second);
    QCOMPARE(view->indexWidget(second), openEditor());
    QCOMPARE(openEditor()->toPlainText(), QString("Riss in Wand"));
    QCOMPARE(second.data(Qt::EditRole).toString(), QString("Riss in Wand"));

    // Tab stays in it; Escape brings the old description back and ends the edit.
    QTextEdit *reopened = openEditor();
    QTest::keyClick(reopened, Qt::Key_Tab);
    QCOMPARE(openEditor(), reopened);
    QTest::keyClick(reopened, Qt::Key_Escape);
    QCOMPARE(second.data(Qt::EditRole).toString(), QString("Putzschaden"));
    QTRY_VERIFY(!openEditor());
    QVERIFY(KQRItemDelegate::reopenedDescription().isEmpty());
    QCOMPARE(realBox ? warnings.size() : prompter->log().size(), 1);

    // The diary keeps one "Riss in Wand"; nothing else of the row was touched.
    QVERIFY(dfcy->submitAll());
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_progress WHERE description = 'Riss in Wand'").toInt(), 1);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_progress WHERE description = 'Putzschaden'").toInt(), 1);
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_progress WHERE roomname = 'Bad'").toInt(), 2);
}

QTEST_MAIN(TestDeficiencyEdit)
#include "tst_deficiencyedit.moc"
