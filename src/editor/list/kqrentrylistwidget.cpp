#include "editor/list/kqrentrylistwidget.h"

#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/piemenu/kqrpiemenu.h"
#include "editor/tableview/kqrtableview.h"
#include "printing/wkevent.h"
#include "printing/wkeventscontroller.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace
{
const QString IdField = QStringLiteral("id");
const QString NumberField = QStringLiteral("number");
const QString DateField = QStringLiteral("inspection_date");
const QString LockedField = QStringLiteral("locked");
} // namespace

KQREntryListWidget::KQREntryListWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KQREntryListWidgetClass"));
    resize(170, 439);
    setMinimumWidth(170);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    pie_menu = new KQRPieMenu(QString(), this);
    pie_menu->setInnerRadius(10);
    pie_menu->setOuterRadius(75);

    vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    tableViewEntriesAll = new KQRTableView(this);
    tableViewEntriesAll->setObjectName(QStringLiteral("tableViewEntriesAll"));
    tableViewEntriesAll->setAccessibleName(tr("Bautagesberichte"));
    vboxLayout->addWidget(tableViewEntriesAll);

    tableViewEntriesAll->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableViewEntriesAll->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewEntriesAll->setButtonAddVisible(false);
    tableViewEntriesAll->setButtonDeleteVisible(false);
    tableViewEntriesAll->setButtonBigviewVisible(false);
    tableViewEntriesAll->setSortingEnabled(true);
    tableViewEntriesAll->setMetricsPerReport(false);
    connect(tableViewEntriesAll, &KQRTableView::right_mouse_btn_signal, this,
            &KQREntryListWidget::display_piemenu);
    connect(tableViewEntriesAll, &KQRTableView::clicked, this,
            &KQREntryListWidget::on_tableViewEntriesAll_clicked);
    tableViewEntriesAll->installEventFilter(this);

    const QString prefix = QStringLiteral(":/KQRMainWindow/Resources/");
    pie_menu->insertItem(QIcon(prefix + QStringLiteral("icon-baubericht-anzeigen.png")), tr("Nummer ändern"),
                         this, SLOT(slotEntryAlterNumber()));
    pie_menu->insertItem(QIcon(prefix + QStringLiteral("icon-datei-drucken-aktuellen.png")), tr("Drucken"),
                         this, SLOT(slotEntryPrint()));
    pie_menu->insertItem(QIcon(prefix + QStringLiteral("icon-datei-pdf.png")), tr("PDF erstellen"), this,
                         SLOT(slotEntryPdf()));
    pie_menu->insertItem(QIcon(prefix + QStringLiteral("icon-baubericht-kopieren.png")), tr("Kopieren"), this,
                         SLOT(slotEntryCopy()));
    pie_menu->insertItem(QIcon(prefix + QStringLiteral("icon-baubericht-loeschen.png")), tr("Löschen"), this,
                         SLOT(slotEntryDelete()));
    pie_menu->insertItem(QIcon(prefix + QStringLiteral("icon-baubericht-senden-email.png")),
                         tr("Per E-Mail senden"), this, SLOT(slotEntryMail()));
    pie_menu->hide();

    WkEventsController::instance()->append(this, WkEventsController::CurrentRowChanged);
}

KQREntryListWidget::~KQREntryListWidget()
{
    WkEventsController::instance()->remove(this);
}

void KQREntryListWidget::setItemAvailable(int item, bool available_)
{
    if (item >= 0 && item < 6)
        available[item] = available_;
    pie_menu->setItemEnabled(available_, item);
}

void KQREntryListWidget::slotDocumentOpened(KQRDocument *doc)
{
    if (!doc || !doc->modelEntryAll())
        return;
    document = doc;
    // The document brought every number's draft suffix in line when it made the model.
    model_all = doc->modelEntryAll();
    tableViewEntriesAll->setModel(model_all);
    tableViewEntriesAll->setAllColumnsHidden();
    tableViewEntriesAll->setColumnHidden(NumberField, false);
    tableViewEntriesAll->setColumnHidden(DateField, false);
    tableViewEntriesAll->setColumnHidden(LockedField, true);
    tableViewEntriesAll->setColumnWidth(NumberField, KQRTableView::COLUMNWIDTH_PERCENT, 50);
    tableViewEntriesAll->setColumnWidth(DateField, KQRTableView::COLUMNWIDTH_PERCENT, 50);
    tableViewEntriesAll->resizeColumns();
    tableViewEntriesAll->horizontalHeader()->setStretchLastSection(true);
    // Every save reopens the document with the indicator already on the number, which
    // would leave the rows in stored order: sort whether the indicator moves or not.
    const int numberColumn = model_all->fieldIndex(NumberField);
    const QHeaderView *header = tableViewEntriesAll->horizontalHeader();
    if (header->sortIndicatorSection() == numberColumn && header->sortIndicatorOrder() == Qt::DescendingOrder)
        tableViewEntriesAll->sortByColumn(numberColumn);
    else
        tableViewEntriesAll->set_sort_order(numberColumn, Qt::DescendingOrder);
    tableViewEntriesAll->viewport()->update();
    connect(tableViewEntriesAll, &KQRTableView::beforeSorting, doc, &KQRDocument::checkForSubmit,
            Qt::UniqueConnection);
    connect(tableViewEntriesAll->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &KQREntryListWidget::rowChanged, Qt::UniqueConnection);
    // Finishing a report locks it without a row change.
    connect(model_all, &QAbstractItemModel::dataChanged, this, &KQREntryListWidget::slotModelDataChanged,
            Qt::UniqueConnection);
    connect(model_all, &QAbstractItemModel::modelAboutToBeReset, this,
            &KQREntryListWidget::slotModelAboutToBeReset, Qt::UniqueConnection);
    connect(model_all, &QAbstractItemModel::modelReset, this, &KQREntryListWidget::slotModelReset,
            Qt::UniqueConnection);
    current_row = previous_row = pie_row = -1;
    pending = false;
}

void KQREntryListWidget::slotDocumentClosed(KQRDocument *doc)
{
    if (QItemSelectionModel *selection = tableViewEntriesAll->selectionModel())
        disconnect(selection, &QItemSelectionModel::currentRowChanged, this, &KQREntryListWidget::rowChanged);
    if (doc)
        disconnect(tableViewEntriesAll, &KQRTableView::beforeSorting, doc, &KQRDocument::checkForSubmit);
    if (model_all)
        disconnect(model_all, nullptr, this, nullptr);
    tableViewEntriesAll->setModel(nullptr);
    model_all = nullptr;
    document = nullptr;
    pie_menu->hide();
    current_row = previous_row = pie_row = -1;
    pending = false;
}

int KQREntryListWidget::entryId(int row) const
{
    return model_all ? model_all->data(row, IdField, Qt::DisplayRole).toInt() : -1;
}

void KQREntryListWidget::emitDate(int row)
{
    if (!model_all)
        return;
    const QDate date = QDate::fromString(model_all->data(row, DateField, Qt::EditRole).toString(),
                                         QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        emit dateSelected(date);
}

void KQREntryListWidget::rowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The view posts no row event while the editor sets its row, so the lock state follows here too.
    if (current.isValid())
        emitLockState(current.row());
    if (!current.isValid())
        return;
    if (!previous.isValid()) {
        // The first row made current: the click that made it shows the report. Recorded here
        // as well as from the row event, which may arrive after the click.
        current_row = current.row();
        previous_row = -1;
        // Following the editor there is nothing for a click to show.
        pending = !tableViewEntriesAll->isSettingRow();
        // The calendar follows the report shown after an open, a save or a re-sort.
        emitDate(current_row);
        return;
    }
    current_row = current.row();
    previous_row = previous.row();
    pending = true;
    if (current_row == previous_row)
        return;
    if (tableViewEntriesAll->isSettingRow()) {
        // The list follows the editor, which shows this report already: asking it to go there
        // again would arrive late, after the user may have moved on, and pull the editor back.
        pending = false;
        emitDate(current_row);
        return;
    }
    WkEventsController *bus = WkEventsController::instance();
    bus->send_event(WkEventsController::SaveMetrics, entryId(previous_row));
    bus->send_event(WkEventsController::SelectReportRow, current_row);
    pending = false;
    emitDate(current_row);
    bus->send_event(WkEventsController::RestoreMetrics, entryId(current_row));
}

void KQREntryListWidget::on_tableViewEntriesAll_clicked(const QModelIndex &index)
{
    // The first row made current in a list without one reaches rowChanged with an invalid
    // previous index; the click then shows that report.
    if (!pending || current_row < 0 || previous_row != -1 || !index.isValid())
        return;
    WkEventsController *bus = WkEventsController::instance();
    bus->send_event(WkEventsController::SaveMetrics, entryId(-1));
    bus->send_event(WkEventsController::SelectReportRow, index.row());
    pending = false;
    emitDate(current_row);
    bus->send_event(WkEventsController::RestoreMetrics, entryId(current_row));
}

void KQREntryListWidget::emitLockState(int row)
{
    if (!model_all || row < 0 || row >= model_all->rowCount())
        return;
    if (KQRDocumentSchema::reportLocked(model_all, row))
        emit rowChangedToLockedEntry();
    else
        emit rowChangedToUnlockedEntry();
}

void KQREntryListWidget::customEvent(QEvent *event)
{
    auto *bus = dynamic_cast<WkEvent *>(event);
    if (!bus || int(event->type()) != WkEventsController::CurrentRowChanged)
        return;
    // Every table view posts its row changes; only this list's rows are reports. The sender is
    // compared by address only: a dialog's table may be gone by now (its rows dropped on Cancel).
    const QVariant sender = bus->value(2);
    if (sender.userType() != QMetaType::QObjectStar ||
        *static_cast<QObject *const *>(sender.constData()) != tableViewEntriesAll)
        return;
    current_row = bus->value(0).toInt();
    previous_row = bus->value(1).toInt();
    pending = true;
    emitLockState(current_row);
}

bool KQREntryListWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The menu key opens the pie menu on the current row, so its commands need no mouse.
    if (watched == tableViewEntriesAll && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = tableViewEntriesAll->currentIndex();
        if (current.isValid()) {
            const QRect cell = tableViewEntriesAll->visualRect(current);
            display_piemenu_at(current, tableViewEntriesAll->viewport()->mapToGlobal(cell.center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KQREntryListWidget::display_piemenu(const QModelIndex &index)
{
    display_piemenu_at(index, QCursor::pos());
}

void KQREntryListWidget::display_piemenu_at(const QModelIndex &index, const QPoint &at)
{
    if (!model_all || !index.isValid())
        return;
    pie_row = index.row();
    const bool locked = KQRDocumentSchema::reportLocked(model_all, pie_row);
    for (int item = 0; item < pie_menu->count(); ++item)
        pie_menu->setItemEnabled(
            available[item] && !(locked && (item == ItemAlterNumber || item == ItemDelete)), item);
    pie_menu->popup(at);
}

void KQREntryListWidget::emitForPieRow(void (KQREntryListWidget::*signal)(int))
{
    const int row = pie_row;
    pie_row = -1;
    if (row != -1)
        emit(this->*signal)(row);
}

void KQREntryListWidget::slotModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int row = tableViewEntriesAll->currentIndex().row();
    if (row >= 0 && row >= topLeft.row() && row <= bottomRight.row())
        emitLockState(row);
}

void KQREntryListWidget::slotModelAboutToBeReset()
{
    const QModelIndex current = tableViewEntriesAll->currentIndex();
    id_before_reset = current.isValid() ? entryId(current.row()) : -1;
}

void KQREntryListWidget::slotModelReset()
{
    // Every commit reads the reports again, which would leave the list without a current row
    // while the editor stays on its report.
    const int id = id_before_reset;
    id_before_reset = -1;
    QItemSelectionModel *selection = tableViewEntriesAll->selectionModel();
    if (id < 0 || !model_all || !selection)
        return;
    const int row = model_all->rowById(id);
    if (row >= 0)
        selection->setCurrentIndex(model_all->index(row, model_all->fieldIndex(NumberField)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
