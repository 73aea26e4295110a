// The list commands of the print menu: the list dialog for the current report.
#include "app/kqrmainwindow.h"

#include "app/lists/cwklistcommands.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"

#include <QPointer>

// Installs the callback through which the list commands ask for the id of the report shown in the
// editor. The window is held by a QPointer, so a call made after the window is gone returns -1 and
// never touches a destroyed object.
void KQRMainWindow::fillListCommandSeam()
{
    QPointer<KQRMainWindow> window(this);
    CWkListCommands::setCurrentReport([window]() {
        // -1 means there is no report to use: no window, no document, or no report list model. The
        // row check below adds the case of the editor showing no row.
        if (!window || !window->document || !window->document->modelEntryAll())
            return -1;
        const int row = window->getCurrentWidgetEntryRow();
        if (row < 0)
            return -1;
        // The editor row is mapped to the "id" column of the report list model, so the callback
        // returns a database id, not a row position.
        return window->document->modelEntryAll()->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    });
}

void KQRMainWindow::runListCommand(int listType, bool pdf)
{
    // All list commands stop silently without an open, valid document that has a report list
    // model.
    if (!document || !document->isStateValid() || !document->modelEntryAll())
        return;
    // The shown report's pending edits are stored first, so the list is built from the stored
    // rows.
    slotCheckForSubmit();
    // The project name goes along only for PDF output; paper output gets an empty string.
    CWkListCommands::run(this, listType, pdf, pdf ? documentProjectName() : QString());
}

void KQRMainWindow::on_actionMangelListe_triggered()
{
    runListCommand(0, false);
}

void KQRMainWindow::on_actionMangelListePDF_triggered()
{
    runListCommand(0, true);
}

void KQRMainWindow::on_actionObstructionList_triggered()
{
    runListCommand(1, false);
}

void KQRMainWindow::on_actionObstructionListPDF_triggered()
{
    runListCommand(1, true);
}

void KQRMainWindow::on_actionDelayList_triggered()
{
    runListCommand(2, false);
}

void KQRMainWindow::on_actionDelayListPDF_triggered()
{
    runListCommand(2, true);
}

void KQRMainWindow::on_actionDirectiveList_triggered()
{
    runListCommand(3, false);
}

void KQRMainWindow::on_actionDirectiveListPDF_triggered()
{
    runListCommand(3, true);
}

void KQRMainWindow::on_actionAuxiliaryServiceList_triggered()
{
    runListCommand(4, false);
}

void KQRMainWindow::on_actionAuxiliaryServiceListPDF_triggered()
{
    runListCommand(4, true);
}

void KQRMainWindow::on_actionMaterialList_triggered()
{
    runListCommand(5, false);
}

void KQRMainWindow::on_actionMaterialListPDF_triggered()
{
    runListCommand(5, true);
}

void KQRMainWindow::on_actionMeasureList_triggered()
{
    runListCommand(6, false);
}

void KQRMainWindow::on_actionMeasureListPDF_triggered()
{
    runListCommand(6, true);
}

void KQRMainWindow::on_actionDeliveryList_triggered()
{
    runListCommand(7, false);
}

void KQRMainWindow::on_actionDeliveryListPDF_triggered()
{
    runListCommand(7, true);
}

void KQRMainWindow::on_actionEquipment_triggered()
{
    // The list type numbers run from 0 to 9 but do not follow the order of the handlers here:
    // equipment is 9 and time recording below is 8.
    runListCommand(9, false);
}

void KQRMainWindow::on_actionEquipmentPDF_triggered()
{
    runListCommand(9, true);
}

void KQRMainWindow::on_actionTimeRecording_triggered()
{
    runListCommand(8, false);
}

void KQRMainWindow::on_actionTimeRecordingPDF_triggered()
{
    runListCommand(8, true);
}
