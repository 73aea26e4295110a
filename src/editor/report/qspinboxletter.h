#pragma once

#include <QSpinBox>

// A spin box that shows its value as a letter: 0 none, 1 to 26 "a" to "z".
class QSpinBoxLetter : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

protected:
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
