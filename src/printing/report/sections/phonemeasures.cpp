// Telephone notes and important construction measures.
#include "document/kqrcompanyformat.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

QString CWkPrintoutReport::time_span(const QString &from, const QString &to)
{
    QString text = reformat_time(from);
    const QString end = reformat_time(to);
    // "07:00" to "09:30" gives "07:00 - 09:30 " plus text 4. Only an end gives "09:30 " plus text
    // 4, and two empty or midnight times give "".
    if (!end.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += end;
    }
    if (!text.isEmpty())
        text += QLatin1Char(' ') + CWkTexts::self()->text(4);
    return text;
}

void CWkPrintoutReport::get_telephone_notice(int id, CColumn &companies, CColumn &descriptions,
                                             CColumn &times) const
{
    TwoStatementSection section(QStringLiteral("get_telephone_notice"),
                                QStringLiteral("entry_telephone_notice"),
                                {QStringLiteral("description"), QStringLiteral("time")}, QString(), id);
    section.build = [](const SectionQuery &q, bool withCompany) {
        QString time = reformat_time(q.text(QStringLiteral("time")));
        QString company;
        if (withCompany) {
            company = KQRCompanyFormat::getCompany4ReportFormat2(q.companyRecord(), false);
            // Text 4 goes after the time only on rows that have a company.
            if (!time.isEmpty())
                time += QLatin1Char(' ') + CWkTexts::self()->text(4);
        }
        return QList<CCell>{{CText(company)}, {CText(q.text(QStringLiteral("description")))}, {CText(time)}};
    };
    section.gather({&companies, &descriptions, &times});
}

void CWkPrintoutReport::get_measures(int id, CColumn &measures, CColumn &times) const
{
    TwoStatementSection section(QStringLiteral("get_measures"), QStringLiteral("entry_constructionmeasure"),
                                {QStringLiteral("description"), QStringLiteral("timefrom"),
                                 QStringLiteral("timeto"), QStringLiteral("location"), QStringLiteral("kks")},
                                QString(), id);
    section.build = [this](const SectionQuery &q, bool withCompany) {
        // The cell always starts with the company text, empty when there is none. Location and kks
        // follow only when set, and the description comes last in the small font.
        CCell cell{CText(withCompany ? KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), true)
                                     : QString())};
        for (const QString &part : {q.text(QStringLiteral("location")), q.text(QStringLiteral("kks"))}) {
            if (!part.isEmpty())
                cell << CText(part);
        }
        cell << CText(q.text(QStringLiteral("description")), smallFont);
        return QList<CCell>{
            cell, {CText(time_span(q.text(QStringLiteral("timefrom")), q.text(QStringLiteral("timeto"))))}};
    };
    section.gather({&measures, &times});
}
