// Workforce and equipment sections.
#include "document/kqrcompanyformat.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"
#include "printing/report/sections/workforcecells.h"

int CWkPrintoutReport::get_workforce(int id, CColumn &company, CColumn &persons, CColumn &types,
                                     CColumn &times, CColumn &breaks, CColumn &hours, double &manHours) const
{
    // Uses WorkforceCells' defaults: no extra condition, rows in stored position order, every row
    // kept, and an empty company text for workforce without a company.
    WorkforceCells cells;
    cells.smallFont = smallFont;
    return cells.gather(id, company, persons, types, times, breaks, hours, manHours);
}

QString CWkPrintoutReport::duration(int minutes)
{
    // The sign is printed once, before the hours: -75 gives "-1:15", 5 gives "0:05" and 600 gives
    // "10:00".
    const int m = qAbs(minutes);
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? QStringLiteral("-") : QString())
        .arg(m / 60)
        .arg(m % 60, 2, 10, QLatin1Char('0'));
}

void CWkPrintoutReport::get_equipment(int id, CColumn &equipment, CColumn &times, CColumn &remarks,
                                      int &operating, int &down) const
{
    TwoStatementSection section(QStringLiteral("get_equipment"), QStringLiteral("entry_equipment"),
                                {QStringLiteral("equipment"), QStringLiteral("operating_zone"),
                                 QStringLiteral("entry_time"), QStringLiteral("exit_time"),
                                 QStringLiteral("operating_time"), QStringLiteral("downtime"),
                                 QStringLiteral("downtime_reasons"), QStringLiteral("comment")},
                                QString(), id);
    // Called once per row of both statements, in position order. operating and down are only added
    // to, never reset, so the caller must set them first.
    section.build = [&](const SectionQuery &q, bool withCompany) {
        const CWkTexts *texts = CWkTexts::self();
        const int op = q.integer(QStringLiteral("operating_time"));
        const int dt = q.integer(QStringLiteral("downtime"));
        operating += op;
        down += dt;

        CCell first{CText(q.text(QStringLiteral("equipment")), headlineFont)};
        // Only rows of the joined statement carry company columns.
        if (withCompany)
            first << CText(KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), true));
        const QString zone = q.text(QStringLiteral("operating_zone"));
        if (!zone.isEmpty())
            first << CText(zone, smallFont);

        const QString hoursWord = QLatin1Char(' ') + tr("Stunden");
        CCell timeLines;
        const QString arrival = reformat_time(q.text(QStringLiteral("entry_time")));
        const QString departure = reformat_time(q.text(QStringLiteral("exit_time")));
        QString presence;
        // Arrival and departure are each optional; when both are present, two spaces separate them
        // on one line.
        if (!arrival.isEmpty())
            presence = texts->text(59).arg(arrival);
        if (!presence.isEmpty())
            presence += QStringLiteral("  ");
        if (!departure.isEmpty())
            presence += texts->text(60).arg(departure);
        if (!presence.isEmpty())
            timeLines << CText(presence);
        // Each time line appears only for a non-zero value. The net line appears only with
        // positive operating time that downtime changes: op 480 and dt 60 print 1:00, then 8:00,
        // then 7:00.
        if (dt != 0)
            timeLines << CText(texts->text(61) + duration(dt) + hoursWord);
        if (op != 0)
            timeLines << CText(texts->text(62) + duration(op) + hoursWord);
        if (op > 0 && op - dt != 0)
            timeLines << CText(texts->text(66) + duration(op - dt) + hoursWord);

        CCell remarkLines;
        const QString reasons = q.text(QStringLiteral("downtime_reasons"));
        if (!reasons.isEmpty())
            remarkLines << CText(texts->text(63).arg(reasons));
        const QString comment = q.text(QStringLiteral("comment"));
        if (!comment.isEmpty())
            remarkLines << CText(texts->text(67) + comment);
        // The cells follow the order of the columns passed to gather: equipment, times, remarks.
        return QList<CCell>{first, timeLines, remarkLines};
    };
    section.gather({&equipment, &times, &remarks});
}
