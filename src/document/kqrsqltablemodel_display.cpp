// Display kinds: what a column with a display kind shows instead of its stored value.
#include "document/kqrsqltablemodel.h"
#include "document/models/kqrdisplayrules.h"

QVariant KQRSqlTableModel::displayKindData(const QModelIndex &index, int kind, const QVariant &value,
                                           bool *handled) const
{
    *handled = true;
    switch (kind) {
    case DISPLAY_EMPTY:
        return QString();
    case DISPLAY_MINUTES:
        if (value.toInt() == 0)
            return QVariant();
        return value.toString() + tr(" min");
    default:
        // Company and deficiency kinds.
        return KQRDisplayRules::displayKind(const_cast<KQRSqlTableModel *>(this), index, kind, value,
                                            handled);
    }
}
