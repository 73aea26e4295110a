// The five photo windows and the two picture size commands.
#include "app/kqrmainwindow.h"
#include "photos/editor/kqrimageeditorwidget.h"
#include "photos/kqrfotoconfigdialog.h"
#include "photos/kqrimagemanagerwidget.h"
#include "printing/cwkprojectlogodialog.h"

void KQRMainWindow::createPhotoWindows()
{
    const QStringList titles{tr("Bilder Leistungsstand"), tr("Bilder Mängel"), tr("Bilder Behinderungen"),
                             tr("Bilder Wichtige Baumaßnahmen"), tr("Bilder Baustoffe")};
    for (int kind = 1; kind <= 5; ++kind) {
        auto *window = new KQRImageManagerWidget(kind, this);
        window->setWindowTitle(titles[kind - 1]);
        connect(document, &KQRDocument::documentOpened, window, &KQRImageManagerWidget::slotDocumentOpened);
        connect(document, &KQRDocument::documentClosed, window, &KQRImageManagerWidget::slotDocumentClosed);
        connect(ui.widgetEntry, &KQREntryWidget::currentRowChanged, window,
                &KQRImageManagerWidget::slot_entryWidget_currentRowChanged);
        photoWindows << window;
    }
    KQREntryWidget::photoWindowsAvailable = true;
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

void KQRMainWindow::runPhotoWindow(int kind, int row)
{
    if (kind < 1 || kind > photoWindows.size())
        return;
    KQRImageManagerWidget *window = photoWindows[kind - 1];
    if (row == -1)
        window->showHint();
    else
        window->setSelectedRow(row);
    window->exec();
}

int KQRMainWindow::photoWindowEntryId(int photoKind)
{
    if (photoKind < 1 || photoKind > photoWindows.size())
        return 0;
    return photoWindows[photoKind - 1]->reportId();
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
