// Welcome page, tips and the interface language.
#include "app/kqrmainwindow.h"

#include "app/language/kqrlanguagewidget.h"
#include "app/startup.h"
#include "app/welcome/kqrtipswidget.h"

#include <QCoreApplication>

KQRTipsWidget *KQRMainWindow::tipsDialog(KQRTipsWidget *&dialog, bool welcome, const QString &name)
{
    if (dialog)
        return dialog;
    dialog = new KQRTipsWidget(this, welcome);
    dialog->setObjectName(name);
    // A diary handed over by another start opens beneath it.
    Startup::holdsNoDocument(dialog);
    connect(dialog, &KQRTipsWidget::openDemoProjectRequested, this, &KQRMainWindow::openDemoProject);
    connect(dialog, &KQRTipsWidget::helpRequested, this, &KQRMainWindow::DisplayHelp);
    connect(dialog, &KQRTipsWidget::tipsRequested, this, &KQRMainWindow::displayTip);
    return dialog;
}

KQRTipsWidget *KQRMainWindow::tipsDialog()
{
    return tipsDialog(tipsWidget, false, QStringLiteral("tipsWidget"));
}

KQRTipsWidget *KQRMainWindow::welcomeDialog()
{
    return tipsDialog(welcomeWidget, true, QStringLiteral("welcomeWidget"));
}

KQRLanguageWidget *KQRMainWindow::languageDialog()
{
    if (!languageWidget) {
        languageWidget = new KQRLanguageWidget(this);
        languageWidget->setObjectName(QStringLiteral("languageWidget"));
    }
    return languageWidget;
}

void KQRMainWindow::displayTip()
{
    tipsDialog()->exec();
}

void KQRMainWindow::displayWelcomePage()
{
    welcomeDialog()->exec();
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
    if (languageDialog()->changeLanguageAndRestart(document, this))
        QCoreApplication::exit(KQRLanguageWidget::RESTART_CODE);
}
