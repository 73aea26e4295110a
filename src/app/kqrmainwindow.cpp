#include "app/kqrmainwindow.h"

#include "app/startup.h"

#include "sync/kqrdropboxsync.h"
#include "sync/update/kqrupdatedialog.h"

#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "projectdata/kqrcompanydialog.h"
#include "text/editor/completereditor.h"

#include <QCloseEvent>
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
const QString KQRMainWindow::syncFileListSettingsKey = QStringLiteral("syncFileList");

// Resources of a static library must be registered by name, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(werkolog_icons);
}

KQRMainWindow::KQRMainWindow(QWidget *parent, Qt::WindowFlags flags, bool untitledDocument)
    : QMainWindow(parent, flags)
{
    initResources();
    QSettings settings;
    recentFileList = settings.value(recentFileListSettingsKey).toStringList();
    readSyncFileList();

    ui.setupUi(this);
    adjustForm();
    createDocks();

    DocumentHost::setInstance(this);
    // The company pickers of the report tables create new entries through the quick dialog.
    KQRCompanyDialog::install();

    document = new KQRDocument(this);
    document->setObjectName(QStringLiteral("document"));
    connect(document, &KQRDocument::documentOpened, this, &KQRMainWindow::slotDocumentOpened);
    connect(document, &KQRDocument::documentClosed, this, &KQRMainWindow::slotDocumentClosed);
    connect(document, &KQRDocument::checkForSubmit, this, &KQRMainWindow::slotCheckForSubmit);
    CompleterEditor::initCompleters4SyncHook = [this] { initCompleters4Sync(); };
    installPhotoSeams();
    connect(this, &KQRMainWindow::rehighlightAllSpellCheckerWidgets, ui.widgetEntry,
            &KQREntryWidget::slot_rehighlight);
    createSearchDock();
    connectReportDocks();
    // After the report list: it sorts the reports, and the editor's first report and the row
    // it announces must be those of the sorted list.
    connect(document, &KQRDocument::documentOpened, ui.widgetEntry, &KQREntryWidget::slotDocumentOpened);
    connect(document, &KQRDocument::documentClosed, ui.widgetEntry, &KQREntryWidget::slotDocumentClosed);
    if (untitledDocument)
        createDocument();
    // Stamping the completion lists' ids builds a completer per list: done once the window is
    // on the screen, or earlier when an exchange needs them.
    Startup::afterFirstPaint(this, [this] { ensureCompleterIds(); });

    statusTimer = new QTimer(this);
    statusTimer->setObjectName(QStringLiteral("statusTimer"));
    statusTimer->setInterval(1000);
    connect(statusTimer, &QTimer::timeout, this, &KQRMainWindow::updateStatusBar);
    statusTimer->start();
    updateStatusBar();

    updateGuiRecentFileList();
    updateGuiSyncFileList();
    fillListCommandSeam();
    disableUnavailableCommands();
    updateGui();

    m_updateDialog = new KQRUpdateDialog(this);
    m_updateDialog->setObjectName(QStringLiteral("updateDialog"));
    // Last: may ask about listed documents before the window shows.
    syncDropboxSyncFileList();
}

KQRMainWindow::~KQRMainWindow()
{
    if (DocumentHost::instance() == this)
        DocumentHost::setInstance(nullptr);
    if (mainWindow == this)
        mainWindow = nullptr;
    CompleterEditor::initCompleters4SyncHook = nullptr;
}

void KQRMainWindow::updateGui()
{
    if (!document || !document->isStateValid()) {
        setWindowTitle(tr("Werkolog"));
        ui.projectdataName->clear();
        ui.projectdataBuldingOwner->clear();
        ui.projectdataConstructionManagement->clear();
        return;
    }
    if (document->isStateNew())
        setWindowTitle(tr("Neues Dokument - Werkolog"));
    else
        setWindowTitle(tr("%0 - Werkolog").arg(QFileInfo(document->getFilepath()).fileName()));
    KQRSqlTableModel *kqr = document->modelKqr();
    auto text = [kqr](const char *column) {
        return kqr ? kqr->dataById(1, QString::fromLatin1(column), Qt::EditRole).toString() : QString();
    };
    ui.projectdataName->setText(text("name"));
    ui.projectdataBuldingOwner->setText(text("headline_center"));
    ui.projectdataConstructionManagement->setText(text("headline_right"));
    // Each label gets room by the length of its text alone (their size hints are ignored): all
    // three stay on one line while they fit, and wrap alike when they do not.
    for (QLabel *label :
         {ui.projectdataName, ui.projectdataBuldingOwner, ui.projectdataConstructionManagement})
        ui.hboxLayout1->setStretchFactor(label,
                                         qMax(1, label->fontMetrics().horizontalAdvance(label->text())));
}

void KQRMainWindow::slotDocumentOpened(KQRDocument *)
{
    updateGui();
}

void KQRMainWindow::slotDocumentClosed(KQRDocument *)
{
    updateGui();
}

void KQRMainWindow::slotCheckForSubmit()
{
    commitReport();
}

bool KQRMainWindow::commitReport()
{
    return ui.widgetEntry->actionAskForSubmit();
}

int KQRMainWindow::getCurrentWidgetEntryRow() const
{
    return ui.widgetEntry->currentRow();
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
    if (!closeDocument(true)) {
        event->ignore();
        return;
    }
    saveWindowSettings();
    syncCompleterTexts();
    m_dropboxSync->askSyncAtClose();
    QMainWindow::closeEvent(event);
}
