/*
 * Shows the file-size check's message with OK, Cancel and a don't-show-again box. Each button
 * stores the box state and its choice before closing, and ask() runs the dialog modally and
 * returns both flags as a Choice.
 */
#include "document/dialogs/kqrfilesizedialog.h"

#include "document/documenthost.h"
#include "ui_kqrfilesizedialog.h"

KQRFileSizeDialog::KQRFileSizeDialog(QWidget *parent, const QString &message)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui(std::make_unique<Ui::KQRFileSizeDialog>())
{
    ui->setupUi(this);
    setWindowTitle(tr("Datei-Information"));
    ui->messageLabel->setText(message);
    ui->okButton->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")));
    ui->cancelButton->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")));
    connect(ui->okButton, &QPushButton::clicked, this, &KQRFileSizeDialog::ok_clicked);
    connect(ui->cancelButton, &QPushButton::clicked, this, &KQRFileSizeDialog::cancel_clicked);
}

KQRFileSizeDialog::~KQRFileSizeDialog() = default;

void KQRFileSizeDialog::ok_clicked()
{
    // Set before accept(), so the value is in place when exec() returns in ask().
    m_dontShowAgain = ui->dontShowAgainCheckBox->isChecked();
    m_doExport = true;
    accept();
}

void KQRFileSizeDialog::cancel_clicked()
{
    // Cancel also stores the box, so the user can decline the export and silence the warning at
    // once.
    m_dontShowAgain = ui->dontShowAgainCheckBox->isChecked();
    m_doExport = false;
    reject();
}

KQRFileSizeCheck::Choice KQRFileSizeDialog::ask(const QString &message)
{
    // A local object run with exec(): the flags are read after the user closes it, and it is
    // destroyed on return.
    KQRFileSizeDialog dialog(DocumentHost::instance()->messageParent(), message);
    dialog.exec();
    KQRFileSizeCheck::Choice choice;
    choice.dontShowAgain = dialog.dontShowAgain();
    choice.doExport = dialog.doExport();
    return choice;
}
