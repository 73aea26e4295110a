#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

// Reads one completion list's values the way every reader does: by "values/size".
inline QStringList storedValues(const QString &listGroup)
{
    QSettings settings;
    settings.beginGroup(listGroup);
    QStringList values;
    const int size = settings.beginReadArray(QStringLiteral("values"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        values << settings.value(QStringLiteral("centry")).toString();
    }
    settings.endArray();
    return values;
}

// Every list ("table/field") stored for a language group.
inline QStringList storedLists(const QString &languageGroup)
{
    QSettings settings;
    settings.beginGroup(languageGroup);
    QStringList lists;
    for (const QString &table : settings.childGroups()) {
        settings.beginGroup(table);
        for (const QString &field : settings.childGroups())
            lists << table + QLatin1Char('/') + field;
        settings.endGroup();
    }
    return lists;
}
