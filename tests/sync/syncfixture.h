/*
 * Provides test doubles and file helpers for the synchronisation tests. TestSyncHost plays the
 * main window over an optional KQRDocument and logs each call it gets. FailingFileOps installs
 * itself as the SyncFileOps instance while it lives. It fails copies or removals whose target ends
 * with a listed suffix and passes every other call to the base. The syncfixture helpers write,
 * read and date files, and lay out a Dropbox client configuration under HOME.
 */
#pragma once

#include "sync/kqrsynchost.h"

#include "document/kqrdocument.h"
#include "sync/syncfileops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// The main window's part in synchronisation, recorded.
class TestSyncHost : public KQRSyncHost
{
public:
    // With no document, openDocument gives 2, closeDocument true and createDocument false.
    KQRDocument *doc = nullptr;
    QStringList opened;
    QStringList recent;
    QList<bool> actions;
    int closed = 0;
    int created = 0;
    int submits = 0;

    QWidget *messageParent() override { return nullptr; }
    KQRDocument *getDocument() const override { return doc; }
    // Returns 0 on success and 2 otherwise. An open document is closed first, and both flags are
    // ignored.
    int openDocument(const QString &path, bool, bool) override
    {
        opened << path;
        if (!doc)
            return 2;
        if (doc->isStateValid())
            doc->closeDocument();
        return doc->openDocument(path) == 0 ? 0 : 2;
    }
    bool closeDocument(bool) override
    {
        ++closed;
        // Succeeds when there is nothing to close.
        return !doc || !doc->isStateValid() || doc->closeDocument();
    }
    bool createDocument() override
    {
        ++created;
        return doc && doc->createDocument();
    }
    void addRecentFile(const QString &path) override { recent << path; }
    void setSyncActions(bool synchronised) override { actions << synchronised; }
    void askForSubmit() override { ++submits; }
};

// File operations that fail on chosen targets, as a full disk or a locked file would.
class FailingFileOps : public SyncFileOps
{
public:
    // Registering in the constructor and clearing in the destructor limits the override to this
    // object's lifetime.
    FailingFileOps() { SyncFileOps::setInstance(this); }
    ~FailingFileOps() override { SyncFileOps::setInstance(nullptr); }
    QStringList failCopyTo;
    QStringList failRemove;
    // Suffix match: with failCopyTo holding "b.txt", a copy to "/a/b.txt" fails with code 1, while
    // a copy to "/a/c.txt" goes to the base.
    bool copy(const QString &from, const QString &to, Error *error) override
    {
        for (const QString &part : qAsConst(failCopyTo))
            if (to.endsWith(part)) {
                error->code = 1;
                error->text = QStringLiteral("Kein Platz");
                return false;
            }
        return SyncFileOps::copy(from, to, error);
    }
    bool remove(const QString &path, Error *error) override
    {
        for (const QString &part : qAsConst(failRemove))
            if (path.endsWith(part)) {
                error->code = 4;
                error->text = QStringLiteral("Gesperrt");
                return false;
            }
        return SyncFileOps::remove(path, error);
    }
};

namespace syncfixture
{
inline bool write(const QString &path, const QByteArray &data)
{
    // Parent folders are created first, so any path can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray read(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so it differs from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool touch(const QString &path, const QDateTime &when)
{
    QFile f(path);
    // ReadWrite creates the file if needed without truncating it, then sets its modification time.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

inline QDateTime mtime(const QString &path)
{
    // The result is an invalid QDateTime when the file does not exist.
    return QFileInfo(path).lastModified();
}

// A Dropbox client's configuration in HOME naming folder, the folder and its exchange folder.
inline QString makeDropbox(const QString &folder, bool withExchange = true)
{
    QDir().mkpath(folder);
    if (withExchange)
        QDir().mkpath(folder + QStringLiteral("/Apps/Quelmar"));
    // The config's second line is the folder's local path encoding in base64, and its first line
    // is filler. The exchange path is returned even without withExchange, so a test can check for
    // it or create it later.
    write(QDir::homePath() + QStringLiteral("/.dropbox/host.db"),
          "ignored first line\n" + QFile::encodeName(folder).toBase64() + "\n");
    return folder + QStringLiteral("/Apps/Quelmar");
}
} // namespace syncfixture
