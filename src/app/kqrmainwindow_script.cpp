/*
 * Connects the script environment to the window. Script errors appear as an error box, a clicked
 * search hit shows the pictures the scripts produce for that report, and reports and the company
 * list are moved to and from a Pocket PC. Each command commits pending report edits first and then
 * runs a local KQRScriptEnv. Its error signal is connected to the error slot before it runs, and
 * the connection ends when that environment goes out of scope.
 */
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/prompter.h"
#include "projectdata/kqrexportoptionsdialog.h"
#include "script/kqrprintpreviewwidget.h"
#include "script/kqrscriptenv.h"

#include <QDockWidget>

void KQRMainWindow::slot_scriptEnv_scriptErrorOccured(const QString &file, int line, const QString &message)
{
    // The message names the script file, the line and the script's own message.
    Prompter::critical(this, tr("Fehler"),
                       tr("Fehler in Datei %1 Zeile %2!\n\nNachricht:\n%3").arg(file).arg(line).arg(message));
}

void KQRMainWindow::slot_dockWidgetSearch_entryClicked(int id, const QString &text, bool caseSensitive,
                                                       bool wholeWord)
{
    // Only an open document is required here, not a valid state.
    if (!document)
        return;
    // The search goes on whether or not the commit succeeds.
    commitReport();
    QList<QString> pictures;
    {
        // The environment lives in its own block, so it and its error connection are gone before
        // the preview is shown.
        KQRScriptEnv env;
        connect(&env, &KQRScriptEnv::scriptErrorOccured, this,
                &KQRMainWindow::slot_scriptEnv_scriptErrorOccured);
        // Only the clicked report's id is passed. The search text and its case and whole-word
        // flags go to the script, which fills pictures with the files to preview.
        env.processPrinting(KQRScriptEnv::TARGET_PICTURES, KQRScriptEnv::MODE_ENTRIES, document, {id},
                            QString(), &pictures, text, caseSensitive, wholeWord);
    }
    // The preview dock is shown before it receives the list of files.
    dockWidgetPrintPreview->show();
    printPreviewWidget->setPreviewFiles(pictures);
}

void KQRMainWindow::on_actionEntryImportPocketPC_triggered()
{
    if (!document || !document->isStateValid())
        return;
    commitReport();
    KQRScriptEnv env;
    connect(&env, &KQRScriptEnv::scriptErrorOccured, this, &KQRMainWindow::slot_scriptEnv_scriptErrorOccured);
    // An import concerns no single report, so the id is -1.
    env.processImportExport(KQRScriptEnv::IMPORTEXPORT_TARGET_POCKETPC, KQRScriptEnv::IMPORT_ENTRIES,
                            document, -1);
}

namespace
{
bool confirmPocketPcFolder(QWidget *parent)
{
    const auto answer = Prompter::question(
        parent, KQRMainWindow::tr("Export"),
        KQRMainWindow::tr(
            "Bitte speichern Sie die Datei in dem von ActiveSync zur Verfügung gestellten Pocket PC "
            "Ordner. Fortsetzen?"),
        QMessageBox::Yes | QMessageBox::No);
    // Escape closes the box without a button: that is No.
    return answer == QMessageBox::Yes;
}
} // namespace

void KQRMainWindow::on_actionEntryExportPocketPC_triggered()
{
    if (!document || !document->isStateValid())
        return;
    commitReport();
    const int row = getCurrentWidgetEntryRow();
    if (row < 0) {
        // Same warning as warnNoReportChosen in the print commands.
        Prompter::warning(this, tr("Hinweis"), tr("Sie haben keinen Bautagesbericht ausgewählt!"));
        return;
    }
    if (!confirmPocketPcFolder(this))
        return;
    KQRSqlTableModel *all = document->modelEntryAll();
    // The editor row is mapped to its "id" column, so the export gets a database id, not a row.
    const int id = all->data(all->index(row, all->fieldIndex("id")), Qt::EditRole).toInt();
    KQRScriptEnv env;
    connect(&env, &KQRScriptEnv::scriptErrorOccured, this, &KQRMainWindow::slot_scriptEnv_scriptErrorOccured);
    env.processImportExport(KQRScriptEnv::IMPORTEXPORT_TARGET_POCKETPC, KQRScriptEnv::EXPORT_ENTRY, document,
                            id);
}

void KQRMainWindow::on_actionEntryExportPocketPCCompany_triggered()
{
    if (!document || !document->isStateValid())
        return;
    commitReport();
    // The company list export, too, waits for the user to confirm the Pocket PC folder.
    if (!confirmPocketPcFolder(this))
        return;
    KQRExportoptionsDialog::ExportCompanyListPocketPc(this, document);
}
