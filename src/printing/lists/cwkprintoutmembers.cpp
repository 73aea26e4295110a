/*
 * Defines the list printouts that reuse CWkListPrintout only through their Source. setQueries
 * writes the company and no-company query texts for a table. Each source function then adds the
 * cell layout, date prefixes and a cells function that turns one result row into the member's
 * cells. The constructors pass a title text and a source; reading, clauses and sorting stay in the
 * base class. The static text helpers assemble multi-line cells from trimmed fields, adding
 * separators only between non-empty parts.
 */
#include "printing/lists/cwkprintoutmembers.h"

#include "printing/cwkshared.h"
#include "printing/cwktexts.h"

#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

namespace
{
QString text(const QSqlQuery &q, const char *column)
{
    // Reads a column by name and trims it; a null value gives "".
    return q.value(QLatin1String(column)).toString().trimmed();
}

QString entryDate(const QSqlQuery &q)
{
    // The joined report's inspection date as short date text, "" when null.
    return CWkListPrintout::dateText(q.value(QStringLiteral("inspection_date")));
}

// Appends part to text, with separator only when text is not empty.
void add(QString &text, const QString &separator, const QString &part)
{
    if (!text.isEmpty())
        text += separator;
    text += part;
}

// The two queries of a member over table: its columns, the report date and (first query)
// the company fields; condition keeps rows with a non-blank main text ("" for all rows).
void setQueries(CWkListPrintout::Source &s, const QString &table, const QStringList &columns,
                const QString &condition)
{
    QStringList fields;
    for (const QString &c : columns)
        fields << table + QLatin1Char('.') + c;
    // Example: table "entry_task" with {description} gives "SELECT entry_task.description,
    // entry.inspection_date"; the company query then appends the eleven company fields.
    const QString select = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
                           QStringLiteral(", entry.inspection_date");
    // An empty condition adds no AND clause, so every row of the table qualifies, as for
    // deliveries.
    const QString blank = condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition;
    s.table = table;
    s.companyQuery =
        select +
        QStringLiteral(
            ", company.type, company.firstname, company.lastname, company.company, company.street, "
            "company.plz, company.city, company.telephone, company.telefax, company.mobile, "
            "company.email FROM %1,entry,company ON entry.id=%1.entry_id WHERE company.id = "
            "%1.company_id")
            .arg(table) +
        blank;
    // Takes rows whose company_id is null or names no existing company; the company query needs an
    // existing company, so no row is read by both.
    s.noCompanyQuery =
        select +
        QStringLiteral(" FROM %1,entry ON entry.id=%1.entry_id WHERE (%1.company_id IS NULL OR "
                       "NOT EXISTS (SELECT * FROM company where company.id=%1.company_id))")
            .arg(table) +
        blank;
}

CWkListPrintout::Source taskSource(int type, const char *entryPrefix)
{
    CWkListPrintout::Source s;
    setQueries(s, QStringLiteral("entry_task"), {QStringLiteral("description")},
               QStringLiteral("entry_task.type=%1 AND LENGTH(TRIM(entry_task.description))>0").arg(type));
    s.columnCount = 4;
    s.dateIdx = 3;
    s.companyIdx = 1;
    s.companyFormat = 2;
    s.entryDatePrefix = entryPrefix;
    s.cells = [](const CWkListPrintout &list, const QSqlQuery &q, const QString &company, bool) {
        const QString date = entryDate(q);
        // Four cells, matching columnCount: description, company, prefixed date, bare date at
        // dateIdx 3. The companyRow flag is unused here.
        return QVector<QString>{text(q, "description"), company, list.reformatEntryDate(date), date};
    };
    return s;
}

CWkListPrintout::Source measureSource()
{
    CWkListPrintout::Source s;
    setQueries(s, QStringLiteral("entry_constructionmeasure"),
               {QStringLiteral("description"), QStringLiteral("timefrom"), QStringLiteral("timeto"),
                QStringLiteral("location"), QStringLiteral("kks")},
               QStringLiteral("LENGTH(TRIM(entry_constructionmeasure.description))>0"));
    // No entry date prefix is set, so cell 2 holds the date without a prefix; the bare date
    // repeats at index 4 for sorting.
    s.columnCount = 5;
    s.dateIdx = 4;
    s.companyIdx = 1;
    s.companyFormat = 1;
    s.cells = [](const CWkListPrintout &, const QSqlQuery &q, const QString &company, bool) {
        const QString date = entryDate(q);
        return QVector<QString>{
            CWkPrintoutMeasures::measureText(text(q, "description"), text(q, "location"), text(q, "kks")),
            company, date,
            CWkPrintoutMeasures::timeText(CWkTablePrintout::reformat_time(text(q, "timefrom")),
                                          CWkTablePrintout::reformat_time(text(q, "timeto"))),
            date};
    };
    return s;
}

CWkListPrintout::Source deliverySource()
{
    CWkListPrintout::Source s;
    setQueries(s, QStringLiteral("entry_scheduleddelivery"),
               {QStringLiteral("deliverynumber"), QStringLiteral("deliveryindex"),
                QStringLiteral("deliverydate"), QStringLiteral("comment"), QStringLiteral("document")},
               QString());
    s.columnCount = 6;
    s.dateIdx = 4;
    // Index 2 is the handover cell, which names the company only for rows of the company query.
    s.companyIdx = 2;
    s.companyFormat = 2;
    s.entryDatePrefix = QT_TRANSLATE_NOOP("CWkPrintoutDeliveries", "Übergeben am: ");
    s.planDatePrefix = QT_TRANSLATE_NOOP("CWkPrintoutDeliveries", "Plandatum: ");
    s.cells = [](const CWkListPrintout &list, const QSqlQuery &q, const QString &company, bool companyRow) {
        const QString date = entryDate(q);
        const QString planDate = CWkListPrintout::dateText(q.value(QStringLiteral("deliverydate")));
        // Six cells: number text, prefixed plan date, handover text, prefixed entry date, then the
        // bare entry and plan dates.
        return QVector<QString>{CWkPrintoutDeliveries::numberText(
                                    text(q, "deliverynumber"), text(q, "deliveryindex"), text(q, "document")),
                                list.reformatPlanDate(planDate),
                                CWkPrintoutDeliveries::handoverText(companyRow, company, text(q, "comment")),
                                list.reformatEntryDate(date),
                                date,
                                planDate};
    };
    return s;
}

CWkListPrintout::Source materialSource()
{
    CWkListPrintout::Source s;
    setQueries(s, QStringLiteral("entry_constructionmaterial"),
               {QStringLiteral("material"), QStringLiteral("quantity"), QStringLiteral("unit"),
                QStringLiteral("process"), QStringLiteral("material_temperature"),
                QStringLiteral("conditions"), QStringLiteral("workflow"), QStringLiteral("note"),
                QStringLiteral("document")},
               QStringLiteral("LENGTH(TRIM(entry_constructionmaterial.material))>0"));
    s.columnCount = 4;
    s.dateIdx = 3;
    s.companyIdx = 1;
    s.companyFormat = 1;
    s.entryDatePrefix = QT_TRANSLATE_NOOP("CWkPrintoutMaterials", "Erfasst am: ");
    s.cells = [](const CWkListPrintout &list, const QSqlQuery &q, const QString &company, bool) {
        CWkPrintoutMaterials::Material m;
        m.material = text(q, "material");
        m.quantity = text(q, "quantity");
        // The numeric value is kept next to the text so materialText can reformat decimal
        // quantities.
        m.quantityValue = q.value(QStringLiteral("quantity")).toDouble();
        m.unit = text(q, "unit");
        m.process = text(q, "process");
        m.temperature = text(q, "material_temperature");
        m.conditions = text(q, "conditions");
        m.workflow = text(q, "workflow");
        m.note = text(q, "note");
        m.document = text(q, "document");
        const QString date = entryDate(q);
        // The company appears both inside the material text and on its own in cell 1.
        return QVector<QString>{CWkPrintoutMaterials::materialText(m, company), company,
                                list.reformatEntryDate(date), date};
    };
    return s;
}

QString printText(int index)
{
    return CWkTexts::self()->text(index);
}
} // namespace

CWkPrintoutDirectives::CWkPrintoutDirectives(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, printText(18),
                      taskSource(1, QT_TRANSLATE_NOOP("CWkPrintoutDirectives", "Erfasst am: ")))
{
}

CWkPrintoutAuxiliaryServices::CWkPrintoutAuxiliaryServices(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, printText(19),
                      taskSource(2, QT_TRANSLATE_NOOP("CWkPrintoutAuxiliaryServices", "Erfasst am: ")))
{
}

CWkPrintoutMeasures::CWkPrintoutMeasures(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, printText(21), measureSource())
{
}

QString CWkPrintoutMeasures::timeText(const QString &from, const QString &to)
{
    // Example: "08:00" and "16:00" give "08:00 - 16:00" plus text 4; a missing start leaves
    // "16:00" without the dash, and two empty times give "".
    QString t = from;
    if (!to.isEmpty())
        add(t, QStringLiteral(" - "), to);
    if (!t.isEmpty())
        t += QLatin1Char(' ') + printText(4);
    return t;
}

QString CWkPrintoutMeasures::measureText(const QString &description, const QString &location,
                                         const QString &kks)
{
    // Description, location and the kks value, each on its own line when present.
    QString t = description;
    if (!location.isEmpty())
        add(t, QStringLiteral("\n"), location);
    if (!kks.isEmpty())
        add(t, QStringLiteral("\n"), kks);
    return t;
}

CWkPrintoutDeliveries::CWkPrintoutDeliveries(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, printText(32), deliverySource())
{
}

QString CWkPrintoutDeliveries::numberText(const QString &number, const QString &index,
                                          const QString &document)
{
    // Number and index share the first line; the document reference goes on the next line, with
    // every "%1" in text 45 replaced by the clipped document number.
    QString t = number;
    if (!index.isEmpty())
        add(t, QStringLiteral(" "), index);
    if (!document.isEmpty())
        add(t, QStringLiteral("\n"),
            printText(45).replace(QLatin1String("%1"), CWkShared::clip_docnumber(document)));
    return t;
}

QString CWkPrintoutDeliveries::handoverText(bool companyRow, const QString &company, const QString &comment)
{
    // Rows without a company get no handover text, so the comment alone forms the cell.
    QString t = companyRow ? printText(33).replace(QLatin1String("%1"), company) : QString();
    if (!comment.isEmpty())
        add(t, QStringLiteral("\n"), comment);
    return t;
}

CWkPrintoutMaterials::CWkPrintoutMaterials(QObject *parent, int currentReportId)
    : CWkListPrintout(parent, currentReportId, printText(25), materialSource())
{
}

QString CWkPrintoutMaterials::materialText(const Material &m, const QString &company)
{
    // Parts are joined by ", " in a fixed order: material, quantity with unit, process, company,
    // temperature, conditions, workflow, note; the document reference goes on a new line.
    const auto label = [](int index, const QString &value) {
        return printText(index).replace(QLatin1String("%1"), value);
    };
    const QString comma = QStringLiteral(", ");
    QString t = m.material;
    if (!m.quantity.isEmpty() || !m.unit.isEmpty()) {
        // Only quantities with a '.' are rewritten in the default locale with two decimals, e.g.
        // "2.5" becomes "2.50" or "2,50"; others print as entered.
        const QString quantity =
            m.quantity.contains(QLatin1Char('.')) ? QLocale().toString(m.quantityValue, 'f', 2) : m.quantity;
        add(t, comma, quantity + QLatin1Char(' ') + m.unit);
    }
    if (!m.process.isEmpty())
        add(t, comma, m.process);
    if (!company.isEmpty())
        add(t, comma, label(26, company));
    bool ok = false;
    // Only whole numbers above 0 print: "12" does, while "0", "-3" and "12.5" do not.
    const int temperature = m.temperature.toInt(&ok);
    if (ok && temperature > 0)
        add(t, comma, label(27, m.temperature));
    if (!m.conditions.isEmpty())
        add(t, comma, label(28, m.conditions));
    if (!m.workflow.isEmpty())
        add(t, comma, label(29, m.workflow));
    if (!m.note.isEmpty())
        add(t, comma, m.note);
    if (!m.document.isEmpty())
        add(t, QStringLiteral("\n"), label(45, CWkShared::clip_docnumber(m.document)));
    return t;
}
