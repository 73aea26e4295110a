// Synchronisation with the exchange folder and the update check: the window's commands
// hand the work to KQRDropboxSync and KQRUpdateDialog.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "platform/prompter.h"
#include "sync/kqrdropboxsync.h"
#include "sync/update/kqrupdatedialog.h"

#include <QAction>

void KQRMainWindow::readSyncFileList()
{
    // The sync object is made on the first read of the list; the methods below that use
    // m_dropboxSync without a check need this call to have run first, while isInSyncFilelist
    // answers false until then.
    if (!m_dropboxSync) {
        m_dropboxSync = new KQRDropboxSync(this, this);
        m_dropboxSync->setObjectName(QStringLiteral("dropboxSync"));
        // Every change of the list redraws the window's list of synced files.
        connect(&m_dropboxSync->list(), &KQRSyncList::listChanged, this,
                &KQRMainWindow::updateGuiSyncFileList);
        // The completion exchange file follows the list and lives in the same folder. It
        // runs on every open and save, so it only takes a folder already known and never asks.
        m_dropboxSync->list().createCompleterXMLFile = [this] { createCompleterXMLFile(); };
        m_dropboxSync->list().deleteCompleterXMLFile = [this] { deleteCompleterXMLFile(); };
        // The completion exchange asks the sync object for its folder and for whether any document
        // is synced each time it needs them, not once.
        completerExchange.dropboxFolder = [this] { return m_dropboxSync->knownDropboxFolder(); };
        completerExchange.hasSyncedDocuments = [this] { return m_dropboxSync->list().countSyncFiles() > 0; };
    }
    // Called again later, this only rereads the list; the object and its hooks are set up once.
    m_dropboxSync->list().readSyncFileList();
}

bool KQRMainWindow::isInSyncFilelist(const QString &path)
{
    return m_dropboxSync && m_dropboxSync->list().isInSyncFilelist(path);
}

void KQRMainWindow::syncDropboxSyncFileList()
{
    m_dropboxSync->syncDropboxSyncFileList();
}

bool KQRMainWindow::startDropboxSync()
{
    return m_dropboxSync->startDropboxSync();
}

bool KQRMainWindow::stopDropboxSync()
{
    return m_dropboxSync->stopDropboxSync();
}

void KQRMainWindow::showDropboxSyncFiles()
{
    m_dropboxSync->showDropboxSyncFiles();
}

void KQRMainWindow::on_actionStartDropboxSync_triggered()
{
    // When starting returns false, the actions and the window stay as they were.
    if (!startDropboxSync())
        return;
    setSyncActions(true);
    // The warning comes after sync has been switched on; it does not stop it.
    if (document->isStructureExtended())
        Prompter::warning(
            this, tr("Dropbox Synchronisation"),
            tr("Sie haben die Synchronisation mit einem mobilen Endgerät für ein Dokument eingeschaltet, "
               "dessen Struktur erweitert wurde.\nUm eine fehlerfreie Synchronisation zu gewährleisten, "
               "müssen Sie auf dem mobilen Endgerät die neueste Version der Werkolog-App "
               "installieren!\n"));
    updateGui();
}

void KQRMainWindow::on_actionStopDropboxSync_triggered()
{
    const bool off = stopDropboxSync();
    if (off)
        setSyncActions(false);
    // Switching off may have closed and reopened the document.
    updateGui();
}

void KQRMainWindow::on_actionSyncNewDropboxFile_triggered()
{
    m_dropboxSync->newDropboxFile();
    updateGui();
}

void KQRMainWindow::on_actionShowDropboxSyncFiles_triggered()
{
    showDropboxSyncFiles();
}

void KQRMainWindow::on_actionDropboxSyncShortHelpMobile_triggered()
{
    m_dropboxSync->showShortHelp(true);
}

void KQRMainWindow::on_actionDropboxSyncShortHelpNotebook_triggered()
{
    m_dropboxSync->showShortHelp(false);
}

void KQRMainWindow::slot_actionSyncFile_triggered()
{
    // Actions connected to this slot carry the file path in their data; a call from any sender
    // that is not a QAction does nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (action)
        m_dropboxSync->openSyncFile(action->data().toString());
}

void KQRMainWindow::on_actionUpdateTest_triggered()
{
    m_updateDialog->check4NewVersion(false);
}
