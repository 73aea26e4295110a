/*
 * Shows a document table enlarged in a maximised modal dialog whose view shares the small view's
 * model and selection model. install() puts openFor() into KQRTableView's bigViewDialog hook,
 * which the enlarge button calls. openFor() copies the small view's column and interaction
 * settings and routes add and delete back to the small view. Clicks on cells that need a dialog
 * reach the two slots, which find the document behind the model and open the time recording or the
 * deficiency photo window.
 */
#include "editor/timerecording/kqrtableviewdialog.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrentrywidget.h"
#include "editor/tableview/kqrtableview.h"
#include "editor/timerecording/kqrtimerecordingwidget.h"

#include <QAbstractProxyModel>
#include <QHeaderView>

namespace
{
// Looks through one proxy level to the table model, and returns null when neither the model nor
// its source is a KQRSqlTableModel.
KQRDocument *documentOf(QAbstractItemModel *model)
{
    auto *table = qobject_cast<KQRSqlTableModel *>(model);
    if (!table) {
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
            table = qobject_cast<KQRSqlTableModel *>(proxy->sourceModel());
    }
    return table ? table->getDocument() : nullptr;
}
} // namespace

KQRTableViewDialog::KQRTableViewDialog(QWidget *parent) : QDialog(parent)
{
    form.setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    connect(form.tableView, &KQRTableView::mouseClick4TimeRecording, this,
            &KQRTableViewDialog::slot_startTimeRecording);
    connect(form.tableView, &KQRTableView::mouseClick4DeficienyImageDialog, this,
            &KQRTableViewDialog::slot_entrydataDfcy_startImageAssignDialog);
}

void KQRTableViewDialog::install()
{
    // The hook is set only when nothing has set it yet, so a hook installed earlier stays in
    // place.
    if (!KQRTableView::bigViewDialog)
        KQRTableView::bigViewDialog = &KQRTableViewDialog::openFor;
}

void KQRTableViewDialog::openFor(KQRTableView *small)
{
    KQRTableViewDialog dialog(small);
    KQRTableView *big = dialog.getTableView();
    // With auto-delete off and add and delete forwarded to the small view, that view does the
    // inserting and removing, so both views behave alike.
    big->setFlagAutodelete(false);
    big->setButtonBigviewVisible(false);
    connect(big, &KQRTableView::signalButtonAddClicked, small, &KQRTableView::slotButtonAddClicked);
    connect(big, &KQRTableView::signalButtonDeleteClicked, small, &KQRTableView::slotButtonDeleteClicked);

    QAbstractItemModel *model = small->model();
    if (model) {
        big->setModel(model);
        for (int c = 0; c < model->columnCount(); ++c)
            big->setColumnHidden(c, small->isColumnHidden(c));
    }
    big->setColumnWidthRules(small->columnWidthRules());
    big->setDragEnabled(small->dragEnabled());
    big->setAcceptDrops(small->acceptDrops());
    big->setDropIndicatorShown(small->showDropIndicator());
    big->setEditTriggers(small->editTriggers());
    big->setSelectionMode(small->selectionMode());
    big->setSelectionBehavior(small->selectionBehavior());
    // Sharing the selection model keeps the same rows selected in both views while the dialog is
    // open.
    if (model && small->selectionModel())
        big->setSelectionModel(small->selectionModel());
    dialog.setWindowTitle(small->toolTip());

    KQRDocument *document = documentOf(model);
    // The columns are moved only when the host reports an entry id above 0 and this model is
    // exactly that entry's deficiency model.
    const int shownEntry = DocumentHost::instance()->photoWindowEntryId(2);
    if (document && shownEntry > 0 && document->hasEntryModels(shownEntry) &&
        model == document->modelEntryDfcy(shownEntry)) {
        big->horizontalHeader()->moveSection(6, 4);
        big->horizontalHeader()->moveSection(7, 5);
    }
    dialog.exec();
}

void KQRTableViewDialog::slot_startTimeRecording(int, int id, int entryId)
{
    KQRDocument *document = documentOf(form.tableView->model());
    if (document)
        KQRTimeRecordingWidget::recordTimes(this, document, id, entryId);
}

void KQRTableViewDialog::slot_entrydataDfcy_startImageAssignDialog(int, int, int entryId)
{
    KQRDocument *document = documentOf(form.tableView->model());
    if (document && KQREntryWidget::deficiencyPhotoWindow)
        KQREntryWidget::deficiencyPhotoWindow(this, document, entryId);
}
