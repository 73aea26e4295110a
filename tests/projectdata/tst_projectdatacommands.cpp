/*
 * Tests that the main window's project-data commands show the shared project-data dialog on their
 * own tab, that the dialog keeps its size between shows and into a new window, that the
 * company-list import and export commands open the export options dialog with their own title, and
 * that deleting a company used by an unsaved row of the shown report warns first. Every test
 * builds a KQRMainWindow over the TestEnv made once in initTestCase. Each modal dialog is handled
 * by a callback given to onModalDialog before the action that shows it is triggered.
 */
#include "../app/modaldriver.h"
#include "app/kqrmainwindow.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "platform/scriptedprompter.h"
#include "projectdata/kqrcompanytableview.h"
#include "projectdata/kqrexportoptionsdialog.h"
#include "projectdata/kqrprojectdatawidget.h"
#include "testenv.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

class TestProjectDataCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env.reset(new TestEnv); }
    void commandsOpenTheirTab();
    void companyListCommands();
    void deleteWarnsOfTheShownReportsRows();

private:
    std::unique_ptr<TestEnv> env;
};

void TestProjectDataCommands::commandsOpenTheirTab()
{
    KQRMainWindow w;
    // The quick company dialog is behind the pickers' "Neu..." from the start.
    QVERIFY(bool(CWkCompanyComboBox::companyDialog));
    KQRProjectDataWidget *dialog = w.projectDataDialog();
    QCOMPARE(dialog, w.findChild<KQRProjectDataWidget *>("projectDataWidget"));
    QVERIFY(dialog->isEnabled());
    // Each command paired with the tab index its dialog must show.
    const QList<QPair<QAction *, int>> commands = {{w.ui.actionSettingsProjectData, 0},
                                                   {w.ui.actionSettingsCompanyList, 1},
                                                   {w.ui.actionFormatCompany, 2}};
    // Each show resizes the dialog to size plus 10 by 10, and size then grows by the same step, so
    // the next command expects what the one before left: 760x640 becomes 770x650 on the first
    // show, and the second show must report 770x650.
    QSize size(760, 640);
    for (const auto &command : commands) {
        int tab = -1;
        QSize shown;
        onModalDialog<KQRProjectDataWidget>(this, [&](KQRProjectDataWidget *d) {
            tab = d->findChild<QTabWidget *>("tabWidget")->currentIndex();
            shown = d->size();
            d->resize(size + QSize(10, 10));
            d->findChild<QPushButton *>("pushButtonCancel")->click();
        });
        command.first->trigger();
        QCOMPARE(tab, command.second);
        // The first show is skipped, as its starting size is not set by this test.
        if (command.second > 0)
            QCOMPARE(shown, size); // kept from the run before
        size += QSize(10, 10);
    }
    // A settings-exchange import makes the dialog take the imported widths at its next show.
    importedSettings = false;
    // Calling the slot by name fails the check if no such slot exists.
    QVERIFY(QMetaObject::invokeMethod(&w, "slotSettingsImported"));
    QVERIFY(importedSettings);
    onModalDialog<KQRProjectDataWidget>(this, [](KQRProjectDataWidget *d) { d->reject(); });
    w.ui.actionSettingsCompanyList->trigger();
    // The flag is cleared by the dialog's next show.
    QVERIFY(!importedSettings);

    // The size also survives the program: a new window's dialog starts with it.
    KQRMainWindow again;
    // After three shows, size is 790x670, the size the last resize in the loop set.
    QCOMPARE(again.projectDataDialog()->size(), size);
}

void TestProjectDataCommands::companyListCommands()
{
    KQRMainWindow w;
    for (QAction *action : {w.ui.actionEntryImportTextCompany, w.ui.actionEntryExportTextCompany}) {
        QString title;
        onModalDialog<KQRExportoptionsDialog>(this, [&](KQRExportoptionsDialog *d) {
            title = d->windowTitle();
            d->reject();
        });
        action->trigger();
        // Import and export share the dialog class and differ only in title.
        QCOMPARE(title, action == w.ui.actionEntryImportTextCompany
                            ? QStringLiteral("Firmenliste Importieren")
                            : QStringLiteral("Firmenliste export"));
    }
}

void TestProjectDataCommands::deleteWarnsOfTheShownReportsRows()
{
    // A company named in the shown report, in a row not stored yet, is in use all the same:
    // removing it without the warning leaves the report naming no company.
    KQRMainWindow w;
    KQRDocument *doc = KQRDocument::theDocument;
    QVERIFY(doc && doc->isStateValid());
    ScriptedPrompter prompter;
    KQRSqlTableModel *companies = doc->modelCompany2();
    const int row = doc->appendCompany2();
    QVERIFY(companies->setData(row, QStringLiteral("company"), QStringLiteral("Stein GmbH")));
    QVERIFY(companies->submitAll());
    // The id is read from the last row, taken to be the company just stored.
    const int companyId =
        companies->data(companies->rowCount() - 1, QStringLiteral("id"), Qt::EditRole).toInt();
    const int entryId = w.ui.widgetEntry->currentEntryId();
    QVERIFY(entryId > 0);
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(entryId);
    const int workforceRow = doc->appendEntryWorkforce(entryId);
    // The workforce row names the company but is not submitted, which the next check confirms.
    QVERIFY(workforce->setData(workforceRow, QStringLiteral("company_id"), companyId));
    QVERIFY(w.ui.widgetEntry->hasPendingEdits());

    // Answering No declines the deletion, so the company row must still exist afterwards.
    prompter.answer(QMessageBox::No);
    onModalDialog<KQRProjectDataWidget>(this, [&](KQRProjectDataWidget *d) {
        auto *view = d->findChild<KQRCompanyTableView *>("tableViewCompanies2");
        view->selectRow(companies->rowById(companyId));
        view->buttonDelete()->click();
        d->reject();
    });
    w.ui.actionSettingsCompanyList->trigger();
    // The warning counts the single unsaved workforce row, and the prompter log is printed if the
    // text is missing.
    QVERIFY2(
        prompter.hasText(QStringLiteral("in noch nicht abgeschlossenen Berichten verwendet (1 Einträge)")),
        qPrintable(prompter.dump()));
    QVERIFY(companies->rowById(companyId) >= 0);
}

QTEST_MAIN(TestProjectDataCommands)
#include "tst_projectdatacommands.moc"
