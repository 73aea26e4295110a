#include "app/kqrmainwindow.h"

#include "platform/prompter.h"
#include "script/kqrprintpreviewwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QSettings>

namespace
{
QDockWidget *makeDock(QMainWindow *window, const QString &objectName, const QString &title,
                      QDockWidget::DockWidgetFeatures features, Qt::DockWidgetArea area)
{
    auto *dock = new QDockWidget(title, window);
    dock->setObjectName(objectName);
    dock->setFeatures(features);
    auto *content = new QWidget(dock);
    content->setObjectName(objectName + QStringLiteral("Contents"));
    dock->setWidget(content);
    window->addDockWidget(area, dock);
    return dock;
}
} // namespace

void KQRMainWindow::createDocks()
{
    QSettings settings;

    dockWidgetEntryList = makeDock(this, QStringLiteral("dockWidgetEntryList"), tr("Bautagesberichte"),
                                   QDockWidget::DockWidgetClosable, Qt::RightDockWidgetArea);
    if (!settings.value(showDockWidgetEntryListSettingsKey, true).toBool())
        dockWidgetEntryList->close();

    dockWidgetEntryDate = makeDock(this, QStringLiteral("dockWidgetEntryDate"), tr("Bauberichts-Kalender"),
                                   QDockWidget::DockWidgetClosable, Qt::RightDockWidgetArea);
    connect(dockWidgetEntryList->toggleViewAction(), &QAction::triggered, this,
            &KQRMainWindow::slot_dockEntryListViewActionTriggered);
    connect(dockWidgetEntryDate->toggleViewAction(), &QAction::triggered, this,
            &KQRMainWindow::slot_dockEntryDateViewActionTriggered);
    // The title bar's close button is a private child of the dock.
    if (auto *b =
            dockWidgetEntryList->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton")))
        connect(b, &QAbstractButton::clicked, this, &KQRMainWindow::slot_dockEntryListCloseButtonClicked);
    if (auto *b =
            dockWidgetEntryDate->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton")))
        connect(b, &QAbstractButton::clicked, this, &KQRMainWindow::slot_dockEntryDateCloseButtonClicked);
    if (!settings.value(showDockWidgetEntryDateSettingsKey, true).toBool())
        dockWidgetEntryDate->close();
    dockHintPending = true;
    // Without a stored layout the docks would take the width of their titles' first letter.
    if (!settings.contains(windowStateSettingsKey))
        resizeDocks({dockWidgetEntryList, dockWidgetEntryDate}, {defaultDockWidth, defaultDockWidth},
                    Qt::Horizontal);

    const auto floating =
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    dockWidgetPrintPreview = makeDock(this, QStringLiteral("dockWidgetPrintPreview"), tr("Druck-Ansicht"),
                                      floating, Qt::LeftDockWidgetArea);
    // Hidden before they float: a floating dock shown even for a moment is mapped as a window
    // of its own when the main window appears.
    printPreviewWidget = new KQRPrintPreviewWidget(dockWidgetPrintPreview);
    dockWidgetPrintPreview->setWidget(printPreviewWidget);
    dockWidgetPrintPreview->hide();
    dockWidgetPrintPreview->setFloating(true);
    dockWidgetSearch = makeDock(this, QStringLiteral("dockWidgetSearch"), tr("Volltextsuche"), floating,
                                Qt::LeftDockWidgetArea);
    dockWidgetSearch->hide();
    dockWidgetSearch->setFloating(true);
}

void KQRMainWindow::toggleDock(QDockWidget *dock, const QString &key)
{
    const bool show = dock->isHidden();
    dock->setVisible(show);
    QSettings().setValue(key, show);
}

void KQRMainWindow::on_actionViewEntryList_triggered()
{
    toggleDock(dockWidgetEntryList, showDockWidgetEntryListSettingsKey);
}

void KQRMainWindow::on_actionEntrySearchByDate_triggered()
{
    toggleDock(dockWidgetEntryDate, showDockWidgetEntryDateSettingsKey);
}

void KQRMainWindow::dockHidden(const QString &key, const QString &title, const QString &text)
{
    if (dockHintPending) {
        Prompter::information(this, title, text);
        dockHintPending = false;
    }
    QSettings().setValue(key, false);
}

void KQRMainWindow::slot_dockEntryListCloseButtonClicked()
{
    dockHidden(
        showDockWidgetEntryListSettingsKey, tr("Bautagesberichte wieder einschalten"),
        tr("Sie können die Liste der Bautagesberichte über einen rechten Mausklick auf die Symbolleiste "
           "oder die Menüleiste wieder einschalten."));
}

void KQRMainWindow::slot_dockEntryListViewActionTriggered(bool shown)
{
    if (shown)
        QSettings().setValue(showDockWidgetEntryListSettingsKey, true);
    else
        slot_dockEntryListCloseButtonClicked();
}

void KQRMainWindow::slot_dockEntryDateCloseButtonClicked()
{
    dockHidden(
        showDockWidgetEntryDateSettingsKey, tr("Bauberichts-Kalender wieder einschalten"),
        tr("Sie können den Bauberichts-Kalender über einen rechten Mausklick auf die Symbolleiste oder "
           "die Menüleiste wieder einschalten."));
}

void KQRMainWindow::slot_dockEntryDateViewActionTriggered(bool shown)
{
    if (shown)
        QSettings().setValue(showDockWidgetEntryDateSettingsKey, true);
    else
        slot_dockEntryDateCloseButtonClicked();
}
