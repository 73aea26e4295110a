/*
 * Runs a report section's SQL through Qt's query classes, reading every result forward only. While
 * a SectionStatements object lives on the current thread, each SectionQuery borrows that run's
 * prepared statement for its text and gives it back when destroyed. Without a run, or when the
 * statement is busy, it prepares a query of its own. Columns are found by name through a table
 * rebuilt at each exec. TwoStatementSection runs its joined and its company-less statement into
 * one SectionRows, which orders rows by position and id before they reach the columns.
 */
#include "printing/report/sections/sectionquery.h"

#include "printing/cwkprintout.h"
#include "printing/cwkshared.h"

#include <QSqlRecord>

// The order matters: companyRecord and every joined SELECT list these eleven names in this order.
const QStringList CompanyColumns = {
    QStringLiteral("type"),    QStringLiteral("firstname"), QStringLiteral("lastname"),
    QStringLiteral("company"), QStringLiteral("street"),    QStringLiteral("plz"),
    QStringLiteral("city"),    QStringLiteral("telephone"), QStringLiteral("telefax"),
    QStringLiteral("mobile"),  QStringLiteral("email")};

namespace
{
// The innermost run of this thread. Each run keeps the run it shadowed in m_outer, so runs nest as
// a stack and threads never share statements.
thread_local SectionStatements *currentStatements = nullptr;
// More distinct statements than a report run has; beyond, statements are prepared per use.
constexpr int MostKept = 200;

// Rows are read once from first to last; a query that may go back keeps every row read so far,
// which the whole of a large diary makes costly.
bool prepareForward(QSqlQuery &query, const QString &statement)
{
    query.setForwardOnly(true);
    return query.prepare(statement);
}
} // namespace

SectionStatements::SectionStatements() : m_outer(currentStatements)
{
    // Runs must end in reverse order of their start, or currentStatements would be left pointing
    // at a destroyed run.
    currentStatements = this;
}

SectionStatements::~SectionStatements()
{
    // Restores the shadowed run, or null after the outermost one.
    currentStatements = m_outer;
}

SectionStatements::Kept *SectionStatements::take(const QString &statement)
{
    SectionStatements *run = currentStatements;
    if (!run)
        return nullptr;
    // Keyed by the exact statement text, so two texts that differ only in spacing get two entries.
    auto it = run->m_kept.find(statement);
    if (it == run->m_kept.end()) {
        // The table never shrinks during a run. Once 200 distinct texts are kept, each new text is
        // prepared per use by the caller.
        if (run->m_kept.size() >= MostKept)
            return nullptr;
        // A failed prepare is kept as well: every later use of this text sees prepared as false
        // and executes nothing, without preparing again.
        it = run->m_kept.insert(statement, std::make_shared<Kept>(CWkPrintout::database()));
        (*it)->prepared = prepareForward((*it)->query, statement);
    }
    Kept *kept = it->get();
    // Two live SectionQuery objects with the same text, for instance nested ones, cannot share one
    // QSqlQuery; the second gets null and prepares its own.
    if (kept->inUse)
        return nullptr;
    kept->inUse = true;
    return kept;
}

// take runs before the delegated constructor, so whether the statement is borrowed is settled
// once, here.
SectionQuery::SectionQuery(const QString &statement, const QString &function, int line,
                           const QString &className)
    : SectionQuery(SectionStatements::take(statement), statement, function, line, className)
{
}

// m_own is declared before m_query, so it exists when m_query binds to it. m_query refers to the
// kept query when one was borrowed and to m_own otherwise.
SectionQuery::SectionQuery(SectionStatements::Kept *kept, const QString &statement, const QString &function,
                           int line, const QString &className)
    : m_kept(kept), m_own(m_kept ? nullptr : std::make_unique<QSqlQuery>(CWkPrintout::database())),
      m_query(m_kept ? m_kept->query : *m_own), m_statement(statement), m_className(className),
      m_function(function), m_line(line)
{
    // A borrowed statement was prepared by take, or failed there; only an own query is prepared
    // here.
    m_prepared = m_kept ? m_kept->prepared : prepareForward(m_query, statement);
}

SectionQuery::~SectionQuery()
{
    // Checked on every destruction, whether or not exec was called.
    CWkShared::check_sql_error(m_query.lastError(), m_className, m_function, m_line);
    if (m_kept) {
        // Its rows are let go, so the statement holds no read on the document until its next use.
        m_query.finish();
        // Only after this can take hand the statement out again.
        m_kept->inUse = false;
    }
}

SectionQuery &SectionQuery::bind(const QString &name, const QVariant &value)
{
    // The test is a substring match on the statement text; an unprepared query binds nothing.
    if (m_prepared && m_statement.contains(name))
        m_query.bindValue(name, value);
    return *this;
}

bool SectionQuery::exec()
{
    // When prepare failed, nothing executes and m_columns stays as before, so on a fresh object
    // every column reads as unset.
    if (!m_prepared || !m_query.exec())
        return false;
    // Columns are looked up once per executed statement.
    m_columns.clear();
    const QSqlRecord record = m_query.record();
    // When two fields share a name, the later index replaces the earlier one, so the last such
    // column is read.
    for (int i = 0; i < record.count(); ++i)
        m_columns.insert(record.fieldName(i), i);
    return true;
}

bool SectionQuery::next()
{
    // isActive is false before a successful exec, so next yields false instead of reading.
    return m_query.isActive() && m_query.next();
}

int SectionQuery::index(const QString &column) const
{
    // Returns -1 for a column the result does not have.
    return m_columns.value(column, -1);
}

QVariant SectionQuery::value(const QString &column) const
{
    const int i = index(column);
    // An unknown column gives an invalid QVariant: text reads empty, integer 0, number 0.0 and
    // isNull true.
    return i < 0 ? QVariant() : m_query.value(i);
}

bool SectionQuery::isNull(const QString &column) const
{
    return value(column).isNull();
}

QString SectionQuery::text(const QString &column) const
{
    // The value is trimmed, so a value of only spaces reads as empty.
    return value(column).toString().trimmed();
}

int SectionQuery::integer(const QString &column) const
{
    return value(column).toInt();
}

double SectionQuery::number(const QString &column) const
{
    return value(column).toDouble();
}

QMap<QString, QString> SectionQuery::companyRecord() const
{
    QMap<QString, QString> record;
    // A statement without the company join gives empty strings for all eleven columns.
    for (const QString &c : CompanyColumns)
        record.insert(c, text(c));
    return record;
}

void SectionRows::appendTo(const QList<QList<QList<CText>> *> &columns) const
{
    for (const QList<QList<CText>> &cells : m_rows) {
        // Cells beyond the column count are dropped. A row with fewer cells gives empty cells, so
        // every column grows by exactly one per row.
        for (int c = 0; c < columns.size() && c < m_columns; ++c)
            columns.at(c)->append(cells.value(c));
    }
}

void TwoStatementSection::gather(const QList<QList<QList<CText>> *> &columns) const
{
    // Both statements add into one map, so their rows interleave by (pos, id) instead of coming as
    // A then B.
    SectionRows rows(columns.size());
    const auto run = [&](const QString &statement, const QString &function, bool withCompany) {
        // Both runs report this same line; only the function name tells them apart.
        SectionQuery q(statement, function, __LINE__);
        for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
            q.bind(it.key(), it.value());
        if (!q.exec())
            return;
        while (q.next())
            rows.add(q.integer(QStringLiteral("pos")), q.integer(QStringLiteral("id")),
                     build(q, withCompany));
    };
    run(statementA, functionA, true);
    // build gets false for these rows, which have no company columns.
    run(statementB, functionB.isEmpty() ? functionA : functionB, false);
    rows.appendTo(columns);
}

TwoStatementSection::TwoStatementSection(const QString &function, const QString &table,
                                         const QStringList &columns, const QString &condition, int reportId)
    : functionA(function)
{
    QStringList qualified;
    for (const QString &c : columns)
        qualified << table + QLatin1Char('.') + c;
    QStringList company;
    for (const QString &c : CompanyColumns)
        company << QStringLiteral("company.") + c;
    // The leading comma is added only when there are columns, so an empty list leaves pos last in
    // the SELECT.
    const QString own =
        columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    const QString ownQualified =
        qualified.isEmpty() ? QString() : QStringLiteral(", ") + qualified.join(QStringLiteral(", "));
    // For example, table entry_equipment with columns {equipment} and no condition gives "SELECT
    // entry_equipment.id, entry_equipment.pos, entry_equipment.equipment, company.type, …,
    // company.email FROM entry_equipment,company ON company.id=entry_equipment.company_id WHERE
    // entry_equipment.entry_id=:entry_id ORDER BY entry_equipment.pos ASC". The condition is
    // qualified with the table because both tables are in scope.
    statementA =
        QStringLiteral("SELECT %1.id, %1.pos%2, %3 FROM %1,company ON company.id=%1.company_id WHERE "
                       "%1.entry_id=:entry_id%4 ORDER BY %1.pos ASC")
            .arg(table, ownQualified, company.join(QStringLiteral(", ")),
                 condition.isEmpty() ? QString() : QStringLiteral(" AND %1.%2").arg(table, condition));
    // Takes exactly the rows that A misses: a null company_id, or one naming no company. The
    // condition stays unqualified in this one-table statement.
    statementB =
        QStringLiteral("SELECT id, pos%2 FROM %1 WHERE entry_id=:entry_id AND (company_id IS NULL OR NOT "
                       "EXISTS (SELECT * FROM company where company.id=%1.company_id))%3 ORDER BY %1.pos ASC")
            .arg(table, own, condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition);
    // The report id reaches both statements through binds in gather.
    binds.insert(QStringLiteral(":entry_id"), reportId);
}
