/*
 * Gives Qt's accessibility layer an interface for every QComboBox through a factory that install
 * registers. Name and value come from the line edit of an editable list, else from currentText.
 * The children are the popup view and, when the list is editable, the line edit, and both actions
 * toggle the popup. A list that takes no typing also answers as a read-only text, with character
 * boxes measured by the widget's font inside the edit field its style reports.
 */
#include "app/accessiblecombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace
{
// Returning null for any object that is not a QComboBox lets Qt build that object's interface some
// other way.
QAccessibleInterface *comboFactory(const QString &, QObject *object)
{
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return new AccessibleComboBox(combo);
    return nullptr;
}
} // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
{
    // A reader showing the text (a braille line) hears of each new entry as of a replaced text;
    // an editable list's line edit tells of its own changes.
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [combo, shown = combo->currentText()](const QString &now) mutable {
                         // shown starts as the text at construction and then follows each change,
                         // so before always holds the previous entry.
                         const QString before = shown;
                         shown = now;
                         if (combo->isEditable() || before == now)
                             return;
                         // The event reports the whole old text, from offset 0, as replaced by the
                         // new one.
                         QAccessibleTextUpdateEvent event(combo, 0, before, now);
                         QAccessible::updateAccessibility(&event);
                     });
}

void AccessibleComboBox::install()
{
    // A second call would register the same factory again.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(comboFactory);
}

QComboBox *AccessibleComboBox::comboBox() const
{
    // The widget is always the QComboBox passed to the constructor, so the downcast holds.
    return static_cast<QComboBox *>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    QComboBox *combo = comboBox();
    const QString value =
        combo->isEditable() && combo->lineEdit() ? combo->lineEdit()->text() : combo->currentText();
    switch (t) {
    case QAccessible::Name: {
        // The accessible name, else the label whose buddy the list is; a list without either
        // keeps the value, which is better than silence.
        const QString name = QAccessibleWidget::text(QAccessible::Name);
        return name.isEmpty() ? value : name;
    }
    case QAccessible::Value:
        return value;
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // A list without a view counts as collapsed.
    s.expanded = comboBox()->view() && comboBox()->view()->isVisible();
    s.editable = comboBox()->isEditable();
    return s;
}

int AccessibleComboBox::childCount() const
{
    return comboBox()->isEditable() && comboBox()->lineEdit() ? 2 : 1;
}

QAccessibleInterface *AccessibleComboBox::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(comboBox()->view());
    // Index 1 checks only isEditable, while childCount also requires a line edit to exist.
    if (index == 1 && comboBox()->isEditable())
        return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
    return nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == comboBox()->view())
        return 0;
    if (comboBox()->isEditable() && child->object() == comboBox()->lineEdit())
        return 1;
    return -1;
}

QStringList AccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void AccessibleComboBox::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    // Either action name opens a closed popup and closes an open one.
    if (comboBox()->view()->isVisible())
        comboBox()->hidePopup();
    else
        comboBox()->showPopup();
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString &) const
{
    return {};
}

void *AccessibleComboBox::interface_cast(QAccessible::InterfaceType t)
{
    // Editable lists get no text interface of their own: their line edit child supplies it.
    if (t == QAccessible::TextInterface && !comboBox()->isEditable())
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

// No selection, and a caret fixed at 0, since the text cannot be edited.
void AccessibleComboBox::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int AccessibleComboBox::selectionCount() const
{
    return 0;
}

void AccessibleComboBox::addSelection(int, int)
{
}

void AccessibleComboBox::removeSelection(int)
{
}

void AccessibleComboBox::setSelection(int, int, int)
{
}

int AccessibleComboBox::cursorPosition() const
{
    return 0;
}

void AccessibleComboBox::setCursorPosition(int)
{
}

QString AccessibleComboBox::text(int startOffset, int endOffset) const
{
    const QString shown = comboBox()->currentText();
    // For "Beton", text(2, -1) sets the end to 5 and returns "ton"; text(7, 3) clamps the start to
    // 3 and returns an empty string.
    if (endOffset < 0 || endOffset > shown.size())
        endOffset = shown.size();
    startOffset = qBound(0, startOffset, endOffset);
    return shown.mid(startOffset, endOffset - startOffset);
}

int AccessibleComboBox::characterCount() const
{
    return comboBox()->currentText().size();
}

QRect AccessibleComboBox::entryRect() const
{
    QComboBox *combo = comboBox();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // Measured as a non-editable list, matching the case where this text interface is offered.
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
}

QRect AccessibleComboBox::characterRect(int offset) const
{
    const QString shown = comboBox()->currentText();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics = comboBox()->fontMetrics();
    const QRect field = entryRect();
    // The box starts after the advance of the preceding characters, is as wide as this character's
    // advance and as tall as the field; it is then mapped to screen coordinates.
    const int left = field.left() + metrics.horizontalAdvance(shown.left(offset));
    const QRect character(left, field.top(), metrics.horizontalAdvance(shown.at(offset)), field.height());
    return QRect(comboBox()->mapToGlobal(character.topLeft()), character.size());
}

int AccessibleComboBox::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = comboBox()->mapFromGlobal(point);
    const QRect field = entryRect();
    if (!field.contains(local))
        return -1;
    // The character whose box, as characterRect gives it, ends right of the point.
    const QString shown = comboBox()->currentText();
    const QFontMetrics metrics = comboBox()->fontMetrics();
    const int x = local.x() - field.left();
    // For each offset, the right edge is the advance of the characters before it plus its own
    // advance; a point past the last character gives -1.
    for (int offset = 0; offset < shown.size(); ++offset) {
        if (x < metrics.horizontalAdvance(shown.left(offset)) + metrics.horizontalAdvance(shown.at(offset)))
            return offset;
    }
    return -1;
}

void AccessibleComboBox::scrollToSubstring(int, int)
{
    // The entry is shown as a whole or not at all.
}

QString AccessibleComboBox::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
