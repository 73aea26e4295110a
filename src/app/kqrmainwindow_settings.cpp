// Settings commands whose dialogs are part of the shell.
#include "app/kqrmainwindow.h"

#include "app/settingsexchange/kqrexchangesettingsdialog.h"
#include "app/settingsexchange/kqrsettingsexchange.h"
#include "printing/cwkconfigdialog.h"
#include "printing/cwkprintoutsettings.h"
#include "printing/cwkprojectlogodialog.h"
#include "printing/kqrprinttextseditor.h"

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
    return KQRSettingsExchange::exportSettings(path);
}

void KQRMainWindow::on_actionExportImportSettings_triggered()
{
    runDialog<KQRExchangeSettingsDialog>(this, "exchangeSettingsDialog");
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
