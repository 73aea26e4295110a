#include "app/singleinstance.h"

#include "platform/prompter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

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

QString SingleInstance::lockFileName()
{
    const QString name = serverName() + QStringLiteral(".lock");
    // A bare socket name lives in the temporary folder; so does its lock.
    return name.contains(QLatin1Char('/')) ? name : QDir::temp().filePath(name);
}

bool SingleInstance::acquire()
{
    if (profileLock)
        return isListening();
    auto lock = std::make_unique<QLockFile>(lockFileName());
    // Only a dead holder makes the lock free, however long a live one has held it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    profileLock = std::move(lock);
    return listen();
}

bool SingleInstance::listen()
{
    // The profile is ours: a socket file left by a crashed program is stale.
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

void SingleInstance::stopListening()
{
    if (server)
        server->close();
}

void SingleInstance::setReady(std::function<bool()> ready)
{
    m_ready = std::move(ready);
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
            if (path.isEmpty()) {
                socket->write("1");
                socket->flush();
                // Later, from the event loop: never inside the socket's own signal.
                QMetaObject::invokeMethod(
                    this, [this] { emit activationRequested(); }, Qt::QueuedConnection);
                return;
            }
            // The document is opened later from the event loop, never inside the socket's
            // own signal: opening runs events, which may delete the socket meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, socket = QPointer<QLocalSocket>(socket), path] { deliverWhenReady(socket, path); },
                Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

void SingleInstance::deliverWhenReady(QPointer<QLocalSocket> socket, const QString &path)
{
    // The later start stopped waiting, or this program is ending: the document stays with the
    // later start, which was not told it is taken.
    if (!socket || socket->state() != QLocalSocket::ConnectedState || !isListening())
        return;
    if (m_ready && !m_ready()) {
        QTimer::singleShot(50, this, [this, socket, path] { deliverWhenReady(socket, path); });
        return;
    }
    socket->write("1");
    socket->flush();
    emit fileReceived(path);
}

SingleInstance::HandOver SingleInstance::handOver(const QString &path, int showDialogAfterMs)
{
    const QString absolute = path.isEmpty() ? QString() : QDir::current().absoluteFilePath(path);
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out << absolute;
    }

    QEventLoop loop;
    HandOver result = Delivered;
    auto finish = [&loop, &result](HandOver r) {
        result = r;
        loop.exit();
    };

    // The request is sent on every connection: a program that went away before it answered
    // and was restarted meanwhile gets it again.
    QLocalSocket socket;
    connect(&socket, &QLocalSocket::connected, &loop, [&socket, &request] { socket.write(request); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&socket, &finish] {
        if (socket.read(1) == "1")
            finish(Delivered);
    });

    // A program that is still starting has the profile but no socket yet, and one that ended
    // leaves the profile free: both are found by trying again.
    QTimer retry;
    retry.setInterval(250);
    connect(&retry, &QTimer::timeout, &loop, [this, &socket, &finish] {
        if (socket.state() == QLocalSocket::UnconnectedState) {
            if (acquire()) {
                finish(Acquired);
                return;
            }
            socket.connectToServer(serverName());
        }
    });

    const QString busy = tr("Werkolog läuft bereits, ist aber gerade beschäftigt.");
    QProgressDialog dialog(busy + QLatin1Char('\n') +
                               (absolute.isEmpty()
                                    ? tr("Sein Fenster wird gezeigt, sobald es wieder antwortet.")
                                    : tr("Das Dokument %1 wird dort geöffnet, sobald es wieder antwortet.")
                                          .arg(QDir::toNativeSeparators(absolute))),
                           tr("Nicht mehr warten"), 0, 0);
    dialog.setObjectName(QStringLiteral("handOverDialog"));
    dialog.setWindowTitle(QStringLiteral("Werkolog"));
    dialog.reset(); // stops the timer that would show it on its own
    // The button, closing the window and Escape all stop the wait.
    connect(&dialog, &QProgressDialog::canceled, &loop, [&finish] { finish(GaveUp); });
    connect(&dialog, &QDialog::rejected, &loop, [&finish] { finish(GaveUp); });
    QTimer showDialog;
    showDialog.setSingleShot(true);
    connect(&showDialog, &QTimer::timeout, &loop, [&dialog] {
        qint64 pid = 0;
        QString host, application;
        QLockFile(lockFileName()).getLockInfo(&pid, &host, &application);
        qInfo("Werkolog: the running program (process %lld) does not answer yet; waiting for it.",
              static_cast<long long>(pid));
        dialog.show();
    });

    socket.connectToServer(serverName());
    retry.start();
    showDialog.start(showDialogAfterMs);
    loop.exec();
    retry.stop();
    showDialog.stop();
    dialog.hide();

    if (result == GaveUp) {
        const QString text = absolute.isEmpty()
                                 ? tr("Werkolog läuft bereits, antwortet aber nicht.\nWarten Sie, bis das "
                                      "laufende Programm seine Arbeit beendet hat.")
                                 : tr("Werkolog läuft bereits, antwortet aber nicht.\nDas Dokument %1 wurde "
                                      "nicht geöffnet. Warten Sie, bis das laufende Programm seine Arbeit "
                                      "beendet hat, und versuchen Sie es dann noch einmal.")
                                       .arg(QDir::toNativeSeparators(absolute));
        Prompter::warning(nullptr, QStringLiteral("Werkolog"), text);
    }
    return result;
}
