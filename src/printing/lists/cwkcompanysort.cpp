/*
 * Holds the last sort field and order of the two tables, and builds an ORDER BY clause from a
 * field and an order for the company list printout.
 */
#include "printing/lists/cwkcompanysort.h"

#include <QStringList>

// Until a table is sorted, both lists order by "pos" ascending.
QString sortColumnCompany1 = QStringLiteral("pos");
QString sortColumnCompany2 = QStringLiteral("pos");
int sortOrderCompany1 = 0;
int sortOrderCompany2 = 0;

QString CWkCompanySort::orderClause(const QString &column, int order)
{
    static const QStringList fields = {
        QStringLiteral("pos"),      QStringLiteral("type"),    QStringLiteral("firstname"),
        QStringLiteral("lastname"), QStringLiteral("company"), QStringLiteral("street"),
        QStringLiteral("plz"),      QStringLiteral("city"),    QStringLiteral("telephone"),
        QStringLiteral("telefax"),  QStringLiteral("mobile"),  QStringLiteral("email")};
    const bool known = fields.contains(column);
    // Example: ("city", 1) gives " ORDER BY city DESC". ("x", 1) gives " ORDER BY pos ASC",
    // because an unknown column also forces ascending order.
    return QStringLiteral(" ORDER BY ") + (known ? column : QStringLiteral("pos")) +
           (known && order == 1 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}
