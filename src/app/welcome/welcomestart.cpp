/*
 * Decides which dialog follows start-up. The first overload orders the rules; the second reads
 * both show-on-start switches with the dialog's own keys and defaults.
 */
#include "app/welcome/welcomestart.h"

#include "app/welcome/kqrtipswidget.h"

#include <QSettings>

WelcomeStart::Dialog WelcomeStart::dialogAtStart(bool documentOpenedAtStart, bool showWelcomePage,
                                                 bool showTips)
{
    // A document opened at start suppresses both dialogs, even when both switches are on.
    if (documentOpenedAtStart)
        return NoDialog;
    // The welcome page comes first: with both switches on only it shows, and the tips follow from
    // its button's request.
    if (showWelcomePage)
        return WelcomePage;
    if (showTips)
        return Tips;
    return NoDialog;
}

WelcomeStart::Dialog WelcomeStart::dialogAtStart(bool documentOpenedAtStart)
{
    const QSettings settings;
    return dialogAtStart(
        documentOpenedAtStart,
        settings
            .value(KQRTipsWidget::ShowWelcomePageOnStartSettingsKey,
                   KQRTipsWidget::ShowWelcomePageOnStartDefault)
            .toBool(),
        settings.value(KQRTipsWidget::ShowTipsOnStartSettingsKey, KQRTipsWidget::ShowTipsOnStartDefault)
            .toBool());
}
