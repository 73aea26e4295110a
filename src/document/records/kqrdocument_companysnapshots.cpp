// Company snapshots of locked reports: a locked report keeps naming its companies as they were
// when it was locked, through copies with a negated category.
#include "document/kqrdocument.h"

#include "document/kqrsqltablemodel.h"

#include <QSqlError>
#include <QSqlRecord>

namespace
{
const QString CompanyIdField = QStringLiteral("company_id");
const QString CategoryField = QStringLiteral("category");
const QString IdField = QStringLiteral("id");

// Writes the error only when the caller passed somewhere to put it.
void keepError(QSqlError *target, const QSqlError &error)
{
    if (target)
        *target = error;
}
} // namespace

// Each of these section models has rows that name companies. Collecting, rewriting and reselecting
// all use this one list, so the three steps cover the same models.
QList<KQRSqlTableModel *> KQRDocument::companyReferenceModels(int entryId)
{
    return {modelEntryAttendee(entryId),
            modelEntryWorkforce(entryId),
            modelEntryDelay(entryId),
            modelEntryObstruction(entryId),
            modelEntryDfcy(entryId),
            modelEntryAcceptance(entryId),
            modelEntryPhoto1(entryId),
            modelEntryPhoto2(entryId),
            modelEntryPhoto3(entryId),
            modelEntryPhoto4(entryId),
            modelEntryPhoto5(entryId),
            modelEntryDirective(entryId),
            modelEntryAuxiliaryservice(entryId),
            modelEntryConstructionmeasure(entryId),
            modelEntryConstructionmaterial(entryId),
            modelEntryScheduleddelivery(entryId),
            modelEntryTelephoneNotice(entryId),
            modelEntryConcern(entryId),
            modelEntryEquipment(entryId)};
}

// map carries company ids from one step to the next: collected ids, then original id to snapshot
// id. If copying fails, the rows are never rewritten. Snapshots already submitted stay written
// unless the caller rolls back.
bool KQRDocument::lockCompanyRecords4lockedEntry(int row, QSqlError *error)
{
    QMap<int, int> map;
    getCompanyRecords4lockedEntry(row, &map);
    return copyCompanyRecords4lockedEntry(&map, error) && updateCompanyRecords4lockedEntry(row, &map, error);
}

void KQRDocument::getCompanyRecords4lockedEntry(int row, QMap<int, int> *map)
{
    const int entryId = modelEntryAll()->data(row, IdField, Qt::EditRole).toInt();
    for (KQRSqlTableModel *model : companyReferenceModels(entryId))
        model->getCompanyIds(map);
}

bool KQRDocument::copyCompanyRecords4lockedEntry(QMap<int, int> *map, QSqlError *error)
{
    modelCompany1()->fetch_all();
    modelCompany2()->fetch_all();
    // List 2 first, then list 1; snapshots appended meanwhile are not visited.
    for (const int list : {2, 1}) {
        KQRSqlTableModel *model = list == 2 ? modelCompany2() : modelCompany1();
        const int rows = model->rowCount();
        for (int i = 0; i < rows; ++i) {
            const int id = model->data(i, IdField, Qt::EditRole).toInt();
            // Skips companies the report does not name, and companies that are already snapshots
            // in this list (category -2 in list 2, -1 in list 1). A report locked again is
            // therefore not copied a second time.
            if (!map->contains(id) || model->data(i, CategoryField, Qt::EditRole).toInt() == -list)
                continue;
            const int snapshot = copyCompany(i, list);
            if (snapshot < 0) {
                keepError(error, model->lastError());
                return false;
            }
            // From here on, the report's rows that name id are rewritten to name the snapshot.
            map->insert(id, snapshot);
        }
    }
    return true;
}

bool KQRDocument::updateCompanyRecords4lockedEntry(int row, QMap<int, int> *map, QSqlError *error)
{
    const int entryId = modelEntryAll()->data(row, IdField, Qt::EditRole).toInt();
    for (KQRSqlTableModel *model : companyReferenceModels(entryId)) {
        model->updateCompanyIds(map);
        // updateCompanyIds submits; pending changes left behind mean the database
        // refused them.
        if (model->isDirty()) {
            keepError(error, model->lastError());
            return false;
        }
    }
    return true;
}

// Returns the new snapshot's id. It returns -1 for a list other than 1 or 2, for a row without a
// positive id, and for any failed append, setData or submit.
int KQRDocument::copyCompany(int row, int list)
{
    if (list != 1 && list != 2)
        return -1;
    KQRSqlTableModel *model = list == 2 ? modelCompany2() : modelCompany1();
    if (model->data(row, IdField, Qt::EditRole).toInt() < 1)
        return -1;
    // Lets the failure path tell whether the append left a row that needs taking back.
    const int rowsBefore = model->rowCount();
    const int copy = list == 2 ? appendCompany2() : appendCompany1(QString());
    bool ok = copy >= 0;
    const QSqlRecord columns = model->record();
    for (int column = 0; ok && column < columns.count(); ++column) {
        const QString name = columns.fieldName(column);
        // The copy keeps the id and pos that its append gave it, not the original's.
        if (name == IdField || name == QLatin1String("pos"))
            continue;
        ok = model->setData(copy, name, model->data(row, name, Qt::EditRole), Qt::EditRole);
    }
    ok = ok && model->setData(copy, CategoryField, -list, Qt::EditRole);
    // The id is read before submitAll, from the row the append made. A missing or non-positive id
    // fails the copy.
    const int id = ok ? model->data(copy, IdField, Qt::EditRole).toInt() : -1;
    ok = ok && id > 0 && model->submitAll();
    if (ok)
        return id;
    // Leave no half-made snapshot pending in the list.
    if (model->rowCount() > rowsBefore)
        model->revertRow(model->rowCount() - 1);
    return -1;
}

// After a rollback the models still hold the refused values. Reselecting both company lists and
// every section model of the report reads them back from the file.
void KQRDocument::reselectAfterRollback(int row)
{
    modelCompany1()->select();
    modelCompany2()->select();
    const int entryId = modelEntryAll()->data(row, IdField, Qt::EditRole).toInt();
    for (KQRSqlTableModel *model : companyReferenceModels(entryId))
        model->select();
}
