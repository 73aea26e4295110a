// The report's own free texts, the specimen note and the two print flags.
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

void CWkPrintoutReport::freeText(const QString &function, const QString &column, int id, CColumn &out) const
{
    // column is only ever one of this file's fixed names, formatted straight into the statement.
    SectionQuery q(QStringLiteral("SELECT %1 FROM entry WHERE id=:id").arg(column), function, __LINE__);
    q.bind(QStringLiteral(":id"), id);
    // A row that is not found or a failed exec adds nothing to out.
    if (q.exec() && q.next())
        out.append({CText(q.text(column))});
}

bool CWkPrintoutReport::entryFlag(const QString &function, const QString &column, int id) const
{
    SectionQuery q(QStringLiteral("SELECT %1 FROM entry WHERE id=:id").arg(column), function, __LINE__);
    q.bind(QStringLiteral(":id"), id);
    // A failed exec, a missing row or a zero value all give false.
    return q.exec() && q.next() && q.integer(column) != 0;
}

void CWkPrintoutReport::get_progress(int id, CColumn &column) const
{
    freeText(QStringLiteral("get_progress"), QStringLiteral("progress"), id, column);
}

void CWkPrintoutReport::get_incidents(int id, CColumn &column) const
{
    freeText(QStringLiteral("get_incidents"), QStringLiteral("special_incidents"), id, column);
}

void CWkPrintoutReport::get_interventions(int id, CColumn &column) const
{
    freeText(QStringLiteral("get_interventions"), QStringLiteral("interventions"), id, column);
}

void CWkPrintoutReport::get_anonymous_defects(int id, CColumn &column) const
{
    freeText(QStringLiteral("get_anonymous_defects"), QStringLiteral("deficiencies"), id, column);
}

void CWkPrintoutReport::get_tests(int id, CColumn &column) const
{
    freeText(QStringLiteral("get_tests"), QStringLiteral("tests"), id, column);
}

void CWkPrintoutReport::get_notice(int id, CColumn &column) const
{
    freeText(QStringLiteral("get_notice"), QStringLiteral("notice"), id, column);
}

void CWkPrintoutReport::get_sample(int id, CColumn &column) const
{
    SectionQuery q(QStringLiteral("SELECT construction_material_sample FROM entry WHERE id=:id"),
                   QStringLiteral("get_sample"), __LINE__);
    q.bind(QStringLiteral(":id"), id);
    // When the row exists a cell is always added: text 31 for a nonzero flag, otherwise an empty
    // text.
    if (q.exec() && q.next())
        column.append(
            {CText(q.integer(QStringLiteral("construction_material_sample")) != 0 ? CWkTexts::self()->text(31)
                                                                                  : QString())});
}

bool CWkPrintoutReport::get_printStatus4Notice(int id) const
{
    return entryFlag(QStringLiteral("get_printStatus4Notice"), QStringLiteral("print_notice"), id);
}

bool CWkPrintoutReport::get_printStatus4TelephoneNotice(int id) const
{
    return entryFlag(QStringLiteral("get_printStatus4TelephoneNotice"),
                     QStringLiteral("print_telephone_notice"), id);
}
