#pragma once

#include <QDate>
#include <QModelIndex>
#include <QWidget>

class KQRDocument;
class KQRPieMenu;
class KQRSqlTableModel;
class KQRTableView;
class QVBoxLayout;

// The list of all daily reports, highest number first. Choosing a row shows the report
// in the editor through the event bus; a right click opens the pie menu of report commands.
class KQREntryListWidget : public QWidget
{
    Q_OBJECT

public:
    enum PieItem { ItemAlterNumber = 0, ItemPrint, ItemPdf, ItemCopy, ItemDelete, ItemMail };

    explicit KQREntryListWidget(QWidget *parent = nullptr);
    ~KQREntryListWidget() override;

    KQRTableView *tableView() const { return tableViewEntriesAll; }
    KQRPieMenu *pieMenu() const { return pie_menu; }
    int pieRow() const { return pie_row; }
    // A command whose part of the program is missing stays disabled in the pie menu.
    void setItemAvailable(int item, bool available);

signals:
    void doEntryAllAlterNumber(int row);
    void doEntryAllPrint(int row);
    void doEntryAllPdf(int row);
    void doEntryAllCopy(int row);
    void doEntryAllDelete(int row);
    void doEntryAllMail(int row);
    void dateSelected(const QDate &date);
    void rowChangedToLockedEntry();
    void rowChangedToUnlockedEntry();

public slots:
    void slotDocumentOpened(KQRDocument *document);
    void slotDocumentClosed(KQRDocument *document);
    void rowChanged(const QModelIndex &current, const QModelIndex &previous);
    void on_tableViewEntriesAll_clicked(const QModelIndex &index);
    void display_piemenu(const QModelIndex &index);
    // at: where the menu opens (global); the mouse position when null.
    void display_piemenu_at(const QModelIndex &index, const QPoint &at);
    void slotEntryAlterNumber() { emitForPieRow(&KQREntryListWidget::doEntryAllAlterNumber); }
    void slotEntryPrint() { emitForPieRow(&KQREntryListWidget::doEntryAllPrint); }
    void slotEntryPdf() { emitForPieRow(&KQREntryListWidget::doEntryAllPdf); }
    void slotEntryCopy() { emitForPieRow(&KQREntryListWidget::doEntryAllCopy); }
    void slotEntryDelete() { emitForPieRow(&KQREntryListWidget::doEntryAllDelete); }
    void slotEntryMail() { emitForPieRow(&KQREntryListWidget::doEntryAllMail); }
    void slot_entryWidget_currentRowChanged(int) {}
    KQRSqlTableModel *getModelAll() const { return model_all; }

private slots:
    void slotModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void slotModelAboutToBeReset();
    void slotModelReset();

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emitForPieRow(void (KQREntryListWidget::*signal)(int));
    void emitDate(int row);
    int entryId(int row) const;
    void emitLockState(int row);

    KQRSqlTableModel *model_all = nullptr;
    KQRDocument *document = nullptr;
    KQRPieMenu *pie_menu = nullptr;
    QVBoxLayout *vboxLayout = nullptr;
    KQRTableView *tableViewEntriesAll = nullptr;
    int pie_row = -1;
    // The current row's report while the model is read again.
    int id_before_reset = -1;
    int current_row = -1;
    int previous_row = -1;
    bool pending = false;
    bool available[6] = {true, true, true, true, true, true};
};
