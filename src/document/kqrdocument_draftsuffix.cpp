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

void KQRDocument::entrySetNumberText(int row)
{
    if (!model_entry_all)
        return;
    const QString field = QStringLiteral("number");
    const QString number = model_entry_all->data(row, field, Qt::EditRole).toString();
    const bool locked =
        KQRDocumentSchema::readFlag(model_entry_all->data(row, QStringLiteral("locked"), Qt::EditRole));
    const int digits = leadingDigits(number);
    const int length = number.size();
    if (locked && length > digits + 1) {
        // A number that does not start with digits is not ours to cut; leave it as it is.
        if (digits == 0)
            return;
        const bool blankAfterDigits = number.at(digits).isSpace();
        model_entry_all->setData(row, field, number.left(blankAfterDigits ? digits : digits + 1),
                                 Qt::EditRole);
    } else if (!locked && length <= digits + 1) {
        model_entry_all->setData(row, field, number + DraftSuffix, Qt::EditRole);
    }
}
