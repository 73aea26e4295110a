// Mailing a report as PDF: the current report or a row of the report list.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "mail/kqrmaildialog.h"

void KQRMainWindow::createMailDialog()
{
    mailDialog = new KQRMailDialog(this);
    connect(document, &KQRDocument::documentOpened, mailDialog, &KQRMailDialog::slotDocumentOpened);
    connect(document, &KQRDocument::documentClosed, mailDialog, &KQRMailDialog::slotDocumentClosed);
}

void KQRMainWindow::runMailDialog(int row)
{
    mailDialog->setSendEntryId(reportIdOfRow(row));
    mailDialog->exec();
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
    if (!ready2process() || !commitReport() || row < 0)
        return;
    runMailDialog(row);
}
