// Deficiencies, delays and obstructions: company, description and due date.
#include "document/kqrcompanyformat.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

#include <QDate>
#include <QLocale>

namespace
{
QString dueDate(const QString &prefix, const QString &stored)
{
    // An empty or non-ISO date gives an empty string and no prefix; a valid one gives the prefix
    // followed by the short date.
    if (stored.isEmpty())
        return QString();
    const QDate date = QDate::fromString(stored, Qt::ISODate);
    if (!date.isValid())
        return QString();
    return prefix + CWkPrintout::short_date(date);
}
} // namespace

QString CWkPrintoutReport::reformatDate4Delays(const QString &date) const
{
    return dueDate(tr("Aufarbeitung bis: "), date.trimmed());
}

QString CWkPrintoutReport::reformatDate4Deficiencies(const QString &date) const
{
    return dueDate(tr("Beseitigung bis: "), date.trimmed());
}

QString CWkPrintoutReport::defect_description(const QString &room, const QString &roomBookNumber, int photos,
                                              const QString &description)
{
    // Room "Bad", number "12", 2 photos and description "Riss" give "Bad (12) - ", then text 82
    // with 2, a newline and "Riss". Without a room the number stands alone, and a single photo
    // uses text 81.
    QString text = room;
    if (!roomBookNumber.isEmpty())
        text += text.isEmpty() ? roomBookNumber : QStringLiteral(" (%1)").arg(roomBookNumber);
    if (photos > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += photos == 1 ? CWkTexts::self()->text(81) : CWkTexts::self()->text(82).arg(photos);
    }
    // The newline is added only when both a heading part and a description exist.
    if (!text.isEmpty() && !description.isEmpty())
        text += QLatin1Char('\n');
    return text + description;
}

void CWkPrintoutReport::progressSection(const QString &function, int type, bool delays, int id,
                                        CColumn &companies, CColumn &descriptions, CColumn &dates) const
{
    // Type 4 rows are the defects; only they read the three room and photo columns and use the
    // get_defects labels.
    const bool defects = type == 4;
    QStringList columns = {QStringLiteral("description"), QStringLiteral("date")};
    if (defects)
        columns << QStringLiteral("roomname") << QStringLiteral("roombook_number")
                << QStringLiteral("image_cnt");
    TwoStatementSection section(function, QStringLiteral("entry_progress"), columns,
                                QStringLiteral("type=:type"), id);
    section.binds.insert(QStringLiteral(":type"), type);
    if (defects) {
        section.functionA = QStringLiteral("get_defects.1");
        section.functionB = QStringLiteral("get_defects.2");
    }
    // The lambda captures defects, delays and this by reference; all of them outlive gather, which
    // runs before this function returns.
    section.build = [&](const SectionQuery &q, bool withCompany) {
        const QString company =
            withCompany ? KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), true) : QString();
        const QString description = defects ? defect_description(q.text(QStringLiteral("roomname")),
                                                                 q.text(QStringLiteral("roombook_number")),
                                                                 q.integer(QStringLiteral("image_cnt")),
                                                                 q.text(QStringLiteral("description")))
                                            : q.text(QStringLiteral("description"));
        const QString date = q.text(QStringLiteral("date"));
        return QList<CCell>{{CText(company)},
                            {CText(description)},
                            {CText(delays ? reformatDate4Delays(date) : reformatDate4Deficiencies(date))}};
    };
    section.gather({&companies, &descriptions, &dates});
}

void CWkPrintoutReport::get_advantage(int id, CColumn &companies, CColumn &descriptions, CColumn &dates) const
{
    // Type 1 rows, with delay dates.
    progressSection(QStringLiteral("get_advantage"), 1, true, id, companies, descriptions, dates);
}

void CWkPrintoutReport::get_invalidities(int id, CColumn &companies, CColumn &descriptions,
                                         CColumn &dates) const
{
    // Type 2 rows, with removal dates.
    progressSection(QStringLiteral("get_invalidities"), 2, false, id, companies, descriptions, dates);
}

void CWkPrintoutReport::get_defects(int id, CColumn &companies, CColumn &descriptions, CColumn &dates) const
{
    // Type 4 rows, with the room heading and removal dates.
    progressSection(QStringLiteral("get_defects"), 4, false, id, companies, descriptions, dates);
}
