#include "document/lifecycle/documentpreread.h"

#include "document/kqrdocument.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/models/reportindexes.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <sqlite3.h>

namespace
{
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

int stopWhenDropped(void *stopping)
{
    return static_cast<const std::atomic<bool> *>(stopping)->load(std::memory_order_relaxed) ? 1 : 0;
}

std::function<void()> &afterSchema()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

DocumentPreRead::DocumentPreRead(const QString &path, const QString &versionKey)
    : m_handOver(std::make_shared<HandOver>()),
      m_thread(BackgroundRead::startBeside(
          [handOver = m_handOver, file = QFileInfo(path).absoluteFilePath(), key = versionKey.toUtf8()] {
              run(file, key, *handOver);
              std::function<void()> next;
              {
                  std::unique_lock<std::mutex> lock(handOver->mutex);
                  handOver->readUpTo = All;
                  handOver->changed.notify_all();
                  handOver->changed.wait(lock, [&] { return handOver->handedOn; });
                  next = std::move(handOver->next);
              }
              if (next)
                  next();
          }))
{
}

DocumentPreRead::~DocumentPreRead()
{
    // Dropped before its answers were taken (a file the open refuses), the reading stops
    // rather than read every report for nobody.
    m_handOver->stopping = true;
    letGo();
    if (m_thread.joinable())
        m_thread.join();
}

void DocumentPreRead::letGo()
{
    {
        std::lock_guard<std::mutex> lock(m_handOver->mutex);
        m_handOver->handedOn = true;
    }
    m_handOver->changed.notify_all();
}

const DocumentPreRead::Answers &DocumentPreRead::upTo(Part part)
{
    std::unique_lock<std::mutex> lock(m_handOver->mutex);
    m_handOver->changed.wait(lock, [this, part] { return m_handOver->readUpTo >= part; });
    return m_handOver->answers;
}

std::thread DocumentPreRead::handOn(std::function<void()> next)
{
    {
        std::lock_guard<std::mutex> lock(m_handOver->mutex);
        // Handed on once already, or let go: a thread of its own.
        if (m_handOver->handedOn)
            return BackgroundRead::startBeside(std::move(next));
        m_handOver->next = std::move(next);
        m_handOver->handedOn = true;
    }
    m_handOver->changed.notify_all();
    return std::move(m_thread);
}

void DocumentPreRead::run(const QString &path, const QByteArray &versionKey, HandOver &handOver)
{
    // A read-only connection to a file in write-ahead mode would make its shared-memory file
    // beside the document.
    if (!DatabaseCheck::inRollbackJournalMode(path))
        return;
    sqlite3 *db = nullptr;
    // Without the program's indexes the reports are read whole, in the order of the file.
    if (sqlite3_open_v2(TrackedDatabase::readAheadUri(path).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // Each page read once: a small cache keeps reusing the same memory, where a large one would
    // take fresh memory for every page (on this thread, new memory costs more than the read).
    sqlite3_exec(db, "PRAGMA cache_size = 64", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(db, 1000, stopWhenDropped, &handOver.stopping);
    Answers answers;
    // A part's fields move into the shared answers once read, and are not touched again.
    const auto publish = [&](Part part) {
        std::lock_guard<std::mutex> lock(handOver.mutex);
        Answers &to = handOver.answers;
        switch (part) {
        case Schema:
            to.read = answers.read;
            to.hasVersion = answers.hasVersion;
            to.version = std::move(answers.version);
            to.tables = std::move(answers.tables);
            to.indexes = std::move(answers.indexes);
            break;
        case Columns:
            to.tablesInfo = std::move(answers.tablesInfo);
            break;
        case Images:
            to.imagesKnown = answers.imagesKnown;
            to.unreferencedImages = std::move(answers.unreferencedImages);
            break;
        case Numbers:
            to.numbersKnown = answers.numbersKnown;
            to.numbersToMend = std::move(answers.numbersToMend);
            break;
        case Days:
            to.daysKnown = answers.daysKnown;
            to.days = std::move(answers.days);
            break;
        case All:
            to.deficiencyTextsKnown = answers.deficiencyTextsKnown;
            to.deficiencyTexts = std::move(answers.deficiencyTexts);
            break;
        }
        handOver.readUpTo = part;
        handOver.changed.notify_all();
    };
    // One read transaction: the answers belong to one state of the file.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // The open waits for the version and the names; the columns are taken apart after.
        QVector<std::pair<QString, QString>> created;
        // A file with views is read once they are dropped, in its working copy.
        answers.read = !DatabaseCheck::holdsViews(db) && TrackedDatabase::eachRow(
            db, "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'index')",
            [&](sqlite3_stmt *row) {
                const QString name = TrackedDatabase::columnValue(row, 1).toString();
                if (TrackedDatabase::columnValue(row, 0).toString() != QLatin1String("table")) {
                    answers.indexes << name;
                    return;
                }
                answers.tables << name;
                created.append({name, TrackedDatabase::columnValue(row, 2).toString()});
            });
        // Query errors of the version count as "no value", as on the working copy.
        if (answers.read) {
            Statement version(db, "SELECT value FROM meta WHERE key = ?");
            if (version.get() &&
                sqlite3_bind_text(version.get(), 1, versionKey.constData(), versionKey.size(),
                                  SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(version.get()) == SQLITE_ROW) {
                answers.hasVersion = true;
                answers.version = TrackedDatabase::columnValue(version.get(), 0).toString();
            }
        }
        const bool read = answers.read;
        const bool indexed = read && ReportIndexes::missing(answers.tables, answers.indexes).isEmpty();
        publish(Schema);
        if (afterSchema())
            afterSchema()();
        for (const auto &table : qAsConst(created))
            answers.tablesInfo.insert(table.first, KQRDocument::read_fields_info(table.second));
        publish(Columns);
        const bool stopped = handOver.stopping.load();
        if (read && !stopped) {
            answers.imagesKnown = KQRDocument::unreferencedImages(db, &answers.unreferencedImages);
            publish(Images);
        }
        if (indexed && !stopped) {
            answers.numbersKnown = KQRDocument::reportsWithNumberToMend(db, &answers.numbersToMend);
            publish(Numbers);
            // For the calendar, which would read them on the window's thread.
            answers.daysKnown = answers.days.read(db, "SELECT inspection_date FROM entry");
            publish(Days);
        } else if (read && !stopped) {
            // Without the program's indexes each of these reads every report's row: one reading
            // here, beside the copy, instead of one each on the window's thread.
            const bool all = TrackedDatabase::eachRow(
                db, "SELECT id, number, locked, inspection_date, deficiencies > '', deficiencies FROM entry",
                [&](sqlite3_stmt *row) {
                    const int id = TrackedDatabase::columnValue(row, 0).toInt();
                    if (KQRDocument::numberToMend(row, 1, 2))
                        answers.numbersToMend << id;
                    answers.days.add(row, 3);
                    if (sqlite3_column_int(row, 4) != 0)
                        answers.deficiencyTexts.insert(id, TrackedDatabase::columnValue(row, 5).toString());
                });
            answers.days.finish();
            answers.numbersKnown = answers.daysKnown = answers.deficiencyTextsKnown = all;
            publish(Numbers);
            publish(Days);
            publish(All);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void DocumentPreRead::setAfterSchemaForTests(std::function<void()> hook)
{
    afterSchema() = std::move(hook);
}
