// Maintenance of the open document: compaction, master-data export, the size warning after
// opening and the dialogs for the size threshold and the number of backups.
#include "app/kqrmainwindow.h"

#include "document/dialogs/kqrbackupconfigdialog.h"
#include "document/dialogs/kqrfilesizeconfigdialog.h"
#include "document/dialogs/kqrfilesizedialog.h"
#include "document/kqrdocument.h"
#include "document/maintenance/kqrcompactor.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "document/maintenance/kqrmasterdataexport.h"

void KQRMainWindow::fileSizeCheck()
{
    KQRFileSizeCheck::run(document, &KQRFileSizeDialog::ask);
}

void KQRMainWindow::on_actionCompactDB_triggered()
{
    // Its waits let timers run: what waits for a free window (a handed-over document, the
    // welcome page) must not replace the document under it.
    const DocumentWork work(m_documentWork);
    KQRCompactor(document).run();
    updateGui();
}

void KQRMainWindow::on_actionExportMasterData_triggered()
{
    KQRMasterDataExport(document).run();
    updateGui();
}

void KQRMainWindow::on_actionFileSizeWarning_triggered()
{
    KQRFileSizeConfigDialog dialog(this);
    dialog.setObjectName(QStringLiteral("fileSizeConfigDialog"));
    dialog.exec();
}

void KQRMainWindow::on_actionNumberOfBackups_triggered()
{
    KQRBackupConfigDialog dialog(this);
    dialog.setObjectName(QStringLiteral("backupConfigDialog"));
    dialog.exec();
}
