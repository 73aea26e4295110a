// The list dialog, the submenu's entries and the short help.
#include "sync/kqrdropboxsync.h"

#include "sync/kqrsynchost.h"
#include "sync/kqrsynclistdialog.h"
#include "sync/kqrsyncshorthelpdialog.h"

#include "platform/prompter.h"

// With nothing listed, only a message is shown. Otherwise the modal dialog is given this object to
// work on, and the call returns when the dialog closes.
void KQRDropboxSync::showDropboxSyncFiles()
{
    if (syncList.countSyncFiles() == 0) {
        Prompter::information(parentWidget(), tr("Dropbox Synchronisation"),
                              tr("Die Synchronisation über Dropbox ist für keine Datei eingeschaltet."));
        return;
    }
    KQRSyncListDialog dialog(parentWidget());
    dialog.setMainWindow(this);
    dialog.exec();
}

void KQRDropboxSync::openSyncFile(const QString &path)
{
    // Only the result 2 from openDocument leads to a new document; every other result leaves
    // things as they are.
    if (host && host->openDocument(path, true, false) == 2)
        host->createDocument();
}

void KQRDropboxSync::showShortHelp(bool mobile)
{
    KQRSyncShortHelpDialog dialog(parentWidget());
    dialog.setWindowTitle(tr("Kurzanleitung Dropbox Synchronisation"));
    // The mobile flag chooses which of the two help texts is shown.
    dialog.setText(mobile ? KQRSyncShortHelpDialog::mobileText() : KQRSyncShortHelpDialog::notebookText());
    dialog.exec();
}
