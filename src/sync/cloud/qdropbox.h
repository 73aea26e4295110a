/*
 * Declares an OAuth 1.0 client built on a QNetworkAccessManager (conManager), with asynchronous
 * calls that report through signals and blocking counterparts for the token steps. Each sent
 * request is numbered: replynrMap ties its QNetworkReply to that number, and requestMap keeps the
 * request's kind, HTTP method and host under the same number, so the private slots can pass a
 * finished reply to the matching response handler. The token pair lives in oauthToken and
 * oauthTokenSecret. The last failure stays in errorState and errorText until clearError runs.
 * _evLoop holds the loop a blocking call waits in.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;

// Bookkeeping for one sent request, stored in requestMap under the request's number; each field
// defaults to 0 or empty until the sender fills it.
struct qdropbox_request {
    int type = 0;
    QString method;
    QString host;
    int linked = 0;
};

// OAuth 1.0 client (PLAINTEXT signature) that authorizes the program once with the
// cloud service. Tokens are held in memory only.
class QDropbox : public QObject
{
    Q_OBJECT
public:
    // The numeric values are spelled out, so code that stores or compares them as integers keeps
    // working if members are reordered.
    enum Error {
        NoError = 0,
        CommunicationError = 1,
        VersionNotSupported = 2,
        UnknownAuthMethod = 3,
        ResponseToUnknownRequest = 4,
        APIError = 5,
        UnknownQueryMethod = 6,
        BadInput = 7,
        Forbidden = 8,
        WrongHttpMethod = 9,
        MaxRequestsExceeded = 10,
        UserOverQuota = 11,
        TokenExpired = 12,
        NotConfigured = 13,
    };
    // Registers the enum with the meta-object system, so errorOccured arguments and qDebug output
    // can show the names instead of bare numbers.
    Q_ENUM(Error)
    enum OAuthMethod { Plaintext = 0, HMACSHA1 = 1 };
    Q_ENUM(OAuthMethod)

    enum RequestType {
        REQUEST_TOKEN = 2,
        REDIRECT = 4,
        ACCESS_TOKEN = 5,
        REQUEST_TOKEN_BLOCKING = 7,
        ACCESS_TOKEN_BLOCKING = 8,
    };

    // Base addresses of the service; "https://host", or "http://" for a loopback host.
    static QString apiHost(); // endpoint "cloudapi"
    static QString webHost(); // endpoint "cloudweb"
    // Seconds a request may take.
    static int transferTimeoutMs;

    QDropbox(const QString &key, const QString &sharedSecret, OAuthMethod method, const QString &url,
             QObject *parent = nullptr);

    Error error() const { return errorState; }
    QString errorString() const { return errorText; }
    void clearError();

    QString key() const { return appKey; }
    void setKey(const QString &k) { appKey = k; }
    QString sharedSecret() const { return appSecret; }
    void setSharedSecret(const QString &s) { appSecret = s; }
    OAuthMethod authMethod() const { return oauthMethod; }
    void setAuthMethod(OAuthMethod m);
    QString apiVersion() const { return version; }
    void setApiVersion(const QString &v);
    QString apiUrl() const { return apiBase.toString(); }
    void setApiUrl(const QString &url);

    int requestToken(bool blocking = false);
    bool requestTokenAndWait();
    QUrl authorizeLink() const;
    int requestAccessToken(bool blocking = false);
    bool requestAccessTokenAndWait();

    QString token() const { return oauthToken; }
    QString tokenSecret() const { return oauthTokenSecret; }
    QString nonce() const { return lastNonce; }
    qint64 timestamp() const { return lastTimestamp; }

    QString signatureMethodString();
    QString oAuthSign(const QUrl &url, const QString &method = QStringLiteral("GET"));
    static QString generateNonce(int steps);
    int sendRequest(const QUrl &url, const QString &method = QStringLiteral("GET"),
                    const QByteArray &body = QByteArray(), const QString &host = QString());
    void parseToken(const QString &response);

    // The address's query is never shown: it carries the signature and the tokens.
    static QString withoutQuery(const QString &text);
    // An address the client may talk to: https, or http to a loopback host.
    static bool isAllowed(const QUrl &url);

signals:
    void errorOccured(QDropbox::Error errorcode);
    void tokenExpired();
    void fileNotFound();
    void operationFinished(int requestnr);
    void requestTokenFinished(const QString &token, const QString &secret);
    void accessTokenFinished(const QString &token, const QString &secret);
    void tokenChanged(const QString &token, const QString &secret);

private slots:
    void requestFinished(int nr, QNetworkReply *reply);
    void networkReplyFinished(QNetworkReply *reply);

private:
    void responseTokenRequest(const QString &response);
    void responseBlockedTokenRequest(const QString &response);
    void responseAccessToken(const QString &response);
    void responseBlockingAccessToken(const QString &response);
    void startEventLoop();
    void stopEventLoop();
    void checkReleaseEventLoop(int requestnr);
    bool isBlocking(int requestnr) const;
    // The signal flag defaults to true, so callers must pass false to record an error without
    // emitting errorOccured.
    void setError(Error code, const QString &text, bool signal = true);
    QUrl tokenUrl(const QString &pathFormat, bool withToken);
    bool redirectAllowed(const QUrl &target) const;

    QNetworkAccessManager *conManager;
    Error errorState = NoError;
    QString errorText;
    QString appKey;
    QString appSecret;
    QUrl apiBase;
    QString lastNonce;
    qint64 lastTimestamp = 0;
    OAuthMethod oauthMethod;
    QString version;
    QString oauthToken;
    QString oauthTokenSecret;
    // Looked up when a reply finishes, to find which numbered request it belongs to.
    QMap<QNetworkReply *, int> replynrMap;
    // Counter behind the request numbers stored in both maps.
    int lastreply = 0;
    QMap<int, qdropbox_request> requestMap;
    // Null whenever no blocking call is waiting.
    QEventLoop *_evLoop = nullptr;
};
