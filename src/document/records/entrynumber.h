#pragma once

#include <QChar>
#include <QString>

// Report numbers as stored in entry.number: zero-padded digits, an optional letter for an
// inserted report and the draft suffix while the report is not locked ("012a (Entwurf)").
class EntryNumber
{
public:
    // The highest number a report can get.
    static constexpr int MaxNumber = 99999;
    // The narrowest number width.
    static constexpr int MinWidth = 3;

    // " (Entwurf)", translated.
    static QString draftSuffix();

    // Count of leading decimal digits; -1 when the text is empty or does not begin with one.
    static int digits(const QString &text);
    // The digits and the letter, without the draft suffix; empty when there are no digits.
    static QString cut(const QString &text);
    // The character right after the digits of cut(text), or the null character.
    static QChar letter(const QString &text);
    // Value of the leading digits; 0 when there are none.
    static int value(const QString &text);
    // number in decimal, zero-padded to width digits.
    static QString padded(int number, int width);
};
