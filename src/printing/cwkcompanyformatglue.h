#pragma once

#include <QString>

class KQRSqlTableModel;

// The company address formats over a row of a company table model, for the callers that hold a
// model row (list cells, pickers). The formats themselves live in KQRCompanyFormat.
class CWkCompanyFormatGlue
{
public:
    // Fields read with the edit role by column name; "" for a null model or a negative row.
    static QString getCompanyFormat1(const KQRSqlTableModel *model, int row, const QString &separator);
    static QString getCompanyFormat2(const KQRSqlTableModel *model, int row, const QString &separator);
};
