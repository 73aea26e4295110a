#pragma once

#include "document/documenthost.h"
#include "ui_kqrmainwindow.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QStringList>
#include <QVariant>

class QDockWidget;
class QTimer;

// The one window of the program: menus, tool bar, docks, status clock and the
// commands that open, save and close the document. Split over several files by concern:
// frame (kqrmainwindow.cpp), actions and view commands, docks, recent and synchronised
// files, document commands, saving, and the document host.
class KQRMainWindow : public QMainWindow, public DocumentHost
{
    Q_OBJECT
public:
    static const QString recentFileListSettingsKey;          // "recentFileList"
    static const QString geometrySettingsKey;                // "MainWindow/geometry"
    static const QString windowStateSettingsKey;             // "MainWindow/windowState"
    static const QString showDockWidgetEntryListSettingsKey; // "MainWindow/showDockWidgetEntryList"
    static const QString showDockWidgetEntryDateSettingsKey; // "MainWindow/showDockWidgetEntryDate"
    static const QString languageSettingsKey;                // "language"
    static const QString syncFileListSettingsKey;            // "syncFileList"

    explicit KQRMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KQRMainWindow() override;

    void updateGui();
    int getCurrentWidgetEntryRow() const;

    // Recent files.
    void addRecentFile(const QString &path);
    void updateGuiRecentFileList();
    const QStringList &recentFiles() const { return recentFileList; }

    // Synchronisation list (read here; the synchronisation commands keep it).
    void readSyncFileList();
    void updateGuiSyncFileList();

    // DocumentHost
    QWidget *messageParent() override { return this; }
    bool isInSyncFilelist(const QString &path) override;
    void setSyncActions(bool synchronised) override;

    Ui_KQRMainWindowClass ui;

signals:
    void rehighlightAllSpellCheckerWidgets();
    void signal_startSpellCheckerDialog();

public slots:
    void updateStatusBar();

private slots:
    // Commands (connected by name through the form).
    void on_actionFileExit_triggered();
    void on_actionViewToolbar_triggered();
    void on_actionViewStatusbar_triggered();
    void on_actionViewEntryList_triggered();
    void on_actionEntrySearchByDate_triggered();

    void slot_dockEntryListViewActionTriggered(bool shown);
    void slot_dockEntryListCloseButtonClicked();
    void slot_dockEntryDateViewActionTriggered(bool shown);
    void slot_dockEntryDateCloseButtonClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void adjustForm();
    void disableUnavailableCommands();
    bool hasCommand(const QAction *action) const;
    void createDocks();
    void toggleDock(QDockWidget *dock, const QString &key);
    void dockHidden(const QString &key, const QString &title, const QString &text);
    void saveWindowSettings();

    QStringList recentFileList;
    QList<QPair<QString, QVariant>> syncFileList;
    QString dropboxFolder;

    QDockWidget *dockWidgetEntryList = nullptr;
    QDockWidget *dockWidgetEntryDate = nullptr;
    QDockWidget *dockWidgetPrintPreview = nullptr;
    QDockWidget *dockWidgetSearch = nullptr;
    bool dockHintPending = true;
    QTimer *statusTimer = nullptr;
};

// The one main window, set once it is constructed.
extern KQRMainWindow *mainWindow;
