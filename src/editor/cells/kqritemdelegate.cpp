/*
 * Serves as the item delegate of the report tables: it picks an editor per column from the kinds
 * map, fills it from the model, sizes it and filters its events. createEditor goes through
 * createKindEditor, which dispatches by kind to company pickers, spin boxes, validated line edits,
 * document editors, the deficiency chooser or the text kinds. Each editor it makes carries its
 * cell in the "kqrCell" property. setEditorData fills each kind in its own way and records what
 * was shown in the ShownText or ShownValue property. The static origDescription, reopenedCell and
 * reopenedModel are shared by all delegates and mark a duplicate description waiting on one cell.
 * reopenWhenClosed and reopen open that cell again, and eventFilter lets Escape restore the old
 * text and turns Tab, Backtab and keypad Enter in text edits into commit-and-move.
 */
#include "editor/cells/kqritemdelegate.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "editor/cells/kqrfilelineedit.h"
#include "editor/cells/kqrtexteditcombobox.h"
#include "editor/inputs/kqrminutesspinbox.h"
#include "platform/storedtext.h"
#include "printing/cwkshared.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QtDebug>

#include <limits>

QMap<QByteArray, cb_list> cb_map;
bool has_cb_map = false;

int ReadCbMap()
{
    has_cb_map = true;
    return 1;
}

void ClearCbMap()
{
    cb_map.clear();
}

// Shared by every delegate: the description is non-empty only while a duplicate waits on
// reopenedCell. reopenedModel is a QPointer, so a deleted model reads as null.
QString KQRItemDelegate::origDescription;
QPersistentModelIndex KQRItemDelegate::reopenedCell;
QPointer<QAbstractItemModel> KQRItemDelegate::reopenedModel;

namespace
{
using K = KQREditorKinds;

// The cell an editor was made for, kept on the editor so the write-back and the event filter
// find it without knowing the editor's class.
const char *const CellProperty = "kqrCell";

// These six kinds get a CWkCompanyComboBox, and their value is matched to an item's id in
// setEditorData.
bool isPickerKind(int kind)
{
    return kind == K::PERSON_PICKER || kind == K::COMPANY_PICKER || kind == K::COMPANY_PICKER_FORMAT2 ||
           kind == K::PERSON_OR_COMPANY_PICKER || kind == K::DFCY_PHOTO_COMPANY_PICKER ||
           kind == K::DFCY_COMPANY_PICKER;
}

// Accepts non-negative numbers with at most two decimals in standard notation, so exponent forms
// such as "1e3" are refused.
QLineEdit *decimalEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight);
    auto *validator = new QDoubleValidator(0, std::numeric_limits<double>::max(), 2, parent);
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    return edit;
}
} // namespace

KQRItemDelegate::KQRItemDelegate(int registerIndex, QObject *parent)
    : QStyledItemDelegate(parent), register_index(registerIndex)
{
    // Making any delegate drops a duplicate that was pending on any table.
    clearReopenedDescription();
}

KQRItemDelegate::~KQRItemDelegate() = default;

void KQRItemDelegate::clearReopenedDescription()
{
    origDescription.clear();
    reopenedCell = QPersistentModelIndex();
    reopenedModel = nullptr;
}

KQRItemDelegate *KQRItemDelegate::createItemDelegate(KQRSqlTableModel *model, QAbstractItemView *view,
                                                     int registerIndex, bool readOnly)
{
    // Screen readers read a cell as this library draws it.
    if (!KQRSqlTableModel::shownText)
        KQRSqlTableModel::shownText = [](const KQRSqlTableModel *table, const QModelIndex &index) {
            // The delegate is found as a direct child of the table model, which works because
            // createItemDelegate makes the model its parent.
            const auto *cells = table->findChild<KQRItemDelegate *>(QString(), Qt::FindDirectChildrenOnly);
            return cells ? cells->shownText(index) : QString();
        };
    auto *delegate = new KQRItemDelegate(registerIndex, model);
    delegate->setView(view);
    connect(delegate, &KQRItemDelegate::hoursChangedByUser, model, &KQRSqlTableModel::slotHoursChangedByUser);
    connect(delegate, &KQRItemDelegate::timeRecordingTimeChangedByUser, model,
            &KQRSqlTableModel::slotTimeRecordingTimeChangedByUser);
    // kinds maps column to editor kind. editorsEnabled is copied once here, so later changes of
    // the model's flag do not reach this delegate.
    delegate->kinds = KQREditorKinds::prepareDelegate(model, readOnly);
    delegate->editorsEnabled = model->editorsEnabled;
    return delegate;
}

void KQRItemDelegate::setEditorType(int column, EDITOR kind)
{
    kinds.insert(column, kind);
}

void KQRItemDelegate::setEditorType(KQRSqlTableModel *model, const QString &fieldName, EDITOR kind)
{
    // A field name the model does not know is ignored.
    if (model && model->fieldIndex(fieldName) >= 0)
        setEditorType(model->fieldIndex(fieldName), kind);
}

// Accepts the table itself or one proxy directly over it. Anything else gives null, and the
// callers then fall back to the base class.
KQRSqlTableModel *KQRItemDelegate::kqrModel(const QAbstractItemModel *model)
{
    if (auto *table = qobject_cast<KQRSqlTableModel *>(const_cast<QAbstractItemModel *>(model)))
        return table;
    if (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        return qobject_cast<KQRSqlTableModel *>(proxy->sourceModel());
    return nullptr;
}

// Multi-line kinds get a tall editor in updateEditorGeometry and are filled as a QTextEdit in
// setEditorData. Besides the six listed, this covers every kind whose value lies between
// OBSTRUCTION_TEXT and WORKFORCE_COMMENT.
bool KQRItemDelegate::isMultiLineKind(int kind)
{
    switch (kind) {
    case K::CONSTRUCTIONMEASURE_DESCRIPTION:
    case K::CONSTRUCTIONMATERIAL_MATERIAL:
    case K::PROGRESS_TEXT:
    case K::TELEPHONE_NOTICE_DESCRIPTION:
    case K::CONCERN_DESCRIPTION:
    case K::DFCY_DESCRIPTION:
        return true;
    default:
        return kind >= K::OBSTRUCTION_TEXT && kind <= K::WORKFORCE_COMMENT;
    }
}

QWidget *KQRItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QWidget *editor = createKindEditor(parent, option, index);
    // A screen reader announces the editor, not the cell: it is named after its column, also
    // where the typing goes inside the deficiency chooser.
    const QString title = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    if (editor && !title.isEmpty()) {
        editor->setAccessibleName(title);
        if (auto *chooser = qobject_cast<KQRTextEditComboBox *>(editor))
            chooser->textEdit()->setAccessibleName(title);
    }
    return editor;
}

QWidget *KQRItemDelegate::createKindEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // Checks run in order: no report table gives the base editor; a column without a kind gives
    // the default editor with completer; disabled editors give none except for document cells;
    // BOOL_EDITOR and kinds outside 1 to 55 give the default.
    KQRSqlTableModel *table = kqrModel(index.model());
    const int kind = editorType(index.column());
    if (!table)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The base class's editor of the cell's type; its line edit holds a stored text whole.
    auto plainEditor = [&] {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            StoredText::holdAnyLength(line);
        return editor;
    };
    auto defaultEditor = [&] {
        QWidget *editor = plainEditor();
        addDefaultCompleter(editor, table, index.column());
        return editor;
    };
    if (kind < 0)
        return defaultEditor();
    // Returning null means no editor opens, so the cell cannot be edited.
    if (!editorsEnabled && kind != K::DOCUMENT_PATH && kind != K::DOCUMENT_PATH_READONLY)
        return nullptr;
    if (kind == K::BOOL_EDITOR || kind < 1 || kind > 55)
        return defaultEditor();

    QWidget *editor = nullptr;
    if (isPickerKind(kind)) {
        editor = createPicker(parent, table, kind);
    } else {
        switch (kind) {
        case K::PERSON_COUNT:
        case K::BREAKS_MINUTES: {
            // Breaks are also typed as "1:00", which a plain spin box would read as 100.
            QSpinBox *spin = kind == K::BREAKS_MINUTES ? new KQRMinutesSpinBox(parent) : new QSpinBox(parent);
            spin->setFrame(false);
            spin->setFocusPolicy(Qt::StrongFocus);
            // CorrectToNearestValue turns an entry out of range into the nearest bound instead of
            // going back to the previous value.
            spin->setRange(0, std::numeric_limits<int>::max());
            if (kind == K::BREAKS_MINUTES) {
                spin->setSingleStep(5);
                spin->setSuffix(tr(" min"));
                spin->setAlignment(Qt::AlignRight);
                spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            }
            editor = spin;
            break;
        }
        case K::MATERIAL_QUANTITY:
        case K::TIME_RECORDING_HOURS:
            editor = decimalEdit(parent);
            break;
        case K::READONLY_DECIMAL_EDITOR: {
            QLineEdit *edit = decimalEdit(parent);
            edit->setReadOnly(true);
            editor = edit;
            break;
        }
        case K::READONLY_LINE_EDITOR: {
            auto *edit = new QLineEdit(parent);
            edit->setFocusPolicy(Qt::StrongFocus);
            edit->setReadOnly(true);
            editor = edit;
            break;
        }
        case K::EQUIPMENT_OPERATING_TIME:
        case K::EQUIPMENT_DOWNTIME: {
            auto *edit = new QLineEdit(parent);
            edit->setAlignment(Qt::AlignCenter);
            // Hours of at most nine digits, so the minutes always fit.
            edit->setValidator(
                new QRegExpValidator(QRegExp(QStringLiteral("(?:[0-9]{1,9}:[0-5][0-9])?")), edit));
            editor = edit;
            break;
        }
        case K::DOCUMENT_PATH:
            // Document cells get through the editorsEnabled check above, so here they decide on
            // read-only themselves: without editing the cell can still be opened, but nothing can
            // be attached or removed.
            editor = new KQRFileLineEdit(parent, !editorsEnabled);
            break;
        case K::DOCUMENT_PATH_READONLY:
            editor = new KQRFileLineEdit(parent, true);
            break;
        case K::DFCY_CHOOSER:
            editor = createChooser(parent, table, index);
            break;
        case K::NO_EDITOR:
        case K::IMAGE_COUNT:
            // Returned before the cell property is set, so no editor opens for these kinds.
            return nullptr;
        default:
            editor = createTextKindEditor(parent, table, index, kind);
            break;
        }
    }
    // createTextKindEditor may return null, and then the plain base editor is used.
    if (!editor)
        editor = plainEditor();
    if (editor)
        editor->setProperty(CellProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

QWidget *KQRItemDelegate::createPicker(QWidget *parent, KQRSqlTableModel *table, int kind) const
{
    auto *combo = new CWkCompanyComboBox(parent);
    combo->setDocument(table->getDocument());
    combo->setKind(kind);
    // activated fires only on a user's choice, not on setCurrentIndex in setEditorData. The person
    // picker and the combined picker get their own slots; every other picker kind gets the company
    // slot.
    if (kind == K::PERSON_PICKER)
        connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                &CWkCompanyComboBox::slot_selectedPersonChanged);
    else if (kind == K::PERSON_OR_COMPANY_PICKER)
        connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                &CWkCompanyComboBox::slot_selectedEntryChanged);
    else
        connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                &CWkCompanyComboBox::slot_selectedCompanyChanged);
    connect(combo, &CWkCompanyComboBox::clear, combo, &QComboBox::clearEditText);
    combo->setFrame(false);
    combo->setFocusPolicy(Qt::StrongFocus);
    set_company_data(table->getDocument(), combo, kind);
    return combo;
}

void KQRItemDelegate::set_company_data(KQRDocument *document, CWkCompanyComboBox *combo, int kind) const
{
    // Item 0 is always "Neu..." with data -1, whether or not it is enabled; the entries follow it.
    combo->addItem(QIcon(), tr("Neu..."), -1);
    // Without the quick company dialog "Neu..." can do nothing.
    if (!CWkCompanyComboBox::companyDialog)
        if (auto *items = qobject_cast<QStandardItemModel *>(combo->model()))
            items->item(0)->setEnabled(false);
    if (!document)
        return;
    struct Source {
        KQRSqlTableModel *model;
        bool format1;
        int hiddenCategory;
    };
    QList<Source> sources;
    // The combined picker lists both models, the person picker only modelCompany1, and the company
    // pickers only modelCompany2. Only COMPANY_PICKER uses format 1; every other list uses format
    // 2.
    if (kind == K::PERSON_OR_COMPANY_PICKER)
        sources = {{document->modelCompany1(), false, -1}, {document->modelCompany2(), false, -2}};
    else if (kind == K::PERSON_PICKER)
        sources = {{document->modelCompany1(), false, -1}};
    else if (kind == K::COMPANY_PICKER)
        sources = {{document->modelCompany2(), true, -2}};
    else
        sources = {{document->modelCompany2(), false, -2}};
    for (const Source &source : qAsConst(sources)) {
        if (!source.model)
            continue;
        source.model->fetch_all();
        for (int row = 0; row < source.model->rowCount(); ++row) {
            // Copies kept for locked reports are never offered.
            if (source.model->data(row, QStringLiteral("category"), Qt::EditRole).toInt() ==
                source.hiddenCategory)
                continue;
            const QString text = source.format1
                                     ? CWkShared::getCompanyFormat1(source.model, row, QStringLiteral(" "))
                                     : CWkShared::getCompanyFormat2(source.model, row, QStringLiteral(" "));
            // Rows whose formatted text is empty are left out of the list.
            if (text.isEmpty())
                continue;
            // The row's id becomes the item data, which setEditorData compares with the cell's
            // value.
            combo->addItem(text, source.model->data(row, QStringLiteral("id"), Qt::EditRole));
        }
    }
}

KQRSqlTableModel *KQRItemDelegate::deficiencyModel(KQRDocument *document, KQRSqlTableModel *photoTable,
                                                   int photoRow)
{
    if (!document)
        return nullptr;
    // The photo window's entry id is tried first; only when it is not positive is the entry_id of
    // the photo table row used. Without a positive id there is no model.
    int entryId = DocumentHost::instance()->photoWindowEntryId(2);
    if (entryId <= 0 && photoTable)
        entryId = photoTable->data(photoRow, QStringLiteral("entry_id"), Qt::EditRole).toInt();
    return entryId > 0 ? document->modelEntryDfcy(entryId) : nullptr;
}

void KQRItemDelegate::addDeficiencies(KQRSqlTableModel *dfcy, KQRTextEditComboBox *chooser)
{
    if (!dfcy)
        return;
    dfcy->fetch_all();
    // Each non-empty description is offered with its id; empty ones are skipped.
    for (int row = 0; row < dfcy->rowCount(); ++row) {
        const QString text = dfcy->data(row, QStringLiteral("description"), Qt::EditRole).toString();
        if (!text.isEmpty())
            chooser->addItem(text, dfcy->data(row, QStringLiteral("id"), Qt::EditRole).toInt());
    }
}

void KQRItemDelegate::setDeficiencyData(KQRDocument *document, KQRTextEditComboBox *chooser) const
{
    // Without a table only the photo window's entry can give the deficiencies.
    addDeficiencies(deficiencyModel(document, nullptr, -1), chooser);
}

QWidget *KQRItemDelegate::createChooser(QWidget *parent, KQRSqlTableModel *table,
                                        const QModelIndex &index) const
{
    // The row is taken in source terms, since the table's data(row, field) addresses the table's
    // own rows and not the proxy's.
    const QModelIndex source = [&] {
        if (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
            return proxy->mapToSource(index);
        return index;
    }();
    // The chooser's help flag is set when the row's pos value is below 6.
    const bool help = table->data(source.row(), QStringLiteral("pos"), Qt::EditRole).toInt() < 6;
    auto *chooser = new KQRTextEditComboBox(parent, help);
    chooser->setFocusPolicy(Qt::StrongFocus);
    chooser->setDocument(table->getDocument());
    addDeficiencies(deficiencyModel(table->getDocument(), table, source.row()), chooser);
    // The report's deficiencies are offered as soon as the cell is edited.
    chooser->setListOnOpen(true);
    return chooser;
}

void KQRItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    KQRSqlTableModel *table = kqrModel(index.model());
    const int kind = editorType(index.column());
    if (!table || kind < 0) {
        fillPlainEditor(editor, index);
        return;
    }
    // Picker example: a value of 17 selects the item whose id is 17. A null value or an unknown id
    // gives index -1, which leaves the picker without a choice.
    const QVariant value = index.data(Qt::EditRole);
    if (isPickerKind(kind)) {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo)
            return;
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemData(i, Qt::UserRole) == value && !value.isNull())
                found = i;
        combo->setCurrentIndex(found);
        return;
    }
    switch (kind) {
    case K::BREAKS_MINUTES:
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // An invalid or null value leaves the spin box empty instead of showing 0.
            if (!value.isValid() || value.isNull())
                spin->clear();
            else
                spin->setValue(value.toInt());
            spin->setProperty(ShownText, spin->text());
        }
        return;
    case K::MATERIAL_QUANTITY:
    case K::READONLY_DECIMAL_EDITOR:
    case K::TIME_RECORDING_HOURS:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(numberText(value));
        return;
    case K::EQUIPMENT_OPERATING_TIME:
    case K::EQUIPMENT_DOWNTIME:
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            const int minutes = value.toInt();
            // A zero value leaves the field empty, so zero and a missing value look the same.
            // ShownText is set in both cases.
            if (minutes != 0)
                edit->setText(minutesText(minutes));
            edit->setProperty(ShownText, edit->text());
        }
        return;
    case K::DFCY_CHOOSER:
        if (auto *chooser = qobject_cast<KQRTextEditComboBox *>(editor))
            chooser->setCurrentId(value.toInt());
        return;
    case K::BOOL_EDITOR:
        // The default editor of a boolean cell is no check box; the base class fills it.
        fillPlainEditor(editor, index);
        return;
    default:
        break;
    }
    // A multi-line kind whose editor is no QTextEdit falls through to the text-kind filling.
    if (isMultiLineKind(kind)) {
        if (auto *text = qobject_cast<QTextEdit *>(editor)) {
            text->setPlainText(check_text(value.toString()));
            text->setProperty(ShownText, text->toPlainText());
            return;
        }
    }
    // false means setTextKindEditorData did not handle the editor, and the base class fills it.
    if (setTextKindEditorData(editor, value, kind))
        return;
    fillPlainEditor(editor, index);
}

// Fills through the base class, then records the editor's user property under ShownValue.
void KQRItemDelegate::fillPlainEditor(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    const QMetaProperty user = editor->metaObject()->userProperty();
    if (user.isValid())
        editor->setProperty(ShownValue, user.read(editor));
}

void KQRItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    KQRSqlTableModel *table = kqrModel(index.model());
    const int kind = editorType(index.column());
    if (!table || kind < 0 || !(isMultiLineKind(kind) || kind == K::DFCY_CHOOSER)) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    const QRect cell = option.rect;
    // Tall editors are four rows high, but at most 100 pixels: a 22-pixel row gives 88, a 30-pixel
    // row gives 100.
    const int h = qMin(4 * cell.height(), 100);
    // The chooser sits at the cell's top-left corner, and its list is twice as wide and high as
    // the editor.
    if (kind == K::DFCY_CHOOSER) {
        editor->move(cell.topLeft());
        editor->resize(cell.width(), h);
        if (auto *chooser = qobject_cast<KQRTextEditComboBox *>(editor)) {
            chooser->resizeEditor(cell.width(), h);
            chooser->resizeListView(2 * cell.width(), 2 * h);
        }
        return;
    }
    // Other multi-line editors are kept inside the view area. The height is at most the area's
    // height minus 2, the width ends at the right edge, and the editor moves up when it would
    // overflow. With area height 300, cell y 250 and height 88, y becomes 212.
    QWidget *area = editor->parentWidget();
    int width = cell.width();
    int height = h;
    if (area) {
        height = qMin(height, area->height() - 2);
        if (cell.x() + width > area->width())
            width = area->width() - cell.x();
    }
    int y = cell.y();
    if (area && y + height > area->height())
        y = area->height() - height;
    editor->setGeometry(cell.x(), y, width, height);
}

void KQRItemDelegate::reopenWhenClosed(QWidget *editor, const QModelIndex &index) const
{
    QAbstractItemView *v = view;
    // The reopenAfterClose guard makes this run once per editor, however often it is called.
    if (!v || reopenAfterClose == editor)
        return;
    // Not on a timer: the warning runs its own event loop while this editor is still open, and
    // the key that ended the edit may still open the next cell. The editor goes only after the
    // view has done all that; the view as context drops the call if it goes first.
    reopenAfterClose = editor;
    const QPersistentModelIndex cell(index);
    connect(
        editor, &QObject::destroyed, v, [v, cell] { reopen(v, cell); }, Qt::QueuedConnection);
}

void KQRItemDelegate::reopen(QAbstractItemView *view, const QPersistentModelIndex &cell)
{
    // Only while the duplicate is still pending on this cell.
    if (!view || !cell.isValid() || origDescription.isEmpty() || cell != reopenedCell)
        return;
    // An editor the closing click opened elsewhere gives way without writing anything.
    const QModelIndex current = view->currentIndex();
    if (QWidget *other = current.isValid() && current != cell ? view->indexWidget(current) : nullptr) {
        // Only an editor carrying the cell property, which createKindEditor sets, is closed, and
        // NoHint keeps the view from moving anywhere.
        if (other->property(CellProperty).isValid())
            emit view->itemDelegate(current)->closeEditor(other, NoHint);
    }
    // The cell is made current and scrolled into view before edit, so its editor opens where the
    // user can see it.
    view->setCurrentIndex(cell);
    view->scrollTo(cell);
    view->edit(cell);
}

bool KQRItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Returning false skips the base class, whose focus-out handling would close the editor while
    // its dialog or copy holds the focus.
    if (auto *file = qobject_cast<KQRFileLineEdit *>(object))
        if (file->fileDialogOpen())
            return false;
    if (editorKeepsOpen(object, event))
        return false;
    // A focus-out while the quick company dialog is open does not end the edit.
    if (auto *combo = qobject_cast<CWkCompanyComboBox *>(object))
        if (event->type() == QEvent::FocusOut && combo->companyDialogActive)
            return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return in a text edit goes to the widget and types a line break, rather than ending the
        // edit.
        if (object->inherits("QTextEdit") && key->key() == Qt::Key_Return)
            return false;
        const QPersistentModelIndex cell = object->property(CellProperty).value<QPersistentModelIndex>();
        // While a duplicate waits on this text edit, Tab is swallowed so the edit cannot move on.
        // Escape writes the original description back and clears the shared state, and the base
        // class below then closes the editor on it.
        if (!origDescription.isEmpty() && cell.isValid() && cell == reopenedCell &&
            object->inherits("QTextEdit")) {
            if (key->key() == Qt::Key_Tab)
                return true;
            if (key->key() == Qt::Key_Escape) {
                if (reopenedModel)
                    reopenedModel->setData(reopenedCell, origDescription, Qt::EditRole);
                clearReopenedDescription();
            }
        }
        // Qt 5 leaves Tab to a text edit, which would type it; here it moves on to the next cell.
        // The keypad's Enter ends the edit without typing a line break first.
        auto *widget = qobject_cast<QWidget *>(object);
        const int k = key->key();
        // The data is committed before the close, so the hint's next or previous cell opens after
        // the value is written. Keypad Enter closes with SubmitModelCache.
        if (widget && object->inherits("QTextEdit") &&
            (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Enter)) {
            emit commitData(widget);
            EndEditHint hint = k == Qt::Key_Tab       ? EditNextItem
                               : k == Qt::Key_Backtab ? EditPreviousItem
                                                      : SubmitModelCache;
            // A duplicate description opens again where it is, not in the next cell.
            if (reopenAfterClose == widget)
                hint = NoHint;
            emit closeEditor(widget, hint);
            return true;
        }
    }
    // All other events get the base class's handling, which includes closing the editor on Escape
    // and focus loss.
    return QStyledItemDelegate::eventFilter(object, event);
}
