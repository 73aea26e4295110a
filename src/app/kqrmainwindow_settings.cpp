// Settings commands whose dialogs are part of the shell.
#include "app/kqrmainwindow.h"

#include "app/settingsexchange/kqrexchangesettingsdialog.h"
#include "document/kqrcompanyformat.h"
#include "printing/cwkconfig.h"
#include "printing/cwkconfigdialog.h"
#include "printing/cwkprintoutsettings.h"
#include "printing/cwkprojectlogodialog.h"
#include "printing/cwktexts.h"
#include "printing/kqrprinttextmodel.h"
#include "printing/kqrprinttextseditor.h"
#include "projectdata/kqrprojectdatawidget.h"

namespace
{
// A dialog made for one command: modal, with the window as parent, gone afterwards.
template <typename Dialog> void runDialog(QWidget *parent, const char *objectName)
{
    Dialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.exec();
}
} // namespace

bool KQRMainWindow::exportSettings(const QString &path)
{
    return KQRExchangeSettingsDialog::exportSettings(path);
}

DocumentHost::SettingsExporter KQRMainWindow::settingsExporter()
{
    return static_cast<SettingsExporter>(&KQRExchangeSettingsDialog::exportSettings);
}

void KQRMainWindow::on_actionExportImportSettings_triggered()
{
    KQRExchangeSettingsDialog dialog(this);
    dialog.setObjectName(QStringLiteral("exchangeSettingsDialog"));
    // Formats are read back even from a file that stopped early after its format section.
    connect(&dialog, &KQRExchangeSettingsDialog::companyFormatsImported, this,
            &KQRMainWindow::slotSettingsImported);
    connect(&dialog, &KQRExchangeSettingsDialog::settingsImported, this,
            &KQRMainWindow::slotSettingsImported);
    dialog.exec();
}

void KQRMainWindow::slotSettingsImported()
{
    KQRCompanyFormat::readSettings();
    // The running configuration writes its values back at the end, over the imported ones.
    CWkConfig::self()->read_saved_values();
    // The print texts editor stores the texts in memory: it would put the old ones back.
    KQRPrintTextModel *texts = CWkTexts::self()->model;
    texts->initSettings(CWkTexts::TextList);
    texts->readSettings();
    initCompleters4Sync();
    refreshCompleters();
    importedSettings = true;
}

void KQRMainWindow::on_actionSettingsProjectLogo_triggered()
{
    runDialog<CWkProjectLogoDialog>(this, "projectLogoDialog");
    updateGui();
}

void KQRMainWindow::on_actionSchriftarten_triggered()
{
    runDialog<CWkConfigDialog>(this, "configDialog");
}

void KQRMainWindow::on_actionDrucktexte_triggered()
{
    runDialog<KQRPrintTextsEditor>(this, "printTextsEditor");
}

void KQRMainWindow::on_actionPrintoutSettings_triggered()
{
    runDialog<CWkPrintoutSettings>(this, "printoutSettings");
}
