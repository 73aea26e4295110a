#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What a screen reader reads for a drop-down list: named by its label (its accessible name
// or the label whose buddy it is) and valued by the entry shown. Qt's own interface names a
// drop-down by its value on Linux, so the field's label never reaches the reader.
class AccessibleComboBox : public QAccessibleWidget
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

private:
    QComboBox *comboBox() const;
};
