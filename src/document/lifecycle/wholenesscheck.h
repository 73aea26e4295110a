#pragma once

#include "document/lifecycle/fileidentity.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// SQLite's quick check of a whole database file, read-only on a thread of its own, so a large
// document opens and answers while its file is read. Whoever needs the answer before going on
// (a save) waits for it. The file's digest is read first: bytes found whole before answer
// without the check, and bytes the check finds whole are remembered.
class WholenessCheck
{
public:
    enum Answer { Whole, Damaged, Unknown };

    // Behind the window's own work, waiting out another connection's writes, when nobody waits
    // for the answer yet; at full speed and never waiting for a lock (Unknown) when the open
    // waits for it.
    enum Pace { BehindWindow, Awaited };

    // From this size on a document is copied and checked while it opens (a damaged one is
    // closed unsaved once found); smaller ones before, in less time than anyone notices,
    // reading the document while it is copied where they can. From about this size on, a copy
    // before the open takes longer than what the open itself reads, and would double its time.
    static constexpr qint64 CheckedWhileOpenFrom = 4 * 1024 * 1024;

    // Starts at once on the file in the state given (a file in another state is not checked:
    // Unknown). done runs on the check's thread once the answer is known, not when stopped.
    WholenessCheck(const QString &path, const FileIdentity &state, std::function<void()> done = {},
                   Pace pace = BehindWindow);
    // As above, on the thread start gives it.
    using Start = std::function<std::thread(std::function<void()>)>;
    WholenessCheck(const QString &path, const FileIdentity &state, std::function<void()> done, Pace pace,
                   const Start &start);
    ~WholenessCheck();
    WholenessCheck(const WholenessCheck &) = delete;
    WholenessCheck &operator=(const WholenessCheck &) = delete;

    bool isDone() const;
    // Waits for the answer; for Damaged the reason in the user's words. Stopped, refused by a
    // lock or by a change of the file, the answer is Unknown.
    Answer answer(QString *reason = nullptr);
    // Stops the reading as soon as SQLite can and waits for the thread.
    void stop();

private:
    void run(std::function<void()> done, Pace pace);
    // SQLite's quick check: its lines, or the error and whether it was busy or stopped.
    void check(Pace pace, QStringList *lines, QString *error, bool *busy);

    const QString file;
    const FileIdentity state;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool ended = false;
    Answer result = Unknown;
    QString reason;
    std::thread thread;
};
