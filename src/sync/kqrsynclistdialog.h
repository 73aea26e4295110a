/*
 * Declares the dialog that lists synchronised documents and opens one; without setMainWindow
 * before it is shown, the dialog stays empty.
 */
#pragma once

#include <QDialog>

class KQRDropboxSync;
class QListWidget;
class QListWidgetItem;

// Lists the synchronised documents; a chosen one is opened.
class KQRSyncListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KQRSyncListDialog(QWidget *parent = nullptr);
    void setMainWindow(KQRDropboxSync *sync) { mainWindow = sync; }
    void getSyncFiles();
    QListWidget *listWidget() const { return list; }

public slots:
    void cancelClicked();
    void openFileClicked();
    void SyncFileDoubleClicked(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openItem(QListWidgetItem *item);

    // Null until setMainWindow; each slot checks it before use.
    KQRDropboxSync *mainWindow = nullptr;
    QListWidget *list = nullptr;
};
