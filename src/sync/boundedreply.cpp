/*
 * Keeps all state as dynamic properties on the reply itself (body so far, bound, too-long mark),
 * so no map outlives the reply. Each readyRead appends only as much as still fits, and finish
 * drains the rest and hands the body back.
 */
#include "sync/boundedreply.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QVariant>

namespace
{
const char *const BodyProperty = "boundedBody";
const char *const MaxProperty = "boundedMax";
const char *const TooLongProperty = "boundedTooLong";

void readBounded(QNetworkReply *reply)
{
    const int maxBytes = reply->property(MaxProperty).toInt();
    QByteArray body = reply->property(BodyProperty).toByteArray();
    // Reads at most the room left: with a bound of 65536 and 65000 bytes held, at most 536 more
    // are taken.
    body += reply->read(maxBytes - body.size());
    reply->setProperty(BodyProperty, body);
    // A reply already marked too long returns here, so a later read can't queue a second abort.
    if (body.size() < maxBytes || BoundedReply::tooLong(reply))
        return;
    reply->setProperty(TooLongProperty, true);
    // Ended from the event loop, not inside its own read.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}
} // namespace

void BoundedReply::watch(QNetworkReply *reply, int maxBytes)
{
    // The read buffer is capped at the bound as well, so data the reply holds but nobody reads
    // stays limited.
    reply->setReadBufferSize(maxBytes);
    reply->setProperty(MaxProperty, maxBytes);
    reply->setProperty(BodyProperty, QByteArray());
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { readBounded(reply); });
}

QByteArray BoundedReply::finish(QNetworkReply *reply)
{
    if (reply->isReadable())
        readBounded(reply);
    return reply->property(BodyProperty).toByteArray();
}

bool BoundedReply::tooLong(const QNetworkReply *reply)
{
    return reply->property(TooLongProperty).toBool();
}
