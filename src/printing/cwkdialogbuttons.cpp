/*
 * Builds the defaults, OK and cancel buttons of a dialog, parented to it. It also builds a
 * horizontal row with a stretch between the defaults button and the other two, so defaults sits on
 * the left and OK and cancel on the right.
 */
#include "printing/cwkdialogbuttons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace
{
QPushButton *iconButton(const QString &text, const QString &icon, const QString &name, QWidget *parent)
{
    // Icons come from the application's resource prefix; a resource that is not found gives a
    // button without an icon.
    auto *b = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/") + icon), text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

CWkDialogButtons::CWkDialogButtons(QWidget *parent, const QString &defaultsText, const QString &okText,
                                   const QString &cancelText)
    : defaults(iconButton(defaultsText, QStringLiteral("icon-allgemein-standardeinstellungen.png"),
                          QStringLiteral("defaultButton"), parent)),
      ok(iconButton(okText, QStringLiteral("icon-allgemein-ok.png"), QStringLiteral("okButton"), parent)),
      cancel(iconButton(cancelText, QStringLiteral("icon-allgemein-cancel.png"),
                        QStringLiteral("cancelButton"), parent)),
      layout(new QHBoxLayout)
{
    layout->addWidget(defaults);
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
}
