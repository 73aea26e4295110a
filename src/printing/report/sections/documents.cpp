// Plans and documents handed over on the report's day.
#include "document/kqrcompanyformat.h"
#include "printing/cwkshared.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

int CWkPrintoutReport::get_documents(int id, CColumn &numbers, CColumn &dates, CColumn &handovers) const
{
    TwoStatementSection section(QStringLiteral("get_documents"), QStringLiteral("entry_scheduleddelivery"),
                                {QStringLiteral("deliverynumber"), QStringLiteral("deliveryindex"),
                                 QStringLiteral("document"), QStringLiteral("deliverydate"),
                                 QStringLiteral("comment")},
                                QString(), id);
    section.build = [](const SectionQuery &q, bool withCompany) {
        // Number and index are joined by a space and then trimmed. For example "A12" and "" give
        // "A12", "A12" and "b" give "A12 b", and two empty parts give "".
        const QString number = (q.text(QStringLiteral("deliverynumber")) + QLatin1Char(' ') +
                                q.text(QStringLiteral("deliveryindex")))
                                   .trimmed();
        CCell handover;
        // The handover cell gets the company line only when there is a company; the comment is
        // always added, even when empty.
        if (withCompany)
            handover << CText(CWkTexts::self()->text(33).arg(
                KQRCompanyFormat::getCompany4ReportFormat2(q.companyRecord(), false)));
        handover << CText(q.text(QStringLiteral("comment")));
        // The first cell holds the number followed by the clipped document text.
        return QList<CCell>{
            {CText(number), CText(CWkShared::clip_docnumber(q.text(QStringLiteral("document"))))},
            {CText(reformat_date(q.text(QStringLiteral("deliverydate"))))},
            handover};
    };
    section.gather({&numbers, &dates, &handovers});
    // The result is the longest of the three columns, taken as the section's row count.
    return qMax(numbers.size(), qMax(dates.size(), handovers.size()));
}
