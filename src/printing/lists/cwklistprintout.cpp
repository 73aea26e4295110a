/*
 * Reads the rows of a list printout from the database and sorts them for printing. The Source
 * supplies the table, the queries, the column layout, the company format and the date prefixes.
 * read_data turns the filter bits into Clauses, runs the company query through runQuery and, when
 * asked, the query for rows without a company. Each row becomes cells from Source::cells plus a
 * date key kept in m_dateKeys in parallel. sort reorders rows and date keys together, by company
 * or by date.
 */
#include "printing/lists/cwklistprintout.h"

#include "document/kqrcompanyformat.h"
#include "document/kqrdocumentschema.h"
#include "printing/cwkshared.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <numeric>

namespace
{
const QStringList &companyFields()
{
    // These are the fields read from each company row to build its company text.
    static const QStringList fields = {
        QStringLiteral("type"),    QStringLiteral("firstname"), QStringLiteral("lastname"),
        QStringLiteral("company"), QStringLiteral("street"),    QStringLiteral("plz"),
        QStringLiteral("city"),    QStringLiteral("telephone"), QStringLiteral("telefax"),
        QStringLiteral("mobile"),  QStringLiteral("email")};
    return fields;
}
} // namespace

CWkListPrintout::CWkListPrintout(QObject *parent, int currentReportId, const QString &title, Source source)
    : CWkTablePrintout(parent, currentReportId, title), m_source(std::move(source))
{
    // The class-wide indexes stay in step for the table printout's own use; sorting reads
    // this object's source.
    dateIdx_ = m_source.dateIdx;
    companyIdx_ = m_source.companyIdx;
    rowSize = m_source.columnCount;
}

QDate CWkListPrintout::dateValue(const QVariant &value)
{
    if (value.isNull())
        return QDate();
    if (value.type() == QVariant::Date || value.type() == QVariant::DateTime)
        return value.toDate();
    // Only the first ten characters, the length of yyyy-MM-dd, are kept, so a date-time text
    // counts as its day.
    const QString text = value.toString().trimmed().left(10);
    // A day as the program stores it is read directly: the format parser costs more than all
    // else of a list row, seconds for the whole of a large diary. Any other text keeps the
    // parser's own answer.
    const QByteArray latin = text.toLatin1();
    const QDate stored = KQRDocumentSchema::dateOfText(latin.constData(), latin.size());
    // When dateOfText gives no valid date, QDate's own parser decides, and it also gives an
    // invalid date on failure.
    return stored.isValid() ? stored : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString CWkListPrintout::dateText(const QVariant &value)
{
    const QDate d = dateValue(value);
    return CWkPrintout::short_date(d);
}

QString CWkListPrintout::companyText(const QSqlQuery &q) const
{
    QMap<QString, QString> record;
    for (const QString &field : companyFields())
        record.insert(field, q.value(field).toString().trimmed());
    // Format 2 selects the second layout; any other value selects the first.
    return m_source.companyFormat == 2
               ? KQRCompanyFormat::getCompany4ReportFormat2(record, m_source.multiLineCompany)
               : KQRCompanyFormat::getCompany4ReportFormat1(record, m_source.multiLineCompany);
}

QString CWkListPrintout::prefixed(const char *prefix, const QString &date) const
{
    // An empty date or a null prefix gives an empty text, so a prefix is never printed alone.
    if (date.isEmpty() || !prefix)
        return QString();
    // The prefix is translated in the context of the object's runtime class name.
    return QCoreApplication::translate(metaObject()->className(), prefix) + date;
}

QString CWkListPrintout::reformatEntryDate(const QString &date) const
{
    return prefixed(m_source.entryDatePrefix, date);
}

QString CWkListPrintout::reformatRemedyDate(const QString &date) const
{
    return prefixed(m_source.remedyDatePrefix, date);
}

QString CWkListPrintout::reformatPlanDate(const QString &date) const
{
    return prefixed(m_source.planDatePrefix, date);
}

CWkListPrintout::Clauses CWkListPrintout::clauses(const QBitArray &filter, bool useDates, QDate from,
                                                  QDate to)
{
    Clauses c;
    // Filter bit 0 limits the list to the current report, bit 1 adds rows without a company, and
    // bit 2 limits the companies; missing bits count as off.
    c.currentOnly = filter.size() > 0 && filter.testBit(0);
    c.useDates = useDates;
    if (useDates) {
        c.from = from;
        c.to = to;
        // A range given end first is swapped so that BETWEEN still matches it.
        if (c.to < c.from)
            std::swap(c.from, c.to);
    }
    return c;
}

QString CWkListPrintout::inRange(const QString &reportColumn)
{
    // Rows are kept whose report, found through the given column, has an inspection date within
    // the range.
    return QStringLiteral("%1 IN (SELECT id FROM entry WHERE inspection_date BETWEEN :fromDate AND :toDate)")
        .arg(reportColumn);
}

QString CWkListPrintout::storedOrder(const QString &table)
{
    return QStringLiteral(" ORDER BY %1.id").arg(table);
}

bool CWkListPrintout::runQuery(QSqlQuery &q, QString text, const QString &reportColumn,
                               const QString &currentClause, const QString &extra, const Clauses &c,
                               const char *function, int line, const std::function<void()> &eachRow)
{
    // Without a report column, the condition names entry.inspection_date directly, so the query
    // text itself must include entry.
    if (c.useDates)
        text += reportColumn.isEmpty()
                    ? QStringLiteral(" AND entry.inspection_date BETWEEN :fromDate AND :toDate")
                    : QStringLiteral(" AND ") + inRange(reportColumn);
    if (c.currentOnly)
        text += currentClause;
    text += extra;
    // Read once from first to last: a query that may go back keeps every row read so far,
    // which for the whole of a large diary costs far more than the rows themselves.
    q.setForwardOnly(true);
    if (q.prepare(text)) {
        // Only the placeholders that were appended are bound. :id comes from currentClause, and
        // the dates come from the range clause.
        if (c.currentOnly)
            q.bindValue(QStringLiteral(":id"), currentReportId);
        if (c.useDates) {
            q.bindValue(QStringLiteral(":fromDate"), c.from.toString(Qt::ISODate));
            q.bindValue(QStringLiteral(":toDate"), c.to.toString(Qt::ISODate));
        }
        if (q.exec()) {
            // The rows of a whole diary take seconds to read: the window goes on answering.
            for (int n = 1; q.next(); ++n) {
                eachRow();
                // Every 256 rows the run reports progress and checks for a stop. A stop returns
                // false before the error check.
                if (n % 256 == 0) {
                    reportRunProgress(0, 0);
                    if (runStopped())
                        return false;
                }
            }
        }
    }
    // Failures from both prepare and exec end up in lastError, so the result is true only when
    // neither failed.
    CWkShared::check_sql_error(q.lastError(), QString::fromLatin1(metaObject()->className()),
                               QString::fromLatin1(function), line);
    return !q.lastError().isValid();
}

void CWkListPrintout::appendRow(const QVector<QString> &cells, const QDate &date)
{
    rows.append(cells);
    // ISO text sorts in date order when compared as a string; a row without a date gets an empty
    // key, which sorts before every date.
    m_dateKeys.append(date.isValid() ? date.toString(Qt::ISODate) : QString());
}

bool CWkListPrintout::read_data(const QBitArray &filter, bool useDates, QDate from, QDate to,
                                const QList<int> &companyIds)
{
    const Clauses c = clauses(filter, useDates, from, to);
    const QString current = QStringLiteral(" AND %1.entry_id=:id").arg(m_source.table);
    const QString company =
        filter.size() > 2 && filter.testBit(2) ? firms_cmd(m_source.table, companyIds) : QString();

    QSqlQuery q(database());
    // Both queries share q, so the lambda reads whichever row runQuery has just moved to.
    const auto add = [&](const QString &companyCell, bool companyRow) {
        appendRow(m_source.cells(*this, q, companyCell, companyRow),
                  dateValue(q.value(QStringLiteral("inspection_date"))));
    };
    const QString reports = m_source.table + QStringLiteral(".entry_id");
    const QString order = storedOrder(m_source.table);
    // The company filter goes before the ORDER BY. If this query fails or is stopped, the second
    // one does not run.
    if (!runQuery(q, m_source.companyQuery, reports, current, company + order, c, "read_data", 1,
                  [&] { add(companyText(q), true); }))
        return false;
    // Rows without a company follow the company rows, with an empty company cell, until sort
    // reorders them.
    if (filter.size() > 1 && filter.testBit(1))
        return runQuery(q, m_source.noCompanyQuery, reports, current, order, c, "read_data", 2,
                        [&] { add(QString(), false); });
    return true;
}

CWkListPrintout::SortKey CWkListPrintout::sortKey(int i) const
{
    const QVector<QString> &row = rows.at(i);
    // The company key is lowercased so the order ignores case; a row too short for the company
    // column gets an empty key.
    return {m_source.companyIdx < row.size() ? row.at(m_source.companyIdx).toLower() : QString(),
            m_dateKeys.value(i)};
}

bool CWkListPrintout::sort_firma_desc(const SortKey &a, const SortKey &b)
{
    // Companies are ordered descending, and within one company the dates run ascending.
    if (a.company != b.company)
        return a.company > b.company;
    return a.date < b.date;
}

bool CWkListPrintout::sort_firma_asc(const SortKey &a, const SortKey &b)
{
    if (a.company != b.company)
        return a.company < b.company;
    return a.date < b.date;
}

bool CWkListPrintout::sort_date_desc(const SortKey &a, const SortKey &b)
{
    // Dates are ordered descending; rows on the same day are ordered by company ascending.
    if (a.date != b.date)
        return a.date > b.date;
    return a.company < b.company;
}

bool CWkListPrintout::sort_date_asc(const SortKey &a, const SortKey &b)
{
    if (a.date != b.date)
        return a.date < b.date;
    return a.company < b.company;
}

void CWkListPrintout::sort(const QBitArray &sortBits)
{
    if (rows.isEmpty())
        return;
    // Example: sortBits {1, 0} selects sort_date_desc. With no bits at all, the list is sorted by
    // company, descending.
    const bool byDate = sortBits.size() > 0 && sortBits.testBit(0);
    const bool ascending = sortBits.size() > 1 && sortBits.testBit(1);
    bool (*less)(const SortKey &, const SortKey &) = byDate ? (ascending ? sort_date_asc : sort_date_desc)
                                                            : (ascending ? sort_firma_asc : sort_firma_desc);

    QVector<SortKey> keys(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        keys[i] = sortKey(i);
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // The keys are built once, and a stable sort over indexes keeps rows with equal keys in their
    // read order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys.at(a), keys.at(b)); });

    QList<QVector<QString>> sorted;
    QVector<QString> dates;
    sorted.reserve(rows.size());
    // Rows and date keys are rebuilt from the same order, so m_dateKeys stays parallel to rows.
    for (int i : qAsConst(order)) {
        sorted.append(rows.at(i));
        dates.append(m_dateKeys.value(i));
    }
    rows = sorted;
    m_dateKeys = dates;
}
