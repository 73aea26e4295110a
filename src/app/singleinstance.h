#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One program per user profile. The first start takes the profile (a lock file beside the
// socket, held for the whole run) and listens on a per-user local socket; a later start hands
// its document, or only the wish to see the window, to that program and ends. A busy program
// (a long print or save) is waited for with a dialog, never replaced by a second one.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket: per user and per home folder, in the user's private runtime folder.
    static QString serverName();
    static QString lockFileName();

    // Takes the profile and listens for later starts; false when a live program holds it.
    bool acquire();
    bool isListening() const;
    // A handed document is taken, and the later start answered, only once ready() holds (no
    // dialog open, no document being opened). Until then the later start waits; when this
    // program ends first, the later start takes over and opens its document itself.
    void setReady(std::function<bool()> ready);
    // Stops answering later starts while the profile stays taken: a program shutting down
    // (or restarting itself) takes no more documents; the next start waits for the profile.
    void stopListening();

    enum HandOver {
        Delivered, // the running program took the request
        Acquired,  // the running program ended meanwhile: this process holds the profile now
        GaveUp     // the user stopped waiting for a program that does not answer
    };
    // Sends path (empty: only show the window) to the program holding the profile and waits
    // for its answer. After showDialogAfterMs without one a dialog says that the program is
    // busy and offers to stop waiting. Runs its own event loop.
    HandOver handOver(const QString &path, int showDialogAfterMs = 1000);

signals:
    void fileReceived(const QString &path);
    // A later start without a document: the user wants to see the running program.
    void activationRequested();

private:
    bool listen();
    void readClient();
    void deliverWhenReady(QPointer<QLocalSocket> socket, const QString &path);
    std::unique_ptr<QLockFile> profileLock;
    QLocalServer *server = nullptr;
    std::function<bool()> m_ready;
};
