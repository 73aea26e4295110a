#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariant>

class KQRSqlTableModel;

// What the table models show instead of stored values: company names for company ids, a
// deficiency's description for a photo's link, the photo's thumbnail as tool tip and the
// camera symbol of deficiency rows. Nothing is cached, so a changed company shows at once.
class KQRDisplayRules
{
public:
    // Between the fields of a company format in a cell.
    static const QString CompanySeparator; // two blanks
    static const QString CameraIconPath;   // ":/KQRMainWindow/Resources/icon-camera.png"

    // Display role of a company or deficiency kind (1, 2, 3, 5, 9, 10, 11); *handled stays
    // false for the other kinds.
    static QVariant displayKind(KQRSqlTableModel *model, const QModelIndex &index, int kind,
                                const QVariant &value, bool *handled);
    // Tool tip of a photo row: its thumbnail as an HTML image with a data URI (a byte array), or ""
    // when it has none. *handled stays false for other tables.
    static QVariant photoToolTip(KQRSqlTableModel *model, const QModelIndex &index, bool *handled);
    // The camera symbol in the photo-count column of deficiency rows; invalid elsewhere.
    static QVariant deficiencyDecoration(KQRSqlTableModel *model, const QModelIndex &index);

    // Company output format 1 or 2 of a row of a company list, fields joined by two blanks.
    static QString companyText(KQRSqlTableModel *list, int row, int format);
};
