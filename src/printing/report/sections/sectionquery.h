#pragma once

#include "printing/ctext.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

// Statements prepared once for a whole print run instead of once per report: a run of many
// reports executes the same few dozen statements for each of them. Made on the stack around the
// run, on the thread that prints; every SectionQuery made meanwhile takes its statement from it.
// A statement in use is not handed out a second time; the statements go with the object.
class SectionStatements
{
public:
    SectionStatements();
    ~SectionStatements();
    SectionStatements(const SectionStatements &) = delete;
    SectionStatements &operator=(const SectionStatements &) = delete;

private:
    friend class SectionQuery;
    struct Kept {
        explicit Kept(const QSqlDatabase &db) : query(db) {}
        QSqlQuery query;
        bool prepared = false;
        bool inUse = false;
    };
    // The statement, prepared on its first use; null where there is no run, it is in use or too
    // many are kept.
    static Kept *take(const QString &statement);

    QHash<QString, std::shared_ptr<Kept>> m_kept;
    SectionStatements *m_outer;
};

// One statement of a report section: prepared on the document, values bound by name, columns
// read by name and trimmed. Whatever happens, the statement's error is reported once when the
// object goes; a failed statement simply yields no rows.
class SectionQuery
{
public:
    SectionQuery(const QString &statement, const QString &function, int line,
                 const QString &className = QStringLiteral("CWkPrintoutReport"));
    ~SectionQuery();
    SectionQuery(const SectionQuery &) = delete;
    SectionQuery &operator=(const SectionQuery &) = delete;

    // Names the statement does not use are left out.
    SectionQuery &bind(const QString &name, const QVariant &value);
    bool exec();
    bool next();

    QString text(const QString &column) const;
    int integer(const QString &column) const;
    double number(const QString &column) const;
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const;
    // The eleven company columns, trimmed, as the company formats read them.
    QMap<QString, QString> companyRecord() const;

private:
    SectionQuery(SectionStatements::Kept *kept, const QString &statement, const QString &function, int line,
                 const QString &className);
    int index(const QString &column) const;
    SectionStatements::Kept *m_kept = nullptr;
    std::unique_ptr<QSqlQuery> m_own;
    QSqlQuery &m_query;
    QString m_statement;
    QString m_className;
    QString m_function;
    int m_line;
    bool m_prepared = false;
    mutable QHash<QString, int> m_columns;
};

// The rows of one section gathered from its two statements (with and without company), in
// the order of their positions. Rows sharing a position all print, ordered by id.
class SectionRows
{
public:
    explicit SectionRows(int columns) : m_columns(columns) {}
    void add(int pos, int id, const QList<QList<CText>> &cells) { m_rows.insert({pos, id}, cells); }
    // Appends one cell per row to every column, in position order.
    void appendTo(const QList<QList<QList<CText>> *> &columns) const;

private:
    int m_columns;
    QMap<QPair<int, int>, QList<QList<CText>>> m_rows;
};

// The company columns that statements joined with company select, in the order the company
// formats name them.
extern const QStringList CompanyColumns;

// One section read by two statements: A for rows whose company exists (joined with company),
// B for rows without one. build makes a row's cells from a result row; every row of both
// statements prints once, in position order.
struct TwoStatementSection {
    // The two statements over a sub-table of the report: columns (without id and pos) and an
    // extra condition such as "type=:type" all come from this program.
    TwoStatementSection(const QString &function, const QString &table, const QStringList &columns,
                        const QString &condition, int reportId);

    QString functionA;
    QString functionB; // the same as functionA unless the section names them apart
    QString statementA;
    QString statementB;
    QVariantMap binds;
    std::function<QList<QList<CText>>(const SectionQuery &q, bool withCompany)> build;

    void gather(const QList<QList<QList<CText>> *> &columns) const;
};
