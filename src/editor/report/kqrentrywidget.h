#pragma once

#include "ui_kqrentrywidget.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class KQRDataWidgetMapper;
class KQRDocument;
class KQRSqlTableModel;

// The editor of one daily report: its own fields through a mapper on the model of all
// reports, its fourteen sub-tables in table views, and the commands that move between,
// create, renumber, copy, delete and finish reports.
class KQREntryWidget : public QWidget
{
    Q_OBJECT

public:
    enum RegisterNames {
        REGISTER_PROGRESS = 0,
        REGISTER_ATTENDEES = 1,
        REGISTER_DISTURBANCES = 2,
        REGISTER_WORKFLOW = 3,
        REGISTER_NOTES = 4,
        REGISTER_MATERIALS = 5,
        REGISTER_PLANS = 6,
        REGISTER_EQUIPMENT = 7
    };
    Q_ENUM(RegisterNames)

    // The image editor for a new sketch: runs modally on the white picture and reports
    // whether it was accepted and the id of the photo row it created (-1 for none). Filled
    // by the application; unset, the sketch buttons stay disabled.
    static std::function<bool(KQREntryWidget *editor, KQRDocument *document, int entryId,
                              const QImage &picture, int kind, int *photoId)>
        sketchEditor;
    // The deficiency photo window of a report, run modally. Unset, a click on a deficiency's
    // photo count does nothing.
    static std::function<void(QWidget *parent, KQRDocument *document, int entryId)> deficiencyPhotoWindow;
    // Set by the application once the photo windows answer the photo buttons' signals.
    static bool photoWindowsAvailable;

    explicit KQREntryWidget(QWidget *parent = nullptr);
    ~KQREntryWidget() override;

    static QString registerName(RegisterNames index);

    void AddMappings();
    void RemoveMappings();
    void enableGui(bool enabled);
    void updateGuiWorkforceCount();
    void startSketcher(int kind);

    int currentRow() const { return current_row; }
    // The id of the shown report; -1 with none.
    int currentEntryId() const;
    bool hasPendingEdits() const { return pending_edits; }
    KQRDataWidgetMapper *dataMapper() const { return mapper; }
    KQRDocument *currentDocument() const { return document; }
    Ui_KQREntryWidgetClass form;

    bool is_not_first() const;
    bool is_not_last() const;

signals:
    void currentRowChanged(int row);
    void displayPhotos1(int row);
    void displayPhotos2(int row);
    void displayPhotos3(int row);
    void displayPhotos4(int row);
    void displayPhotos5(int row);
    void doOpenHelp(int page);

public slots:
    void slotDocumentOpened(KQRDocument *document);
    void slotDocumentClosed(KQRDocument *document);
    void updateGui();
    void slot_rehighlight();

    // Navigation and lifecycle.
    void actionGoto(int row, int tab);
    void actionGoto(int row) { actionGoto(row, -1); }
    void actionToInvalid() { actionGoto(-1, -1); }
    void actionToFirst();
    void actionToLast();
    void actionToNext();
    void actionToPrevious();
    bool actionGotoDate(const QDate &date);
    bool actionGotoNumber(const QString &number);
    // Commits pending edits first; stays on the shown report when that failed.
    void goto_record(int row);
    // False when the database refused the edits; they stay pending and the error was shown.
    bool actionSubmit();
    bool actionAskForSubmit();
    // The same for a row of the report list chosen before: the commit may move reports in a list
    // sorted by an edited column, and row then names where the chosen report stands (-1: gone).
    bool commitKeepingRow(int *row);
    void actionRevert();

    // Numbering, creation and deletion.
    void actionNew();
    void actionInsert();
    void actionAlterNumber();
    void actionCopy();
    void actionDelete();

    void on_pushButtonRevert_clicked();
    void on_pushButtonFinish_clicked();

protected:
    void customEvent(QEvent *event) override;

private slots:
    void dataChangedHandler(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void followReportAfterReset();
    void slot_entrydataConstructionMaterialSample_stateChanged(int);
    void slot_entrydataPrintNotice_stateChanged(int);
    void slot_entrydataPrintTelephoneNotice_stateChanged(int);
    void slot_entrydataWorkforce_startTimeRecording(int row, int workforceId, int entryId);
    void slot_entrydataDfcy_startImageAssignDialog(int row, int dfcyId, int entryId);

    void on_pushButtonPhotos1_clicked() { emit displayPhotos1(-1); }
    void on_pushButtonPhotos2_clicked() { emit displayPhotos2(-1); }
    void on_pushButtonPhotos3_clicked() { emit displayPhotos3(-1); }
    void on_pushButtonPhotos4_clicked() { emit displayPhotos4(-1); }
    void on_pushButtonPhotos5_clicked() { emit displayPhotos5(-1); }
    void on_pushButtonSketch1_clicked() { startSketcher(1); }
    void on_pushButtonSketch2_clicked() { startSketcher(2); }
    void on_pushButtonSketch3_clicked() { startSketcher(3); }
    void on_pushButton_help1_clicked() { emit doOpenHelp(1); }
    void on_pushButton_help2_clicked() { emit doOpenHelp(2); }
    void on_pushButton_help3_clicked() { emit doOpenHelp(3); }
    void on_pushButton_help4_clicked() { emit doOpenHelp(4); }
    void on_pushButton_help5_clicked() { emit doOpenHelp(5); }
    void on_pushButton_help6_clicked() { emit doOpenHelp(6); }
    void on_pushButton_help7_clicked() { emit doOpenHelp(7); }
    void on_pushButton_help8_clicked() { emit doOpenHelp(8); }

public:
    // One sub-table section: its view, the document's model of a report's rows and the
    // operation that appends a row.
    struct Section {
        KQRTableView *view;
        KQRSqlTableModel *(KQRDocument::*model)(int);
        int (KQRDocument::*append)(int);
    };
    const QList<Section> &sections() const { return section_list; }

private:
    // Fields, tables and their buttons named by the labels beside them (kqrentrywidget_names.cpp).
    void nameByLabels();
    void addRow(int section);
    // Drops the shown report's pending edits; the fields keep what they show.
    void revertModels();
    QList<KQRSqlTableModel *> sectionModels(int entryId);
    void layoutView(int section);
    // A section's view gets the shown report's model when its tab is shown or its rows are
    // worked on: giving each of the fourteen views its model at every report change took half
    // of the change. Bound later than the report change (late), a view takes what the change
    // told the views bound then: the report's lock state and its kept widths.
    void bindSection(int section, bool late);
    void bindShownSections(bool late);
    int rowCount();
    // Reads the reports no further than to the row: the first of years of reports is at hand.
    bool hasRow(int row);
    void gotoAndAnnounce(int row);
    int findNumber(const QString &number);
    // Chosen number checks shared by insert and renumber; false ends the command.
    bool numberIsFree(const QString &chosen, int skipRow, QWidget *questionParent);
    void raiseCounter(const QString &chosen);
    bool submitModel(KQRSqlTableModel *model, const char *where);
    // Appends a report and submits it; its id, or -1 when refused (already reported).
    int appendSubmittedEntry(const char *where);

    KQRDocument *document = nullptr;
    KQRDataWidgetMapper *mapper = nullptr;
    int current_row = -1;
    // The shown report's id while the model of all reports is read again.
    int id_before_reset = -1;
    bool pending_edits = false;
    QList<Section> section_list;
    // The tab page of each section's view (-1 outside the tabs), the report whose models the
    // views are given, and which views hold theirs.
    QVector<int> section_tabs;
    int sections_report = -1;
    QVector<bool> section_bound;
    bool inputs_enabled = true;
    QList<QMetaObject::Connection> bound_connections;
};
