// How values pass between the stored form and what views, editors and callers see.
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/models/kqrdisplayrules.h"

#include <QColor>
#include <QDateTime>

namespace
{
// Row tables plus the photo list (whose rows move, but are not copied onto each other).
bool isDragDropTable(const QString &table)
{
    // This decides whether flags adds the drop-enabled flag for items of this model.
    return table == QLatin1String("entry_photo") || KQRSqlTableModel::isRowDropTable(table);
}
} // namespace

// A hook left empty unless set from outside. data asks it for the accessible text and uses the
// stored value when it returns a null string.
std::function<QString(const KQRSqlTableModel *, const QModelIndex &)> KQRSqlTableModel::shownText;

// A QDateTime put into a Date or Time column keeps only its date or time part. Any other valid,
// non-null value is converted to the column type, Bool through readFlag. Time and DateTime values
// are then turned into text.
QVariant KQRSqlTableModel::convertForColumn(const QVariant &value, QVariant::Type type)
{
    if (type == QVariant::Invalid)
        return KQRDocumentSchema::storedForm(value);

    QVariant v = value;
    if (v.userType() == QMetaType::QDateTime && type == QVariant::Date) {
        v = v.toDateTime().date();
    } else if (v.userType() == QMetaType::QDateTime && type == QVariant::Time) {
        v = v.toDateTime().time();
    } else if (v.isValid() && !v.isNull()) {
        if (type == QVariant::Bool)
            v = KQRDocumentSchema::readFlag(v);
        else
            v.convert(int(type));
    } else {
        // A null or invalid value becomes a null of the column type. For example, an empty value
        // in an Int column is stored as a null Int, not an invalid QVariant.
        v = QVariant(type);
    }

    // Times and date-times are stored as text without milliseconds.
    if (type == QVariant::Time)
        return v.toTime().isValid() ? QVariant(KQRDocumentSchema::timeText(v.toTime())) : QVariant(type);
    // A date-time that is invalid after conversion is stored as a null DateTime, never as text.
    if (type == QVariant::DateTime)
        return v.toDateTime().isValid() ? QVariant(KQRDocumentSchema::dateTimeText(v.toDateTime()))
                                        : QVariant(type);
    return v;
}

QVariant KQRSqlTableModel::typedData(const QModelIndex &index, const QVariant &value) const
{
    return typedValue(value, columnType(index.column()));
}

QVariant KQRSqlTableModel::typedValue(const QVariant &value, QVariant::Type type)
{
    // Without a known column type, or for an invalid value, the value passes through unchanged.
    if (type == QVariant::Invalid || !value.isValid())
        return value;
    if (value.isNull())
        return type == QVariant::Double ? QVariant() : QVariant(type);
    if (type == QVariant::Bool)
        return KQRDocumentSchema::readFlag(value);
    QVariant v = value;
    v.convert(int(type));
    return v;
}

QVariant KQRSqlTableModel::storedData(const QModelIndex &index, int role) const
{
    // storedData and setStoredData reach QSqlTableModel directly, past this class's data and
    // setData, so the overrides can read and write stored values without calling themselves.
    return QSqlTableModel::data(index, role);
}

bool KQRSqlTableModel::setStoredData(const QModelIndex &index, const QVariant &value, int role)
{
    return QSqlTableModel::setData(index, value, role);
}

QVariant KQRSqlTableModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // A role case returns only when it has an answer. Otherwise it breaks out to the stored value
    // below.
    switch (role) {
    case Qt::DecorationRole: {
        const QVariant icon =
            KQRDisplayRules::deficiencyDecoration(const_cast<KQRSqlTableModel *>(this), index);
        if (icon.isValid())
            return icon;
        break;
    }
    case Qt::ToolTipRole: {
        bool handled = false;
        const QVariant tip =
            KQRDisplayRules::photoToolTip(const_cast<KQRSqlTableModel *>(this), index, &handled);
        if (handled)
            return tip;
        break;
    }
    case Qt::TextAlignmentRole:
        if (columnType(column) == QVariant::Double)
            return int(Qt::AlignRight);
        break;
    case Qt::BackgroundRole: {
        // The colour follows the row's vertical header text: "*" gives green and "!" gives red,
        // while any other text leaves the background unset.
        const QString mark = headerData(index.row(), Qt::Vertical, Qt::DisplayRole).toString();
        if (mark == QLatin1String("*"))
            return QColor(120, 255, 120, 255);
        if (mark == QLatin1String("!"))
            return QColor(255, 120, 120, 255);
        break;
    }
    case Qt::AccessibleTextRole:
        if (shownText) {
            const QString shown = shownText(this, index);
            if (!shown.isNull())
                return shown;
        }
        break;
    case Qt::CheckStateRole:
        // Bool cells report their stored flag as Checked or Unchecked, read from the EditRole
        // value.
        if (columnType(column) == QVariant::Bool)
            return KQRDocumentSchema::readFlag(storedData(index, Qt::EditRole)) ? int(Qt::Checked)
                                                                                : int(Qt::Unchecked);
        break;
    default:
        break;
    }

    const QVariant v = storedData(index, role);
    if (role == Qt::DisplayRole) {
        const int kind = displayroleType(column);
        // This relies on the display kinds being declared in order from DISPLAY_PERSON to
        // DISPLAY_DFCY_COMPANY. LOCATION and KKS inside that range fall through to the typed
        // value, as does any kind not handled.
        if (kind >= DISPLAY_PERSON && kind <= DISPLAY_DFCY_COMPANY && kind != DISPLAY_LOCATION &&
            kind != DISPLAY_KKS) {
            bool handled = false;
            const QVariant shown = displayKindData(index, kind, v, &handled);
            if (handled)
                return shown;
        }
        return typedData(index, v);
    }
    if (role == Qt::EditRole)
        return typedData(index, v);
    return v;
}

bool KQRSqlTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QVariant::Type type = columnType(index.column());
    // A checkbox toggle stores a plain bool under EditRole. For example, Qt::Checked (2) is stored
    // as true.
    if (role == Qt::CheckStateRole && type == QVariant::Bool)
        return setStoredData(index, value.toInt() == int(Qt::Checked), Qt::EditRole);

    QVariant v = value;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        v = convertForColumn(value, type);
    const bool ok = setStoredData(index, v, role);
    // Writing the id column invalidates the id index, but only while idIndexRows is not negative.
    if (idIndexRows >= 0 && index.column() == fieldIndex(QStringLiteral("id")))
        invalidateIdIndex();
    // This runs after every write, and the result returned is the store's, whatever fetch_all
    // does.
    fetch_all();
    return ok;
}

Qt::ItemFlags KQRSqlTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QSqlTableModel::flags(index);
    // Bool columns become checkable only while editorsEnabled is set; this holds for the root
    // index too.
    if (columnType(index.column()) == QVariant::Bool && editorsEnabled)
        result |= Qt::ItemIsUserCheckable;
    if (!index.isValid())
        return result; // the root takes no drag
    // Only an index belonging to this model, in a drag-drop table, accepts drops, while every
    // valid index can be dragged.
    if (index.model() == this && isDragDropTable(tableName()))
        result |= Qt::ItemIsDropEnabled;
    return result | Qt::ItemIsDragEnabled;
}
