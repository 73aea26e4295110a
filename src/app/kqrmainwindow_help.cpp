// Help pages and the about box.
#include "app/kqrmainwindow.h"

#include "sync/update/platformversion.h"

#include "platform/endpoints.h"
#include "platform/opener.h"
#include "platform/prompter.h"

#include <QLocale>
#include <QUrl>

QString KQRMainWindow::helpAddress(const QLocale &locale, const QString &page)
{
    QString base;
    // German and Spanish each get their own base address, and every other language falls to the
    // international one. Each case hands Endpoints::url a key together with a fallback address.
    switch (locale.language()) {
    case QLocale::German:
        base = Endpoints::url(QStringLiteral("HELP_DE"), QStringLiteral("https://www.quelmar.de/help"));
        break;
    case QLocale::Spanish:
        base = Endpoints::url(QStringLiteral("HELP_ES"), QStringLiteral("https://es.quelmar.de/help"));
        break;
    default:
        base = Endpoints::url(QStringLiteral("HELP_INT"), QStringLiteral("https://en.quelmar.de/help"));
        break;
    }
    // Only a null page gets the index page. An empty but non-null page returns the bare base
    // address.
    if (page.isNull())
        return base + QStringLiteral("/index.htm");
    return base + page;
}

QString KQRMainWindow::helpPage(int number)
{
    // Numbers 1 to 8 name page paths. Any other number returns a null string, which helpAddress
    // turns into the index page.
    switch (number) {
    case 1:
        return QStringLiteral("/Tagesdaten.htm");
    case 2:
        return QStringLiteral("/Anwesende.htm");
    case 3:
        return QStringLiteral("/Astand.htm");
    case 4:
        return QStringLiteral("/Aktionen.htm");
    case 5:
        return QStringLiteral("/Ausfhrung.htm");
    case 6:
        return QStringLiteral("/Baustoffe.htm");
    case 7:
        return QStringLiteral("/Planlieferung.htm");
    case 8:
        return QStringLiteral("/Maschinen.htm");
    default:
        return QString();
    }
}

void KQRMainWindow::DisplayHelp(const QString &page)
{
    // Through the opener: a URL handed to the desktop, never a command line. A desktop without
    // a browser is said so, with the address to open elsewhere.
    const QUrl url(helpAddress(QLocale(), page), QUrl::TolerantMode);
    Opener::open(url, this, [this, url] {
        Prompter::warning(this, tr("Hilfe"),
                          tr("Es konnte kein Browser gestartet werden, um die Hilfe anzuzeigen.\n"
                             "Bitte öffnen Sie die Seite %1 in einem Browser.")
                              .arg(url.toString()));
    });
}

void KQRMainWindow::on_actionHelpShowHelp_triggered()
{
    DisplayHelp(QStringLiteral("/WKBHilfe.htm"));
}

void KQRMainWindow::on_actionHelpInfoDialog_triggered()
{
    // The installed version fills the %1 in the text.
    const QString version = PlatformVersion::installedVersion();
    Prompter::information(this, tr("Werkolog"),
                          tr("Werkolog\nVersion %1\n\nQuelmar - Software\nBautagebuch für Baustellen\n\n"
                             "www.quelmar.de")
                              .arg(version));
}
