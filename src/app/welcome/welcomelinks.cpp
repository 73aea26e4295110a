/*
 * Passes the key VIDEOCOURSE and the built-in playlist address to Endpoints::url and parses the
 * result tolerantly.
 */
#include "app/welcome/welcomelinks.h"

#include "platform/endpoints.h"

QUrl WelcomeLinks::videoCourse()
{
    return QUrl(
        Endpoints::url(QStringLiteral("VIDEOCOURSE"),
                       QStringLiteral("https://www.youtube.com/playlist?list=PLWerkologVideoLehrgang")),
        QUrl::TolerantMode);
}
