// Creating, opening and closing the document, the sample project and the window's close.
#include "app/kqrmainwindow.h"

#include "app/startup.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/preparedopen.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"
#include "sync/kqrdropboxsync.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

int KQRMainWindow::openDocument(const QString &requested, bool noRecent, bool force)
{
    const DocumentWork work(m_documentWork);
    // The file is chosen and checked before anything happens to the open document, so a
    // cancelled or refused choice leaves it as it is.
    QString path = requested;
    if (path.isNull())
        path = KQRFileDialogHelper::getOpenFileName(this, tr("Dokument öffnen"), QString(),
                                                    tr("Werkolog (*.wl2 *.wkb)"), nullptr, {},
                                                    KQRFileDialogHelper::FD_DB_OPEN);
    if (path.isEmpty())
        return 2;
    if (path.toLower().endsWith(QLatin1String(".wkb"))) {
        Prompter::information(this, tr("Dateiformat"),
                              tr("Sie haben eine Datei mit einem alten Dateiformat ausgewählt. Dieses Format "
                                 "wird von diesem Programm nicht unterstützt."));
        return 2;
    }

    // The open document itself is opened again only once it is closed: its working copy is ours.
    const QString current = document->isStateValid() && !document->isStateNew()
                                ? QFileInfo(document->getFilepath()).canonicalFilePath()
                                : QString();
    const bool reopening = !current.isEmpty() && QFileInfo(path).canonicalFilePath() == current;
    std::unique_ptr<PreparedOpen> prepared;
    if (!reopening) {
        m_dropboxSync->syncBeforeOpen(path);
        // A file that is no diary, or that the user does not want after all, is refused
        // here: the document in the window stays open and untouched.
        int refused = 2;
        prepared = document->prepareOpen(path, &refused);
        if (!prepared) {
            setSyncActions(isInSyncFilelist(document->getFilepath()));
            updateGui();
            return 2;
        }
    }
    if (!force) {
        const int r = saveDocument(false, false);
        if (r != 0)
            return r;
    }
    if (document->isStateValid() && !closeDocument(false))
        return 2;

    setSyncActions(isInSyncFilelist(path));
    if (reopening) {
        m_dropboxSync->syncBeforeOpen(path);
        int refused = 2;
        prepared = document->prepareOpen(path, &refused);
    }
    // The document has said why it refused, or the user cancelled: nothing more to show.
    if (!prepared || document->finishOpen(std::move(prepared)) != 0) {
        updateGui();
        return 2;
    }
    if (!noRecent)
        addRecentFile(document->getFilepath());
    fileSizeCheck();
    syncCompleterTexts();
    return 0;
}

bool KQRMainWindow::createDocument()
{
    const DocumentWork work(m_documentWork);
    if (saveDocument(false, false) != 0)
        return false;
    if (document->isStateValid() && !closeDocument(false))
        return false;
    if (!document->createDocument()) {
        Prompter::critical(this, tr("Fehler"),
                           tr("Beim Erstellen eines neuen Dokuments ist ein Fehler aufgetreten!"));
        updateGui();
        return false;
    }
    setSyncActions(false);
    syncCompleterTexts();
    return true;
}

bool KQRMainWindow::closeDocument(bool askSave)
{
    if (!document || !document->isStateValid())
        return true;
    // A damaged document cannot be saved; asking would only keep it open.
    if (askSave && !document->isDamaged() && saveDocument(false, false) != 0)
        return false;
    if (document->closeDocument())
        return true;
    Prompter::critical(this, tr("Fehler"), tr("Beim Schließen des Dokuments ist ein Fehler aufgetreten!"));
    updateGui();
    // Closed all the same; only its working copy stayed behind, which the next open of the file
    // offers. Stopping here would leave the window without a document.
    return !document->isStateValid();
}

bool KQRMainWindow::discardDamagedDocument(const QString &title, const QString &text)
{
    // Never under a dialog or an open or save that still uses the document's models.
    Startup::whenNoDialog(this, [this] { return isBusyWithDocument(); }, [this, title, text] {
        if (!document->isStateValid() || !document->isDamaged())
            return;
        Prompter::warning(this, title, text);
        // Closed unsaved, also where its working copy stays behind; the window never stands
        // without a document.
        document->closeDocument();
        if (!document->isStateValid())
            createDocument();
        updateGui();
    });
    return true;
}

QString KQRMainWindow::demoProjectPath()
{
    return KQRDocument::sampleProjectPath();
}

void KQRMainWindow::openDemoProject()
{
    // Never in the recent files; the result is not looked at.
    openDocument(demoProjectPath(), true, false);
}

void KQRMainWindow::on_actionFileNew_triggered()
{
    createDocument();
}

void KQRMainWindow::on_actionFileOpen_triggered()
{
    // Only when the open document was given up is a new one made, so the window never
    // stands without a document.
    if (openDocument(QString(), false, false) == 2 && !document->isStateValid())
        createDocument();
}

void KQRMainWindow::on_actionOpenDemoProject_triggered()
{
    openDemoProject();
}

void KQRMainWindow::slot_actionRecentFile_triggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (openDocument(action->data().toString(), true, false) == 2 && !document->isStateValid())
        createDocument();
}
