#pragma once

#include <QByteArray>

class QNetworkReply;

// A server's reply read as it comes and kept only up to a bound: the transfer timeout does not
// end a server that keeps sending. A reply that reaches the bound is aborted from the event
// loop and marked too long; finished follows.
namespace BoundedReply
{
void watch(QNetworkReply *reply, int maxBytes);
// Takes what is left to read once the reply has finished.
QByteArray finish(QNetworkReply *reply);
bool tooLong(const QNetworkReply *reply);
} // namespace BoundedReply
