#pragma once

#include <QSpinBox>

// Minutes typed as minutes ("45") or as hours and minutes ("1:00", "0:30"); the unit stays
// " min". A text it cannot read ("1:", "1h30") stays as typed and is no acceptable input, so
// whoever takes the value can refuse it.
class KQRMinutesSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit KQRMinutesSpinBox(QWidget *parent = nullptr);

    // The minutes a text stands for, with or without the unit; the state says whether it is
    // complete, could still become so, or never can.
    static QValidator::State read(const QString &text, const QString &suffix, int *minutes);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    void fixup(QString &text) const override;
};
