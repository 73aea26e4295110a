// Obstructions and delays: twins on entry_progress that differ in type, title and the
// prefix of the remedy date.
#include "printing/cwktexts.h"
#include "printing/lists/cwkprintoutdelays.h"
#include "printing/lists/cwkprintoutobstructions.h"

#include <QSqlQuery>

namespace
{
// Builds the source both lists share: the same queries, columns and cells, differing only in the
// entry_progress type and the two date prefixes passed in.
CWkListPrintout::Source progressSource(int type, const char *entryPrefix, const char *remedyPrefix)
{
    const QString t = QString::number(type);
    CWkListPrintout::Source s;
    s.table = QStringLiteral("entry_progress");
    // Rows whose company exists join it for its fields. The type filter and the
    // trimmed-description check keep blank entries out of both this query and the next.
    s.companyQuery =
        QStringLiteral(
            "SELECT entry_progress.description, entry.inspection_date, company.type, company.firstname, "
            "company.lastname, company.company, company.street, company.plz, company.city, "
            "company.telephone, company.telefax, company.mobile, company.email, entry_progress.date "
            "FROM entry_progress,entry,company ON entry.id=entry_progress.entry_id AND company.id = "
            "entry_progress.company_id WHERE entry_progress.type=%1 AND "
            "LENGTH(TRIM(entry_progress.description))>0")
            .arg(t);
    // Rows whose company_id is null or names no existing company. Together with the company query,
    // this covers each non-blank row of the type exactly once.
    s.noCompanyQuery =
        QStringLiteral(
            "SELECT entry_progress.description, entry.inspection_date, entry_progress.date FROM "
            "entry_progress,entry ON entry.id=entry_progress.entry_id WHERE entry_progress.type=%1 AND "
            "(entry_progress.company_id IS NULL OR NOT EXISTS (SELECT * FROM company where "
            "company.id=entry_progress.company_id)) AND LENGTH(TRIM(entry_progress.description))>0")
            .arg(t);
    // Six cells per row, in the order the lambda below returns them: description, company,
    // prefixed entry date, prefixed remedy date, then the plain entry date (index 4) and the plain
    // remedy date.
    s.columnCount = 6;
    s.dateIdx = 4;
    s.companyIdx = 1;
    s.companyFormat = 1;
    s.multiLineCompany = true;
    s.entryDatePrefix = entryPrefix;
    s.remedyDatePrefix = remedyPrefix;
    // The trailing bool is not used. Company arrives as a ready text, and both dates are rendered
    // by dateText before any prefix is applied.
    s.cells = [](const CWkListPrintout &list, const QSqlQuery &q, const QString &company, bool) {
        const QString date = CWkListPrintout::dateText(q.value(QStringLiteral("inspection_date")));
        const QString remedy = CWkListPrintout::dateText(q.value(QStringLiteral("date")));
        return QVector<QString>{q.value(QStringLiteral("description")).toString().trimmed(),
                                company,
                                list.reformatEntryDate(date),
                                list.reformatRemedyDate(remedy),
                                date,
                                remedy};
    };
    return s;
}
} // namespace

// Type 2 with the remedy prefix "Beseitigung bis: ". QT_TRANSLATE_NOOP only marks the strings for
// translation in this class's context.
CWkPrintoutObstructions::CWkPrintoutObstructions(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, CWkTexts::self()->text(12),
                      progressSource(2, QT_TRANSLATE_NOOP("CWkPrintoutObstructions", "Erfasst am: "),
                                     QT_TRANSLATE_NOOP("CWkPrintoutObstructions", "Beseitigung bis: ")))
{
}

// Type 1 with "Aufarbeitung bis: ", marked for translation in the delays context.
CWkPrintoutDelays::CWkPrintoutDelays(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, CWkTexts::self()->text(11),
                      progressSource(1, QT_TRANSLATE_NOOP("CWkPrintoutDelays", "Erfasst am: "),
                                     QT_TRANSLATE_NOOP("CWkPrintoutDelays", "Aufarbeitung bis: ")))
{
}
