#pragma once

#include "sync/kqrsynclist.h"

#include <QDir>
#include <QObject>
#include <QString>

class KQRSyncHost;
class QDropbox;

// Keeps listed documents in step with their copies in the exchange folder "Apps/Quelmar"
// of the local Dropbox folder: finding the folder, one document, switching on and off,
// the whole list, taking over a document made elsewhere, and the save hook.
class KQRDropboxSync : public QObject
{
    Q_OBJECT
public:
    static const QString exchangeSubfolder; // "Apps/Quelmar"
    static constexpr qint64 largeFileSize = 11000000;

    KQRDropboxSync(KQRSyncHost *host, QObject *parent = nullptr);

    KQRSyncList &list() { return syncList; }
    KQRSyncHost *syncHost() const { return host; }

    // The list dialog; a message instead when nothing is listed.
    void showDropboxSyncFiles();
    // Opens a listed document, or makes a new one when it cannot be opened.
    void openSyncFile(const QString &path);
    void showShortHelp(bool mobile);

    // --- Finding the Dropbox folder.
    static bool getDropboxHostDBPath(QString &path);
    static int base64Decode(const char *in, char *out, int maxLength);
    static int decodeBlock(const unsigned char *in, char *out, int maxLength);
    static int getDropboxPath(QString &path);
    // 0 found (folder set); 1 none (the user cancelled). May ask.
    int getDropboxFolder(QString &folder);
    bool authorizeDropbox(const QDir &exchangeFolder);
    static QString exchangeFolderOf(const QString &dropboxFolder);
    QString chosenFolder() const { return m_chosenFolder; }
    // The Dropbox folder from the client's configuration or chosen in this run; empty
    // when neither is there. Never asks.
    QString knownDropboxFolder() const;

    // With ask, the user confirms first; the copies in the exchange folder stay.
    void clearSyncFilelist(bool ask);

    // --- One document.
    int syncDropboxFile(const QString &localPath, const QString &exchangeFolder);
    int dropboxSyncConflictHandler(const QString &localPath, const QString &exchangeFolder);
    int dropboxSyncFileErrorHandler(const QString &localPath, const QString &exchangeFolder);
    int copyLocalFile2DropboxFolder(const QString &localPath, const QString &exchangeCopyPath, bool quiet);
    int copyDropboxFile2LocalFolder(const QString &exchangeCopyPath, const QString &localPath, bool quiet);
    static QString getDropboxFileBackupPath(const QString &folder, const QString &fileName);
    // The document at path is open here or in another process.
    bool isDocumentOpen(const QString &path) const;

    // --- Switching on and off.
    bool startDropboxSync();
    bool stopDropboxSync();

    // --- The whole list.
    void syncDropboxSyncFileList();
    bool checkDropboxSyncFile4Sync(const QString &path);
    QList<QString> checkDropboxSyncFileList4Sync();
    // The question at close; runs the synchronisation on yes.
    void askSyncAtClose();

    // --- A document made on another device.
    void newDropboxFile();

    // --- The main window's open and save commands.
    // Before a listed document is opened.
    void syncBeforeOpen(const QString &path);
    // Plain save of a listed document: what to do once the save succeeded.
    struct SavePlan {
        bool copy = false;
        int choice = 0; // 0 no conflict, 1 keep the local changes, 2 take the exchange copy
        QString exchangeFile;
    };
    SavePlan prepareSave(const QString &oldPath);
    // 0 done; 1 closing failed; 2 the document could not be reopened.
    int finishSave(const QString &oldPath, const SavePlan &plan);

    // Cloud client settings.
    static const char *const cloudKeySettingsKey;    // "cloud/key"
    static const char *const cloudSecretSettingsKey; // "cloud/secret"

private:
    // Before the exchange copy replaces a local document: a working copy a crashed run left
    // beside it is settled with the user. Kept work makes it a conflict (both versions kept).
    enum LeftoverOutcome { LeftoverSettled, LeftoverKept, LeftoverKeepFailed, LeftoverCancelled };
    LeftoverOutcome settleLeftoverWork(const QString &localPath, const QString &exchangeCopy);
    bool keepLeftoverWork(const QString &localPath, const QString &exchangeCopy);

    QWidget *parentWidget() const;
    QString nativeSub() const;
    void refuseSameName(const QString &path, const QString &other);

    KQRSyncHost *host;
    KQRSyncList syncList;
    QString m_chosenFolder;
};
