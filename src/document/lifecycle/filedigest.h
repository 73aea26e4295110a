#pragma once

#include "document/lifecycle/fileidentity.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The SHA-256 of a file's bytes, read on a thread of its own. The damage check's answer depends
// on the bytes alone, so a file holding the bytes of one found whole before is whole too.
class FileDigest
{
public:
    // Starts at once on the file in the state given; done runs on the digest's thread with the
    // digest once it is known, not when stopped, and before result() returns.
    FileDigest(const QString &path, const FileIdentity &state,
               std::function<void(const QByteArray &)> done = {}, bool behindWindow = false);
    ~FileDigest();
    FileDigest(const FileDigest &) = delete;
    FileDigest &operator=(const FileDigest &) = delete;

    // Waits for the digest: empty when the file could not be read, was not in the state given
    // before and after the reading, or the reading was stopped.
    QByteArray result();
    void stop();

    // The same, read on the calling thread; with helpers, a few more threads share the reading
    // (for a file the window waits for; behind it, one thread is enough).
    static QByteArray of(const QString &path, const FileIdentity &state,
                         const std::atomic<bool> *stopping = nullptr, bool withHelpers = true);

    // Digests of document files found whole, by the damage check or as written from a working
    // copy known whole; the newest few, in the user's settings.
    static QSet<QByteArray> knownWhole();
    static const QString KnownWholeKey; // "wholeDocuments"
    static void rememberWhole(const QByteArray &digest);

private:
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool ended = false;
    QByteArray digest;
    std::thread thread;
};
