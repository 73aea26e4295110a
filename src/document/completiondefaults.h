#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QVector>

// The factory completion lists: seeded for a language that has none yet, written again
// by a reset, and partly by a new document when the settings lack them.
class CompletionDefaults
{
    // Translated with the completion list editor's texts.
    Q_DECLARE_TR_FUNCTIONS(CompleterEditor)

public:
    struct List {
        int regIdx;
        QString tableTitle;
        QString fieldTitle; // empty: "simple"
        QStringList values; // newest first
    };

    // The eleven lists, in their order, translated into the interface language.
    static QVector<List> factoryLists();

    // Writes all eleven lists after removing the language group; with onlyIfMissing
    // only when the language has no group yet.
    static void resetToDefaults(bool onlyIfMissing);

    // For a new document: seeds a language without lists, then writes each of the
    // lists a document needs whose field group is missing.
    static void writeMissing();
};
