/*
 * Splits stored report-number texts into their leading digits, the letter after them and their
 * numeric value. cut and letter both build on digits. value caps its result at INT_MAX.
 */
#include "document/records/entrynumber.h"

#include <QCoreApplication>

#include <climits>

QString EntryNumber::draftSuffix()
{
    return QCoreApplication::translate("KQRDocument", " (Entwurf)");
}

int EntryNumber::digits(const QString &text)
{
    int count = 0;
    while (count < text.size() && text.at(count).isDigit())
        ++count;
    // For example, "012a" gives 3, while "" and "a1" give -1.
    return count == 0 ? -1 : count;
}

QString EntryNumber::cut(const QString &text)
{
    const int d = digits(text);
    if (d < 0)
        return QString();
    // If at most one character follows the digits, the text is already the number and letter.
    // "012a (Entwurf)" gives "012a", and "012 (Entwurf)" gives "012" because a space follows the
    // digits.
    if (text.size() <= d + 1)
        return text;
    return text.at(d).isSpace() ? text.left(d) : text.left(d + 1);
}

QChar EntryNumber::letter(const QString &text)
{
    const QString number = cut(text);
    const int d = digits(number);
    if (d < 0 || number.size() <= d)
        return QChar();
    return number.at(d);
}

int EntryNumber::value(const QString &text)
{
    const int d = digits(text);
    qint64 result = 0;
    for (int i = 0; i < d; ++i) {
        result = result * 10 + text.at(i).digitValue();
        // result is at most INT_MAX before each step, so result * 10 + 9 always fits in qint64 and
        // cannot overflow.
        if (result > INT_MAX)
            return INT_MAX;
    }
    return int(result);
}

QString EntryNumber::padded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}
