// The full-text search dock.
#include "app/kqrmainwindow.h"

#include "app/documentfollower.h"
#include "app/search/kqrsearchwidget.h"
#include "document/kqrdocument.h"

#include <QDockWidget>

void KQRMainWindow::createSearchDock()
{
    // The panel comes with the dock's first showing, however the dock is shown (the command, its
    // toggle action, a stored window layout).
    connect(dockWidgetSearch, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            searchPanel();
    });
}

KQRSearchWidget *KQRMainWindow::searchPanel()
{
    if (m_searchPanel)
        return m_searchPanel;
    m_searchPanel = new KQRSearchWidget(dockWidgetSearch);
    m_searchPanel->setObjectName(QStringLiteral("searchWidget"));
    dockWidgetSearch->setWidget(m_searchPanel);
    connect(m_searchPanel, &KQRSearchWidget::entryClicked, this,
            &KQRMainWindow::slot_dockWidgetSearch_entryClicked);
    return followDocument(document, m_searchPanel);
}

void KQRMainWindow::on_actionSettingsSearch_triggered()
{
    if (dockWidgetSearch->isHidden())
        searchPanel();
    dockWidgetSearch->setVisible(dockWidgetSearch->isHidden());
}
