#include "app/kqrmainwindow.h"

#include "platform/prompter.h"
#include "script/kqrprintpreviewwidget.h"
#include "script/kqrscriptenv.h"

#include <QDockWidget>

void KQRMainWindow::slot_scriptEnv_scriptErrorOccured(const QString &file, int line, const QString &message)
{
    Prompter::critical(this, tr("Fehler"),
                       tr("Fehler in Datei %1 Zeile %2!\n\nNachricht:\n%3").arg(file).arg(line).arg(message));
}

void KQRMainWindow::slot_dockWidgetSearch_entryClicked(int id, const QString &text, bool caseSensitive,
                                                       bool wholeWord)
{
    if (!document)
        return;
    askForSubmit();
    QList<QString> pictures;
    {
        KQRScriptEnv env;
        connect(&env, &KQRScriptEnv::scriptErrorOccured, this,
                &KQRMainWindow::slot_scriptEnv_scriptErrorOccured);
        env.processPrinting(KQRScriptEnv::TARGET_PICTURES, KQRScriptEnv::MODE_ENTRIES, document, {id},
                            QString(), &pictures, text, caseSensitive, wholeWord);
    }
    dockWidgetPrintPreview->show();
    printPreviewWidget->setPreviewFiles(pictures);
}
