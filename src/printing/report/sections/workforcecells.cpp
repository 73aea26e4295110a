/*
 * Builds a report's workforce table from one query joining workforce rows with their time records
 * and companies. Result rows are grouped by workforce id in the query's order. Each group adds one
 * company cell, and one cell to each of the other five columns holding a line per time record.
 * Where the group's persons or hours exceed zero, a blank line and a subtotal follow. Person and
 * hour totals over every kept row go back to the caller, and the public fields choose condition,
 * order, row filter and texts.
 */
#include "printing/report/sections/workforcecells.h"

#include "document/kqrcompanyformat.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

#include <QCoreApplication>
#include <QLocale>

QString WorkforceCells::tr(const char *text) const
{
    // Looked up at run time in trContext, so the words must be registered under that context for
    // translations to exist.
    return QCoreApplication::translate(trContext, text);
}

QString WorkforceCells::person_type(const QString &type)
{
    // A type of 26 characters or more becomes its first 22 plus "...", 25 in all; up to 25
    // characters it stays whole.
    return type.size() > MaxPersonTypeLength ? type.left(22) + QStringLiteral("...") : type;
}

QString WorkforceCells::hours_text(double hours) const
{
    if (hours <= 0)
        return QString();
    // For example, 8.5 gives "8.50" under an English locale and "8,50" under a German one,
    // followed by the word.
    return QLocale().toString(hours, 'f', 2) + QLatin1Char(' ') + tr("Mannstunden");
}

int WorkforceCells::gather(int reportId, Column &company, Column &persons, Column &types, Column &times,
                           Column &breaks, Column &hours, double &totalHours) const
{
    // Set before the query runs, so a failed statement returns 0 persons and 0 hours and leaves
    // the columns untouched.
    totalHours = 0;
    int totalPersons = 0;
    QStringList companyColumns;
    for (const QString &c : CompanyColumns)
        companyColumns << QStringLiteral("company.") + c;
    SectionQuery q(
        QStringLiteral(
            "SELECT entry_workforce.id, entry_workforce.comment, entry_workforce.person_count, "
            "entry_workforce.man_hours, entry_workforce.company_id AS workforceCompanyID, company.id AS "
            "companyCompanyID, %1, entry_time_recording.person_count AS tr_person_count, "
            "entry_time_recording.person_type, entry_time_recording.time_from, entry_time_recording.time_to, "
            "entry_time_recording.breaks, entry_time_recording.hours FROM entry_workforce LEFT JOIN "
            "entry_time_recording ON entry_time_recording.workforce_id=entry_workforce.id LEFT JOIN company "
            "ON "
            "company.id=entry_workforce.company_id WHERE entry_workforce.entry_id=:entry_id%2 ORDER BY %3 "
            "ASC")
            .arg(companyColumns.join(QStringLiteral(", ")), condition, order),
        functionName, __LINE__, className);
    q.bind(QStringLiteral(":entry_id"), reportId);
    if (!q.exec())
        return 0;

    const QString uhr = CWkTexts::self()->text(4);
    int current = -1;
    bool haveRow = false;
    QList<CText> pPersons, pTypes, pTimes, pBreaks, pHours;
    int subPersons = 0;
    double subHours = 0;
    // Flushes the pending group into the five columns even when no row was read; that gives the
    // empty cell of a report without workforce rows.
    const auto closeRow = [&]() {
        // Times and breaks get no subtotal lines.
        if (haveRow && (subPersons > 0 || subHours > 0)) {
            pPersons << CText() << CText(subPersons > 0 ? QString::number(subPersons) : QString());
            pTypes << CText()
                   << CText(subPersons == 1  ? tr("Person")
                            : subPersons > 1 ? tr("Personen")
                                             : QString());
            pHours << CText() << CText(hours_text(subHours));
        }
        persons << pPersons;
        types << pTypes;
        times << pTimes;
        breaks << pBreaks;
        hours << pHours;
        pPersons.clear(), pTypes.clear(), pTimes.clear(), pBreaks.clear(), pHours.clear();
        subPersons = 0;
        subHours = 0;
    };
    while (q.next()) {
        // Filtered rows count nowhere, neither in the totals nor in the cells.
        if (rowFilter && !rowFilter(q))
            continue;
        const int id = q.integer(QStringLiteral("id"));
        // Persons and hours come from the time record. A workforce row without any, through the
        // left join, reads 0 and adds one line of empty cells.
        const int n = q.integer(QStringLiteral("tr_person_count"));
        const double h = q.number(QStringLiteral("hours"));
        totalHours += h;
        totalPersons += n;
        // Grouping relies on the order keeping a workforce id's rows adjacent; an id that
        // reappears later opens a second group.
        if (!haveRow || id != current) {
            if (haveRow)
                closeRow();
            // Told by the joined row, not by its id: a company may have id 0.
            const bool hasCompany = !q.isNull(QStringLiteral("workforceCompanyID")) &&
                                    !q.isNull(QStringLiteral("companyCompanyID"));
            const QString name = hasCompany
                                     ? KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), true)
                                     : noCompanyText;
            // The workforce row's comment goes below the company name, in the small font.
            company << QList<CText>{CText(name), CText(q.text(QStringLiteral("comment")), smallFont)};
            current = id;
            haveRow = true;
        }
        const QString from = CWkPrintoutReport::reformat_time(q.text(QStringLiteral("time_from")));
        const QString to = CWkPrintoutReport::reformat_time(q.text(QStringLiteral("time_to")));
        // Only a full from-to pair prints, as "07:00-16:00" followed by text 4. With either
        // missing, both the time and the breaks stay empty.
        const QString time = !from.isEmpty() && !to.isEmpty()
                                 ? from + QLatin1Char('-') + to + QLatin1Char(' ') + uhr
                                 : QString();
        const int b = q.integer(QStringLiteral("breaks"));
        pPersons << CText(n > 0 ? QString::number(n) : QString());
        pTypes << CText(person_type(q.text(QStringLiteral("person_type"))));
        pTimes << CText(time, smallFont);
        // For example, 30 break minutes read "(- 30 min)".
        pBreaks << CText(!time.isEmpty() && b > 0 ? QStringLiteral("(- %1 %2)").arg(b).arg(tr("min"))
                                                  : QString(),
                         smallFont);
        pHours << CText(hours_text(h));
        subPersons += n;
        subHours += h;
    }
    // Closes the last group or, with no rows, appends the empty cells.
    closeRow();
    return totalPersons;
}
