/*
 * Builds the equipment usage printout. runQuery extends one of four SQL statements with filter,
 * date range and sort clauses and hands each row to a callback. getEquipmentData lays the rows out
 * as three columns of cells (machine, date and times, remarks) with subtotals per machine group,
 * while getEquipmentCompanyData folds them into one record per company and machine. printTable
 * measures the widths once, then runs drawTable and the optional company summary twice, first with
 * drawing off to count pages and then to paint. heading and m_pageFinished are shared with
 * firstPage and next_page to title each page and keep a page from being finished twice.
 */
#include "printing/equipment/cwkprintoutequipment.h"

#include "document/kqrcompanyformat.h"
#include "platform/prompter.h"
#include "printing/cwkshared.h"
#include "printing/cwktableprintout.h"
#include "printing/cwktexts.h"
#include "printing/lists/cwklistprintout.h"

#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <functional>
#include <memory>

const QString CWkPrintoutEquipment::TimeFormat = QStringLiteral("hh:mm");

namespace
{
// Each name is also a column selected by TableCompanySql, read by that name into the map passed to
// KQRCompanyFormat.
const char *const CompanyFields[] = {"type", "firstname", "lastname", "company", "street", "plz",
                                     "city", "telephone", "telefax",  "mobile",  "email"};

// Ends inside its WHERE condition because runQuery appends further AND clauses and the ORDER BY.
const QString TableCompanySql = QStringLiteral(
    "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_zone, "
    "entry_equipment.company_id, entry_equipment.entry_time, entry_equipment.exit_time, "
    "entry_equipment.operating_time, entry_equipment.downtime, entry_equipment.downtime_reasons, "
    "entry_equipment.comment, company.type, company.firstname, company.lastname, company.company, "
    "company.street, company.plz, company.city, company.telephone, company.telefax, company.mobile, "
    "company.email, entry.inspection_date FROM entry_equipment,entry,company ON "
    "entry.id=entry_equipment.entry_id WHERE company.id = entry_equipment.company_id");
// Entries without a company id, or whose id matches no company row. There are no company columns,
// so rows from here are read with withCompany false.
const QString TableNoCompanySql = QStringLiteral(
    "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_zone, "
    "entry_equipment.entry_time, entry_equipment.exit_time, entry_equipment.operating_time, "
    "entry_equipment.downtime, entry_equipment.downtime_reasons, entry_equipment.comment, "
    "entry.inspection_date FROM entry_equipment,entry ON entry.id=entry_equipment.entry_id WHERE "
    "(entry_equipment.company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
    "company.id=entry_equipment.company_id))");
const QString SummaryCompanySql = QStringLiteral(
    "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.company_id, "
    "entry_equipment.operating_time, entry_equipment.downtime, company.company, entry.inspection_date "
    "FROM entry_equipment,entry,company ON entry.id=entry_equipment.entry_id WHERE company.id = "
    "entry_equipment.company_id");
const QString SummaryNoCompanySql = QStringLiteral(
    "SELECT entry_equipment.id, entry_equipment.equipment, entry_equipment.operating_time, "
    "entry_equipment.downtime, entry.inspection_date FROM entry_equipment,entry ON "
    "entry.id=entry_equipment.entry_id WHERE (entry_equipment.company_id IS NULL OR NOT EXISTS (SELECT * "
    "FROM company where company.id=entry_equipment.company_id))");

// Indices past the end count as unset, so a short or empty QBitArray turns every option off.
bool bit(const QBitArray &bits, int i)
{
    return bits.size() > i && bits.testBit(i);
}

QString text(const QSqlQuery &q, const char *column)
{
    return q.value(QLatin1String(column)).toString().trimmed();
}

// QVariant::toInt yields 0 for NULL or non-numeric values, so missing times count as zero minutes.
int minutes(const QSqlQuery &q, const char *column)
{
    return q.value(QLatin1String(column)).toInt();
}

// Takes a native date value as it is. Text has its first ten characters read as an ISO date, which
// also drops a trailing time part. Anything else gives an invalid QDate.
QDate date(const QSqlQuery &q)
{
    const QVariant v = q.value(QStringLiteral("inspection_date"));
    if (v.type() == QVariant::Date || v.type() == QVariant::DateTime)
        return v.toDate();
    return QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
}

// Runs one of the four statements with the clauses the choices select; eachRow per result row.
// companyClause only for the company statements. Reports an error; true without one.
bool runQuery(int currentReportId, QString sql, const QString &companyClause, const QBitArray &filterBits,
              bool ascending, bool useDates, QDate from, QDate to, const QString &order, const char *function,
              int line, const std::function<void(const QSqlQuery &)> &eachRow)
{
    // The clause is appended directly after the statement's own WHERE condition, so it has to
    // bring its own leading operator.
    sql += companyClause;
    const bool current = bit(filterBits, 0);
    // The current-report filter wins over the date range; with filter bit 0 set the dates are
    // ignored.
    const bool range = !current && useDates;
    if (current)
        sql += QStringLiteral(" AND entry_equipment.entry_id=:entry_id");
    else if (range)
        sql += QStringLiteral(" AND ") + CWkListPrintout::inRange(QStringLiteral("entry_equipment.entry_id"));
    // A reversed range is swapped so the bound from-date is never after the to-date.
    if (to < from)
        std::swap(from, to);
    // Entries of equal keys keep their stored order, however SQLite reads them.
    sql += QStringLiteral(" ORDER BY ") + order +
           (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) +
           QStringLiteral(", entry_equipment.id");
    QSqlQuery q(CWkPrintout::database());
    // Read once from first to last (see CWkListPrintout::runQuery).
    q.setForwardOnly(true);
    // When prepare fails nothing runs, but the failure still reaches lastError and is reported
    // below.
    if (q.prepare(sql)) {
        if (range) {
            q.bindValue(QStringLiteral(":fromDate"), from.toString(Qt::ISODate));
            q.bindValue(QStringLiteral(":toDate"), to.toString(Qt::ISODate));
        }
        if (current)
            q.bindValue(QStringLiteral(":entry_id"), currentReportId);
        if (q.exec())
            while (q.next())
                eachRow(q);
    }
    CWkShared::check_sql_error(q.lastError(), QStringLiteral("CWkPrintoutEquipment"),
                               QString::fromLatin1(function), line);
    // True exactly when no error remains in lastError, whether it came from prepare or exec.
    return !q.lastError().isValid();
}

// Width of the widest cell as measure reports it; 0 for an empty column.
int widest(const std::function<QRect(const CCell &)> &measure, const CColumn &column)
{
    int w = 0;
    for (const CCell &cell : column)
        w = std::max(w, measure(cell).width());
    return w;
}

// A cell made only of empty spacer texts counts as empty. drawTable draws such all-empty rows as a
// rule instead of text.
bool holdsText(const CCell &cell)
{
    for (const CText &t : cell)
        if (!t.text.isEmpty())
            return true;
    return false;
}

constexpr int LineFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
constexpr int RightFlags = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip;
// A word wider than its column breaks inside it instead of running over the next column.
constexpr int ColumnWrap = CWkPrintout::WrapFlags | Qt::TextWrapAnywhere;
} // namespace

// One machine entry as read from either table statement.
struct CWkPrintoutEquipment::Row {
    // companyText is the formatted block shown under the machine; companyName is only compared to
    // split groups.
    QString equipment, zone, companyText, companyName, entryTime, exitTime, reasons, comment;
    int operating = 0;
    int down = 0;
    QDate date;
};

CWkPrintoutEquipment::CWkPrintoutEquipment(QObject *parent, int reportId, const QList<int> &reportIds)
    : CWkPrintoutReport(parent, reportIds)
{
    // Bound as :entry_id when filter bit 0 restricts the printout to this report.
    currentReportId = reportId;
}

QString CWkPrintoutEquipment::reformatTime(const QString &time) const
{
    // Stored times may come with a one-digit hour.
    QTime t = QTime::fromString(time, Qt::ISODate);
    for (const char *format : {"H:mm:ss", "H:mm"})
        if (!t.isValid())
            t = QTime::fromString(time, QLatin1String(format));
    // Midnight is treated as no time: "0:00" parses as 00:00 and yields an empty string.
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0))
        return QString();
    return t.toString(TimeFormat);
}

// With entry "07:00", exit "16:00", operating 540 and down 60, the result is text 59 with 07:00,
// two spaces, text 60 with 16:00, then lines for down time duration(60), operating time
// duration(540) and performance time duration(480).
QString CWkPrintoutEquipment::timesText(const QString &entryTime, const QString &exitTime, int operating,
                                        int down) const
{
    const CWkTexts *texts = CWkTexts::self();
    const QString hours = QLatin1Char(' ') + tr("Stunden");
    QString t;
    if (!entryTime.isEmpty())
        t += texts->text(59).arg(entryTime);
    // t is non-empty here only when an entry time was written, so the two spaces follow it even if
    // no exit time comes.
    if (!t.isEmpty())
        t += QStringLiteral("  ");
    if (!exitTime.isEmpty())
        t += texts->text(60).arg(exitTime);
    if (!entryTime.isEmpty() || !exitTime.isEmpty())
        t += QLatin1Char('\n');
    if (down > 0)
        t += texts->text(61) + period2TimeString(down) + hours + QLatin1Char('\n');
    // Operating and performance lines appear when either time is positive. The down line only
    // appears when down is positive.
    if (down > 0 || operating > 0)
        t += texts->text(62) + period2TimeString(operating) + hours + QLatin1Char('\n') + texts->text(66) +
             period2TimeString(operating - down) + hours;
    return t;
}

CCell CWkPrintoutEquipment::remarksCell(const QString &entryTime, bool hasTimes, const QString &reasons,
                                        const QString &comment) const
{
    const CWkTexts *texts = CWkTexts::self();
    CCell cell;
    if (!reasons.isEmpty()) {
        // Empty texts push the reasons down past the date line and, with an entry time, the
        // presence line too, so they sit level with the down-time line of the times cell.
        const int spacers = !entryTime.isEmpty() ? 2 : hasTimes ? 1 : 0;
        for (int i = 0; i < spacers; ++i)
            cell << CText(QString());
        cell << CText(texts->text(63).arg(reasons));
    }
    if (!comment.isEmpty()) {
        // When reasons exist they have already done the aligning, so the comment then follows them
        // directly.
        if (reasons.isEmpty() && (!entryTime.isEmpty() || hasTimes))
            cell << CText(QString());
        cell << CText(texts->text(67) + comment);
    }
    return cell;
}

// Grouping by equipment, and by company with withCompany, works only because the rows arrive
// ordered by those keys. All three columns get one cell per entry and two per subtotal, so they
// stay row-aligned.
void CWkPrintoutEquipment::addRows(QList<Row> &rows, CColumn &c1, CColumn &c2, CColumn &c3,
                                   bool withCompany) const
{
    const CWkTexts *texts = CWkTexts::self();
    const QString hours = QLatin1Char(' ') + tr("Stunden");
    int count = 0;
    int operatingSum = 0;
    int downSum = 0;
    const auto subtotal = [&]() {
        // A group of one entry already shows its own times, and a group with no positive time has
        // nothing to add up.
        if (count < 2 || (operatingSum <= 0 && downSum <= 0))
            return;
        // An empty row in every column; drawTable draws it as a separator rule above the subtotal.
        c1 << CCell();
        c2 << CCell();
        c3 << CCell();
        c1 << CCell{CText(texts->text(68))};
        // Three entries with down 30, 0, 0 and operating 120, 60, 0 give down 30, operating 180
        // and performance 150.
        c2 << CCell{CText(texts->text(61) + period2TimeString(downSum) + hours),
                    CText(texts->text(62) + period2TimeString(operatingSum) + hours),
                    CText(texts->text(66) + period2TimeString(operatingSum - downSum) + hours)};
        c3 << CCell();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        const bool newGroup = i == 0 || r.equipment != rows.at(i - 1).equipment ||
                              (withCompany && r.companyName != rows.at(i - 1).companyName);
        if (newGroup && i > 0) {
            subtotal();
            // count is reset to 1 by the new group's head just below.
            operatingSum = downSum = 0;
        }
        if (newGroup) {
            count = 1;
            CCell head{CText(r.equipment, headlineFont)};
            if (withCompany)
                head << CText(r.companyText);
            head << CText(r.zone, smallFont);
            c1 << head;
        } else {
            ++count;
            // The zone is repeated within a group only when it changes. Otherwise an empty cell
            // keeps the first column aligned with the other two.
            c1 << (r.zone != rows.at(i - 1).zone ? CCell{CText(r.zone, smallFont)} : CCell());
        }
        const bool hasTimes = r.down > 0 || r.operating > 0;
        const QString dateText = short_date(r.date);
        c2 << CCell{CText(dateText), CText(timesText(r.entryTime, r.exitTime, r.operating, r.down))};
        c3 << remarksCell(r.entryTime, hasTimes, r.reasons, r.comment);
        operatingSum += r.operating;
        downSum += r.down;
    }
    // The last group has no following group to trigger its subtotal; on an empty list there is
    // none to print.
    if (!rows.isEmpty())
        subtotal();
}

bool CWkPrintoutEquipment::getEquipmentData(CColumn &c1, CColumn &c2, CColumn &c3,
                                            const QBitArray &filterBits, const QBitArray &sortBits,
                                            bool useDates, QDate fromDate, QDate toDate,
                                            const QList<int> &companyIds) const
{
    // Only bit 1 of sortBits is read here; it picks ASC or DESC for the whole ORDER BY.
    const bool ascending = bit(sortBits, 1);
    const auto time = [this](const QString &t) { return reformatTime(t); };
    // Returns a row reader that appends to the given list. The list is a local of this function
    // and outlives both runQuery calls.
    const auto read = [&](QList<Row> &rows, bool withCompany) {
        return [&rows, withCompany, time](const QSqlQuery &q) {
            Row r;
            r.equipment = text(q, "equipment");
            r.zone = text(q, "operating_zone");
            if (withCompany) {
                QMap<QString, QString> record;
                for (const char *field : CompanyFields)
                    record.insert(QLatin1String(field), text(q, field));
                r.companyText = KQRCompanyFormat::getCompany4ReportFormat1(record, true);
                r.companyName = text(q, "company");
            }
            r.entryTime = time(text(q, "entry_time"));
            r.exitTime = time(text(q, "exit_time"));
            r.operating = minutes(q, "operating_time");
            r.down = minutes(q, "downtime");
            r.reasons = text(q, "downtime_reasons");
            r.comment = text(q, "comment");
            r.date = date(q);
            rows << r;
        };
    };
    QList<Row> rows;
    // The company restriction applies only with filter bit 2 and only to the company statement.
    const QString companyClause =
        bit(filterBits, 2) ? CWkTablePrintout::firms_cmd(QStringLiteral("entry_equipment"), companyIds)
                           : QString();
    const bool ok =
        runQuery(currentReportId, TableCompanySql, companyClause, filterBits, ascending, useDates, fromDate,
                 toDate, QStringLiteral("entry_equipment.equipment, company.company, entry.inspection_date"),
                 "getEquipmentData", 1, read(rows, true));
    // Rows read before a failure are still laid out before false is returned.
    addRows(rows, c1, c2, c3, true);
    if (!ok)
        return false;
    // Entries without a company only come with filter bit 1. Their groups follow all company
    // groups in the columns.
    if (!bit(filterBits, 1))
        return true;
    // Cleared so that the company rows already laid out are not added a second time.
    rows.clear();
    const bool ok2 =
        runQuery(currentReportId, TableNoCompanySql, QString(), filterBits, ascending, useDates, fromDate,
                 toDate, QStringLiteral("entry_equipment.equipment, entry.inspection_date"),
                 "getEquipmentData", 2, read(rows, false));
    addRows(rows, c1, c2, c3, false);
    return ok2;
}

void CWkPrintoutEquipment::getEquipmentCompanyData(const QBitArray &filterBits, const QBitArray &sortBits,
                                                   bool useDates, QDate fromDate, QDate toDate,
                                                   const QList<int> &companyIds,
                                                   QList<CWkPrintoutEquipmentCompanyData> &records) const
{
    const bool ascending = bit(sortBits, 1);
    const auto collect = [&records](bool withCompany) {
        // Rows of one key follow one another; each key starts a record.
        auto first = std::make_shared<bool>(true);
        return [&records, withCompany, first](const QSqlQuery &q) {
            // Rows from the statement without companies get id 0 and an empty company name.
            const int id = withCompany ? q.value(QStringLiteral("company_id")).toInt() : 0;
            const QString company = withCompany ? text(q, "company") : QString();
            const QString equipment = text(q, "equipment");
            const int operating = minutes(q, "operating_time");
            const int performance = operating - minutes(q, "downtime");
            const QDate d = date(q);
            // Grouping relies on the ORDER BY keeping rows of one company and machine together; a
            // change in either starts a new record.
            if (*first || records.last().companyName != company ||
                records.last().equipmentName != equipment) {
                *first = false;
                records << CWkPrintoutEquipmentCompanyData{id,          company, equipment, operating,
                                                           performance, d,       d};
                return;
            }
            CWkPrintoutEquipmentCompanyData &r = records.last();
            // Rows may come in ascending or descending date order, so both bounds are widened as
            // needed rather than taken from the first and last row.
            if (d.isValid() && (!r.firstDate.isValid() || d < r.firstDate))
                r.firstDate = d;
            if (d > r.lastDate)
                r.lastDate = d;
            r.operatingTime += operating;
            r.performanceTime += performance;
        };
    };
    const QString companyClause =
        bit(filterBits, 2) ? CWkTablePrintout::firms_cmd(QStringLiteral("entry_equipment"), companyIds)
                           : QString();
    // After a failed company query the statement without companies is not run.
    if (!runQuery(currentReportId, SummaryCompanySql, companyClause, filterBits, ascending, useDates,
                  fromDate, toDate,
                  QStringLiteral("company.company, entry_equipment.equipment, entry.inspection_date"),
                  "getEquipmentCompanyData", 1, collect(true)))
        return;
    if (bit(filterBits, 1))
        runQuery(currentReportId, SummaryNoCompanySql, QString(), filterBits, ascending, useDates, fromDate,
                 toDate, QStringLiteral("entry_equipment.equipment, entry.inspection_date"),
                 "getEquipmentCompanyData", 2, collect(false));
}

int CWkPrintoutEquipment::printTable(bool pdf, const QBitArray &filterBits, const QBitArray &sortBits,
                                     bool useDates, QDate fromDate, QDate toDate,
                                     const QList<int> &companyIds, const int &companyListFlag,
                                     QString fileName)
{
    // The bool overload always asks, passing true for ask.
    return printTable(pdf ? OutputPdf : OutputPrinter, filterBits, sortBits, useDates, fromDate, toDate,
                      companyIds, companyListFlag, fileName, true);
}

int CWkPrintoutEquipment::printTable(Output o, const QBitArray &filterBits, const QBitArray &sortBits,
                                     bool useDates, QDate fromDate, QDate toDate,
                                     const QList<int> &companyIds, int companyListFlag,
                                     const QString &fileName, bool ask)
{
    CColumn c1, c2, c3;
    // The success flag is ignored. After an SQL error whatever was read is printed, or the
    // empty-range message follows.
    getEquipmentData(c1, c2, c3, filterBits, sortBits, useDates, fromDate, toDate, companyIds);
    // Nothing to print returns 0 before any printer or file is opened.
    if (is_empty(c1) && is_empty(c2) && is_empty(c3)) {
        Prompter::information(nullptr, tr("Geräteeinsatz drucken"),
                              tr("Der ausgewählte Datumsbereich enthält keinen Geräteeinsatz!"));
        return 0;
    }
    QPainter painter;
    if (!start_print(o, fileName, ask, painter))
        return 0;
    measure_metrics(painter);
    // Zero puts the table's left edge at marginLeft; drawTable offsets its columns by
    // headlineWidth.
    headlineWidth = 0;

    int w1 = 0, w2 = 0, w3 = 0;
    calcColumnWidths(painter, c1, c2, c3, w1, w2, w3);
    // The false pass lays everything out without painting to learn the page count, stored in
    // pageCount. The true pass paints. heading is reset each pass because printCompanies switches
    // it to the summary title.
    for (const bool pass : {false, true}) {
        drawing = pass;
        heading = CWkTexts::self()->text(69);
        if (!runStopped())
            drawTable(painter, c1, c2, c3, w1, w2, w3);
        if (abandonedWhenStopped(painter))
            return 0;
        // The summary runs in both passes so its pages are included in pageCount.
        if (companyListFlag != 0)
            printCompanies(painter, filterBits, sortBits, useDates, fromDate, toDate, companyIds);
        if (!drawing)
            pageCount = currentPage;
    }
    // Progress counts four units per row: up to two for measuring the first two columns, one for
    // the counting pass and one for the drawing pass.
    const int steps = 4 * std::max({c1.size(), c2.size(), c3.size()});
    reportRunProgress(steps, steps);
    painter.end();
    return after_print() ? 1 : 0;
}

void CWkPrintoutEquipment::firstPage(QPainter &painter)
{
    // A new page is open and not yet finished.
    m_pageFinished = false;
    firstTitledPage(painter, heading);
}

void CWkPrintoutEquipment::next_page(QPainter &painter)
{
    // The table's last page may have been finished already when the summary follows.
    nextTitledPage(painter, heading, !m_pageFinished);
    m_pageFinished = false;
}

void CWkPrintoutEquipment::calcColumnWidths(QPainter &painter, const CColumn &c1, const CColumn &c2,
                                            const CColumn &c3, int &w1, int &w2, int &w3)
{
    Q_UNUSED(c3)
    // Progress: the cells measured here, then the rows of the counting and the drawing pass.
    const int rows = std::max({c1.size(), c2.size(), c3.size()});
    int measured = 0;
    const auto counted = [&](const QRect &r) {
        // Progress is reported every 16 measured cells.
        if (++measured % 16 == 0)
            reportRunProgress(measured, 4 * rows);
        return r;
    };
    const double g = gapWidth;
    // With textWidth 1000 and gap 20, the first column is capped at (1000 - 70) / 3 = 310.
    const int m1 = std::max(1, int((textWidth - 3.5 * g) / 3));
    w1 = std::min(
        m1, widest([&](const CCell &c) { return counted(cell_rect(painter, contentsFont, m1, c)); }, c1));
    // With w1 = 310 the cap is (1000 - 20 - 310 - 50) / 2 = 310.
    const int m2 = std::max(1, int((textWidth - g - w1 - 2.5 * g) / 2));
    w2 = std::min(m2, widest(
                          [&](const CCell &c) {
                              return counted(cellRect4Workforce(painter, contentsFont, m2, c, LineFlags));
                          },
                          c2));
    // The third column takes the rest: 1000 - 20 - 310 - 310 - 50 = 310. The widths plus 3.5 gaps
    // fill textWidth: a gap before the first column, one after it, half before the third and one
    // left on the right.
    w3 = std::max(1, int(textWidth - g - w1 - w2 - 2.5 * g));
}

bool CWkPrintoutEquipment::drawTable(QPainter &painter, const CColumn &c1, const CColumn &c2,
                                     const CColumn &c3, const int &w1, const int &w2, const int &w3)
{
    firstPage(painter);
    const int rows = std::max({c1.size(), c2.size(), c3.size()});
    // firstPage has already opened a page even when this returns false.
    if (is_empty(c1) && is_empty(c2) && is_empty(c3) && !displayEmptyCategories)
        return false;
    const int g = gapWidth;
    const int x0 = marginLeft + headlineWidth;
    // Column starts match calcColumnWidths' gaps: one gap in, one gap after the first column, half
    // a gap before the third.
    const QList<int> xs{x0 + g, x0 + 2 * g + w1, x0 + 2 * g + w1 + w2 + g / 2};
    const QList<int> ws{w1, w2, w3};
    const QList<int> flags{ColumnWrap, LineFlags, ColumnWrap};
    for (int r = 0; r < rows; ++r) {
        // Every 16 rows progress is reported from 2*rows in the counting pass or 3*rows in the
        // drawing pass, and a stop request ends the table.
        if (r % 16 == 0) {
            reportRunProgress((drawing ? 3 : 2) * rows + r, 4 * rows);
            if (runStopped())
                return false;
        }
        const QList<CCell> cells{c1.value(r), c2.value(r), c3.value(r)};
        // Times too wide for their column wrap within it rather than run into the remarks.
        int height = 0;
        const QList<int> rowFlags = fittedFlags(painter, cells, xs, ws, flags, &height);
        // A row taller than a page starts where it is and continues on the next pages.
        if (y + height - 1 > bodyBottom && y > pageTop)
            next_page(painter);
        // Rows without text, such as those before subtotals, become a rule drawn 0.8 lines above y
        // in the drawing pass and do not advance y.
        if (!holdsText(cells.at(0)) && !holdsText(cells.at(1)) && !holdsText(cells.at(2))) {
            if (drawing) {
                reset_clipping(painter);
                const int ry = int(y - 0.8 * lineHeight);
                painter.drawLine(x0 + g + 5, ry, xs.at(2) + w3 - 5, ry);
            }
            continue;
        }
        // The next row starts one line below the lowest cell of this one.
        y = drawCells(painter, contentsFont, y, xs, ws, cells, rowFlags, {false, false, false}) + lineHeight;
    }
    // Only the painting pass finishes the page. The flag keeps the next_page call from
    // printCompanies from finishing it again.
    if (drawing) {
        after_print_page(painter);
        m_pageFinished = true;
    }
    return true;
}

void CWkPrintoutEquipment::printCompanies(QPainter &painter, const QBitArray &filterBits,
                                          const QBitArray &sortBits, bool useDates, QDate fromDate,
                                          QDate toDate, const QList<int> &companyIds)
{
    QList<CWkPrintoutEquipmentCompanyData> records;
    getEquipmentCompanyData(filterBits, sortBits, useDates, fromDate, toDate, companyIds, records);
    // Set before next_page so the first summary page already carries the summary title.
    heading = CWkTexts::self()->text(70);
    next_page(painter);

    const CWkTexts *texts = CWkTexts::self();
    const QString hours = QLatin1Char(' ') + tr("Stunden");
    const auto day = [](const QDate &d) { return short_date(d); };
    CColumn c1, c2, c3;
    for (const CWkPrintoutEquipmentCompanyData &r : qAsConst(records)) {
        c1 << CCell{CText(r.companyName), CText(r.equipmentName)};
        // A single day uses text 53; a span uses text 54 with both dates.
        c2 << CCell{CText(r.firstDate == r.lastDate
                              ? texts->text(53).arg(day(r.firstDate))
                              : texts->text(54).arg(day(r.firstDate), day(r.lastDate)))};
        CCell times;
        // Operating above performance time means there was down time. Only then is a down-time
        // line shown, with the difference.
        if (r.operatingTime > r.performanceTime)
            times << CText(tr("Stillstand: ") + period2TimeString(r.operatingTime - r.performanceTime) +
                           hours);
        times << CText(tr("Einsatzzeiten: ") + period2TimeString(r.operatingTime) + hours)
              << CText(tr("Leistungszeiten: ") + period2TimeString(r.performanceTime) + hours);
        c3 << times;
    }
    drawTable4Companies(painter, c1, c2, c3);
    if (drawing) {
        after_print_page(painter);
        m_pageFinished = true;
    }
}

void CWkPrintoutEquipment::companyWidths(int width, int gap, int widest1, int widest2, int widest3, int &w1,
                                         int &w2, int &w3)
{
    // With width 1000 and gap 20, w1 is at most 480. With w1 = 300, w2 is at most 330; with w2 =
    // 200, w3 is at most 460.
    w1 = std::min(widest1, int((width - 2.0 * gap) / 2));
    w2 = std::min(widest2, (width - w1 - 2 * gap) / 2);
    w3 = std::min(widest3, width - w1 - w2 - 2 * gap);
}

void CWkPrintoutEquipment::drawTable4Companies(QPainter &painter, const CColumn &c1, const CColumn &c2,
                                               const CColumn &c3)
{
    if (is_empty(c1) && is_empty(c2) && is_empty(c3))
        return;
    const int g = gapWidth;
    const int W = textWidth;
    const auto measured = [&](const CColumn &column, int max, int flags) {
        return widest(
            [&](const CCell &c) { return cellRect4Workforce(painter, contentsFont, max, c, flags); }, column);
    };
    int w1 = 0, w2 = 0, w3 = 0;
    const int max1 = int((W - 2.0 * g) / 2);
    // Company and machine wrap within their column rather than run into the period and times.
    const int m1 = measured(c1, max1, ColumnWrap);
    // Each column is measured at the cap left by the columns already fitted. The zeros for
    // unmeasured columns only hold until the later calls overwrite w2 and w3.
    companyWidths(W, g, m1, 0, 0, w1, w2, w3);
    const int m2 = measured(c2, (W - w1 - 2 * g) / 2, RightFlags);
    companyWidths(W, g, m1, m2, 0, w1, w2, w3);
    const int m3 = measured(c3, W - w1 - w2 - 2 * g, RightFlags);
    companyWidths(W, g, m1, m2, m3, w1, w2, w3);

    const int x0 = marginLeft;
    const QList<int> xs{x0, x0 + w1 + g, x0 + w1 + g + w2 + g};
    // A column whose widest text measured 0 still gets a width of 1 for drawing.
    const QList<int> ws{std::max(1, w1), std::max(1, w2), std::max(1, w3)};
    const QList<int> flags{ColumnWrap, RightFlags, RightFlags};
    const int rows = std::max({c1.size(), c2.size(), c3.size()});
    for (int r = 0; r < rows; ++r) {
        const QList<CCell> cells{c1.value(r), c2.value(r), c3.value(r)};
        // A period or times wider than their share wrap within it instead of running over the
        // column before them.
        int height = 0;
        const QList<int> rowFlags = fittedFlags(painter, cells, xs, ws, flags, &height);
        if (y + height - 1 > bodyBottom && y > pageTop)
            next_page(painter);
        const int top = y;
        int b = top;
        // All three cells start at the same top; the row ends at the bottom of the tallest one.
        for (int c = 0; c < 3; ++c)
            b = std::max(b, draw_cell(painter, contentsFont, QPoint(xs.at(c), top), ws.at(c), cells.at(c), -1,
                                      rowFlags.at(c), false));
        y = b + lineHeight;
    }
}
