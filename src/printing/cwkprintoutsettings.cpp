#include "printing/cwkprintoutsettings.h"

#include "printing/cwkconfig.h"
#include "printing/cwkdialogbuttons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
QSpinBox *marginSpin(int min, int max, int value, const QString &name, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSuffix(QStringLiteral(" mm"));
    s->setValue(value);
    return s;
}
} // namespace

CWkPrintoutSettings::CWkPrintoutSettings(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Druckeinstellungen"));
    const CWkConfig *config = CWkConfig::self();

    auto *group = new QGroupBox(tr("Seitenränder"), this);
    auto *grid = new QGridLayout(group);
    leftSpin =
        marginSpin(MinHMarginValue, MaxHMarginValue, config->leftMargin, QStringLiteral("leftSpin"), group);
    rightSpin =
        marginSpin(MinHMarginValue, MaxHMarginValue, config->rightMargin, QStringLiteral("rightSpin"), group);
    topSpin =
        marginSpin(MinVMarginValue, MaxVMarginValue, config->topMargin, QStringLiteral("topSpin"), group);
    bottomSpin = marginSpin(MinVMarginValue, MaxVMarginValue, config->bottomMargin,
                            QStringLiteral("bottomSpin"), group);
    grid->addWidget(new QLabel(tr("Links:"), group), 0, 0);
    grid->addWidget(leftSpin, 0, 1);
    grid->addWidget(new QLabel(tr("Rechts:"), group), 1, 0);
    grid->addWidget(rightSpin, 1, 1);
    grid->addWidget(new QLabel(tr("Oben:"), group), 2, 0);
    grid->addWidget(topSpin, 2, 1);
    grid->addWidget(new QLabel(tr("Unten:"), group), 3, 0);
    grid->addWidget(bottomSpin, 3, 1);

    const CWkDialogButtons buttons(this, tr("Standardeinstellungen"), tr("OK"), tr("Abbrechen"));
    defaultButton = buttons.defaults;
    okButton = buttons.ok;
    okButton->setDefault(true);
    cancelButton = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.layout);

    connect(defaultButton, &QPushButton::clicked, this, &CWkPrintoutSettings::default_clicked);
    connect(okButton, &QPushButton::clicked, this, &CWkPrintoutSettings::save_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CWkPrintoutSettings::default_clicked()
{
    leftSpin->setValue(CWkConfig::DefaultMarginL);
    rightSpin->setValue(CWkConfig::DefaultMarginR);
    topSpin->setValue(CWkConfig::DefaultMarginT);
    bottomSpin->setValue(CWkConfig::DefaultMarginB);
}

void CWkPrintoutSettings::save_clicked()
{
    CWkConfig *config = CWkConfig::self();
    config->leftMargin = leftSpin->value();
    config->rightMargin = rightSpin->value();
    config->topMargin = topSpin->value();
    config->bottomMargin = bottomSpin->value();
    config->save();
    accept();
}
