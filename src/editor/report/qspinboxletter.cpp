/*
 * Maps a spin box value to one character and back, offset by 96; empty text and zero match.
 */
#include "editor/report/qspinboxletter.h"

int QSpinBoxLetter::valueFromText(const QString &text) const
{
    if (text.isEmpty() || text.at(0) == QChar(0))
        return 0;
    return int(uchar(text.at(0).toLatin1())) - 96;
}

QString QSpinBoxLetter::textFromValue(int value) const
{
    return value == 0 ? QString() : QString(QChar(value + 96));
}
