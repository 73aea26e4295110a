/*
 * Keeps a report's number text in step with its lock state: an unlocked report's bare number gets
 * the draft suffix, and a locked report's number is cut back to its leading digits, or to those
 * digits plus one character when that character is not blank. entrySetNumberText applies this to
 * one row of the report list and writes only when the text changes.
 */
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"

namespace
{
const QString DraftSuffix = QStringLiteral(" (Entwurf)");

int leadingDigits(const QString &text)
{
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return digits;
}
} // namespace

QString KQRDocument::numberForLockState(const QString &number, bool locked)
{
    const int digits = leadingDigits(number);
    const int length = number.size();
    // Examples: locked "12 (Entwurf)" has 2 digits and a blank at index 2, giving "12"; locked
    // "12ab" gives "12a"; locked "12a" is unchanged; unlocked "12a" becomes "12a (Entwurf)".
    if (locked && length > digits + 1) {
        // A number that does not start with digits is not ours to cut; leave it as it is.
        if (digits == 0)
            return number;
        const bool blankAfterDigits = number.at(digits).isSpace();
        return number.left(blankAfterDigits ? digits : digits + 1);
    }
    if (!locked && length <= digits + 1)
        return number + DraftSuffix;
    return number;
}

void KQRDocument::entrySetNumberText(int row)
{
    if (!model_entry_all)
        return;
    const QString field = QStringLiteral("number");
    const QString number = model_entry_all->data(row, field, Qt::EditRole).toString();
    const bool locked = KQRDocumentSchema::reportLocked(model_entry_all, row);
    const QString wanted = numberForLockState(number, locked);
    if (wanted != number)
        model_entry_all->setData(row, field, wanted, Qt::EditRole);
}
