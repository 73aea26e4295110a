// Drag and drop of table rows.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>
#include <QSqlRecord>
#include <algorithm>

namespace
{
const QString Id = QStringLiteral("id");
const QString EntryId = QStringLiteral("entry_id");
const QString Pos = QStringLiteral("pos");
const QString Type = QStringLiteral("type");
const QString PhotoTable = QStringLiteral("entry_photo");

// What a drag carries. Row ids rather than row numbers: rows move when a model is submitted,
// ids do not, and the receiving model may show another part of the table.
struct Payload {
    qint64 processId = 0;
    qint32 table = -1;
    qint32 entryId = 0;
    qint32 type = 0;
    QList<qint32> ids;
};

QByteArray encode(const Payload &payload)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << payload.processId << payload.table << payload.entryId << payload.type << payload.ids;
    return bytes;
}

bool decode(const QByteArray &bytes, Payload *payload)
{
    if (bytes.isEmpty())
        return false;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    stream >> payload->processId >> payload->table >> payload->entryId >> payload->type;
    // Any program can offer data of this type. The list is read by hand: Qt reserves room for
    // as many ids as the count claims before reading one, and a forged count aborts the program.
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count == 0 ||
        count > quint32(bytes.size()) / quint32(sizeof(qint32)))
        return false;
    payload->ids.clear();
    for (quint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        stream >> id;
        payload->ids.append(id);
    }
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

bool isTypedTable(const QString &table)
{
    return table == QLatin1String("entry_progress") || table == QLatin1String("entry_task");
}

// Columns a copy leaves as the target has them.
bool keptByCopy(const QString &table, const QString &field)
{
    if (field == Id || field == EntryId || field == Pos)
        return true;
    if (table == QLatin1String("entry_time_recording"))
        return field == QLatin1String("workforce_id");
    if (table == QLatin1String("entry_workforce"))
        return field == QLatin1String("person_count") || field == QLatin1String("person_type") ||
               field == QLatin1String("man_hours");
    return false;
}

// The model of the same kind for another report: where a copied row comes from.
KQRSqlTableModel *modelOfReport(KQRDocument *document, KQRSqlTableModel::TABLE_NAMES table, int entryId)
{
    if (!document || entryId <= 0)
        return nullptr;
    switch (table) {
    case KQRSqlTableModel::ENTRY_WORKFORCE:
        return document->modelEntryWorkforce(entryId);
    case KQRSqlTableModel::ENTRY_DELAY:
        return document->modelEntryDelay(entryId);
    case KQRSqlTableModel::ENTRY_OBSTRUCTION:
        return document->modelEntryObstruction(entryId);
    case KQRSqlTableModel::ENTRY_DFCY:
        return document->modelEntryDfcy(entryId);
    case KQRSqlTableModel::ENTRY_ACCEPTANCE:
        return document->modelEntryAcceptance(entryId);
    case KQRSqlTableModel::ENTRY_DIRECTIVE:
        return document->modelEntryDirective(entryId);
    case KQRSqlTableModel::ENTRY_AUXILIARYSERVICE:
        return document->modelEntryAuxiliaryservice(entryId);
    case KQRSqlTableModel::ENTRY_CONSTRUCTIONMEASURE:
        return document->modelEntryConstructionmeasure(entryId);
    case KQRSqlTableModel::ENTRY_CONSTRUCTIONMATERIAL:
        return document->modelEntryConstructionmaterial(entryId);
    case KQRSqlTableModel::ENTRY_SCHEDULEDDELIVERY:
        return document->modelEntryScheduleddelivery(entryId);
    case KQRSqlTableModel::ENTRY_ATTENDEE:
        return document->modelEntryAttendee(entryId);
    case KQRSqlTableModel::ENTRY_TELEPHONE_NOTICE:
        return document->modelEntryTelephoneNotice(entryId);
    case KQRSqlTableModel::ENTRY_CONCERN:
        return document->modelEntryConcern(entryId);
    case KQRSqlTableModel::ENTRY_TIME_RECORDING:
        return document->modelEntryTimeRecording(entryId);
    case KQRSqlTableModel::ENTRY_EQUIPMENT:
        return document->modelEntryEquipment(entryId);
    default:
        return nullptr;
    }
}

// Signals stay blocked while rows are rewritten one by one; the views see the end result.
class SignalBlock
{
public:
    explicit SignalBlock(KQRSqlTableModel *model) : model(model) { model->block_on(); }
    ~SignalBlock() { release(); }
    void release()
    {
        if (model)
            model->block_off();
        model = nullptr;
    }

private:
    KQRSqlTableModel *model;
};

// Writes the pending changes before a drop, with the views told: a drop refused after that
// must not leave them showing rows that have gone. With nothing pending they are not told, so
// they keep their selection.
bool writePending(KQRSqlTableModel *model)
{
    if (model->isDirty())
        return model->submitAllReported();
    SignalBlock block(model);
    return model->submitAllReported();
}

// The report a row belongs to; 0 for tables without reports.
int entryOf(const KQRSqlTableModel *model, int row)
{
    return model->fieldIndex(EntryId) < 0 ? 0 : model->data(row, EntryId, Qt::EditRole).toInt();
}

// Gives the rows, in the order listed, the positions from the smallest one present upwards,
// and writes them in one transaction. False (reported, nothing changed) when refused.
bool renumber(KQRSqlTableModel *model, const QList<int> &order)
{
    int base = INT_MAX;
    for (int row : order)
        base = qMin(base, model->data(row, Pos, Qt::EditRole).toInt());
    base = qMax(base, 1);
    KQRDocument *document = model->getDocument();
    if (document)
        document->beginTransaction();
    for (int i = 0; i < order.size(); ++i) {
        if (model->data(order[i], Pos, Qt::EditRole).toInt() != base + i)
            model->setData(order[i], Pos, base + i, Qt::EditRole);
    }
    model->block_off();
    const bool submitted = model->submitAllReported();
    // One close for the one level opened: inside a caller's transaction a second one would end
    // the caller's level too.
    bool committed = submitted;
    if (document && submitted)
        committed = document->endTransaction();
    else if (document)
        document->rollbackTransaction();
    if (submitted && committed) {
        // Written at once, by the mouse alone: no key press has marked the document.
        doc_modified = true;
        return true;
    }
    // Rows written before the refusal were rolled back in the file; show the file again.
    model->revertAll();
    model->select();
    return false;
}
} // namespace

bool KQRSqlTableModel::isRowDropTable(const QString &table)
{
    static const QStringList tables{"entry_attendee",
                                    "entry_workforce",
                                    "entry_progress",
                                    "entry_task",
                                    "entry_constructionmeasure",
                                    "entry_constructionmaterial",
                                    "entry_scheduleddelivery",
                                    "entry_telephone_notice",
                                    "entry_concern",
                                    "entry_time_recording",
                                    "entry_equipment",
                                    "company"};
    return tables.contains(table);
}

QStringList KQRSqlTableModel::mimeTypes() const
{
    return {QStringLiteral("application/vnd.werkolog2.") + tableName()};
}

Qt::DropActions KQRSqlTableModel::supportedDropActions() const
{
    if (tableName() == PhotoTable || (tableName() == QLatin1String("entry_progress") && subTableKind == 2))
        return Qt::MoveAction;
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData *KQRSqlTableModel::mimeData(const QModelIndexList &indexes) const
{
    auto *mime = new QMimeData;
    Payload payload;
    payload.processId = QCoreApplication::applicationPid();
    payload.table = tableType;
    if (!indexes.isEmpty()) {
        const int first = indexes.first().row();
        payload.entryId = entryOf(this, first);
        if (isTypedTable(tableName()))
            payload.type = data(first, Type, Qt::EditRole).toInt();
        if (tableName() == PhotoTable) {
            const int caption = fieldIndex(QStringLiteral("caption"));
            for (const QModelIndex &index : indexes) {
                if (index.isValid() && index.column() == caption)
                    payload.ids.append(data(index.row(), Id, Qt::EditRole).toInt());
            }
        } else {
            payload.ids.append(data(first, Id, Qt::EditRole).toInt());
        }
    }
    mime->setData(mimeTypes().first(), encode(payload));
    return mime;
}

bool KQRSqlTableModel::dropMimeData(const QMimeData *mime, Qt::DropAction action, int, int,
                                    const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    const QString type = mimeTypes().first();
    if (!mime || !mime->hasFormat(type))
        return false;
    if (action != Qt::CopyAction && action != Qt::MoveAction)
        return true;
    const QString table = tableName();
    const bool photoMove = table == PhotoTable && action == Qt::MoveAction;
    if (!photoMove && !isRowDropTable(table))
        return true;

    // Only drops of this program run, from a view of the same kind, onto a row.
    Payload payload;
    if (!decode(mime->data(type), &payload) || payload.processId != QCoreApplication::applicationPid() ||
        payload.table != tableType)
        return false;
    if (!parent.isValid() || parent.model() != this || parent.row() < 0 || parent.column() < 0)
        return false;
    const int column = parent.column();
    const int targetId = data(parent.row(), Id, Qt::EditRole).toInt();
    const int targetEntry = entryOf(this, parent.row());
    // Rows move within one report only; copies may come from another report of the document.
    if (action == Qt::MoveAction && payload.entryId != targetEntry)
        return false;

    if (photoMove) {
        if (!writePending(this))
            return false;
        SignalBlock block(this);
        QList<int> rows;
        for (int id : payload.ids) {
            const int row = rowById(id);
            if (row < 0)
                return false;
            rows.append(row);
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int i = 1; i < rows.size(); ++i) {
            if (rows[i] != rows[i - 1] + 1) {
                block.release();
                Prompter::information(
                    nullptr, tr("Drag&Drop-Fehler"),
                    tr("Sie können nur einzelne Bilder oder geschlossene Bereiche verschieben!"));
                return false;
            }
        }
        const int count = rows.size();
        const int first = rows.first();
        const int last = rows.last();
        const int target = rowById(targetId);
        if (target < 0 || (target > first && target <= last))
            return false;
        int start = target;
        if (target != first) {
            QList<int> order;
            for (int row = 0; row < rowCount(); ++row) {
                if (row < first || row > last)
                    order.append(row);
            }
            start = target < first ? target : target + 1 - count;
            for (int i = 0; i < count; ++i)
                order.insert(start + i, first + i);
            if (!renumber(this, order))
                return false;
        }
        block.release();
        emit setItemFocus(start, column);
        emit reselectRows(start, count);
        return true;
    }

    const int sourceId = payload.ids.first();
    const bool timeRecording = table == QLatin1String("entry_time_recording");
    if (action == Qt::CopyAction) {
        if (!timeRecording && !writePending(this))
            return false;
        SignalBlock block(this);
        KQRSqlTableModel *source = this;
        if (payload.entryId != targetEntry)
            source = modelOfReport(getDocument(), tableType, payload.entryId);
        const int sourceRow = source ? source->rowById(sourceId) : -1;
        const int target = rowById(targetId);
        if (sourceRow < 0 || target < 0 || sourceId == targetId)
            return false;
        if (isTypedTable(table) && (source->data(sourceRow, Type, Qt::EditRole).toInt() != payload.type ||
                                    data(target, Type, Qt::EditRole).toInt() != payload.type))
            return false;
        const QSqlRecord fields = record();
        for (int c = 0; c < fields.count(); ++c) {
            const QString field = fields.fieldName(c);
            const int sourceColumn = source->fieldIndex(field);
            if (keptByCopy(table, field) || sourceColumn < 0)
                continue;
            setData(index(target, c), source->data(source->index(sourceRow, sourceColumn), Qt::EditRole),
                    Qt::EditRole);
        }
        block.release();
        if (timeRecording) {
            emit dataChanged(index(target, 0), index(target, columnCount() - 1));
        } else if (!submitAllReported()) {
            revertAll();
            return false;
        } else {
            doc_modified = true;
        }
        const QModelIndex focus = index(rowById(targetId), column);
        if (focus.isValid())
            emit setItemFocus(focus);
        if (timeRecording)
            emit calculateHours4TimeRecording();
        return true;
    }

    // Moving one row: the rows between the two places shift by one position; positions are
    // rewritten in place, so no row is ever deleted and written again.
    if (!writePending(this))
        return false;
    SignalBlock block(this);
    const int sourceRow = rowById(sourceId);
    const int target = rowById(targetId);
    if (sourceRow < 0 || target < 0)
        return false;
    if (data(sourceRow, Pos, Qt::EditRole).toInt() == data(target, Pos, Qt::EditRole).toInt())
        return false;
    if (isTypedTable(table) && (data(sourceRow, Type, Qt::EditRole).toInt() != payload.type ||
                                data(target, Type, Qt::EditRole).toInt() != payload.type))
        return false;
    QList<int> order;
    for (int row = 0; row < rowCount(); ++row) {
        if (row != sourceRow)
            order.append(row);
    }
    order.insert(target, sourceRow);
    if (!renumber(this, order))
        return false;
    block.release();
    const QModelIndex focus = index(rowById(sourceId), column);
    if (focus.isValid())
        emit setItemFocus(focus);
    return true;
}
