// Ids from the id generator table and the operations that append rows with their defaults.
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/sqlerrorreport.h"
#include "platform/clock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{
using Values = QHash<QString, QVariant>;
// Shared defaults: Null leaves a nullable column empty, while Empty is a non-null empty string, so
// columns that reject NULL still get a value.
const QVariant Null;
const QString Empty = QStringLiteral("");
} // namespace

// Slot form of assignId, and the row number is not needed. If the sender is not a
// KQRSqlTableModel, or there is no sender because the call is direct, the record is left
// untouched.
void KQRDocument::sqlTableIdGenerator(int row, QSqlRecord &record)
{
    Q_UNUSED(row);
    if (auto *model = qobject_cast<KQRSqlTableModel *>(sender()))
        assignId(model, record);
}

// Reserves count consecutive ids for a table and returns the first one, or -1 on any failure.
// Example: a stored counter of 41 and count 3 give first 42, and the counter is saved as 44, so
// ids 42 to 44 belong to the caller. A table without a counter row starts at 1 and inserts count
// as its counter.
int KQRDocument::drawIds(const QString &table, int count, QSqlError *error)
{
    // The read of the counter and its update sit in one transaction, so they are committed
    // together or rolled back together.
    beginTransaction();
    QSqlQuery query(db);
    int first = -1;
    bool ok =
        query.prepare(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = :tablename"));
    if (ok) {
        query.bindValue(QStringLiteral(":tablename"), table);
        ok = query.exec();
    }
    // A successful query that returns no row means the table has never drawn an id, so a counter
    // row must be inserted rather than updated.
    if (ok && query.next()) {
        first = query.value(0).toInt() + 1;
        ok = query.prepare(
            QStringLiteral("UPDATE id_generator SET id_counter = :counter WHERE id_table = :tablename"));
    } else if (ok) {
        first = 1;
        ok = query.prepare(
            QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, :counter)"));
    }
    if (ok) {
        // The stored counter is the last id handed out, not the next free one. With first 1 and
        // count 1 it is set to 1.
        query.bindValue(QStringLiteral(":counter"), first + count - 1);
        query.bindValue(QStringLiteral(":tablename"), table);
        ok = query.exec();
    }
    // When the caller asks for it, error is written on every path. The query's own error is
    // preferred, and the connection's error is used when the query has none.
    if (error)
        *error = query.lastError().isValid() ? query.lastError() : db.lastError();
    // The query's result is released before the transaction is ended, so no open statement remains
    // at commit or rollback.
    query.finish();
    if (!ok) {
        rollbackTransaction();
        return -1;
    }
    // The commit can still fail. Then -1 is returned as well, so ids that were never stored are
    // not given out.
    return endTransaction() ? first : -1;
}

// Keeps a record's existing id and draws a fresh one only when none is set. Returns the id in use,
// or -1 after the model has been told the insert failed.
int KQRDocument::assignId(KQRSqlTableModel *model, QSqlRecord &record)
{
    const QString idField = QStringLiteral("id");
    const QVariant current = record.value(idField);
    // A stored id of 0 is treated like a null id and gets replaced.
    if (!current.isNull() && current.toInt() != 0)
        return current.toInt();

    // Counters are keyed by the model's table name, so each table numbers its rows independently.
    const QString table = model->tableName();
    QSqlError error;
    const int newId = drawIds(table, 1, &error);
    if (newId < 0) {
        // Handing out an id twice would corrupt the file; the insertion is stopped instead.
        model->markInsertFailed();
        SqlErrorReport::showFailure(error.isValid() ? error : db.lastError(), QStringLiteral("KQRDocument"),
                                    QStringLiteral("sqlTableIdGenerator (%1)").arg(table));
        return -1;
    }
    // Qt 5 leaves a value set here out of the INSERT unless the field is marked generated.
    record.setValue(idField, newId);
    record.setGenerated(idField, true);
    return newId;
}

// Each append method below fills the new row's columns with defaults and puts it after the highest
// current pos: a maxPos of 4 gives pos 5. It returns whatever appendRow returns.
int KQRDocument::appendEntryAttendee(int entryId)
{
    KQRSqlTableModel *model = modelEntryAttendee(entryId);
    return model->appendRow(
        {{"entry_id", entryId}, {"company_id", Null}, {"comment", Empty}, {"pos", model->maxPos() + 1}});
}

int KQRDocument::appendEntryWorkforce(int entryId)
{
    KQRSqlTableModel *model = modelEntryWorkforce(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"company_id", Null},
                             {"comment", Empty},
                             {"person_count", 0},
                             {"person_type", Empty},
                             {"pos", model->maxPos() + 1}});
}

// workforceId ties the time recording to a workforce row of the same entry. Counts and times start
// empty or zero.
int KQRDocument::appendEntryTimeRecording(int entryId, int workforceId)
{
    KQRSqlTableModel *model = modelEntryTimeRecording(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"workforce_id", workforceId},
                             {"person_count", 0},
                             {"person_type", Empty},
                             {"breaks", Null},
                             {"time_from", Null},
                             {"time_to", Null},
                             {"hours", Null},
                             {"pos", model->maxPos() + 1}});
}

// Shared by the four wrappers below. Each passes its own model and a type from 1 to 4, which is
// stored in the row's type column.
int KQRDocument::appendProgress(KQRSqlTableModel *model, int type, int entryId)
{
    return model->appendRow({{"entry_id", entryId},
                             {"type", type},
                             {"roomname", Empty},
                             {"roombook_number", Empty},
                             {"description", Empty},
                             {"company_id", Null},
                             {"date", Null},
                             {"image_cnt", 0},
                             {"pos", model->maxPos() + 1}});
}

int KQRDocument::appendEntryDelay(int entryId)
{
    return appendProgress(modelEntryDelay(entryId), 1, entryId);
}

int KQRDocument::appendEntryObstruction(int entryId)
{
    return appendProgress(modelEntryObstruction(entryId), 2, entryId);
}

int KQRDocument::appendEntryAcceptance(int entryId)
{
    return appendProgress(modelEntryAcceptance(entryId), 3, entryId);
}

int KQRDocument::appendEntryDfcy(int entryId)
{
    return appendProgress(modelEntryDfcy(entryId), 4, entryId);
}

// Shared by the directive and auxiliary service wrappers, which store type 1 and type 2.
int KQRDocument::appendTask(KQRSqlTableModel *model, int type, int entryId)
{
    return model->appendRow({{"entry_id", entryId},
                             {"type", type},
                             {"description", Empty},
                             {"company_id", Null},
                             {"pos", model->maxPos() + 1}});
}

int KQRDocument::appendEntryDirective(int entryId)
{
    return appendTask(modelEntryDirective(entryId), 1, entryId);
}

int KQRDocument::appendEntryAuxiliaryservice(int entryId)
{
    return appendTask(modelEntryAuxiliaryservice(entryId), 2, entryId);
}

// Both the start and end times begin at the current time of day. Location and kks stay null until
// the user fills them in.
int KQRDocument::appendEntryConstructionmeasure(int entryId)
{
    KQRSqlTableModel *model = modelEntryConstructionmeasure(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"description", Empty},
                             {"timefrom", Clock::now().time()},
                             {"timeto", Clock::now().time()},
                             {"location", Null},
                             {"kks", Null},
                             {"company_id", Null},
                             {"pos", model->maxPos() + 1}});
}

int KQRDocument::appendEntryConstructionmaterial(int entryId)
{
    KQRSqlTableModel *model = modelEntryConstructionmaterial(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"company_id", Null},
                             {"material", Empty},
                             {"quantity", Null},
                             {"unit", Empty},
                             {"process", Empty},
                             {"note", Empty},
                             {"material_temperature", 0},
                             {"conditions", Empty},
                             {"workflow", Empty},
                             {"document", Empty},
                             {"pos", model->maxPos() + 1}});
}

// The delivery date defaults to today.
int KQRDocument::appendEntryScheduleddelivery(int entryId)
{
    KQRSqlTableModel *model = modelEntryScheduleddelivery(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"deliverynumber", Empty},
                             {"deliveryindex", Empty},
                             {"deliverydate", Clock::today()},
                             {"company_id", Null},
                             {"comment", Empty},
                             {"document", Empty},
                             {"pos", model->maxPos() + 1}});
}

// The notice time defaults to the current time of day.
int KQRDocument::appendEntryTelephoneNotice(int entryId)
{
    KQRSqlTableModel *model = modelEntryTelephoneNotice(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"description", Empty},
                             {"company_id", Null},
                             {"time", Clock::now().time()},
                             {"pos", model->maxPos() + 1}});
}

int KQRDocument::appendEntryConcern(int entryId)
{
    KQRSqlTableModel *model = modelEntryConcern(entryId);
    return model->appendRow(
        {{"entry_id", entryId}, {"description", Empty}, {"company_id", Null}, {"pos", model->maxPos() + 1}});
}

int KQRDocument::appendEntryEquipment(int entryId)
{
    KQRSqlTableModel *model = modelEntryEquipment(entryId);
    return model->appendRow({{"entry_id", entryId},
                             {"equipment", Empty},
                             {"operating_zone", Empty},
                             {"company_id", Null},
                             {"entry_time", Null},
                             {"exit_time", Null},
                             {"operating_time", Null},
                             {"downtime", Null},
                             {"downtime_reasons", Empty},
                             {"comment", Empty},
                             {"pos", model->maxPos() + 1}});
}

// Adds a photo row of the given kind. Its pos is placed past both the row count and the highest
// pos.
int KQRDocument::appendPhoto(KQRSqlTableModel *model, int kind, int entryId, const QDate &date,
                             const QString &caption, int imageId)
{
    // All rows are loaded first, so rowCount counts every stored photo and not only the rows
    // fetched so far.
    model->fetch_all();
    // Counting alone would repeat a position after a photo in the middle was removed.
    const int pos = qMax(model->rowCount(), model->maxPos()) + 1;
    // An imageId of 0 means the photo has no image and is stored as null. relation_id starts at
    // -1.
    return model->appendRow({{"entry_id", entryId},
                             {"type", kind},
                             {"photo_image_id", imageId == 0 ? Null : QVariant(imageId)},
                             {"caption", caption},
                             {"comment", Empty},
                             {"date", date},
                             {"relation_id", -1},
                             {"pos", pos}});
}

// The five photo wrappers differ only in their model and in the type they store, from 1 to 5.
int KQRDocument::appendEntryPhoto1(int entryId, const QDate &date, const QString &caption, int imageId)
{
    return appendPhoto(modelEntryPhoto1(entryId), 1, entryId, date, caption, imageId);
}

int KQRDocument::appendEntryPhoto2(int entryId, const QDate &date, const QString &caption, int imageId)
{
    return appendPhoto(modelEntryPhoto2(entryId), 2, entryId, date, caption, imageId);
}

int KQRDocument::appendEntryPhoto3(int entryId, const QDate &date, const QString &caption, int imageId)
{
    return appendPhoto(modelEntryPhoto3(entryId), 3, entryId, date, caption, imageId);
}

int KQRDocument::appendEntryPhoto4(int entryId, const QDate &date, const QString &caption, int imageId)
{
    return appendPhoto(modelEntryPhoto4(entryId), 4, entryId, date, caption, imageId);
}

int KQRDocument::appendEntryPhoto5(int entryId, const QDate &date, const QString &caption, int imageId)
{
    return appendPhoto(modelEntryPhoto5(entryId), 5, entryId, date, caption, imageId);
}

namespace
{
// Builds a contact row with the given category, type and pos, and with every text field set to an
// empty string.
Values companyValues(int category, const QString &type, int pos)
{
    // The column is NOT NULL: a person without a type has an empty one.
    Values values{{"category", category}, {"type", type.isNull() ? Empty : type}, {"pos", pos}};
    for (const char *field : {"firstname", "lastname", "company", "street", "plz", "city", "telephone",
                              "telefax", "mobile", "email"})
        values.insert(QString::fromLatin1(field), Empty);
    return values;
}
} // namespace

int KQRDocument::appendCompany1(const QString &type)
{
    // Without a loaded model, nothing is appended and -1 is returned. The same holds for
    // appendCompany2 and appendAddresslist.
    if (!model_company1)
        return -1;
    // Rows of company1 get category 1 and the caller's type.
    return model_company1->appendRow(companyValues(1, type, model_company1->maxPos() + 1));
}

int KQRDocument::appendCompany2()
{
    if (!model_company2)
        return -1;
    // Rows of company2 get category 2 and always an empty type.
    return model_company2->appendRow(companyValues(2, Empty, model_company2->maxPos() + 1));
}

int KQRDocument::appendAddresslist()
{
    if (!model_addresslist)
        return -1;
    // A new address list gets only a translated default name. Its id comes from the model.
    return model_addresslist->appendRow({{"name", tr("Neue Adressliste")}});
}

// A new item starts inactive, with bcc set to 1 and empty text fields.
int KQRDocument::appendAddresslistItem(int addresslistId)
{
    return modelAddresslistItem(addresslistId)
        ->appendRow({{"addresslist_id", addresslistId},
                     {"active", 0},
                     {"bcc", 1},
                     {"type", Empty},
                     {"lastname", Empty},
                     {"company", Empty},
                     {"email", Empty}});
}

// Returns the highest id among all entry rows. It returns 0 when there is no entry model or no
// rows, and negative ids never lower the result below 0. Example: ids 3, 7 and 5 give 7.
int KQRDocument::maxEntryID()
{
    if (!model_entry_all)
        return 0;
    // Every row is loaded first, so ids that are not yet fetched are still counted.
    model_entry_all->fetch_all();
    int result = 0;
    const int rows = model_entry_all->rowCount();
    for (int row = 0; row < rows; ++row)
        result = qMax(result, model_entry_all->data(row, QStringLiteral("id"), Qt::EditRole).toInt());
    return result;
}
