/*
 * Reads a document's reports and the rows of their sections into a SearchIndex, as case-folded
 * texts and company ids. SearchIndexReader reads either piece by piece through Qt queries
 * (readPiece) or in one pass through raw SQLite statements that walk every row table beside the
 * reports (readAll). SearchIndexBuilder splits the report ids into one range per thread and reads
 * each range into its own part on its own read-only connection. It then joins the parts in
 * ascending order, checks the file's identity again, writes the whole index beside the file and
 * hands it over under the mutex through take(). The shared stopping flag ends the loops and
 * SQLite's waits early.
 */
#include "app/search/searchindexbuilder.h"

#include "app/search/searchscan.h"

#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/trackeddatabase.h"

#include <QSqlError>
#include <QThread>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// Dates hardly repeat, so the shown texts kept are bounded (letting go of years of them at once
// would be felt).
const int ShownTexts = 2048;
// Numbers the connection names, which Qt needs unique; atomic because readRange runs on several
// threads at once.
std::atomic<int> connectionSerial{0};
} // namespace

SearchIndexReader::SearchIndexReader(const SearchIndexSource &source, QSqlDatabase db, qint64 after,
                                     qint64 upTo)
    : source(source), db(db), after(after), upTo(upTo)
{
}

QString SearchIndexReader::folded(const QVariant &stored, QVariant::Type type)
{
    const auto text = [this](const QVariant &value) {
        return SearchScan::displayText(value, source.locale, source.yes, source.no);
    };
    // Only dates and times go through the cache; every other type is converted on each call.
    if (type != QVariant::Date && type != QVariant::Time)
        return text(KQRSqlTableModel::typedValue(stored, type)).toCaseFolded();
    const QString raw = SearchScan::shownKey(stored, type);
    auto it = shown.constFind(raw);
    if (it == shown.constEnd()) {
        // When full, the whole cache is dropped rather than one entry, so it never holds more than
        // ShownTexts texts.
        if (shown.size() >= ShownTexts)
            shown.clear();
        it = shown.insert(raw, text(KQRSqlTableModel::typedValue(stored, type)).toCaseFolded());
    }
    return *it;
}

bool SearchIndexReader::prepare(const QString &limit, const QString &rowsUpTo)
{
    // Field and table names are the program's own constants.
    QSqlQuery reports(db);
    reports.setForwardOnly(true);
    // limit follows ORDER BY, so for readPiece the query takes the first count reports after
    // :after.
    if (!reports.prepare(
            QStringLiteral("SELECT id, %1 FROM entry WHERE id > :after AND id <= :upto ORDER BY id")
                .arg(source.reportFields.join(QStringLiteral(", "))) +
            limit))
        return false;
    // statements[0] is the reports' query and statements[t + 1] the rows of source.rows[t];
    // readPiece and readAll rely on this order.
    statements << reports;
    // Read in one go, the rows come in report order; a piece's rows are few and need none.
    const QString order = limit.isEmpty() ? QStringLiteral(" ORDER BY entry_id") : QString();
    for (const SearchIndexSource::Rows &table : source.rows) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        // Appended with AND, so each table.statement must already end in a WHERE clause; rowsUpTo
        // is a placeholder, ":last" for pieces and ":upto" for whole ranges.
        if (!rows.prepare(table.statement +
                          QStringLiteral(" AND entry_id > :after AND entry_id <= %1").arg(rowsUpTo) + order))
            return false;
        statements << rows;
    }
    return true;
}

void SearchIndexReader::addReport(SearchIndex *index, int report, const QVariant *values)
{
    for (int i = 0; i < source.reportFields.size(); ++i) {
        // The flag field adds the specimen word only when set; an unset flag adds nothing.
        if (source.reportFields.at(i) == source.specimenField) {
            if (KQRDocumentSchema::readFlag(values[i]))
                index->add(report, {source.specimen, 0});
            continue;
        }
        index->add(report, {folded(values[i], source.reportTypes.at(i)), 0});
    }
}

void SearchIndexReader::addRow(SearchIndex *index, const SearchIndexSource::Rows &table, int report,
                               const QVariant *values)
{
    for (int i = 0; i < table.columns.size(); ++i) {
        const QVariant &stored = values[i];
        // A column typed Invalid holds a company id; a null one names no company and adds nothing.
        if (table.columns.at(i) == QVariant::Invalid) {
            if (!stored.isNull())
                index->add(report, {QString(), stored.toInt(), true});
            continue;
        }
        index->add(report, {folded(stored, table.columns.at(i)), 0});
    }
}

bool SearchIndexReader::readReports(QSqlQuery *query, int count, QVector<int> *ids, QVector<QVariant> *values)
{
    const int fields = source.reportFields.size();
    // values gets fields entries per id, in row order, so report r's values start at r * fields.
    while (ids->size() < count && query->next()) {
        *ids << query->value(0).toInt();
        for (int i = 0; i < fields; ++i)
            *values << query->value(i + 1);
    }
    // next() returns false both at the end and on an error; only lastError tells them apart.
    return query->lastError().type() == QSqlError::NoError;
}

bool SearchIndexReader::readPiece(SearchIndex *index, int count, bool *end)
{
    // Prepared on the first call and reused; a failed prepare clears the list so the next call
    // tries again.
    if (statements.isEmpty() && !prepare(QStringLiteral(" LIMIT :count"), QStringLiteral(":last"))) {
        statements.clear();
        return false;
    }
    QSqlQuery &query = statements[0];
    query.bindValue(QStringLiteral(":after"), after);
    query.bindValue(QStringLiteral(":upto"), upTo);
    query.bindValue(QStringLiteral(":count"), count);
    QVector<int> ids;
    QVector<QVariant> values;
    if (!query.exec() || !readReports(&query, count, &ids, &values))
        return false;
    query.finish();
    *end = ids.size() < count;
    // No reports: the index is left as it is, with no piece begun.
    if (ids.isEmpty())
        return true;
    const qint64 last = ids.last();
    index->beginPiece(ids);
    for (int r = 0; r < ids.size(); ++r)
        addReport(index, ids.at(r), values.constData() + r * source.reportFields.size());
    for (int t = 0; t < source.rows.size(); ++t) {
        const SearchIndexSource::Rows &table = source.rows.at(t);
        QSqlQuery &rows = statements[t + 1];
        if (table.type >= 0)
            rows.bindValue(QStringLiteral(":type"), table.type);
        rows.bindValue(QStringLiteral(":after"), after);
        // Rows are bounded by the piece's last id, so each table gives exactly this piece's rows.
        rows.bindValue(QStringLiteral(":last"), last);
        if (!rows.exec())
            return false;
        QVector<QVariant> values(table.columns.size());
        while (rows.next()) {
            for (int i = 0; i < values.size(); ++i)
                values[i] = rows.value(i + 1);
            addRow(index, table, rows.value(0).toInt(), values.constData());
        }
        // Failed part-way: the rows read are not all of the piece's.
        if (rows.lastError().type() != QSqlError::NoError)
            return false;
        rows.finish();
    }
    index->endPiece();
    // after moves only once the piece is filed; an earlier return leaves it, so the next call asks
    // for the same reports.
    after = last;
    return true;
}

namespace
{
// Prepared statements of a connection, finalized with it.
struct Statements {
    // Owns the statements, so every early return finalizes them.
    QVector<sqlite3_stmt *> list;
    ~Statements()
    {
        for (sqlite3_stmt *statement : list)
            sqlite3_finalize(statement);
    }
};

void bind(sqlite3_stmt *statement, const char *name, qint64 value)
{
    // The index is 0 when the statement has no such parameter (the reports' query has no :type),
    // and then nothing is bound.
    const int at = sqlite3_bind_parameter_index(statement, name);
    if (at > 0)
        sqlite3_bind_int64(statement, at, value);
}
} // namespace

bool SearchIndexReader::readAll(SearchIndex *index, const std::atomic<bool> &stopping)
{
    // Each table read once in report order beside the reports, whether the file has indexes on
    // the report columns or not.
    sqlite3 *handle = TrackedDatabase::handle(db);
    // The Qt queries are prepared only to produce the SQL texts, ending at ":upto" with no limit
    // or piece bound.
    if (!handle || !prepare(QString(), QStringLiteral(":upto")))
        return false;
    Statements prepared;
    for (int t = 0; t < statements.size(); ++t) {
        // The texts Qt's driver was given, with their names for the values.
        const QByteArray sql = statements.at(t).lastQuery().toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return false;
        }
        prepared.list << statement;
        if (t > 0)
            bind(statement, ":type", source.rows.at(t - 1).type);
        bind(statement, ":after", after);
        bind(statement, ":upto", upTo);
    }
    // Once the texts are taken, only the raw statements stay open on the connection.
    statements.clear();
    int failed = SQLITE_DONE;
    // Any result other than a row or the end is recorded in failed, which ends the outer loop.
    const auto step = [&failed](sqlite3_stmt *statement) {
        const int result = sqlite3_step(statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            failed = result;
        return result == SQLITE_ROW;
    };
    QVector<char> pending;
    // pending[t] tells whether table t's statement stands on a row not yet filed; each is stepped
    // once before the first piece.
    for (int t = 1; t < prepared.list.size(); ++t)
        pending << char(step(prepared.list.at(t)));
    sqlite3_stmt *reports = prepared.list.first();
    const int fields = source.reportFields.size();
    bool more = step(reports);
    QVector<int> ids;
    QVector<QVariant> values;
    // SQLite's waits are also cut short by the stop hook set in openReadOnly, so a stop is seen
    // here soon.
    while (more && failed == SQLITE_DONE && !stopping.load()) {
        ids.clear();
        values.clear();
        // The step for the next report happens in the loop's increment, so the first report after
        // a full piece is already current when the next piece begins.
        for (; more && ids.size() < SearchIndex::PieceReports; more = step(reports)) {
            ids << int(sqlite3_column_int64(reports, 0));
            for (int i = 0; i < fields; ++i)
                values << TrackedDatabase::columnValue(reports, i + 1);
        }
        // ids cannot be empty here: the outer loop runs only while more is true, so one report was
        // read.
        const int last = ids.last();
        index->beginPiece(ids);
        for (int r = 0; r < ids.size(); ++r)
            addReport(index, ids.at(r), values.constData() + r * fields);
        for (int t = 0; t < source.rows.size(); ++t) {
            sqlite3_stmt *rows = prepared.list.at(t + 1);
            const SearchIndexSource::Rows &table = source.rows.at(t);
            QVector<QVariant> row(table.columns.size());
            // A merge over rows ordered by entry_id: rows are filed until one belongs to a later
            // report, which stays pending. With last 64, a row of report 65 waits for the next
            // piece.
            while (pending.at(t) && sqlite3_column_int64(rows, 0) <= last) {
                for (int i = 0; i < row.size(); ++i)
                    row[i] = TrackedDatabase::columnValue(rows, i + 1);
                addRow(index, table, int(sqlite3_column_int64(rows, 0)), row.constData());
                pending[t] = step(rows);
            }
        }
        index->endPiece();
    }
    // A stop makes the read fail even when every row was read, so a stopped range is never used.
    return failed == SQLITE_DONE && !stopping.load();
}

SearchIndexBuilder::SearchIndexBuilder(const QString &path, const SearchIndexFile::Identity &identity,
                                       const SearchIndexSource &source, const QString &key, int threads,
                                       std::function<void()> done)
    : file(path), identity(identity), source(source), buildKey(key)
{
    // Members are set in the initializer list before the thread starts, as run uses them; at least
    // one thread is used.
    thread = BackgroundRead::startBeside(
        [this, threads = qMax(1, threads), done = std::move(done)] { run(threads, done); });
}

SearchIndexBuilder::~SearchIndexBuilder()
{
    // The thread never outlives the builder: it is flagged and joined first.
    stop();
}

int SearchIndexBuilder::defaultThreads()
{
    // For example eight cores give seven threads; one core still gives one.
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
    // Before the first statement: the look for views waits for a writer too, and the driver's own
    // wait would hold a stop back for its five seconds.
    BackgroundRead::stopWhenAsked(handle, &stopping);
    // A file holding views is not read, so no index is made from it.
    if (DatabaseCheck::holdsViews(handle))
        return false;
    // Each page is read once.
    sqlite3_exec(handle, DatabaseCheck::SmallCacheStatement, nullptr, nullptr, nullptr);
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
            // The lowest and highest id, each asked on its own: SQLite finds a lone min() or max()
            // at an end of the table, but reads the whole table for every id in order. A
            // diary's ids are dense enough for ranges of equal spans to hold about as many reports.
            *bounds = {std::numeric_limits<qint64>::min()};
            if (query.exec(
                    QStringLiteral("SELECT (SELECT min(id) FROM entry), (SELECT max(id) FROM entry)")) &&
                query.next()) {
                ok = true;
                // An empty table gives null bounds: one range covering everything, and ok stays
                // true.
                if (!query.value(0).isNull()) {
                    const qint64 lowest = query.value(0).toLongLong();
                    const qint64 span = query.value(1).toLongLong() - lowest + 1;
                    // Ascending ranges; the last one open to the top.
                    for (int p = 1; p < parts; ++p) {
                        // With ids 1 to 100 and 4 parts the bounds are 25, 50 and 75; with a span
                        // of 2 and 4 parts the repeated bound 1 is skipped, leaving 3 ranges.
                        const qint64 bound = lowest - 1 + span * p / parts;
                        if (bound > bounds->last())
                            *bounds << bound;
                    }
                }
            }
            *bounds << std::numeric_limits<qint64>::max();
        }
    }
    // Called after the QSqlDatabase has left its scope, since Qt warns about removing a connection
    // still in use.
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
            // stopping is checked again, so a part read to its end during a stop is not finished.
            ok = reader.readAll(part, stopping) && !stopping.load();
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
        // n + 1 bounds make n ranges: part p reads the ids after bounds[p] up to bounds[p + 1].
        const int parts = bounds.size() - 1;
        // Plain vectors: each thread writes its own element, and nothing is shared to detach.
        std::vector<SearchIndex> indexes(static_cast<size_t>(parts));
        std::vector<char> read(static_cast<size_t>(parts), 0);
        std::vector<std::thread> readers;
        for (int p = 1; p < parts; ++p)
            readers.emplace_back(
                [&, p] { read[size_t(p)] = readRange(bounds.at(p), bounds.at(p + 1), &indexes[size_t(p)]); });
        // Part 0 is read on this thread while the others run on their own.
        read[0] = readRange(bounds.at(0), bounds.at(1), &indexes[0]);
        for (std::thread &reader : readers)
            reader.join();
        // The whole index needs every part; one failed range makes nothing.
        ok = std::all_of(read.cbegin(), read.cend(), [](char r) { return r != 0; }) && !stopping.load();
        // Replaced or written while it was read: what was read may be of two states of it.
        ok = ok && SearchIndexFile::identify(file, identity.state, &now) && now == identity;
        if (ok) {
            whole.beginPart(buildKey);
            for (SearchIndex &part : indexes) {
                whole.join(part);
                // Each part is let go once joined, so the parts and the whole are not all held at
                // once.
                part = SearchIndex();
            }
            whole.finish();
            // Kept for the next open here, not by the window: it describes the file as it is.
            SearchIndexFile::write(file, identity, whole.save({}));
        }
    }
    const bool stopped = stopping.load();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        // A stop during the joining still makes nothing, even if every part was read.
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
    // Joining first means made and result are read only after run has set them; made is reset so a
    // second take returns false.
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
    // Seen by every reader loop and by SQLite's wait hook, so the join returns soon.
    stopping = true;
    if (thread.joinable())
        thread.join();
}
