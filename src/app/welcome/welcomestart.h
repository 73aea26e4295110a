#pragma once

// Which dialog, if any, follows the start of the program.
class WelcomeStart
{
public:
    enum Dialog { NoDialog, WelcomePage, Tips };

    // Nothing when a document was opened at start; otherwise the welcome page when it is
    // switched on, else the tips when they are.
    static Dialog dialogAtStart(bool documentOpenedAtStart, bool showWelcomePage, bool showTips);
    // The same with the two switches read from the settings.
    static Dialog dialogAtStart(bool documentOpenedAtStart);
    // Milliseconds between showing the main window and the dialog.
    static const int Delay = 2000;
};
