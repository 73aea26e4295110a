/*
 * Checks a server for a newer release and shows this dialog when one exists. check4NewVersion
 * fetches versions.txt through one shared QNetworkAccessManager. Its finished signal reaches
 * onNetworkReplyVersionFile, which lets handleReply find the line for this platform and compare
 * that version with the installed one. handleReply then shows a message, stays quiet, or calls
 * showUpdate; afterwards the reply is freed and checkFinished is emitted. Silent mode suppresses
 * the messages and honours the don't-show-again setting, which chbxDoNotShowAgainStateChanged
 * keeps in QSettings together with the version seen.
 */
#include "sync/update/kqrupdatedialog.h"

#include "sync/update/platformversion.h"

#include "sync/boundedreply.h"
#include "sync/cloud/qdropbox.h"

#include "platform/endpoints.h"
#include "platform/opener.h"
#include "platform/prompter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

const QString KQRUpdateDialog::showDialogSettingsKey = QStringLiteral("updateCheck/showDialog");
const QString KQRUpdateDialog::lastCheckedVersionSettingsKey =
    QStringLiteral("updateCheck/lastCheckedVersion");

namespace
{
// Translation context for every message text here, matching the QT_TRANSLATE_NOOP entries.
const char *const ctx = "QDialog";

QString title()
{
    return QStringLiteral("Quelmar Update Manager");
}

// Year, month and day of "<platform> yyyy-M-d"; false when it does not read.
bool parseVersion(const QString &v, int *year, int *month, int *day)
{
    // The year is the four characters before the first dash, so fewer than four characters there
    // fails. The month runs to the next dash and the day to the end, and each must read wholly as
    // a number, so any trailing text after the day fails.
    const int dash = v.indexOf(QLatin1Char('-'));
    if (dash < 4)
        return false;
    bool ok = false;
    *year = v.mid(dash - 4, 4).toInt(&ok);
    if (!ok)
        return false;
    const QString rest = v.mid(dash + 1);
    const int dash2 = rest.indexOf(QLatin1Char('-'));
    if (dash2 < 0)
        return false;
    *month = rest.left(dash2).toInt(&ok);
    if (!ok)
        return false;
    *day = rest.mid(dash2 + 1).toInt(&ok);
    return ok;
}
} // namespace

KQRUpdateDialog::KQRUpdateDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    ui.setupUi(this);
    // Never narrower than its header and buttons need.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    connect(ui.chbxDoNotShowAgain, &QCheckBox::stateChanged, this,
            &KQRUpdateDialog::chbxDoNotShowAgainStateChanged);
}

QString KQRUpdateDialog::serverUrl()
{
    // Encrypted, so nobody on the way can point the user at a false update page; plain
    // http only to a test server on this machine.
    QUrl url(Endpoints::url(QStringLiteral("update"), QStringLiteral("https://www.quelmar.de")));
    if (!QDropbox::isAllowed(url))
        url.setScheme(QStringLiteral("https"));
    // Stripping the trailing slash gives exactly one slash when /versions.txt or /update.php is
    // appended.
    return url.toString(QUrl::StripTrailingSlash);
}

void KQRUpdateDialog::setSilent(bool s)
{
    silent = s;
    // The don't-show-again box is visible only for silent checks.
    ui.chbxDoNotShowAgain->setVisible(s);
}

void KQRUpdateDialog::setUpdateText(const QString &text)
{
    ui.teUpdateText->setText(text);
}

void KQRUpdateDialog::cleanup(QNetworkReply *reply)
{
    if (reply)
        reply->deleteLater();
}

void KQRUpdateDialog::check4NewVersion(bool s)
{
    silent = s;
    // A silent check leaves the box's visibility as it is; a non-silent one hides it.
    if (!s)
        ui.chbxDoNotShowAgain->setVisible(false);
    // Made once; the single finished connection also handles the reply of every later check.
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        connect(manager, &QNetworkAccessManager::finished, this, &KQRUpdateDialog::onNetworkReplyVersionFile);
    }
    QNetworkRequest request(QUrl(serverUrl() + QStringLiteral("/versions.txt")));
    // AlwaysNetwork skips the cache, so a new version list is seen at once.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(maxCheckMilliseconds);
    QNetworkReply *reply = manager->get(request);
    // The reply is read as it comes and never kept beyond what a version list can be: a
    // server that sends without end costs a few kilobytes, not the user's memory.
    BoundedReply::watch(reply, maxVersionFileBytes);
    // A trickle never ends the transfer timeout's wait; the whole check has one limit too.
    QTimer::singleShot(maxCheckMilliseconds, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

int KQRUpdateDialog::compareVersions(const QString &first, const QString &second)
{
    // Result codes: -2 or -3 when the first or second text is empty; -4 or -5 when it lacks the
    // platform prefix or its date does not parse; otherwise 1, 0 or -1 as first is newer than,
    // equal to or older than second.
    if (first.isEmpty())
        return -2;
    if (second.isEmpty())
        return -3;
    const QString a = first.simplified();
    const QString b = second.simplified();
    const QString prefix = PlatformVersion::platformName();
    if (!a.startsWith(prefix))
        return -4;
    if (!b.startsWith(prefix))
        return -5;
    // Identical texts count as equal before any parsing.
    if (a == b)
        return 0;
    int ya, ma, da, yb, mb, db;
    if (!parseVersion(a, &ya, &ma, &da))
        return -4;
    if (!parseVersion(b, &yb, &mb, &db))
        return -5;
    // Fields are compared as numbers, so month 10 is later than month 9, although it would sort
    // first as text.
    if (ya != yb)
        return ya > yb ? 1 : -1;
    if (ma != mb)
        return ma > mb ? 1 : -1;
    if (da != db)
        return da > db ? 1 : -1;
    return 0;
}

void KQRUpdateDialog::onNetworkReplyVersionFile(QNetworkReply *reply)
{
    // The following steps run after every outcome of handleReply, so checkFinished is emitted on
    // errors too.
    handleReply(reply);
    cleanup(reply);
    emit checkFinished();
}

void KQRUpdateDialog::handleReply(QNetworkReply *reply)
{
    auto tell = [this](Prompter::Kind kind, const char *text) {
        if (!silent)
            Prompter::instance()->message(kind, this, title(), QCoreApplication::translate(ctx, text));
    };
    const char *const readError = QT_TRANSLATE_NOOP(
        "QDialog", "Fehler beim Lesen der Versionsdatei!\nBitte wenden Sie sich an den Support.");
    QByteArray body = BoundedReply::finish(reply);
    const bool tooLong = BoundedReply::tooLong(reply);
    // A reply cut at the size bound is read from what arrived instead of being reported as
    // unreachable.
    if (reply->error() != QNetworkReply::NoError && !tooLong) {
        tell(Prompter::Critical,
             QT_TRANSLATE_NOOP("QDialog", "Der Update-Server ist nicht erreichbar.\nBitte beachten "
                                          "Sie, dass für die Prüfung auf Updates eine "
                                          "Internetverbindung erforderlich ist.\n"));
        return;
    }
    // Any status other than 200, including a redirect, counts as unreachable.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        tell(Prompter::Critical,
             QT_TRANSLATE_NOOP("QDialog",
                               "Der Update-Server ist nicht erreichbar.\nBitte versuchen sie es später "
                               "erneut."));
        return;
    }
    QString version;
    bool first = true;
    if (tooLong)
        body.truncate(body.lastIndexOf('\n') + 1); // a line cut at the bound is no line
    for (const QByteArray &bytes : body.split('\n')) {
        const QString line = QString::fromLatin1(bytes);
        // A first line containing xml means the body is not a version list.
        if (first && line.contains(QLatin1String("xml"))) {
            tell(Prompter::Warning, readError);
            return;
        }
        first = false;
        const int colon = line.indexOf(QLatin1Char(':'));
        // Only a line whose text before the first colon equals the version key counts; the first
        // such line wins, and the rest of it, trimmed, is the version.
        if (colon < 0 || line.left(colon) != PlatformVersion::versionKey())
            continue;
        version = line.mid(colon + 1).simplified();
        break;
    }
    if (version.isEmpty()) {
        if (!silent)
            Prompter::warning(
                this, title(),
                QCoreApplication::translate(ctx, "Fehler beim Lesen der Versionsdatei!\nEs wurde kein "
                                                 "Versionseintrag für %1 gefunden.\nBitte wenden Sie "
                                                 "sich an den Support.")
                    .arg(PlatformVersion::platformName()));
        return;
    }
    available = version;
    const int cmp = compareVersions(available, PlatformVersion::installedVersion());
    // Negative results are errors. -1, an offered version older than the installed one, is shown
    // as code 100; the others are shown as their own value.
    if (cmp <= -1) {
        if (!silent)
            Prompter::warning(this, title(),
                              QCoreApplication::translate(ctx, "Fehler bei der Versionsprüfung!\nFehlercode: "
                                                               "%1\nBitte wenden Sie sich an den Support.")
                                  .arg(cmp == -1 ? 100 : cmp));
        return;
    }
    if (cmp == 0) {
        tell(Prompter::Information, QT_TRANSLATE_NOOP("QDialog", "Ihr Werkolog ist auf dem neuesten Stand."));
        return;
    }
    if (silent) {
        QSettings settings;
        // An unset value reads as 1, so the dialog keeps showing until the user opts out.
        if (settings.value(showDialogSettingsKey, 1).toInt() == 0) {
            const QString last =
                settings.value(lastCheckedVersionSettingsKey, PlatformVersion::installedVersion()).toString();
            // With the opt-out set, only a version newer than the one recorded at opting out is
            // shown; a missing record falls back to the installed version.
            if (compareVersions(available, last) != 1)
                return;
            // If the box was checked, unchecking it runs chbxDoNotShowAgainStateChanged, which
            // turns showing back on and drops the recorded version.
            ui.chbxDoNotShowAgain->setChecked(false);
        }
    }
    showUpdate();
}

void KQRUpdateDialog::showUpdate()
{
    const QString installed = PlatformVersion::installedVersion();
    // Only the text after the last space of each version is shown, and nothing is shown when
    // either version has no space.
    const int i = installed.lastIndexOf(QLatin1Char(' '));
    const int a = available.lastIndexOf(QLatin1Char(' '));
    if (i < 0 || a < 0)
        return;
    setUpdateText(tr("Werkolog %1\nInstalliert: %2\nVerfügbar: %3")
                      .arg(PlatformVersion::platformName(), installed.mid(i + 1), available.mid(a + 1)));
    exec();
}

void KQRUpdateDialog::chbxDoNotShowAgainStateChanged(int state)
{
    QSettings settings;
    if (state == Qt::Checked) {
        settings.setValue(showDialogSettingsKey, 0);
        // Records the offered version so that later silent checks stay quiet until a newer one
        // appears.
        settings.setValue(lastCheckedVersionSettingsKey, available);
    } else {
        settings.setValue(showDialogSettingsKey, 1);
        settings.remove(lastCheckedVersionSettingsKey);
    }
}

void KQRUpdateDialog::on_pbUpdate_clicked()
{
    Opener::open(QUrl(serverUrl() + QStringLiteral("/update.php")));
    // Closes with accept once Opener::open has been called with the update page.
    accept();
}

void KQRUpdateDialog::on_pbClose_clicked()
{
    reject();
}
