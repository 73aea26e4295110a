// Preview, print and PDF of daily reports: the current one, a row of the report list, or
// several chosen in the report selector. Printing goes through a PDF opened in the viewer.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/selector/kqrentryselectorwidget.h"
#include "platform/prompter.h"
#include "printing/cwkpdfname.h"
#include "printing/report/cwkprintoutreport.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

// Callers check this before reading report rows. Without a valid document that has a report list
// model, row lookups such as reportIdOfRow have nothing to read.
bool KQRMainWindow::ready2process() const
{
    return document && document->isStateValid() && document->modelEntryAll();
}

QString KQRMainWindow::projectName() const
{
    // Reads the "name" column of the record with id 1 in modelKqr. The result is empty without a
    // document or that model.
    if (!document || !document->modelKqr())
        return QString();
    return document->modelKqr()->dataById(1, QStringLiteral("name"), Qt::EditRole).toString();
}

int KQRMainWindow::reportIdOfRow(int row) const
{
    // Does no checks of its own: the document and its report list model must exist, as
    // ready2process ensures.
    return document->modelEntryAll()->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
}

void KQRMainWindow::warnNoReportChosen()
{
    Prompter::warning(this, tr("Hinweis"), tr("Sie haben keinen Bautagesbericht ausgewählt!"));
}

void KQRMainWindow::printReports(const QList<int> &ids, int output, const QString &pdfName)
{
    CWkPrintoutReport report(this, ids);
    // The dialog exists only for runs of more than one report. It lives until this function
    // returns, after print, which is the last call that can use the progress callback.
    std::unique_ptr<QProgressDialog> dialog;
    if (ids.size() > 1) {
        // Several reports take a while: show how far the run is and let the user stop it.
        dialog = std::make_unique<QProgressDialog>(tr("Bautagesberichte werden gedruckt ..."),
                                                   tr("Abbrechen"), 0, ids.size(), this);
        dialog->setObjectName(QStringLiteral("reportRunProgress"));
        dialog->setWindowTitle(tr("Bautagesberichte"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        QProgressDialog *d = dialog.get();
        // Returning false stops the run. The label counts from one and is capped at the total:
        // done 2 of 5 shows "3 von 5", and done 5 of 5 shows "5 von 5".
        report.progress = [d](int done, int total) {
            d->setLabelText(tr("Bautagesbericht %1 von %2").arg(qMin(done + 1, total)).arg(total));
            d->setValue(done);
            // Printing runs in this thread, so events are processed here to draw the dialog and
            // register a click on Cancel.
            QApplication::processEvents();
            return !d->wasCanceled();
        };
    }
    report.print(CWkPrintout::Output(output), pdfName, true);
}

void KQRMainWindow::printCurrentReport(int output)
{
    if (!ready2process())
        return;
    slotCheckForSubmit();
    const int row = getCurrentWidgetEntryRow();
    if (row < 0) {
        // Only the preview warns about a missing report; printing and PDF return without a
        // message.
        if (output == CWkPrintout::OutputPreview)
            warnNoReportChosen();
        return;
    }
    printReportOfRow(row, output);
}

void KQRMainWindow::printReportOfRow(int row, int output)
{
    const int id = reportIdOfRow(row);
    QString name;
    // Only PDF output needs a file name. It is proposed from the project name and the report's
    // "number" column.
    if (output == CWkPrintout::OutputPdf) {
        const QString number =
            document->modelEntryAll()->dataById(id, QStringLiteral("number"), Qt::EditRole).toString();
        name = CWkPdfName::proposed(CWkPdfName::Report, projectName(), number);
    }
    printReports({id}, output, name);
}

void KQRMainWindow::on_actionFilePreviewEntry_triggered()
{
    printCurrentReport(CWkPrintout::OutputPreview);
}

void KQRMainWindow::on_actionFilePrintCurEntry_triggered()
{
    printCurrentReport(CWkPrintout::OutputPrinter);
}

void KQRMainWindow::on_actionFilePDFCurEntry_triggered()
{
    printCurrentReport(CWkPrintout::OutputPdf);
}

void KQRMainWindow::slot_dockWidgetEntryList_doEntryAllPrint(int row)
{
    // The row is passed by pointer so the commit can update it. Printing goes on only with a ready
    // document and a row of 0 or more.
    ui.widgetEntry->commitKeepingRow(&row);
    if (ready2process() && row >= 0)
        printReportOfRow(row, CWkPrintout::OutputPrinter);
}

void KQRMainWindow::slot_dockWidgetEntryList_doEntryAllPdf(int row)
{
    ui.widgetEntry->commitKeepingRow(&row);
    if (ready2process() && row >= 0)
        printReportOfRow(row, CWkPrintout::OutputPdf);
}

bool KQRMainWindow::displayEntrySelector(QList<int> &ids, int mode, const QString &label)
{
    int smallest = 0, largest = 0;
    // Without a report number range the selector is not shown and nothing is chosen.
    if (!KQREntrySelectorWidget::numberRange(document, smallest, largest))
        return false;
    KQREntrySelectorWidget dialog(this);
    dialog.setLabelText(label);
    // A mode outside 1 to 5 falls back to 4. The from/to fields start at the smallest and largest
    // report numbers.
    dialog.setSelectedMode(mode >= 1 && mode <= 5 ? mode : 4);
    dialog.setSelectionMode5From(smallest);
    dialog.setSelectionMode5To(largest);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ids =
        KQREntrySelectorWidget::chosenIds(document, dialog.getSelectedMode(), dialog.getSelectionMode5From(),
                                          dialog.getSelectionMode5To(), getCurrentWidgetEntryRow());
    // A cancelled dialog and an empty selection both return false.
    return !ids.isEmpty();
}

void KQRMainWindow::printChosenReports(int output)
{
    if (!ready2process())
        return;
    slotCheckForSubmit();
    QList<int> ids;
    // Both a cancelled selector and an empty selection end in the "no report chosen" warning.
    if (!displayEntrySelector(ids, 4, tr("Bitte wählen Sie hier die Bautagesberichte aus:"))) {
        warnNoReportChosen();
        return;
    }
    QString name;
    if (output == CWkPrintout::OutputPdf)
        name = CWkPdfName::proposed(CWkPdfName::Reports, projectName());
    printReports(ids, output, name);
}

void KQRMainWindow::on_actionFilePrintEntries_triggered()
{
    printChosenReports(CWkPrintout::OutputPrinter);
}

void KQRMainWindow::on_actionFilePDFEntries_triggered()
{
    printChosenReports(CWkPrintout::OutputPdf);
}
