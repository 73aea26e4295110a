#pragma once

#include <QString>

#include <functional>

// The file work of the synchronisation, behind one seam so tests can make a single
// step fail (permissions do not stop root, on which the tests run).
class SyncFileOps
{
public:
    struct Error {
        int code = 0;
        QString text;
    };

    virtual ~SyncFileOps() = default;

    // Copies from to to. The target is written under a temporary name and renamed into
    // place, so a failed copy leaves an existing target as it was.
    virtual bool copy(const QString &from, const QString &to, Error *error);
    virtual bool remove(const QString &path, Error *error);
    virtual bool rename(const QString &from, const QString &to);

    static SyncFileOps *instance();
    static void setInstance(SyncFileOps *ops); // not owned; nullptr restores the real one

    // Waits while events run (a modal wait box keeps input away); tests replace it so
    // a poll does not take seconds.
    static std::function<void(int ms)> &waitFunction();
    static void wait(int ms) { waitFunction()(ms); }
};
