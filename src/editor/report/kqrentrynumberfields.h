#pragma once

#include <QString>

class QSpinBox;
class QSpinBoxLetter;

// The number and letter fields the two number dialogs share. Range and padding follow the
// digit count of the open document's first report.
class KQREntryNumberFields
{
public:
    // Leading digits of the first report's number; -1 without a report or digits, 3 without a document.
    static int digitCount();

    void setEntryNumber(const QString &number);
    QString getEntryNumber() const;
    void setEntryLetter(char letter);
    char getEntryLetter() const;

protected:
    void setFields(QSpinBox *number, QSpinBoxLetter *letter);

private:
    QSpinBox *spinNumber = nullptr;
    QSpinBoxLetter *spinLetter = nullptr;
    int digits = 3;
};
