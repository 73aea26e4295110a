// Settings commands whose dialogs are part of the shell.
#include "app/kqrmainwindow.h"

#include "app/settingsexchange/kqrexchangesettingsdialog.h"
#include "app/settingsexchange/kqrsettingsexchange.h"

bool KQRMainWindow::exportSettings(const QString &path)
{
    return KQRSettingsExchange::exportSettings(path);
}

void KQRMainWindow::on_actionExportImportSettings_triggered()
{
    KQRExchangeSettingsDialog dialog(this);
    dialog.setObjectName(QStringLiteral("exchangeSettingsDialog"));
    dialog.exec();
}
