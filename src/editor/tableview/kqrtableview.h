#pragma once

#include "printing/lists/cwkcompanysort.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTableView>

#include <functional>

class KQRSqlTableModel;
class QToolButton;

// The table view of every document table: add, delete and enlarge buttons above the vertical
// scroll bar, column widths in pixels or percent, per-report column widths and row heights,
// sorting that keeps the current record, and the cell editors of its model.
class KQRTableView : public QTableView
{
    Q_OBJECT

public:
    enum COLUMNWIDTH_TYPE { COLUMNWIDTH_PIXEL = 0, COLUMNWIDTH_MINIMUM = 1, COLUMNWIDTH_PERCENT = 2 };
    using COLUMNWIDTH = QPair<COLUMNWIDTH_TYPE, int>;

    explicit KQRTableView(QWidget *parent = nullptr);
    ~KQRTableView() override;

    // Opens the enlarged view of a table; the report editor's library sets it. Unset, the
    // enlarge button stays disabled.
    static std::function<void(KQRTableView *view)> bigViewDialog;

    void setModel(QAbstractItemModel *model) override;

    void setFlagAutodelete(bool on) { auto_delete = on; }
    bool flagAutodelete() const { return auto_delete; }
    void setButtonAddVisible(bool visible);
    void setButtonDeleteVisible(bool visible);
    void setButtonBigviewVisible(bool visible);
    void setSaveMetricsFlag(bool on) { save_metrics_flag = on; }
    bool saveMetricsFlag() const { return save_metrics_flag; }
    // Views whose rows are not one report's rows (the report list itself) keep no sizes per
    // report: they would store and restore a height for every report on every change.
    void setMetricsPerReport(bool on) { metrics_per_report = on; }
    bool metricsPerReport() const { return metrics_per_report; }
    bool painted() const { return painted_flag; }

    using QTableView::setColumnWidth;
    void setColumnWidth(int column, COLUMNWIDTH_TYPE type, int value);
    void setColumnWidth(const QString &fieldName, COLUMNWIDTH_TYPE type, int value);
    QMap<int, COLUMNWIDTH> columnWidthRules() const { return width_rules; }
    void setColumnWidthRules(const QMap<int, COLUMNWIDTH> &rules) { width_rules = rules; }
    using QTableView::setColumnHidden;
    void setColumnHidden(const QString &fieldName, bool hide);
    void setAllColumnsHidden();
    int getColumnIndex(const char *fieldName) const;
    KQRSqlTableModel *kqrModel() const;
    void set_sort_order(int column, Qt::SortOrder order);
    // Header clicks sort through sortByColumn(int).
    void setSortingEnabled(bool enable);
    void disable_editors(bool enabled);
    void resizeColumns();
    // Room a column's title needs in the header, with the sort arrow where it shows; no
    // column is laid out narrower.
    int titleWidth(int column) const;
    void set_current_row(int row);
    // True while the view makes a row current itself (set_current_row, slotSetItemFocus,
    // sortByColumn): the row follows another part of the program, no user chose it.
    bool isSettingRow() const { return setting_row; }

    void save_metrics(int key);
    void restore_metrics(int key);
    void restore_row_heights(const QHash<int, int> &heights);
    void restore_col_widths(const QHash<int, int> &widths);

    // The table's name for screen readers, read from its label: the view and its buttons
    // carry it ("Eintrag hinzufügen: Zusatzaufträge"). Unset, the view's accessible name or
    // the title of the group box or dock around it.
    void setTableName(const QString &name);
    QString tableName() const;

    QToolButton *buttonAdd() const { return button_add; }
    QToolButton *buttonDelete() const { return button_delete; }
    QToolButton *buttonBigview() const { return button_bigview; }

signals:
    void right_mouse_btn_signal(const QModelIndex &index);
    void mouseClick4TimeRecording(int row, int id, int entryId);
    void mouseClick4DeficienyImageDialog(int row, int id, int entryId);
    void signalButtonAddClicked();
    void signalButtonDeleteClicked();
    void beforeSorting();

public slots:
    void slotButtonAddClicked();
    void slotButtonDeleteClicked();
    void slotButtonBigviewClicked();
    void sortByColumn(int column);
    void slotSetItemFocus(int row, int column);

protected slots:
    virtual void rowCountChanged(int oldCount, int newCount);

protected slots:
    // Tab past the last cell (Shift+Tab before the first) leaves the table for its buttons and
    // the next field instead of starting over in the first cell.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void customEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QToolButton *makeButton(const QString &icon, const QString &fallback, const QString &tip);
    bool isTimeRecording() const;
    // Whether Tab (or Shift+Tab) from the current cell would start the walk over.
    bool tabLeavesTable(bool next);
    void leaveTable(bool next);
    void nameButtons();
    // The dialog that fills a cell: the working times of a workforce row, the photos of a
    // deficiency. A click or Return on the cell opens it.
    enum CellDialog { NoCellDialog, TimeRecordingDialog, DeficiencyPhotoDialog };
    CellDialog cellDialog(const QModelIndex &index) const;
    void openCellDialog(CellDialog dialog, const QModelIndex &index);
    // Ctrl+Shift+Up/Down: moves the current row, or the selected rows, one place.
    void moveRowsByKey(int step);

    QToolButton *button_add = nullptr;
    QToolButton *button_delete = nullptr;
    QToolButton *button_bigview = nullptr;
    QString table_name;
    bool auto_delete = true;
    QMap<int, COLUMNWIDTH> width_rules;
    bool setting_row = false;
    // The order the rows were last sorted in (-1: never sorted here).
    int sorted_column = -1;
    Qt::SortOrder sorted_order = Qt::AscendingOrder;
    bool painted_flag = false;
    bool save_metrics_flag = false;
    bool metrics_per_report = true;
    QHash<int, QHash<int, int>> row_heights;
    QHash<int, QHash<int, int>> col_widths;
};
