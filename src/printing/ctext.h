#pragma once

#include <QFont>
#include <QString>

// One printable text; drawn in its own font when hasFont is set, else in its section's.
class CText
{
public:
    CText() = default;
    CText(const QString &text) : text(text) {}
    CText(const QString &text, const QFont &font) : text(text), font(font), hasFont(true) {}

    QString text;
    QFont font;
    bool hasFont = false;
};
