/*
 * Turns stored ids into the text, tool tip and icon that table cells show. displayKind looks a
 * company id up by row id in one of the document's two company lists and formats that row through
 * companyText and KQRCompanyFormat. A deficiency link is looked up in the deficiency model of the
 * row's own report. Each function that takes *handled sets it true only for the kinds or tables it
 * owns, so the caller can fall back to its own display for the rest.
 */
#include "document/models/kqrdisplayrules.h"

#include "document/kqrcompanyformat.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"

#include <QBuffer>
#include <QIcon>
#include <QPixmap>

const QString KQRDisplayRules::CompanySeparator = QStringLiteral("  ");
const QString KQRDisplayRules::CameraIconPath = QStringLiteral(":/KQRMainWindow/Resources/icon-camera.png");

namespace
{
// Value of the type column that marks an entry_progress row as a deficiency; only those rows get
// the camera icon.
constexpr int DeficiencyType = 4;
// A valid empty text, unlike the invalid QVariant returned for unowned kinds, so a missing lookup
// shows a blank cell.
const QString Empty = QStringLiteral("");

// Row of the id in the list, or -1 (also for 0 and empty cells: no company has id 0).
int companyRow(KQRSqlTableModel *list, const QVariant &value)
{
    // Null and invalid values stop here, before toInt would turn them into 0.
    if (!list || value.isNull() || !value.isValid())
        return -1;
    const int id = value.toInt();
    // A negative id is also reported as -1.
    return id > 0 ? list->rowById(id) : -1;
}
} // namespace

QString KQRDisplayRules::companyText(KQRSqlTableModel *list, int row, int format)
{
    // The formatter asks for fields by name; each request reads that field of the row as edit-role
    // text from the list as it is now.
    const KQRCompanyFormat::FieldLookup field = [list, row](const QString &name) {
        return list->data(row, name, Qt::EditRole).toString();
    };
    // Any format other than 1 falls back to format 2; for example, 0 and 3 both give format 2.
    return format == 1 ? KQRCompanyFormat::getCompanyFormat1(field, CompanySeparator)
                       : KQRCompanyFormat::getCompanyFormat2(field, CompanySeparator);
}

QVariant KQRDisplayRules::displayKind(KQRSqlTableModel *model, const QModelIndex &index, int kind,
                                      const QVariant &value, bool *handled)
{
    *handled = false;
    // Without a document there are no lists to search, so *handled stays false and the caller
    // shows the value its own way.
    KQRDocument *document = model->getDocument();
    if (!document)
        return QVariant();
    KQRSqlTableModel *persons = document->modelCompany1();
    KQRSqlTableModel *companies = document->modelCompany2();

    switch (kind) {
    case KQRSqlTableModel::DISPLAY_PERSON: {
        *handled = true;
        const int row = companyRow(persons, value);
        return row < 0 ? Empty : companyText(persons, row, 2);
    }
    case KQRSqlTableModel::DISPLAY_COMPANY: {
        *handled = true;
        const int row = companyRow(companies, value);
        return row < 0 ? Empty : companyText(companies, row, 1);
    }
    case KQRSqlTableModel::DISPLAY_COMPANY_FORMAT2:
    case KQRSqlTableModel::DISPLAY_DFCY_PHOTO_COMPANY:
    case KQRSqlTableModel::DISPLAY_DFCY_COMPANY: {
        *handled = true;
        const int row = companyRow(companies, value);
        return row < 0 ? Empty : companyText(companies, row, 2);
    }
    case KQRSqlTableModel::DISPLAY_PERSON_OR_COMPANY: {
        *handled = true;
        // The person list is searched first, so an id found in both lists shows the person; only
        // an id missing there is looked up among companies.
        int row = companyRow(persons, value);
        if (row >= 0)
            return companyText(persons, row, 2);
        row = companyRow(companies, value);
        return row < 0 ? Empty : companyText(companies, row, 2);
    }
    case KQRSqlTableModel::DISPLAY_DFCY_DESCRIPTION: {
        *handled = true;
        // The row's own report, not whichever report a photo window shows: search, scripts and
        // printouts read photo rows of every report.
        const int entryId = model->data(index.row(), QStringLiteral("entry_id"), Qt::EditRole).toInt();
        // A row without a report, or a null or non-positive link, gives empty text before any
        // deficiency model is requested.
        if (entryId <= 0 || value.isNull() || value.toInt() <= 0)
            return Empty;
        KQRSqlTableModel *deficiencies = document->modelEntryDfcy(entryId);
        const int row = deficiencies->rowById(value.toInt());
        return row < 0 ? Empty
                       : deficiencies->data(row, QStringLiteral("description"), Qt::EditRole).toString();
    }
    default:
        // Kinds not listed here return an invalid value with *handled false.
        return QVariant();
    }
}

QVariant KQRDisplayRules::photoToolTip(KQRSqlTableModel *model, const QModelIndex &index, bool *handled)
{
    *handled = false;
    // Only photo rows get a thumbnail tool tip; other tables are left to the caller.
    if (model->tableName() != QLatin1String("entry_photo"))
        return QVariant();
    *handled = true;
    KQRDocument *document = model->getDocument();
    if (!document)
        return Empty;
    const int imageId = model->data(index.row(), QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    const QPixmap thumbnail = document->getImageThumbnailPixmap(imageId);
    // A photo without a thumbnail shows no tool tip instead of an empty image tag.
    if (thumbnail.isNull())
        return Empty;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG bytes stay in memory and are embedded as base64, so the rich-text tool tip needs no
    // file.
    thumbnail.save(&buffer, "JPG");
    return QByteArray("<img src=\"data:image/jpg;base64,") + bytes.toBase64() + QByteArray("\"/>");
}

QVariant KQRDisplayRules::deficiencyDecoration(KQRSqlTableModel *model, const QModelIndex &index)
{
    // Only the image_cnt column of entry_progress can carry the icon.
    if (model->tableName() != QLatin1String("entry_progress") ||
        index.column() != model->fieldIndex(QStringLiteral("image_cnt")))
        return QVariant();
    if (model->data(index.row(), QStringLiteral("type"), Qt::EditRole).toInt() != DeficiencyType)
        return QVariant();
    return QIcon(CameraIconPath);
}
