// Mailing a report as PDF: the current report or a row of the report list.
#include "app/kqrmainwindow.h"

#include "app/documentfollower.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "mail/kqrmaildialog.h"

KQRMailDialog *KQRMainWindow::mailDialog()
{
    if (!m_mailDialog)
        m_mailDialog = followDocument(document, new KQRMailDialog(this));
    return m_mailDialog;
}

void KQRMainWindow::runMailDialog(int row)
{
    KQRMailDialog *dialog = mailDialog();
    dialog->setSendEntryId(reportIdOfRow(row));
    dialog->exec();
}

void KQRMainWindow::on_actionEntrySendAsEmail_triggered()
{
    if (!ready2process())
        return;
    // Stored edits only: the mail carries the report as it is in the file.
    if (!commitReport())
        return;
    const int row = getCurrentWidgetEntryRow();
    if (row < 0) {
        warnNoReportChosen();
        return;
    }
    runMailDialog(row);
}

void KQRMainWindow::slot_dockWidgetEntryList_doEntryAllMail(int row)
{
    if (!ready2process() || !ui.widgetEntry->commitKeepingRow(&row) || row < 0)
        return;
    runMailDialog(row);
}
