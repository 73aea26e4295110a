#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A large document's working copy, made while the document already opens. The copy is written
// into a temporary file beside the working copy's name, on a thread of its own, and takes the
// name once whole. Until then the document connection opens the temporary file (the file the
// name will hold) through the program's file layer, which reads what it asks from the document
// file itself (the same bytes) and lets no write through before the copy is whole. A copy cut
// off by a crash leaves only a temporary file, as one made before the open did.
class WorkingCopyFill
{
public:
    // Starts copying source to a temporary file beside target; null with *error when that file
    // cannot be made. The temporary file gets source's permissions, readable and writable by its
    // owner.
    static std::shared_ptr<WorkingCopyFill> start(const QString &source, const QString &target, QString *error);
    ~WorkingCopyFill();
    WorkingCopyFill(const WorkingCopyFill &) = delete;
    WorkingCopyFill &operator=(const WorkingCopyFill &) = delete;

    // Waits for the copy's end: true when target holds the whole copy; otherwise *error says why
    // (target is not made then, and nothing of the copy is left).
    bool wait(QString *error = nullptr);
    bool isDone() const { return m_done.load(std::memory_order_acquire); }
    // notice runs once the copy has ended: on the copy's thread before any wait returns, or at
    // once (after the end) when the end has begun.
    void whenDone(std::function<void()> notice);

    // For the file layer: the copy under way to the working copy at path (as SQLite names it).
    static std::shared_ptr<WorkingCopyFill> underWay(const char *path);
    // The first connection to ask takes the temporary file; later ones wait for the copy's end.
    bool claim();
    const QByteArray &temporaryName() const { return m_temporary; }
    const QByteArray &targetName() const { return m_target; }
    qint64 size() const { return m_size; }
    // Reads from the document file, which holds the bytes the copy will hold. Returns SQLite's
    // code: a read past the end is filled with zeros and answered SQLITE_IOERR_SHORT_READ.
    int readSource(void *buffer, int amount, qint64 offset) const;

    // For tests: runs before each piece of the copy, on the copy's thread.
    static void setBeforePieceForTests(std::function<void()> hook);

private:
    WorkingCopyFill() = default;
    void run();
    // Gives the copy its name (or takes it away) and tells whoever waits.
    void finish();

    // Someone waits for the copy's end: it no longer rests for reads the user waits for.
    std::atomic<bool> m_awaited{false};
    QByteArray m_temporary;
    QByteArray m_target;
    QByteArray m_key;
    int m_source = -1;
    // Open until this object goes: closing a handle of a file drops every lock the process holds
    // on it, the document connection's too.
    int m_copy = -1;
    qint64 m_size = 0;
    std::atomic<bool> m_claimed{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_whole = false;
    bool m_ending = false;
    QString m_error;
    std::function<void()> m_notice;
    std::thread m_thread;
};
