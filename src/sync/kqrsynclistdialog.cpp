/*
 * Dialog that shows the paths of all synchronised documents and opens the one picked, either with
 * the open button or by a double click. The paths come from the KQRDropboxSync given by
 * setMainWindow and are reloaded each time the dialog is shown; until it is set, loading and
 * opening do nothing. Opening goes through that object's host, and the result of openDocument
 * decides whether the dialog closes.
 */
#include "sync/kqrsynclistdialog.h"

#include "sync/kqrdropboxsync.h"
#include "sync/kqrsynchost.h"

#include "platform/prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KQRSyncListDialog::KQRSyncListDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Dropbox Synchronisation"));
    auto *layout = new QVBoxLayout(this);
    auto *label =
        new QLabel(tr("Für folgende Dateien ist die Synchronisation über Dropbox eingeschaltet:\n"), this);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("listWidgetSyncFiles"));
    list->setSpacing(0);
    label->setBuddy(list);
    // A list is read by its accessible name alone, not by its buddy label.
    list->setAccessibleName(label->text().simplified().remove(QLatin1Char(':')));
    auto *hint = new QLabel(tr("Doppelklick auf einen Dateinamen öffnet die Datei.\n"), this);
    auto *cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    auto *open = new QPushButton(tr("Datei öffnen"), this);
    open->setObjectName(QStringLiteral("pushButtonOpen"));
    open->setDefault(true);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(list);
    layout->addStretch();
    layout->addWidget(hint);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &KQRSyncListDialog::cancelClicked);
    connect(open, &QPushButton::clicked, this, &KQRSyncListDialog::openFileClicked);
    connect(list, &QListWidget::itemDoubleClicked, this, &KQRSyncListDialog::SyncFileDoubleClicked);
}

void KQRSyncListDialog::getSyncFiles()
{
    if (!mainWindow)
        return;
    // Clearing first means each showing rebuilds the list instead of appending to it.
    list->clear();
    for (const QString &path : mainWindow->list().getSyncFilePathList())
        list->addItem(path);
}

void KQRSyncListDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    getSyncFiles();
}

void KQRSyncListDialog::cancelClicked()
{
    // Closes through accept, so exec() reports Accepted for the cancel button too.
    accept();
}

void KQRSyncListDialog::openFileClicked()
{
    if (!mainWindow)
        return;
    QListWidgetItem *item = list->currentItem();
    // A current item can exist without being selected, for example after the user deselects it;
    // both are required.
    if (!item || !item->isSelected()) {
        Prompter::warning(this, tr("Dropbox Synchronisation"),
                          tr("Bitte wählen Sie zunächst eine Datei aus."));
        return;
    }
    openItem(item);
}

void KQRSyncListDialog::SyncFileDoubleClicked(QListWidgetItem *item)
{
    if (mainWindow && item)
        openItem(item);
}

void KQRSyncListDialog::openItem(QListWidgetItem *item)
{
    KQRSyncHost *host = mainWindow->syncHost();
    if (!host)
        return;
    // Opened without adding to the recent files and without force. Result 1 means the user
    // cancelled the save question, so the dialog stays open; 2 means nothing was opened, and a new
    // document is created before the dialog closes.
    const int r = host->openDocument(item->text(), true, false);
    if (r == 1)
        return;
    if (r == 2)
        host->createDocument();
    accept();
}
