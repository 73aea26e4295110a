#include "../app/modaldriver.h"
#include "app/kqrmainwindow.h"
#include "document/documenthost.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "platform/scriptedprompter.h"
#include "projectdata/kqrexportoptionsdialog.h"
#include "projectdata/kqrprojectdatawidget.h"
#include "testenv.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

class TestProjectDataCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env.reset(new TestEnv); }
    void commandsOpenTheirTab();
    void companyListCommands();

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
    const QList<QPair<QAction *, int>> commands = {{w.ui.actionSettingsProjectData, 0},
                                                   {w.ui.actionSettingsCompanyList, 1},
                                                   {w.ui.actionFormatCompany, 2}};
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
        if (command.second > 0)
            QCOMPARE(shown, size); // kept from the run before
        size += QSize(10, 10);
    }
    // A settings-exchange import makes the dialog take the imported widths at its next show.
    importedSettings = false;
    QVERIFY(QMetaObject::invokeMethod(&w, "slotSettingsImported"));
    QVERIFY(importedSettings);
    onModalDialog<KQRProjectDataWidget>(this, [](KQRProjectDataWidget *d) { d->reject(); });
    w.ui.actionSettingsCompanyList->trigger();
    QVERIFY(!importedSettings);

    // The size also survives the program: a new window's dialog starts with it.
    KQRMainWindow again;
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
        QCOMPARE(title, action == w.ui.actionEntryImportTextCompany
                            ? QStringLiteral("Firmenliste Importieren")
                            : QStringLiteral("Firmenliste export"));
    }
}

QTEST_MAIN(TestProjectDataCommands)
#include "tst_projectdatacommands.moc"
