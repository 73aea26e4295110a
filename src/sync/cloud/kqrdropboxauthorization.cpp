/*
 * Drives the one-time authorization: it fetches a request token while a busy cursor shows, opens
 * the authorization page in the browser, waits for the user to confirm, then fetches the access
 * token. Each stage's QDropbox error is turned into the result codes the header lists. Both token
 * requests block until their replies arrive.
 */
#include "sync/cloud/kqrdropboxauthorization.h"

#include "platform/busycursor.h"
#include "platform/opener.h"
#include "platform/prompter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCloud, "werkolog.sync.cloud", QtInfoMsg)

int KQRDropboxAuthorization::connectDropbox(QDropbox *dropbox, QDropbox::OAuthMethod method, QWidget *)
{
    {
        // The busy cursor is scoped so it is gone before the browser and the prompt appear.
        KQROverrideCursor busy;
        dropbox->requestToken(true);
    }
    if (dropbox->error() != QDropbox::NoError) {
        qCDebug(lcCloud) << "error on token request";
        return 2;
    }
    dropbox->setAuthMethod(method);
    // false means the user did not confirm, and no access token is requested.
    if (!authorizeApplication(dropbox, nullptr))
        return 1;
    // The error here is the one left by the blocking access token request made inside
    // authorizeApplication.
    switch (dropbox->error()) {
    case QDropbox::NoError:
        return 0;
    case QDropbox::TokenExpired:
        return 3;
    default:
        qCDebug(lcCloud) << "Error: " << int(dropbox->error()) << " - " << dropbox->errorString();
        return 4;
    }
}

bool KQRDropboxAuthorization::authorizeApplication(QDropbox *dropbox, QWidget *parent)
{
    // The link carries the request token fetched just before, so it must be opened after
    // requestToken succeeded.
    Opener::open(dropbox->authorizeLink());
    const int answer =
        Prompter::instance()->choose(Prompter::Information, parent, tr("Dropbox Autorisierung"),
                                     tr("Sie müssen die Quelmar-Software einmalig für Ihre Dropbox "
                                        "autorisieren.\nIhr Internet-Browser wird nun "
                                        "geöffnet und Sie werden gebeten, die Software zu "
                                        "autorisieren.\nDropbox wird dann einen Unterordner für "
                                        "den Austausch der Quelmar-Dateien\nmit einem Mobilgerät "
                                        "(Smartphone, Tablet-PC, Notebook) anlegen.\n\n"
                                        "Klicken Sie auf 'Autorisierung abgeschlossen', wenn Sie die "
                                        "Autorisierung abgeschlossen haben.\n"),
                                     QString(), {tr("Autorisierung abgeschlossen"), tr("Abbrechen")}, 0);
    // Index 0 is the first button, "Autorisierung abgeschlossen"; any other answer cancels.
    if (answer != 0)
        return false;
    dropbox->requestAccessToken(true);
    return true;
}
