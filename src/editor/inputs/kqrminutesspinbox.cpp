#include "editor/inputs/kqrminutesspinbox.h"

#include <QRegularExpression>

#include <limits>

KQRMinutesSpinBox::KQRMinutesSpinBox(QWidget *parent) : QSpinBox(parent)
{
}

QValidator::State KQRMinutesSpinBox::read(const QString &text, const QString &suffix, int *minutes)
{
    QString s = text;
    if (!suffix.isEmpty() && s.endsWith(suffix))
        s.chop(suffix.size());
    s = s.trimmed();
    // The unit typed once more before the one the field keeps.
    const QString unit = suffix.trimmed();
    if (!unit.isEmpty() && s.endsWith(unit))
        s = s.chopped(unit.size()).trimmed();
    if (s.isEmpty())
        return QValidator::Intermediate;
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,6}$"));
    static const QRegularExpression clock(QStringLiteral("^([0-9]{1,4}):([0-9]{0,2})$"));
    if (plain.match(s).hasMatch()) {
        *minutes = s.toInt();
        return QValidator::Acceptable;
    }
    // Anything else stays in the field as typed, so the cell refuses it openly instead of
    // dropping a character silently ("1h30" would become 130).
    const QRegularExpressionMatch m = clock.match(s);
    if (!m.hasMatch())
        return s.size() <= 20 ? QValidator::Intermediate : QValidator::Invalid;
    const QString mm = m.captured(2);
    if (mm.size() < 2 || mm.toInt() > 59)
        return QValidator::Intermediate;
    *minutes = m.captured(1).toInt() * 60 + mm.toInt();
    return QValidator::Acceptable;
}

QValidator::State KQRMinutesSpinBox::validate(QString &text, int &) const
{
    int minutes = 0;
    const QValidator::State state = read(text, suffix(), &minutes);
    if (state == QValidator::Acceptable && (minutes < minimum() || minutes > maximum()))
        return QValidator::Invalid;
    return state;
}

int KQRMinutesSpinBox::valueFromText(const QString &text) const
{
    int minutes = 0;
    if (read(text, suffix(), &minutes) != QValidator::Acceptable)
        return value();
    return minutes;
}

void KQRMinutesSpinBox::fixup(QString &) const
{
    // An unfinished entry is left as it is, so the cell can refuse it instead of guessing.
}
