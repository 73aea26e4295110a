/*
 * Forwards the two static writers of the completion lists to CompleterStore and
 * CompletionDefaults, adding nothing of its own.
 */
#include "text/completereditor.h"

#include "document/completerstore.h"
#include "document/completiondefaults.h"

void CompleterEditor::writeEntry(int registerIndex, const QString &table, const QString &field,
                                 const QStringList &values)
{
    CompleterStore::writeEntry(registerIndex, table, field, values);
}

void CompleterEditor::resetToDefaults(bool onlyIfMissing)
{
    CompletionDefaults::resetToDefaults(onlyIfMissing);
}
