#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    // The socket lives in the user's private runtime folder (mode 0700, owned by the
    // user), never under a guessable name in the shared temporary folder.
    const QByteArray home = QDir::homePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12);
    const QString name = QStringLiteral("werkolog-%1-%2").arg(uint(getuid())).arg(QString::fromLatin1(hash));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return name;
    return runtime + QLatin1Char('/') + name;
}

bool SingleInstance::forward(const QString &path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << QDir::current().absoluteFilePath(path);
    socket.write(block);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running copy answers with one byte once it has the path.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.read(1) == "1";
}

bool SingleInstance::listen()
{
    if (server)
        return server->isListening();
    // A copy that answers owns the name; a stale socket file of a crashed copy does not.
    {
        QLocalSocket probe;
        probe.connectToServer(serverName());
        if (probe.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(serverName());
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::readClient);
    return server->listen(serverName());
}

bool SingleInstance::isListening() const
{
    return server && server->isListening();
}

void SingleInstance::readClient()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QString path;
            in >> path;
            if (!in.commitTransaction())
                return; // wait for the rest
            socket->write("1");
            socket->flush();
            // The document is opened later from the event loop, never inside the socket's
            // own signal: opening runs events, which may delete the socket meanwhile.
            if (!path.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, path] { emit fileReceived(path); }, Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}
