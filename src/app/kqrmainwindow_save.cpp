// The save core: Save, Save As and the save question asked before the document is
// replaced or closed.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/durablefile.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"
#include "printing/wkeventscontroller.h"
#include "sync/kqrdropboxsync.h"

#include <QDir>
#include <QFileInfo>

int KQRMainWindow::saveDocument(bool saveAs, bool byCommand)
{
    if (!document || !document->isStateValid())
        return 0;
    // Edits the database refused stay in the editor; the save would fail on them as well.
    if (!commitReport())
        return 1;
    const QString oldPath = document->getFilepath();
    const bool readOnly = !saveAs && !oldPath.isEmpty() && !QFileInfo(oldPath).isWritable();
    const QString nativeOld = QDir::toNativeSeparators(oldPath);
    // The system's reason on a line of its own ("Read-only file system").
    const QString refusal = readOnly ? DurableFile::writeRefusal(oldPath) : QString();
    const QString reason = refusal.isEmpty() ? QString() : QStringLiteral("\n") + refusal;

    if (readOnly && byCommand) {
        const auto answer = Prompter::question(this, tr("Dokument speichern"),
                                               tr("Das Dokument kann nicht gespeichert werden, da die "
                                                  "Datei\n%1\nschreibgeschützt ist.")
                                                       .arg(nativeOld) +
                                                   reason +
                                                   tr("\n\nMöchten Sie die Änderungen in einer neuen "
                                                      "Datei speichern?"),
                                               QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save);
        if (answer != QMessageBox::Save)
            return 1;
    }

    const int shownId = ui.widgetEntry->currentEntryId();
    if (!byCommand) {
        if (!doc_modified)
            return 0;
        QMessageBox::StandardButton answer;
        if (readOnly)
            answer = Prompter::question(
                this, tr("Dokument geändert"),
                tr("Das Dokument wurde geändert.\nDie Datei \n%1\nist jedoch "
                   "schreibgeschützt.")
                        .arg(nativeOld) +
                    reason + tr("\n\nMöchten Sie die Änderungen in einer neuen Datei speichern?"),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        else
            answer = Prompter::question(
                this, tr("Dokument geändert"),
                tr("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Discard) {
            afterSave(shownId, true);
            return 0;
        }
        if (answer != QMessageBox::Save)
            return 1;
    }

    QString newPath;
    bool resetSyncActions = false;
    if (readOnly || saveAs || document->isStateNew()) {
        newPath =
            KQRFileDialogHelper::getSaveFileName(this, tr("Datei speichern"), oldPath, tr("Werkolog (*.wl2)"),
                                                 nullptr, {}, KQRFileDialogHelper::FD_DB_SAVE);
        if (newPath.isEmpty())
            return 1;
        if (!oldPath.isEmpty() && isInSyncFilelist(oldPath) && !isInSyncFilelist(newPath)) {
            Prompter::warning(
                this, tr("Dropbox Synchronisation"),
                tr("Sie speichern eine Datei, für die Dropbox Synchronisation eingeschaltet ist unter "
                   "einem anderen Namen / Ordner.\nFür diese neue Datei ist Dropbox Synchronisation "
                   "ausgeschaltet."));
            resetSyncActions = true;
        }
    }

    // A plain save of a listed document also brings its exchange copy up to date.
    KQRDropboxSync::SavePlan syncPlan;
    if (newPath.isEmpty())
        syncPlan = m_dropboxSync->prepareSave(oldPath);
    const int result = document->saveDocument(newPath);
    if (result == 2) {
        Prompter::critical(this, tr("Fehler"),
                           tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
        // A failed save may have left no document open; the window shows what is there.
        updateGui();
        return 2;
    }
    if (result != 0)
        return 1;

    if (syncPlan.copy) {
        const int synced = m_dropboxSync->finishSave(oldPath, syncPlan);
        updateGui();
        if (synced == 1)
            return 1;
        if (synced == 2)
            return 2;
    }
    updateGui();
    addRecentFile(document->getFilepath());
    // A save that kept the models leaves the window as it was; one that reopened the document
    // brought every number in line with its lock state as it made the models.
    if (document->savedWithoutReopening())
        doc_modified = false;
    else
        afterSave(shownId, false);
    if (resetSyncActions)
        setSyncActions(false);
    syncCompleterTexts();
    return 0;
}

void KQRMainWindow::renumberReports()
{
    KQRSqlTableModel *all = document->modelEntryAll();
    if (!all)
        return;
    all->fetch_all();
    for (int r = 0; r < all->rowCount(); ++r)
        document->entrySetNumberText(r);
}

void KQRMainWindow::afterSave(int entryId, bool renumber)
{
    if (renumber)
        renumberReports();
    // The save closed and reopened the document, and the list is sorted by number again; the
    // editor shows the same report again, wherever it stands now.
    KQRSqlTableModel *all = document->modelEntryAll();
    const int row = all && entryId >= 0 ? all->rowById(entryId) : -1;
    ui.widgetEntry->actionGoto(row, -1);
    WkEventsController::instance()->send_event(WkEventsController::SetCurrentRow, row);
    if (renumber)
        renumberReports();
    doc_modified = false;
}

void KQRMainWindow::on_actionFileSave_triggered()
{
    saveDocument(false, true);
}

void KQRMainWindow::on_actionFileSaveAs_triggered()
{
    if (document->isDemoProject()) {
        Prompter::warning(this, tr("Speichern"), tr("Das Musterprojekt kann nicht gespeichert werden."));
        return;
    }
    saveDocument(true, true);
}
