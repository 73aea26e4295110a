/*
 * Edits the working-time records of one workforce row of a report in a modal dialog and writes
 * their totals back into that row. recordTimes() builds the dialog. exec() then filters the shared
 * time recording model to the entry and workforce, lays out the columns and opens a transaction
 * unless the report is locked, while model signals drive the per-row hours and the running total.
 * OK submits the records and ends the transaction, after which recordTimes() copies person count,
 * man-hours and person types into the workforce row; any other close rolls back and rereads.
 * Column widths, row heights and window size persist in QSettings and are scaled to the view on
 * show and resize.
 */
#include "editor/timerecording/kqrtimerecordingwidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/sqlerrorreport.h"
#include "platform/prompter.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QTime>

// These settings keys are shared by sizes_from_settings() and sizes_to_settings(); the column and
// row keys hold integer lists stored as string lists.
const QString KQRTimeRecordingWidget::TimeRecordingWidgetWidthKey =
    QStringLiteral("TimeRecordingWidget/width");
const QString KQRTimeRecordingWidget::TimeRecordingWidgetHeightKey =
    QStringLiteral("TimeRecordingWidget/height");
const QString KQRTimeRecordingWidget::TimeRecordingWidgetColumnsKey =
    QStringLiteral("TimeRecordingWidget/colums");
const QString KQRTimeRecordingWidget::TimeRecordingWidgetRowsKey = QStringLiteral("TimeRecordingWidget/rows");

namespace
{
// Texts that are not numbers become 0, since QString::toInt() returns 0 on failure.
QList<int> toIntList(const QStringList &texts)
{
    QList<int> values;
    for (const QString &text : texts)
        values << text.toInt();
    return values;
}

QStringList toStringList(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts;
}

// A null QVariant of string type, written where a time or a total must be empty rather than zero.
const QVariant NullText = QVariant(QVariant::String);
} // namespace

KQRTimeRecordingWidget::KQRTimeRecordingWidget(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint)
{
    form.setupUi(this);
    // Never narrower than the total and the buttons need to show their texts.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    KQRTableView *view = form.tableViewTimeRecording;
    view->setButtonBigviewVisible(false);
    view->setButtonAddVisible(true);
    view->setButtonDeleteVisible(true);
    // Unlike the enlarged dialog, this view starts editing on any key press; exec() sets drag,
    // drop and selection again once the model is attached.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setDragEnabled(false);
    view->setAcceptDrops(false);
    view->setDropIndicatorShown(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(view, &KQRTableView::signalButtonAddClicked, this,
            &KQRTimeRecordingWidget::slot_addButtonClicked);
    connect(view, &KQRTableView::signalButtonDeleteClicked, this,
            &KQRTimeRecordingWidget::slot_removeButtonClicked);
    // Every manual column resize refreshes the remembered widths that resizeTable() scales from.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            &KQRTimeRecordingWidget::saveResizedSizes);
    connect(view->verticalHeader(), &QHeaderView::sectionCountChanged, this,
            &KQRTimeRecordingWidget::slotRowCountChanged);
}

// Static entry point used by the table dialogs. It returns true only when the user pressed OK on
// an unlocked report; then the workforce row with workforceId gets the dialog's totals, with
// man_hours null when no record had hours.
bool KQRTimeRecordingWidget::recordTimes(QWidget *parent, KQRDocument *document, int workforceId, int entryId)
{
    KQRTimeRecordingWidget dialog(parent);
    dialog.setWorkforceID(workforceId);
    dialog.setEntryID(entryId);
    dialog.setDocument(document);
    dialog.setModel(document->modelEntryTimeRecording(entryId));
    // Totals typed into a finished report's row, with no records behind them, would be wiped.
    if (dialog.exec() != QDialog::Accepted || dialog.isReportLocked())
        return false;
    KQRSqlTableModel *workforce = document->modelEntryWorkforce(entryId);
    workforce->setDataById(workforceId, QStringLiteral("person_count"), dialog.totalPersonCount());
    workforce->setDataById(workforceId, QStringLiteral("man_hours"),
                           dialog.totalHoursIsValid() ? QVariant(dialog.totalHours()) : NullText);
    workforce->setDataById(workforceId, QStringLiteral("person_type"), dialog.personTypes());
    return true;
}

KQRTimeRecordingWidget::~KQRTimeRecordingWidget()
{
    // Other users of the shared model see the whole report again.
    if (m_document && m_entryId > 0) {
        KQRSqlTableModel *model = m_document->modelEntryTimeRecording(m_entryId);
        // Setting a filter reads the records again; unchanged, what is pending stays.
        const QString whole = QStringLiteral("entry_id = '%1'").arg(m_entryId);
        if (model->filter() != whole)
            model->setFilter(whole);
    }
}

// value() and setValue() read and write one named field of a model row in edit role; both assume
// m_model is set.
QVariant KQRTimeRecordingWidget::value(int row, const char *field) const
{
    return m_model->data(row, QString::fromLatin1(field), Qt::EditRole);
}

void KQRTimeRecordingWidget::setValue(int row, const char *field, const QVariant &v)
{
    m_model->setData(row, QString::fromLatin1(field), v, Qt::EditRole);
}

// True only for a non-null value that converts to a valid QTime, so an empty cell never counts as
// a time.
bool KQRTimeRecordingWidget::hasTime(int row, const char *field) const
{
    const QVariant v = value(row, field);
    return !v.isNull() && v.toTime().isValid();
}

int KQRTimeRecordingWidget::exec()
{
    // Returns 0, the value of QDialog::Rejected, without showing anything when the document, entry
    // or model is missing.
    if (!m_document || m_entryId == 0 || !m_model)
        return 0;
    KQRSqlTableModel *model = m_model;
    // These are connected here rather than in the constructor because the model is only known now;
    // recordTimes() builds a new dialog for each call.
    connect(model, &KQRSqlTableModel::hoursChangedByUser, this,
            &KQRTimeRecordingWidget::slotHoursChangedByUser);
    connect(model, &KQRSqlTableModel::timeRecordingTimeChangedByUser, this,
            &KQRTimeRecordingWidget::slotUpdateHours);
    connect(model, &KQRSqlTableModel::calculateHours4TimeRecording, this,
            &KQRTimeRecordingWidget::slotCalculateTotalHours);

    // The filter below reads the records again and drops what is pending: the records of a
    // workforce row just removed in the report, which would then stay in the file without it.
    if (model->isDirty() && !model->submitAllReported())
        return 0;
    KQRTableView *view = form.tableViewTimeRecording;
    view->setModel(model);
    // The ids are inserted as numbers, so the filter shows only this workforce row's records.
    model->setFilter(QStringLiteral("entry_id='%1' AND workforce_id='%2'")
                         .arg(QString::number(m_entryId), QString::number(m_workforceId)));
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Of all the model's columns, only the six listed fields stay visible.
    view->setAllColumnsHidden();
    for (const char *field : {"person_count", "person_type", "time_from", "time_to", "breaks", "hours"})
        view->setColumnHidden(QString::fromLatin1(field), false);

    // Breaks are counted in minutes, also when typed as hours and minutes.
    model->setHeaderData(QStringLiteral("breaks"), Qt::Horizontal, tr("Pausen (min)"));

    m_columnWidths.clear();
    m_rowHeights.clear();
    // The default rules apply only when the settings lack one of the four size keys: a fixed 50 px
    // count column, a type column taking the rest, and four time columns of at least 70 px or
    // their header hint.
    if (!sizes_from_settings()) {
        view->setColumnWidth(QStringLiteral("person_count"), KQRTableView::COLUMNWIDTH_PIXEL, 50);
        view->setColumnWidth(QStringLiteral("person_type"), KQRTableView::COLUMNWIDTH_PERCENT, 100);
        for (const char *field : {"time_from", "time_to", "breaks", "hours"}) {
            const QString name = QString::fromLatin1(field);
            const int header = view->horizontalHeader()->sectionSizeHint(model->fieldIndex(name));
            view->setColumnWidth(name, KQRTableView::COLUMNWIDTH_PIXEL, qMax(70, header));
        }
        // Tells showEvent() to lay out these rules once the view has its real width.
        m_defaultWidths = true;
    }
    view->setSortingEnabled(false);
    connect(model, &QAbstractItemModel::dataChanged, this, &KQRTimeRecordingWidget::dataChangedHandler);
    form.totalHours->setReadOnly(true);
    calculateTotalHours();

    KQRSqlTableModel *all = m_document->modelEntryAll();
    const int reportRow = all->rowById(m_entryId);
    // A report whose id is not in the all-entries model counts as unlocked.
    m_locked = reportRow >= 0 && KQRDocumentSchema::reportLocked(all, reportRow);
    if (m_locked) {
        view->disable_editors(false);
        // A drop copies or reorders rows, which a finished report must not have either.
        view->setDragEnabled(false);
        view->setAcceptDrops(false);
        view->setDropIndicatorShown(false);
        form.pushButtonCancel->hide();
    } else {
        // Moving a record writes the records at once; Cancel must take that back as well.
        m_transaction = m_document->beginTransaction();
        if (!m_transaction)
            m_document->rollbackTransaction(); // the level counted by the document closes at once
        // Baseline for allowClose(): any writes after this point mean records were moved inside
        // the transaction.
        m_writesAtOpen = writesSoFar();
    }
    const int result = QDialog::exec();
    // The transaction is still open here when the dialog closed any way other than a successful
    // OK, so every such close undoes the records' writes and rereads them.
    if (m_transaction) {
        m_transaction = false;
        m_document->rollbackTransaction();
        rereadRecords();
    }
    return result;
}

// Pending edits are dropped first, then the filtered records are read from the file again.
void KQRTimeRecordingWidget::rereadRecords()
{
    m_model->revertAll();
    m_model->select();
}

// The hours of a row are person_count times the span from time_from to time_to, minus the breaks
// in minutes. Example: 3 persons from 08:00 to 16:30 (8.5 h) with 30 min of breaks give 3 × 8.0 =
// 24.0. A missing count or time clears the hours.
void KQRTimeRecordingWidget::calculateHours(const QModelIndex &index)
{
    if (!index.isValid() || !m_model)
        return;
    const int row = index.row();
    const QVariant count = value(row, "person_count");
    if (!count.isNull() && hasTime(row, "time_from") && hasTime(row, "time_to")) {
        const QTime from = value(row, "time_from").toTime();
        const QTime to = value(row, "time_to").toTime();
        int seconds = from.secsTo(to);
        // A negative span means the shift passes midnight: 22:00 to 06:00 gives -57600 s, and
        // adding 86400 gives 28800 s, which is 8 h.
        if (seconds < 0)
            seconds += 86400;
        double span = seconds / 3600.0;
        const QVariant breaks = value(row, "breaks");
        if (!breaks.isNull())
            span += breaks.toDouble() / -60.0;
        if (span < 0) {
            // Breaks longer than the working time would give negative man-hours in the printout.
            setValue(row, "hours", NullText);
            Prompter::warning(this, tr("Zeiterfassung"),
                              tr("Die Pausen sind länger als die Arbeitszeit. Bitte prüfen Sie die Zeiten."));
        } else {
            setValue(row, "hours", count.toInt() * span);
        }
    } else {
        setValue(row, "hours", NullText);
    }
    calculateTotalHours();
}

// Runs when the user edits a time or breaks cell; cleared says whether the cell was emptied. Both
// flags are set even when nothing is recalculated.
void KQRTimeRecordingWidget::slotUpdateHours(const QModelIndex &index, bool cleared)
{
    doc_modified = true;
    m_changed = true;
    if (!m_model || !index.isValid())
        return;
    const QString column = m_model->fieldName(index.column());
    if (column.isEmpty())
        return;
    const int row = index.row();
    const bool fromSet = hasTime(row, "time_from");
    const bool toSet = hasTime(row, "time_to");
    // Emptying one time while the other still holds a value leaves the hours without a basis, so
    // they are cleared. Emptying the breaks, or a time whose partner is already blank, changes
    // nothing.
    if (cleared) {
        if ((column == QLatin1String("time_from") && toSet) ||
            (column == QLatin1String("time_to") && fromSet)) {
            setValue(row, "hours", NullText);
            calculateTotalHours();
        }
        return;
    }
    // Hours are recalculated only when both times and the count are present and the edited column
    // is one of the hour inputs.
    if (fromSet && toSet && !value(row, "person_count").isNull() &&
        (column == QLatin1String("time_from") || column == QLatin1String("time_to") ||
         column == QLatin1String("breaks")))
        calculateHours(index);
}

void KQRTimeRecordingWidget::dataChangedHandler(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    doc_modified = true;
    m_changed = true;
    // Only single-cell changes of person_count recompute the hours; changes to a range of cells
    // only mark the dialog as changed.
    if (topLeft == bottomRight && m_model &&
        m_model->fieldName(topLeft.column()) == QLatin1String("person_count"))
        calculateHours(topLeft);
}

// Hours typed by hand stand on their own: times and breaks are emptied so they cannot disagree
// with them.
void KQRTimeRecordingWidget::slotHoursChangedByUser(const QModelIndex &index)
{
    if (!m_model || !index.isValid())
        return;
    for (const char *field : {"time_from", "time_to", "breaks"})
        setValue(index.row(), field, NullText);
    calculateTotalHours();
}

void KQRTimeRecordingWidget::calculateTotalHours()
{
    m_totalHoursValid = false;
    if (!m_model)
        return;
    // fetch_all() comes first so that rowCount() covers every record, not only those fetched so
    // far; the other totals below do the same.
    m_model->fetch_all();
    double sum = 0.0;
    int counted = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QVariant hours = value(row, "hours");
        // Rows with null hours and rows the model holds as removed count neither in the sum nor in
        // counted.
        if (hours.isNull() || m_model->isRowRemoved(row))
            continue;
        sum += hours.toDouble();
        ++counted;
    }
    // With no counted row the field is left empty and m_totalHoursValid stays false, which
    // recordTimes() turns into null man_hours. Example: 24.0, null and 4.5 give 28.5, shown with
    // two decimals in the current locale.
    if (counted > 0) {
        form.totalHours->setText(QLocale().toString(sum, 'f', 2));
        m_totalHours = sum;
        m_totalHoursValid = true;
    } else {
        form.totalHours->clear();
    }
}

int KQRTimeRecordingWidget::calculateTotalPersonCount()
{
    if (!m_model)
        return 0;
    m_model->fetch_all();
    int sum = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QVariant count = value(row, "person_count");
        if (!count.isNull() && !m_model->isRowRemoved(row))
            sum += count.toInt();
    }
    return sum;
}

// Collects the distinct non-empty person types of the rows that are not removed, in row order,
// joined with comma and space: A, B, A gives "A, B".
void KQRTimeRecordingWidget::unitePersonTypes()
{
    QStringList types;
    if (m_model) {
        m_model->fetch_all();
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QString type = value(row, "person_type").toString();
            if (!type.isEmpty() && !types.contains(type) && !m_model->isRowRemoved(row))
                types << type;
        }
    }
    m_personTypes = types.join(QStringLiteral(", "));
}

void KQRTimeRecordingWidget::slot_addButtonClicked()
{
    // The document appends the new record with this entry id and workforce id.
    if (m_document)
        m_document->appendEntryTimeRecording(m_entryId, m_workforceId);
    m_changed = true;
}

// Only marks the dialog as changed and recomputes the total, which skips the rows the model holds
// as removed.
void KQRTimeRecordingWidget::slot_removeButtonClicked()
{
    m_changed = true;
    calculateTotalHours();
}

void KQRTimeRecordingWidget::saveResizedSizes(int, int, int)
{
    if (form.tableViewTimeRecording->model())
        save_current_sizes();
}

void KQRTimeRecordingWidget::slotRowCountChanged(int oldCount, int newCount)
{
    // Only the step from an empty table to its first row triggers a repaint and a new layout of
    // the column widths.
    if (oldCount == 0 && newCount == 1) {
        form.tableViewTimeRecording->viewport()->update();
        resizeTable();
    }
}

int KQRTimeRecordingWidget::writesSoFar() const
{
    // Uses SQLite's total_changes(), the count of rows changed on this connection, and returns -1
    // when the query fails.
    QSqlQuery query(KQRDocument::db);
    return query.exec(QStringLiteral("SELECT total_changes()")) && query.next() ? query.value(0).toInt() : -1;
}

bool KQRTimeRecordingWidget::allowClose()
{
    // A new order of the records, written as it was made, is a change as well.
    if (!m_changed && !(m_transaction && writesSoFar() != m_writesAtOpen))
        return true;
    return Prompter::question(nullptr, tr("Änderungen verwerfen"),
                              tr("Sollen die Änderungen verworfen werden?"),
                              QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

void KQRTimeRecordingWidget::dropModel()
{
    // Pending edits are reverted and the view detached, so nothing unsaved stays visible or queued
    // in the shared model.
    if (m_model)
        m_model->revertAll();
    form.tableViewTimeRecording->setModel(nullptr);
}

void KQRTimeRecordingWidget::on_pushButtonOk_clicked()
{
    // Leaves the maximised state first so that the size stored by sizes_to_settings() is the
    // normal window size.
    showNormal();
    sizes_to_settings();
    // Moving focus to the button closes any open cell editor, so its value reaches the model
    // before the submit.
    form.pushButtonOk->setFocus();
    if (m_model && !m_model->submitAllReported())
        return; // the records stay in the dialog; nothing half-written reaches the workforce row
    if (m_transaction) {
        m_transaction = false;
        // Ending the transaction is what writes the records. On failure the dialog rejects, so
        // recordTimes() leaves the workforce row unchanged.
        if (!m_document->endTransaction()) {
            // Nothing of the dialog reached the file: the workforce row keeps its totals.
            rereadRecords();
            SqlErrorReport::showFailure(KQRDocument::db.lastError(), QStringLiteral("KQRTimeRecordingWidget"),
                                        QStringLiteral("on_pushButtonOk_clicked"));
            reject();
            return;
        }
    }
    // The totals are taken after the submit, from the records as they now stand.
    calculateTotalHours();
    m_totalPersonCount = calculateTotalPersonCount();
    unitePersonTypes();
    accept();
    // A finished report's records are only shown: looking at them changes nothing.
    if (!m_locked)
        doc_modified = true;
}

void KQRTimeRecordingWidget::on_pushButtonCancel_clicked()
{
    showNormal();
    if (!allowClose())
        return;
    dropModel();
    reject();
}

void KQRTimeRecordingWidget::keyPressEvent(QKeyEvent *event)
{
    // A finished report's dialog has no Cancel; there Esc only closes it, as before.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !form.pushButtonCancel->isHidden()) {
        on_pushButtonCancel_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KQRTimeRecordingWidget::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar follows the Cancel path; if the user refuses, the event is
    // ignored and the dialog stays open.
    if (!allowClose()) {
        event->ignore();
        return;
    }
    dropModel();
    showNormal();
    reject();
    event->accept();
}

void KQRTimeRecordingWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The default rules from exec() need the view's real width, so they are applied once, on the
    // first show.
    if (m_defaultWidths) {
        form.tableViewTimeRecording->resizeColumns();
        m_defaultWidths = false;
    }
    sizes_from_settings();
    resizeTable();
}

void KQRTimeRecordingWidget::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    resizeTable();
}

// The old lists are kept when the model has no columns or no rows, so an empty table does not wipe
// the remembered heights.
void KQRTimeRecordingWidget::save_current_sizes()
{
    QAbstractItemModel *model = form.tableViewTimeRecording->model();
    if (!model)
        return;
    KQRTableView *view = form.tableViewTimeRecording;
    if (model->columnCount() > 0) {
        m_columnWidths.clear();
        for (int c = 0; c < model->columnCount(); ++c)
            m_columnWidths << view->columnWidth(c);
    }
    if (model->rowCount() > 0) {
        m_rowHeights.clear();
        for (int r = 0; r < model->rowCount(); ++r)
            m_rowHeights << view->rowHeight(r);
    }
}

void KQRTimeRecordingWidget::restore_current_sizes()
{
    QAbstractItemModel *model = form.tableViewTimeRecording->model();
    if (!model)
        return;
    KQRTableView *view = form.tableViewTimeRecording;
    // Signals are blocked so that each setColumnWidth() does not call saveResizedSizes(), which
    // would overwrite m_columnWidths partway through the loop.
    const bool blocked = view->horizontalHeader()->blockSignals(true);
    // Only as many entries as both the model and the list have are applied; extra stored values
    // are ignored.
    for (int c = 0; c < qMin(model->columnCount(), m_columnWidths.size()); ++c)
        view->setColumnWidth(c, m_columnWidths.at(c));
    for (int r = 0; r < qMin(model->rowCount(), m_rowHeights.size()); ++r)
        view->setRowHeight(r, m_rowHeights.at(r));
    view->horizontalHeader()->blockSignals(blocked);
}

// Returns true only when all four keys exist; the window size is clamped to 540 to 10000 by 200 to
// 10000 pixels.
bool KQRTimeRecordingWidget::sizes_from_settings()
{
    QSettings settings;
    const bool hasColumns = settings.contains(TimeRecordingWidgetColumnsKey);
    const bool hasRows = settings.contains(TimeRecordingWidgetRowsKey);
    if (hasColumns)
        m_columnWidths = toIntList(settings.value(TimeRecordingWidgetColumnsKey).toStringList());
    if (hasRows)
        m_rowHeights = toIntList(settings.value(TimeRecordingWidgetRowsKey).toStringList());
    if (hasColumns && hasRows)
        restore_current_sizes();
    const bool hasWidth = settings.contains(TimeRecordingWidgetWidthKey);
    const bool hasHeight = settings.contains(TimeRecordingWidgetHeightKey);
    if (hasWidth && hasHeight)
        resize(qBound(540, settings.value(TimeRecordingWidgetWidthKey).toInt(), 10000),
               qBound(200, settings.value(TimeRecordingWidgetHeightKey).toInt(), 10000));
    return hasColumns && hasRows && hasWidth && hasHeight;
}

void KQRTimeRecordingWidget::sizes_to_settings()
{
    save_current_sizes();
    QSettings settings;
    settings.setValue(TimeRecordingWidgetColumnsKey, toStringList(m_columnWidths));
    settings.setValue(TimeRecordingWidgetRowsKey, toStringList(m_rowHeights));
    settings.setValue(TimeRecordingWidgetWidthKey, width());
    settings.setValue(TimeRecordingWidgetHeightKey, height());
}

// Scales the remembered widths so the columns fill the view; afterwards the scaled widths become
// the new remembered ones.
void KQRTimeRecordingWidget::resizeTable()
{
    KQRTableView *view = form.tableViewTimeRecording;
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    view->horizontalHeader()->setStretchLastSection(false);
    if (m_columnWidths.isEmpty())
        save_current_sizes();
    const int n = qMin(model->columnCount(), m_columnWidths.size());
    if (n == 0)
        return;
    int sum = 0;
    for (int c = 0; c < n; ++c)
        sum += m_columnWidths.at(c);
    if (sum == 0)
        return;
    // The room for the columns: the view's width less the scroll bar, the row header and 2 pixels.
    const int target =
        view->width() - view->verticalScrollBar()->width() - view->verticalHeader()->width() - 2;
    // A copy is taken because setColumnWidth() makes the header emit sectionResized, which
    // replaces m_columnWidths during the loop. Example: widths summing to 430 and a target of 860
    // double each column, so 50 becomes 100.
    const QList<int> widths = m_columnWidths;
    // Scaled to the view, but no column narrower than its title.
    for (int c = 0; c < n; ++c)
        view->setColumnWidth(c, qMax(int(widths.at(c) * double(target) / sum + 0.5),
                                     view->isColumnHidden(c) ? 0 : view->titleWidth(c)));
    save_current_sizes();
}
