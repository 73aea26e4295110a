#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "projectdata/kqrcompanydialog.h"
#include "projectdata/kqrexportoptionsdialog.h"
#include "projectdata/kqrprojectdatawidget.h"

void KQRMainWindow::createProjectDataWidget()
{
    projectDataWidget = new KQRProjectDataWidget(this);
    projectDataWidget->setObjectName(QStringLiteral("projectDataWidget"));
    connect(this, &KQRMainWindow::rehighlightAllSpellCheckerWidgets, projectDataWidget,
            &KQRProjectDataWidget::slot_rehighlight);
    // The company pickers of the report tables create new entries through the quick dialog.
    KQRCompanyDialog::install();
}

void KQRMainWindow::connectProjectDataWidget()
{
    // The project data sheet prints nothing, so only the company list request is connected.
    connect(projectDataWidget, &KQRProjectDataWidget::si_printCompanyList, this,
            &KQRMainWindow::on_actionFilePrintCompanyList_triggered);
    connect(document, &KQRDocument::documentOpened, projectDataWidget,
            &KQRProjectDataWidget::slotDocumentOpened);
    connect(document, &KQRDocument::documentClosed, projectDataWidget,
            &KQRProjectDataWidget::slotDocumentClosed);
}

void KQRMainWindow::runProjectDataWidget(int tab)
{
    projectDataWidget->activateTab(KQRProjectDataWidget::SettingsType(tab));
    projectDataWidget->exec();
    updateGui();
}

void KQRMainWindow::on_actionSettingsProjectData_triggered()
{
    runProjectDataWidget(KQRProjectDataWidget::PROJECTDATA);
}

void KQRMainWindow::on_actionSettingsCompanyList_triggered()
{
    runProjectDataWidget(KQRProjectDataWidget::COMPANYLIST);
}

void KQRMainWindow::on_actionFormatCompany_triggered()
{
    runProjectDataWidget(KQRProjectDataWidget::COMPANYFORMAT);
}

void KQRMainWindow::runCompanyListDialog(bool import)
{
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    KQRExportoptionsDialog dialog(document, import, this);
    dialog.setObjectName(QStringLiteral("exportoptionsDialog"));
    dialog.exec();
}

void KQRMainWindow::on_actionEntryImportTextCompany_triggered()
{
    runCompanyListDialog(true);
}

void KQRMainWindow::on_actionEntryExportTextCompany_triggered()
{
    runCompanyListDialog(false);
}
