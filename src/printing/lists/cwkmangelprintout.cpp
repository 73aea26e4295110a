/*
 * Builds the deficiency list's rows from up to three queries, always run in this order:
 * deficiencies (entry_progress type 4) whose company exists, then, with filter bit 1, each
 * report's free-text deficiencies, then deficiencies without a company or with a deleted one.
 * runQuery adds the shared date-range, current-report and extra clauses to each query and calls a
 * per-row lambda. The lambda turns the result row into eight cells and hands them to appendRow,
 * with the parsed report date as the row's date. A failed query stops the reading and returns
 * false; rows appended before it stay in the table.
 */
#include "printing/lists/cwkmangelprintout.h"

#include "printing/cwkshared.h"
#include "printing/cwktexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{
CWkListPrintout::Source deficiencySource()
{
    // Both queries select the same entry_progress and report columns, so the by-name reads in
    // read_data work on either; only the company query adds the company fields. No cells function
    // is set, because read_data builds these rows itself.
    CWkListPrintout::Source s;
    s.table = QStringLiteral("entry_progress");
    s.companyQuery = QStringLiteral(
        "SELECT entry_progress.description, entry_progress.roomname, entry_progress.roombook_number, "
        "entry_progress.id, entry_progress.image_cnt, entry.inspection_date, company.type, "
        "company.firstname, "
        "company.lastname, company.company, company.street, company.plz, company.city, company.telephone, "
        "company.telefax, company.mobile, company.email, entry_progress.date FROM "
        "entry_progress,entry,company ON "
        "entry.id=entry_progress.entry_id AND company.id = entry_progress.company_id WHERE "
        "entry_progress.type=4 "
        "AND LENGTH(TRIM(entry_progress.description))>0");
    s.noCompanyQuery = QStringLiteral(
        "SELECT entry_progress.description, entry_progress.roomname, entry_progress.roombook_number, "
        "entry_progress.id, entry_progress.image_cnt, entry.inspection_date, entry_progress.date FROM "
        "entry_progress,entry ON entry.id=entry_progress.entry_id WHERE entry_progress.type=4 AND "
        "(entry_progress.company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
        "company.id=entry_progress.company_id)) AND LENGTH(TRIM(entry_progress.description))>0");
    // Eight matches the number of cells read_data appends; dateIdx 4 and companyIdx 1 are the
    // positions of the bare report date and the company among them.
    s.columnCount = 8;
    s.dateIdx = 4;
    s.companyIdx = 1;
    s.companyFormat = 1;
    s.multiLineCompany = true;
    s.entryDatePrefix = QT_TRANSLATE_NOOP("CWkMangelPrintout", "Erfasst am: ");
    s.remedyDatePrefix = QT_TRANSLATE_NOOP("CWkMangelPrintout", "Beseitigung bis: ");
    return s;
}
} // namespace

CWkMangelPrintout::CWkMangelPrintout(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, CWkTexts::self()->text(14), deficiencySource())
{
    // Cells 6 and 7 of each row hold the deficiency id and the photo count.
    idIdx_ = 6;
    imageCntIdx_ = 7;
}

// Example: room "Bad", number "12", description "Riss", annex and 3 photos give "Bad (12)", "Riss"
// and text 82 filled with 3, each on its own line. A number without a room stands bare, without
// parentheses, and empty parts add no line break.
QString CWkMangelPrintout::descriptionCell(const QString &room, const QString &roomBookNumber,
                                           const QString &description, bool annex, int imageCount)
{
    QString cell = room;
    if (!roomBookNumber.isEmpty())
        cell += cell.isEmpty() ? roomBookNumber : QStringLiteral(" (") + roomBookNumber + QLatin1Char(')');
    if (!cell.isEmpty() && !description.isEmpty())
        cell += QLatin1Char('\n');
    cell += description;
    if (annex && imageCount > 0) {
        if (!cell.isEmpty())
            cell += QLatin1Char('\n');
        // One photo takes text 81 as it stands; more than one fills the placeholder of text 82
        // with the count.
        cell += imageCount == 1 ? CWkTexts::self()->text(81) : CWkTexts::self()->text(82).arg(imageCount);
    }
    return cell;
}

bool CWkMangelPrintout::read_data(const QBitArray &filter, bool useDates, QDate from, QDate to,
                                  const QList<int> &companyIds, bool annex)
{
    const Clauses c = clauses(filter, useDates, from, to);
    const QString current = QStringLiteral(" AND entry_progress.entry_id=:id");
    QSqlQuery q(database());

    // Reads the columns by name, so it serves both deficiency queries; company is "" for rows of
    // the no-company query.
    const auto addDeficiency = [&](const QString &company) {
        const QVariant inspection = q.value(QStringLiteral("inspection_date"));
        const QString date = dateText(inspection);
        const QString remedy = dateText(q.value(QStringLiteral("date")));
        const int id = q.value(QStringLiteral("id")).toInt();
        const int count = q.value(QStringLiteral("image_cnt")).toInt();
        const QString cell =
            descriptionCell(q.value(QStringLiteral("roomname")).toString().trimmed(),
                            q.value(QStringLiteral("roombook_number")).toString().trimmed(),
                            q.value(QStringLiteral("description")).toString().trimmed(), annex, count);
        // Each date appears twice: prefixed for printing (cells 2 and 3) and bare (cells 4 and 5).
        // The sort date is parsed from the raw inspection value, not from the formatted text.
        appendRow({cell, company, reformatEntryDate(date), reformatRemedyDate(remedy), date, remedy,
                   QString::number(id), QString::number(count)},
                  dateValue(inspection));
    };

    // The size checks keep testBit inside a shorter bit array. The company restriction goes only
    // on the company query; the no-company query gets just the stored order, since its rows have
    // no company to match.
    const QString company = filter.size() > 2 && filter.testBit(2)
                                ? firms_cmd(QStringLiteral("entry_progress"), companyIds)
                                : QString();
    const QString reports = QStringLiteral("entry_progress.entry_id");
    const QString order = storedOrder(QStringLiteral("entry_progress"));
    if (!runQuery(q, source().companyQuery, reports, current, company + order, c, "read_data", 1,
                  [&] { addDeficiency(companyText(q)); }))
        return false;
    // Without bit 1 only deficiencies with an existing company are listed.
    if (filter.size() < 2 || !filter.testBit(1))
        return true;

    // Free-text rows come from the report table itself, so its own id carries the current-report
    // clause. Id -1 and photo count "0" mean the annex looks up no photos for them.
    const bool freeText = runQuery(
        q,
        QStringLiteral("SELECT inspection_date,deficiencies FROM entry WHERE LENGTH(TRIM(deficiencies))>0"),
        QStringLiteral("entry.id"), QStringLiteral(" AND id=:id"), storedOrder(QStringLiteral("entry")), c,
        "read_data", 2, [&] {
            const QVariant inspection = q.value(QStringLiteral("inspection_date"));
            const QString date = dateText(inspection);
            appendRow({q.value(QStringLiteral("deficiencies")).toString().trimmed(), QString(),
                       reformatEntryDate(date), QString(), date, QString(), QStringLiteral("-1"),
                       QStringLiteral("0")},
                      dateValue(inspection));
        });
    if (!freeText)
        return false;
    // Runs last, so these rows follow the free-text ones in stored order until sort reorders the
    // table.
    return runQuery(q, source().noCompanyQuery, reports, current, order, c, "read_data", 3,
                    [&] { addDeficiency(QString()); });
}
