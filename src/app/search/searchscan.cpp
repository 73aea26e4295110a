#include "app/search/searchscan.h"

#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/trackeddatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

#include <sqlite3.h>

#include <atomic>
#include <thread>

SearchMatcher::SearchMatcher(const QString &text, bool caseSensitive, bool wholeWord)
    : text(text), sensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), wholeWord(wholeWord)
{
    if (wholeWord) {
        // The typed text is literal; its ends must not touch a word character, which for a
        // text like "C++" is what a word boundary cannot express.
        pattern = QRegularExpression(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text) +
                                         QStringLiteral("(?!\\w)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    }
}

bool SearchMatcher::matches(const QString &shown) const
{
    if (wholeWord)
        return pattern.match(shown).hasMatch();
    return shown.contains(text, sensitivity);
}

QString SearchScan::displayText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QCoreApplication::translate("KQRSearchWidget", "Ja")
                              : QCoreApplication::translate("KQRSearchWidget", "Nein");
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return QLocale().toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

namespace
{
// One thread's share: the reports with ids from first to last.
class Share
{
public:
    Share(const SearchScan::Request &request, qint64 first, qint64 last)
        : request(request), first(first), last(last),
          matcher(request.text, request.caseSensitive, request.wholeWord)
    {
    }

    bool run(QHash<int, QVector<int>> *hits)
    {
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open_v2(QFile::encodeName(request.file).constData(), &db,
                                  SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
        // One read transaction: every table is read from the same state of the file.
        ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
             readReports(db, hits) && readTables(db, hits);
        sqlite3_close(db);
        return ok;
    }

private:
    // Runs sql, calling row for each row; false on any error.
    template <class Row> static bool each(sqlite3 *db, const QString &sql, Row row)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
        return step == SQLITE_DONE;
    }

    // Dates and times repeat over years of reports: each stored text is shown once.
    QString shown(const QVariant &stored, QVariant::Type type)
    {
        if (type != QVariant::Date && type != QVariant::Time)
            return SearchScan::displayText(KQRSqlTableModel::typedValue(stored, type));
        const QString key = stored.isNull() ? QStringLiteral("null %1").arg(int(type)) : stored.toString();
        auto it = shownTexts.constFind(key);
        if (it == shownTexts.constEnd()) {
            if (shownTexts.size() >= 4096)
                shownTexts.clear();
            it = shownTexts.insert(key, SearchScan::displayText(KQRSqlTableModel::typedValue(stored, type)));
        }
        return *it;
    }

    void add(QHash<int, QVector<int>> *hits, int report, int section, int count)
    {
        auto it = hits->find(report);
        if (it == hits->end())
            it = hits->insert(report, QVector<int>(request.sections, 0));
        (*it)[section] += count;
    }

    bool readReports(sqlite3 *db, QHash<int, QVector<int>> *hits)
    {
        QStringList names;
        for (const SearchScan::Field &field : request.fields)
            names << field.name;
        // Field names are the program's own constants; the ids are numbers.
        const QString sql = QStringLiteral("SELECT id, %1 FROM entry WHERE id BETWEEN %2 AND %3")
                                .arg(names.join(QStringLiteral(", ")))
                                .arg(first)
                                .arg(last);
        return each(db, sql, [&](sqlite3_stmt *row) {
            const int report = int(sqlite3_column_int64(row, 0));
            if (request.skip.contains(report))
                return;
            for (int i = 0; i < request.fields.size(); ++i) {
                const SearchScan::Field &field = request.fields.at(i);
                const QVariant stored = TrackedDatabase::columnValue(row, i + 1);
                bool match;
                if (field.specimen)
                    match = matcher.matches(
                        KQRDocumentSchema::readFlag(KQRSqlTableModel::typedValue(stored, field.type))
                            ? request.specimen
                            : QString());
                else
                    match = matcher.matches(shown(stored, field.type));
                if (match)
                    add(hits, report, field.section, 1);
            }
        });
    }

    bool readTables(sqlite3 *db, QHash<int, QVector<int>> *hits)
    {
        QVector<bool> done(request.tables.size(), false);
        for (int t = 0; t < request.tables.size(); ++t) {
            if (done.at(t))
                continue;
            // The sections sharing a table (by a type column) are read in one pass over it.
            const QString table = request.tables.at(t).table;
            QVector<int> group;
            QStringList names;
            QVector<QVector<int>> positions;
            QStringList types;
            for (int o = t; o < request.tables.size(); ++o) {
                const SearchScan::Table &other = request.tables.at(o);
                if (other.table != table)
                    continue;
                done[o] = true;
                group << o;
                if (other.rowType >= 0)
                    types << QString::number(other.rowType);
                QVector<int> at;
                for (const SearchScan::Column &c : other.columns) {
                    int position = names.indexOf(c.name);
                    if (position < 0) {
                        position = names.size();
                        names << c.name;
                    }
                    at << position;
                }
                positions << at;
            }
            const bool byType = request.tables.at(t).rowType >= 0;
            const int firstColumn = byType ? 2 : 1;
            // Table and column names are the program's own constants; types and ids numbers.
            QString sql = QStringLiteral("SELECT entry_id, %1%2 FROM %3 WHERE entry_id BETWEEN %4 AND %5")
                              .arg(byType ? QStringLiteral("type, ") : QString(),
                                   names.join(QStringLiteral(", ")), table)
                              .arg(first)
                              .arg(last);
            if (byType)
                sql += QStringLiteral(" AND type IN (%1)").arg(types.join(QLatin1Char(',')));
            const bool ok = each(db, sql, [&](sqlite3_stmt *row) {
                const int report = int(sqlite3_column_int64(row, 0));
                if (request.skip.contains(report))
                    return;
                int member = 0;
                if (byType) {
                    const int type = int(sqlite3_column_int64(row, 1));
                    while (member < group.size() && request.tables.at(group.at(member)).rowType != type)
                        ++member;
                    if (member == group.size())
                        return;
                }
                const SearchScan::Table &def = request.tables.at(group.at(member));
                const QVector<int> &at = positions.at(member);
                int count = 0;
                for (int i = 0; i < def.columns.size(); ++i) {
                    const QVariant::Type type = def.columns.at(i).type;
                    const QVariant stored = TrackedDatabase::columnValue(row, firstColumn + at.at(i));
                    if (type == QVariant::Invalid)
                        count += !stored.isNull() && request.companies.contains(stored.toInt());
                    else if (type == QVariant::String)
                        count += matcher.matches(stored.toString());
                    else
                        count += matcher.matches(shown(stored, type));
                }
                if (count)
                    add(hits, report, def.section, count);
            });
            if (!ok)
                return false;
        }
        return true;
    }

    const SearchScan::Request &request;
    const qint64 first;
    const qint64 last;
    const SearchMatcher matcher;
    QHash<QString, QString> shownTexts;
};
} // namespace

bool SearchScan::run(const Request &request, QHash<int, QVector<int>> *hits)
{
    hits->clear();
    if (!request.state.isValid() || FileIdentity::of(request.file) != request.state)
        return false;
    // The ids split evenly between the threads; ids of a diary are dense enough for that.
    qint64 lowest = 0;
    qint64 highest = -1;
    {
        const QString name = QStringLiteral("search-scan-ids");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(request.file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("SELECT min(id), max(id) FROM entry")) &&
                query.next() && !query.value(0).isNull()) {
                lowest = query.value(0).toLongLong();
                highest = query.value(1).toLongLong();
            }
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (highest < lowest)
        return FileIdentity::of(request.file) == request.state;
    const int threads = int(qBound<qint64>(1, request.threads, highest - lowest + 1));
    const qint64 span = (highest - lowest + threads) / threads;
    QVector<QHash<int, QVector<int>>> found(threads);
    std::vector<char> ok(size_t(threads), 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        const qint64 first = lowest + t * span;
        const qint64 last = t == threads - 1 ? highest : first + span - 1;
        workers.emplace_back(
            [&, t, first, last] { ok[size_t(t)] = Share(request, first, last).run(&found[t]); });
    }
    for (std::thread &worker : workers)
        worker.join();
    // Written while it was read: what was read may not be what was copied.
    if (FileIdentity::of(request.file) != request.state)
        return false;
    for (int t = 0; t < threads; ++t) {
        if (!ok[size_t(t)])
            return false;
        if (hits->isEmpty())
            hits->swap(found[t]);
        else
            hits->insert(found[t]);
    }
    return true;
}
