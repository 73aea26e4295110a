/*
 * Keeps a set of widgets in step with one row of a table model. Each mapped column has a widget
 * and a property name. populate copies model values into those properties and remembers what each
 * widget then reads back, and commit writes back only values that differ from both that reading
 * and the model. The stored row is checked against the model on each read and falls back to -1,
 * and then the widgets are filled with empty values of their property types. Moves between rows
 * wrap around, an event filter on each mapped widget commits on focus loss under AutoSubmit, and
 * model dataChanged signals refill just the changed columns of the shown row.
 */
#include "editor/report/kqrdatawidgetmapper.h"

#include "document/kqrsqltablemodel.h"

#include <QFocusEvent>
#include <QMetaProperty>

KQRDataWidgetMapper::KQRDataWidgetMapper(QObject *parent) : QObject(parent)
{
}

// Mappings are column numbers of the old model, so they are dropped along with it; the dataChanged
// connection moves to the new model, which may be null.
void KQRDataWidgetMapper::setModel(KQRSqlTableModel *model)
{
    if (m_model) {
        disconnect(m_model, &QAbstractItemModel::dataChanged, this,
                   &KQRDataWidgetMapper::slot_model_dataChanged);
        clearMapping();
    }
    m_model = model;
    if (m_model)
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                &KQRDataWidgetMapper::slot_model_dataChanged);
}

// A second mapping of the same column replaces the widget and property in both maps. Its
// remembered reading is forgotten, so until the next populate, commit compares only against the
// model.
void KQRDataWidgetMapper::addMapping(QWidget *widget, int column, const QByteArray &propertyName)
{
    m_widgets.insert(column, widget);
    m_properties.insert(column, propertyName);
    m_shown.remove(column);
    if (widget)
        widget->installEventFilter(this);
}

void KQRDataWidgetMapper::addMapping(QWidget *widget, const QString &fieldName,
                                     const QByteArray &propertyName)
{
    if (m_model)
        addMapping(widget, m_model->fieldIndex(fieldName), propertyName);
}

void KQRDataWidgetMapper::removeFilters()
{
    for (const QPointer<QWidget> &widget : qAsConst(m_widgets)) {
        if (widget)
            widget->removeEventFilter(this);
    }
}

void KQRDataWidgetMapper::clearMapping()
{
    removeFilters();
    m_widgets.clear();
    m_properties.clear();
    m_shown.clear();
}

void KQRDataWidgetMapper::rememberShown(int column)
{
    const QPointer<QWidget> widget = m_widgets.value(column);
    if (widget)
        m_shown.insert(column, widget->property(m_properties.value(column).constData()));
}

// Fetches every row first, so toLast and the wrapping moves see the whole table, not only the rows
// fetched so far.
int KQRDataWidgetMapper::rowCount()
{
    if (!m_model)
        return 0;
    m_model->fetch_all();
    return m_model->rowCount();
}

bool KQRDataWidgetMapper::isValidRow(int row)
{
    return m_model && m_model->hasRow(row);
}

// A row that is gone from the model resets the stored row to -1 here, so callers then see no
// current row.
int KQRDataWidgetMapper::currentRow()
{
    if (!isValidRow(m_row))
        m_row = -1;
    return m_row;
}

// A widget that still reads what populate left in it is skipped. A differing value is written only
// if it also differs from the model's EditRole value. The result tells only whether the row
// exists.
bool KQRDataWidgetMapper::commit(int row)
{
    if (!isValidRow(row))
        return false;
    for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it) {
        if (!it.value())
            continue;
        const QVariant value = it.value()->property(m_properties.value(it.key()).constData());
        const auto shown = m_shown.constFind(it.key());
        if (shown != m_shown.constEnd() && *shown == value)
            continue;
        const QModelIndex index = m_model->index(row, it.key());
        if (value != m_model->data(index, Qt::EditRole))
            m_model->setData(index, value, Qt::EditRole);
    }
    return true;
}

// fromColumn and toColumn bound the columns that are filled, with -1 meaning no bound on that
// side; each widget's reading is remembered right after it is set.
bool KQRDataWidgetMapper::populate(int row, int fromColumn, int toColumn)
{
    if (!isValidRow(row))
        return false;
    for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it) {
        const int column = it.key();
        if (!it.value() || (fromColumn != -1 && column < fromColumn) || (toColumn != -1 && column > toColumn))
            continue;
        it.value()->setProperty(m_properties.value(column).constData(),
                                m_model->data(m_model->index(row, column), Qt::EditRole));
        rememberShown(column);
    }
    return true;
}

void KQRDataWidgetMapper::populateEmpty()
{
    for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it) {
        if (!it.value())
            continue;
        // The type comes from the property's declaration: reading a date field that is
        // empty would warn the user.
        const QByteArray &name = m_properties[it.key()];
        const QMetaObject *meta = it.value()->metaObject();
        const int index = meta->indexOfProperty(name.constData());
        if (index >= 0)
            it.value()->setProperty(name.constData(), QVariant(meta->property(index).type()));
        rememberShown(it.key());
    }
}

bool KQRDataWidgetMapper::setCurrentRow(int row)
{
    if (isValidRow(row)) {
        m_row = row;
        populate(row, -1, -1);
        emit currentRowChanged(row);
        return true;
    }
    m_row = -1;
    populateEmpty();
    return false;
}

bool KQRDataWidgetMapper::toFirst()
{
    return setCurrentRow(0);
}

bool KQRDataWidgetMapper::toLast()
{
    return setCurrentRow(rowCount() - 1);
}

bool KQRDataWidgetMapper::toNext()
{
    const int row = currentRow();
    // Wraps: with five rows, row 4 goes to 0. With no current row (-1) it goes to row 0, and an
    // empty model ends in populateEmpty.
    return setCurrentRow(row + 1 == rowCount() ? 0 : row + 1);
}

bool KQRDataWidgetMapper::toPrevious()
{
    const int row = currentRow();
    // Row 0 or no row goes to the last row, which is 4 with five rows.
    return setCurrentRow(row <= 0 ? rowCount() - 1 : row - 1);
}

bool KQRDataWidgetMapper::submit()
{
    if (currentRow() >= 0)
        return commit(m_row);
    populateEmpty();
    return false;
}

bool KQRDataWidgetMapper::revert()
{
    if (currentRow() >= 0)
        return populate(m_row, -1, -1);
    populateEmpty();
    return false;
}

// Only a mapped widget losing the focus under AutoSubmit commits; the event is always passed on.
// With no current row, commit(-1) does nothing.
bool KQRDataWidgetMapper::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && m_policy == AutoSubmit &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && object->isWidgetType()) {
        for (const QPointer<QWidget> &widget : qAsConst(m_widgets)) {
            if (widget == object) {
                commit(currentRow());
                break;
            }
        }
    }
    return QObject::eventFilter(object, event);
}

// Refills only when the change covers the shown row, and only within the changed column range.
void KQRDataWidgetMapper::slot_model_dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int row = currentRow();
    if (row < 0 || row < topLeft.row() || row > bottomRight.row())
        return;
    populate(row, topLeft.column(), bottomRight.column());
}
