// Attendees, acceptances, directives, additional services and concerns: company and text.
#include "document/kqrcompanyformat.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

// table, textColumn and condition come from this file only.
void CWkPrintoutReport::companySection(const QString &function, const QString &table,
                                       const QString &textColumn, const QString &condition, int type,
                                       bool format2, bool smallText, int id, CColumn &companies,
                                       CColumn &texts) const
{
    // One column name is handed over; the :type bind is added even where condition is empty.
    TwoStatementSection section(function, table, {textColumn}, condition, id);
    section.binds.insert(QStringLiteral(":type"), type);
    // The lambda captures by reference (textColumn, smallText, format2 and this for smallFont),
    // which holds because gather runs before this function returns. It returns one cell per column
    // handed to gather, in the same order: company, then text.
    section.build = [&](const SectionQuery &q, bool withCompany) {
        const CText text = smallText ? CText(q.text(textColumn), smallFont) : CText(q.text(textColumn));
        QString company;
        // Without a company the first cell holds an empty text, so both columns still get a row.
        if (withCompany)
            company = format2 ? KQRCompanyFormat::getCompany4ReportFormat2(q.companyRecord(), true)
                              : KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), true);
        return QList<CCell>{{CText(company)}, {text}};
    };
    section.gather({&companies, &texts});
}

void CWkPrintoutReport::get_attendee(int id, CColumn &companies, CColumn &texts) const
{
    // Attendees use format 2 and the small font, with no type condition.
    companySection(QStringLiteral("get_attendee"), QStringLiteral("entry_attendee"),
                   QStringLiteral("comment"), QString(), 0, true, true, id, companies, texts);
}

void CWkPrintoutReport::get_acceptance(int id, CColumn &companies, CColumn &texts) const
{
    // Acceptances are the entry_progress rows of type 3, with company format 1.
    companySection(QStringLiteral("get_acceptance"), QStringLiteral("entry_progress"),
                   QStringLiteral("description"), QStringLiteral("type=:type"), 3, false, false, id,
                   companies, texts);
}

void CWkPrintoutReport::get_tasks(int id, int type, CColumn &companies, CColumn &texts) const
{
    // The caller picks the task type; the company uses format 2.
    companySection(QStringLiteral("get_tasks"), QStringLiteral("entry_task"), QStringLiteral("description"),
                   QStringLiteral("type=:type"), type, true, false, id, companies, texts);
}

void CWkPrintoutReport::get_concerns(int id, CColumn &companies, CColumn &texts) const
{
    companySection(QStringLiteral("get_concerns"), QStringLiteral("entry_concern"),
                   QStringLiteral("description"), QString(), 0, false, false, id, companies, texts);
}
