// The editors of text, time and date cells.
#include "document/kqrsqltablemodel.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/kqrtimeedit.h"
#include "text/kqrcompleter.h"
#include "text/kqrcompleterlineedit.h"
#include "text/kqrcompletertextedit.h"
#include "text/kqrspellcheckercompletertextedit.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTextEdit>

namespace
{
using K = KQREditorKinds;

bool isLineKind(int kind)
{
    switch (kind) {
    case K::TIME_RECORDING_PERSON_TYPE:
    case K::CONSTRUCTIONMATERIAL_PROCESS:
    case K::CONSTRUCTIONMATERIAL_NOTE:
    case K::CONSTRUCTIONMATERIAL_CONDITIONS:
    case K::CONSTRUCTIONMATERIAL_WORKFLOW:
    case K::DELIVERY_NUMBER:
    case K::DELIVERY_INDEX:
    case K::DELIVERY_COMMENT:
    case K::LINE_EDITOR:
    case K::PHOTO_COMMENT:
    case K::CONSTRUCTIONMEASURE_LOCATION:
    case K::CONSTRUCTIONMEASURE_KKS:
    case K::CONSTRUCTIONMATERIAL_UNIT:
    case K::EQUIPMENT_TEXT:
        return true;
    default:
        return false;
    }
}

bool isTimeKind(int kind)
{
    return kind == K::TIME_EDITOR || kind == K::TIME2_EDITOR || kind == K::TIME_RECORDING_TIME ||
           kind == K::EQUIPMENT_ENTRY_TIME || kind == K::EQUIPMENT_EXIT_TIME;
}

bool isDateKind(int kind)
{
    return kind == K::DATE_EDITOR || kind == K::PROGRESS_DATE;
}

QVariant timeValue(const QTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}
} // namespace

// Gathers the model's object name and table type, the column's header text and the column number;
// both completing editors pass these to their KQRCompleter.
KQRItemDelegate::CompleterData KQRItemDelegate::completerData(KQRSqlTableModel *model, int column) const
{
    CompleterData data;
    data.tableTitle = model->objectName();
    data.tableId = int(model->getTableType());
    data.fieldTitle = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    data.columnId = column;
    return data;
}

QWidget *KQRItemDelegate::createEditorLine(const CompleterData &data, QWidget *parent) const
{
    auto *edit = new KQRCompleterLineEdit(parent);
    // The workforce's fields share the time recording's lists.
    const int registerIndex =
        data.tableTitle == KQRSqlTableModel::resolveTableName(KQRSqlTableModel::ENTRY_WORKFORCE)
            ? 1
            : register_index;
    // The same register index and data go to the editor and to its own completer, so both refer to
    // one list.
    edit->setCompleterData(registerIndex, data.tableTitle, data.tableId, data.fieldTitle, data.columnId);
    edit->setOwnCompleter(
        new KQRCompleter(registerIndex, data.tableTitle, data.tableId, data.fieldTitle, data.columnId, edit));
    return edit;
}

QWidget *KQRItemDelegate::createSpellCheckEditorText(const CompleterData &data, const QModelIndex &index,
                                                     QWidget *parent) const
{
    auto *edit = new KQRSpellCheckerCompleterTextEdit(parent);
    edit->modelIndex = index;
    // Only a deficiency description editor is given its table and field name; other multi-line
    // kinds leave them unset.
    if (editorType(index.column()) == K::DFCY_DESCRIPTION) {
        if (KQRSqlTableModel *model = kqrModel(index.model())) {
            edit->tableName = model->tableName();
            edit->fieldName = model->fieldName(index.column());
        }
    }
    edit->setCompleter(new KQRCompleter(register_index, data.tableTitle, data.tableId, data.fieldTitle,
                                        data.columnId, edit));
    // Lets the new editor underline again whenever the main window asks every spell-checking field
    // to.
    connectRehighlight(edit);
    return edit;
}

void KQRItemDelegate::connectRehighlight(QObject *edit)
{
    // Only windows that exist at this call are found; if several carry the signal, each is
    // connected. The string-based connect works without knowing the window's type.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->metaObject()->indexOfSignal("rehighlightAllSpellCheckerWidgets()") >= 0)
            connect(window, SIGNAL(rehighlightAllSpellCheckerWidgets()), edit, SLOT(slot_rehighlight()));
}

void KQRItemDelegate::addDefaultCompleter(QWidget *editor, KQRSqlTableModel *model, int column) const
{
    // Only line edits get a completer; any other editor is returned unchanged. It uses the table
    // and field names, whereas completerData uses the object name and header text.
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    edit->setCompleter(new KQRCompleter(register_index, model->tableName(), int(model->getTableType()),
                                        model->fieldName(column), column, edit));
}

QWidget *KQRItemDelegate::createTextKindEditor(QWidget *parent, KQRSqlTableModel *model,
                                               const QModelIndex &index, int kind) const
{
    // Time and date editors get no completer. A null result means the kind has no editor of its
    // own here.
    if (isTimeKind(kind) || isDateKind(kind)) {
        QLineEdit *edit = isTimeKind(kind) ? static_cast<QLineEdit *>(new KQRTimeEdit(parent))
                                           : static_cast<QLineEdit *>(new KQRDateEdit(parent));
        edit->setFrame(false);
        edit->setFocusPolicy(Qt::StrongFocus);
        return edit;
    }
    if (isMultiLineKind(kind))
        return createSpellCheckEditorText(completerData(model, index.column()), index, parent);
    if (isLineKind(kind))
        return createEditorLine(completerData(model, index.column()), parent);
    return nullptr;
}

bool KQRItemDelegate::setTextKindEditorData(QWidget *editor, const QVariant &value, int kind) const
{
    if (auto *time = qobject_cast<KQRTimeEdit *>(editor); time && isTimeKind(kind)) {
        time->setTime(value.toTime());
        time->setModified(false);
        // Recording the text exactly as shown lets setTextKindModelData tell an untouched editor
        // apart. For example, a stored 08:15:30 reads back without its seconds, so writing it
        // unchanged would lose 30 seconds.
        time->setProperty(ShownText, time->text());
        return true;
    }
    if (auto *date = qobject_cast<KQRDateEdit *>(editor); date && isDateKind(kind)) {
        date->setDate(value.toDate());
        date->setModified(false);
        date->setProperty(ShownText, date->text());
        return true;
    }
    // Multi-line kinds also return false here, so this method leaves their editors unfilled.
    if (!isLineKind(kind))
        return false;
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return false;
    // A line edit gets no ShownText and is always written back.
    edit->setText(value.toString());
    return true;
}

bool KQRItemDelegate::setTextKindModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index, KQRSqlTableModel *table, int kind) const
{
    if (auto *time = qobject_cast<KQRTimeEdit *>(editor); time && isTimeKind(kind)) {
        // The field shows a time only in part (seconds; midnight as empty) or not at all (24:00,
        // a time as text): left so, it is no time the user gave, and writing it back would lose
        // the stored one, and with it a shift's hours or an equipment's operating time.
        if (!time->isModified() && time->text() == time->property(ShownText).toString())
            return true;
        // The old value is taken before setData so the signal below can compare it with the new
        // one.
        const QTime old = index.data(Qt::EditRole).toTime();
        if (kind == K::EQUIPMENT_ENTRY_TIME || kind == K::EQUIPMENT_EXIT_TIME) {
            writeEquipmentTime(time->time2(), model, index, table, kind);
        } else if (kind == K::TIME_RECORDING_TIME) {
            const QTime now = time->time2();
            model->setData(index, timeValue(now), Qt::EditRole);
            // Clearing a cell that was already empty emits nothing. The second argument is true
            // when the time was cleared. The const_cast is needed because emitting is not const.
            if (old.isValid() || now.isValid())
                emit const_cast<KQRItemDelegate *>(this)->timeRecordingTimeChangedByUser(index,
                                                                                         !now.isValid());
        } else {
            // An emptied plain time edit gives 00:00:10, which the cell shows empty.
            model->setData(index, kind == K::TIME_EDITOR ? QVariant(time->time()) : timeValue(time->time2()),
                           Qt::EditRole);
        }
        return true;
    }
    if (auto *date = qobject_cast<KQRDateEdit *>(editor); date && isDateKind(kind)) {
        // An empty or unreadable date shows today: left so, it is no date the user gave.
        if (!date->isModified() && date->text() == date->property(ShownText).toString())
            return true;
        // DATE_EDITOR stores date() as it is; PROGRESS_DATE uses date2(). Either way, an invalid
        // date is stored as null.
        const QDate value = kind == K::DATE_EDITOR ? date->date() : date->date2();
        model->setData(index, value.isValid() ? QVariant(value) : QVariant(), Qt::EditRole);
        return true;
    }
    if (isMultiLineKind(kind)) {
        auto *text = qobject_cast<QTextEdit *>(editor);
        if (!text)
            return false;
        // An editor with no ShownText recorded is always written.
        const QVariant shown = text->property(ShownText);
        if (shown.isValid() && shown.toString() == text->toPlainText())
            return true;
        // Blank runs collapse, so "a   b" is stored as "a b". An emptied editor stores " ", and
        // the completer learns that checked text.
        const QString written = check_text(text->toPlainText());
        model->setData(index, written, Qt::EditRole);
        learnText(editor, written);
        return true;
    }
    if (isLineKind(kind)) {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return false;
        // Line edits are written without check_text and without an unchanged-text test.
        model->setData(index, edit->text(), Qt::EditRole);
        learnText(editor, edit->text());
        return true;
    }
    return false;
}

void KQRItemDelegate::learnText(QWidget *editor, const QString &text) const
{
    // A text edit returns here whether or not it has a completer, so the line-edit path never runs
    // for it.
    if (auto *edit = qobject_cast<KQRCompleterTextEdit *>(editor)) {
        if (edit->completer())
            edit->completer()->appendEntry(text);
        return;
    }
    // Completing line edits learn by themselves; a plain line edit's completer learns here.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && !qobject_cast<KQRCompleterLineEdit *>(editor))
        if (auto *completer = qobject_cast<KQRCompleter *>(line->completer()))
            completer->appendEntry(text);
}

bool KQRItemDelegate::editorKeepsOpen(QObject *object, QEvent *event)
{
    // A time edit holds against every event while its picker is active. A date edit holds only
    // against focus loss while its calendar is active and returns false for any other event.
    if (auto *time = qobject_cast<KQRTimeEdit *>(object))
        return time->timePickerActive;
    if (auto *date = qobject_cast<KQRDateEdit *>(object))
        return event->type() == QEvent::FocusOut && date->calendarActive;
    return false;
}
