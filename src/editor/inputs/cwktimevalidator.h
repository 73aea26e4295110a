#pragma once

#include <QValidator>

// Accepts "h", "h:" and "h:m" with hour below 24 and minute below 60.
class CWkTimeValidator : public QValidator
{
    Q_OBJECT

public:
    explicit CWkTimeValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    static bool are_only_digits(const QString &text);
    // Splits at the first ':'; minutes is null when there is no ':'.
    static void split(const QString &text, QString *hours, QString *minutes);
};
