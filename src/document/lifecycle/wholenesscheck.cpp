/*
 * Runs SQLite's quick check of a database file on a thread of its own and publishes one of three
 * answers under the mutex. run first digests the file while the remembered whole digests load, and
 * a known digest skips the check. Otherwise check opens the file read-only and collects the
 * check's lines. The answer is Whole only for the single line "ok". It is Unknown when stopped,
 * refused by a lock or interrupt, or when the file no longer matches the state given. answer
 * blocks until ended, and stop sets the flag before joining.
 */
#include "document/lifecycle/wholenesscheck.h"

#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/filedigest.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

WholenessCheck::WholenessCheck(const QString &path, const FileIdentity &state, std::function<void()> done,
                               Pace pace)
    : WholenessCheck(path, state, std::move(done), pace, BackgroundRead::startBeside)
{
}

WholenessCheck::WholenessCheck(const QString &path, const FileIdentity &state, std::function<void()> done,
                               Pace pace, const Start &start)
    : file(path), state(state)
{
    // The thread starts in the body, after file and state are set, because run reads both. The
    // lambda captures this, so the destructor's stop must join before any member goes.
    thread = start([this, done = std::move(done), pace] { run(done, pace); });
}

WholenessCheck::~WholenessCheck()
{
    stop();
}

void WholenessCheck::run(std::function<void()> done, Pace pace)
{
    if (pace == BehindWindow)
        BackgroundRead::yieldToWindow();
    // Several times faster than the check: bytes found whole before need no check again.
    // The digests known are read from the settings while the helpers read the file.
    QSet<QByteArray> knownWhole;
    const QByteArray digest = FileDigest::of(file, state, &stopping, pace == Awaited,
                                             [&knownWhole] { knownWhole = FileDigest::knownWhole(); });
    // An empty digest never counts as known, even if an empty entry were remembered.
    const bool known = !digest.isEmpty() && knownWhole.contains(digest);
    QStringList lines;
    QString error;
    bool busy = false;
    if (!known && !stopping.load())
        check(pace, &lines, &error, &busy);
    const bool stopped = stopping.load();
    // Replaced or written while it was read: what was read is not the file that was copied.
    const bool changed = !state.isValid() || FileIdentity::of(file) != state;
    bool remember = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        // These win over known: a remembered digest still gives Unknown if the file changed after
        // it was read.
        if (stopped || busy || changed) {
            result = Unknown;
        } else if (known || (error.isEmpty() && lines == QStringList{QStringLiteral("ok")})) {
            result = Whole;
            remember = !known;
        } else {
            result = Damaged;
            reason = error.isEmpty() ? lines.join(QLatin1Char('\n')) : DatabaseCheck::inWords(error);
        }
    }
    finished.notify_all();
    // This runs after waiters are woken, so an answer never waits for the settings to be written.
    if (remember)
        FileDigest::rememberWhole(digest);
    // done runs after the answer is set, so it can call answer without blocking.
    if (!stopped && done)
        done();
}

void WholenessCheck::check(Pace pace, QStringList *lines, QString *error, bool *busy)
{
    sqlite3 *db = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
    } else {
        BackgroundRead::stopWhenAsked(db, &stopping);
        // The open waits for this answer: a file another program holds is checked in its copy.
        if (pace == Awaited)
            sqlite3_busy_handler(db, nullptr, nullptr);
        sqlite3_exec(db, DatabaseCheck::SmallCacheStatement, nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        // The check stops after five problems, so a Damaged reason joins at most five lines.
        int step = sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &statement, nullptr);
        if (step == SQLITE_OK) {
            while ((step = sqlite3_step(statement)) == SQLITE_ROW)
                *lines << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        // A failed prepare leaves step at its error code, so it lands here too. An interrupted
        // step counts as busy and gives Unknown, not Damaged.
        if (step != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            *busy = step == SQLITE_BUSY || step == SQLITE_LOCKED || step == SQLITE_INTERRUPT;
        }
        sqlite3_finalize(statement);
    }
    // Closed even after a failed open, since sqlite3_open_v2 may still hand back a handle.
    sqlite3_close(db);
}

bool WholenessCheck::isDone() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return ended;
}

WholenessCheck::Answer WholenessCheck::answer(QString *reason)
{
    std::unique_lock<std::mutex> lock(mutex);
    // run sets ended on every path, so this wait also returns after stop.
    finished.wait(lock, [this] { return ended; });
    if (reason)
        *reason = this->reason;
    return result;
}

void WholenessCheck::stop()
{
    stopping = true;
    // A second stop finds the thread no longer joinable and returns at once.
    if (thread.joinable())
        thread.join();
}
