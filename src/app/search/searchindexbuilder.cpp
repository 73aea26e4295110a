#include "app/search/searchindexbuilder.h"

#include "document/kqrdocumentschema.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/models/reportindexes.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QThread>
#include <QTime>
#include <QtDebug>

#include <algorithm>
#include <limits>

namespace
{
// Dates hardly repeat, so the shown texts kept are bounded (letting go of years of them at once
// would be felt).
const int ShownTexts = 2048;
std::atomic<int> connectionSerial{0};
} // namespace

SearchIndexReader::SearchIndexReader(const SearchIndexSource &source, QSqlDatabase db, qint64 after,
                                     qint64 upTo)
    : source(source), db(db), after(after), upTo(upTo)
{
}

QVariant SearchIndexReader::typed(const QVariant &stored, QVariant::Type type)
{
    if (stored.isNull())
        return type == QVariant::Double ? QVariant() : QVariant(type);
    if (type == QVariant::Bool)
        return KQRDocumentSchema::readFlag(stored);
    QVariant v = stored;
    v.convert(int(type));
    return v;
}

QString SearchIndexReader::folded(const QVariant &stored, QVariant::Type type)
{
    const auto text = [this](const QVariant &value) {
        switch (value.userType()) {
        case QMetaType::Bool:
            return value.toBool() ? source.yes : source.no;
        case QMetaType::QDate:
            return source.locale.toString(value.toDate(), QLocale::ShortFormat);
        case QMetaType::QTime:
            return source.locale.toString(value.toTime(), QLocale::ShortFormat);
        case QMetaType::QDateTime:
            return source.locale.toString(value.toDateTime(), QLocale::ShortFormat);
        default:
            return value.toString();
        }
    };
    if (type != QVariant::Date && type != QVariant::Time)
        return text(typed(stored, type)).toCaseFolded();
    const QString raw = stored.toString();
    auto it = shown.constFind(raw);
    if (it == shown.constEnd()) {
        if (shown.size() >= ShownTexts)
            shown.clear();
        it = shown.insert(raw, text(typed(stored, type)).toCaseFolded());
    }
    return *it;
}

bool SearchIndexReader::prepare()
{
    // Field and table names are the program's own constants.
    QSqlQuery reports(db);
    reports.setForwardOnly(true);
    if (!reports.prepare(QStringLiteral("SELECT id, %1 FROM entry WHERE id > :after AND id <= :upto "
                                        "ORDER BY id LIMIT :count")
                             .arg(source.reportFields.join(QStringLiteral(", ")))))
        return false;
    statements << reports;
    for (const SearchIndexSource::Rows &table : source.rows) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        if (!rows.prepare(table.statement + QStringLiteral(" AND entry_id > :after AND entry_id <= :last")))
            return false;
        statements << rows;
    }
    return true;
}

bool SearchIndexReader::readPiece(SearchIndex *index, int count, bool *end)
{
    if (statements.isEmpty() && !prepare()) {
        statements.clear();
        return false;
    }
    QSqlQuery &query = statements[0];
    query.bindValue(QStringLiteral(":after"), after);
    query.bindValue(QStringLiteral(":upto"), upTo);
    query.bindValue(QStringLiteral(":count"), count);
    if (!query.exec())
        return false;
    const int fields = source.reportFields.size();
    QVector<int> ids;
    QVector<QVariant> values;
    while (query.next()) {
        ids << query.value(0).toInt();
        for (int i = 0; i < fields; ++i)
            values << query.value(i + 1);
    }
    query.finish();
    *end = ids.size() < count;
    if (ids.isEmpty())
        return query.lastError().type() == QSqlError::NoError;
    const qint64 last = ids.last();
    index->beginPiece(ids);
    for (int r = 0; r < ids.size(); ++r) {
        for (int i = 0; i < fields; ++i) {
            const QVariant &stored = values.at(r * fields + i);
            if (source.reportFields.at(i) == source.specimenField) {
                if (KQRDocumentSchema::readFlag(stored))
                    index->add(ids.at(r), {source.specimen, 0});
                continue;
            }
            index->add(ids.at(r), {folded(stored, source.reportTypes.at(i)), 0});
        }
    }
    for (int t = 0; t < source.rows.size(); ++t) {
        const SearchIndexSource::Rows &table = source.rows.at(t);
        QSqlQuery &rows = statements[t + 1];
        if (table.type >= 0)
            rows.bindValue(QStringLiteral(":type"), table.type);
        rows.bindValue(QStringLiteral(":after"), after);
        rows.bindValue(QStringLiteral(":last"), last);
        if (!rows.exec())
            return false;
        while (rows.next()) {
            const int report = rows.value(0).toInt();
            for (int i = 0; i < table.columns.size(); ++i) {
                const QVariant stored = rows.value(i + 1);
                if (table.columns.at(i) == QVariant::Invalid) {
                    if (!stored.isNull() && stored.toInt() != 0)
                        index->add(report, {QString(), stored.toInt()});
                    continue;
                }
                index->add(report, {folded(stored, table.columns.at(i)), 0});
            }
        }
        // Stopped or failed part-way: the rows read are not all of the piece's.
        if (rows.lastError().type() != QSqlError::NoError)
            return false;
        rows.finish();
    }
    index->endPiece();
    after = last;
    return true;
}

SearchIndexBuilder::SearchIndexBuilder(const QString &path, const SearchIndexFile::Identity &identity,
                                       const SearchIndexSource &source, const QString &key, int threads,
                                       std::function<void()> done)
    : file(path), identity(identity), source(source), buildKey(key)
{
    thread = std::thread(&SearchIndexBuilder::run, this, qMax(1, threads), std::move(done));
}

SearchIndexBuilder::~SearchIndexBuilder()
{
    stop();
}

int SearchIndexBuilder::defaultThreads()
{
    return qMax(1, QThread::idealThreadCount() - 1);
}

bool SearchIndexBuilder::openReadOnly(QSqlDatabase *db, const QString &connection)
{
    *db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db->setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db->setDatabaseName(file);
    if (!db->open())
        return false;
    sqlite3 *handle = TrackedDatabase::handle(*db);
    if (!handle)
        return false;
    BackgroundRead::stopWhenAsked(handle, &stopping);
    return true;
}

bool SearchIndexBuilder::reportRanges(int parts, QVector<qint64> *bounds)
{
    const QString connection = QStringLiteral("wk_search_ranges_%1").arg(++connectionSerial);
    bool ok = false;
    {
        QSqlDatabase db;
        if (openReadOnly(&db, connection)) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            QStringList tables;
            QStringList indexes;
            if (query.exec(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
                while (query.next())
                    (query.value(0).toString() == QLatin1String("index") ? indexes : tables)
                        << query.value(1).toString();
            }
            // Without the report indexes every range would walk whole tables: the window's
            // working copy has them.
            QVector<qint64> ids;
            if (!tables.isEmpty() && ReportIndexes::missing(tables, indexes).isEmpty() &&
                query.exec(QStringLiteral("SELECT id FROM entry ORDER BY id"))) {
                while (query.next())
                    ids << query.value(0).toLongLong();
                ok = query.lastError().type() == QSqlError::NoError;
            }
            // Ascending ranges of about as many reports each; the last one open to the top.
            *bounds = {std::numeric_limits<qint64>::min()};
            for (int p = 1; p < parts && ok; ++p) {
                const int at = int(qint64(ids.size()) * p / parts) - 1;
                if (at >= 0 && ids.at(at) > bounds->last())
                    *bounds << ids.at(at);
            }
            *bounds << std::numeric_limits<qint64>::max();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool SearchIndexBuilder::readRange(qint64 after, qint64 upTo, SearchIndex *part)
{
    BackgroundRead::yieldToWindow();
    const QString connection = QStringLiteral("wk_search_part_%1").arg(++connectionSerial);
    bool ok = false;
    {
        QSqlDatabase db;
        if (openReadOnly(&db, connection)) {
            part->beginPart(buildKey);
            SearchIndexReader reader(source, db, after, upTo);
            bool end = false;
            while (!end && !stopping.load()) {
                if (!reader.readPiece(part, SearchIndex::PieceReports, &end))
                    break;
            }
            ok = end && !stopping.load();
            if (ok)
                part->finish();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

void SearchIndexBuilder::run(int threads, std::function<void()> done)
{
    BackgroundRead::yieldToWindow();
    SearchIndexFile::Identity now;
    QVector<qint64> bounds;
    bool ok = SearchIndexFile::identify(file, identity.state, &now) && now == identity &&
              reportRanges(threads, &bounds);
    SearchIndex whole;
    if (ok) {
        const int parts = bounds.size() - 1;
        QVector<SearchIndex> indexes(parts);
        QVector<char> read(parts, 0);
        std::vector<std::thread> readers;
        for (int p = 1; p < parts; ++p)
            readers.emplace_back(
                [&, p] { read[p] = readRange(bounds.at(p), bounds.at(p + 1), &indexes[p]); });
        read[0] = readRange(bounds.at(0), bounds.at(1), &indexes[0]);
        for (std::thread &reader : readers)
            reader.join();
        ok = std::all_of(read.cbegin(), read.cend(), [](char r) { return r != 0; }) && !stopping.load();
        // Replaced or written while it was read: what was read may be of two states of it.
        ok = ok && SearchIndexFile::identify(file, identity.state, &now) && now == identity;
        if (ok) {
            whole.beginPart(buildKey);
            for (SearchIndex &part : indexes) {
                whole.join(part);
                part = SearchIndex();
            }
            whole.finish();
        }
    }
    const bool stopped = stopping.load();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        made = ok && !stopped;
        if (made)
            result = std::move(whole);
    }
    if (!stopped && done)
        done();
}

bool SearchIndexBuilder::isDone() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return ended;
}

bool SearchIndexBuilder::take(SearchIndex *whole)
{
    if (thread.joinable())
        thread.join();
    if (!made)
        return false;
    made = false;
    *whole = std::move(result);
    return true;
}

void SearchIndexBuilder::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}
