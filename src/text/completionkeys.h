#pragma once

#include <QString>

// Characters that end a word while typing: after one of them the popup closes.
inline const QString &endOfWordCharacters()
{
    static const QString eow = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");
    return eow;
}
