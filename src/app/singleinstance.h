#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Hands a document named at start to an already running copy of the program for the
// same user, through a local socket with a per-user name.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket: per user and per home folder, in the user's private runtime folder.
    static QString serverName();

    // Sends the path to a running copy; true when it took it.
    static bool forward(const QString &path, int timeoutMs = 2000);
    // Starts listening for paths from later copies; false when another copy listens.
    bool listen();
    bool isListening() const;

signals:
    void fileReceived(const QString &path);

private:
    void readClient();
    QLocalServer *server = nullptr;
};
