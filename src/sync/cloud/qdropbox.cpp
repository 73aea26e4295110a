/*
 * Implements the OAuth 1.0 token exchange over a QNetworkAccessManager: a request token by GET,
 * the user's authorization in the browser, then an access token by POST, signed in PLAINTEXT. Each
 * request gets a number: replynrMap finds it from the reply, and requestMap holds its type,
 * method, host and, for a redirect follow-up, the number it follows. Every reply ends in
 * requestFinished, which records the error state or parses the token and removes the request.
 * Blocking calls spin a local event loop behind a wait box until requestFinished or an error
 * releases it.
 */
#include "sync/cloud/qdropbox.h"

#include "sync/boundedreply.h"
#include "sync/syncwaitbox.h"

#include "platform/endpoints.h"

#include <QDateTime>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

// Applied to every request as its transfer timeout; the reply size bound covers servers that keep
// sending within it.
int QDropbox::transferTimeoutMs = 30000;

namespace
{
// Token replies are a few hundred bytes; a server sending far more is not answering.
constexpr int maxReplyBytes = 64 * 1024;

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

QString origin(const QUrl &u)
{
    return u.scheme().toLower() + QStringLiteral("://") + u.host().toLower() + QLatin1Char(':') +
           QString::number(u.port(u.scheme() == QLatin1String("http") ? 80 : 443));
}
} // namespace

QString QDropbox::apiHost()
{
    return Endpoints::url(QStringLiteral("cloudapi"), QStringLiteral("https://api.dropbox.com"));
}

QString QDropbox::webHost()
{
    return Endpoints::url(QStringLiteral("cloudweb"), QStringLiteral("https://www.dropbox.com"));
}

bool QDropbox::isAllowed(const QUrl &url)
{
    // A URL with no host is refused whatever its scheme.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http is only allowed to a loopback host, for local test servers.
    return url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

QString QDropbox::withoutQuery(const QString &text)
{
    // Removes from each '?' up to the next whitespace, so query parameters such as tokens in a
    // network error text never reach the error message.
    static const QRegularExpression query(QStringLiteral("\\?[^\\s]*"));
    QString t = text;
    return t.remove(query);
}

QDropbox::QDropbox(const QString &key, const QString &sharedSecret, OAuthMethod method, const QString &url,
                   QObject *parent)
    : QObject(parent), conManager(new QNetworkAccessManager(this)), appKey(key), appSecret(sharedSecret),
      oauthMethod(method), version(QStringLiteral("1.0"))
{
    // Only "1.0" is accepted; any other version leaves the version in place and records
    // VersionNotSupported.
    setApiVersion(QStringLiteral("1.0"));
    setApiUrl(url);
    connect(conManager, &QNetworkAccessManager::finished, this, &QDropbox::networkReplyFinished);
}

void QDropbox::clearError()
{
    errorState = NoError;
    errorText.clear();
}

void QDropbox::setError(Error code, const QString &text, bool signal)
{
    errorState = code;
    errorText = text;
    if (signal)
        emit errorOccured(code);
}

void QDropbox::setAuthMethod(OAuthMethod m)
{
    oauthMethod = m;
}

void QDropbox::setApiVersion(const QString &v)
{
    if (v != QLatin1String("1.0")) {
        setError(VersionNotSupported, QStringLiteral("Only version 1.0 is supported."));
        return;
    }
    version = v;
}

void QDropbox::setApiUrl(const QString &url)
{
    // A bare host name means https; a full base address keeps its scheme only where
    // that is allowed (http to a loopback test server).
    QUrl u = url.contains(QStringLiteral("://")) ? QUrl(url) : QUrl(QStringLiteral("https://") + url);
    if (!isAllowed(u))
        u.setScheme(QStringLiteral("https"));
    // Only scheme, host and port are kept; the request paths are added per call in tokenUrl.
    u.setPath(QString());
    u.setQuery(QString());
    apiBase = u;
}

QString QDropbox::signatureMethodString()
{
    switch (oauthMethod) {
    case Plaintext:
        return QStringLiteral("PLAINTEXT");
    case HMACSHA1:
        return QStringLiteral("HMAC-SHA1");
    }
    // Reached only for a method value outside the two cases; the empty string then goes into the
    // URL.
    setError(UnknownAuthMethod, QStringLiteral("Authentication method %1 is unknown").arg(int(oauthMethod)));
    return QString();
}

QString QDropbox::oAuthSign(const QUrl &, const QString &)
{
    // PLAINTEXT signs with the app secret and the token secret joined by '&'. Before a token
    // exists the secret is empty, giving "secret&". URL and method are not used.
    if (oauthMethod == Plaintext)
        return QStringLiteral("%1&%2").arg(appSecret, oauthTokenSecret);
    // Any other method, HMACSHA1 included, records UnknownAuthMethod and returns an empty
    // signature.
    setError(UnknownAuthMethod, QStringLiteral("Authentication method %1 is unknown").arg(int(oauthMethod)));
    return QString();
}

QString QDropbox::generateNonce(int steps)
{
    QString nonce;
    for (int i = 0; i < steps; ++i) {
        // r lies in [0, 1), so int(r * 17) runs 0 to 16. Printed in hex, 16 becomes "10", so a
        // nonce can be longer than steps characters.
        const double r = double(QRandomGenerator::global()->bounded(0x80000000u)) / 2147483648.0;
        nonce += QString::number(int(r * 17), 16).toUpper();
    }
    return nonce;
}

QUrl QDropbox::tokenUrl(const QString &pathFormat, bool withToken)
{
    auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QStringList items;
    // The parameters are listed in name order, with the token only when the request needs it and
    // the signature last.
    items << QStringLiteral("oauth_consumer_key=") + enc(appKey)
          << QStringLiteral("oauth_nonce=") + enc(lastNonce)
          << QStringLiteral("oauth_signature_method=") + enc(signatureMethodString())
          << QStringLiteral("oauth_timestamp=") + QString::number(lastTimestamp);
    if (withToken)
        items << QStringLiteral("oauth_token=") + enc(oauthToken);
    items << QStringLiteral("oauth_version=") + enc(version);
    QUrl url = apiBase;
    // The path takes the major version: "%1/oauth/request_token" with version "1.0" gives
    // "/1/oauth/request_token".
    url.setPath(QLatin1Char('/') + pathFormat.arg(version.left(1)));
    // The signature is encoded once on its own and once more as part of the query.
    const QString signature = oAuthSign(url, QStringLiteral("GET"));
    items << QStringLiteral("oauth_signature=") +
                 QString::fromLatin1(
                     QUrl::toPercentEncoding(QString::fromLatin1(QUrl::toPercentEncoding(signature))));
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

int QDropbox::requestToken(bool blocking)
{
    clearError();
    // Both key and secret must be set before any request is sent; -1 matches the refusal result of
    // sendRequest.
    if (appKey.isEmpty() || appSecret.isEmpty()) {
        setError(NotConfigured, QStringLiteral("The application key and secret are not configured."));
        return -1;
    }
    // Timestamp in seconds and a fresh nonce, stored so tokenUrl and the later access token
    // request reuse them.
    lastTimestamp = QDateTime::currentMSecsSinceEpoch() / 1000;
    lastNonce = generateNonce(128);
    const QUrl url = tokenUrl(QStringLiteral("%1/oauth/request_token"), false);
    // A negative number means sendRequest refused the request and has already set the error.
    const int nr = sendRequest(url, QStringLiteral("GET"));
    if (nr < 0)
        return nr;
    // The type is stored after sending, since the request number only exists once sendRequest
    // returns.
    requestMap[nr].type = blocking ? REQUEST_TOKEN_BLOCKING : REQUEST_TOKEN;
    // Returns only after stopEventLoop ends the local loop, when this reply, its redirect
    // follow-up or an error has finished.
    if (blocking)
        startEventLoop();
    return nr;
}

bool QDropbox::requestTokenAndWait()
{
    requestToken(true);
    // Any error recorded during the request, including a refusal before sending, gives false.
    return errorState == NoError;
}

QUrl QDropbox::authorizeLink() const
{
    QUrl link(webHost());
    // A web host that is not allowed is switched to https rather than refused.
    if (!isAllowed(link))
        link.setScheme(QStringLiteral("https"));
    link.setPath(QStringLiteral("/%1/oauth/authorize").arg(version.left(1)));
    // Uses the request token obtained earlier; it must be set before the link is built.
    link.setQuery(QStringLiteral("oauth_token=") + QString::fromLatin1(QUrl::toPercentEncoding(oauthToken)),
                  QUrl::StrictMode);
    return link;
}

int QDropbox::requestAccessToken(bool blocking)
{
    clearError();
    if (appKey.isEmpty() || appSecret.isEmpty()) {
        setError(NotConfigured, QStringLiteral("The application key and secret are not configured."));
        return -1;
    }
    const QUrl url = tokenUrl(QStringLiteral("%1/oauth/access_token"), true);
    // The same parameters move from the URL into the form body, decoded once:
    // "oauth_signature=secret%2526" in the query becomes "oauth_signature=secret%26" in the body.
    const QByteArray body = url.query(QUrl::FullyDecoded).toUtf8();
    const QUrl target = url.adjusted(QUrl::RemoveQuery);
    const int nr = sendRequest(target, QStringLiteral("POST"), body);
    if (nr < 0)
        return nr;
    requestMap[nr].type = blocking ? ACCESS_TOKEN_BLOCKING : ACCESS_TOKEN;
    if (blocking)
        startEventLoop();
    return nr;
}

bool QDropbox::requestAccessTokenAndWait()
{
    requestAccessToken(true);
    return errorState == NoError;
}

int QDropbox::sendRequest(const QUrl &url, const QString &method, const QByteArray &body, const QString &host)
{
    QString h = host.trimmed();
    // The host recorded with the request defaults to the API host; a redirect follow-up passes on
    // the original one.
    if (h.isEmpty())
        h = apiBase.host();
    if (method != QLatin1String("GET") && method != QLatin1String("POST")) {
        setError(UnknownQueryMethod, QStringLiteral("The provided query method is unknown."));
        return -1;
    }
    // Checked on the final URL, so redirect targets pass the same encryption rule; the message
    // drops query and user info to keep tokens and credentials out.
    if (!isAllowed(url)) {
        setError(CommunicationError,
                 QStringLiteral("Refused to connect without encryption: %1")
                     .arg(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()));
        return -1;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Redirects are not followed automatically, so requestFinished can vet each Location before
    // following it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply;
    if (method == QLatin1String("GET")) {
        reply = conManager->get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = conManager->post(request, body);
    }
    // Every reply is bounded before it can deliver data, so requestFinished sees at most
    // maxReplyBytes.
    BoundedReply::watch(reply, maxReplyBytes);
    const int nr = ++lastreply;
    // Both maps are filled before control returns to the event loop, where the reply can finish.
    replynrMap[reply] = nr;
    qdropbox_request r;
    r.method = method;
    r.host = h;
    requestMap[nr] = r;
    return nr;
}

void QDropbox::networkReplyFinished(QNetworkReply *reply)
{
    // A reply this object never numbered maps to 0, which matches no request type and ends in the
    // unknown request error.
    requestFinished(replynrMap.value(reply, 0), reply);
}

bool QDropbox::redirectAllowed(const QUrl &target) const
{
    // One hop, encrypted (or to a loopback test server), and only to the service's own hosts.
    if (!isAllowed(target))
        return false;
    const QString o = origin(target);
    return o == origin(apiBase) || o == origin(QUrl(webHost()));
}

void QDropbox::requestFinished(int nr, QNetworkReply *reply)
{
    QByteArray raw = BoundedReply::finish(reply);
    // The body is cut at the first NUL byte and read as Latin-1; token replies are plain ASCII.
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    const QString response = QString::fromLatin1(raw);
    // Gives 0 when no HTTP status arrived, such as on a connection failure, so the network error
    // branch below handles it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // Known HTTP errors are handled first, each recording its code and releasing a waiting caller;
    // 401 records the error quietly and signals tokenExpired instead.
    switch (status) {
    case 400:
        setError(BadInput, QString());
        checkReleaseEventLoop(nr);
        return;
    case 401:
        setError(TokenExpired, QString(), false);
        emit tokenExpired();
        checkReleaseEventLoop(nr);
        return;
    case 403:
        setError(Forbidden, QString());
        checkReleaseEventLoop(nr);
        return;
    case 404:
        // A missing page is a failure, never an empty success.
        setError(CommunicationError, QStringLiteral("404 - Not Found"));
        emit fileNotFound();
        checkReleaseEventLoop(nr);
        return;
    case 405:
        setError(WrongHttpMethod, QString());
        checkReleaseEventLoop(nr);
        return;
    case 503:
        setError(MaxRequestsExceeded, QString());
        checkReleaseEventLoop(nr);
        return;
    case 507:
        setError(UserOverQuota, QString());
        checkReleaseEventLoop(nr);
        return;
    default:
        break;
    }

    // A reply cut at the bound is refused even when its status looked fine, since the token text
    // is incomplete.
    if (BoundedReply::tooLong(reply)) {
        setError(CommunicationError, QStringLiteral("The reply is larger than %1 bytes.").arg(maxReplyBytes));
        checkReleaseEventLoop(nr);
        return;
    }

    // A 302 is followed once: a follow-up that is itself redirected, or a Location off the
    // service's own origins, is refused.
    if (status == 302 && reply->error() == QNetworkReply::NoError) {
        const qdropbox_request rec = requestMap.value(nr);
        const QUrl location(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode);
        if (rec.type == REDIRECT || !redirectAllowed(location)) {
            setError(ResponseToUnknownRequest, QStringLiteral("Received a response to an unknown request"));
            checkReleaseEventLoop(nr);
            return;
        }
        // The follow-up reuses the original method and host but sends no body.
        const int follow = sendRequest(location, rec.method, QByteArray(), rec.host);
        // sendRequest has already recorded why it refused, so only the waiting caller needs
        // releasing.
        if (follow < 0) {
            checkReleaseEventLoop(nr);
            return;
        }
        requestMap[follow].type = REDIRECT;
        requestMap[follow].linked = nr;
        // No signal and no loop release here; the caller keeps waiting for the follow-up, which
        // reports under the original number.
        return;
    }

    // Network errors and any status outside 200–299 not handled above end the request; the network
    // error text is stripped of its query first.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        if (reply->error() != QNetworkReply::NoError)
            setError(
                CommunicationError,
                QStringLiteral("%1 - %2").arg(int(reply->error())).arg(withoutQuery(reply->errorString())));
        else
            setError(CommunicationError,
                     QStringLiteral("%1 - %2").arg(status).arg(
                         reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        checkReleaseEventLoop(nr);
        return;
    }

    int number = nr;
    // A finished follow-up hands its response to the request it followed and is removed itself.
    if (requestMap.value(nr).type == REDIRECT) {
        number = requestMap.value(nr).linked;
        requestMap.remove(nr);
    }
    // The request type picks both the parser and whether a waiting event loop is stopped.
    switch (requestMap.value(number).type) {
    case REQUEST_TOKEN:
        responseTokenRequest(response);
        break;
    case REQUEST_TOKEN_BLOCKING:
        responseBlockedTokenRequest(response);
        break;
    case ACCESS_TOKEN:
        responseAccessToken(response);
        break;
    case ACCESS_TOKEN_BLOCKING:
        responseBlockingAccessToken(response);
        break;
    default:
        setError(ResponseToUnknownRequest, QStringLiteral("Received a response to an unknown request"));
        stopEventLoop();
        break;
    }
    // The request record is removed before operationFinished is emitted, so a connected slot no
    // longer finds it.
    requestMap.remove(number);
    emit operationFinished(number);
}

void QDropbox::parseToken(const QString &response)
{
    clearError();
    const QStringList parts = response.split(QLatin1Char('&'));
    // Expects "oauth_token_secret=...&oauth_token=..." in that order. Example:
    // "oauth_token_secret=abc&oauth_token=xyz" sets the secret to "abc" and the token to "xyz",
    // taking the text between the first and second '='.
    if (parts.size() >= 2 && parts.at(0).startsWith(QLatin1String("oauth_token_secret")) &&
        parts.at(1).startsWith(QLatin1String("oauth_token")) && parts.at(0).contains(QLatin1Char('=')) &&
        parts.at(1).contains(QLatin1Char('='))) {
        oauthTokenSecret = parts.at(0).section(QLatin1Char('='), 1, 1);
        oauthToken = parts.at(1).section(QLatin1Char('='), 1, 1);
        emit tokenChanged(oauthToken, oauthTokenSecret);
        return;
    }
    // On a mismatch the stored token and secret are left unchanged, and the signal emitted after
    // parsing still carries the old values.
    setError(APIError, QStringLiteral("The Dropbox API did not respond as expected."));
}

void QDropbox::responseTokenRequest(const QString &response)
{
    parseToken(response);
    emit requestTokenFinished(oauthToken, oauthTokenSecret);
}

void QDropbox::responseBlockedTokenRequest(const QString &response)
{
    clearError();
    responseTokenRequest(response);
    stopEventLoop();
}

void QDropbox::responseAccessToken(const QString &response)
{
    parseToken(response);
    emit accessTokenFinished(oauthToken, oauthTokenSecret);
}

void QDropbox::responseBlockingAccessToken(const QString &response)
{
    clearError();
    responseAccessToken(response);
    stopEventLoop();
}

bool QDropbox::isBlocking(int requestnr) const
{
    // An unknown number gives a default record, which is not blocking.
    qdropbox_request r = requestMap.value(requestnr);
    // A redirect follow-up waits on behalf of the request it follows.
    if (r.type == REDIRECT)
        r = requestMap.value(r.linked);
    return r.type == REQUEST_TOKEN_BLOCKING || r.type == ACCESS_TOKEN_BLOCKING;
}

void QDropbox::checkReleaseEventLoop(int requestnr)
{
    if (isBlocking(requestnr))
        stopEventLoop();
}

void QDropbox::startEventLoop()
{
    // The loop is created once and reused by later blocking requests.
    if (!_evLoop)
        _evLoop = new QEventLoop(this);
    // The wait box is parented to this object's parent when that is a widget, and it lives only
    // while the loop runs.
    SyncWaitBox box(qobject_cast<QWidget *>(parent()), tr("Verbindung zu Dropbox ..."));
    connect(&box, &SyncWaitBox::cancelRequested, this, [this]() {
        // Cancelling aborts every reply still running; each aborted reply then finishes with an
        // error, and that stops the loop.
        const auto replies = replynrMap.keys();
        for (QNetworkReply *r : replies)
            if (r->isRunning())
                r->abort();
    });
    _evLoop->exec();
}

void QDropbox::stopEventLoop()
{
    // Does nothing when no blocking request has ever created the loop.
    if (_evLoop)
        _evLoop->exit(0);
}
