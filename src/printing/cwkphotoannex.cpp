/*
 * Prints the deficiency photo annex: each album's photos are cut into pages by CWkPhotoPageLayout,
 * and each page is drawn through the Hooks the owning printout supplies for sheets, page heads and
 * feet, clipping, cell text and progress. For every photo the database is asked at most twice,
 * first with the photo's company and then without, which gives the picture and the caption lines.
 * The layout then places the pictures and captions by their sizes. photoCounter and lastRelationId
 * carry the numbering from photo to photo, so photos must be read in printing order. pageDrawn
 * carries over from album to album, so only the first page of a run goes without a fresh sheet.
 */
#include "printing/cwkphotoannex.h"

#include "document/kqrcompanyformat.h"
#include "document/sqlerrorreport.h"
#include "printing/cwkphotopagelayout.h"
#include "printing/cwkprintout.h"
#include "printing/cwktableprintout.h"
#include "printing/pdfphotopass.h"

#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

namespace
{
// Used as the class name when SQL errors are reported.
const char *const ClassName = "CWkPhotoAnnex";
// Measured against an empty QRect, so boundingRect gives the text's own single-line extent.
constexpr int SingleLineFlags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine;

// Text numbers of the print texts used here.
constexpr int TextRelatedNumber = 83;   // "Bild %1 von %2 zu Mangel:"
constexpr int TextUnrelatedNumber = 35; // "Bild %1 von %2 von Mängel"
constexpr int TextDate = 37;            // "Datum: %1"

// Photo whose company exists.
const char *const Query1 =
    "SELECT entry_photo.relation_id, entry_photo.type, entry_photo.caption, entry_photo.date, "
    "company.type as ftype, company.firstname, company.lastname, company.company, company.street, "
    "company.plz, company.city, company.telephone, company.telefax, company.mobile, company.email, "
    "image.id AS image_id, entry_progress.description, entry_progress.image_cnt "
    "FROM entry_photo, company, image ON company.id=entry_photo.company_id "
    "AND image.id=entry_photo.photo_image_id "
    "LEFT JOIN entry_progress ON entry_photo.relation_id=entry_progress.id WHERE entry_photo.id=:id";
// Photo without company, or whose company no longer exists.
const char *const Query2 =
    "SELECT entry_photo.relation_id, entry_photo.type, entry_photo.caption, entry_photo.date, "
    "image.id AS image_id, entry_progress.description, entry_progress.image_cnt "
    "FROM entry_photo, image ON image.id=entry_photo.photo_image_id "
    "LEFT JOIN entry_progress ON entry_photo.relation_id=entry_progress.id "
    "WHERE entry_photo.id=:id AND (entry_photo.company_id IS NULL OR NOT EXISTS "
    "(SELECT * FROM company where company.id=entry_photo.company_id))";

// One photo's fields as readPhoto gathers them. company stays empty when the photo is read without
// its company.
struct PhotoRow {
    int relationId = 0;
    int imageCount = 0;
    QString caption;
    QString date;
    QString description;
    QMap<QString, QString> company;
    CWkPrintPicture picture;
};

// Runs one of the two queries; true when it gave a row with a picture that reads.
bool readPhoto(const char *sql, int photoId, bool withCompany, PhotoRow &row)
{
    // Runs on the database connection that the printout shares.
    QSqlQuery query(CWkPrintout::database());
    query.prepare(QString::fromLatin1(sql));
    query.bindValue(QStringLiteral(":id"), photoId);
    bool found = false;
    // Only the first row is used. When exec fails or no row comes back, found stays false and row
    // is left as it was.
    if (query.exec() && query.next()) {
        row.relationId = query.value(QStringLiteral("relation_id")).toInt();
        row.imageCount = query.value(QStringLiteral("image_cnt")).toInt();
        row.caption = query.value(QStringLiteral("caption")).toString().trimmed();
        row.description = query.value(QStringLiteral("description")).toString().trimmed();
        // Passed through CWkTablePrintout::reformat_date before it goes into the date line.
        row.date = CWkTablePrintout::reformat_date(query.value(QStringLiteral("date")).toString().trimmed());
        // getDfcyImage reuses one row for both queries. Clearing it means a row first filled by
        // the company query and then reread without a company carries no company fields from
        // before.
        row.company.clear();
        if (withCompany) {
            // The company's type is selected as ftype so it is kept apart from entry_photo.type,
            // but it is stored under the key "type" for KQRCompanyFormat.
            row.company.insert(QStringLiteral("type"),
                               query.value(QStringLiteral("ftype")).toString().trimmed());
            // The other company columns keep their column names as map keys.
            for (const char *column : {"firstname", "lastname", "company", "street", "plz", "city",
                                       "telephone", "telefax", "mobile", "email"})
                row.company.insert(QString::fromLatin1(column),
                                   query.value(QString::fromLatin1(column)).toString().trimmed());
        }
        // A row whose image cannot be read counts as not found, so getDfcyImage goes on to the
        // second query.
        row.picture = CWkPrintPicture::ofImage(query.value(QStringLiteral("image_id")).toLongLong());
        found = !row.picture.isNull();
    }
    // Reached on every path, after a successful exec or after a failed one, so a prepare or exec
    // error is reported with this class name.
    SqlErrorReport::show(query.lastError(), QString::fromLatin1(ClassName), QStringLiteral("getDfcyImage"),
                         __LINE__);
    return found;
}
} // namespace

// Flattens the album's map into a list in the map's iteration order. Kinds other than RelatedAlbum
// and UnrelatedAlbum give an empty list.
QList<CPhoto> CWkPhotoAnnex::albumPhotos(int kind) const
{
    const CPhotoMap *map = kind == RelatedAlbum     ? &relatedPhotos
                           : kind == UnrelatedAlbum ? &unrelatedPhotos
                                                    : nullptr;
    QList<CPhoto> photos;
    if (!map)
        return photos;
    for (auto it = map->cbegin(); it != map->cend(); ++it)
        photos += it.value();
    return photos;
}

int CWkPhotoAnnex::printAlbum(QPainter &painter, const QString &title, int kind, bool countOnly)
{
    const QList<CPhoto> photos = albumPhotos(kind);
    // An empty album returns before the counter reset, so photoCounter is left as it was.
    if (photos.isEmpty())
        return 0;
    // The unrelated album numbers on from the related one.
    if (kind == UnrelatedAlbum)
        photoCounter = 0;
    // The counter reset above also happens when only counting. The unrelated album adds
    // relatedPhotoCount to the counter. Example: 5 related and 3 unrelated photos, each without a
    // relation, number the unrelated ones 6, 7 and 8 of 8.
    const QList<CWkPhotoPageLayout::Page> pages = CWkPhotoPageLayout::cutIntoPages(photos);
    // Counting and drawing cut the same pages, so the count matches what a drawing run produces.
    // Nothing is drawn and pageDrawn is not touched.
    if (countOnly)
        return pages.size();

    for (int i = 0; i < pages.size(); ++i) {
        // The stop is checked before each page, so a stopped run ends between pages. The full page
        // count is still returned.
        if (hooks.stopped && hooks.stopped())
            break;
        const CWkPhotoPageLayout::Page &page = pages[i];
        // No sheet before the first page of the run: a PDF must not start blank.
        if (pageDrawn && hooks.newPage)
            hooks.newPage();
        // The head is drawn before the title and photos, because it advances the current page.
        if (hooks.beginPage)
            hooks.beginPage(painter);
        // Set after the first page, so every later page, also in the next album, starts with
        // newPage.
        pageDrawn = true;
        // Only the album's first page carries the title. Its height, the title plus two lines,
        // shrinks the layout's body. Later pages pass 0.
        const int titleHeight = i == 0 ? printAlbumTitle(painter, title, false) : 0;
        // Codes 10 and up start with a portrait. Both wrappers run draw_photo_page. The photo kind
        // is taken from the page's last photo.
        if (page.code >= 10)
            draw_photo_page10(painter, page.code, page.photos, page.photos.last().type, titleHeight, kind);
        else
            draw_photo_page1(painter, page.code, page.photos, page.photos.last().type, titleHeight, kind);
        if (hooks.endPage)
            hooks.endPage(painter);
        // Reports how many photos the page drew, so progress follows the decoding work.
        if (hooks.pageDone)
            hooks.pageDone(page.photos.size());
    }
    return pages.size();
}

// Measures "Xy" in the painter's current font. Example: an extent of 50 x 40 px gives gapWidth 50,
// halfGapWidth 25, lineHeight 40 and halfLineHeight 20. It runs only while lineHeight is 0, so the
// font of the first caller sets the metrics for the whole annex.
void CWkPhotoAnnex::measureTestText(QPainter &painter)
{
    const QRect r = painter.boundingRect(QRect(), SingleLineFlags, QStringLiteral("Xy"));
    lineHeight = r.height();
    halfLineHeight = lineHeight / 2;
    gapWidth = r.width();
    halfGapWidth = gapWidth / 2;
}

int CWkPhotoAnnex::printAlbumTitle(QPainter &painter, const QString &title, bool countOnly)
{
    // Measured before the bold title font is set, so the metrics come from the font the painter
    // had before.
    if (lineHeight == 0)
        measureTestText(painter);
    QFont font = frame.contentsFont;
    // 75 is QFont::Bold on Qt 5's weight scale.
    font.setWeight(75);
    // A font sized in pixels reports a point size of -1 and keeps its size.
    if (frame.contentsFont.pointSizeF() > 0)
        font.setPointSizeF(frame.contentsFont.pointSizeF() + 4);
    painter.setFont(font);
    const QRect measured = painter.boundingRect(QRect(), SingleLineFlags, title);
    const QRect rect(frame.marginLeft, frame.bodyTop, measured.width(), measured.height());
    if (!countOnly) {
        // The clip reaches half an "X" advance past the measured width, so a glyph may spill that
        // far beyond the title's box.
        painter.setClipRect(
            rect.adjusted(0, 0, painter.fontMetrics().horizontalAdvance(QLatin1Char('X')) / 2, 0));
        painter.drawText(rect, SingleLineFlags, title);
    }
    // Also returned when only counting. Example: a 30 px title with lineHeight 20 takes 70 px.
    return rect.height() + 2 * lineHeight;
}

// The photo is read with its company first. The query without company runs only when that gives no
// readable picture. On failure picture and texts are left untouched.
bool CWkPhotoAnnex::getDfcyImage(int photoId, CWkPrintPicture &picture, QList<CText> &texts, int kind)
{
    PhotoRow row;
    bool withCompany = true;
    bool found = readPhoto(Query1, photoId, true, row);
    if (!found) {
        withCompany = false;
        found = readPhoto(Query2, photoId, false, row);
    }
    if (!found)
        return false;
    picture = row.picture;

    // lastRelationId lives across pages and albums. A photo without a relation (id below 1), or
    // with the same relation as the one before, counts on; a new relation starts again at 1.
    // Example: relations 7, 7, 9 give 1, 2, 1.
    if (row.relationId < 1 || row.relationId == lastRelationId) {
        ++photoCounter;
    } else {
        photoCounter = 1;
        lastRelationId = row.relationId;
    }
    // Without a text hook, the number line and the date line start from an empty text.
    const auto text = [this](int n) { return hooks.text ? hooks.text(n) : QString(); };
    // A related photo gives its place within its deficiency's image_cnt. An unrelated photo is
    // numbered after all related photos, out of both counts together.
    if (kind == RelatedAlbum)
        texts << CText(text(TextRelatedNumber).arg(photoCounter).arg(row.imageCount));
    else
        texts << CText(text(TextUnrelatedNumber)
                           .arg(photoCounter + relatedPhotoCount)
                           .arg(unrelatedPhotoCount + relatedPhotoCount));
    // Description and caption are appended even when empty, so the number, description, caption
    // and date lines keep fixed places before the company block.
    texts << CText(row.description) << CText(row.caption) << CText(text(TextDate).arg(row.date));
    if (withCompany)
        texts << CText(KQRCompanyFormat::getCompany4ReportFormat1(row.company, true));
    return true;
}

// The font 2 pt smaller is set before the kind check, so a page of another kind still leaves the
// painter in that font.
void CWkPhotoAnnex::draw_photo_page(QPainter &painter, int pageCode, const QList<CPhoto> &photos,
                                    int photoKind, int albumTitleHeight, int albumKind)
{
    QFont font = frame.contentsFont;
    if (frame.contentsFont.pointSizeF() > 2)
        font.setPointSizeF(frame.contentsFont.pointSizeF() - 2);
    painter.setFont(font);
    if (photoKind != DeficiencyPhotoKind)
        return;
    if (lineHeight == 0)
        measureTestText(painter);

    // Sized up front so that getDfcyImage can fill each entry by reference. A photo whose read
    // fails keeps its default picture and gets an empty caption, but is still laid out.
    QVector<CWkPrintPicture> pictures(photos.size());
    QStringList captions;
    QVector<QSize> sizes;
    for (int k = 0; k < photos.size(); ++k) {
        QList<CText> texts;
        getDfcyImage(photos[k].id, pictures[k], texts, albumKind);
        captions << CWkPrintout::cell2str(texts);
        sizes << pictures[k].size();
    }

    CWkPhotoPageLayout::Frame f;
    f.left = frame.marginLeft;
    f.width = frame.textWidth;
    f.bodyTop = frame.bodyTop;
    f.bodyHeight = frame.bodyHeight;
    f.bodyBottom = frame.bodyBottom;
    f.titleHeight = albumTitleHeight;
    f.lineHeight = lineHeight;
    f.gapWidth = gapWidth;
    // Width is raised to at least 1 for wrapping. Indexes past the page's photos measure an empty
    // text, as the layout's grid cases ask for four captions.
    const auto measure = [&painter, &captions](int k, int width) {
        const QString text = k < captions.size() ? captions[k] : QString();
        return painter.boundingRect(QRect(0, 0, qMax(width, 1), 0), CaptionFlags, text).size();
    };
    // Named slots_ because slots is a Qt keyword macro. The result is empty when the code is
    // unknown or the size count does not match, and then nothing is drawn.
    const QVector<CWkPhotoPageLayout::Slot> slots_ = CWkPhotoPageLayout::layout(pageCode, sizes, f, measure);

    for (int k = 0; k < slots_.size(); ++k) {
        // Reset before each slot so that the clip left by printAlbumTitle or an earlier caption
        // does not cut this photo.
        if (hooks.resetClipping)
            hooks.resetClipping(painter);
        else
            painter.setClipping(false);
        const QRect target = slots_[k].photo;
        // In a PDF run the pass takes the stored picture bytes as they are. When it accepts them,
        // no decoding happens for this photo.
        const bool passed = !pictures[k].isNull() && photoPass &&
                            photoPass->draw(painter, target, pictures[k].bytes(), pictures[k].imageId());
        // Decoded only when the pass did not take the photo and the target has an area. The aspect
        // ratio is ignored because the layout already scaled the target by the picture's ratio.
        // pictureScratch is reused as the pixel buffer.
        const QImage image =
            passed || target.isEmpty()
                ? QImage()
                : pictures[k].forPlace(target.size(), Qt::IgnoreAspectRatio, &pictureScratch);
        if (!image.isNull())
            painter.drawImage(target, image);
        // drawCell cuts the caption to its block, which the layout has already sized to its room.
        if (hooks.drawCell && !slots_[k].caption.isEmpty())
            hooks.drawCell(painter, slots_[k].caption, captions[k]);
    }
}
