// Display kinds: what a column with a display kind shows instead of its stored value.
#include "document/kqrsqltablemodel.h"

QVariant KQRSqlTableModel::displayKindData(const QModelIndex &index, int kind, const QVariant &value,
                                           bool *handled) const
{
    Q_UNUSED(index);
    *handled = true;
    switch (kind) {
    case DISPLAY_EMPTY:
        return QString();
    case DISPLAY_MINUTES:
        if (value.toInt() == 0)
            return QVariant();
        return value.toString() + tr(" min");
    default:
        // The company and deficiency kinds are rendered by the display rules of the
        // company formats; until then the stored value shows.
        *handled = false;
        return QVariant();
    }
}
