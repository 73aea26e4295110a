// Welcome page, tips and the interface language.
#include "app/kqrmainwindow.h"

#include "app/language/kqrlanguagewidget.h"
#include "app/welcome/kqrtipswidget.h"

#include <QCoreApplication>

void KQRMainWindow::createOwnedDialogs()
{
    tipsWidget = new KQRTipsWidget(this, false);
    tipsWidget->setObjectName(QStringLiteral("tipsWidget"));
    welcomeWidget = new KQRTipsWidget(this, true);
    welcomeWidget->setObjectName(QStringLiteral("welcomeWidget"));
    for (KQRTipsWidget *w : {tipsWidget, welcomeWidget}) {
        connect(w, &KQRTipsWidget::openDemoProjectRequested, this, &KQRMainWindow::openDemoProject);
        connect(w, &KQRTipsWidget::helpRequested, this, &KQRMainWindow::DisplayHelp);
        connect(w, &KQRTipsWidget::tipsRequested, this, &KQRMainWindow::displayTip);
    }
    languageWidget = new KQRLanguageWidget(this);
    languageWidget->setObjectName(QStringLiteral("languageWidget"));
}

void KQRMainWindow::displayTip()
{
    tipsWidget->exec();
}

void KQRMainWindow::displayWelcomePage()
{
    welcomeWidget->exec();
}

void KQRMainWindow::on_actionHelpHints_triggered()
{
    displayTip();
}

void KQRMainWindow::on_actionShowWelcomePage_triggered()
{
    displayWelcomePage();
}

void KQRMainWindow::on_actionSettingsLanguage_triggered()
{
    // A restart ends the event loop with the restart code; start-up then starts a new
    // copy of the program in the chosen language.
    if (languageWidget->changeLanguageAndRestart(document, this))
        QCoreApplication::exit(KQRLanguageWidget::RESTART_CODE);
}
