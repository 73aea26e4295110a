#pragma once

#include "mail/ftp/kqrftpentry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QSocketNotifier;
class QTimer;

// FTP command sequencer of the photo-album upload, over libcurl's multi interface
// driven by the event loop (socket notifiers and one timer); it never blocks.
//
// Contract the upload dialog relies on:
// - Commands run one at a time, in the order queued. The next one starts only
//   after every slot of the previous one's finished signal has returned, so a
//   modal question asked there holds the queue.
// - A failed command drops the commands queued before its report; commands
//   queued from its finished slots still run.
// - Every run (from ftpConnect to the end of its queue or ftpDisconnect) ends
//   with exactly one ftpDone, always from the event loop. A call that needs a
//   connection while none exists reports ftpError and ends in one ftpDone(true).
// - The control connection (port 21, or the endpoint "ftp_port") lives as long
//   as the run; explicit TLS is required. A server without it gets the password only after
//   the user's consent (asked through the prompter, remembered per server on request).
class KQRFtpHandler : public QObject
{
    Q_OBJECT

public:
    explicit KQRFtpHandler(QObject *parent = nullptr);
    ~KQRFtpHandler() override;

    QString serverUrl;
    QString userId;
    QString password;
    QString lookupFileName;
    QList<KQRFtpEntry> dirList;

    void ftpConnect();
    int ftpChangeDir(const QString &dir);
    int ftpMakeDir(const QString &dir);
    void ftpFileExists(const QString &name, bool connectFirst);
    bool ftpUploadFile(const QString &localPath, const QString &remoteName);
    void ftpDisconnect();

    bool isConnected() const { return m_multi != nullptr; }
    // The folder commands resolve against, relative to the login folder.
    QString currentRemotePath() const { return m_cwd.join(QLatin1Char('/')); }
    // The port a run connects to: 21 unless the endpoint "ftp_port" says otherwise.
    static int port();
    // Whether everything of the last run went encrypted (TLS). A server without TLS is used
    // only after the user allowed it (asked once per run, or remembered for the server).
    bool wasEncrypted() const { return m_encrypted; }
    // Servers the user allowed to go without encryption, by host name.
    static QString plainHostsSettingsKey(); // "PhotoAlbumUploadDialog/UnencryptedHosts"
    static bool plainTextAllowed(const QString &host);

signals:
    void ftpConnectStarted(int id);
    void ftpLoginStarted(int id);
    void ftpListStarted(int id);
    void ftpPutStarted(int id);
    void ftpConnectFinished(bool error);
    void ftpLoginFinished(bool error);
    void ftpListFinished(bool error, const QList<KQRFtpEntry> &entries);
    void ftpPutFinished(bool error);
    void ftpChangeDirFinished(bool error);
    void ftpMakeDirFinished(bool error);
    void ftpDone(bool error);
    void ftpError(const QString &message);
    void ftpProgress(qint64 done, qint64 total);

private:
    enum class Cmd { Connect, Login, ChangeDir, MakeDir, List, Put };
    struct Command {
        int id = 0;
        Cmd type = Cmd::Connect;
        QString arg;       // folder or remote file name
        QString localPath; // put only
    };
    struct Transfer; // the running command's curl state

    int enqueue(Cmd type, const QString &arg, const QString &localPath = QString());
    void schedulePump();
    void pump();
    void startCommand(const Command &cmd);
    void finishCommand();
    void closeConnection();
    void onSocketActivated(int fd, int what);
    void onTimeout();
    void onKick();
    bool isWatchingSockets() const;
    void drainMessages();
    void reportWithoutConnection();
    void schedulePendingDone(const QString &message);
    QByteArray baseUrl() const;
    QByteArray folderUrl(const QStringList &segments) const;
    bool askPlainConsent();

    static int socketCallback(void *easy, int fd, int what, void *userp, void *socketp);
    static int timerCallback(void *multi, long timeoutMs, void *userp);

    void *m_multi = nullptr; // CURLM*, non-null while a run is connected
    QString m_host;
    QStringList m_cwd;
    QList<Command> m_queue;
    std::unique_ptr<Transfer> m_current;
    QMap<int, QFile *> uploadFiles;
    QString changeDirPath;
    QString makeDirPath;
    int m_nextId = 0;
    bool m_encrypted = true;
    bool m_plainAllowed = false;
    bool m_loginDone = false; // the connect transfer already logged in
    bool m_loginFailed = false;
    QString m_loginError;
    bool m_lastFailed = false;
    QList<bool> m_pendingDones; // ends of runs not yet reported, with their failure flag
    QString m_pendingError;     // message for a call made without connection
    int m_emitting = 0;         // inside a finished report: the queue must not move
    bool m_pumpScheduled = false;
    quint64 m_generation = 0; // bumped by ftpDisconnect, to notice it during emits
    QHash<int, QSocketNotifier *> m_readers;
    QHash<int, QSocketNotifier *> m_writers;
    QTimer *m_timer = nullptr;
    QTimer *m_kick = nullptr;
};
