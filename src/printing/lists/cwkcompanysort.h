#pragma once

#include <QString>

// The field name and order (0 ascending, 1 descending) by which the person list and the
// company list were last sorted in their tables; "pos" ascending until the user sorts.
// The tables set them, the company list printout orders by them.
extern QString sortColumnCompany1;
extern QString sortColumnCompany2;
extern int sortOrderCompany1;
extern int sortOrderCompany2;

namespace CWkCompanySort
{
// " ORDER BY <field> ASC|DESC" from a known company field only; anything else gives "pos"
// ascending, as the values end up in the statement text.
QString orderClause(const QString &column, int order);
} // namespace CWkCompanySort
