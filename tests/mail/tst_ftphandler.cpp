#include "mail/ftp/kqrftphandler.h"

#include "ftpserverfixture.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// Writes down every signal of a handler in order, e.g. "connectStarted", "loginFinished:1".
class Recorder : public QObject
{
public:
    // Uses the Recorder as the context of every connection, so they end when it is destroyed.
    // Started signals drop their int argument, and Finished signals append their bool as 0 or 1,
    // e.g. "putFinished:1" for a failed put. Because all lambdas append to one list, the order of
    // events is the order of emission across all signals.
    explicit Recorder(KQRFtpHandler *h)
    {
        auto add = [this](const QString &e) { events << e; };
        connect(h, &KQRFtpHandler::ftpConnectStarted, this, [add](int) { add("connectStarted"); });
        connect(h, &KQRFtpHandler::ftpLoginStarted, this, [add](int) { add("loginStarted"); });
        connect(h, &KQRFtpHandler::ftpListStarted, this, [add](int) { add("listStarted"); });
        connect(h, &KQRFtpHandler::ftpPutStarted, this, [add](int) { add("putStarted"); });
        connect(h, &KQRFtpHandler::ftpConnectFinished, this,
                [add](bool e) { add(QString("connectFinished:%1").arg(e)); });
        connect(h, &KQRFtpHandler::ftpLoginFinished, this,
                [add](bool e) { add(QString("loginFinished:%1").arg(e)); });
        // Each list report replaces lastList, so only the most recent listing is kept for later
        // checks.
        connect(h, &KQRFtpHandler::ftpListFinished, this, [this, add](bool e, const QList<KQRFtpEntry> &l) {
            lastList = l;
            add(QString("listFinished:%1").arg(e));
        });
        connect(h, &KQRFtpHandler::ftpPutFinished, this,
                [add](bool e) { add(QString("putFinished:%1").arg(e)); });
        connect(h, &KQRFtpHandler::ftpChangeDirFinished, this,
                [add](bool e) { add(QString("cdFinished:%1").arg(e)); });
        connect(h, &KQRFtpHandler::ftpMakeDirFinished, this,
                [add](bool e) { add(QString("mkdirFinished:%1").arg(e)); });
        // Messages go to their own list, while events only marks where in the sequence an error
        // came.
        connect(h, &KQRFtpHandler::ftpError, this, [this, add](const QString &m) {
            errors << m;
            add("error");
        });
        // Counting runs lets tests prove that exactly one ftpDone was sent, not merely at least
        // one.
        connect(h, &KQRFtpHandler::ftpDone, this, [this, add](bool e) {
            ++doneCount;
            add(QString("done:%1").arg(e));
        });
        // Only the latest progress pair is kept; uploadRun expects both values of the final pair
        // to equal the size of the last uploaded file.
        connect(h, &KQRFtpHandler::ftpProgress, this, [this](qint64 d, qint64 t) {
            lastDone = d;
            lastTotal = t;
        });
    }
    // Waits for the run's end and a little beyond, so a second ftpDone would show.
    bool waitDone(int timeoutMs = 20000)
    {
        // qWaitFor spins the event loop and returns false on timeout; the extra 150 ms keeps
        // spinning so late signals, such as a second ftpDone, still get recorded, while the result
        // reflects only the first wait.
        const bool ok = QTest::qWaitFor([this] { return doneCount > 0; }, timeoutMs);
        QTest::qWait(150);
        return ok;
    }
    QStringList events;
    QStringList errors;
    QList<KQRFtpEntry> lastList;
    int doneCount = 0;
    // -1 marks that no progress was reported.
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
};

// testftpserver.py: a server for one client at a time that can do what pyftpdlib does not
// (TLS data connections curl takes, endless listings) and notes every command it receives.
// Points the FTP client at itself while it lives.
class ScriptedFtpServer
{
public:
    // Starts testftpserver.py with the mode and the temporary root, and reads the first line the
    // script prints on stdout as its port. When a step fails, m_port stays 0 and isRunning()
    // reports false, which the tests check before going on.
    explicit ScriptedFtpServer(const QString &mode)
    {
        // The script is found through the source-directory environment variable, so the test must
        // run with that variable set.
        QStringList args{QString::fromLocal8Bit(qgetenv("WERKOLOG_SOURCE_DIR")) +
                             "/tests/mail/testftpserver.py",
                         mode, m_root.path()};
        if (mode == "tls") {
            // A certificate for 127.0.0.1, made for this run and trusted by the client alone.
            const QString key = m_root.filePath("../" + QFileInfo(m_root.path()).fileName() + ".key");
            m_cert = key + ".crt";
            QProcess openssl;
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                      key, "-out", m_cert});
            // On an openssl failure or timeout, returns before Python is started or any
            // environment variable is touched, so isRunning() is false.
            if (!openssl.waitForFinished(120000) || openssl.exitCode() != 0)
                return;
            // m_key is set only after openssl succeeded.
            args << m_cert << key;
            m_key = key;
        }
        m_process.start("/usr/bin/python3", args);
        // A loaded machine may take long to start Python: the port line or the end, first.
        const QDeadlineTimer deadline(120000);
        if (m_process.waitForStarted(int(deadline.remainingTime())))
            while (!m_process.canReadLine() && m_process.state() == QProcess::Running &&
                   !deadline.hasExpired())
                m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        // toInt gives 0 for a line that is not a number, which keeps isRunning() false.
        if (m_process.canReadLine())
            m_port = m_process.readLine().trimmed().toInt();
        // The old value is kept so the destructor can restore it; the CA file variable is set only
        // in tls mode, where a certificate exists.
        m_oldPort = qgetenv("WERKOLOG_ENDPOINT_FTP_PORT");
        qputenv("WERKOLOG_ENDPOINT_FTP_PORT", QByteArray::number(m_port));
        if (!m_cert.isEmpty())
            qputenv("WERKOLOG_ENDPOINT_FTP_CA_FILE", QFile::encodeName(m_cert));
    }
    // Restores the client's environment before stopping the server, then kills the process and
    // waits up to 5 s for it to end.
    ~ScriptedFtpServer()
    {
        qputenv("WERKOLOG_ENDPOINT_FTP_PORT", m_oldPort);
        qunsetenv("WERKOLOG_ENDPOINT_FTP_CA_FILE");
        m_process.kill();
        m_process.waitForFinished(5000);
        if (!m_key.isEmpty())
            QFile::remove(m_key);
        if (!m_cert.isEmpty())
            QFile::remove(m_cert);
    }
    bool isRunning() const { return m_port > 0; }
    QString path(const QString &name) const { return m_root.filePath(name); }
    // The commands received so far, "PASS" without its argument.
    QStringList commands()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        QStringList result;
        for (const QString &line : m_log.split('\n'))
            if (line.startsWith("got: "))
                result << line.mid(5);
        return result;
    }
    bool received(const QString &verb)
    {
        // The verb is used as a regex fragment anchored at the start and ended by a word boundary,
        // so "USER" matches "USER werk" but not a longer verb that merely begins with it.
        return !commands().filter(QRegularExpression("^" + verb + "\\b")).isEmpty();
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_cert, m_key, m_log;
    QByteArray m_oldPort;
    int m_port = 0;
};

// The process's resident memory now and at its peak since the last resetPeak, in KiB.
qint64 memoryKiB(const char *field)
{
    // Finds the first line starting with the field, e.g. "VmRSS:", and returns the first number
    // after it: "VmRSS:\t  12345 kB" gives 12345. Returns -1 when the file cannot be opened or the
    // field is absent.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
// True only when the single byte was written; hostileListings then reads the peak field, otherwise
// it falls back to the current resident size.
bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Each byte is i*131 plus i/7, masked to 8 bits: i=1 gives 131, i=7 gives 917+1=918, i.e. 150. The
// i/7 term shifts the pattern, so a transfer that alters, drops or reorders bytes fails the
// comparison.
QByteArray binaryContent(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xff); // every byte value, CR and LF included
    return data;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// An empty result on open failure makes content comparisons fail instead of crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots in declaration order; each name_data slot feeds rows to the slot
// of the same name, read with QFETCH and QTEST.
class TestFtpHandler : public QObject
{
    Q_OBJECT

private slots:
    // The shared FTP server fixture lives for the whole test case; when it cannot start, its
    // failure text is shown and every test is skipped with the failure.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        m_server = std::make_unique<FtpServerFixture>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    }
    // Only the server is stopped here; m_env and m_local go with the test object.
    void cleanupTestCase() { m_server.reset(); }
    void init()
    {
        // Removing and recreating the root gives each test an empty server folder, which the
        // checks on which files exist afterwards rely on.
        QDir(m_server->root()).removeRecursively();
        QDir().mkpath(m_server->root());
        // Replacing the pointer deletes the previous test's local folder along with its files.
        m_local = std::make_unique<QTemporaryDir>();
        // The local pyftpdlib server has no TLS: the user allowed it to go without.
        QSettings().setValue(KQRFtpHandler::plainHostsSettingsKey(), QStringList{"127.0.0.1"});
    }

    // Covers Unix and DOS listing formats. Blanks in names, a trailing CR, a missing group column
    // and a year in place of a time must all parse. A symlink counts as neither folder nor file, a
    // DOS <DIR> has size 0, and "total" lines, ".." entries and empty lines are rejected.
    void listLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<qint64>("size");
        QTest::newRow("unix folder") << "drwxrwxrwx   2 owner    group        4096 Dec 12 23:40 fotos_images"
                                     << true << "fotos_images" << true << false << qint64(4096);
        QTest::newRow("unix file with blanks")
            << "-rw-r--r--   1 owner    group       12345 Jan 02  2025 mein album.html\r" << true
            << "mein album.html" << false << true << qint64(12345);
        QTest::newRow("unix without group")
            << "-rw-r--r-- 1 ftp 7 Mar  3 09:15 a.htm" << true << "a.htm" << false << true << qint64(7);
        QTest::newRow("symlink") << "lrwxrwxrwx 1 o g 9 Dec 12 23:40 neu -> alt/ziel" << true << "neu"
                                 << false << false << qint64(9);
        QTest::newRow("dos folder") << "12-12-26  11:00PM       <DIR>          Projekte" << true << "Projekte"
                                    << true << false << qint64(0);
        QTest::newRow("dos file") << "01-31-2026  09:05AM               512 bild 1.jpg" << true
                                  << "bild 1.jpg" << false << true << qint64(512);
        QTest::newRow("total") << "total 12" << false << "" << false << false << qint64(0);
        QTest::newRow("dot entries") << "drwxr-xr-x 2 o g 4096 Dec 12 23:40 .." << false << "" << false
                                     << false << qint64(0);
        QTest::newRow("empty") << "" << false << "" << false << false << qint64(0);
    }
    // When parsing is expected to fail, the entry's fields are not checked.
    void listLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        KQRFtpEntry e;
        QCOMPARE(KQRFtpEntry::parseListLine(line, &e), ok);
        if (!ok)
            return;
        QTEST(e.name, "name");
        QTEST(e.isDir, "isDir");
        QTEST(e.isFile, "isFile");
        QTEST(e.size, "size");
    }

    // A whole run: listing, binary uploads, folder walk with creation, one ftpDone at the end.
    void uploadRun()
    {
        // The nested folder gives the walk a path that exists, and alt.html makes the first
        // listing non-empty.
        QDir(m_server->root()).mkpath("vorhanden/unter");
        writeFile(m_server->path("alt.html"), "alt");
        // 2 MiB plus 17 bytes, so the size is not a round multiple and the last progress report
        // must carry the exact total.
        const QByteArray image = binaryContent(2 * 1024 * 1024 + 17);
        const QString imagePath = m_local->filePath("bild.jpg");
        const QString pagePath = m_local->filePath("album.html");
        // The same name in other letter case becomes a separate file on the server.
        const QString capsPath = m_local->filePath("album.HTML");
        QVERIFY(writeFile(imagePath, image));
        QVERIFY(writeFile(pagePath, "<html>ä</html>"));
        QVERIFY(writeFile(capsPath, "<html/>"));

        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1:1/wird/ignoriert"; // the port of the address is not used
        h.userId = "werk";
        h.password = "geheim";
        // walked makes the recovery run only at the first failed change of folder. Because this
        // connection is made after the Recorder's, "cdFinished:1" is recorded before the mkdir and
        // put events the lambda queues.
        bool walked = false;
        connect(&h, &KQRFtpHandler::ftpChangeDirFinished, this, [&](bool failed) {
            if (failed && !walked) { // the owner answers a missing folder by making it
                walked = true;
                h.ftpMakeDir("neu ä");
                h.ftpChangeDir("neu ä");
                QVERIFY(h.ftpUploadFile(pagePath, "album.html"));
                QVERIFY(h.ftpUploadFile(capsPath, "album.HTML"));
                QVERIFY(h.ftpUploadFile(imagePath, "bild.jpg"));
            }
        });
        // The listing call starts the connect, login and list steps of the expected events. The
        // two following folder changes go down and back up and succeed, and "neu ä" fails because
        // the folder is missing, which triggers the lambda.
        h.ftpFileExists("alt.html", true);
        h.ftpChangeDir("vorhanden/unter");
        h.ftpChangeDir("../..");
        h.ftpChangeDir("neu ä");
        QVERIFY(r.waitDone());

        // The expected list traces that path: three folder changes, one mkdir, a change into the
        // new folder, then three puts in queue order and one done:0.
        QCOMPARE(r.doneCount, 1);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join("\n")));
        QCOMPARE(r.events,
                 QStringList({"connectStarted", "connectFinished:0", "loginStarted", "loginFinished:0",
                              "listStarted", "listFinished:0", "cdFinished:0", "cdFinished:0", "cdFinished:1",
                              "mkdirFinished:0", "cdFinished:0", "putStarted", "putFinished:0", "putStarted",
                              "putFinished:0", "putStarted", "putFinished:0", "done:0"}));
        QStringList names;
        for (const KQRFtpEntry &e : r.lastList)
            names << e.name + (e.isDir ? "/" : "");
        names.sort();
        // The listing was taken at the root before any upload, so it shows only the seeded file
        // and folder.
        QCOMPARE(names, QStringList({"alt.html", "vorhanden/"}));
        QVERIFY(h.dirList.isEmpty()); // the connection ended with the queue
        QVERIFY(!h.isConnected());

        // A byte-for-byte match shows a binary transfer that kept every CR and LF.
        QCOMPARE(readFile(m_server->path("neu ä/bild.jpg")), image);
        QCOMPARE(readFile(m_server->path("neu ä/album.html")), QByteArray("<html>ä</html>"));
        QVERIFY(QFile::exists(m_server->path("neu ä/album.HTML")));
        QVERIFY(!QFile::exists(pagePath)); // the page written for the upload is gone
        QVERIFY(QFile::exists(capsPath));  // the end is compared with its letter case
        QVERIFY(QFile::exists(imagePath));
        // The image is uploaded last, so its size is the final progress pair.
        QCOMPARE(r.lastDone, qint64(image.size()));
        QCOMPARE(r.lastTotal, qint64(image.size()));
    }

    // Failures that end a run: each gives one message (or none) and exactly one ftpDone(true).
    void failingRuns_data()
    {
        // Each row fails at a later stage: no URL scheme fails at connect, a wrong password at
        // login, and the user "blind" logs in but has its listing refused. Each message must begin
        // with the given prefix and carry more text after "FTP-Fehler:\n".
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("message");
        QTest::newRow("host without scheme")
            << "127.0.0.1"
            << "werk"
            << "geheim" << QStringList{"connectStarted", "error", "connectFinished:1", "done:1"}
            << "Verbinden mit dem FTP server:\n 127.0.0.1\nfehlgeschlagen.\nFTP-Fehler:\n";
        QTest::newRow("wrong password")
            << "ftp://127.0.0.1"
            << "werk"
            << "falsch" << QStringList{"connectStarted", "connectFinished:0", "loginStarted",
                                       "error",          "loginFinished:1",   "done:1"}
            << "Login bei dem FTP server:\n ftp://127.0.0.1\nfehlgeschlagen.\nFTP-Fehler:\n";
        QTest::newRow("listing refused")
            << "ftp://127.0.0.1"
            << "blind"
            << "geheim" << QStringList{"connectStarted", "connectFinished:0",
                                       "loginStarted",   "loginFinished:0",
                                       "listStarted",    "error",
                                       "listFinished:1", "done:1"}
            << "Zugriff auf die Dateiliste des Servers:\n ftp://127.0.0.1\nfehlgeschlagen.\nFTP-Fehler:\n";
    }
    // ftpFileExists with true starts the whole connect, login and list sequence, so each stage can
    // be reached by one call.
    void failingRuns()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, pass);
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = url;
        h.userId = user;
        h.password = pass;
        h.ftpFileExists("x", true);
        QVERIFY(r.waitDone());
        QTEST(r.events, "events");
        QCOMPARE(r.errors.size(), 1);
        QFETCH(QString, message);
        // A message longer than its prefix shows that the server's error text was appended to it.
        QVERIFY2(r.errors.first().startsWith(message) && r.errors.first().size() > message.size(),
                 qPrintable(r.errors.first()));
        QVERIFY(!r.errors.first().contains(pass)); // the password never reaches a message
        QVERIFY(!h.isConnected());
    }

    // A failed put keeps the connection and drops what was queued before its report;
    // a page file is removed after a failed transfer as well.
    void failedPut()
    {
        // The user "leser" is expected to log in but have its upload refused.
        const QString page = m_local->filePath("seite.htm");
        const QString image = m_local->filePath("b.jpg");
        QVERIFY(writeFile(page, "p"));
        QVERIFY(writeFile(image, "b"));
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1";
        h.userId = "leser";
        h.password = "geheim";
        // Both uploads are queued before the connection is made.
        h.ftpConnect();
        QVERIFY(h.ftpUploadFile(page, "seite.htm"));
        QVERIFY(h.ftpUploadFile(image, "b.jpg"));
        QVERIFY(r.waitDone());
        // Only one putStarted: the second upload, queued before the first put's failure was
        // reported, never starts.
        QCOMPARE(r.events,
                 QStringList({"connectStarted", "connectFinished:0", "loginStarted", "loginFinished:0",
                              "putStarted", "error", "putFinished:1", "done:1"}));
        QVERIFY(r.errors.first().startsWith("Hochladen der Datei fehlgeschlagen.\nFTP-Fehler:\n"));
        QVERIFY(!QFile::exists(page));
        QVERIFY(QFile::exists(image));
        // The second file is absent on the server, so it was dropped, not merely reported late.
        QVERIFY(!QFile::exists(m_server->path("b.jpg")));
    }

    // Refused arguments, calls without a connection and a disconnect from a slot all end
    // in one ftpDone(true), delivered from the event loop.
    void runsEndOnce_data()
    {
        // scenario selects the branch of the switch in runsEndOnce; an empty message disables the
        // message check.
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("message");
        // The expected events have no connectStarted, so the refused upload ends the run before
        // the queued connect starts.
        QTest::newRow("empty remote name")
            << 0 << QStringList{"error", "done:1"}
            << "Ziel-Dateiname ist leer.\nFotoalbum konnte nicht erstellt werden.";
        QTest::newRow("empty local path") << 1 << QStringList{"error", "done:1"}
                                          << "Quelldatei ist leer.\nFotoalbum konnte nicht erstellt werden.";
        QTest::newRow("unreadable page")
            << 2 << QStringList{"error", "done:1"}
            << "Temporäre HTML-Datei konnte nicht geöffnet werden.\nFotoalbum konnte "
               "nicht erstellt werden.";
        QTest::newRow("commands without connection")
            << 3 << QStringList{"error", "done:1"} << "Keine Verbindung zum FTP-Server.";
        // A disconnect from inside the list report ends the run with done:1 but no error, although
        // an upload was still queued and another is requested after the disconnect.
        QTest::newRow("disconnect in the list report")
            << 4 << QStringList{"connectStarted", "connectFinished:0", "loginStarted", "loginFinished:0",
                                "listStarted",    "listFinished:0",    "done:1"}
            << QString();
        // The name with CR LF must be refused before it reaches the server; file "b" keeping its
        // content shows that no DELE ran.
        QTest::newRow("folder name with a line break")
            << 5 << QStringList{"connectStarted", "connectFinished:0", "loginStarted", "loginFinished:0",
                                "error",          "mkdirFinished:1",   "done:1"}
            << "Ordner a\r\nDELE b konnte auf dem Server nicht angelegt werden.\nFTP-Fehler:\n";
    }
    // f.html exists locally in each scenario, and "b" is seeded on the server to detect a
    // deletion.
    void runsEndOnce()
    {
        QFETCH(int, scenario);
        const QString file = m_local->filePath("f.html");
        QVERIFY(writeFile(file, "f"));
        writeFile(m_server->path("b"), "bleibt");
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1";
        h.userId = "werk";
        h.password = "geheim";
        switch (scenario) {
        case 0:
            h.ftpConnect();
            QVERIFY(!h.ftpUploadFile(file, QString()));
            // The refusal ended the run, so an upload call right after it fails as well.
            QVERIFY(!h.ftpUploadFile(file, "f.html")); // after the refusal there is no connection
            break;
        case 1:
            QVERIFY(!h.ftpUploadFile(QString(), "f.html"));
            break;
        case 2:
            // A missing .html file is reported as a page that cannot be opened.
            QVERIFY(!h.ftpUploadFile(m_local->filePath("fehlt.html"), "f.html"));
            break;
        case 3:
            // Four calls without a connection still produce a single error and a single ftpDone.
            h.ftpChangeDir("a");
            h.ftpMakeDir("a");
            h.ftpFileExists("a", false);
            QVERIFY(!h.ftpUploadFile(file, "f.html"));
            QVERIFY(r.events.isEmpty()); // reported from the event loop, not from the call
            break;
        case 4:
            // &h as context ties the connection to the handler; the lambda ignores the list
            // arguments.
            connect(&h, &KQRFtpHandler::ftpListFinished, &h, [&h, file] {
                h.ftpDisconnect();
                h.ftpUploadFile(file, "f.html"); // a caller that goes on regardless
            });
            h.ftpFileExists("x", true);
            // Queued before the run starts, so an upload is pending when the disconnect comes.
            QVERIFY(h.ftpUploadFile(file, "f.html"));
            break;
        case 5:
            h.ftpConnect();
            h.ftpMakeDir("a\r\nDELE b");
            break;
        }
        // Checks shared by all scenarios: exactly one done, no connection left, "b" unchanged and
        // f.html never uploaded.
        QVERIFY(r.waitDone());
        QTEST(r.events, "events");
        QCOMPARE(r.doneCount, 1);
        QFETCH(QString, message);
        if (!message.isEmpty())
            QVERIFY2(r.errors.first().startsWith(message), qPrintable(r.errors.join("|")));
        QVERIFY(!h.isConnected());
        QCOMPARE(readFile(m_server->path("b")), QByteArray("bleibt"));
        QVERIFY(!QFile::exists(m_server->path("f.html")));
    }

    // A modal question inside a finished report holds the queue until it is answered.
    void reportHoldsQueue()
    {
        const QString file = m_local->filePath("x.jpg");
        QVERIFY(writeFile(file, "x"));
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1";
        h.userId = "werk";
        h.password = "geheim";
        int eventsDuringQuestion = -1;
        // A nested event loop of 400 ms inside the list report plays the role of a modal dialog;
        // counting events during it shows whether the handler moved on before the slot returned.
        connect(&h, &KQRFtpHandler::ftpListFinished, this, [&] {
            const int before = r.events.size();
            QEventLoop question; // stands for QMessageBox::exec
            QTimer::singleShot(400, &question, &QEventLoop::quit);
            question.exec();
            eventsDuringQuestion = r.events.size() - before;
        });
        h.ftpFileExists("x.jpg", true);
        QVERIFY(h.ftpUploadFile(file, "x.jpg"));
        QVERIFY(r.waitDone());
        QCOMPARE(eventsDuringQuestion, 0);
        // After the report returns, the queued upload and the end follow in order.
        QCOMPARE(r.events.mid(r.events.indexOf("listFinished:0")),
                 QStringList({"listFinished:0", "putStarted", "putFinished:0", "done:0"}));
        QVERIFY(QFile::exists(m_server->path("x.jpg")));
    }

    // Two runs one after the other on one handler, the second started from the first's end.
    void secondRunFromDone()
    {
        // The first run is a bare ftpConnect; its ftpDone starts a second run that lists the
        // folder "d".
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1";
        h.userId = "werk";
        h.password = "geheim";
        QDir(m_server->root()).mkpath("d");
        int runs = 0;
        connect(&h, &KQRFtpHandler::ftpDone, this, [&] {
            if (++runs == 1)
                h.ftpFileExists("d", true);
        });
        h.ftpConnect();
        // The extra wait would catch a third ftpDone if the second run ended twice.
        QVERIFY(QTest::qWaitFor([&] { return runs == 2; }, 20000));
        QTest::qWait(150);
        QCOMPARE(runs, 2);
        QCOMPARE(r.lastList.size(), 1);
        QVERIFY(r.lastList.first().isDir);
    }

    // Without any consent a run is encrypted throughout: control and data over TLS.
    void encryptedRun()
    {
        // Without stored consent the handler must negotiate TLS, which the tls-mode server
        // provides with its own certificate.
        QSettings().remove(KQRFtpHandler::plainHostsSettingsKey());
        ScriptedFtpServer server("tls");
        QVERIFY(server.isRunning());
        const QString file = m_local->filePath("bild.jpg");
        const QByteArray content = binaryContent(300 * 1024);
        QVERIFY(writeFile(file, content));
        writeFile(server.path("alt.html"), "alt");
        // The prompter's log records questions; it stays empty when no question was asked.
        ScriptedPrompter prompter;
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1";
        h.userId = "werk";
        h.password = "geheim";
        h.ftpFileExists("alt.html", true);
        QVERIFY(h.ftpUploadFile(file, "bild.jpg"));
        QVERIFY(r.waitDone());
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.events.last(), QString("done:0"));
        QCOMPARE(r.lastList.size(), 1);
        QCOMPARE(readFile(server.path("bild.jpg")), content);
        QVERIFY(h.wasEncrypted());
        QVERIFY(prompter.log().isEmpty());
        // Compares the position of the first AUTH command with that of PASS, and requires PROT P
        // among the received commands.
        const QStringList commands = server.commands();
        QVERIFY2(commands.indexOf(QRegularExpression("^AUTH .*")) < commands.indexOf("PASS") &&
                     commands.contains("PROT P"),
                 qPrintable(commands.join(' ')));
    }

    // A server that refuses TLS gets no password unless the user says so, for this run or for
    // good; the question names the server and the risk.
    void plainTextOnlyWithConsent_data()
    {
        QTest::addColumn<int>("answer"); // 0 this time, 1 always for this server, 2 cancel
        QTest::newRow("cancel") << 2;
        QTest::newRow("this time") << 0;
        QTest::newRow("always") << 1;
    }
    void plainTextOnlyWithConsent()
    {
        QFETCH(int, answer);
        QSettings().remove(KQRFtpHandler::plainHostsSettingsKey());
        ScriptedFtpServer server("plain");
        QVERIFY(server.isRunning());
        const QString file = m_local->filePath("b.jpg");
        QVERIFY(writeFile(file, "bild"));
        ScriptedPrompter prompter;
        prompter.answerChoice(answer);
        // Shared by both handlers: connect, queue one upload and wait for the end.
        auto run = [&](Recorder &r, KQRFtpHandler &h) {
            h.serverUrl = "ftp://127.0.0.1";
            h.userId = "werk";
            h.password = "geheim";
            h.ftpConnect();
            h.ftpUploadFile(file, "b.jpg");
            return r.waitDone();
        };
        KQRFtpHandler h;
        Recorder r(&h);
        QVERIFY(run(r, h));
        // One warning names the server, the risk and three buttons; its answer comes from the row.
        QCOMPARE(prompter.count(Prompter::Warning), 1);
        const auto &question = prompter.log().first();
        QCOMPARE(question.title, QString("Unverschlüsselte Verbindung"));
        QVERIFY2(
            question.text.contains("Der FTP-Server 127.0.0.1 bietet keine verschlüsselte Verbindung an."),
            qPrintable(question.text));
        QVERIFY(question.informativeText.contains("Passwort und alle Dateien unverschlüsselt übertragen"));
        QCOMPARE(question.buttons,
                 (QStringList{"Unverschlüsselt hochladen", "Für diesen Server immer erlauben", "Abbrechen"}));
        QCOMPARE(r.doneCount, 1);
        // On cancel the server must see neither USER nor PASS, the run fails at connect, and no
        // file arrives.
        if (answer == 2) {
            QVERIFY2(!server.received("USER") && !server.received("PASS"),
                     qPrintable(server.commands().join(' ')));
            QCOMPARE(r.events, (QStringList{"connectStarted", "error", "connectFinished:1", "done:1"}));
            QVERIFY2(r.errors.first().contains("ohne Ihre Zustimmung wird das Passwort nicht unverschlüsselt "
                                               "gesendet"),
                     qPrintable(r.errors.first()));
            QVERIFY(!QFile::exists(server.path("b.jpg")));
            return;
        }
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.events.first(), QString("connectStarted"));
        QCOMPARE(r.events.count("connectStarted"), 1);
        QCOMPARE(r.events.last(), QString("done:0"));
        QCOMPARE(readFile(server.path("b.jpg")), QByteArray("bild"));
        QVERIFY(!h.wasEncrypted());
        // Consent is stored only for the "always" answer.
        QCOMPARE(KQRFtpHandler::plainTextAllowed("127.0.0.1"), answer == 1);

        // The next run asks again unless the answer was kept for this server.
        prompter.clear();
        // The second run cancels if asked, so it succeeds only when consent was stored.
        prompter.answerChoice(2);
        KQRFtpHandler again;
        Recorder r2(&again);
        QVERIFY(run(r2, again));
        QCOMPARE(prompter.count(Prompter::Warning), answer == 1 ? 0 : 1);
        QCOMPARE(r2.events.last(), answer == 1 ? QString("done:0") : QString("done:1"));
    }

    // A listing without end, or one endless line, ends the run with one message; the process
    // keeps only what a folder's listing can be.
    void hostileListings_data()
    {
        // endless sends a listing that never ends, longline a single line that never ends.
        QTest::addColumn<QString>("mode");
        QTest::newRow("endless listing") << "endless";
        QTest::newRow("endless line") << "longline";
    }
    void hostileListings()
    {
        QFETCH(QString, mode);
        ScriptedFtpServer server(mode);
        QVERIFY(server.isRunning());
        KQRFtpHandler h;
        Recorder r(&h);
        h.serverUrl = "ftp://127.0.0.1";
        h.userId = "werk";
        h.password = "geheim";
        // Resident size is taken before the run; when the peak can be reset, the peak afterwards
        // also counts memory freed again before the end.
        const qint64 before = memoryKiB("VmRSS:");
        const bool peakReset = resetPeak();
        h.ftpFileExists("x", true);
        // A longer timeout, since the handler has to read a large amount of listing data before it
        // gives up.
        QVERIFY(r.waitDone(120000));
        QCOMPARE(r.doneCount, 1);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(
            r.errors.first().startsWith("Zugriff auf die Dateiliste des Servers:") &&
                r.errors.first().contains("Die Dateiliste des Servers ist länger, als ein Ordner sein kann"),
            qPrintable(r.errors.first()));
        // Whatever came before, the run must end with the error, a failed list and done:1.
        QCOMPARE(r.events.mid(r.events.size() - 3), (QStringList{"error", "listFinished:1", "done:1"}));
        QVERIFY(r.lastList.isEmpty());
        QVERIFY(!h.isConnected());
        // The limit is 64 MiB in KiB; growth is measured from the peak when it was reset,
        // otherwise from the current size.
        const qint64 grown = (peakReset ? memoryKiB("VmHWM:") : memoryKiB("VmRSS:")) - before;
        QVERIFY2(grown < 64 * 1024, qPrintable(QString("grew by %1 KiB").arg(grown)));
    }

private:
    // m_env lives for the whole test case; m_local is replaced in each init().
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<FtpServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_local;
};

// Runs with a QCoreApplication without GUI; the .moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFtpHandler)
#include "tst_ftphandler.moc"
