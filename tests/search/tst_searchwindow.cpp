/*
 * Drives a real KQRMainWindow through its search dock and its completion-text command, and checks
 * the effects on widgets, QSettings and files on disk. Each test builds its own window with a
 * ScriptedPrompter in scope, so any message or file question the window raises is answered by
 * script. Reports are seeded through ReportFixture into the shared database, and the entry model
 * is reselected and fully fetched before a search runs. Tests that touch the global doc_modified
 * flag clear it again before the window goes out of scope.
 */
#include "../app/modaldriver.h"
#include "app/kqrmainwindow.h"
#include "app/search/kqrsearchwidget.h"
#include "app/search/searchindexfile.h"
#include "document/completerstore.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"
#include "reportfixture.h"
#include "testenv.h"
#include "text/editor/completereditor.h"

#include <QDockWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// The main window's search dock and completion-text command.
class tst_SearchWindow : public QObject
{
    Q_OBJECT

private slots:
    // Creates the shared test environment once and fixes the default locale for every test that
    // follows.
    void initTestCase();
    // Searches a seeded report and opens its pages in the print preview by double-clicking a hit.
    void doubleClickShowsTheHitsPages();
    // Changes a completion list in the modal editor and checks what the window wrote to QSettings.
    void completionTextsCommand();
    // Checks that Save and Save As empty the result tree but leave the panel usable.
    void saveEmptiesTheHits();
    // Checks that a search index built while the window idles is kept on disk and taken on the
    // next open.
    void keptIndexIsTakenWhenTheWindowOpensTheDiary();

private:
    // Made once in initTestCase and kept for the whole run; file() supplies the diary paths the
    // tests save and open.
    std::unique_ptr<TestEnv> env;
};

void tst_SearchWindow::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // German default locale, so locale-dependent formatting matches the German texts the tests
    // compare, such as "Bericht 008".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Report 901 holds no hit, so exactly one top-level result is expected, and its first child is
// taken as a page of that hit.
void tst_SearchWindow::doubleClickShowsTheHitsPages()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    KQRDocument *doc = w.getDocument();
    ReportFixture fx(*KQRDocument::database());
    fx.report({{"id", 901}, {"number", QStringLiteral("007")}, {"progress", QStringLiteral("nichts")}});
    fx.report({{"id", 902}, {"number", QStringLiteral("008")}, {"notice", QStringLiteral("Suchwort")}});
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // Both new rows must be in the model before the search, otherwise the hit in report 902 may
    // not be found.
    doc->modelEntryAll()->select();
    doc->modelEntryAll()->fetch_all();

    auto *dock = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetSearch"));
    // The dock starts hidden; the same settings action shows it here and hides it again at the end
    // of the test.
    QVERIFY(dock->isHidden());
    w.ui.actionSettingsSearch->trigger();
    QVERIFY(!dock->isHidden());
    auto *panel = w.findChild<KQRSearchWidget *>(QStringLiteral("searchWidget"));
    QCOMPARE(dock->widget(), panel);
    // The panel must be enabled before its search button does anything.
    QVERIFY(panel->isEnabled());

    panel->ui.lineEditSearchText->setText(QStringLiteral("Suchwort"));
    panel->ui.pushButtonSearch->click();
    QTreeWidget *tree = panel->ui.treeWidgetResult;
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Bericht 008"));

    // The hit's pages, with the text marked, in the preview dock.
    auto *preview = w.findChild<QDockWidget *>(QStringLiteral("dockWidgetPrintPreview"));
    QVERIFY(preview->isHidden());
    tree->expandItem(tree->topLevelItem(0));
    // Emits the tree's signal directly instead of simulating a mouse double-click; the hit was
    // expanded first so child(0) exists.
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(0), 0);
    QVERIFY(!preview->isHidden());

    w.ui.actionSettingsSearch->trigger();
    QVERIFY(dock->isHidden());
    // Resets the global flag so the window is destroyed with an unmodified document.
    doc_modified = false;
}

void tst_SearchWindow::completionTextsCommand()
{
    ScriptedPrompter prompter;
    // Set before the window is built, so the window works on the language-42 lists whose keys
    // carry the prefix completer_42.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    KQRMainWindow w;
    QVERIFY(w.ui.actionVorschlagtexte->isEnabled());
    QCOMPARE(w.ui.actionVorschlagtexte->text(), QStringLiteral("Texte ändern - Eingabe"));
    bool seen = false;
    // The handler has to be installed before the trigger, because the modal dialog blocks
    // trigger() until it is closed.
    onModalDialog<CompleterEditor>(&w, [&](CompleterEditor *dialog) {
        seen = true;
        CompleterModel *model = dialog->completerModel();
        // Unchecks column 1 of the row titled "Witterung Wind", which is stored as that list's
        // enabled flag.
        for (int r = 0; r < model->count(); ++r)
            if (model->info(r)->tableTitle == QLatin1String("Witterung Wind"))
                model->setData(model->index(r, 1), Qt::Unchecked, Qt::CheckStateRole);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click();
    });
    w.ui.actionVorschlagtexte->trigger();
    QVERIFY(seen);
    QCOMPARE(QSettings().value("completer_42/Witterung Wind/simple/enabled").toBool(), false);
    // The lists of the report tables the window holds carry their ids for the mobile app.
    KQRSqlTableModel *workforce = nullptr;
    // Keeps the last model of the workforce type if several exist; the test needs only one.
    for (KQRSqlTableModel *m : w.findChildren<KQRSqlTableModel *>())
        if (m->getTableType() == KQRSqlTableModel::ENTRY_WORKFORCE)
            workforce = m;
    QVERIFY(workforce);
    const QString table = QStringLiteral("completer_42/") + workforce->objectName();
    // For completer_42/<model name>, the expected values are tableID 0, columnID equal to the
    // field index of "comment", and regIdx 1.
    QCOMPARE(QSettings().value(table + "/tableID").toInt(), 0);
    const int column = workforce->fieldIndex("comment");
    const QString field = workforce->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(QSettings().value(table + "/" + field + "/columnID").toInt(), column);
    QCOMPARE(QSettings().value(table + "/" + field + "/regIdx").toInt(), 1);
    doc_modified = false;
}

// Both reports contain "Suchwort", so every search below expects two top-level hits.
void tst_SearchWindow::saveEmptiesTheHits()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    ReportFixture fx(*KQRDocument::database());
    fx.report({{"id", 901}, {"number", QStringLiteral("001")}, {"notice", QStringLiteral("Suchwort Decke")}});
    fx.report(
        {{"id", 902}, {"number", QStringLiteral("002")}, {"progress", QStringLiteral("Suchwort Wand")}});
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    w.getDocument()->modelEntryAll()->select();
    w.getDocument()->modelEntryAll()->fetch_all();
    const QString path = env->file(QStringLiteral("Gespeichert.wl2"));
    // The answer is queued before the trigger, so the Save As file question takes this path and
    // the document has a file before plain Save is tested.
    prompter.answerText(path);
    w.ui.actionFileSaveAs->trigger();
    QCOMPARE(w.getDocument()->getFilepath(), path);

    w.ui.actionSettingsSearch->trigger();
    auto *panel = w.findChild<KQRSearchWidget *>(QStringLiteral("searchWidget"));
    QTreeWidget *tree = panel->ui.treeWidgetResult;
    // Runs a fresh search and returns the number of top-level hits, so each save can be checked
    // for emptying the tree and for a working panel.
    const auto search = [&] {
        panel->ui.lineEditSearchText->setText(QStringLiteral("Suchwort"));
        panel->ui.pushButtonSearch->click();
        return tree->topLevelItemCount();
    };

    // Speichern, with and without a change, and Speichern unter: each leaves an empty tree
    // and a panel that finds the hits again.
    QCOMPARE(search(), 2);
    // Forces a real save; the next check proves the save cleared the flag.
    doc_modified = true;
    w.ui.actionFileSave->trigger();
    QVERIFY(!doc_modified);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(panel->isEnabled());
    QCOMPARE(search(), 2);
    // The document is unchanged now, and this save must still empty the tree.
    w.ui.actionFileSave->trigger();
    QCOMPARE(tree->topLevelItemCount(), 0);

    QCOMPARE(search(), 2);
    const QString copy = env->file(QStringLiteral("Kopie.wl2"));
    prompter.answerText(copy);
    w.ui.actionFileSaveAs->trigger();
    QCOMPARE(w.getDocument()->getFilepath(), copy);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(search(), 2);
    QVERIFY(w.closeDocument(false));
    // A save or close that reported a problem would show up here as a Critical or Warning prompt.
    QVERIFY2(prompter.count(Prompter::Critical) == 0 && prompter.count(Prompter::Warning) == 0,
             qPrintable(prompter.dump()));
}

// Uses 1,000 reports so that building the index needs more than one slice.
void tst_SearchWindow::keptIndexIsTakenWhenTheWindowOpensTheDiary()
{
    ScriptedPrompter prompter;
    RealisticDiary::Shape shape;
    shape.reports = 1000;
    const QString path = env->file(QStringLiteral("Fenster.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    KQRMainWindow w;
    // Calls the panel's slot by name; DirectConnection runs it synchronously, so the state can be
    // checked right after the call.
    const auto slice = [&w] {
        auto *panel = w.findChild<KQRSearchWidget *>(QStringLiteral("searchWidget"));
        QVERIFY(QMetaObject::invokeMethod(panel, "buildIndexSlice", Qt::DirectConnection));
    };

    // Made while the window idles, kept, and taken by the panel of the next open: whether the
    // panel is there at the open or comes later, 1,000 reports are never made in one slice.
    QCOMPARE(w.openDocument(path, true, false), 0);
    w.ui.actionSettingsSearch->trigger();
    auto *panel = w.findChild<KQRSearchWidget *>(QStringLiteral("searchWidget"));
    // Waits up to 60 s while the event loop runs the idle slices that build the index.
    QTRY_VERIFY_WITH_TIMEOUT(panel->searchIndex().isBuilt(), 60000);
    // The built index is kept in a file whose name SearchIndexFile derives from the diary path.
    QVERIFY(QFile::exists(SearchIndexFile::fileName(path)));
    QVERIFY(w.closeDocument(false));
    QCOMPARE(w.openDocument(path, true, false), 0);
    // Never while the window shows it is busy, the open itself included.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // While the wait cursor is set, a slice must do nothing, so the index stays unbuilt.
    slice();
    QVERIFY(!panel->searchIndex().isBuilt());
    QGuiApplication::restoreOverrideCursor();
    // A single slice is enough only because the kept index file is taken; 1,000 reports are not
    // indexed in one slice.
    slice();
    QVERIFY(panel->searchIndex().isBuilt());
    QVERIFY(w.closeDocument(false));

    // A second window opens the diary before the panel exists, which covers the case where the
    // panel comes after the open.
    KQRMainWindow later;
    QCOMPARE(later.openDocument(path, true, false), 0);
    later.ui.actionSettingsSearch->trigger();
    auto *laterPanel = later.findChild<KQRSearchWidget *>(QStringLiteral("searchWidget"));
    QVERIFY(QMetaObject::invokeMethod(laterPanel, "buildIndexSlice", Qt::DirectConnection));
    QVERIFY(laterPanel->searchIndex().isBuilt());
    laterPanel->ui.lineEditSearchText->setText(QStringLiteral("Treppenhaus"));
    laterPanel->ui.pushButtonSearch->click();
    // The index taken from the file answers a search for a word from the realistic diary.
    QVERIFY(laterPanel->ui.treeWidgetResult->topLevelItemCount() > 0);
    QVERIFY(later.closeDocument(false));
    // Neither window may have raised any prompt during opens, slices or closes.
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
}

QTEST_MAIN(tst_SearchWindow)
#include "tst_searchwindow.moc"
