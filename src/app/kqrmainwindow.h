#pragma once

#include "document/documenthost.h"
#include "sync/kqrsynchost.h"
#include "text/exchange/completerexchange.h"
#include "ui_kqrmainwindow.h"

#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>

class KQRDocument;
class KQRDropboxSync;
class KQREntryDateWidget;
class KQREntryListWidget;
class KQRUpdateDialog;
class KQRLanguageWidget;
class KQRSearchWidget;
class KQRSqlTableModel;
class KQRProjectDataWidget;
class KQRTipsWidget;
class QDockWidget;
class KQRPrintPreviewWidget;
class QTimer;

// The one window of the program: menus, tool bar, docks, status clock and the
// commands that open, save and close the document. Split over several files by concern:
// frame (kqrmainwindow.cpp), actions and view commands, docks, recent and synchronised
// files, document commands, saving, document maintenance, and the document host.
class KQRImageManagerWidget;
class KQRMailDialog;

class KQRMainWindow : public QMainWindow, public DocumentHost, public KQRSyncHost
{
    Q_OBJECT
public:
    static const QString recentFileListSettingsKey;          // "recentFileList"
    static const QString geometrySettingsKey;                // "MainWindow/geometry"
    static const QString windowStateSettingsKey;             // "MainWindow/windowState"
    static const QString showDockWidgetEntryListSettingsKey; // "MainWindow/showDockWidgetEntryList"
    static const QString showDockWidgetEntryDateSettingsKey; // "MainWindow/showDockWidgetEntryDate"
    static const QString syncFileListSettingsKey;            // "syncFileList"
    // Width of the report list and calendar docks on a start without a stored layout.
    static constexpr int defaultDockWidth = 280;

    // untitledDocument false: the window starts without a document, for a start that opens one
    // at once (a new document would only be closed again).
    explicit KQRMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                           bool untitledDocument = true);
    ~KQRMainWindow() override;

    void updateGui();
    int getCurrentWidgetEntryRow() const;
    static QString createFilename4ImageExport(const QString &documentPath, const QString &reportNumber,
                                              int photoId, int photoKind);

    // Recent files.
    void addRecentFile(const QString &path);
    void updateGuiRecentFileList();
    const QStringList &recentFiles() const { return recentFileList; }

    // Synchronisation with the exchange folder (kqrmainwindow_sync.cpp); the work is done
    // by KQRDropboxSync.
    void readSyncFileList();
    void updateGuiSyncFileList();
    KQRDropboxSync *dropboxSync() const { return m_dropboxSync; }
    void syncDropboxSyncFileList();
    bool startDropboxSync() override;
    bool stopDropboxSync() override;
    void showDropboxSyncFiles();
    KQRUpdateDialog *updateDialog() const { return m_updateDialog; }

    // Document commands. openDocument: 0 opened; 1 or 2 from the save question; 2 nothing
    // opened. A null path asks for the file; noRecent keeps it out of the recent files;
    // force skips the save question.
    int openDocument(const QString &path, bool noRecent, bool force) override;
    bool closeDocument(bool askSave) override;
    bool discardDamagedDocument(const QString &title, const QString &text) override;
    bool createDocument();
    // Whether a document is being opened or made right now.
    bool isBusyWithDocument() const { return m_documentWork > 0; }
    void openDemoProject();
    static QString demoProjectPath();
    // The save core; with (false, false) the save question of every command that replaces
    // or closes the document. 0 go on, 1 cancelled or refused, 2 failed.
    int saveDocument(bool saveAs, bool byCommand) override;
    KQRDocument *getDocument() const { return document; }

    // Print commands of daily reports: a document with its reports is open.
    bool ready2process() const;
    // The report selector; true when reports were chosen, which ids then holds.
    bool displayEntrySelector(QList<int> &ids, int mode, const QString &label);

    // Help: the address of a page for the locale's help site; a null page is the index.
    static QString helpAddress(const QLocale &locale, const QString &page);
    // Page of a help button of the report editor (1..8); null for any other number.
    static QString helpPage(int number);
    void DisplayHelp(const QString &page);

    // DocumentHost
    QWidget *messageParent() override { return this; }
    bool isInSyncFilelist(const QString &path) override;
    void setSyncActions(bool synchronised) override;
    void askForSubmit() override { slotCheckForSubmit(); }
    bool exportSettings(const QString &path) override;
    SettingsExporter settingsExporter() override;
    int photoWindowEntryId(int photoKind) override;

    Ui_KQRMainWindowClass ui;
    // The contents of the docks "Bautagesberichte" and "Bauberichts-Kalender".
    KQREntryListWidget *entryListWidget = nullptr;
    KQREntryDateWidget *entryDateWidget = nullptr;

    // The spell checker came (or turned out unavailable) after the window was built: the
    // switch command names its state and the fields check their text again.
    void spellCheckerChanged();

    // Completion lists: every list gets its table and column ids; the exchange file with
    // the mobile app is merged, made and removed.
    void initCompleters4Sync();
    bool syncCompleterTexts();
    // The ids once per run, before the first exchange or list editor needs them; not at
    // construction, where they would delay the window.
    void ensureCompleterIds();
    bool createCompleterXMLFile();
    bool deleteCompleterXMLFile();
    CompleterExchange completerExchange;
    bool m_completerIdsDone = false;
    // Opens, creations and compactions of a document under way (their busy steps let events
    // through).
    int m_documentWork = 0;
    struct DocumentWork {
        explicit DocumentWork(int &count) : count(count) { ++count; }
        ~DocumentWork() { --count; }
        int &count;
    };
    // Live completers read their lists again (after the list editor or an import).
    void refreshCompleters();

    // Windows and dialogs not seen at the first sight of the window, each built on its first
    // use and from then on following the document like the window itself.
    KQRImageManagerWidget *photoWindow(int kind); // kind 1..5; null for any other
    KQRProjectDataWidget *projectDataDialog();
    KQRMailDialog *mailDialog();
    KQRSearchWidget *searchPanel();
    KQRTipsWidget *tipsDialog();
    KQRTipsWidget *welcomeDialog();
    KQRLanguageWidget *languageDialog();

signals:
    void rehighlightAllSpellCheckerWidgets();
    void signal_startSpellCheckerDialog();

public slots:
    void updateStatusBar();
    void displayTip();
    void displayWelcomePage();
    void slotDocumentOpened(KQRDocument *document);
    void slot_scriptEnv_scriptErrorOccured(const QString &file, int line, const QString &message);
    // A double-clicked search hit: the report laid out as pages, the term marked.
    void slot_dockWidgetSearch_entryClicked(int id, const QString &text, bool caseSensitive, bool wholeWord);
    void slotDocumentClosed(KQRDocument *document);
    void slotCheckForSubmit();
    // Lets the report editor store its pending edits; false when the database refused them
    // (the editor has shown why and keeps them).
    bool commitReport();
    // The report list's pie-menu commands act on the chosen row.
    void slotEntryAllAlterNumber(int row);
    void slotEntryAllCopy(int row);
    void slotEntryAllDelete(int row);
    void slotEntryDateSelected(const QDate &date, bool &accepted);
    void slotRowChangedToLockedEntry();
    void slotRowChangedToUnlockedEntry();

private slots:
    // Commands (connected by name through the form).
    void on_actionFileExit_triggered();
    void on_actionStartSpellChecking_triggered();
    void on_actionStartSpellCheckerDialog_triggered();
    void on_actionViewToolbar_triggered();
    void on_actionViewStatusbar_triggered();
    void on_actionViewEntryList_triggered();
    void on_actionEntrySearchByDate_triggered();
    void on_actionFileNew_triggered();
    void on_actionFileOpen_triggered();
    void on_actionOpenDemoProject_triggered();
    void on_actionFileSave_triggered();
    void on_actionFileSaveAs_triggered();
    void slot_actionRecentFile_triggered();
    void on_actionHelpShowHelp_triggered();
    void on_actionHelpInfoDialog_triggered();
    void on_actionExportImportSettings_triggered();
    void on_actionSettingsProjectLogo_triggered();
    void on_actionSchriftarten_triggered();
    void on_actionDrucktexte_triggered();
    void on_actionPrintoutSettings_triggered();
    void on_actionHelpHints_triggered();
    void on_actionShowWelcomePage_triggered();
    void on_actionSettingsLanguage_triggered();
    void on_actionCompactDB_triggered();
    void on_actionExportMasterData_triggered();
    void on_actionImagesExport_triggered();
    void on_actionViewPhotoAlbum_triggered();
    void on_actionUploadPhotoAlbum_triggered();
    void on_actionFileSizeWarning_triggered();
    void on_actionNumberOfBackups_triggered();
    void on_actionStartDropboxSync_triggered();
    void on_actionStopDropboxSync_triggered();
    void on_actionSyncNewDropboxFile_triggered();
    void on_actionShowDropboxSyncFiles_triggered();
    void on_actionDropboxSyncShortHelpMobile_triggered();
    void on_actionDropboxSyncShortHelpNotebook_triggered();
    void on_actionUpdateTest_triggered();
    void slot_actionSyncFile_triggered();
    void on_actionMangelListe_triggered();
    void on_actionMangelListePDF_triggered();
    void on_actionObstructionList_triggered();
    void on_actionObstructionListPDF_triggered();
    void on_actionDelayList_triggered();
    void on_actionDelayListPDF_triggered();
    void on_actionEntryImportPocketPC_triggered();
    void on_actionEntryExportPocketPC_triggered();
    void on_actionEntryExportPocketPCCompany_triggered();
    void on_actionVorschlagtexte_triggered();
    void on_actionSettingsSearch_triggered();
    void on_actionFilePreviewEntry_triggered();
    void on_actionFilePrintCurEntry_triggered();
    void on_actionFilePDFCurEntry_triggered();
    void on_actionFilePrintEntries_triggered();
    void on_actionFilePDFEntries_triggered();
    void slot_dockWidgetEntryList_doEntryAllPrint(int row);
    void slot_dockWidgetEntryList_doEntryAllPdf(int row);
    void on_actionTimeRecording_triggered();
    void on_actionTimeRecordingPDF_triggered();
    // Mailing a report as PDF (kqrmainwindow_mail.cpp).
    void on_actionEntrySendAsEmail_triggered();
    void slot_dockWidgetEntryList_doEntryAllMail(int row);

    // Report commands of the menu "Baubericht" and the report editor's requests.
    void on_actionEntryNew_triggered();
    void on_actionEntryInsert_triggered();
    void on_actionEntryCopy_triggered();
    void on_actionEntryDelete_triggered();
    void on_actionEntryAlterNumber_triggered();
    void on_actionEntryGotoFirst_triggered();
    void on_actionEntryGotoPrevious_triggered();
    void on_actionEntryGotoNext_triggered();
    void on_actionEntryGotoLast_triggered();
    void on_widgetEntry_doOpenHelp(int page);
    void on_widgetEntry_currentRowChanged(int) {}
    // The photo windows of the five kinds.
    void on_widgetEntry_displayPhotos1(int row) { runPhotoWindow(1, row); }
    void on_widgetEntry_displayPhotos2(int row) { runPhotoWindow(2, row); }
    void on_widgetEntry_displayPhotos3(int row) { runPhotoWindow(3, row); }
    void on_widgetEntry_displayPhotos4(int row) { runPhotoWindow(4, row); }
    void on_widgetEntry_displayPhotos5(int row) { runPhotoWindow(5, row); }
    void on_actionFotos_verkleinern_triggered();
    void on_actionSettingsSketchSize_triggered();

    void slot_dockEntryListViewActionTriggered(bool shown);
    void slot_dockEntryListCloseButtonClicked();
    void slot_dockEntryDateViewActionTriggered(bool shown);
    void slot_dockEntryDateCloseButtonClicked();

    // The settings exchange read a file: the running company formats follow the settings.
    void slotSettingsImported();

    // Project data and company lists (kqrmainwindow_projectdata.cpp).
    void on_actionSettingsProjectData_triggered();
    void on_actionSettingsCompanyList_triggered();
    void on_actionFormatCompany_triggered();
    void on_actionEntryImportTextCompany_triggered();
    void on_actionEntryExportTextCompany_triggered();
    // Report templates: the project data sheet and the user's own templates.
    void sl_ProjectdataPreview();
    void on_actionProjektdatenblatt_triggered();
    void on_actionProjektdatenblatt2PDF_triggered();
    void on_actionEigene_Berichte_triggered();
    void on_actionReport2PDF_triggered();

private slots:
    // The printouts of the print menu beyond the daily report.
    void on_actionDirectiveList_triggered();
    void on_actionDirectiveListPDF_triggered();
    void on_actionAuxiliaryServiceList_triggered();
    void on_actionAuxiliaryServiceListPDF_triggered();
    void on_actionMaterialList_triggered();
    void on_actionMaterialListPDF_triggered();
    void on_actionMeasureList_triggered();
    void on_actionMeasureListPDF_triggered();
    void on_actionDeliveryList_triggered();
    void on_actionDeliveryListPDF_triggered();
    void on_actionEquipment_triggered();
    void on_actionEquipmentPDF_triggered();
    void on_actionFilePrintCompanyList_triggered();
    void on_actionCompanyListPDF_triggered();
    void on_actionFilePrintEmptyEntry_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void installPhotoSeams();
    void runPhotoWindow(int kind, int row);
    KQRImageManagerWidget *photoWindows[5] = {};

    // The list commands: the list dialog of the type for the current report.
    void runListCommand(int listType, bool pdf);
    // Report templates (kqrmainwindow_projectdata.cpp).
    void printProjectDataSheet(int output);
    void printOwnReport(int output);
    void printReportTemplate(const QString &path, int output, const QString &pdfName);
    // A document is open and the report editor stored its pending edits.
    bool reportCommandReady();
    // The project name that proposed PDF file names start with.
    QString documentProjectName() const;
    // Lets the list commands ask for the report being edited.
    void fillListCommandSeam();
    // Daily report printing (kqrmainwindow_print.cpp).
    QString projectName() const;
    int reportIdOfRow(int row) const;
    void warnNoReportChosen();
    void printReports(const QList<int> &ids, int output, const QString &pdfName);
    void printCurrentReport(int output);
    void printReportOfRow(int row, int output);
    void printChosenReports(int output);
    void adjustForm();
    // The switch command names the state it switches to.
    void showSpellCheckingState();
    void disableUnavailableCommands();
    bool hasCommand(const QAction *action) const;
    void createDocks();
    void createSearchDock();
    void connectReportDocks();
    // Commits the shown report, then shows the report in row of the list; false when refused.
    bool gotoListRow(int row);
    void toggleDock(QDockWidget *dock, const QString &key);
    void dockHidden(const QString &key, const QString &title, const QString &text);
    void saveWindowSettings();
    KQRTipsWidget *tipsDialog(KQRTipsWidget *&dialog, bool welcome, const QString &name);
    void runProjectDataWidget(int tab);
    void runCompanyListDialog(bool import);
    // entryId: the report shown before the save, found again by its id.
    // renumber: bring every number in line with its lock state first (the models may hold
    // edits the file does not).
    void afterSave(int entryId, bool renumber);
    void renumberReports();
    void fileSizeCheck();

    QStringList recentFileList;
    KQRDropboxSync *m_dropboxSync = nullptr;
    KQRUpdateDialog *m_updateDialog = nullptr;

    QDockWidget *dockWidgetEntryList = nullptr;
    QDockWidget *dockWidgetEntryDate = nullptr;
    QDockWidget *dockWidgetPrintPreview = nullptr;
    QDockWidget *dockWidgetSearch = nullptr;
    KQRSearchWidget *m_searchPanel = nullptr;
    KQRPrintPreviewWidget *printPreviewWidget = nullptr;
    bool dockHintPending = true;
    QTimer *statusTimer = nullptr;
    KQRDocument *document = nullptr;
    KQRTipsWidget *tipsWidget = nullptr;
    KQRTipsWidget *welcomeWidget = nullptr;
    KQRLanguageWidget *languageWidget = nullptr;
    KQRProjectDataWidget *projectDataWidget = nullptr;
    // Kept for the rest of the run once built; follows the open document.
    KQRMailDialog *m_mailDialog = nullptr;
    void runMailDialog(int row);
};

// The one main window, set once it is constructed.
extern KQRMainWindow *mainWindow;
