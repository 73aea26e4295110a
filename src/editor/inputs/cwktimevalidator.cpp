/*
 * Checks a time-of-day field keystroke by keystroke. An empty text, an hour alone, or an hour with
 * a colon passes. An hour of 24 or more, a minute of 60 or more, or more than two digits in either
 * part is refused. The time edit also uses split when it turns the text into a QTime.
 */
#include "editor/inputs/cwktimevalidator.h"

namespace
{
// Two digits at most: longer digit strings overflowed and read as midnight.
const int MaxDigits = 2;
} // namespace

CWkTimeValidator::CWkTimeValidator(QObject *parent) : QValidator(parent)
{
}

bool CWkTimeValidator::are_only_digits(const QString &text)
{
    // Only ASCII digits count, so signs, spaces and digits of other scripts that toInt might read
    // are refused.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void CWkTimeValidator::split(const QString &text, QString *hours, QString *minutes)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *hours = text;
        *minutes = QString();
        return;
    }
    *hours = text.left(colon);
    *minutes = text.mid(colon + 1);
    // "7:" leaves an empty but non-null minute, which validate accepts as an unfinished entry.
    if (minutes->isNull())
        *minutes = QLatin1String("");
}

QValidator::State CWkTimeValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Acceptable;
    QString hours, minutes;
    split(input, &hours, &minutes);
    if (hours.isEmpty() || hours.size() > MaxDigits || !are_only_digits(hours) || hours.toInt() >= 24)
        return Invalid;
    if (minutes.isEmpty())
        return Acceptable;
    if (minutes.size() > MaxDigits || !are_only_digits(minutes) || minutes.toInt() >= 60)
        return Invalid;
    return Acceptable;
}
