/*
 * Runs FTP commands (connect, login, list, change folder, make folder, upload) one at a time on
 * libcurl's multi interface, driven by the Qt event loop. The public ftp* calls only enqueue a
 * Command, and pump, entered through queued calls, starts the next one as a Transfer, reports
 * upload progress and finishes it once curl marks it done. Socket notifiers and a single-shot
 * timer, managed from curl's socket and timer callbacks, feed events back into curl. When the
 * queue runs dry the connection closes and ftpDone is emitted. m_emitting keeps slots from
 * re-entering pump, and m_generation tells code resumed after a signal or dialog that the
 * connection was closed meanwhile.
 */
#include "mail/ftp/kqrftphandler.h"

#include "platform/endpoints.h"
#include "platform/prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

// curl_multi_socket_all is marked deprecated but is the one call that both drives every
// transfer and refreshes the watched sockets (see onKick).
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include <cstring>
#include <mutex>

// Only warnings and above are logged by default; the qCDebug lines below show only when the
// category is enabled.
Q_LOGGING_CATEGORY(lcFtp, "werkolog.ftp", QtWarningMsg)

namespace
{

// Generous limits: a stalled server must end a command, never hang the dialog.
constexpr long connectTimeoutSeconds = 30;
constexpr long responseTimeoutSeconds = 60;
// With a low-speed limit of 1 byte per second, a transfer that moves less than that for 60 seconds
// is aborted.
constexpr long stallSeconds = 60;
// A listing is never kept beyond what an album folder's can be: a server that lists without
// end, or sends one endless line, ends the run instead of the program.
constexpr int maxListLineBytes = 8 * 1024;
constexpr int maxListLines = 100000;
// A 16 MiB cap on the whole listing; together with the 8 KiB line cap it bounds the memory one
// listing can take.
constexpr qint64 maxListBytes = 16 * 1024 * 1024;
// Caps a whole list transfer through CURLOPT_TIMEOUT; the other commands rely on the connect,
// response and stall limits alone.
constexpr long maxListSeconds = 300;

// call_once lets the first handler run curl_global_init, and later handlers skip it, even when
// several threads race to construct one.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folder names with C0 control characters or DEL are refused, so a name cannot carry a line break
// into the MKD command sent to the server.
bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Write callback for commands whose body is of no interest: taking every byte keeps curl from
// failing the transfer with a write error.
size_t discardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}

} // namespace

// State of the one command in flight. curl's callbacks reach it through their user pointers, so it
// has to outlive its easy handle; finishCommand and closeConnection remove the handle before the
// Transfer goes.
struct KQRFtpHandler::Transfer {
    Command cmd;
    CURL *easy = nullptr;
    curl_slist *quote = nullptr;
    QFile *file = nullptr;
    QByteArray listLine; // the line being received
    QList<KQRFtpEntry> entries;
    int listLines = 0;
    qint64 listBytes = 0;
    bool newConnection = false; // the transfer opened a control connection of its own
    bool tlsAccepted = false;   // and the server took AUTH on it
    // curl writes its detailed message here; errorText prefers it to the generic text for the
    // result code.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // greeted is true when the first server reply began with '2'; finishCommand uses it to tell a
    // failed connect from a failed login.
    bool greetingSeen = false;
    bool greeted = false;
    bool completed = false;
    CURLcode result = CURLE_OK;
    QString localError;
    qint64 upNow = 0;
    qint64 upTotal = 0;
    // Starts at -1 so that the first progress value, even 0, is reported once.
    qint64 reportedNow = -1;

    ~Transfer()
    {
        if (quote)
            curl_slist_free_all(quote);
    }

    // Order of preference: a message set by this code, then curl's detailed buffer, then the
    // generic text for the result code.
    QString errorText() const
    {
        if (!localError.isEmpty())
            return localError;
        if (errorBuffer[0])
            return QString::fromLocal8Bit(errorBuffer);
        return QString::fromLatin1(curl_easy_strerror(result));
    }

    // Only the server's answers are looked at (never what is sent: it holds the password).
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *userp)
    {
        auto *t = static_cast<Transfer *>(userp);
        if (type != CURLINFO_HEADER_IN || size == 0)
            return 0;
        // The first reply seen is the server greeting; a leading '2', as in 220, counts as a
        // positive greeting.
        if (!t->greetingSeen) {
            t->greetingSeen = true;
            t->greeted = data[0] == '2';
        }
        // Only a new connection greets with 220; 234 answers AUTH alone.
        if (size >= 3 && std::memcmp(data, "220", 3) == 0)
            t->newConnection = true;
        else if (size >= 3 && std::memcmp(data, "234", 3) == 0)
            t->tlsAccepted = true;
        return 0;
    }
    // Parses the buffered line, keeps it when it names an entry, and counts it either way. It
    // returns false once more than maxListLines lines were seen, so the 100001st line stops the
    // listing.
    bool addListLine()
    {
        KQRFtpEntry entry;
        if (KQRFtpEntry::parseListLine(QString::fromUtf8(listLine), &entry))
            entries.append(entry);
        listLine.clear();
        return ++listLines <= maxListLines;
    }
    static size_t onListData(char *data, size_t size, size_t count, void *userp)
    {
        auto *t = static_cast<Transfer *>(userp);
        // The byte cap is checked before the chunk is scanned, so a chunk that crosses 16 MiB is
        // refused whole.
        const size_t n = size * count;
        t->listBytes += qint64(n);
        bool tooLong = t->listBytes > maxListBytes;
        // A '\n' ends a line, and a preceding '\r' is left for parseListLine to strip. Any byte
        // beyond 8 KiB in one line stops the transfer.
        for (size_t i = 0; i < n && !tooLong; ++i) {
            if (data[i] == '\n')
                tooLong = !t->addListLine();
            else if (t->listLine.size() < maxListLineBytes)
                t->listLine.append(data[i]);
            else
                tooLong = true;
        }
        // Returning fewer bytes than were given makes curl abort with a write error; localError
        // then replaces curl's text through errorText.
        if (!tooLong)
            return n;
        t->localError = KQRFtpHandler::tr("Die Dateiliste des Servers ist länger, als ein Ordner sein kann "
                                          "(höchstens %1 Einträge, %2 MB).")
                            .arg(maxListLines)
                            .arg(maxListBytes / (1024 * 1024));
        return 0; // curl ends the transfer
    }
    // Feeds the upload from the opened file: 0 at end of file ends the upload, and a read error
    // aborts it.
    static size_t onRead(char *buffer, size_t size, size_t count, void *userp)
    {
        auto *t = static_cast<Transfer *>(userp);
        const qint64 got = t->file->read(buffer, qint64(size * count));
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }
    // Only upload figures are kept. upTotal keeps the file size set in startCommand until curl
    // reports a positive total, and pump reads both values for ftpProgress.
    static int onProgress(void *userp, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *t = static_cast<Transfer *>(userp);
        t->upNow = ulnow;
        if (ultotal > 0)
            t->upTotal = ultotal;
        return 0;
    }
};

// Both timers are single-shot: m_timer carries the timeout curl asks for, and m_kick drives a
// running transfer again (see onKick).
KQRFtpHandler::KQRFtpHandler(QObject *parent) : QObject(parent)
{
    initCurlOnce();
    qRegisterMetaType<KQRFtpEntry>();
    qRegisterMetaType<QList<KQRFtpEntry>>();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &KQRFtpHandler::onTimeout);
    m_kick = new QTimer(this);
    m_kick->setSingleShot(true);
    connect(m_kick, &QTimer::timeout, this, &KQRFtpHandler::onKick);
}

KQRFtpHandler::~KQRFtpHandler()
{
    closeConnection();
}

// Port from the endpoint settings; it falls back to 21 when the value is missing, not a number, or
// outside 1–65535.
int KQRFtpHandler::port()
{
    bool ok = false;
    const int p = Endpoints::url(QStringLiteral("ftp_port"), QStringLiteral("21")).toInt(&ok);
    return ok && p > 0 && p < 65536 ? p : 21;
}

// Creates the multi handle and resets the per-connection state only when no connection is open.
// Either way it queues Connect and then Login, so a call on an open connection queues another
// pair.
void KQRFtpHandler::ftpConnect()
{
    if (!m_multi) {
        CURLM *multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &KQRFtpHandler::socketCallback);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &KQRFtpHandler::timerCallback);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        m_multi = multi;
        m_cwd.clear();
        // Assumed encrypted until finishCommand sees a new connection go without TLS.
        m_encrypted = true;
        m_plainAllowed = plainTextAllowed(QUrl(serverUrl).host());
        m_loginDone = false;
        m_loginFailed = false;
        m_lastFailed = false;
    }
    // Only the host counts: the port is ours, and "host" without a scheme is no address.
    m_host = QUrl(serverUrl).host(QUrl::FullyEncoded);
    enqueue(Cmd::Connect, QString());
    enqueue(Cmd::Login, QString());
}

// The path is recorded even without a connection. The return value is the command id, or -1 when
// no connection exists, in which case ftpError and ftpDone(true) follow through pump.
int KQRFtpHandler::ftpChangeDir(const QString &dir)
{
    changeDirPath = dir;
    if (!m_multi) {
        reportWithoutConnection();
        return -1;
    }
    return enqueue(Cmd::ChangeDir, dir);
}

int KQRFtpHandler::ftpMakeDir(const QString &dir)
{
    makeDirPath = dir;
    if (!m_multi) {
        reportWithoutConnection();
        return -1;
    }
    return enqueue(Cmd::MakeDir, dir);
}

// Lists the current folder, optionally after queuing a connect. The listing is cleared first, so
// ftpListFinished carries only this run's entries; lookupFileName is only stored here.
void KQRFtpHandler::ftpFileExists(const QString &name, bool connectFirst)
{
    dirList.clear();
    lookupFileName = name;
    if (connectFirst)
        ftpConnect();
    if (!m_multi) {
        reportWithoutConnection();
        return;
    }
    enqueue(Cmd::List, QString());
}

// Inputs are checked before anything is queued. An empty path or an unreadable file emits ftpError
// at once and ends the run: it disconnects, or it schedules ftpDone when no connection is open and
// nothing is pending. On success the QFile is kept in uploadFiles under the command id until
// finishCommand or closeConnection deletes it.
bool KQRFtpHandler::ftpUploadFile(const QString &localPath, const QString &remoteName)
{
    QString message;
    if (localPath.isEmpty()) {
        message = tr("Quelldatei ist leer.\nFotoalbum konnte nicht erstellt werden.");
    } else if (remoteName.isEmpty()) {
        message = tr("Ziel-Dateiname ist leer.\nFotoalbum konnte nicht erstellt werden.");
    } else {
        // The probe only tests that the file opens and closes when it leaves scope; the transfer
        // opens its own QFile in startCommand.
        QFile probe(localPath);
        if (!probe.open(QIODevice::ReadOnly))
            message =
                tr("Temporäre HTML-Datei konnte nicht geöffnet werden.\nFotoalbum konnte nicht erstellt "
                   "werden.");
    }
    if (!message.isEmpty()) {
        emit ftpError(message);
        if (m_multi)
            ftpDisconnect();
        else if (m_pendingDones.isEmpty())
            schedulePendingDone(QString());
        return false;
    }
    if (!m_multi) {
        reportWithoutConnection();
        return false;
    }
    const int id = enqueue(Cmd::Put, remoteName, localPath);
    uploadFiles.insert(id, new QFile(localPath));
    return true;
}

// Closing drops every queued command; ftpDone(true) follows through pump.
void KQRFtpHandler::ftpDisconnect()
{
    dirList.clear();
    if (!m_multi)
        return;
    qCDebug(lcFtp) << "disconnect";
    closeConnection();
    schedulePendingDone(QString());
}

// Ids count up from 1 for each handler. The pump is queued, so the command starts no earlier than
// the next turn of the event loop.
int KQRFtpHandler::enqueue(Cmd type, const QString &arg, const QString &localPath)
{
    Command cmd;
    cmd.id = ++m_nextId;
    cmd.type = type;
    cmd.arg = arg;
    cmd.localPath = localPath;
    m_queue.append(cmd);
    schedulePump();
    return cmd.id;
}

// Collapses repeated requests into one queued call; pump clears the flag first, so it can schedule
// itself again.
void KQRFtpHandler::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(this, &KQRFtpHandler::pump, Qt::QueuedConnection);
}

// Only the first message of a run is kept for ftpError, and each call adds one ftpDone(true).
void KQRFtpHandler::schedulePendingDone(const QString &message)
{
    if (!message.isEmpty() && m_pendingError.isEmpty())
        m_pendingError = message;
    m_pendingDones.append(true);
    schedulePump();
}

void KQRFtpHandler::reportWithoutConnection()
{
    // A run that already ended and is about to be reported covers this call.
    if (!m_pendingDones.isEmpty())
        return;
    qCDebug(lcFtp) << "command without connection";
    schedulePendingDone(tr("Keine Verbindung zum FTP-Server."));
}

// Takes one step per call. With a command in flight, it reports new upload progress and finishes
// the command once curl is done. Otherwise it emits a stored error, then one pending ftpDone.
// Otherwise, with a connection, it starts the next command or, when the queue is empty, closes the
// connection and queues ftpDone with the last command's outcome.
void KQRFtpHandler::pump()
{
    m_pumpScheduled = false;
    if (m_emitting > 0)
        return; // a finished report is still being handled; it pumps when it returns

    if (m_current) {
        const bool succeeded = m_current->completed && m_current->result == CURLE_OK;
        if (succeeded && m_current->cmd.type == Cmd::Put)
            m_current->upNow = m_current->upTotal; // curl may end before its last progress call
        // Progress is reported only for uploads, and not after a failure, so a failed upload never
        // ends on a full-size figure.
        if (m_current->upNow != m_current->reportedNow && m_current->cmd.type == Cmd::Put &&
            (!m_current->completed || succeeded)) {
            m_current->reportedNow = m_current->upNow;
            ++m_emitting;
            emit ftpProgress(m_current->upNow, m_current->upTotal);
            --m_emitting;
        }
        // Checked again because a slot connected to ftpProgress may have closed the connection,
        // which resets m_current.
        if (m_current && m_current->completed)
            finishCommand();
        return;
    }

    if (!m_pendingError.isEmpty()) {
        const QString message = m_pendingError;
        m_pendingError.clear();
        ++m_emitting;
        emit ftpError(message);
        --m_emitting;
    }
    if (!m_pendingDones.isEmpty()) {
        // One done is emitted per step, and the rescheduled pump delivers the next, so each
        // ftpDone gets its own turn of the event loop.
        const bool failed = m_pendingDones.takeFirst();
        qCDebug(lcFtp) << "done" << failed;
        ++m_emitting;
        emit ftpDone(failed);
        --m_emitting;
        schedulePump();
        return;
    }

    if (!m_multi)
        return;
    if (m_queue.isEmpty()) {
        // The queue has ended: the connection goes with it.
        closeConnection();
        dirList.clear();
        // The run ends with the last command's outcome, so an empty queue after a failed change of
        // folder reports ftpDone(true).
        m_pendingDones.append(m_lastFailed);
        schedulePump();
        return;
    }
    startCommand(m_queue.takeFirst());
}

QByteArray KQRFtpHandler::baseUrl() const
{
    QString host = m_host;
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return "ftp://" + host.toLatin1() + ':' + QByteArray::number(port()) + '/';
}

// Each segment is percent-encoded, so the root marker "/" becomes %2F and a space becomes %20. The
// trailing slash makes curl treat the URL as a folder.
QByteArray KQRFtpHandler::folderUrl(const QStringList &segments) const
{
    QByteArray url = baseUrl();
    for (const QString &s : segments)
        url += QUrl::toPercentEncoding(s) + '/';
    return url;
}

// Applies dir to the segment list the way a shell cd would: an absolute path restarts at the root
// marker, "." is skipped, and ".." drops the last real segment. For example {a,b} with "../c"
// gives {a,c}, and "/x" gives {"/",x}. A ".." on an empty list, after "/" or after another ".." is
// kept as a segment.
static QStringList resolvePath(QStringList path, const QString &dir)
{
    if (dir.startsWith(QLatin1Char('/')))
        path = QStringList{QStringLiteral("/")}; // encoded as %2F: curl then starts at the server's root
    for (const QString &part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..") && !path.isEmpty() && path.last() != QLatin1String("..") &&
            path.last() != QLatin1String("/")) {
            path.removeLast();
            continue;
        }
        path.append(part);
    }
    return path;
}

// Announces the command, then either completes it without the network (Login, an invalid MKD name,
// an upload file that will not open) or builds an easy handle and adds it to the multi handle.
// Completion then comes back through drainMessages and pump.
void KQRFtpHandler::startCommand(const Command &cmd)
{
    m_current = std::make_unique<Transfer>();
    Transfer *t = m_current.get();
    t->cmd = cmd;
    // Captured before any signal, so a slot that disconnects, and so bumps m_generation, is
    // noticed afterwards.
    const quint64 generation = m_generation;

    ++m_emitting;
    switch (cmd.type) {
    case Cmd::Connect:
        qCDebug(lcFtp) << "start connect" << cmd.id << m_host << port() << cmd.arg;
        if (cmd.arg.isEmpty()) // not again for the try without encryption
            emit ftpConnectStarted(cmd.id);
        break;
    case Cmd::Login:
        qCDebug(lcFtp) << "start login" << cmd.id << userId;
        emit ftpLoginStarted(cmd.id);
        break;
    case Cmd::List:
        qCDebug(lcFtp) << "start list" << cmd.id << currentRemotePath();
        emit ftpListStarted(cmd.id);
        break;
    case Cmd::Put:
        qCDebug(lcFtp) << "start put" << cmd.id << cmd.arg;
        emit ftpPutStarted(cmd.id);
        break;
    case Cmd::ChangeDir:
        qCDebug(lcFtp) << "start cd" << cmd.id << cmd.arg;
        break;
    case Cmd::MakeDir:
        qCDebug(lcFtp) << "start mkdir" << cmd.id << cmd.arg;
        break;
    }
    --m_emitting;
    if (generation != m_generation || !m_current)
        return; // disconnected from a started slot

    // Marks the command done without curl; pump then finishes it like a curl result, with t->easy
    // left null.
    auto completeNow = [this, t](bool failed, const QString &error) {
        t->completed = true;
        t->result = failed ? CURLE_ABORTED_BY_CALLBACK : CURLE_OK;
        t->localError = error;
        schedulePump();
    };

    if (cmd.type == Cmd::Login) {
        // The connect transfer has logged in already; its answer is this command's.
        if (!m_loginDone)
            completeNow(true, tr("Keine Verbindung zum FTP-Server."));
        else
            completeNow(m_loginFailed, m_loginError);
        return;
    }

    QByteArray url;
    switch (cmd.type) {
    case Cmd::Connect:
    case Cmd::Login:
        url = baseUrl();
        break;
    case Cmd::ChangeDir:
        url = folderUrl(resolvePath(m_cwd, cmd.arg));
        break;
    case Cmd::MakeDir:
        if (cmd.arg.isEmpty() || hasControlCharacters(cmd.arg)) {
            completeNow(true, tr("Ungültiger Ordnername."));
            return;
        }
        url = folderUrl(m_cwd);
        break;
    case Cmd::List:
        url = folderUrl(m_cwd);
        break;
    case Cmd::Put:
        // Upload target: the current folder's URL followed by the encoded file name.
        url = folderUrl(m_cwd) + QUrl::toPercentEncoding(cmd.arg);
        t->file = uploadFiles.value(cmd.id);
        if (!t->file || !t->file->open(QIODevice::ReadOnly)) {
            completeNow(true, t->file ? t->file->errorString() : QString());
            return;
        }
        break;
    }

    CURL *easy = curl_easy_init();
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, userId.toUtf8().constData());
    // curl copies string options, so the temporary UTF-8 buffers may end with these statements.
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.toUtf8().constData());
    // Encrypted or not at all, unless the user allowed this server to go without.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(m_plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    const QByteArray caFile = QFile::encodeName(Endpoints::url(QStringLiteral("ftp_ca_file"), QString()));
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseTimeoutSeconds);
    // Together with CURLOPT_LOW_SPEED_TIME, a transfer under 1 byte per second for stallSeconds is
    // aborted.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L); // feeds onDebug; nothing is printed
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discardBody);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);

    switch (cmd.type) {
    case Cmd::Connect:
    case Cmd::Login:
    case Cmd::ChangeDir:
        // With no body, curl logs in and walks to the URL's folder without transferring a file,
        // which is all these commands need; a folder that does not exist makes ChangeDir fail.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    case Cmd::MakeDir:
        // Sent after curl has entered the folder, so the name stays relative to it.
        t->quote = curl_slist_append(nullptr, ("MKD " + cmd.arg.toUtf8()).constData());
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, t->quote);
        break;
    case Cmd::List:
        // Replaces the discardBody callback set above, so the listing reaches onListData.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onListData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, maxListSeconds);
        break;
    case Cmd::Put:
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, t);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(t->file->size()));
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);
        // Set now, so progress can be reported before curl's first progress call.
        t->upTotal = t->file->size();
        break;
    }
    // From here on, curl drives the transfer through socketCallback and timerCallback.
    curl_multi_add_handle(static_cast<CURLM *>(m_multi), easy);
}

// Takes the transfer out of m_current and frees its curl handle. It then cleans up the upload
// file, may ask for plain-text consent and queue the connect again, and decides whether the run
// failed. Last, it emits the command's finished signals and schedules the next pump.
void KQRFtpHandler::finishCommand()
{
    std::unique_ptr<Transfer> t = std::move(m_current);
    const Command cmd = t->cmd;
    const bool failed = t->result != CURLE_OK;
    // A refused TLS demand gets its own explanation; any other failure uses errorText.
    const QString clientError = !failed ? QString()
                                : t->result == CURLE_USE_SSL_FAILED
                                    ? tr("Der Server bietet keine verschlüsselte Verbindung an; ohne Ihre "
                                         "Zustimmung wird das Passwort "
                                         "nicht unverschlüsselt gesendet.")
                                    : t->errorText();
    QStringList listedPath;
    if (t->easy) {
        curl_multi_remove_handle(static_cast<CURLM *>(m_multi), t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    qCDebug(lcFtp) << "end" << int(cmd.type) << cmd.id << (failed ? clientError : QStringLiteral("ok"));

    if (cmd.type == Cmd::Put) {
        // Page files written for the upload are temporary: gone after their transfer was tried.
        if (QFile *file = uploadFiles.take(cmd.id)) {
            const QString path = file->fileName();
            file->close();
            delete file;
            const QString name = QFileInfo(path).fileName();
            // Only names ending in "html" or "htm" are deleted; other uploaded files stay on disk.
            if (QFileInfo::exists(path) &&
                (name.endsWith(QLatin1String("html")) || name.endsWith(QLatin1String("htm"))))
                QFile::remove(path);
        }
    }

    if (t->newConnection && !t->tlsAccepted && !failed)
        m_encrypted = false; // a new connection went without TLS (only ever with consent)

    const bool tlsRefused = cmd.type == Cmd::Connect && t->result == CURLE_USE_SSL_FAILED;
    if (tlsRefused && !m_plainAllowed) {
        const quint64 generation = m_generation;
        ++m_emitting; // the question runs events: nothing may move on meanwhile
        const bool allowed = askPlainConsent();
        --m_emitting;
        if (generation != m_generation)
            return; // disconnected while the question was open
        if (allowed) {
            m_plainAllowed = true;
            // The repeat carries the arg "plain", so startCommand does not emit ftpConnectStarted
            // a second time; the Login queued behind it stays in place.
            Command again = cmd;
            again.arg = QStringLiteral("plain");
            m_queue.prepend(again);
            schedulePump();
            return;
        }
    }

    // The connect transfer logs in as well: a refused login is the login command's failure.
    const bool connectFailed = cmd.type == Cmd::Connect && failed && (!t->greeted || tlsRefused);
    // A failed command clears the queue; the run then ends through pump's empty-queue branch,
    // unless a disconnect below ends it first.
    m_lastFailed = cmd.type == Cmd::Connect ? connectFailed : failed;
    if (m_lastFailed)
        m_queue.clear(); // commands queued from the reports below still run

    const QString server = serverUrl;
    // clientError is appended to each message, which ends in "FTP-Fehler:\n".
    auto fail = [&](const QString &message) { emit ftpError(message + clientError); };

    ++m_emitting;
    switch (cmd.type) {
    case Cmd::Connect:
        if (connectFailed) {
            fail(tr("Verbinden mit dem FTP server:\n %1\nfehlgeschlagen.\nFTP-Fehler:\n").arg(server));
            emit ftpConnectFinished(true);
            // The disconnect ends the run, so the queued Login never starts.
            ftpDisconnect();
        } else {
            m_loginDone = true;
            m_loginFailed = failed;
            m_loginError = clientError;
            emit ftpConnectFinished(false);
        }
        break;
    case Cmd::Login:
        if (failed) {
            fail(tr("Login bei dem FTP server:\n %1\nfehlgeschlagen.\nFTP-Fehler:\n").arg(server));
            emit ftpLoginFinished(true);
            ftpDisconnect();
        } else {
            emit ftpLoginFinished(false);
        }
        break;
    case Cmd::List:
        if (failed) {
            fail(tr("Zugriff auf die Dateiliste des Servers:\n %1\nfehlgeschlagen.\nFTP-Fehler:\n")
                     .arg(server));
            emit ftpListFinished(true, dirList);
            ftpDisconnect();
        } else {
            if (!t->listLine.isEmpty())
                t->addListLine(); // a last line without its line break
            dirList.append(t->entries);
            emit ftpListFinished(false, dirList);
        }
        break;
    case Cmd::ChangeDir:
        // A failed change of folder emits no error and does not disconnect, but the queue was
        // already cleared, so the run ends with ftpDone(true) unless a slot queues more.
        if (!failed) {
            m_cwd = resolvePath(m_cwd, cmd.arg);
            changeDirPath.clear();
        }
        emit ftpChangeDirFinished(failed);
        break;
    case Cmd::MakeDir:
        if (failed) {
            fail(
                tr("Ordner %1 konnte auf dem Server nicht angelegt werden.\nFTP-Fehler:\n").arg(makeDirPath));
            emit ftpMakeDirFinished(true);
            ftpDisconnect();
        } else {
            makeDirPath.clear();
            emit ftpMakeDirFinished(false);
        }
        break;
    case Cmd::Put:
        // An upload failure does not disconnect either; with the queue cleared, the run ends
        // through pump.
        if (failed) {
            fail(tr("Hochladen der Datei fehlgeschlagen.\nFTP-Fehler:\n"));
            emit ftpPutFinished(true);
        } else {
            emit ftpPutFinished(false);
        }
        break;
    }
    --m_emitting;
    schedulePump();
}

QString KQRFtpHandler::plainHostsSettingsKey()
{
    return QStringLiteral("PhotoAlbumUploadDialog/UnencryptedHosts");
}

// Case-insensitive match against the hosts stored by askPlainConsent; an empty host never matches.
bool KQRFtpHandler::plainTextAllowed(const QString &host)
{
    return !host.isEmpty() &&
           QSettings().value(plainHostsSettingsKey()).toStringList().contains(host, Qt::CaseInsensitive);
}

// Answer 0 allows plain text once, answer 1 also stores the host in the settings, and 2, the
// default, refuses.
bool KQRFtpHandler::askPlainConsent()
{
    const QString host = QUrl(serverUrl).host();
    const int answer = Prompter::instance()->choose(
        Prompter::Warning, qobject_cast<QWidget *>(parent()), tr("Unverschlüsselte Verbindung"),
        tr("Der FTP-Server %1 bietet keine verschlüsselte Verbindung an.").arg(host),
        tr("Wenn Sie fortfahren, werden Ihr Passwort und alle Dateien unverschlüsselt übertragen: Wer die "
           "Verbindung mitlesen kann (im selben Netz, beim Anbieter oder unterwegs), kann Ihr Passwort lesen "
           "und damit Ihre Seiten auf dem Server ändern.\n\nTrotzdem unverschlüsselt hochladen?"),
        {tr("Unverschlüsselt hochladen"), tr("Für diesen Server immer erlauben"), tr("Abbrechen")}, 2);
    if (answer == 1 && !host.isEmpty()) {
        QSettings settings;
        QStringList hosts = settings.value(plainHostsSettingsKey()).toStringList();
        if (!hosts.contains(host, Qt::CaseInsensitive))
            hosts << host;
        settings.setValue(plainHostsSettingsKey(), hosts);
    }
    return answer == 0 || answer == 1;
}

// Bumping m_generation tells code waiting in a signal or a dialog that this connection is gone.
// Upload QFiles still pending are deleted without removing their files. Notifiers are disabled and
// deleted later, because this may run inside one of their activations.
void KQRFtpHandler::closeConnection()
{
    ++m_generation;
    m_queue.clear();
    if (m_current) {
        // The easy handle has to leave the multi handle before either is cleaned up.
        if (m_current->easy && m_multi) {
            curl_multi_remove_handle(static_cast<CURLM *>(m_multi), m_current->easy);
            curl_easy_cleanup(m_current->easy);
        }
        m_current.reset();
    }
    for (QFile *file : qAsConst(uploadFiles))
        delete file;
    uploadFiles.clear();
    if (m_multi) {
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
        m_multi = nullptr;
    }
    m_timer->stop();
    m_kick->stop();
    for (QSocketNotifier *n : qAsConst(m_readers)) {
        n->setEnabled(false);
        n->deleteLater();
    }
    for (QSocketNotifier *n : qAsConst(m_writers)) {
        n->setEnabled(false);
        n->deleteLater();
    }
    m_readers.clear();
    m_writers.clear();
}

// Passes the socket event to curl, then collects finished transfers.
void KQRFtpHandler::onSocketActivated(int fd, int what)
{
    if (!m_multi)
        return;
    int running = 0;
    curl_multi_socket_action(static_cast<CURLM *>(m_multi), fd, what, &running);
    drainMessages();
}

void KQRFtpHandler::onTimeout()
{
    if (!m_multi)
        return;
    int running = 0;
    curl_multi_socket_action(static_cast<CURLM *>(m_multi), CURL_SOCKET_TIMEOUT, 0, &running);
    drainMessages();
}

// Records curl's result for the transfer in flight and drops messages for any other handle. It
// schedules pump when there is something to report. While the transfer runs, the kick timer waits
// 250 ms when sockets are watched and 5 ms when none are.
void KQRFtpHandler::drainMessages()
{
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(static_cast<CURLM *>(m_multi), &left)) {
        if (msg->msg == CURLMSG_DONE && m_current && msg->easy_handle == m_current->easy) {
            m_current->completed = true;
            m_current->result = msg->data.result;
        }
    }
    if (m_current && (m_current->completed || m_current->upNow != m_current->reportedNow))
        schedulePump();
    if (m_current && m_current->easy && !m_current->completed)
        m_kick->start(isWatchingSockets() ? 250 : 5);
    else
        m_kick->stop();
}

bool KQRFtpHandler::isWatchingSockets() const
{
    for (const QSocketNotifier *n : m_readers)
        if (n->isEnabled())
            return true;
    for (const QSocketNotifier *n : m_writers)
        if (n->isEnabled())
            return true;
    return false;
}

void KQRFtpHandler::onKick()
{
    // libcurl 7.88 can leave an FTP transfer waiting for its data connection while it
    // watches no socket at all (the passive reply came in the same read as the request
    // ended); only its connect timeout would wake it. Driving all transfers now and then
    // while one runs keeps such a transfer moving.
    if (!m_multi || !m_current || !m_current->easy || m_current->completed)
        return;
    int running = 0;
    curl_multi_socket_all(static_cast<CURLM *>(m_multi), &running);
    drainMessages();
}

// curl's socket callback keeps one read and one write notifier per socket, created when first
// needed and only toggled after that; CURL_POLL_REMOVE drops both. For example, CURL_POLL_INOUT
// enables both, and a later CURL_POLL_IN disables the writer.
int KQRFtpHandler::socketCallback(void *, int fd, int what, void *userp, void *)
{
    auto *self = static_cast<KQRFtpHandler *>(userp);
    auto drop = [](QHash<int, QSocketNotifier *> &map, int s) {
        if (QSocketNotifier *n = map.take(s)) {
            n->setEnabled(false);
            n->deleteLater(); // we may be inside its own activation
        }
    };
    if (what == CURL_POLL_REMOVE) {
        drop(self->m_readers, fd);
        drop(self->m_writers, fd);
        return 0;
    }
    auto ensure = [self, fd](QHash<int, QSocketNotifier *> &map, QSocketNotifier::Type type, int event,
                             bool wanted) {
        QSocketNotifier *n = map.value(fd);
        if (!n && wanted) {
            n = new QSocketNotifier(fd, type, self);
            QObject::connect(n, &QSocketNotifier::activated, self,
                             [self, fd, event] { self->onSocketActivated(fd, event); });
            map.insert(fd, n);
        }
        if (n)
            n->setEnabled(wanted);
    };
    ensure(self->m_readers, QSocketNotifier::Read, CURL_CSELECT_IN, what & CURL_POLL_IN);
    ensure(self->m_writers, QSocketNotifier::Write, CURL_CSELECT_OUT, what & CURL_POLL_OUT);
    return 0;
}

// A timeout of -1 means curl wants none. Other values restart the single-shot timer, capped at one
// day so the int conversion cannot overflow, and 0 fires on the next turn of the event loop.
int KQRFtpHandler::timerCallback(void *, long timeoutMs, void *userp)
{
    auto *self = static_cast<KQRFtpHandler *>(userp);
    if (timeoutMs < 0)
        self->m_timer->stop();
    else
        self->m_timer->start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}
