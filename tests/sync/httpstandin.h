/*
 * Provides two loopback HTTP servers for tests, each listening on a free port and giving its
 * address through base(). HttpStandIn buffers each connection until the headers and a
 * Content-Length body are complete, records the request, replies from the answer function and
 * closes. EndlessServer ignores the request, sends headers and a head, then keeps topping up 64
 * KiB filler chunks as earlier ones are written. It counts the bytes written and notes when the
 * client hangs up. Everything runs on the event loop, so a test must spin it while a client talks
 * to either server.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on 127.0.0.1 that records each request and answers from a
// function of the request.
class HttpStandIn : public QObject
{
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {};
    };
    // The default answers 200 with an empty body; tests replace it before any request arrives.
    std::function<Reply(const Request &)> answer = [](const Request &) { return Reply{}; };
    QList<Request> requests;

    HttpStandIn()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection, since one signal may stand for several.
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

private:
    void readFrom(QTcpSocket *s)
    {
        // The per-socket buffer grows across readyRead calls until a whole request is present.
        QByteArray &buffer = pending[s];
        buffer += s->readAll();
        // Worked: "POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" has the blank line at end,
        // the body starts at end + 4, and the request waits until the buffer holds end + 4 + 5
        // bytes.
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        int length = 0;
        for (const QByteArray &l : lines)
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toInt();
        if (buffer.size() < end + 4 + length)
            return;
        Request r{first.value(0), first.value(1), buffer.mid(end + 4, length)};
        // One request per connection: the buffer entry goes, and any bytes after the body go with
        // it.
        pending.remove(s);
        requests << r;
        const Reply reply = answer(r);
        // The reason phrase is a fixed X. Content-Length is the reply body's size, and Connection:
        // close announces the end of the socket after this reply.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) +
                         " X\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                         "\r\nConnection: close\r\n";
        for (const auto &h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n" + reply.body;
        s->write(out);
        // disconnectFromHost closes only after the queued reply has been written.
        s->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> pending;
};

// Answers every request with a body that does not end: the head, then filler as fast as
// the client takes it, up to a hard bound, until the client hangs up.
class EndlessServer : public QObject
{
public:
    QByteArray head;
    // Summed over every connection and chunk, as reported by bytesWritten.
    qint64 written = 0;
    bool clientClosed = false;
    // 512 MiB.
    static constexpr qint64 bound = 512 * 1024 * 1024;

    EndlessServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            connect(s, &QTcpSocket::disconnected, this, [this] { clientClosed = true; });
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                // The request is read and dropped; only a readyRead with nothing written yet
                // starts the reply.
                s->readAll();
                if (written > 0)
                    return;
                // No Content-Length, so the body runs until the connection ends.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + head);
                feed(s);
            });
            connect(s, &QTcpSocket::bytesWritten, this, [this, s](qint64 n) {
                // Each completed write adds one more chunk, so the pace follows the client's
                // reading.
                written += n;
                feed(s);
            });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

private:
    void feed(QTcpSocket *s)
    {
        static const QByteArray filler(64 * 1024, 'x');
        // Writes stop once the socket is not connected, the bound is reached, or 1 MiB (1 << 20)
        // is already queued, which keeps queued data small.
        if (s->state() == QAbstractSocket::ConnectedState && written < bound && s->bytesToWrite() < 1 << 20)
            s->write(filler);
    }
    QTcpServer server;
};
