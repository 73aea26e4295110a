// The cloud authorization client and flow against a stand-in on 127.0.0.1.
#include "httpstandin.h"
#include "syncfixture.h"
#include "testenv.h"

#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "sync/cloud/kqrdropboxauthorization.h"
#include "sync/cloud/qdropbox.h"
#include "sync/kqrdropboxsync.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace
{
// Form-encoded token replies with the secret before the token; the access reply adds uid.
const QByteArray requestTokenBody = "oauth_token_secret=rs&oauth_token=rt";
const QByteArray accessTokenBody = "oauth_token_secret=as&oauth_token=at&uid=77";

QUrlQuery queryOf(const QByteArray &target)
{
    // Keeps the raw percent encoding of the target's query, so values are compared as sent.
    return QUrlQuery(QUrl::fromEncoded(target).query(QUrl::FullyEncoded));
}
} // namespace

class TestCloud : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void nonce();
    void wireForm();
    void statusTable_data();
    void statusTable();
    void tokenBodies_data();
    void tokenBodies();
    void redirects();
    void flowResults_data();
    void flowResults();
    void oversizedReply_data();
    void oversizedReply();
    void notConfiguredSendsNothing();
    void pollFindsTheFolderOnTheThirdTry();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<HttpStandIn> server;
    // The stand-in answers the token paths; status overrides per path.
    QHash<QByteArray, HttpStandIn::Reply> replies;
    void serve();
};

void TestCloud::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // QSignalSpy can record errorOccured arguments only for a registered type.
    qRegisterMetaType<QDropbox::Error>("QDropbox::Error");
}

void TestCloud::init()
{
    // A fresh server for each test slot empties requests. Both endpoint variables point at it, so
    // authorizeLink leads here too.
    server = std::make_unique<HttpStandIn>();
    replies.clear();
    // Default token replies; slots override single entries before creating a client.
    replies["/1/oauth/request_token"] = {200, requestTokenBody};
    replies["/1/oauth/access_token"] = {200, accessTokenBody};
    serve();
    qputenv("WERKOLOG_ENDPOINT_CLOUDAPI", server->base().toUtf8());
    qputenv("WERKOLOG_ENDPOINT_CLOUDWEB", server->base().toUtf8());
}

void TestCloud::serve()
{
    server->answer = [this](const HttpStandIn::Request &r) {
        // Worked: "/1/oauth/request_token?oauth_consumer_key=…" is looked up as
        // "/1/oauth/request_token". Unknown paths get 404 "no". replies is read at request time,
        // so later changes apply.
        const QByteArray path =
            r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
        return replies.value(path, HttpStandIn::Reply{404, "no"});
    };
}

void TestCloud::nonce()
{
    const QString n = QDropbox::generateNonce(128);
    // At least 128 uppercase hex characters, and two calls differ.
    QVERIFY(n.size() >= 128);
    QVERIFY(QRegularExpression("^[0-9A-F]+$").match(n).hasMatch());
    QVERIFY(n != QDropbox::generateNonce(128));
}

void TestCloud::wireForm()
{
    QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
    QSignalSpy changed(&client, &QDropbox::tokenChanged);
    // Blocks until the reply has been handled.
    QVERIFY(client.requestTokenAndWait());
    QCOMPARE(client.token(), QString("rt"));
    QCOMPARE(client.tokenSecret(), QString("rs"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toString(), QString("rt")); // token first

    const auto &get = server->requests.first();
    QCOMPARE(get.method, QByteArray("GET"));
    // The prefix pins the order of the first query parameters.
    QVERIFY(get.target.startsWith("/1/oauth/request_token?oauth_consumer_key=appkey&oauth_nonce="));
    const QUrlQuery q = queryOf(get.target);
    QCOMPARE(q.queryItemValue("oauth_signature_method"), QString("PLAINTEXT"));
    QCOMPARE(q.queryItemValue("oauth_version"), QString("1.0"));
    // "appsecret&" encoded once on its own and once more in the address.
    QVERIFY2(get.target.endsWith("&oauth_signature=appsecret%2526"), get.target);
    const QString nonce = q.queryItemValue("oauth_nonce");
    const QString stamp = q.queryItemValue("oauth_timestamp");
    QCOMPARE(nonce, client.nonce());
    // The timestamp is within 60 s of now.
    QVERIFY(qAbs(stamp.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);

    const QUrl link = client.authorizeLink();
    QCOMPARE(link.path(), QString("/1/oauth/authorize"));
    QCOMPARE(QUrlQuery(link).queryItemValue("oauth_token"), QString("rt"));

    // The second request is a POST with its parameters in the body.
    QVERIFY(client.requestAccessTokenAndWait());
    const auto &post = server->requests.at(1);
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.target, QByteArray("/1/oauth/access_token"));
    const QUrlQuery body(QString::fromUtf8(post.body));
    QCOMPARE(body.queryItemValue("oauth_nonce"), nonce); // not renewed
    QCOMPARE(body.queryItemValue("oauth_timestamp"), stamp);
    QCOMPARE(body.queryItemValue("oauth_token"), QString("rt"));
    // Decoded, the signature is the consumer secret and the request token secret joined by '&'.
    QCOMPARE(body.queryItemValue("oauth_signature", QUrl::FullyDecoded), QString("appsecret&rs"));
    QCOMPARE(client.token(), QString("at"));
    QCOMPARE(client.tokenSecret(), QString("as"));
}

void TestCloud::statusTable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("expiredSignal");
    // Only 401 raises tokenExpired instead of errorOccured. A 204 with an empty body emits
    // operationFinished once yet still ends in error 5, like the failed parses below.
    QTest::newRow("400") << 400 << 7 << false;
    QTest::newRow("401") << 401 << 12 << true;
    QTest::newRow("403") << 403 << 8 << false;
    QTest::newRow("404 is an error") << 404 << 1 << false;
    QTest::newRow("405") << 405 << 9 << false;
    QTest::newRow("500") << 500 << 1 << false;
    QTest::newRow("503") << 503 << 10 << false;
    QTest::newRow("507") << 507 << 11 << false;
    QTest::newRow("204 without a token") << 204 << 5 << false;
}

void TestCloud::statusTable()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(bool, expiredSignal);
    // Every status except 204 carries the body "x".
    replies["/1/oauth/request_token"] = {status, status == 204 ? QByteArray() : QByteArray("x")};
    QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
    QSignalSpy expired(&client, &QDropbox::tokenExpired);
    QSignalSpy errors(&client, &QDropbox::errorOccured);
    QSignalSpy finished(&client, &QDropbox::operationFinished);
    // The checks follow the call directly, so with true it returns only after the reply has been
    // handled.
    QCOMPARE(client.requestToken(true), 1); // numbers start at 1
    QCOMPARE(int(client.error()), error);
    QCOMPARE(expired.count(), expiredSignal ? 1 : 0);
    QCOMPARE(errors.count(), expiredSignal ? 0 : 1);
    if (!expiredSignal)
        QCOMPARE(int(errors.at(0).at(0).value<QDropbox::Error>()), error);
    QCOMPARE(finished.count(), status == 204 ? 1 : 0);
    // The address's query carries the signature: never in a message.
    QVERIFY2(!client.errorString().contains("oauth_"), qPrintable(client.errorString()));
    QVERIFY(client.token().isEmpty());
}

void TestCloud::tokenBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("token");
    // Only secret-then-token with both values is taken; anything else gives error 5 and leaves the
    // token empty.
    QTest::newRow("in order") << requestTokenBody << 0 << "rt";
    QTest::newRow("reversed") << QByteArray("oauth_token=rt&oauth_token_secret=rs") << 5 << "";
    QTest::newRow("one part") << QByteArray("oauth_token_secret=rs") << 5 << "";
    QTest::newRow("no values") << QByteArray("oauth_token_secret&oauth_token") << 5 << "";
}

void TestCloud::tokenBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, error);
    QFETCH(QString, token);
    replies["/1/oauth/request_token"] = {200, body};
    QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
    QSignalSpy done(&client, &QDropbox::requestTokenFinished);
    client.requestToken(true);
    QCOMPARE(int(client.error()), error);
    QCOMPARE(client.token(), token);
    QCOMPARE(done.count(), 1); // also after a failed parse
}

void TestCloud::redirects()
{
    // One hop to the service's own host is followed.
    replies["/1/oauth/request_token"] = {302, "", {{"Location", (server->base() + "/moved").toUtf8()}}};
    replies["/moved"] = {200, requestTokenBody};
    {
        QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
        QSignalSpy finished(&client, &QDropbox::operationFinished);
        QCOMPARE(client.requestToken(true), 1);
        QCOMPARE(int(client.error()), 0);
        QCOMPARE(client.token(), QString("rt"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        // The redirect is followed with a second GET.
        QCOMPARE(server->requests.size(), 2);
        QCOMPARE(server->requests.at(1).method, QByteArray("GET"));
    }
    // A second hop is refused.
    replies["/moved"] = {302, "", {{"Location", (server->base() + "/again").toUtf8()}}};
    replies["/again"] = {200, requestTokenBody};
    {
        QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
        client.requestToken(true);
        QCOMPARE(int(client.error()), 4);
        QVERIFY(client.token().isEmpty());
    }
    // Any other host is never asked.
    HttpStandIn other;
    other.answer = [](const HttpStandIn::Request &) { return HttpStandIn::Reply{200, requestTokenBody}; };
    for (const QString &target : {other.base() + "/x", QString("http://example.com/x")}) {
        replies["/1/oauth/request_token"] = {302, "", {{"Location", target.toUtf8()}}};
        QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
        client.requestToken(true);
        QCOMPARE(int(client.error()), 4);
    }
    QVERIFY(other.requests.isEmpty());
}

void TestCloud::flowResults_data()
{
    QTest::addColumn<int>("requestStatus");
    QTest::addColumn<int>("accessStatus");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("browser");
    // Columns: connectDropbox's result, requests the server saw, and whether the browser was
    // opened. Choice 0 picks the first prompt button and 1 the second; cancelling stops after the
    // request token.
    QTest::newRow("authorized") << 200 << 200 << 0 << 0 << 2 << true;
    QTest::newRow("cancelled") << 200 << 200 << 1 << 1 << 1 << true;
    QTest::newRow("request token refused") << 401 << 200 << 0 << 2 << 1 << false;
    QTest::newRow("request token missing") << 404 << 200 << 0 << 2 << 1 << false;
    QTest::newRow("access refused") << 200 << 401 << 0 << 3 << 2 << true;
    QTest::newRow("access token missing") << 200 << 404 << 0 << 4 << 2 << true;
    QTest::newRow("access forbidden") << 200 << 403 << 0 << 4 << 2 << true;
}

void TestCloud::flowResults()
{
    QFETCH(int, requestStatus);
    QFETCH(int, accessStatus);
    QFETCH(int, choice);
    QFETCH(int, result);
    QFETCH(int, requests);
    QFETCH(bool, browser);
    // Only the status changes; the token body stays.
    replies["/1/oauth/request_token"].status = requestStatus;
    replies["/1/oauth/access_token"].status = accessStatus;
    ScriptedPrompter prompter;
    RecordingOpener opener;
    prompter.answerChoice(choice);
    QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
    KQRDropboxAuthorization flow;
    QCOMPARE(flow.connectDropbox(&client, QDropbox::Plaintext, nullptr), result);
    QCOMPARE(server->requests.size(), requests);
    QCOMPARE(opener.opened.size(), browser ? 1 : 0);
    if (browser) {
        QCOMPARE(opener.opened.first().path(), QString("/1/oauth/authorize"));
        // The two buttons come in this order, so choice 0 is the first.
        QCOMPARE(prompter.log().first().buttons, (QStringList{"Autorisierung abgeschlossen", "Abbrechen"}));
    }
}

// A reply far beyond any token is a failure, however long the server keeps sending; it
// starts like a token so that only the bound keeps it from being taken.
void TestCloud::oversizedReply_data()
{
    QTest::addColumn<bool>("access");
    QTest::addColumn<bool>("endless");
    QTest::newRow("request token, 8 MiB") << false << false;
    QTest::newRow("request token, without end") << false << true;
    QTest::newRow("access token, 8 MiB") << true << false;
    QTest::newRow("access token, without end") << true << true;
}

void TestCloud::oversizedReply()
{
    QFETCH(bool, access);
    QFETCH(bool, endless);
    // The trailing '&' makes the reply start like a valid token body, so only the size bound can
    // reject it.
    const QByteArray head = (access ? accessTokenBody : requestTokenBody) + "&";
    EndlessServer stream;
    stream.head = head;
    if (endless)
        qputenv("WERKOLOG_ENDPOINT_CLOUDAPI", stream.base().toUtf8());
    else
        replies[access ? "/1/oauth/access_token" : "/1/oauth/request_token"] = {
            200, head + QByteArray(8 << 20, 'x')};
    QDropbox client("appkey", "appsecret", QDropbox::Plaintext, QDropbox::apiHost());
    QSignalSpy changed(&client, &QDropbox::tokenChanged);
    QVERIFY(!(access ? client.requestAccessTokenAndWait() : client.requestTokenAndWait()));
    QCOMPARE(client.error(), QDropbox::CommunicationError);
    QVERIFY2(client.errorString().contains("larger than"), qPrintable(client.errorString()));
    QVERIFY(client.token().isEmpty());
    QVERIFY(client.tokenSecret().isEmpty());
    QCOMPARE(changed.count(), 0);
    if (endless) {
        // Waits up to 10 s for the client to hang up.
        QTRY_VERIFY_WITH_TIMEOUT(stream.clientClosed, 10000);
        // Socket buffers take some megabytes; reading everything would have reached the bound.
        QVERIFY2(stream.written < 64 * 1024 * 1024, qPrintable(QString::number(stream.written)));
    } else {
        // The failure is not retried.
        QCOMPARE(server->requests.size(), 1);
    }
}

void TestCloud::notConfiguredSendsNothing()
{
    // Without key and secret, authorizeDropbox fails before any request and shows one message.
    qunsetenv("WERKOLOG_CLOUD_KEY");
    qunsetenv("WERKOLOG_CLOUD_SECRET");
    ScriptedPrompter prompter;
    KQRDropboxSync sync(nullptr);
    QVERIFY(!sync.authorizeDropbox(QDir(env->file("nirgends"))));
    QVERIFY(server->requests.isEmpty());
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().last().title, QString("Dropbox Autorisierungsfehler"));
    // In the interface's language, with the way that works without the key: the folder by hand.
    const QString text = prompter.log().last().text;
    QVERIFY2(text.startsWith("Die Dropbox-Autorisierung ist in dieser Installation nicht eingerichtet"),
             qPrintable(text));
    // The folder appears with native separators on a line of its own.
    QVERIFY2(text.contains("\n" + QDir::toNativeSeparators(env->file("nirgends")) +
                           "\nselbst in Ihrem "
                           "Dropbox-Ordner anlegen"),
             qPrintable(text));
    QVERIFY(!text.contains("not configured"));
}

void TestCloud::pollFindsTheFolderOnTheThirdTry()
{
    qputenv("WERKOLOG_CLOUD_KEY", "appkey");
    qputenv("WERKOLOG_CLOUD_SECRET", "appsecret");
    const QString folder = env->file("Dropbox/Apps/Quelmar");
    int waits = 0;
    // Saved so it can be restored at the end. A failed QCOMPARE inside the lambda only leaves the
    // lambda.
    const auto saved = SyncFileOps::waitFunction();
    // Each wait must be 3000 ms; the third wait creates the folder, so the next check finds it.
    SyncFileOps::waitFunction() = [&](int ms) {
        QCOMPARE(ms, 3000);
        if (++waits == 3)
            QDir().mkpath(folder);
    };
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRDropboxSync sync(nullptr);
    QVERIFY(sync.authorizeDropbox(QDir(folder)));
    QCOMPARE(waits, 3);

    // Never there: seven tries, then the message.
    waits = 0;
    // A folder that never appears gives seven waits and then the message.
    QVERIFY(!sync.authorizeDropbox(QDir(env->file("Dropbox2/Apps/Quelmar"))));
    QCOMPARE(waits, 7);
    QCOMPARE(prompter.log().last().title, QString("Dropbox Autorisierung"));
    SyncFileOps::waitFunction() = saved;
    // Unset again, so later slots see the key as not configured.
    qunsetenv("WERKOLOG_CLOUD_KEY");
    qunsetenv("WERKOLOG_CLOUD_SECRET");
}

QTEST_MAIN(TestCloud)
#include "tst_cloud.moc"
