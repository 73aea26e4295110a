#include "printing/report/sections/sectionquery.h"

#include "printing/cwkprintout.h"
#include "printing/cwkshared.h"

#include <QSqlRecord>

const QStringList CompanyColumns = {
    QStringLiteral("type"),    QStringLiteral("firstname"), QStringLiteral("lastname"),
    QStringLiteral("company"), QStringLiteral("street"),    QStringLiteral("plz"),
    QStringLiteral("city"),    QStringLiteral("telephone"), QStringLiteral("telefax"),
    QStringLiteral("mobile"),  QStringLiteral("email")};

SectionQuery::SectionQuery(const QString &statement, const QString &function, int line)
    : m_query(CWkPrintout::database()), m_function(function), m_line(line)
{
    m_prepared = m_query.prepare(statement);
}

SectionQuery::~SectionQuery()
{
    CWkShared::check_sql_error(m_query.lastError(), QStringLiteral("CWkPrintoutReport"), m_function, m_line);
}

SectionQuery &SectionQuery::bind(const QString &name, const QVariant &value)
{
    if (m_prepared)
        m_query.bindValue(name, value);
    return *this;
}

bool SectionQuery::exec()
{
    if (!m_prepared || !m_query.exec())
        return false;
    // Columns are looked up once per executed statement.
    m_columns.clear();
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        m_columns.insert(record.fieldName(i), i);
    return true;
}

bool SectionQuery::next()
{
    return m_query.isActive() && m_query.next();
}

int SectionQuery::index(const QString &column) const
{
    return m_columns.value(column, -1);
}

QVariant SectionQuery::value(const QString &column) const
{
    const int i = index(column);
    return i < 0 ? QVariant() : m_query.value(i);
}

bool SectionQuery::isNull(const QString &column) const
{
    return value(column).isNull();
}

QString SectionQuery::text(const QString &column) const
{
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
    for (const QString &c : CompanyColumns)
        record.insert(c, text(c));
    return record;
}

void SectionRows::appendTo(const QList<QList<QList<CText>> *> &columns) const
{
    for (const QList<QList<CText>> &cells : m_rows) {
        for (int c = 0; c < columns.size() && c < m_columns; ++c)
            columns.at(c)->append(cells.value(c));
    }
}
