#pragma once

#include <QString>

class QLockFile;

// A lock file (QLockFile) whose owner never wrote its name into it: a program killed between
// making the file and filling it leaves one. Qt counts it as stale only by its age, so every
// later lock waits that long. A live program fills its lock at once and holds the native lock
// on it, so a file that stays empty for a moment while its native lock is free belongs to
// nobody and may go at once.
class OwnerlessLock
{
public:
    // Removes the file of lock (not held by this object) when nobody owns it; true when removed.
    static bool remove(QLockFile &lock);
    // The same for the lock file at lockPath.
    static bool removeFile(const QString &lockPath);
    // A live process holds the native lock on the lock file at lockPath (whatever the file says).
    static bool heldNatively(const QString &lockPath);
};
