/*
 * Formats the company address of one row of a company table model by handing KQRCompanyFormat a
 * lookup that reads each requested field of that row by column name with the edit role.
 */
#include "printing/cwkcompanyformatglue.h"

#include "document/kqrcompanyformat.h"
#include "document/kqrsqltablemodel.h"

namespace
{
// The lambda keeps the model pointer and the row by value, so it must not be called after the
// model is gone.
KQRCompanyFormat::FieldLookup rowLookup(const KQRSqlTableModel *model, int row)
{
    return [model, row](const QString &field) { return model->data(row, field, Qt::EditRole).toString(); };
}
} // namespace

QString CWkCompanyFormatGlue::getCompanyFormat1(const KQRSqlTableModel *model, int row,
                                                const QString &separator)
{
    if (!model || row < 0)
        return QString();
    return KQRCompanyFormat::getCompanyFormat1(rowLookup(model, row), separator);
}

QString CWkCompanyFormatGlue::getCompanyFormat2(const KQRSqlTableModel *model, int row,
                                                const QString &separator)
{
    if (!model || row < 0)
        return QString();
    return KQRCompanyFormat::getCompanyFormat2(rowLookup(model, row), separator);
}
