#pragma once

#include "printing/ctext.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class SectionQuery;

// The workforce table of one report as six columns (company, persons, person type, time,
// breaks, hours): one row per workforce row with its time records and totals. Shared by the
// daily report and the working-hours printout, which differ in the parameters below.
class WorkforceCells
{
public:
    using Column = QList<QList<CText>>;

    // Extra SQL condition after the report's (from the program, e.g. a company id list).
    QString condition;
    // ORDER BY terms; workforce rows must stay together, so they come first.
    QString order = QStringLiteral("entry_workforce.pos, entry_workforce.id, entry_time_recording.pos, "
                                   "entry_time_recording.id");
    // Result rows for which this is false are skipped; none means every row.
    std::function<bool(const SectionQuery &)> rowFilter;
    // Company text of a row without an existing company.
    QString noCompanyText;
    // Translation context of "Person", "Personen", "min" and "Mannstunden".
    const char *trContext = "CWkPrintoutReport";
    QString className = QStringLiteral("CWkPrintoutReport");
    QString functionName = QStringLiteral("get_workforce");
    QFont smallFont;

    // Appends the report's rows to the six columns; returns the persons total and sets
    // totalHours. A report without workforce rows adds one cell without text to columns 2 to 6.
    int gather(int reportId, Column &company, Column &persons, Column &types, Column &times, Column &breaks,
               Column &hours, double &totalHours) const;

    static constexpr int MaxPersonTypeLength = 25;
    static QString person_type(const QString &type);
    // "8,50 Mannstunden" in the default locale, empty for 0 or less.
    QString hours_text(double hours) const;

private:
    QString tr(const char *text) const;
};
