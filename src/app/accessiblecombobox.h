#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What a screen reader reads for a drop-down list: named by its label (its accessible name
// or the label whose buddy it is) and valued by the entry shown. A list that takes no typing
// offers that entry as its text too: Qt's bridge to the Linux accessibility bus passes neither
// a drop-down's value nor a selection, and Orca reads the entry from the text.
class AccessibleComboBox : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleComboBox(QComboBox *combo);

    // Puts the interface in place for every drop-down list of the program.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // The shown entry as a text that can be read, not changed.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QComboBox *comboBox() const;
    // Where the shown entry is drawn, in the drop-down's own coordinates.
    QRect entryRect() const;
};
