// The report commands of the menu "Baubericht": each lets the editor store its pending
// edits first and stops when the database refused them.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "printing/wkeventscontroller.h"

bool KQRMainWindow::reportCommandReady()
{
    // Without a valid document, or when the database refuses the pending edits, the command does
    // nothing.
    return document && document->isStateValid() && commitReport();
}

void KQRMainWindow::on_actionEntryNew_triggered()
{
    if (reportCommandReady())
        ui.widgetEntry->actionNew();
}

void KQRMainWindow::on_actionEntryInsert_triggered()
{
    if (reportCommandReady())
        ui.widgetEntry->actionInsert();
}

void KQRMainWindow::on_actionEntryCopy_triggered()
{
    if (reportCommandReady())
        ui.widgetEntry->actionCopy();
}

void KQRMainWindow::on_actionEntryDelete_triggered()
{
    if (reportCommandReady())
        ui.widgetEntry->actionDelete();
}

void KQRMainWindow::on_actionEntryAlterNumber_triggered()
{
    // The editor commits by itself before it asks for the number.
    if (!document || !document->isStateValid())
        return;
    // Only the document is checked here, and updateGui follows because the report number changes.
    ui.widgetEntry->actionAlterNumber();
    updateGui();
}

void KQRMainWindow::on_actionEntryGotoFirst_triggered()
{
    // Edge checks come before commitReport, so nothing is committed when the editor already shows
    // the first report. The same order is used for the other three moves.
    if (document && document->isStateValid() && ui.widgetEntry->is_not_first() && commitReport())
        ui.widgetEntry->actionToFirst();
}

void KQRMainWindow::on_actionEntryGotoPrevious_triggered()
{
    if (document && document->isStateValid() && ui.widgetEntry->is_not_first() && commitReport())
        ui.widgetEntry->actionToPrevious();
}

void KQRMainWindow::on_actionEntryGotoNext_triggered()
{
    if (document && document->isStateValid() && ui.widgetEntry->is_not_last() && commitReport())
        ui.widgetEntry->actionToNext();
}

void KQRMainWindow::on_actionEntryGotoLast_triggered()
{
    if (document && document->isStateValid() && ui.widgetEntry->is_not_last() && commitReport())
        ui.widgetEntry->actionToLast();
}

void KQRMainWindow::on_widgetEntry_doOpenHelp(int page)
{
    DisplayHelp(helpPage(page));
}

bool KQRMainWindow::gotoListRow(int row)
{
    // The row is passed by pointer because the commit may change it.
    if (!document || !document->isStateValid() || !ui.widgetEntry->commitKeepingRow(&row) || row < 0)
        return false;
    ui.widgetEntry->actionGoto(row, -1);
    // The new row is announced through WkEventsController after the editor moved.
    WkEventsController::instance()->send_event(WkEventsController::SetCurrentRow, row);
    // True only if the editor really stands on the requested row, so the callers below act only on
    // that report.
    return ui.widgetEntry->currentRow() == row;
}

void KQRMainWindow::slotEntryAllAlterNumber(int row)
{
    if (gotoListRow(row)) {
        ui.widgetEntry->actionAlterNumber();
        updateGui();
    }
}

void KQRMainWindow::slotEntryAllCopy(int row)
{
    if (gotoListRow(row))
        ui.widgetEntry->actionCopy();
}

void KQRMainWindow::slotEntryAllDelete(int row)
{
    if (gotoListRow(row))
        ui.widgetEntry->actionDelete();
}

void KQRMainWindow::slotEntryDateSelected(const QDate &date, bool &accepted)
{
    // accepted stays false when there is no valid document, when the commit is refused or when the
    // editor finds no report for the date.
    accepted = document && document->isStateValid() && commitReport() && ui.widgetEntry->actionGotoDate(date);
}

void KQRMainWindow::slotRowChangedToLockedEntry()
{
    // A locked report can be neither deleted nor renumbered; slotRowChangedToUnlockedEntry below
    // enables both actions again.
    ui.actionEntryDelete->setEnabled(false);
    ui.actionEntryAlterNumber->setEnabled(false);
}

void KQRMainWindow::slotRowChangedToUnlockedEntry()
{
    ui.actionEntryDelete->setEnabled(true);
    ui.actionEntryAlterNumber->setEnabled(true);
}
