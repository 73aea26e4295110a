/*
 * Holds the two logo panels on tabs, plus a settings button whose action is the static
 * photoSizeDialog hook. OK asks the first panel and then the second to store themselves and closes
 * with accept, while Cancel rejects and stores nothing. Cancel, not OK, is the default button.
 */
#include "printing/cwkprojectlogodialog.h"

#include "printing/cwkprojectlogopanel.h"
#include "printing/cwkshared.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// This stays empty until it is assigned elsewhere. The constructor reads it once to enable the
// button, so it must be set before a dialog is built for that button to work.
std::function<void(QWidget *parent)> CWkProjectLogoDialog::photoSizeDialog;

CWkProjectLogoDialog::CWkProjectLogoDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("CWkProjectLogoDialog"));
    setWindowTitle(tr("Logo bearbeiten"));

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    // Panel index 0 selects the first logo's kqr columns, and 1 selects the second logo's.
    panel1 = new CWkProjectLogoPanel(0, tabs);
    panel2 = new CWkProjectLogoPanel(1, tabs);
    tabs->addTab(panel1, tr("Erstes Logo"));
    tabs->addTab(panel2, tr("Zweites Logo"));

    settingsButton = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/"
                                                          "icon-allgemein-standardeinstellungen.png")),
                                     tr("Einstellungen"), this);
    settingsButton->setObjectName(QStringLiteral("settingsButton"));
    cancelButton = new QPushButton(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    okButton = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                               tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAutoDefault(false);
    settingsButton->setAutoDefault(false);
    // With OK and settings taken out of autodefault, Enter triggers Cancel.
    cancelButton->setDefault(true);
    // The photo size dialog lives in a later library; without it there is nothing to open.
    settingsButton->setEnabled(static_cast<bool>(photoSizeDialog));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabs);
    auto *row = new QHBoxLayout;
    row->addWidget(settingsButton);
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);

    connect(settingsButton, &QPushButton::clicked, this, &CWkProjectLogoDialog::settings_clicked);
    connect(okButton, &QPushButton::clicked, this, &CWkProjectLogoDialog::accept_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CWkProjectLogoDialog::settings_clicked()
{
    // The hook is checked again here, because calling an empty std::function throws
    // bad_function_call.
    if (photoSizeDialog)
        photoSizeDialog(this);
}

void CWkProjectLogoDialog::accept_clicked()
{
    // Each panel is its own transaction: a failure in the second leaves the first stored.
    panel1->accept();
    panel2->accept();
    // The dialog closes whatever the panels returned; a panel that failed has already shown its
    // error.
    QDialog::accept();
}

void CWkProjectLogoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is resized on every show, not only the first.
    CWkShared::resize(this, 40, 30, true);
}
