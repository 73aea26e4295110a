// Finding the local Dropbox folder and authorizing the program with the service.
#include "sync/kqrdropboxsync.h"

#include "sync/cloud/kqrdropboxauthorization.h"
#include "sync/cloud/qdropbox.h"
#include "sync/kqrsynchost.h"
#include "sync/syncfileops.h"
#include "sync/syncwaitbox.h"

#include "platform/busycursor.h"
#include "platform/childenvironment.h"
#include "platform/endpoints.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <cstring>

// The exchange folder is this path relative to the Dropbox root folder; nativeSub and
// exchangeFolderOf turn it into native separators for messages and existence checks.
const QString KQRDropboxSync::exchangeSubfolder = QStringLiteral("Apps/Quelmar");
// These keys are read from the system-wide settings only when the matching environment value is
// empty (see deploymentValue).
const char *const KQRDropboxSync::cloudKeySettingsKey = "cloud/key";
const char *const KQRDropboxSync::cloudSecretSettingsKey = "cloud/secret";

namespace
{
// Each accepted input character is replaced by its index in this string, a six-bit value;
// characters not found here are skipped by base64Decode.
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Upper limit on decoded characters; the buffer in getDropboxPath has one extra byte for the
// terminating zero.
constexpr int maxDecoded = 4096;

// Deployment values: system-wide settings, overridden from the environment.
QString deploymentValue(const char *settingsKey, const char *envName)
{
    // A non-empty environment value wins; an empty or unset one falls through to the system
    // settings, which give an empty string when the key is absent.
    const QByteArray env = ChildEnvironment::secret(envName);
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    return QSettings(QSettings::SystemScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .value(QLatin1String(settingsKey))
        .toString();
}
} // namespace

KQRDropboxSync::KQRDropboxSync(KQRSyncHost *h, QObject *parent) : QObject(parent), host(h)
{
}

QWidget *KQRDropboxSync::parentWidget() const
{
    // Without a host, dialogs are shown with no parent.
    return host ? host->messageParent() : nullptr;
}

QString KQRDropboxSync::nativeSub() const
{
    return QDir::toNativeSeparators(exchangeSubfolder);
}

QString KQRDropboxSync::exchangeFolderOf(const QString &dropboxFolder)
{
    return QDir::toNativeSeparators(dropboxFolder + QLatin1Char('/') + exchangeSubfolder);
}

// Fails only when there is no home directory; whether the file exists is not checked here, and
// getDropboxPath reports a missing or unreadable file as 2.
bool KQRDropboxSync::getDropboxHostDBPath(QString &path)
{
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return false;
    path = home + QStringLiteral("/.dropbox/host.db");
    return true;
}

int KQRDropboxSync::decodeBlock(const unsigned char *in, char *out, int maxLength)
{
    char block[4];
    // Packs four six-bit values into three bytes, e.g. 19,22,5,46 gives 19*4+22/16 = 77,
    // (22*16+5/4)%256 = 97 and (5*64+46)%256 = 110.
    block[0] = char((in[0] * 4 + in[1] / 16) % 256);
    block[1] = char((in[1] * 16 + in[2] / 4) % 256);
    block[2] = char((in[2] * 64 + in[3]) % 256);
    // strncat treats the block as a string, so a decoded zero byte ends it early and the bytes
    // after it are dropped.
    block[3] = 0;
    // Appends to what out already holds; room is the space left up to maxLength, and nothing is
    // added once that is used. strncat writes up to room characters plus a zero, so out needs
    // maxLength + 1 bytes.
    const int used = int(std::strlen(out));
    const int room = maxLength - used;
    if (room > 0)
        std::strncat(out, block, size_t(room));
    return 0;
}

int KQRDropboxSync::base64Decode(const char *in, char *out, int maxLength)
{
    // out starts empty because decodeBlock only appends to it.
    out[0] = 0;
    unsigned char block[4] = {0, 0, 0, 0};
    int filled = 0;
    for (const char *p = in; *p; ++p) {
        // Padding ends decoding: the partly filled block is decoded with its unfilled slots still
        // zero, and everything after the first '=' is ignored.
        if (*p == '=') {
            decodeBlock(block, out, maxLength);
            return 0;
        }
        const char *hit = std::strchr(alphabet, *p);
        if (!hit)
            continue;
        block[filled++] = static_cast<unsigned char>(hit - alphabet);
        // Every fourth accepted character completes a block. The block is then zeroed so that a
        // later partial block before '=' starts from zeros.
        if (filled == 4) {
            decodeBlock(block, out, maxLength);
            std::memset(block, 0, sizeof block);
            filled = 0;
        }
    }
    // One to three leftover characters without padding are never decoded.
    return 0;
}

int KQRDropboxSync::getDropboxPath(QString &path)
{
    QString dbPath;
    if (!getDropboxHostDBPath(dbPath))
        return 1;
    QFile file(dbPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 2;
    // The first line is skipped and only the second is decoded as the folder path, read up to 64
    // KiB.
    file.readLine();
    const QByteArray line = file.readLine(64 * 1024);
    char decoded[maxDecoded + 1];
    base64Decode(line.constData(), decoded, maxDecoded);
    // Decoded bytes become a path in the local file-name encoding. An empty result or a path that
    // is not an existing directory returns 2, the same code as an unreadable file.
    const QString folder = QFile::decodeName(QByteArray(decoded));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 2;
    path = folder;
    return 0;
}

int KQRDropboxSync::getDropboxFolder(QString &folder)
{
    // Lookup order: the path from the host file, then a folder picked earlier in this object, then
    // asking the user.
    if (getDropboxPath(folder) == 0)
        return 0;
    // An earlier pick is reused only while it still exists as a directory, so the user is not
    // asked again each time.
    if (!m_chosenFolder.isEmpty() && QFileInfo(m_chosenFolder).isDir()) {
        folder = m_chosenFolder;
        return 0;
    }
    const QString button = tr("Dropbox-Ordner wählen");
    const QString text =
        tr("Es wurde kein Dropbox-Ordner auf Ihrem System gefunden!") + QLatin1Char('\n') +
        tr("Um über Dropbox synchronisieren zu können, müssen Sie sich auf") + QLatin1Char(' ') +
        QStringLiteral("www.dropbox.com") + QLatin1Char(' ') +
        tr("registrieren und die Dropbox-Software installieren.") + QLatin1Char('\n') +
        tr("Falls dies bereits geschehen ist und Sie über die Dropbox-Software einen Dropbox-Ordner "
           "festgelegt haben, klicken Sie auf") +
        QStringLiteral(" \"") + button + QStringLiteral("\"") + tr(" und wählen Sie diesen Ordner aus.");
    const QString info =
        tr("Bei Auswahl des Dropbox-Ordners müssen Sie den Dropbox-Hauptordner auswählen.\nDie "
           "Auswahl eines Dropbox-Unterordners führt dazu, dass keine Synchronisation "
           "stattfindet.");
    // The first button (index 0) opens the directory picker; any other answer ends in failure.
    const int answer = Prompter::instance()->choose(Prompter::Warning, parentWidget(), tr("Dropbox Fehler"),
                                                    text, info, {button, tr("Abbrechen")}, 0);
    if (answer == 0) {
        const QString chosen = KQRFileDialogHelper::getExistingDirectory(
            parentWidget(), tr("Dropbox-Hauptordner wählen"), QFileDialog::ShowDirsOnly,
            KQRFileDialogHelper::FD_NONE);
        // An empty result from a cancelled dialog falls through to failure. A non-empty pick is
        // not checked further and is remembered for later calls.
        if (!chosen.isEmpty()) {
            folder = chosen;
            m_chosenFolder = chosen;
            return 0;
        }
    }
    // Without a folder no listed document can sync, so the user is offered to switch
    // synchronisation off for all of them.
    if (syncList.countSyncFiles() > 0)
        clearSyncFilelist(true);
    return 1;
}

QString KQRDropboxSync::knownDropboxFolder() const
{
    QString folder;
    if (getDropboxPath(folder) == 0)
        return folder;
    // Unlike getDropboxFolder this never prompts; it returns an empty string when neither source
    // gives a directory.
    return QFileInfo(m_chosenFolder).isDir() ? m_chosenFolder : QString();
}

bool KQRDropboxSync::authorizeDropbox(const QDir &exchangeFolder)
{
    // Events run while it waits; a second start meanwhile is turned away.
    static bool running = false;
    // The flag is static, so it covers every instance.
    if (running)
        return false;
    running = true;
    // Its destructor clears the flag on every return path below.
    struct Done {
        ~Done() { running = false; }
    } done;
    // Both values are required; for each, the environment overrides the system settings.
    const QString key = deploymentValue(cloudKeySettingsKey, "WERKOLOG_CLOUD_KEY");
    const QString secret = deploymentValue(cloudSecretSettingsKey, "WERKOLOG_CLOUD_SECRET");
    if (key.isEmpty() || secret.isEmpty()) {
        // Nothing is sent; the folder made or chosen by hand serves just as well.
        Prompter::critical(
            parentWidget(), tr("Dropbox Autorisierungsfehler"),
            tr("Die Dropbox-Autorisierung ist in dieser Installation nicht eingerichtet: Der "
               "Anwendungsschlüssel und das Anwendungsgeheimnis für Dropbox fehlen.\n\n"
               "Sie können den Austausch-Ordner\n%1\nselbst in Ihrem Dropbox-Ordner anlegen oder einen "
               "Dropbox-Ordner wählen, der ihn bereits enthält, und die Synchronisation dann erneut "
               "einschalten.")
                .arg(QDir::toNativeSeparators(exchangeFolder.absolutePath())));
        return false;
    }
    // The client and the authorization flow live only for the length of this call.
    QDropbox client(key, secret, QDropbox::Plaintext, QDropbox::apiHost(), parentWidget());
    KQRDropboxAuthorization flow;
    const int result = flow.connectDropbox(&client, QDropbox::Plaintext, parentWidget());
    switch (result) {
    case 0: {
        {
            KQROverrideCursor busy;
            SyncWaitBox box(parentWidget(), tr("Warten auf den Dropbox-Ordner ..."));
            // Authorization does not create the local folder at once, so the code polls every 3000
            // ms, at most 7 times (about 21 seconds), and stops early when the box is cancelled.
            for (int attempt = 0; attempt < 7 && !box.wasCanceled(); ++attempt) {
                SyncFileOps::wait(3000);
                if (QFileInfo(exchangeFolder.absolutePath()).isDir())
                    return true;
            }
            // A cancel returns without a message. A timeout leaves this scope, which removes the
            // busy cursor and the wait box before the warning is shown.
            if (box.wasCanceled())
                return false;
        }
        Prompter::warning(
            parentWidget(), tr("Dropbox Autorisierung"),
            tr("Die Synchronisation kann für dieses Dokument nicht eingeschaltet werden,\nda der "
               "Dropbox-Unterordner für den Austausch der Quelmar-Dateien noch nicht\nin Ihrem "
               "Dropbox Ordner existiert.\n\nWiederholen Sie den Vorgang, sobald die "
               "Dropbox-Software Ihren Dropbox-Ordner aktualisiert hat."));
        return false;
    }
    // Results 2 and 4 show the client's error code and error text.
    case 2:
    case 4:
        Prompter::critical(parentWidget(), tr("Dropbox Autorisierungsfehler"),
                           tr("Die Dropbox-Autorisierung der Quelmar-Software wurde mit folgendem Fehler "
                              "abgebrochen: \n\nFehler: %1 - %2")
                               .arg(int(client.error()))
                               .arg(client.errorString()));
        return false;
    case 3:
        Prompter::critical(parentWidget(), tr("Dropbox Autorisierungsfehler"),
                           tr("Die Dropbox-Autorisierung der Quelmar-Software wurde nicht durchgeführt.\nDer "
                              "Vorgang wird abgebrochen."));
        return false;
    // Any other result fails without a message.
    default:
        return false;
    }
}

void KQRDropboxSync::clearSyncFilelist(bool ask)
{
    if (ask) {
        QString text = tr("Für folgende Dokumente ist die Synchronisation über Dropbox eingeschaltet:\n");
        // Lists every document currently on the sync list so the user sees what would be switched
        // off.
        for (const QString &p : syncList.getSyncFilePathList())
            text += QDir::toNativeSeparators(p) + QLatin1Char('\n');
        text += QStringLiteral("\n\n") +
                tr("Synchronisation über Dropbox für diese Dokumente jetzt ausschalten?");
        const int answer = Prompter::instance()->choose(
            Prompter::Warning, parentWidget(), tr("Dropbox Synchronisation"), text, QString(),
            {tr("Synchronisation ausschalten"), tr("Abbrechen")}, 1);
        // Only the first button switches synchronisation off; any other answer leaves the list as
        // it is.
        if (answer != 0)
            return;
    }
    // With ask false the list is cleared at once.
    syncList.clearSyncFilelist();
}
