// The report's photo groups, the photo notes of the section headlines and the caption lines
// of the album photos.
#include "document/kqrcompanyformat.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

namespace
{
// Position line texts of the groups 1 to 5.
constexpr int PositionTexts[] = {34, 35, 36, 72, 73};
constexpr int DateText = 37;

// Fills the text's first placeholder with the position and the second with the count; for example
// text 36 with pos 2 and count 5 yields that text with 2 and 5 put in.
QString positionLine(int text, int pos, int count)
{
    return CWkTexts::self()->text(text).arg(pos).arg(count);
}
} // namespace

// Rebuilds the five member photo-id sets for the entry and adds one list per non-empty photo type
// to the matching group map. get_photo and getDfcyImage later read these sets for their counts, so
// this must run for the same entry first.
void CWkPrintoutReport::get_photos_info(int id, CPhotoMap &group1, CPhotoMap &group2, CPhotoMap &group3,
                                        CPhotoMap &group4, CPhotoMap &group5)
{
    // Index k of both arrays belongs to photo type k + 1, so type 3 goes to photoIds3 and group3.
    QSet<int> *sets[] = {&photoIds1, &photoIds2, &photoIds3, &photoIds4, &photoIds5};
    CPhotoMap *groups[] = {&group1, &group2, &group3, &group4, &group5};
    // Cleared up front so ids from an earlier entry never add to this entry's counts.
    for (QSet<int> *set : sets)
        set->clear();
    QList<CPhoto> lists[5];
    // Only a failed exec leaves ok false; running out of rows ends the loop with ok still true.
    bool ok = false;
    {
        SectionQuery q(
            QStringLiteral("SELECT entry_photo.id, entry_photo.type, image.image_width, "
                           "image.image_height FROM entry_photo,image ON "
                           "image.id=entry_photo.photo_image_id WHERE entry_photo.entry_id=:entry_id "
                           "ORDER BY entry_photo.type, entry_photo.pos, entry_photo.id"),
            QStringLiteral("get_photo_idents"), __LINE__);
        q.bind(QStringLiteral(":entry_id"), id);
        ok = q.exec();
        while (ok && q.next()) {
            const int type = q.integer(QStringLiteral("type"));
            // Rows whose type lies outside 1 to 5 are dropped from both the sets and the lists.
            if (type < 1 || type > 5)
                continue;
            const int photoId = q.integer(QStringLiteral("id"));
            sets[type - 1]->insert(photoId);
            lists[type - 1] << CPhoto(photoId, type, q.integer(QStringLiteral("image_width")),
                                      q.integer(QStringLiteral("image_height")));
        }
    }
    // On a failed exec the group maps are not touched and the sets are left empty.
    if (!ok) {
        for (QSet<int> *set : sets)
            set->clear();
        return;
    }
    // A type with no photos gets no key, so getImagesCountText finds an empty list for it. Keys
    // that are filled replace any entry already under that key; other keys in the maps stay as
    // they were.
    for (int k = 0; k < 5; ++k) {
        if (!lists[k].isEmpty())
            groups[k]->insert(k + 1, lists[k]);
    }
}

QString CWkPrintoutReport::getImagesCountText(const CPhotoMap &group, int kind)
{
    // A missing key gives an empty list, so n is 0 and the result is an empty string.
    const int n = group.value(kind).size();
    if (n == 0)
        return QString();
    if (n == 1)
        return CWkTexts::self()->text(86);
    return CWkTexts::self()->text(87).arg(n);
}

bool CWkPrintoutReport::get_photo(int photoId, CWkPrintPicture &picture, QList<CText> &texts,
                                  QByteArray *bytes) const
{
    static const QString columns = QStringLiteral(
        "entry_photo.pos, entry_photo.type, entry_photo.caption, entry_photo.date, entry_photo.comment");
    const QString withCompany =
        QStringLiteral(
            "SELECT %1, company.type as ftype, company.firstname, company.lastname, company.company, "
            "company.street, company.plz, company.city, company.telephone, company.telefax, "
            "company.mobile, company.email, image.id AS image_id FROM entry_photo, company, image ON "
            "company.id=entry_photo.company_id AND image.id=entry_photo.photo_image_id WHERE "
            "entry_photo.id=:id")
            .arg(columns);
    const QString withoutCompany =
        QStringLiteral(
            "SELECT %1, image.id AS image_id FROM entry_photo, image ON image.id=entry_photo.photo_image_id "
            "WHERE entry_photo.id=:id AND (entry_photo.company_id IS NULL OR NOT EXISTS (SELECT * "
            "FROM company where company.id=entry_photo.company_id))")
            .arg(columns);

    // The first pass needs a matching company row. The second pass takes photos with no company or
    // with a company id that no longer exists, so a photo is found by at most one of the two
    // queries.
    for (const bool company : {true, false}) {
        SectionQuery q(company ? withCompany : withoutCompany, QStringLiteral("get_photo"), __LINE__);
        q.bind(QStringLiteral(":id"), photoId);
        // A failed exec or a missing row moves on to the next query; when both miss, the result is
        // false and nothing is added to texts.
        if (!q.exec() || !q.next())
            continue;
        picture = CWkPrintPicture::ofImage(q.integer(QStringLiteral("image_id")), bytes);
        // The return value only tells whether the image decoded; the texts below are added even
        // when it did not.
        const bool decoded = !picture.isNull();
        const int group = q.integer(QStringLiteral("type"));
        // An out-of-range type returns before any text is added.
        if (group < 1 || group > 5)
            return decoded;
        const QSet<int> *sets[] = {&photoIds1, &photoIds2, &photoIds3, &photoIds4, &photoIds5};
        int count = 0;
        // count is the size of the set that holds the photo, which is the number of photos of its
        // type in the entry. It stays 0 when get_photos_info has not put the photo in any set.
        for (const QSet<int> *set : sets) {
            if (set->contains(photoId)) {
                count = set->size();
                break;
            }
        }
        // Texts are added in this order: position line, caption, date line, then the company (only
        // on the company pass) and last the comment.
        texts << CText(positionLine(PositionTexts[group - 1], q.integer(QStringLiteral("pos")), count))
              << CText(q.text(QStringLiteral("caption")))
              << CText(CWkTexts::self()->text(DateText).arg(reformat_date(q.text(QStringLiteral("date")))));
        if (company) {
            QMap<QString, QString> record = q.companyRecord();
            // The company type is selected as ftype, so it is copied into the record under the key
            // "type" before formatting.
            record.insert(QStringLiteral("type"), q.text(QStringLiteral("ftype")));
            texts << CText(KQRCompanyFormat::getCompany4ReportFormat1(record, true));
        }
        texts << CText(q.text(QStringLiteral("comment")));
        return decoded;
    }
    return false;
}

bool CWkPrintoutReport::getDfcyImage(int photoId, CWkPrintPicture &picture, QList<CText> &texts,
                                     QByteArray *bytes) const
{
    static const QString columns =
        QStringLiteral("entry_photo.pos, entry_photo.type, entry_photo.caption, entry_photo.date");
    const QString withCompany =
        QStringLiteral(
            "SELECT %1, company.type as ftype, company.firstname, company.lastname, company.company, "
            "company.street, company.plz, company.city, company.telephone, company.telefax, "
            "company.mobile, company.email, image.id AS image_id, entry_progress.description FROM "
            "entry_photo, company, image ON company.id=entry_photo.company_id AND "
            "image.id=entry_photo.photo_image_id LEFT JOIN entry_progress ON "
            "entry_photo.relation_id=entry_progress.id WHERE entry_photo.id=:id")
            .arg(columns);
    const QString withoutCompany =
        QStringLiteral(
            "SELECT %1, image.id AS image_id, entry_progress.description FROM entry_photo, image ON "
            "image.id=entry_photo.photo_image_id LEFT JOIN entry_progress ON "
            "entry_photo.relation_id=entry_progress.id WHERE entry_photo.id=:id AND "
            "(entry_photo.company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
            "company.id=entry_photo.company_id))")
            .arg(columns);

    for (const bool company : {true, false}) {
        SectionQuery q(company ? withCompany : withoutCompany, QStringLiteral("getDfcyImage"), __LINE__);
        q.bind(QStringLiteral(":id"), photoId);
        if (!q.exec() || !q.next())
            continue;
        picture = CWkPrintPicture::ofImage(q.integer(QStringLiteral("image_id")), bytes);
        const bool decoded = !picture.isNull();
        // Only group 2's set is checked here, so the count is 0 for a photo of any other type.
        const int count = photoIds2.contains(photoId) ? photoIds2.size() : 0;
        // Unlike get_photo, the linked progress description comes second and no comment is added.
        // The LEFT JOIN leaves the description empty when relation_id matches no progress row.
        texts << CText(positionLine(35, q.integer(QStringLiteral("pos")), count))
              << CText(q.text(QStringLiteral("description"))) << CText(q.text(QStringLiteral("caption")))
              << CText(CWkTexts::self()->text(DateText).arg(reformat_date(q.text(QStringLiteral("date")))));
        if (company) {
            QMap<QString, QString> record = q.companyRecord();
            record.insert(QStringLiteral("type"), q.text(QStringLiteral("ftype")));
            texts << CText(KQRCompanyFormat::getCompany4ReportFormat1(record, true));
        }
        return decoded;
    }
    return false;
}
