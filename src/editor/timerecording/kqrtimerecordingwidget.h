#pragma once

#include "ui_kqrtimerecordingwidget.h"

#include <QDialog>
#include <QList>

class KQRDocument;
class KQRSqlTableModel;

// The working times of one workforce row: persons, type, from, to, breaks and the hours
// computed from them; OK hands totals, person count and person types to the caller.
class KQRTimeRecordingWidget : public QDialog
{
    Q_OBJECT

public:
    static const QString TimeRecordingWidgetWidthKey;   // "TimeRecordingWidget/width"
    static const QString TimeRecordingWidgetHeightKey;  // "TimeRecordingWidget/height"
    static const QString TimeRecordingWidgetColumnsKey; // "TimeRecordingWidget/colums"
    static const QString TimeRecordingWidgetRowsKey;    // "TimeRecordingWidget/rows"

    explicit KQRTimeRecordingWidget(QWidget *parent = nullptr);

    // Runs the dialog for a workforce row and, when accepted, writes persons, man-hours (empty
    // when no record has hours) and person types into that row. True when accepted; a finished
    // report's row is only shown, never written.
    static bool recordTimes(QWidget *parent, KQRDocument *document, int workforceId, int entryId);
    ~KQRTimeRecordingWidget() override;

    void setDocument(KQRDocument *document) { m_document = document; }
    void setModel(KQRSqlTableModel *model) { m_model = model; }
    void setEntryID(int id) { m_entryId = id; }
    void setWorkforceID(int id) { m_workforceId = id; }

    // Prepares the table for the workforce row and runs the dialog; 0 without a document or report.
    int exec() override;

    int totalPersonCount() const { return m_totalPersonCount; }
    double totalHours() const { return m_totalHours; }
    bool totalHoursIsValid() const { return m_totalHoursValid; }
    QString personTypes() const { return m_personTypes; }
    bool isChanged() const { return m_changed; }
    // The report was finished when the dialog ran: nothing in it may change.
    bool isReportLocked() const { return m_locked; }

    void calculateHours(const QModelIndex &index);
    void calculateTotalHours();
    int calculateTotalPersonCount();
    void unitePersonTypes();
    bool allowClose();

    bool sizes_from_settings();
    void sizes_to_settings();
    void save_current_sizes();
    void restore_current_sizes();
    void resizeTable();

    Ui_KQRTimeRecordingWidgetClass form;

public slots:
    void slotUpdateHours(const QModelIndex &index, bool cleared);
    void slotHoursChangedByUser(const QModelIndex &index);
    void slotCalculateTotalHours() { calculateTotalHours(); }
    void dataChangedHandler(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void slot_addButtonClicked();
    void slot_removeButtonClicked();
    void saveResizedSizes(int, int, int);
    void slotRowCountChanged(int oldCount, int newCount);
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc is Cancel: it asks before the changes go.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVariant value(int row, const char *field) const;
    void setValue(int row, const char *field, const QVariant &value);
    bool hasTime(int row, const char *field) const;
    void dropModel();
    void rereadRecords();
    int writesSoFar() const;

    KQRDocument *m_document = nullptr;
    KQRSqlTableModel *m_model = nullptr;
    int m_entryId = 0;
    int m_workforceId = 0;
    bool m_changed = false;
    bool m_locked = false;
    // Everything the dialog writes stays in one transaction until OK.
    bool m_transaction = false;
    // Rows the connection had written when the dialog opened.
    int m_writesAtOpen = 0;
    int m_totalPersonCount = 0;
    double m_totalHours = 0.0;
    bool m_totalHoursValid = false;
    QString m_personTypes;
    bool m_defaultWidths = false;
    QList<int> m_columnWidths;
    QList<int> m_rowHeights;
};
