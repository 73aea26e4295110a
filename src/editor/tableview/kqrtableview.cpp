/*
 * A QTableView for the report editor's tables. It adds add, delete and enlarge buttons beside the
 * vertical scroll bar, size-caching headers, rule-based column widths, Tab navigation out of the
 * table, and per-key saved column widths and row heights. The constructor registers the view with
 * the WkEventsController bus for four event types, the destructor removes it, and customEvent
 * dispatches what arrives. setModel picks an item delegate for KQRSqlTableModel models and clears
 * the width rules, so rules must be set afterwards; the first paint applies them through
 * resizeColumns. The setting_row flag keeps currentChanged from handling or broadcasting moves the
 * view makes itself.
 */
#include "editor/tableview/kqrtableview.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/tableview/kqrheaderview.h"
#include "platform/keychords.h"
#include "platform/prompter.h"
#include "printing/wkevent.h"
#include "printing/wkeventscontroller.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <memory>

// This hook is checked when the view is constructed and in disable_editors. Views built while it
// is empty start with a disabled enlarge button, and clicks do nothing while it stays empty.
std::function<void(KQRTableView *)> KQRTableView::bigViewDialog;

namespace
{
const QString Resources = QStringLiteral(":/KQRMainWindow/Resources/");

// The company table's field of a sorted column.
QString companyFieldOfColumn(int column)
{
    // The index is the model column, and the first three columns all map to "type". Any column
    // outside these 13, such as 13 or -1, gives "pos".
    static const char *const names[] = {"type",    "type",   "type", "firstname", "lastname",
                                        "company", "street", "plz",  "city",      "telephone",
                                        "telefax", "mobile", "email"};
    if (column >= 0 && column < int(sizeof(names) / sizeof(names[0])))
        return QString::fromLatin1(names[column]);
    return QStringLiteral("pos");
}
} // namespace

KQRTableView::KQRTableView(QWidget *parent) : QTableView(parent)
{
    // Both headers are replaced first, so the header settings below go to the caching headers
    // rather than to the default ones.
    setHorizontalHeader(new KQRHeaderView(Qt::Horizontal, this));
    setVerticalHeader(new KQRHeaderView(Qt::Vertical, this));
    horizontalHeader()->setSortIndicatorShown(false);

    button_add =
        makeButton(QStringLiteral("icon-tableview-plus.png"), QStringLiteral("+"), tr("Eintrag hinzufügen"));
    button_delete = makeButton(QStringLiteral("icon-tableview-minus.png"), QStringLiteral("\u2212"),
                               tr("Eintrag entfernen"));
    button_bigview = makeButton(QStringLiteral("icon-tableview-zoom1.png"), QStringLiteral("\u2922"),
                                tr("Tabelle vergrößern"));
    // Each widget goes above the ones added before: big view, add, delete from the top.
    addScrollBarWidget(button_delete, Qt::AlignTop);
    addScrollBarWidget(button_add, Qt::AlignTop);
    addScrollBarWidget(button_bigview, Qt::AlignTop);
    connect(button_add, &QToolButton::clicked, this, &KQRTableView::slotButtonAddClicked);
    connect(button_delete, &QToolButton::clicked, this, &KQRTableView::slotButtonDeleteClicked);
    connect(button_bigview, &QToolButton::clicked, this, &KQRTableView::slotButtonBigviewClicked);
    button_bigview->setEnabled(bool(bigViewDialog));

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bar stays on even for a few rows, so the buttons added beside it stay visible.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setCascadingSectionResizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With every edit trigger set, a click, a key press or a current-cell change starts editing.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize());
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setDefaultDropAction(Qt::MoveAction);

    // Our slot replaces the table view's own; it calls it first.
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int, int)), this,
               SLOT(rowCountChanged(int, int)));
    // Without the disconnect, the base slot would run twice per change: once directly, and once
    // from inside this class's override.
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &KQRTableView::rowCountChanged);

    // The matching remove call is in the destructor.
    WkEventsController *bus = WkEventsController::instance();
    for (int type : {WkEventsController::SetCurrentRow, WkEventsController::DisableEditors,
                     WkEventsController::SaveMetrics, WkEventsController::RestoreMetrics})
        bus->append(this, type);
}

KQRTableView::~KQRTableView()
{
    WkEventsController::instance()->remove(this);
}

QToolButton *KQRTableView::makeButton(const QString &icon, const QString &fallback, const QString &tip)
{
    auto *button = new QToolButton(this);
    const QIcon pic(Resources + icon);
    // When the resource yields no image, the button shows the text symbol instead.
    if (pic.availableSizes().isEmpty())
        button->setText(fallback);
    else
        button->setIcon(pic);
    button->setIconSize(QSize(10, 10));
    button->setToolTip(tip);
    // The tooltip stays the base name. nameButtons adds the table name to the accessible name
    // only.
    button->setAccessibleName(tip);
    button->show();
    return button;
}

void KQRTableView::setTableName(const QString &name)
{
    table_name = name;
    setAccessibleName(name);
    nameButtons();
}

QString KQRTableView::tableName() const
{
    // Names are looked up in this order: the name set explicitly, the accessible name, the nearest
    // titled group box or dock widget below the window, and finally the window title.
    if (!table_name.isEmpty())
        return table_name;
    if (!accessibleName().isEmpty())
        return accessibleName();
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *box = qobject_cast<QGroupBox *>(w); box && !box->title().isEmpty())
            return box->title();
        if (auto *dock = qobject_cast<QDockWidget *>(w); dock && !dock->windowTitle().isEmpty())
            return dock->windowTitle();
    }
    return window()->windowTitle();
}

void KQRTableView::nameButtons()
{
    const QString name = tableName();
    // Each name is rebuilt from the tooltip, so repeated calls never add the table name twice.
    const QList<QPair<QToolButton *, QString>> buttons = {{button_add, button_add->toolTip()},
                                                          {button_delete, button_delete->toolTip()},
                                                          {button_bigview, button_bigview->toolTip()}};
    for (const auto &b : buttons)
        b.first->setAccessibleName(name.isEmpty() ? b.second : b.second + QStringLiteral(": ") + name);
}

void KQRTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // The buttons follow the table in the Tab order, whatever order the form gave its fields.
    QWidget *before = this;
    for (QToolButton *button : {button_add, button_delete, button_bigview}) {
        QWidget::setTabOrder(before, button);
        before = button;
    }
    // A screen reader reads a table by its accessible name alone.
    if (accessibleName().isEmpty())
        setAccessibleName(tableName());
    nameButtons();
}

bool KQRTableView::tabLeavesTable(bool next)
{
    const QModelIndex current = currentIndex();
    // With no current cell, the base class decides where Tab goes.
    if (!current.isValid())
        return false;
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    // When the cursor cannot move, the table is at its end, and Tab leaves it.
    if (!to.isValid() || to == current)
        return true;
    // Each cell gets a linear position in display order. For example, with 3 columns, cell (1,
    // visual 2) is 5. If MoveNext wraps to (0, 0), which is 0 and smaller, the move has wrapped
    // and the focus leaves.
    const int from =
        current.row() * model()->columnCount() + horizontalHeader()->visualIndex(current.column());
    const int onto = to.row() * model()->columnCount() + horizontalHeader()->visualIndex(to.column());
    return next ? onto < from : onto > from;
}

void KQRTableView::leaveTable(bool next)
{
    // The view takes focus first, so the chain walk starts from the view itself and not from the
    // editor or button that had focus.
    setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The widget's own walk along the focus chain, without the view's walk over the cells.
    QWidget::focusNextPrevChild(next);
}

bool KQRTableView::focusNextPrevChild(bool next)
{
    // From the buttons beside the cells Tab goes on along the focus chain; the view's own
    // handling would walk the cells and keep the focus on the button.
    QWidget *focused = QApplication::focusWidget();
    // Editors live inside the viewport, so they count as part of the table here.
    if (focused && focused != this && !viewport()->isAncestorOf(focused))
        return QWidget::focusNextPrevChild(next);
    if (tabKeyNavigation() && model() && tabLeavesTable(next)) {
        leaveTable(next);
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

void KQRTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool walk =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool leave = walk && model() && tabLeavesTable(next);
    // NoHint keeps the base class from opening an editor on the wrapped-to cell before the focus
    // leaves.
    QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave)
        leaveTable(next);
}

void KQRTableView::setButtonAddVisible(bool visible)
{
    button_add->setVisible(visible);
}

void KQRTableView::setButtonDeleteVisible(bool visible)
{
    button_delete->setVisible(visible);
}

void KQRTableView::setButtonBigviewVisible(bool visible)
{
    button_bigview->setVisible(visible);
}

KQRSqlTableModel *KQRTableView::kqrModel() const
{
    // The result may be null. Every caller checks it except openCellDialog, which is reached only
    // after cellDialog has found a table.
    return KQRItemDelegate::kqrModel(model());
}

bool KQRTableView::isTimeRecording() const
{
    KQRSqlTableModel *table = kqrModel();
    // Time-recording tables are left out of the automatic column sizing in paintEvent and
    // rowCountChanged.
    return table && table->tableName() == QLatin1String("entry_time_recording");
}

void KQRTableView::setModel(QAbstractItemModel *m)
{
    QTableView::setModel(m);
    if (KQRSqlTableModel *table = kqrModel()) {
        // Time recording always uses index 1. Otherwise the index is the tab page's index, or 0
        // when there is no tab widget or the page is not found.
        int registerIndex = 0;
        if (table->tableName() == QLatin1String("entry_time_recording")) {
            registerIndex = 1;
        } else {
            // The index of the tab page that holds the view, through stacked widgets on the way.
            QWidget *came = this;
            QWidget *page = nullptr;
            // came is the child on the path just below w. Each stacked widget sets page to that
            // child, so the last one before the tab widget decides. That is the tab widget's own
            // page stack, and page becomes the tab page. A view that sits directly in the stack
            // gets null, which indexOf answers with -1, clamped to 0.
            for (QWidget *w = parentWidget(); w; came = w, w = w->parentWidget()) {
                if (qobject_cast<QStackedWidget *>(w))
                    page = came == this ? nullptr : came;
                if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                    registerIndex = qMax(0, tabs->indexOf(page));
                    break;
                }
            }
        }
        setItemDelegate(KQRItemDelegate::createItemDelegate(table, this, registerIndex, false));
    }
    // Width rules belong to one model, so they must be set again after every setModel.
    width_rules.clear();
}

void KQRTableView::setColumnWidth(int column, COLUMNWIDTH_TYPE type, int value)
{
    // A fieldIndex of -1 is stored, but it is never matched, because resizeColumns counts columns
    // from 0.
    width_rules.insert(column, qMakePair(type, value));
}

void KQRTableView::setColumnWidth(const QString &fieldName, COLUMNWIDTH_TYPE type, int value)
{
    if (KQRSqlTableModel *table = kqrModel())
        setColumnWidth(table->fieldIndex(fieldName), type, value);
}

void KQRTableView::setColumnHidden(const QString &fieldName, bool hide)
{
    KQRSqlTableModel *table = kqrModel();
    if (!table || table->fieldIndex(fieldName) < 0)
        return;
    QTableView::setColumnHidden(table->fieldIndex(fieldName), hide);
}

void KQRTableView::setAllColumnsHidden()
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        QTableView::setColumnHidden(column, true);
}

int KQRTableView::getColumnIndex(const char *fieldName) const
{
    KQRSqlTableModel *table = kqrModel();
    return table ? table->fieldIndex(QString::fromLatin1(fieldName)) : -1;
}

void KQRTableView::set_sort_order(int column, Qt::SortOrder order)
{
    horizontalHeader()->setSortIndicator(column, order);
}

void KQRTableView::setSortingEnabled(bool enable)
{
    QHeaderView *header = horizontalHeader();
    header->setSortIndicatorShown(enable);
    header->setSectionsClickable(enable);
    disconnect(header, &QHeaderView::sortIndicatorChanged, this, nullptr);
    if (enable)
        connect(header, &QHeaderView::sortIndicatorChanged, this,
                [this](int column) { sortByColumn(column); });
}

void KQRTableView::disable_editors(bool enabled)
{
    button_add->setEnabled(enabled);
    button_delete->setEnabled(enabled);
    // The enlarge button is enabled only when the hook is also set.
    button_bigview->setEnabled(enabled && bigViewDialog);
    KQRSqlTableModel *table = kqrModel();
    if (auto *delegate = qobject_cast<KQRItemDelegate *>(itemDelegate()); table && delegate) {
        // The model's check boxes follow the delegate's editors.
        delegate->editorsEnabled = enabled;
        // The model's check boxes follow the delegate's editors, and the repaint below redraws
        // them.
        table->editorsEnabled = enabled;
    }
    viewport()->update();
}

int KQRTableView::titleWidth(int column) const
{
    QHeaderView *header = horizontalHeader();
    if (!model() || header->isHidden())
        return 0;
    const QString title = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // An empty title gives 0, so the minimum section size or a pixel rule alone decides the width.
    if (title.isEmpty())
        return 0;
    const QFontMetrics fm(header->font());
    int widest = 0;
    for (const QString &line : title.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // For example, the widest line is 60 and the margin is 4, which gives 68. On the sorted
    // column, half the header height plus 8 more is added for the arrow.
    int width = widest + 2 * margin;
    // The style takes the sort arrow's room from the sorted column's title.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        width += header->sizeHint().height() / 2 + 2 * margin;
    return width;
}

namespace
{
// Shares width out by percent, none below its least width: a column that would get less keeps
// its least and the others share what remains, until every column fits or none can give.
QMap<int, int> sharePercent(int share, const QMap<int, int> &percents, const QMap<int, int> &least)
{
    // Example: a share of 300, percents {1: 50, 2: 50}, and least widths {1: 200, 2: 40}. Column 1
    // would get 150, less than 200, so it keeps 200 and 100 is left. Column 2 then wants all 100,
    // which is at least 40, so the loop ends and column 2 gets 100.
    QMap<int, int> out;
    QMap<int, int> open = percents;
    int left = share;
    bool moved = true;
    while (moved && !open.isEmpty()) {
        moved = false;
        int total = 0;
        for (int p : open)
            total += p;
        for (auto it = open.begin(); it != open.end();) {
            const int want = total > 0 ? it.value() * left / total : 0;
            if (want < least.value(it.key())) {
                out.insert(it.key(), least.value(it.key()));
                left -= least.value(it.key());
                it = open.erase(it);
                moved = true;
                // The loop restarts because the open columns and what is left have both changed,
                // so the total must be summed again.
                break;
            }
            ++it;
        }
    }
    // Percent of the whole share, as the rules read, where nothing had to give way.
    const bool untouched = open.size() == percents.size();
    int total = 0;
    for (int p : open)
        total += p;
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        out.insert(it.key(), untouched ? it.value() * share / 100
                                       : (total > 0 ? it.value() * qMax(0, left) / total : 0));
    return out;
}
} // namespace

void KQRTableView::resizeColumns()
{
    if (model())
        verticalHeader()->setVisible(model()->rowCount() > 0);
    QHeaderView *header = horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return;
    // The room left is the view width minus the scroll bar, the row-number header and 5 pixels.
    int remaining = width() - verticalScrollBar()->width() - verticalHeader()->sizeHint().width() - 5;
    QMap<int, int> percents;
    QMap<int, int> titles;
    for (int column = 0; column < count; ++column) {
        if (isColumnHidden(column))
            continue;
        const auto rule = width_rules.find(column);
        if (rule != width_rules.end() && rule->first == COLUMNWIDTH_PERCENT) {
            percents.insert(column, rule->second);
            titles.insert(column, titleWidth(column));
            continue;
        }
        // A column without a pixel rule gets the header's minimum section size.
        const int w = rule != width_rules.end() && rule->first == COLUMNWIDTH_PIXEL
                          ? rule->second
                          : header->minimumSectionSize();
        // No column is narrower than its title; a table too narrow for them all scrolls.
        const int fit = qMax(w, titleWidth(column));
        header->resizeSection(column, fit);
        remaining -= fit;
    }
    // Fixed widths wider than the view leave nothing to share out.
    const QMap<int, int> widths = sharePercent(qMax(0, remaining), percents, titles);
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        header->resizeSection(it.key(), it.value());
}

void KQRTableView::paintEvent(QPaintEvent *event)
{
    if (!painted_flag)
        horizontalHeader()->setOffset(0);
    horizontalHeader()->setStretchLastSection(true);
    QTableView::paintEvent(event);
    // save_metrics stores nothing until the view has painted at least once.
    save_metrics_flag = true;
    if (!painted_flag) {
        painted_flag = true;
        // Columns are sized on the first paint only. Later sizing happens through rowCountChanged.
        if (!isTimeRecording())
            resizeColumns();
    }
}

void KQRTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
}

void KQRTableView::rowCountChanged(int oldCount, int newCount)
{
    QTableView::rowCountChanged(oldCount, newCount);
    // Going from no rows to one shows the row-number header, which takes room, so the widths are
    // computed again.
    if (oldCount == 0 && newCount == 1 && !isTimeRecording()) {
        viewport()->update();
        resizeColumns();
    }
}

void KQRTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class is skipped as well. Code that sets setting_row does its own scrolling and
    // selection.
    if (setting_row)
        return;
    QTableView::currentChanged(current, previous);
    // A new model or selection model reports "nothing to nothing": no row changed.
    if (!current.isValid() && !previous.isValid())
        return;
    // The view names itself: every table view posts this event, and the report list
    // must tell its own rows from those of the report's tables.
    WkEventsController::instance()->send_event(WkEventsController::CurrentRowChanged, current.row(),
                                               previous.row(), QVariant::fromValue<QObject *>(this));
}

void KQRTableView::set_current_row(int row)
{
    KQRSqlTableModel *table = kqrModel();
    // Column 4 is used for the index. A model with 4 columns or fewer gives an invalid index, and
    // only the focus changes.
    const QModelIndex index = model() ? model()->index(row, 4) : QModelIndex();
    if (table && index.isValid()) {
        setting_row = true;
        table->block_on();
        setCurrentIndex(index);
        selectRow(row);
        scrollTo(index);
        table->block_off();
        setting_row = false;
    }
    // The focus is taken even when the row was not valid.
    setFocus(Qt::OtherFocusReason);
}

void KQRTableView::slotSetItemFocus(int row, int column)
{
    KQRSqlTableModel *table = kqrModel();
    const QModelIndex index = model() ? model()->index(row, column) : QModelIndex();
    if (table && index.isValid()) {
        set_current_row(row);
        // set_current_row has just cleared the flag, so it is set again around the centred scroll.
        setting_row = true;
        table->block_on();
        scrollTo(index, QAbstractItemView::PositionAtCenter);
        table->block_off();
        setting_row = false;
    }
    setFocus(Qt::OtherFocusReason);
}

void KQRTableView::sortByColumn(int column)
{
    if (column == -1)
        return;
    // beforeSorting goes out even when no table follows and nothing is sorted.
    emit beforeSorting();
    KQRSqlTableModel *table = kqrModel();
    if (!table)
        return;
    setting_row = true;
    const QModelIndex current = currentIndex();
    // The record id from column 0 is kept to find the same row again after the sort.
    const int id = current.isValid() ? table->index(current.row(), 0).data(Qt::EditRole).toInt() : -1;
    // Without pending changes the submit would only read the whole table again before the sort
    // reads it once more. Changes the file refused stay: the sort's new reading would drop them,
    // so the rows keep their order and the header shows it; the user is told why.
    if (table->isDirty() && !table->submitAllReported()) {
        // Blocking the header's signals keeps the indicator reset from reaching sortByColumn again
        // through the lambda connected in setSortingEnabled.
        const QSignalBlocker blocker(horizontalHeader());
        horizontalHeader()->setSortIndicator(sorted_column, sorted_order);
        setting_row = false;
        return;
    }
    const Qt::SortOrder order = horizontalHeader()->sortIndicatorOrder();
    table->sort(column, order);
    sorted_column = column;
    sorted_order = order;
    // -1 from record_position leaves the current cell unset.
    const int row = id == -1 ? -1 : table->record_position(id);
    const QModelIndex found = row != -1 ? model()->index(row, column) : QModelIndex();
    if (found.isValid()) {
        setCurrentIndex(found);
        selectRow(row);
        scrollTo(found, QAbstractItemView::PositionAtCenter);
    }
    setting_row = false;
    setFocus(Qt::OtherFocusReason);

    KQRDocument *document = table->getDocument();
    // The sort choice is kept only for the two company models, as a field name and the order as an
    // int.
    if (document && table == document->modelCompany1()) {
        sortColumnCompany1 = companyFieldOfColumn(column);
        sortOrderCompany1 = int(order);
    } else if (document && table == document->modelCompany2()) {
        sortColumnCompany2 = companyFieldOfColumn(column);
        sortOrderCompany2 = int(order);
    }
}

void KQRTableView::slotButtonAddClicked()
{
    doc_modified = true;
    emit signalButtonAddClicked();
}

void KQRTableView::slotButtonBigviewClicked()
{
    // A table without rows to show has nothing to enlarge.
    if (bigViewDialog && model())
        bigViewDialog(this);
}

void KQRTableView::slotButtonDeleteClicked()
{
    // Without auto_delete, the signal's receiver does the deleting.
    if (!auto_delete) {
        emit signalButtonDeleteClicked();
        return;
    }
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty()) {
        emit signalButtonDeleteClicked();
        return;
    }
    // Only the row of the first selected index is removed.
    const int row = selected.first().row();
    if (Prompter::question(this, tr("Eintrag entfernen"),
                           tr("Soll der gewählte Eintrag tatsächlich entfernt werden?"),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    // Dependent rows stay pending like the row itself, so the report's submit writes them all
    // together.
    KQRSqlTableModel *table = kqrModel();
    KQRDocument *document = table ? table->getDocument() : nullptr;
    if (table && document) {
        // The table's data calls take source rows, while row counts in the view's model, which may
        // be a proxy.
        const int sourceRow = [&] {
            if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model()))
                return proxy->mapToSource(model()->index(row, 0)).row();
            return row;
        }();
        const int id = table->data(sourceRow, QStringLiteral("id"), Qt::EditRole).toInt();
        const int entryId = table->data(sourceRow, QStringLiteral("entry_id"), Qt::EditRole).toInt();
        if (table->tableName() == QLatin1String("entry_workforce")) {
            KQRSqlTableModel *records = document->modelEntryTimeRecording(entryId);
            // Every row is fetched first, so time records beyond the first batch are removed too.
            records->fetch_all();
            // From the end: a row inserted but never stored really goes and moves those after it.
            for (int i = records->rowCount() - 1; i >= 0; --i)
                if (records->data(i, QStringLiteral("workforce_id"), Qt::EditRole).toInt() == id)
                    records->removeRows(i, 1);
        } else if (table->tableName() == QLatin1String("entry_progress")) {
            if (KQRSqlTableModel *photos = document->modelEntryPhoto2(entryId)) {
                photos->removeRelationsFromPhotoModel(id);
                // The photo count is reset only when the photo model exists.
                table->setData(sourceRow, QStringLiteral("image_cnt"), 0);
                viewport()->update();
            }
        }
    }
    // The row goes after its dependents, through the view's model, so a proxy maps it.
    model()->removeRows(row, 1);
    doc_modified = true;
    emit signalButtonDeleteClicked();
}

void KQRTableView::mousePressEvent(QMouseEvent *event)
{
    KQRSqlTableModel *table = kqrModel();
    const QModelIndex index = indexAt(event->pos());
    // Right clicks never reach the base class. A click outside any cell does nothing.
    if (event->button() == Qt::RightButton) {
        // The menu acts on the row under the mouse, which becomes the current row first.
        if (index.isValid()) {
            setCurrentIndex(index);
            emit right_mouse_btn_signal(index);
        }
        return;
    }
    if (event->button() != Qt::LeftButton || !table || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const CellDialog dialog = cellDialog(index);
    if (dialog != NoCellDialog) {
        // The base class runs first, so the clicked cell is current before the dialog signal goes
        // out.
        QTableView::mousePressEvent(event);
        openCellDialog(dialog, index);
        return;
    }
    // The photo count of a delay, obstruction or acceptance takes no press at all.
    if (table->tableName() == QLatin1String("entry_progress") &&
        index.column() == table->fieldIndex(QStringLiteral("image_cnt")))
        return;
    QTableView::mousePressEvent(event);
}

void KQRTableView::keyPressEvent(QKeyEvent *event)
{
    const int step = KeyChords::rowMoveStep(event);
    // While editing, the editor keeps the row-move keys.
    if (step != 0 && state() != EditingState) {
        event->accept();
        moveRowsByKey(step);
        return;
    }
    // Without a mouse, Return is the way to the working times and the deficiency photos.
    const CellDialog dialog = KeyChords::isPlainEnter(event) && state() != EditingState
                                  ? cellDialog(currentIndex())
                                  : NoCellDialog;
    if (dialog == NoCellDialog) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    openCellDialog(dialog, currentIndex());
}

void KQRTableView::moveRowsByKey(int step)
{
    // Rows are reordered by dragging; without a mouse the same drop is made onto the row
    // before or after, so every rule of a drop holds.
    QAbstractItemModel *m = model();
    const QModelIndex current = currentIndex();
    if (!m || !dragEnabled() || !current.isValid() || !(m->supportedDropActions() & Qt::MoveAction))
        return;
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex &index : selectionModel()->selectedRows(current.column()))
            rows << index.row();
    // When the current row is not among the selected rows, only the current row moves.
    if (!rows.contains(current.row()))
        rows = {current.row()};
    std::sort(rows.begin(), rows.end());
    // The next row shown: a hidden row takes no drop.
    int target = step < 0 ? rows.first() - 1 : rows.last() + 1;
    while (target >= 0 && target < m->rowCount() && isRowHidden(target))
        target += step;
    if (target < 0 || target >= m->rowCount())
        return;
    // What a drag of these rows carries: every cell of them, the current row first.
    QModelIndexList cells;
    rows.removeOne(current.row());
    rows.prepend(current.row());
    for (int row : rows)
        for (int column = 0; column < m->columnCount(); ++column)
            cells << m->index(row, column);
    KQRSqlTableModel *table = kqrModel();
    // An id field that is missing falls back to column 0.
    const int idColumn = table ? qMax(table->fieldIndex(QStringLiteral("id")), 0) : 0;
    // Rows are renumbered by the drop, so the moved row is found again by this id.
    const QVariant movedId = m->index(current.row(), idColumn).data(Qt::EditRole);
    std::unique_ptr<QMimeData> mime(m->mimeData(cells));
    // Row and column -1 with a valid parent index make this a drop onto the target item itself.
    if (!mime || !m->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, m->index(target, current.column())))
        return;
    // Where the model makes a row current itself, that stands; otherwise the moved row stays
    // the current one.
    if (table && table->tableName() == QLatin1String("entry_photo"))
        return;
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, idColumn).data(Qt::EditRole) == movedId) {
            setCurrentIndex(m->index(row, current.column()));
            break;
        }
}

KQRTableView::CellDialog KQRTableView::cellDialog(const QModelIndex &index) const
{
    KQRSqlTableModel *table = kqrModel();
    if (!table || !index.isValid())
        return NoCellDialog;
    const int column = index.column();
    if (table->tableName() == QLatin1String("entry_workforce") &&
        (column == table->fieldIndex(QStringLiteral("person_count")) ||
         column == table->fieldIndex(QStringLiteral("person_type")) ||
         column == table->fieldIndex(QStringLiteral("man_hours"))))
        return TimeRecordingDialog;
    // Only rows whose type is 4 open the photo dialog. A press on the count column of any other
    // row is swallowed in mousePressEvent.
    if (table->tableName() == QLatin1String("entry_progress") &&
        column == table->fieldIndex(QStringLiteral("image_cnt")) &&
        table->data(index.row(), QStringLiteral("type"), Qt::EditRole).toInt() == 4)
        return DeficiencyPhotoDialog;
    return NoCellDialog;
}

void KQRTableView::openCellDialog(CellDialog dialog, const QModelIndex &index)
{
    KQRSqlTableModel *table = kqrModel();
    const int row = index.row();
    // The table is taken to be non-null here; both callers come through cellDialog, which returns
    // NoCellDialog without one.
    const int id = table->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    const int entryId = table->data(row, QStringLiteral("entry_id"), Qt::EditRole).toInt();
    if (dialog == TimeRecordingDialog)
        emit mouseClick4TimeRecording(row, id, entryId);
    else
        emit mouseClick4DeficienyImageDialog(row, id, entryId);
}

void KQRTableView::customEvent(QEvent *event)
{
    // Events without a valid first value are ignored, whatever their type.
    auto *bus = dynamic_cast<WkEvent *>(event);
    if (!bus || !bus->value(0).isValid())
        return;
    switch (int(event->type())) {
    case WkEventsController::SetCurrentRow:
        // A SetCurrentRow is applied only when the controller reports it as the latest one.
        if (WkEventsController::instance()->isLatest(bus))
            set_current_row(bus->value(0).toInt());
        break;
    case WkEventsController::DisableEditors:
        disable_editors(bus->value(0).toBool());
        break;
    case WkEventsController::SaveMetrics:
        // Metrics are saved only after a paint and for views that keep metrics per report.
        if (painted_flag && metrics_per_report)
            save_metrics(bus->value(0).toInt());
        break;
    case WkEventsController::RestoreMetrics:
        if (metrics_per_report)
            restore_metrics(bus->value(0).toInt());
        break;
    default:
        break;
    }
}

void KQRTableView::save_metrics(int key)
{
    if (!save_metrics_flag || !model())
        return;
    QHash<int, int> widths;
    for (int column = 0; column < model()->columnCount(); ++column)
        widths.insert(column, columnWidth(column));
    // Empty tables store nothing, so an older entry under the same key stays.
    if (!widths.isEmpty())
        col_widths.insert(key, widths);
    QHash<int, int> heights;
    for (int row = 0; row < model()->rowCount(); ++row)
        heights.insert(row, rowHeight(row));
    if (!heights.isEmpty())
        row_heights.insert(key, heights);
}

void KQRTableView::restore_metrics(int key)
{
    if (row_heights.contains(key))
        restore_row_heights(row_heights.value(key));
    if (col_widths.contains(key))
        restore_col_widths(col_widths.value(key));
}

void KQRTableView::restore_row_heights(const QHash<int, int> &heights)
{
    if (!model() || model()->rowCount() == 0 || model()->columnCount() == 0)
        return;
    // For example, 10 rows with 4 stored heights touch rows 0 to 3 only.
    const int rows = qMin(model()->rowCount(), heights.size());
    for (int row = 0; row < rows; ++row)
        if (heights.contains(row))
            setRowHeight(row, heights.value(row));
}

void KQRTableView::restore_col_widths(const QHash<int, int> &widths)
{
    if (!model() || model()->columnCount() == 0)
        return;
    const int columns = qMin(model()->columnCount(), widths.size());
    for (int column = 0; column < columns; ++column)
        if (widths.contains(column))
            QTableView::setColumnWidth(column, widths.value(column));
}
