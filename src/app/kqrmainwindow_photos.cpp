// The five photo windows and the two picture size commands.
#include "app/documentfollower.h"
#include "app/kqrmainwindow.h"
#include "photos/editor/kqrimageeditorwidget.h"
#include "photos/kqrfotoconfigdialog.h"
#include "photos/kqrimagemanagerwidget.h"
#include "printing/cwkprojectlogodialog.h"

// Fills static hooks of KQREntryWidget and CWkProjectLogoDialog with functions. Those classes call
// the hooks to open the deficiency photo window, the sketch editor and the photo size dialog.
void KQRMainWindow::installPhotoSeams()
{
    KQREntryWidget::photoWindowsAvailable = true;
    // Each call builds a new kind-2 window on the stack instead of using the cached window from
    // photoWindow. The document is handed over by slotDocumentOpened before setModel picks the
    // report.
    KQREntryWidget::deficiencyPhotoWindow = [](QWidget *parent, KQRDocument *doc, int entryId) {
        KQRImageManagerWidget window(2, parent);
        window.setWindowTitle(tr("Bilder Mängel"));
        window.slotDocumentOpened(doc);
        window.setModel(2, entryId);
        window.exec();
    };
    KQREntryWidget::sketchEditor = [](KQREntryWidget *editor, KQRDocument *doc, int entryId,
                                      const QImage &picture, int kind, int *photoId) {
        return KQRImageEditorWidget::runSketch(editor, doc, entryId, picture, kind, photoId);
    };
    CWkProjectLogoDialog::photoSizeDialog = [](QWidget *parent) {
        KQRFotoConfigDialog dialog(parent);
        dialog.exec();
    };
}

// Returns the cached window for kinds 1 to 5 and creates it on first use; any other kind gives
// nullptr. Kind k uses cache slot k-1 and title k-1: for example, kind 3 uses index 2, "Bilder
// Behinderungen".
KQRImageManagerWidget *KQRMainWindow::photoWindow(int kind)
{
    if (kind < 1 || kind > 5)
        return nullptr;
    // This is a reference into the cache, so assigning the new window below also stores it there.
    KQRImageManagerWidget *&window = photoWindows[kind - 1];
    if (window)
        return window;
    const QStringList titles{tr("Bilder Leistungsstand"), tr("Bilder Mängel"), tr("Bilder Behinderungen"),
                             tr("Bilder Wichtige Baumaßnahmen"), tr("Bilder Baustoffe")};
    window = new KQRImageManagerWidget(kind, this);
    window->setWindowTitle(titles[kind - 1]);
    followDocument(document, window);
    // The window shows the photos of the report in the editor, also after a document was opened:
    // the editor announced its report before the window took the new document.
    const auto followEditor = [this, window] {
        window->slot_entryWidget_currentRowChanged(ui.widgetEntry->currentRow());
    };
    // After a document is opened, the window re-reads the editor's current row. Row changes in the
    // editor are forwarded to the window directly.
    connect(document, &KQRDocument::documentOpened, window, followEditor);
    connect(ui.widgetEntry, &KQREntryWidget::currentRowChanged, window,
            &KQRImageManagerWidget::slot_entryWidget_currentRowChanged);
    // Run once now, so that a new window starts on the report the editor already shows.
    followEditor();
    return window;
}

void KQRMainWindow::runPhotoWindow(int kind, int row)
{
    KQRImageManagerWidget *window = photoWindow(kind);
    if (!window)
        return;
    // Row -1 shows the hint instead of selecting a row.
    if (row == -1)
        window->showHint();
    else
        window->setSelectedRow(row);
    window->exec();
}

int KQRMainWindow::photoWindowEntryId(int photoKind)
{
    KQRImageManagerWidget *window = photoWindow(photoKind);
    // An out-of-range kind has no window and yields 0.
    return window ? window->reportId() : 0;
}

void KQRMainWindow::on_actionFotos_verkleinern_triggered()
{
    KQRFotoConfigDialog dialog(this);
    dialog.exec();
}

void KQRMainWindow::on_actionSettingsSketchSize_triggered()
{
    KQRSketchSizeDialog dialog(this);
    dialog.exec();
}
