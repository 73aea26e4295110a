/*
 * Sets up the window's actions. adjustForm hides or removes form actions at startup and applies
 * the spell-check state. hasCommand treats an action as working only when the window's meta-object
 * has a slot named by Qt's auto-connect pattern for it. disableUnavailableCommands and
 * setSyncActions both rely on that test, so an action with no slot is never enabled.
 */
#include "app/kqrmainwindow.h"

#include "document/completerstore.h"
#include "text/kqrspellchecker.h"

#include <QAction>
#include <QMetaMethod>
#include <QSettings>
#include <QStatusBar>

namespace
{
// Actions the form creates without a command behind them; they are never placed where
// a user can reach them, so their state does not matter.
bool withoutCommand(const QString &name)
{
    // The list is built once, on the first call. contains compares exactly and with case, so a
    // name differing only in case still counts as having a command.
    static const QStringList names = {
        QStringLiteral("actionFileRecentPlaceholder"),
        QStringLiteral("actionSyncFilePlaceHolder"),
        QStringLiteral("actionFilePrintSettings"),
        QStringLiteral("actionEntryExportPocketPCEntry"),
        QStringLiteral("actionEntryExportPocketPCCompanyList"),
        QStringLiteral("actionEntryImportPocketPCEntry"),
        QStringLiteral("actionEntryGotoNumber"),
        QStringLiteral("actionProjektdatenblatt_2"),
        QStringLiteral("actionImportSettings"),
    };
    return names.contains(name);
}
} // namespace

void KQRMainWindow::adjustForm()
{
    ui.actionViewSaveRevertButtons->setEnabled(false);
    ui.actionViewSaveRevertButtons->setVisible(false);
    for (QAction *a : {ui.actionEigene_Berichte, ui.actionBerichte_bearbeiten, ui.actionReport2PDF,
                       ui.actionProjektdatenblatt, ui.actionProjektdatenblatt2PDF})
        a->setVisible(false);
    ui.menuHelp->removeAction(ui.actionUninstall);

    showSpellCheckingState();
    if (CompleterStore::interfaceLanguage() == QLocale::Finnish) {
        ui.actionStartSpellChecking->setVisible(false);
        ui.actionStartSpellCheckerDialog->setVisible(false);
    }
}

bool KQRMainWindow::hasCommand(const QAction *action) const
{
    // For an action named "actionFileExit" this looks up "on_actionFileExit_triggered()".
    // indexOfSlot returns -1 unless a slot with exactly that signature is registered, so a plain
    // method of that name does not count.
    const QByteArray slot = "on_" + action->objectName().toLatin1() + "_triggered()";
    return metaObject()->indexOfSlot(slot.constData()) >= 0;
}

void KQRMainWindow::disableUnavailableCommands()
{
    // A command whose part of the program is not in this build stays disabled, so
    // nothing pretends to work.
    const QList<QAction *> actions = findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    // Only actions whose parent is the window itself are checked; actions owned by menus or other
    // objects are left as they are.
    for (QAction *a : actions) {
        // This only ever disables. An action disabled elsewhere stays disabled, and objects
        // without the "action" prefix are skipped.
        if (a->objectName().startsWith(QLatin1String("action")) && !withoutCommand(a->objectName()) &&
            !hasCommand(a))
            a->setEnabled(false);
    }
}

void KQRMainWindow::setSyncActions(bool synchronised)
{
    // With synchronised true, start is disabled and stop is enabled, but stop is enabled only if
    // its slot exists.
    ui.actionStartDropboxSync->setEnabled(!synchronised && hasCommand(ui.actionStartDropboxSync));
    ui.actionStopDropboxSync->setEnabled(synchronised && hasCommand(ui.actionStopDropboxSync));
}

void KQRMainWindow::on_actionFileExit_triggered()
{
    close();
}

void KQRMainWindow::on_actionViewToolbar_triggered()
{
    // isHidden reads the bar's own hidden flag, so each trigger flips it: a hidden bar is shown
    // and a shown bar is hidden.
    ui.mainToolBar->setVisible(ui.mainToolBar->isHidden());
}

void KQRMainWindow::on_actionViewStatusbar_triggered()
{
    statusBar()->setVisible(statusBar()->isHidden());
}
