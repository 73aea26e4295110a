#pragma once

#include <QCoreApplication>

// The completion lists a new document brings along when the settings lack them.
class CompletionDefaults
{
    // The list titles are translated with the document's texts.
    Q_DECLARE_TR_FUNCTIONS(KQRDocument)

public:
    // Register indexes of the report editor pages the lists belong to.
    static constexpr int DeficiencyRegister = 2;
    static constexpr int MaterialRegister = 5;

    // Writes each default list whose field group is missing; existing lists stay untouched.
    static void writeMissing();
};
