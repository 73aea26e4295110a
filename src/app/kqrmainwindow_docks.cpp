/*
 * Builds the window's four docks. Two are closable only, on the right: the report list and the
 * calendar, each holding one widget in a margin-free layout. Two are floating and start hidden:
 * print preview and search. Whether the list and calendar are shown is read from settings at
 * startup. Every later hide or show through the toggle actions or the close buttons is written
 * back, and the first hide after createDocks shows a hint. connectReportDocks needs createDocks to
 * have made entryListWidget and entryDateWidget, and it needs a non-null document.
 */
#include "app/kqrmainwindow.h"

#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "editor/list/kqrentrydatewidget.h"
#include "editor/list/kqrentrylistwidget.h"
#include "platform/prompter.h"
#include "script/kqrprintpreviewwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QSettings>
#include <QVBoxLayout>

namespace
{
QDockWidget *makeDock(QMainWindow *window, const QString &objectName, const QString &title,
                      QDockWidget::DockWidgetFeatures features, Qt::DockWidgetArea area)
{
    // The dock takes the window as its parent, so the window owns it and deletes it with itself.
    auto *dock = new QDockWidget(title, window);
    dock->setObjectName(objectName);
    dock->setFeatures(features);
    auto *content = new QWidget(dock);
    // The content widget's name is the dock's name with "Contents" added, e.g.
    // "dockWidgetEntryListContents".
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
    // The default is true, so when the key is missing, as on a first run, the list is shown.
    if (!settings.value(showDockWidgetEntryListSettingsKey, true).toBool())
        dockWidgetEntryList->close();

    dockWidgetEntryDate = makeDock(this, QStringLiteral("dockWidgetEntryDate"), tr("Bauberichts-Kalender"),
                                   QDockWidget::DockWidgetClosable, Qt::RightDockWidgetArea);
    entryListWidget = new KQREntryListWidget(dockWidgetEntryList->widget());
    // setLayout makes the content widget own the layout, and addWidget then places the list widget
    // in it with zero margins.
    dockWidgetEntryList->widget()->setLayout(new QVBoxLayout);
    dockWidgetEntryList->widget()->layout()->setContentsMargins(0, 0, 0, 0);
    dockWidgetEntryList->widget()->layout()->addWidget(entryListWidget);
    entryDateWidget = new KQREntryDateWidget(dockWidgetEntryDate->widget());
    dockWidgetEntryDate->widget()->setLayout(new QVBoxLayout);
    dockWidgetEntryDate->widget()->layout()->setContentsMargins(0, 0, 0, 0);
    dockWidgetEntryDate->widget()->layout()->addWidget(entryDateWidget);
    // toggleViewAction's triggered(bool) passes the new checked state, which the slot receives as
    // shown.
    connect(dockWidgetEntryList->toggleViewAction(), &QAction::triggered, this,
            &KQRMainWindow::slot_dockEntryListViewActionTriggered);
    connect(dockWidgetEntryDate->toggleViewAction(), &QAction::triggered, this,
            &KQRMainWindow::slot_dockEntryDateViewActionTriggered);
    // The title bar's close button is a private child of the dock.
    if (auto *b =
            dockWidgetEntryList->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton")))
        connect(b, &QAbstractButton::clicked, this, &KQRMainWindow::slot_dockEntryListCloseButtonClicked);
    // If no button of that name is found, nothing is connected, and a close from the title bar is
    // then not written to settings by these slots.
    if (auto *b =
            dockWidgetEntryDate->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton")))
        connect(b, &QAbstractButton::clicked, this, &KQRMainWindow::slot_dockEntryDateCloseButtonClicked);
    // close() is called in code here, not by a user click. The button's clicked signal and the
    // action's triggered signal are not emitted, so no hint appears and the setting is not
    // rewritten.
    if (!settings.value(showDockWidgetEntryDateSettingsKey, true).toBool())
        dockWidgetEntryDate->close();
    // Arms the one-time hint: dockHidden shows it on the first user hide after this point and then
    // clears the flag.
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
    // The preview widget replaces the placeholder made in makeDock as the dock's widget.
    dockWidgetPrintPreview->setWidget(printPreviewWidget);
    // Hiding happens before setFloating. Reversing the two would let the floating dock appear
    // briefly as a separate window.
    dockWidgetPrintPreview->hide();
    dockWidgetPrintPreview->setFloating(true);
    dockWidgetSearch = makeDock(this, QStringLiteral("dockWidgetSearch"), tr("Volltextsuche"), floating,
                                Qt::LeftDockWidgetArea);
    dockWidgetSearch->hide();
    dockWidgetSearch->setFloating(true);
}

void KQRMainWindow::connectReportDocks()
{
    connect(document, &KQRDocument::documentOpened, entryListWidget, &KQREntryListWidget::slotDocumentOpened);
    connect(document, &KQRDocument::documentClosed, entryListWidget, &KQREntryListWidget::slotDocumentClosed);
    // Runs on every open. UniqueConnection keeps a model that is opened again from gaining a
    // second connection, which would call setAvailableDates twice for each change. updateDates
    // then gives the calendar its dates right away.
    connect(document, &KQRDocument::documentOpened, this, [this](KQRDocument *doc) {
        if (KQRAllEntryTableModel *all = doc->modelEntryAllTyped()) {
            connect(all, &KQRAllEntryTableModel::reportDatesChanged, entryDateWidget,
                    &KQREntryDateWidget::setAvailableDates, Qt::UniqueConnection);
            all->updateDates();
        }
    });
    connect(entryListWidget, &KQREntryListWidget::dateSelected, entryDateWidget,
            &KQREntryDateWidget::slot_dateSelected);
    // With a direct connection, slotEntryDateSelected runs inside the emit of dateSelected, before
    // it returns.
    connect(entryDateWidget, &KQREntryDateWidget::dateSelected, this, &KQRMainWindow::slotEntryDateSelected,
            Qt::DirectConnection);
    connect(entryListWidget, &KQREntryListWidget::rowChangedToLockedEntry, this,
            &KQRMainWindow::slotRowChangedToLockedEntry);
    connect(entryListWidget, &KQREntryListWidget::rowChangedToUnlockedEntry, this,
            &KQRMainWindow::slotRowChangedToUnlockedEntry);
    connect(ui.widgetEntry, &KQREntryWidget::currentRowChanged, entryListWidget,
            &KQREntryListWidget::slot_entryWidget_currentRowChanged);
    connect(entryListWidget, &KQREntryListWidget::doEntryAllAlterNumber, this,
            &KQRMainWindow::slotEntryAllAlterNumber);
    connect(entryListWidget, &KQREntryListWidget::doEntryAllCopy, this, &KQRMainWindow::slotEntryAllCopy);
    connect(entryListWidget, &KQREntryListWidget::doEntryAllDelete, this, &KQRMainWindow::slotEntryAllDelete);
    connect(entryListWidget, &KQREntryListWidget::doEntryAllPrint, this,
            &KQRMainWindow::slot_dockWidgetEntryList_doEntryAllPrint);
    connect(entryListWidget, &KQREntryListWidget::doEntryAllPdf, this,
            &KQRMainWindow::slot_dockWidgetEntryList_doEntryAllPdf);
    connect(entryListWidget, &KQREntryListWidget::doEntryAllMail, this,
            &KQRMainWindow::slot_dockWidgetEntryList_doEntryAllMail);
}

void KQRMainWindow::toggleDock(QDockWidget *dock, const QString &key)
{
    // The state is read before the change. For example, a hidden dock gives show == true, becomes
    // visible, and true is stored.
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
    // Only the first hide after createDocks informs the user. Later hides just store false.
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
    // A shown dock stores true without a message. A hidden one goes the same way as a click on the
    // close button, so the hint and the stored false both apply.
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
