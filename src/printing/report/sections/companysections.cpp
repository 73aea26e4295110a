// Attendees, acceptances, directives, additional services and concerns: company and text.
#include "document/kqrcompanyformat.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

namespace
{
QString companySelect()
{
    QStringList columns;
    for (const QString &c : CompanyColumns)
        columns << QStringLiteral("company.") + c;
    return columns.join(QStringLiteral(", "));
}
} // namespace

// table, textColumn and typeCondition come from this file only.
void CWkPrintoutReport::companySection(const QString &function, const QString &table,
                                       const QString &textColumn, const QString &typeCondition, int type,
                                       bool format2, bool smallText, int id, CColumn &companies,
                                       CColumn &texts) const
{
    SectionRows rows(2);
    const auto textCell = [&](const SectionQuery &q) {
        return smallText ? CCell{CText(q.text(textColumn), smallFont)} : CCell{CText(q.text(textColumn))};
    };
    {
        SectionQuery q(
            QStringLiteral("SELECT %1.id, %1.%2, %1.pos, %3 FROM %1,company ON company.id=%1.company_id "
                           "WHERE %1.entry_id=:entry_id%4 ORDER BY %1.pos ASC")
                .arg(table, textColumn, companySelect(),
                     typeCondition.isEmpty() ? QString()
                                             : QStringLiteral(" AND %1.%2").arg(table, typeCondition)),
            function, __LINE__);
        q.bind(QStringLiteral(":entry_id"), id);
        if (!typeCondition.isEmpty())
            q.bind(QStringLiteral(":type"), type);
        if (q.exec()) {
            while (q.next()) {
                const QMap<QString, QString> record = q.companyRecord();
                const QString company = format2 ? KQRCompanyFormat::getCompany4ReportFormat2(record, true)
                                                : KQRCompanyFormat::getCompany4ReportFormat1(record, true);
                rows.add(q.integer(QStringLiteral("pos")), q.integer(QStringLiteral("id")),
                         {{CText(company)}, textCell(q)});
            }
        }
    }
    {
        SectionQuery q(
            QStringLiteral("SELECT id, pos, %2 FROM %1 WHERE entry_id=:entry_id AND (company_id IS NULL "
                           "OR NOT EXISTS (SELECT * FROM company where company.id=%1.company_id))%3 "
                           "ORDER BY %1.pos ASC")
                .arg(table, textColumn,
                     typeCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + typeCondition),
            function, __LINE__);
        q.bind(QStringLiteral(":entry_id"), id);
        if (!typeCondition.isEmpty())
            q.bind(QStringLiteral(":type"), type);
        if (q.exec()) {
            while (q.next())
                rows.add(q.integer(QStringLiteral("pos")), q.integer(QStringLiteral("id")),
                         {{CText()}, textCell(q)});
        }
    }
    rows.appendTo({&companies, &texts});
}

void CWkPrintoutReport::get_attendee(int id, CColumn &companies, CColumn &texts) const
{
    companySection(QStringLiteral("get_attendee"), QStringLiteral("entry_attendee"),
                   QStringLiteral("comment"), QString(), 0, true, true, id, companies, texts);
}

void CWkPrintoutReport::get_acceptance(int id, CColumn &companies, CColumn &texts) const
{
    companySection(QStringLiteral("get_acceptance"), QStringLiteral("entry_progress"),
                   QStringLiteral("description"), QStringLiteral("type=:type"), 3, false, false, id,
                   companies, texts);
}

void CWkPrintoutReport::get_tasks(int id, int type, CColumn &companies, CColumn &texts) const
{
    companySection(QStringLiteral("get_tasks"), QStringLiteral("entry_task"), QStringLiteral("description"),
                   QStringLiteral("type=:type"), type, true, false, id, companies, texts);
}

void CWkPrintoutReport::get_concerns(int id, CColumn &companies, CColumn &texts) const
{
    companySection(QStringLiteral("get_concerns"), QStringLiteral("entry_concern"),
                   QStringLiteral("description"), QString(), 0, false, false, id, companies, texts);
}
