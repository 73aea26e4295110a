// Copying and removing a report as a whole. Each runs in one transaction, so a failure in the
// middle leaves neither a half copy nor a half-removed report behind.
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/sqlerrorreport.h"

#include <QSqlError>
#include <QSqlRecord>

namespace
{
const QString ClassName = QStringLiteral("KQRDocument");
const QString IdField = QStringLiteral("id");
const QString EntryIdField = QStringLiteral("entry_id");
// Photo kinds run from 1 to this count, inclusive, matching the five cases of modelEntryPhoto; any
// other kind would give a null model there.
constexpr int PhotoKinds = 5;

// Copies every column of the source row into the target row, except the excluded ones.
void copyColumns(KQRSqlTableModel *source, int sourceRow, KQRSqlTableModel *target, int targetRow,
                 const QStringList &excluded)
{
    // The columns come from the source model's record and each value is written by field name, so
    // the target must have fields of the same names; copyEntryAll passes one model as both source
    // and target to copy a row within the same table.
    const QSqlRecord fields = source->record();
    for (int column = 0; column < fields.count(); ++column) {
        const QString field = fields.fieldName(column);
        if (!excluded.contains(field))
            target->setData(targetRow, field, source->data(sourceRow, field, Qt::EditRole), Qt::EditRole);
    }
}
} // namespace

// Lists the fifteen section models of one report, time recording included, without the five photo
// models, which both callers handle separately. Each getter builds all of that report's models on
// its first call, so calling this for a new id creates them.
QList<KQRSqlTableModel *> KQRDocument::removableSections(int entryId)
{
    return {modelEntryAttendee(entryId),
            modelEntryWorkforce(entryId),
            modelEntryTimeRecording(entryId),
            modelEntryDelay(entryId),
            modelEntryObstruction(entryId),
            modelEntryDfcy(entryId),
            modelEntryAcceptance(entryId),
            modelEntryDirective(entryId),
            modelEntryAuxiliaryservice(entryId),
            modelEntryConstructionmeasure(entryId),
            modelEntryConstructionmaterial(entryId),
            modelEntryScheduleddelivery(entryId),
            modelEntryTelephoneNotice(entryId),
            modelEntryConcern(entryId),
            modelEntryEquipment(entryId)};
}

// After a rollback the models may still hold edits or rows that the database no longer has;
// revertAll drops the pending edits and select re-reads what the rollback left, first for the
// report list and project, then for each report's sections and photos.
void KQRDocument::reselectAfterReportRollback(const QList<int> &entryIds)
{
    for (KQRSqlTableModel *model : {modelEntryAll(), modelKqr()}) {
        model->revertAll();
        model->select();
        model->fetch_all();
    }
    for (int entryId : entryIds) {
        // An id of 0 or less names no report: copyEntryAll passes 0 when appendEntry failed, and
        // building models for it would be useless.
        if (entryId <= 0)
            continue;
        QList<KQRSqlTableModel *> models = removableSections(entryId);
        for (int kind = 1; kind <= PhotoKinds; ++kind)
            models.append(modelEntryPhoto(entryId, kind));
        for (KQRSqlTableModel *model : models) {
            model->revertAll();
            model->select();
            model->fetch_all();
        }
    }
}

// Removes the report at row of the report list together with its section rows and photos in one
// transaction. It returns false for a row out of range or on any failure; then it rolls back,
// re-reads the affected models and shows the error.
bool KQRDocument::removeEntryAll(int row)
{
    KQRSqlTableModel *all = modelEntryAll();
    if (!all)
        return false;
    all->fetch_all();
    if (row < 0 || row >= all->rowCount())
        return false;
    const int entryId = all->data(row, IdField, Qt::EditRole).toInt();

    QSqlError error;
    // ok holds the first failure: each later step is skipped once it is false, and error keeps the
    // model error of the step that failed.
    bool ok = beginTransaction();
    for (KQRSqlTableModel *model : removableSections(entryId)) {
        if (!ok)
            break;
        model->fetch_all();
        // An empty section has no rows to remove, but submitAll still runs and must succeed.
        if (model->rowCount() > 0)
            model->removeRows(0, model->rowCount());
        if (!model->submitAll()) {
            error = model->lastError();
            ok = false;
        }
    }

    // Photos go one by one, so an image shared by two photos of this report is counted
    // while its last photo still exists.
    for (int kind = 1; ok && kind <= PhotoKinds; ++kind) {
        KQRSqlTableModel *photos = modelEntryPhoto(entryId, kind);
        photos->fetch_all();
        // Goes from the last row to the first, so removing a row never shifts the rows not yet
        // visited.
        for (int photo = photos->rowCount() - 1; ok && photo >= 0; --photo) {
            const int imageId = photos->data(photo, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
            // -1 (count unknown) keeps the image: keeping loses nothing still in use.
            const int users = imageId > 0 ? countImageAccess(imageId) : -1;
            // The count is taken before the row goes, so 1 means this photo was the image's last
            // user. Example: an image used by two photos of this report gives 2 for the first
            // photo, which keeps it, then 1 for the second, which deletes it. The image is deleted
            // only after the photo's removal was submitted.
            photos->removeRows(photo, 1);
            if (!photos->submitAll()) {
                error = photos->lastError();
                ok = false;
            } else if (users == 0 || users == 1) {
                deleteImage(imageId);
            }
        }
    }

    if (ok) {
        // The report row goes last, after every section and photo row that points at its id.
        all->removeRows(row, 1);
        if (!all->submitAll()) {
            error = all->lastError();
            ok = false;
        }
    }
    if (ok) {
        ok = endTransaction();
    } else {
        rollbackTransaction();
    }
    // This also covers a failed commit, where no model error was recorded.
    if (!ok) {
        reselectAfterReportRollback({entryId});
        // The model's own error is preferred; without one, such as when the commit failed, the
        // connection's last error is shown.
        SqlErrorReport::showFailure(error.isValid() ? error : db.lastError(), ClassName,
                                    QStringLiteral("removeEntryAll"));
    }
    return ok;
}

// Copies every row of one section from the source report to the new one through two member
// pointers: one returns the section model for a report id, the other appends a row for a report id
// and returns its row index, negative on failure. error must not be null. Nothing is written until
// the final submitAll.
bool KQRDocument::copySection(int sourceId, int newEntryId, KQRSqlTableModel *(KQRDocument::*section)(int),
                              int (KQRDocument::*append)(int), QSqlError *error)
{
    KQRSqlTableModel *source = (this->*section)(sourceId);
    KQRSqlTableModel *target = (this->*section)(newEntryId);
    source->fetch_all();
    // The copies keep the id and report link their append gave them; only the content columns come
    // from the source.
    const QStringList excluded{IdField, EntryIdField};
    for (int row = 0; row < source->rowCount(); ++row) {
        const int copy = (this->*append)(newEntryId);
        if (copy < 0) {
            *error = target->lastError();
            return false;
        }
        copyColumns(source, row, target, copy, excluded);
    }
    if (!target->submitAll()) {
        *error = target->lastError();
        return false;
    }
    return true;
}

// Workforce rows and their time records are copied together, because a time record points at its
// workforce row by workforce_id and the copied workforce rows get new ids.
bool KQRDocument::copyWorkforce(int sourceId, int newEntryId, QSqlError *error)
{
    const QString workforceIdField = QStringLiteral("workforce_id");
    KQRSqlTableModel *workforce = modelEntryWorkforce(sourceId);
    KQRSqlTableModel *records = modelEntryTimeRecording(sourceId);
    KQRSqlTableModel *newWorkforce = modelEntryWorkforce(newEntryId);
    KQRSqlTableModel *newRecords = modelEntryTimeRecording(newEntryId);
    workforce->fetch_all();
    records->fetch_all();

    for (int row = 0; row < workforce->rowCount(); ++row) {
        const int copy = appendEntryWorkforce(newEntryId);
        if (copy < 0) {
            *error = newWorkforce->lastError();
            return false;
        }
        copyColumns(workforce, row, newWorkforce, copy, {IdField, EntryIdField});
        const int sourceWorkforceId = workforce->data(row, IdField, Qt::EditRole).toInt();
        // The new id is read from the row just appended, before any submit, so it is the id given
        // to the row when it was inserted.
        const int newWorkforceId = newWorkforce->data(copy, IdField, Qt::EditRole).toInt();
        // Every time record of the source is checked against each workforce row. Example: source
        // workforce 7 with records A and B, copied as workforce 42: copies of A and B are appended
        // with 42, and workforce_id is excluded below so that link is not overwritten.
        for (int record = 0; record < records->rowCount(); ++record) {
            if (records->data(record, workforceIdField, Qt::EditRole).toInt() != sourceWorkforceId)
                continue;
            const int recordCopy = appendEntryTimeRecording(newEntryId, newWorkforceId);
            if (recordCopy < 0) {
                *error = newRecords->lastError();
                return false;
            }
            copyColumns(records, record, newRecords, recordCopy, {IdField, workforceIdField, EntryIdField});
        }
    }
    // Workforce rows are submitted before the time records that point at them.
    for (KQRSqlTableModel *model : {newWorkforce, newRecords}) {
        if (!model->submitAll()) {
            *error = model->lastError();
            return false;
        }
    }
    return true;
}

// Duplicates the report at row, with all its sections except photos, as a new report in one
// transaction. It returns the copy's row in the report list, or -1 on a bad row or any failure.
int KQRDocument::copyEntryAll(int row)
{
    KQRSqlTableModel *all = modelEntryAll();
    if (!all)
        return -1;
    all->fetch_all();
    if (row < 0 || row >= all->rowCount())
        return -1;
    const int sourceId = all->data(row, IdField, Qt::EditRole).toInt();

    QSqlError error;
    // Stays 0 if no new report was appended, which reselectAfterReportRollback then skips.
    int newEntryId = 0;
    bool ok = beginTransaction();
    // A refused number (the user said no, or the numbers are used up) is reported by appendEntry.
    const int newRow = ok ? appendEntry() : -1;
    ok = ok && newRow >= 0;

    if (ok) {
        // appendEntry may have re-read the reports (widened numbers): then the source is found
        // anew.
        const int sourceRow =
            all->data(row, IdField, Qt::EditRole).toInt() == sourceId ? row : all->rowById(sourceId);
        newEntryId = all->data(newRow, IdField, Qt::EditRole).toInt();
        // The copy keeps the number appendEntry gave it and its own lock state; only the rest of
        // the report row comes from the source.
        const QStringList excluded{IdField, QStringLiteral("number"), QStringLiteral("locked")};
        copyColumns(all, sourceRow, all, newRow, excluded);
        if (!all->submitAll()) {
            error = all->lastError();
            ok = false;
        }
    }

    using Section = KQRSqlTableModel *(KQRDocument::*)(int);
    using Append = int (KQRDocument::*)(int);
    // Thirteen sections copied row by row; workforce and time recording are left out here because
    // copyWorkforce copies them with their links, and photos are not copied at all.
    const QList<QPair<Section, Append>> sections{
        {&KQRDocument::modelEntryAttendee, &KQRDocument::appendEntryAttendee},
        {&KQRDocument::modelEntryDelay, &KQRDocument::appendEntryDelay},
        {&KQRDocument::modelEntryObstruction, &KQRDocument::appendEntryObstruction},
        {&KQRDocument::modelEntryDfcy, &KQRDocument::appendEntryDfcy},
        {&KQRDocument::modelEntryAcceptance, &KQRDocument::appendEntryAcceptance},
        {&KQRDocument::modelEntryDirective, &KQRDocument::appendEntryDirective},
        {&KQRDocument::modelEntryAuxiliaryservice, &KQRDocument::appendEntryAuxiliaryservice},
        {&KQRDocument::modelEntryConstructionmeasure, &KQRDocument::appendEntryConstructionmeasure},
        {&KQRDocument::modelEntryConstructionmaterial, &KQRDocument::appendEntryConstructionmaterial},
        {&KQRDocument::modelEntryScheduleddelivery, &KQRDocument::appendEntryScheduleddelivery},
        {&KQRDocument::modelEntryTelephoneNotice, &KQRDocument::appendEntryTelephoneNotice},
        {&KQRDocument::modelEntryConcern, &KQRDocument::appendEntryConcern},
        {&KQRDocument::modelEntryEquipment, &KQRDocument::appendEntryEquipment}};
    for (const auto &section : sections) {
        if (!ok)
            break;
        // Stops at the first section that fails, with error set by copySection.
        ok = copySection(sourceId, newEntryId, section.first, section.second, &error);
    }
    ok = ok && copyWorkforce(sourceId, newEntryId, &error);

    if (ok) {
        // The copy has no photos, so none of its deficiencies has any.
        KQRSqlTableModel *deficiencies = modelEntryDfcy(newEntryId);
        deficiencies->fetch_all();
        for (int dfcy = 0; dfcy < deficiencies->rowCount(); ++dfcy)
            deficiencies->setData(dfcy, QStringLiteral("image_cnt"), 0, Qt::EditRole);
        if (!deficiencies->submitAll()) {
            error = deficiencies->lastError();
            ok = false;
        }
    }

    if (ok) {
        ok = endTransaction();
    } else {
        rollbackTransaction();
    }
    if (ok) {
        // Found by its id: the list's re-read after the submit sorts it by the list's order.
        const int copyRow = all->rowById(newEntryId);
        // If the copy is not found by id, the row appendEntry returned is used.
        return copyRow >= 0 ? copyRow : newRow;
    }
    reselectAfterReportRollback({newEntryId});
    // With no model error and no appended row, no message is shown here.
    if (error.isValid() || newRow >= 0)
        SqlErrorReport::showFailure(error.isValid() ? error : db.lastError(), ClassName,
                                    QStringLiteral("copyEntryAll"));
    return -1;
}
