// Making a report current, moving between reports, committing or discarding edits, finishing.
#include "editor/report/kqrentrywidget.h"

#include "document/documenthost.h"
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/sqlerrorreport.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "platform/prompter.h"
#include "printing/wkeventscontroller.h"

#include <QHeaderView>

namespace
{
using W = KQRTableView;
// One visible column of a section view: the model field, whether value counts pixels or percent,
// and the width.
struct ColumnRule {
    const char *field;
    W::COLUMNWIDTH_TYPE type;
    int value;
};
constexpr W::COLUMNWIDTH_TYPE Px = W::COLUMNWIDTH_PIXEL;
constexpr W::COLUMNWIDTH_TYPE Pc = W::COLUMNWIDTH_PERCENT;

// Visible columns of each section view, in section order.
const QList<QList<ColumnRule>> &columnLayouts()
{
    // Built once on first use. Entry i belongs to section_list entry i, so the list needs at least
    // as many entries as there are sections, and any field not listed stays hidden.
    static const QList<QList<ColumnRule>> layouts = {
        {{"company_id", Pc, 50}, {"comment", Pc, 50}},
        {{"company_id", Pc, 30},
         {"comment", Pc, 30},
         {"person_count", Px, 34},
         {"person_type", Pc, 40},
         {"man_hours", Px, 70}},
        {{"description", Pc, 37}, {"company_id", Pc, 37}, {"date", Pc, 16}},
        {{"description", Pc, 37}, {"company_id", Pc, 37}, {"date", Pc, 16}},
        {{"roomname", Pc, 15},
         {"roombook_number", Pc, 15},
         {"description", Pc, 40},
         {"company_id", Pc, 30},
         {"date", Px, 70},
         {"image_cnt", Px, 40}},
        {{"description", Pc, 50}, {"company_id", Pc, 50}},
        {{"description", Pc, 50}, {"company_id", Pc, 50}},
        {{"description", Pc, 50}, {"company_id", Pc, 50}},
        {{"description", Pc, 18},
         {"timefrom", Pc, 14},
         {"timeto", Pc, 14},
         {"location", Pc, 18},
         {"kks", Pc, 18},
         {"company_id", Pc, 18}},
        {{"company_id", Pc, 17},
         {"material", Pc, 21},
         {"quantity", Px, 60},
         {"unit", Px, 60},
         {"process", Pc, 12},
         {"note", Pc, 14},
         {"material_temperature", Px, 35},
         {"conditions", Pc, 12},
         {"workflow", Pc, 12},
         {"document", Pc, 12}},
        {{"deliverynumber", Pc, 10},
         {"deliveryindex", Pc, 10},
         {"deliverydate", Pc, 20},
         {"company_id", Pc, 20},
         {"comment", Pc, 20},
         {"document", Pc, 20}},
        {{"description", Pc, 42}, {"company_id", Pc, 42}, {"time", Pc, 16}},
        {{"description", Pc, 50}, {"company_id", Pc, 50}},
        {{"equipment", Pc, 20},
         {"operating_zone", Pc, 21},
         {"company_id", Pc, 20},
         {"entry_time", Px, 55},
         {"exit_time", Px, 55},
         {"operating_time", Px, 65},
         {"downtime", Px, 65},
         {"downtime_reasons", Pc, 22},
         {"comment", Pc, 17}},
    };
    return layouts;
}
} // namespace

int KQREntryWidget::rowCount()
{
    if (!document || !document->modelEntryAll())
        return 0;
    KQRSqlTableModel *all = document->modelEntryAll();
    // Every row is fetched before counting, so the last row and the loops over 0..n-1 reach all
    // reports, not just those fetched so far.
    all->fetch_all();
    return all->rowCount();
}

bool KQREntryWidget::hasRow(int row)
{
    return document && document->modelEntryAll() && document->modelEntryAll()->hasRow(row);
}

QList<KQRSqlTableModel *> KQREntryWidget::sectionModels(int entryId)
{
    QList<KQRSqlTableModel *> models;
    // Calls each section's model getter on the document in section_list order, so index i of the
    // result matches view i; document must be set.
    for (const Section &section : qAsConst(section_list))
        models << (document->*(section.model))(entryId);
    return models;
}

void KQREntryWidget::layoutView(int section)
{
    KQRTableView *view = section_list[section].view;
    // Hiding every column first means only the fields in columnLayouts stay visible, whatever the
    // model adds.
    view->setAllColumnsHidden();
    for (const ColumnRule &rule : columnLayouts().at(section)) {
        const QString field = QString::fromLatin1(rule.field);
        view->setColumnHidden(field, false);
        view->setColumnWidth(field, rule.type, rule.value);
    }
    view->resizeColumns();
    view->setSortingEnabled(false);
}

void KQREntryWidget::bindSection(int section, bool late)
{
    const int id = sections_report;
    // Does nothing without a report or for a section already bound. section_bound is cleared on
    // each actionGoto, so a view is bound at most once per report visit.
    if (!document || id < 0 || section < 0 || section >= section_list.size() || section_bound.at(section))
        return;
    KQRTableView *view = section_list[section].view;
    // Asked of the document when bound: it may have made the report's models anew since.
    view->setModel((document->*(section_list.at(section).model))(id));
    view->setSaveMetricsFlag(false);
    // The deficiencies show their columns 6 and 7 fifth and sixth. A header keeps its order
    // through models of the same columns, and starts anew after holding none.
    QHeaderView *header = view->horizontalHeader();
    // The sectionsMoved check keeps the moves from repeating on a header that already holds them,
    // and a count above 7 needs columns 0 to 7 to exist. Moving 6 to 4, then 7 to 5, puts them
    // side by side.
    if (view == form.entrydataDfcy && !header->sectionsMoved() && header->count() > 7) {
        header->moveSection(6, 4);
        header->moveSection(7, 5);
    }
    layoutView(section);
    section_bound[section] = true;
    // Binding after actionGoto, on a tab switch or a focus request, has missed the bus messages,
    // so it applies the lock state and kept widths itself.
    if (late) {
        view->disable_editors(inputs_enabled);
        view->restore_metrics(id);
    }
}

void KQREntryWidget::bindShownSections(bool late)
{
    const int shown = form.tabWidget->currentIndex();
    for (int i = 0; i < section_tabs.size(); ++i) {
        // A section with a negative tab is always bound; the rest are bound only when their tab is
        // the one shown.
        if (section_tabs.at(i) < 0 || section_tabs.at(i) == shown)
            bindSection(i, late);
    }
}

void KQREntryWidget::actionGoto(int row, int tab)
{
    // Moving between reports is not itself a change, so the flag is put back at the end whatever
    // the mapper and models signalled meanwhile.
    const bool modifiedBefore = doc_modified;
    // Signals of the report left must no longer reach the handlers that mark edits.
    for (const QMetaObject::Connection &connection : qAsConst(bound_connections))
        disconnect(connection);
    bound_connections.clear();
    // Taken before current_row changes, so the left report's models can be released at the end.
    const int leftId = currentEntryId();
    // The fields are filled with the new report below; showing the left one again is no use.
    if (current_row != -1)
        revertModels();

    current_row = -1;
    if (hasRow(row))
        current_row = row;

    const int id = currentEntryId();
    // The views of the report left: those not shown now are given the new report's models
    // when their tab is shown, and hold none until then.
    const QVector<bool> boundBefore = section_bound;
    section_bound.fill(false);
    // Set before binding, since bindSection reads the report id from here; it is also -1 when
    // there is no mapper.
    sections_report = current_row == -1 || !mapper ? -1 : id;
    const auto releaseViews = [&] {
        for (int i = 0; i < section_list.size(); ++i) {
            if (boundBefore.at(i) && !section_bound.at(i))
                section_list[i].view->setModel(nullptr);
        }
    };
    if (current_row == -1 || !mapper) {
        current_row = -1;
        // Without a report, every view that held a model gives it up.
        releaseViews();
        if (mapper)
            mapper->setCurrentRow(-1);
    } else {
        mapper->setCurrentRow(current_row);
        const QList<KQRSqlTableModel *> models = sectionModels(id);
        // The report's lock state and kept widths reach these through the event bus.
        bindShownSections(false);
        // Runs after binding, so the views shown now keep their new model and only the others are
        // emptied.
        releaseViews();
        KQRSqlTableModel *all = document->modelEntryAll();
        // Edits through the mapper change the report list; each section model is watched as well.
        bound_connections << connect(all, &QAbstractItemModel::dataChanged, this,
                                     &KQREntryWidget::dataChangedHandler);
        for (int i = 0; i < models.size(); ++i) {
            bound_connections << connect(models[i], &QAbstractItemModel::dataChanged, this,
                                         &KQREntryWidget::dataChangedHandler);
            // Appending or removing rows changes the report just as an edit does.
            bound_connections << connect(models[i], &QAbstractItemModel::rowsInserted, this,
                                         [this] { pending_edits = true; });
            bound_connections << connect(models[i], &QAbstractItemModel::rowsRemoved, this,
                                         [this] { pending_edits = true; });
            // i is captured by value, so a focus request binds and selects in its own section,
            // even one whose tab is not shown.
            bound_connections << connect(models[i],
                                         qOverload<const QModelIndex &>(&KQRSqlTableModel::setItemFocus),
                                         this, [this, i](const QModelIndex &index) {
                                             bindSection(i, true);
                                             section_list[i].view->setCurrentIndex(index);
                                         });
        }
        // Tabs are counted from 1 here: tab 3 shows tab index 2, and any other value leaves the
        // tab as it was.
        if (tab >= 1 && tab <= 7)
            form.tabWidget->setCurrentIndex(tab - 1);
    }

    // A newly shown report starts with no pending edits.
    pending_edits = false;
    updateGui();
    emit currentRowChanged(current_row);
    doc_modified = modifiedBefore;

    // A report left behind keeps about half a megabyte of models; let them go.
    if (leftId >= 0 && leftId != id && document)
        document->releaseEntryModels(leftId);
}

void KQREntryWidget::gotoAndAnnounce(int row)
{
    // Announces only when a report was reached; for -1 no event is sent.
    actionGoto(row, -1);
    if (current_row >= 0)
        WkEventsController::instance()->send_event(WkEventsController::SetCurrentRow, current_row);
}

void KQREntryWidget::actionToFirst()
{
    if (!hasRow(0))
        return actionGoto(-1, -1);
    gotoAndAnnounce(0);
}

void KQREntryWidget::actionToLast()
{
    const int n = rowCount();
    if (n == 0)
        return actionGoto(-1, -1);
    gotoAndAnnounce(n - 1);
}

void KQREntryWidget::actionToNext()
{
    const int n = rowCount();
    if (n == 0)
        return actionGoto(-1, -1);
    // Next and previous stop at the ends. With 5 reports, next from row 4 stays at 4 and previous
    // from 0 stays at 0; with no report current, both go to row 0. They call actionGoto directly,
    // which discards unsaved edits, while goto_record commits them first.
    gotoAndAnnounce(current_row < 0 ? 0 : qMin(current_row + 1, n - 1));
}

void KQREntryWidget::actionToPrevious()
{
    const int n = rowCount();
    if (n == 0)
        return actionGoto(-1, -1);
    gotoAndAnnounce(current_row < 0 ? 0 : qMax(current_row - 1, 0));
}

bool KQREntryWidget::actionGotoDate(const QDate &date)
{
    if (!document || !document->modelEntryAllTyped())
        return false;
    // A day without a report returns false and the current report stays.
    const int row = document->modelEntryAllTyped()->firstRowOfDay(date);
    if (row < 0)
        return false;
    gotoAndAnnounce(row);
    return true;
}

int KQREntryWidget::findNumber(const QString &number)
{
    const int n = rowCount();
    // The first row with that number wins. Without a document rowCount is 0, so the loop never
    // reads it.
    for (int row = 0; row < n; ++row) {
        if (document->entryNumberString(row) == number)
            return row;
    }
    return -1;
}

bool KQREntryWidget::actionGotoNumber(const QString &number)
{
    const int row = findNumber(number);
    if (row < 0)
        return false;
    gotoAndAnnounce(row);
    return true;
}

void KQREntryWidget::goto_record(int row)
{
    // A failed commit keeps the current report; row is updated because the list may reorder on
    // submit.
    if (pending_edits && !commitKeepingRow(&row))
        return;
    actionGoto(row, -1);
}

bool KQREntryWidget::is_not_first() const
{
    return current_row > 0;
}

bool KQREntryWidget::is_not_last() const
{
    // rowCount is not const because it fetches rows. With 3 reports, row 1 is not the last and row
    // 2 is.
    auto *self = const_cast<KQREntryWidget *>(this);
    return document && current_row >= 0 && current_row < self->rowCount() - 1;
}

bool KQREntryWidget::submitModel(KQRSqlTableModel *model, const char *where)
{
    if (!model->isDirty())
        return true;
    auto *all = qobject_cast<KQRAllEntryTableModel *>(model);
    // The report list writes through its own submitEdits and every other model through submitAll;
    // a failure is shown with the caller's tag and stops the caller.
    if (all ? all->submitEdits() : model->submitAll())
        return true;
    SqlErrorReport::showFailure(model->lastError(), QStringLiteral("KQREntryWidget"),
                                QString::fromLatin1(where));
    return false;
}

bool KQREntryWidget::actionSubmit()
{
    if (!mapper || !document)
        return true;
    // Pushes the fields' values into the report list before it is written.
    mapper->submit();
    const int id = currentEntryId();
    // A refused write keeps every edit pending and the report shown, so nothing is lost.
    if (!submitModel(document->modelEntryAll(), "actionSubmit"))
        return false;
    // The report list is written first, then the section models, then the dependent tables; the
    // first refusal stops the rest.
    if (id >= 0) {
        for (KQRSqlTableModel *model : sectionModels(id)) {
            if (!submitModel(model, "actionSubmit"))
                return false;
        }
        // What a removed workforce row or deficiency took along (its time records, the links
        // of its photos) is written with it: printouts read the file, not the models.
        for (KQRSqlTableModel *model :
             {document->modelEntryTimeRecording(id), document->modelEntryPhoto2(id)}) {
            if (!submitModel(model, "actionSubmit"))
                return false;
        }
    }
    // Reloads the fields from the models just written.
    mapper->setCurrentRow(current_row);
    pending_edits = false;
    updateGui();
    return true;
}

bool KQREntryWidget::actionAskForSubmit()
{
    if (!mapper || !document || current_row < 0)
        return true;
    // Focus is taken from any open field before pending_edits is checked; with nothing pending, no
    // write happens.
    setFocus(Qt::OtherFocusReason);
    if (!pending_edits)
        return true;
    return actionSubmit();
}

bool KQREntryWidget::commitKeepingRow(int *row)
{
    KQRSqlTableModel *all = document ? document->modelEntryAll() : nullptr;
    // The target's id is read before the write, which may reorder the list, and row is then found
    // again by that id. An invalid row gives id -1 and stays as it was.
    const int id = all && hasRow(*row) ? all->data(*row, QStringLiteral("id"), Qt::EditRole).toInt() : -1;
    if (!actionAskForSubmit())
        return false;
    if (id >= 0)
        *row = all->rowById(id);
    return true;
}

void KQREntryWidget::revertModels()
{
    if (!document)
        return;
    const int id = currentEntryId();
    if (id >= 0) {
        // Only the current report's section models and the report list are reverted; models of
        // other reports are left alone.
        for (KQRSqlTableModel *model : sectionModels(id))
            model->revertAll();
    }
    document->modelEntryAll()->revertAll();
}

void KQREntryWidget::actionRevert()
{
    if (!document)
        return;
    revertModels();
    if (mapper)
        mapper->setCurrentRow(current_row);
    pending_edits = false;
    updateGui();
}

void KQREntryWidget::on_pushButtonRevert_clicked()
{
    // Any answer but No reverts.
    if (Prompter::question(this, tr("Änderungen verwerfen"),
                           tr("Möchten Sie die Änderungen tatsächlich verwerfen?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::No)
        actionRevert();
}

void KQREntryWidget::on_pushButtonFinish_clicked()
{
    // Finishing needs a report that is still a draft; locking twice would take the company
    // snapshot again.
    if (!document || current_row < 0)
        return;
    if (KQRDocumentSchema::reportLocked(document->modelEntryAll(), current_row))
        return;
    if (!actionAskForSubmit())
        return;
    // Kept before the question, so the report locked is the one just submitted.
    const int row = current_row;
    if (Prompter::question(this, tr("Bericht abschließen"),
                           tr("Wenn Sie den Bericht abschließen, können Sie keine Änderungen mehr daran "
                              "vornehmen. Fortsetzen?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::No)
        return;
    // mapper is set here, because current_row is -1 whenever there is no mapper.
    if (document->lockEntry(row, true)) {
        // The submit re-read the model without a change notification for the row.
        mapper->setCurrentRow(current_row);
        pending_edits = false;
        updateGui();
    }
}
