#include "document/migrations/kqrdocumentmigrations.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"

#include <QList>
#include <QPair>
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
    for (int row = 0; row < all->rowCount(); ++row)
        ids.append(all->data(row, IdField, Qt::EditRole).toInt());
    return ids;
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
    for (const int entryId : reportIds(document)) {
        const int row = all->rowById(entryId);
        if (row < 0 || all->data(row, QStringLiteral("locked"), Qt::EditRole).toInt() == 0)
            continue;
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
    int submitted = 0;
    for (const int entryId : reportIds(document)) {
        for (int kind = 1; kind <= PhotoKinds; ++kind) {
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
    for (const int entryId : reportIds(document)) {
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
    QList<QPair<int, QString>> texts;
    for (const int entryId : reportIds(document)) {
        const QString text = all->data(all->rowById(entryId), DeficienciesField, Qt::EditRole).toString();
        if (!text.isEmpty())
            texts.append({entryId, text});
    }
    for (const auto &report : qAsConst(texts)) {
        const int entryId = report.first;
        KQRSqlTableModel *deficiencies = document->modelEntryDfcy(entryId);
        document->beginTransaction();
        const int row = document->appendEntryDfcy(entryId);
        bool ok = row >= 0;
        if (ok) {
            deficiencies->setData(row, DescriptionField, report.second, Qt::EditRole);
            deficiencies->setData(row, CompanyField, QVariant(), Qt::EditRole);
            deficiencies->setData(row, ImageCountField, 0, Qt::EditRole);
            all->setData(all->rowById(entryId), DeficienciesField, QString(QLatin1String("")), Qt::EditRole);
            ok = deficiencies->submitAll() && all->submitAll();
        }
        if (ok)
            ok = document->endTransaction();
        else
            document->rollbackTransaction();
        if (!ok) {
            reselect({deficiencies, all});
            qWarning() << "deficiency text of report" << entryId << "could not be converted";
        }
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
