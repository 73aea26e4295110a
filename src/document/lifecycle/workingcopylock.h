#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class QLockFile;

// The lock held on a document's working copy while the document is open: a lock file
// "<working copy>.lock" naming this process. Another process finds it held and refuses
// the document; a lock file whose process is gone counts as free.
class WorkingCopyLock
{
public:
    // FolderRefuses: the folder takes no new file (read-only); Error: the lock failed otherwise.
    enum State { Acquired, HeldByOtherProcess, HeldByOtherHost, FolderRefuses, Error };

    // Who holds a lock that was refused, as the lock file says.
    struct Holder {
        qint64 pid = 0;
        QString hostName;
        QDateTime since;
    };

    WorkingCopyLock();
    ~WorkingCopyLock(); // releases the lock

    // Takes the lock for the working copy at path, releasing any lock held before.
    // After a refusal, holder() and errorText() say why.
    State lock(const QString &workingCopyPath);
    // Removes a lock file left by another computer and takes the lock. Only after the
    // user agreed: that computer cannot be asked whether its program still runs.
    State takeOver(const QString &workingCopyPath);
    void unlock();
    // Exchanges the locks held (to move a document to a new working copy without a gap).
    void swap(WorkingCopyLock &other);
    bool isLocked() const;
    QString workingCopyPath() const { return m_path; }
    const Holder &holder() const { return m_holder; }
    QString errorText() const { return m_error; }

    static QString lockFilePath(const QString &workingCopyPath);
    // A live process (this one included) holds a lock on the working copy.
    static bool isHeld(const QString &workingCopyPath);
    // path (or where it leads) is a working copy a live process holds, or the lock file of one:
    // nothing may be written over it.
    static bool isInUse(const QString &path);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    // A lock file this object made itself (see lock()): its handle holds the native locks.
    int m_handle = -1;
    QString m_handlePath;
    Holder m_holder;
    QString m_error;
};
