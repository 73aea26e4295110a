#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The button row of the printout settings dialogs: defaults on the left, OK and cancel on
// the right, each with its icon and object name. The texts come from the dialog, so they are
// translated in its context.
class CWkDialogButtons
{
public:
    CWkDialogButtons(QWidget *parent, const QString &defaultsText, const QString &okText,
                     const QString &cancelText);

    QPushButton *defaults = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *layout = nullptr; // not yet in any layout; the dialog takes it
};
