// The deficiency photos of the annex: album 1 by printed row, album 2 the unlinked ones.
#include "printing/lists/cwkmangelprintout.h"

#include "printing/cwkshared.h"

#include <QSqlError>
#include <QSqlQuery>

// The two parts are independent: annex alone fills only the related map, unrelated alone only
// album 2.
void CWkMangelPrintout::readImagesInfo(const QBitArray &filter, bool useDates, QDate from, QDate to,
                                       const QList<int> &companyIds, bool annex, bool unrelated)
{
    if (annex) {
        // Columns 7 and 6 are this list's own; the keys are positions in the sorted table.
        for (int i = 0; i < rows.size(); ++i) {
            // Only rows with at least one photo cost a query; free-text rows carry count 0 and are
            // skipped.
            if (rows.at(i).value(7).toInt() > 0)
                addRelatedImagesInfo2Album(rows.at(i).value(6).toInt(), i);
        }
    }
    if (unrelated)
        addUnrelatedImagesInfo2Album(filter, useDates, from, to, companyIds);
}

namespace
{
// Reads id, type and image size by name, which both photo queries select.
CPhoto photoOf(const QSqlQuery &q)
{
    return CPhoto(q.value(QStringLiteral("id")).toInt(), q.value(QStringLiteral("type")).toInt(),
                  q.value(QStringLiteral("image_width")).toInt(),
                  q.value(QStringLiteral("image_height")).toInt());
}
} // namespace

// One query per printed deficiency, keyed by its row position. A prepare or exec failure leaves
// the list empty and lastError set, which is reported and then clears the whole related map and
// count, not only this row's entry. A deficiency whose query finds no photos adds no map entry.
void CWkMangelPrintout::addRelatedImagesInfo2Album(int relationId, int row)
{
    // Ordered by pos so the annex shows a deficiency's photos as the thumbnails do.
    static const QString text =
        QStringLiteral("SELECT entry_photo.id, entry_photo.type, image.image_width, image.image_height FROM "
                       "entry_photo,image ON "
                       "image.id=entry_photo.photo_image_id WHERE entry_photo.relation_id=:relationId ORDER "
                       "BY entry_photo.pos");
    QSqlQuery q(database());
    QList<CPhoto> photos;
    if (q.prepare(text)) {
        q.bindValue(QStringLiteral(":relationId"), relationId);
        if (q.exec()) {
            while (q.next())
                photos.append(photoOf(q));
        }
    }
    CWkShared::check_sql_error(q.lastError(), QStringLiteral("CWkMangelPrintout"),
                               QStringLiteral("addRelatedImagesInfo2Album"), 1);
    if (q.lastError().isValid()) {
        // The numbering of album 2 counts album 1: the map and its count must agree.
        relatedPhotos.clear();
        relatedPhotoCount = 0;
        return;
    }
    if (photos.isEmpty())
        return;
    relatedPhotos.insert(row, photos);
    // The count sums over rows: rows with 2 and 3 photos give 5.
    relatedPhotoCount += photos.size();
}

void CWkMangelPrintout::addUnrelatedImagesInfo2Album(const QBitArray &filter, bool useDates, QDate from,
                                                     QDate to, const QList<int> &companyIds)
{
    // Selects deficiency photos (type 2) whose relation_id is null or not above 0. The empty
    // report column puts the date-range clause on the joined report's date.
    const Clauses c = clauses(filter, useDates, from, to);
    QString extra;
    if (filter.size() > 2 && filter.testBit(2))
        extra += firms_cmd(QStringLiteral("entry_photo"), companyIds);
    // Without bit 1, photos with no company are left out, just as read_data lists company-less
    // deficiencies only with that bit.
    if (filter.size() < 2 || !filter.testBit(1))
        extra += QStringLiteral(" AND entry_photo.company_id > 0");
    // Sorted by report date, then report, then position within the report, so the album runs
    // chronologically.
    extra += QStringLiteral(" ORDER BY entry.inspection_date, entry_photo.entry_id, entry_photo.pos");

    QSqlQuery q(database());
    QList<CPhoto> photos;
    const bool ok = runQuery(
        q,
        QStringLiteral(
            "SELECT entry_photo.id, entry_photo.type, entry.inspection_date, image.image_width, "
            "image.image_height FROM entry_photo, entry, image ON image.id=entry_photo.photo_image_id "
            "AND entry.id=entry_photo.entry_id WHERE entry_photo.type=2 AND (entry_photo.relation_id <= "
            "0 OR entry_photo.relation_id IS NULL)"),
        QString(), QStringLiteral(" AND entry_photo.entry_id=:id"), extra, c, "addUnrelatedImagesInfo2Album",
        1, [&] { photos.append(photoOf(q)); });
    if (!ok) {
        unrelatedPhotos.clear();
        unrelatedPhotoCount = 0;
        return;
    }
    if (photos.isEmpty())
        return;
    // Album 2 is one entry under key 2, and its count is set, not added, so a second call replaces
    // both.
    unrelatedPhotos.insert(2, photos);
    unrelatedPhotoCount = photos.size();
}
