// What the working-hours printout reads from the document.
#include "printing/timerecording/cwkprintouttimerecording.h"

#include "document/kqrcompanyformat.h"
#include "printing/cwktexts.h"
#include "printing/lists/cwklistprintout.h"
#include "printing/report/sections/sectionquery.h"
#include "printing/report/sections/workforcecells.h"

#include <QHash>
#include <QStringList>

namespace
{
// The class name under which this file's statements report their errors.
const QString ClassName = QStringLiteral("CWkPrintoutTimeRecording");

// The shared workforce cells look these words up in this printout's context.
[[maybe_unused]] const char *const Words[] = {
    QT_TRANSLATE_NOOP("CWkPrintoutTimeRecording", "Person"),
    QT_TRANSLATE_NOOP("CWkPrintoutTimeRecording", "Personen"),
    QT_TRANSLATE_NOOP("CWkPrintoutTimeRecording", "min"),
    QT_TRANSLATE_NOOP("CWkPrintoutTimeRecording", "Mannstunden"),
};

// The report condition shared by the report list and the summary; reversed ranges are put
// in order. With reportColumn, a range selects the reports by that column (see inRange).
QString reportCondition(const QBitArray &filter, bool useRange, QDate &from, QDate &to,
                        const QString &reportColumn = QString())
{
    // Bit 0 selects the one report bound to :id and overrides any range.
    if (filter.testBit(0))
        return QStringLiteral(" WHERE entry.id=:id");
    if (!useRange)
        return QString();
    // from and to are references, so the swap reaches the caller's copies, which are the ones
    // later bound. A range from the 10th back to the 3rd binds the 3rd as :fromDate.
    if (to < from)
        std::swap(from, to);
    if (!reportColumn.isEmpty())
        return QStringLiteral(" WHERE ") + CWkListPrintout::inRange(reportColumn);
    return QStringLiteral(" WHERE entry.inspection_date BETWEEN :fromDate AND :toDate");
}

void bindReports(SectionQuery &q, int selectedReportId, const QDate &from, const QDate &to)
{
    // All three names are bound on every statement; bind drops the names a condition does not use.
    q.bind(QStringLiteral(":id"), selectedReportId);
    q.bind(QStringLiteral(":fromDate"), from);
    q.bind(QStringLiteral(":toDate"), to);
}
} // namespace

void CWkPrintoutTimeRecording::getEntries2Print(const QBitArray &filter, const QBitArray &sort, bool useRange,
                                                QDate from, QDate to, Reports &reports)
{
    // The size is checked first because testBit needs an index inside the array; a short array
    // sorts newest first. Reports with the same date keep id order either way.
    const QString statement =
        QStringLiteral("SELECT id, inspection_date FROM entry") +
        reportCondition(filter, useRange, from, to) +
        (sort.size() > 1 && sort.testBit(1) ? QStringLiteral(" ORDER BY inspection_date ASC, id ASC")
                                            : QStringLiteral(" ORDER BY inspection_date DESC, id ASC"));
    SectionQuery q(statement, QStringLiteral("getEntries2Print"), __LINE__, ClassName);
    bindReports(q, selectedReportId, from, to);
    if (!q.exec())
        return;
    while (q.next())
        reports.append(
            {q.integer(QStringLiteral("id")), reformat_date(q.text(QStringLiteral("inspection_date")))});
}

QString CWkPrintoutTimeRecording::getCompanySelection(QString prefix, QString table,
                                                      const QList<int> &companyIds) const
{
    // No ids means no restriction, not an empty selection.
    if (companyIds.isEmpty())
        return QString();
    QStringList ids;
    for (int id : companyIds)
        ids << QString::number(id);
    // For example, prefix " AND ", table "entry_workforce" and ids 3 and 7 give " AND
    // entry_workforce.company_id IN (3,7)".
    return prefix + table + QStringLiteral(".company_id IN (%1)").arg(ids.join(QLatin1Char(',')));
}

int CWkPrintoutTimeRecording::getTimeRecordingData(int reportId, CColumn &company, CColumn &persons,
                                                   CColumn &personType, CColumn &time, CColumn &breaks,
                                                   CColumn &hours, const QBitArray &filter,
                                                   const QList<int> &companyIds, double &totalHours) const
{
    WorkforceCells cells;
    // Bit 2 restricts the rows to the chosen companies.
    if (filter.testBit(2))
        cells.condition =
            getCompanySelection(QStringLiteral(" AND "), QStringLiteral("entry_workforce"), companyIds);
    // Rows come by id, not by position as in the default order.
    cells.order = QStringLiteral("entry_workforce.id, entry_time_recording.id");
    // With bit 1 clear, only workforce with an existing company is kept. Both ids must be
    // non-null, since the left join leaves companyCompanyID null for a company_id naming no
    // company. These rows are also left out of the totals.
    if (!filter.testBit(1)) {
        cells.rowFilter = [](const SectionQuery &q) {
            return !q.isNull(QStringLiteral("workforceCompanyID")) &&
                   !q.isNull(QStringLiteral("companyCompanyID"));
        };
    }
    // Shown for workforce without a company, which only passes with bit 1 set.
    cells.noCompanyText = CWkTexts::self()->text(56);
    cells.trContext = "CWkPrintoutTimeRecording";
    cells.className = ClassName;
    cells.functionName = QStringLiteral("getTimeRecordingData");
    cells.smallFont = smallFont;
    return cells.gather(reportId, company, persons, personType, time, breaks, hours, totalHours);
}

void CWkPrintoutTimeRecording::getTimeRecordingCompanyData(
    const QBitArray &filter, bool useRange, QDate from, QDate to, const QList<int> &companyIds,
    QList<CWkPrintoutTimeRecordingCompanyData> &records)
{
    QStringList companyColumns;
    for (const QString &c : CompanyColumns)
        companyColumns << QStringLiteral("company.") + c;
    // The inner join keeps only reports that have workforce. The left joins keep workforce without
    // time records or without a company, with their hours and company columns null.
    QString statement =
        QStringLiteral("SELECT entry_workforce.entry_id, entry.inspection_date, company.id, %1, "
                       "entry_time_recording.hours FROM entry INNER JOIN entry_workforce ON "
                       "entry.id=entry_workforce.entry_id LEFT JOIN entry_time_recording ON "
                       "entry_time_recording.workforce_id=entry_workforce.id LEFT JOIN company ON "
                       "company.id=entry_workforce.company_id")
            .arg(companyColumns.join(QStringLiteral(", ")));
    const QString condition =
        reportCondition(filter, useRange, from, to, QStringLiteral("entry_workforce.entry_id"));
    statement += condition;
    // WHERE or AND is chosen by whether reportCondition already opened a WHERE clause.
    if (filter.testBit(2))
        statement +=
            getCompanySelection(condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "),
                                QStringLiteral("entry_workforce"), companyIds);
    // A company's hours add up in stored order, however SQLite reads the rows.
    statement += QStringLiteral(
        " ORDER BY company.company ASC, company.id ASC, entry_workforce.id, entry_time_recording.id");
    SectionQuery q(statement, QStringLiteral("getTimeRecordingCompanyData"), __LINE__, ClassName);
    bindReports(q, selectedReportId, from, to);
    if (!q.exec())
        return;

    // Workforce without a company stays apart from every company, and companies without a
    // name are kept apart by their id; named companies merge with their namesakes.
    QHash<QString, int> recordOf;
    while (q.next()) {
        // company.id, read as "id", is null both for workforce without a company_id and for one
        // naming no company.
        const bool noCompany = q.isNull(QStringLiteral("id"));
        if (noCompany && !filter.testBit(1))
            continue;
        const int companyId = noCompany ? 0 : q.integer(QStringLiteral("id"));
        QString name = noCompany ? QString() : q.text(QStringLiteral("company"));
        QString key;
        // The prefixes "-", "n:" and "i:" keep the three kinds of key apart, so a name never
        // collides with an id.
        if (noCompany) {
            key = QStringLiteral("-");
        } else if (!name.isEmpty()) {
            key = QStringLiteral("n:") + name;
        } else {
            key = QStringLiteral("i:") + QString::number(companyId);
            // An unnamed company is shown as formatted from its other columns.
            name = KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), false);
        }
        // A workforce row without time records reads 0 hours but still moves the company's dates.
        const double h = q.number(QStringLiteral("hours"));
        // The first ten characters are parsed as an ISO date; text that does not parse gives a
        // null date.
        const QDate date = QDate::fromString(q.text(QStringLiteral("inspection_date")).left(10), Qt::ISODate);
        const auto found = recordOf.constFind(key);
        if (found == recordOf.constEnd()) {
            // records keeps first-appearance order, which is the ORDER BY order, and recordOf maps
            // each key to its index there.
            recordOf.insert(key, records.size());
            // The first row sets both dates and the starting hours.
            records.append({companyId, name, h, date, date});
            continue;
        }
        CWkPrintoutTimeRecordingCompanyData &r = records[found.value()];
        // A null date counts lowest.
        if (date.toJulianDay() < r.firstDate.toJulianDay())
            r.firstDate = date;
        if (date.toJulianDay() > r.lastDate.toJulianDay())
            r.lastDate = date;
        r.hours += h;
    }
}
