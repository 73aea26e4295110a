// Construction materials: one sentence per material and its document.
#include "document/kqrcompanyformat.h"
#include "printing/cwkshared.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

#include <QLocale>

QString CWkPrintoutReport::material_line(const QString &material, const QString &quantityText,
                                         double quantity, const QString &unit, const QString &process,
                                         const QString &company, const QString &temperature,
                                         const QString &conditions, const QString &workflow,
                                         const QString &note)
{
    const CWkTexts *texts = CWkTexts::self();
    QString line = material;
    // add does not skip empty parts, so each caller checks its part before calling.
    const auto add = [&line](const QString &part) {
        if (!line.isEmpty())
            line += QStringLiteral(", ");
        line += part;
    };
    // A unit without a quantity still enters this branch, with the number part empty.
    if (!quantityText.isEmpty() || !unit.isEmpty()) {
        // Only a stored fraction gets two decimals; whole numbers stay as they are.
        const QString q =
            quantityText.contains(QLatin1Char('.')) ? QLocale().toString(quantity, 'f', 2) : quantityText;
        add(q + QLatin1Char(' ') + unit);
    }
    if (!process.isEmpty())
        add(process);
    if (!company.isEmpty())
        add(texts->text(26).arg(company));
    // The temperature must read as a positive integer; "0", "-5" and non-numeric text are all left
    // out.
    if (!temperature.isEmpty() && temperature.toInt() > 0)
        add(texts->text(27).arg(temperature));
    if (!conditions.isEmpty())
        add(texts->text(28).arg(conditions));
    if (!workflow.isEmpty())
        add(texts->text(29).arg(workflow));
    if (!note.isEmpty())
        add(note);
    // Every line ends with a full stop, so a row where every field is empty gives ".".
    return line + QLatin1Char('.');
}

void CWkPrintoutReport::get_materials(int id, CColumn &column) const
{
    TwoStatementSection section(
        QStringLiteral("get_materials"), QStringLiteral("entry_constructionmaterial"),
        {QStringLiteral("material"), QStringLiteral("quantity"), QStringLiteral("unit"),
         QStringLiteral("process"), QStringLiteral("material_temperature"), QStringLiteral("conditions"),
         QStringLiteral("workflow"), QStringLiteral("note"), QStringLiteral("document")},
        QString(), id);
    section.build = [](const SectionQuery &q, bool withCompany) {
        // Format 1 is called with false here, unlike most other sections.
        const QString company =
            withCompany ? KQRCompanyFormat::getCompany4ReportFormat1(q.companyRecord(), false) : QString();
        CCell cell{CText(material_line(q.text(QStringLiteral("material")), q.text(QStringLiteral("quantity")),
                                       q.number(QStringLiteral("quantity")), q.text(QStringLiteral("unit")),
                                       q.text(QStringLiteral("process")), company,
                                       q.text(QStringLiteral("material_temperature")),
                                       q.text(QStringLiteral("conditions")),
                                       q.text(QStringLiteral("workflow")), q.text(QStringLiteral("note"))))};
        const QString document = q.text(QStringLiteral("document"));
        // The document line is a second text in the same cell, under the material sentence.
        if (!document.isEmpty())
            cell << CText(CWkTexts::self()->text(45).arg(CWkShared::clip_docnumber(document)));
        return QList<CCell>{cell};
    };
    section.gather({&column});
}
