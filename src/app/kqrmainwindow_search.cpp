// The full-text search dock.
#include "app/kqrmainwindow.h"

#include "app/search/kqrsearchwidget.h"
#include "document/kqrdocument.h"

#include <QDockWidget>

void KQRMainWindow::createSearchWidget()
{
    searchWidget = new KQRSearchWidget(dockWidgetSearch);
    searchWidget->setObjectName(QStringLiteral("searchWidget"));
    dockWidgetSearch->setWidget(searchWidget);
    connect(searchWidget, &KQRSearchWidget::entryClicked, this,
            &KQRMainWindow::slot_dockWidgetSearch_entryClicked);
    connect(document, &KQRDocument::documentOpened, searchWidget, &KQRSearchWidget::slotDocumentOpened);
    connect(document, &KQRDocument::documentClosed, searchWidget, &KQRSearchWidget::slotDocumentClosed);
}

void KQRMainWindow::on_actionSettingsSearch_triggered()
{
    dockWidgetSearch->setVisible(dockWidgetSearch->isHidden());
}
