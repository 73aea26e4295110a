#pragma once

#include <QString>
#include <QStringList>

// The completion lists as a whole: writing one list and the factory reset.
class CompleterEditor
{
public:
    // Writes one list of the current interface language; an empty field is "simple".
    static void writeEntry(int registerIndex, const QString &table, const QString &field,
                           const QStringList &values);
    // Writes the eleven factory lists, first removing every list of the language;
    // with onlyIfMissing only when the language has no lists at all.
    static void resetToDefaults(bool onlyIfMissing);
};
