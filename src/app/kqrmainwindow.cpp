#include "app/kqrmainwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

KQRMainWindow *mainWindow = nullptr;

const QString KQRMainWindow::recentFileListSettingsKey = QStringLiteral("recentFileList");
const QString KQRMainWindow::geometrySettingsKey = QStringLiteral("MainWindow/geometry");
const QString KQRMainWindow::windowStateSettingsKey = QStringLiteral("MainWindow/windowState");
const QString KQRMainWindow::showDockWidgetEntryListSettingsKey =
    QStringLiteral("MainWindow/showDockWidgetEntryList");
const QString KQRMainWindow::showDockWidgetEntryDateSettingsKey =
    QStringLiteral("MainWindow/showDockWidgetEntryDate");
const QString KQRMainWindow::languageSettingsKey = QStringLiteral("language");
const QString KQRMainWindow::syncFileListSettingsKey = QStringLiteral("syncFileList");

// Resources of a static library must be registered by name, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(werkolog_icons);
}

KQRMainWindow::KQRMainWindow(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    initResources();
    QSettings settings;
    recentFileList = settings.value(recentFileListSettingsKey).toStringList();
    readSyncFileList();

    ui.setupUi(this);
    adjustForm();
    createDocks();

    DocumentHost::setInstance(this);

    statusTimer = new QTimer(this);
    statusTimer->setObjectName(QStringLiteral("statusTimer"));
    statusTimer->setInterval(1000);
    connect(statusTimer, &QTimer::timeout, this, &KQRMainWindow::updateStatusBar);
    statusTimer->start();
    updateStatusBar();

    updateGuiRecentFileList();
    updateGuiSyncFileList();
    disableUnavailableCommands();
    updateGui();
}

KQRMainWindow::~KQRMainWindow()
{
    if (DocumentHost::instance() == this)
        DocumentHost::setInstance(nullptr);
    if (mainWindow == this)
        mainWindow = nullptr;
}

void KQRMainWindow::updateGui()
{
    // No document object yet: the window shows no document.
    setWindowTitle(tr("Werkolog"));
    ui.projectdataName->clear();
    ui.projectdataBuldingOwner->clear();
    ui.projectdataConstructionManagement->clear();
}

int KQRMainWindow::getCurrentWidgetEntryRow() const
{
    return -1;
}

void KQRMainWindow::updateStatusBar()
{
    statusBar()->showMessage(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void KQRMainWindow::saveWindowSettings()
{
    QSettings settings;
    settings.setValue(geometrySettingsKey, saveGeometry());
    settings.setValue(windowStateSettingsKey, saveState(0));
}

void KQRMainWindow::closeEvent(QCloseEvent *event)
{
    saveWindowSettings();
    QMainWindow::closeEvent(event);
}
