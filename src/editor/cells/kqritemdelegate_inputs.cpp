// The editors of text, time and date cells.
#include "document/kqrsqltablemodel.h"
#include "editor/cells/kqritemdelegate.h"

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
} // namespace

QWidget *KQRItemDelegate::createTextKindEditor(QWidget *parent, KQRSqlTableModel *, const QModelIndex &,
                                               int kind) const
{
    if (isMultiLineKind(kind))
        return new QTextEdit(parent);
    if (isLineKind(kind))
        return new QLineEdit(parent);
    return nullptr;
}

bool KQRItemDelegate::setTextKindEditorData(QWidget *editor, const QVariant &value, int kind) const
{
    if (!isLineKind(kind))
        return false;
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return false;
    edit->setText(value.toString());
    return true;
}

bool KQRItemDelegate::setTextKindModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index, KQRSqlTableModel *, int kind) const
{
    if (isMultiLineKind(kind)) {
        auto *text = qobject_cast<QTextEdit *>(editor);
        if (!text)
            return false;
        const QString written = check_text(text->toPlainText());
        model->setData(index, written, Qt::EditRole);
        learnText(editor, written);
        return true;
    }
    if (isLineKind(kind)) {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return false;
        model->setData(index, edit->text(), Qt::EditRole);
        learnText(editor, edit->text());
        return true;
    }
    return false;
}

void KQRItemDelegate::learnText(QWidget *, const QString &) const
{
}

bool KQRItemDelegate::editorKeepsOpen(QObject *, QEvent *)
{
    return false;
}
