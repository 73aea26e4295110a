/*
 * Ties one integer QSettings entry to a spin box. The constructor fixes range, step and width from
 * the Setting, and showEvent loads the stored value on every opening. The default button changes
 * only the spin box, save writes the value back before accepting, and Cancel rejects without
 * writing.
 */
#include "document/dialogs/kqrnumbersettingdialog.h"

#include "ui_kqrnumbersettingdialog.h"

#include <QSettings>

KQRNumberSettingDialog::KQRNumberSettingDialog(QWidget *parent, const Setting &setting, const QString &title,
                                               const QString &explanation, const QString &label)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui(std::make_unique<Ui::KQRNumberSettingDialog>()), setting(setting)
{
    ui->setupUi(this);
    setWindowTitle(title);
    ui->explanationLabel->setText(explanation);
    ui->valueLabel->setText(label);
    ui->valueSpinBox->setRange(setting.minimum, setting.maximum);
    ui->valueSpinBox->setSingleStep(setting.step);
    // showEvent replaces this with the stored value; until then value() returns the default.
    ui->valueSpinBox->setValue(setting.defaultValue);
    // Width is widthInX times the advance of 'X' in the dialog's font, so 7 leaves room for about
    // seven characters.
    ui->valueSpinBox->setFixedWidth(setting.widthInX * fontMetrics().horizontalAdvance(QLatin1Char('X')));
    ui->defaultButton->setIcon(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-standardeinstellungen.png")));
    ui->okButton->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")));
    ui->cancelButton->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")));
    connect(ui->defaultButton, &QPushButton::clicked, this, &KQRNumberSettingDialog::default_clicked);
    connect(ui->okButton, &QPushButton::clicked, this, &KQRNumberSettingDialog::save_clicked);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

KQRNumberSettingDialog::~KQRNumberSettingDialog() = default;

int KQRNumberSettingDialog::value() const
{
    return ui->valueSpinBox->value();
}

void KQRNumberSettingDialog::showEvent(QShowEvent *event)
{
    // Reloaded on every show, so a dialog reused after Cancel drops the unsaved edit; a missing
    // key gives the default.
    ui->valueSpinBox->setValue(QSettings().value(setting.key, setting.defaultValue).toInt());
    QDialog::showEvent(event);
}

void KQRNumberSettingDialog::default_clicked()
{
    ui->valueSpinBox->setValue(setting.defaultValue);
}

void KQRNumberSettingDialog::save_clicked()
{
    // The spin box's range keeps the value within minimum..maximum, so nothing outside that range
    // is stored.
    QSettings().setValue(setting.key, ui->valueSpinBox->value());
    accept();
}
