#include "document/migrations/kqrdocumentmigrations.h"
#include "document/migrations/migrationcandidates.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/trackeddatabase.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"

#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <QtDebug>

namespace
{
const QString IdField = QStringLiteral("id");
const QString CommentField = QStringLiteral("comment");
const QString CompanyField = QStringLiteral("company_id");
const QString DescriptionField = QStringLiteral("description");
const QString ImageCountField = QStringLiteral("image_cnt");
const QString DeficienciesField = QStringLiteral("deficiencies");
constexpr int PhotoKinds = 5;
constexpr int DeficiencyPhotoKind = 2;

// Report ids in the order of the all-reports model.
QList<int> reportIds(KQRDocument *document)
{
    KQRSqlTableModel *all = document->modelEntryAll();
    all->fetch_all();
    QList<int> ids;
    const int rows = all->rowCount();
    ids.reserve(rows);
    for (int row = 0; row < rows; ++row)
        ids.append(all->data(row, IdField, Qt::EditRole).toInt());
    return ids;
}

// A report's models for the work on that one report: built when missing and let go again
// afterwards, so converting many reports never holds the models of all of them. Models that
// were there before, or that kept pending changes, stay.
class ReportModelsInUse
{
public:
    ReportModelsInUse(KQRDocument *document, int entryId)
        : document(document), entryId(entryId), built(!document->hasEntryModels(entryId))
    {
    }
    ~ReportModelsInUse()
    {
        if (built)
            document->releaseEntryModels(entryId);
    }
    ReportModelsInUse(const ReportModelsInUse &) = delete;
    ReportModelsInUse &operator=(const ReportModelsInUse &) = delete;

private:
    KQRDocument *document;
    int entryId;
    bool built;
};

struct DeficiencyText {
    int entryId;
    QString text;
};

// Highest deficiency pos per report, read as the deficiency models read it (0 for none).
bool highestDeficiencyPositions(QHash<int, int> *positions, QSqlError *error)
{
    QSqlQuery query(*KQRDocument::database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT entry_id, max(CAST(pos AS INTEGER)) FROM entry_progress"
                                   " WHERE type = '4' GROUP BY entry_id"))) {
        *error = query.lastError();
        return false;
    }
    while (query.next())
        positions->insert(query.value(0).toInt(), qMax(0, query.value(1).toInt()));
    return true;
}

// One deficiency row per text, with the defaults a new deficiency row gets.
bool insertDeficiencyRows(KQRDocument *document, const QVector<DeficiencyText> &texts, QSqlError *error)
{
    QHash<int, int> positions;
    if (!highestDeficiencyPositions(&positions, error))
        return false;
    const int firstId = document->drawIds(QStringLiteral("entry_progress"), texts.size(), error);
    if (firstId < 0)
        return false;
    QSqlQuery insert(*KQRDocument::database());
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO entry_progress (id, entry_id, type, roomname, roombook_number, description,"
            " company_id, date, image_cnt, pos) VALUES (?, ?, 4, '', '', ?, NULL, NULL, 0, ?)"))) {
        *error = insert.lastError();
        return false;
    }
    for (int i = 0; i < texts.size(); ++i) {
        const DeficiencyText &text = texts.at(i);
        int &pos = positions[text.entryId];
        insert.addBindValue(firstId + i);
        insert.addBindValue(text.entryId);
        insert.addBindValue(text.text);
        insert.addBindValue(++pos);
        if (!insert.exec()) {
            *error = insert.lastError();
            return false;
        }
    }
    return true;
}

void reselect(const QList<KQRSqlTableModel *> &models)
{
    for (KQRSqlTableModel *model : models) {
        model->revertAll();
        model->select();
        model->fetch_all();
    }
}

// Row of the first deficiency with exactly this description and company; -1 when none.
int matchingDeficiency(KQRSqlTableModel *deficiencies, const QString &description, int companyId)
{
    deficiencies->fetch_all();
    for (int row = 0; row < deficiencies->rowCount(); ++row) {
        if (deficiencies->data(row, DescriptionField, Qt::EditRole).toString() == description &&
            deficiencies->data(row, CompanyField, Qt::EditRole).toInt() == companyId)
            return row;
    }
    return -1;
}

// Every report's stored free deficiency text that is not empty, by report id.
bool readDeficiencyTexts(QHash<int, QString> *texts)
{
    return TrackedDatabase::eachRow(TrackedDatabase::handle(*KQRDocument::database()),
                                    "SELECT id, deficiencies FROM entry WHERE deficiencies > ''",
                                    [&](sqlite3_stmt *row) {
                                        texts->insert(TrackedDatabase::columnValue(row, 0).toInt(),
                                                      TrackedDatabase::columnValue(row, 1).toString());
                                    });
}

bool emptyDeficiencyTexts(const QVector<DeficiencyText> &texts, QSqlError *error)
{
    QSqlQuery update(*KQRDocument::database());
    if (!update.prepare(QStringLiteral("UPDATE entry SET deficiencies = '' WHERE id = ?"))) {
        *error = update.lastError();
        return false;
    }
    for (const DeficiencyText &text : texts) {
        update.addBindValue(text.entryId);
        if (!update.exec()) {
            *error = update.lastError();
            return false;
        }
    }
    return true;
}
} // namespace

void KQRDocumentMigrations::run(KQRDocument *document, const QString &fileVersion, bool photoLinksAdded)
{
    if (!document || !document->modelEntryAll())
        return;
    migrate(document, fileVersion, photoLinksAdded);
    showUpgradeNotice(document);
}

void KQRDocumentMigrations::migrate(KQRDocument *document, const QString &fileVersion, bool photoLinksAdded)
{
    if (!document || !document->modelEntryAll())
        return;
    migrateLockedReportCompanies(document, fileVersion);
    renumberPhotoPositions(document);
    if (photoLinksAdded)
        migratePhotoLinks(document);
    migrateDeficiencyTexts(document);
}

void KQRDocumentMigrations::migrateAfterOpen(KQRDocument *document, bool photoLinksAdded)
{
    if (document)
        migrate(document, document->fileVersion(), photoLinksAdded);
}

int KQRDocumentMigrations::migrateLockedReportCompanies(KQRDocument *document, const QString &fileVersion)
{
    if (fileVersion != QLatin1String("0.1") && fileVersion != QLatin1String("0.0"))
        return 0;
    KQROverrideCursor busy;
    KQRSqlTableModel *all = document->modelEntryAll();
    int converted = 0;
    const QList<int> ids = reportIds(document);
    for (int row = 0; row < ids.size(); ++row) {
        const int entryId = ids.at(row);
        if (!KQRDocumentSchema::reportLocked(all, row))
            continue;
        ReportModelsInUse inUse(document, entryId);
        document->initEntryModels(entryId);
        document->beginTransaction();
        if (!document->lockCompanyRecords4lockedEntry(row)) {
            // Nothing half-done stays: the report keeps its references to the lists.
            document->rollbackTransaction();
            QList<KQRSqlTableModel *> models{document->modelCompany1(), document->modelCompany2()};
            for (int kind = 1; kind <= PhotoKinds; ++kind)
                models.append(document->modelEntryPhoto(entryId, kind));
            models << document->modelEntryAttendee(entryId) << document->modelEntryWorkforce(entryId)
                   << document->modelEntryDelay(entryId) << document->modelEntryObstruction(entryId)
                   << document->modelEntryDfcy(entryId) << document->modelEntryAcceptance(entryId)
                   << document->modelEntryDirective(entryId) << document->modelEntryAuxiliaryservice(entryId)
                   << document->modelEntryConstructionmeasure(entryId)
                   << document->modelEntryConstructionmaterial(entryId)
                   << document->modelEntryScheduleddelivery(entryId)
                   << document->modelEntryTelephoneNotice(entryId) << document->modelEntryConcern(entryId)
                   << document->modelEntryEquipment(entryId);
            reselect(models);
            qWarning() << "company snapshots of locked report" << entryId << "could not be written";
            continue;
        }
        if (document->endTransaction())
            ++converted;
        doc_modified = true;
    }
    return converted;
}

int KQRDocumentMigrations::renumberPhotoPositions(KQRDocument *document)
{
    KQROverrideCursor busy;
    const QString posField = QStringLiteral("pos");
    // Building a report's models is what costs; only reports with positions to mend get them.
    const auto groups = MigrationCandidates::photoGroupsToRenumber(*KQRDocument::database());
    if (groups && groups->isEmpty())
        return 0;
    int submitted = 0;
    for (const int entryId : reportIds(document)) {
        if (groups && !groups->contains(entryId))
            continue;
        ReportModelsInUse inUse(document, entryId);
        for (int kind = 1; kind <= PhotoKinds; ++kind) {
            if (groups && !groups->value(entryId).contains(kind))
                continue;
            KQRSqlTableModel *photos = document->modelEntryPhoto(entryId, kind);
            photos->fetch_all();
            bool changed = false;
            for (int row = 0; row < photos->rowCount(); ++row) {
                if (photos->data(row, posField, Qt::EditRole).toInt() != row + 1) {
                    photos->setData(row, posField, row + 1, Qt::EditRole);
                    changed = true;
                }
            }
            if (changed && photos->submitAll())
                ++submitted;
        }
    }
    return submitted;
}

void KQRDocumentMigrations::migratePhotoLinks(KQRDocument *document)
{
    KQROverrideCursor busy;
    const QString relationField = QStringLiteral("relation_id");
    const auto captioned =
        MigrationCandidates::reportsWithCaptionedDeficiencyPhotos(*KQRDocument::database());
    if (captioned && captioned->isEmpty())
        return;
    for (const int entryId : reportIds(document)) {
        if (captioned && !captioned->contains(entryId))
            continue;
        ReportModelsInUse inUse(document, entryId);
        KQRSqlTableModel *photos = document->modelEntryPhoto(entryId, DeficiencyPhotoKind);
        KQRSqlTableModel *deficiencies = document->modelEntryDfcy(entryId);
        photos->fetch_all();
        for (int photo = 0; photo < photos->rowCount(); ++photo) {
            const QString caption = photos->data(photo, CommentField, Qt::EditRole).toString();
            if (caption.isEmpty())
                continue;
            const int companyId = photos->data(photo, CompanyField, Qt::EditRole).toInt();

            // The photo and its deficiency are written together or not at all.
            document->beginTransaction();
            int deficiency = matchingDeficiency(deficiencies, caption, companyId);
            if (deficiency >= 0) {
                const int count = deficiencies->data(deficiency, ImageCountField, Qt::EditRole).toInt();
                deficiencies->setData(deficiency, ImageCountField, count + 1, Qt::EditRole);
            } else {
                deficiency = document->appendEntryDfcy(entryId);
                if (deficiency >= 0) {
                    deficiencies->setData(deficiency, DescriptionField, caption, Qt::EditRole);
                    deficiencies->setData(deficiency, CompanyField, companyId, Qt::EditRole);
                    deficiencies->setData(deficiency, ImageCountField, 1, Qt::EditRole);
                }
            }
            bool ok = deficiency >= 0;
            if (ok) {
                const int deficiencyId = deficiencies->data(deficiency, IdField, Qt::EditRole).toInt();
                photos->setData(photo, relationField, deficiencyId, Qt::EditRole);
                photos->setData(photo, CommentField, QString(QLatin1String("")), Qt::EditRole);
                ok = photos->submitAll() && deficiencies->submitAll();
            }
            if (ok)
                ok = document->endTransaction();
            else
                document->rollbackTransaction();
            if (!ok) {
                reselect({photos, deficiencies});
                qWarning() << "photo link of report" << entryId << "could not be written";
            }
        }
    }
}

void KQRDocumentMigrations::migrateDeficiencyTexts(KQRDocument *document)
{
    KQROverrideCursor busy;
    KQRSqlTableModel *all = document->modelEntryAll();
    // Only reports with a stored text are converted, read in one statement (through the model
    // every long text of every report would be read along). Any text is greater than the empty
    // one, and the index on the column answers this without reading the reports; without the
    // index the open read them while it copied the file.
    QHash<int, QString> stored;
    if (!document->takeDeficiencyTexts(&stored) && !readDeficiencyTexts(&stored))
        return;
    if (stored.isEmpty())
        return;
    all->fetch_all();
    const int textColumn = all->fieldIndex(DeficienciesField);
    QVector<DeficiencyText> texts;
    const int rows = all->rowCount();
    for (int row = 0; row < rows; ++row) {
        const int entryId = all->data(row, IdField, Qt::EditRole).toInt();
        const auto found = stored.constFind(entryId);
        if (found == stored.cend())
            continue;
        // A text edited and not yet written is converted once it is: converted now, the edit
        // would write it back and a later conversion make its row a second time.
        if (all->isDirty(all->index(row, textColumn)))
            continue;
        const QString &text = *found;
        if (text.isEmpty())
            continue;
        // Pending edits of a built deficiency model would be lost to its re-read; such a
        // report keeps its text for a later open.
        if (document->hasEntryModels(entryId) && document->modelEntryDfcy(entryId)->isDirty())
            continue;
        texts.append({entryId, text});
    }
    if (texts.isEmpty())
        return;

    // The rows and the emptied texts are written together or not at all, so the next open
    // cannot make a row twice.
    document->beginTransaction();
    QSqlError error;
    bool ok = insertDeficiencyRows(document, texts, &error) && emptyDeficiencyTexts(texts, &error);
    if (ok) {
        // Also writes what the model holds pending and reads the emptied texts back once.
        // Edits through the model would cost each later access a walk over all of them.
        ok = all->submitAll();
        if (!ok)
            error = all->lastError();
    }
    if (ok)
        ok = document->endTransaction();
    else
        document->rollbackTransaction();

    if (!ok) {
        // The model shows the file again, with the number suffixes the open left pending.
        all->revertAll();
        all->select();
        all->fetch_all();
        for (int row = 0; row < all->rowCount(); ++row)
            document->entrySetNumberText(row);
        qWarning() << "deficiency texts could not be converted:" << error.text();
        return;
    }
    for (const DeficiencyText &text : qAsConst(texts)) {
        if (!document->hasEntryModels(text.entryId))
            continue;
        KQRSqlTableModel *deficiencies = document->modelEntryDfcy(text.entryId);
        deficiencies->select();
        deficiencies->fetch_all();
    }
}

QString KQRDocumentMigrations::upgradeNoticeTitle()
{
    return tr("Datei-Warnung");
}

QString KQRDocumentMigrations::upgradeNoticeText()
{
    return tr("Sie öffnen ein Dokument, das mit einer früheren Programmversion erstellt wurde.\n"
              "Wenn Sie das Dokument speichern, wird es im aktuellen Dateiformat gespeichert.\n"
              "Sie können das Dokument dann nicht mehr mit früheren Programmversionen bearbeiten.\n");
}

void KQRDocumentMigrations::showUpgradeNotice(KQRDocument *document)
{
    if (!document->isFormatUpgraded())
        return;
    Prompter::warning(DocumentHost::instance()->messageParent(), upgradeNoticeTitle(), upgradeNoticeText(),
                      QMessageBox::Ok);
}
