/*
 * Shows the page margin dialog: the constructor builds four millimetre spin boxes seeded from the
 * shared CWkConfig instance, labels them in a grid and adds the button row from CWkDialogButtons.
 * Defaults only refills the spin boxes from CWkConfig's default constants. Nothing is stored until
 * OK, whose slot copies all four values into the configuration, saves it and accepts. Cancel
 * rejects without touching the configuration, so every edit made since opening is dropped.
 */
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
// Builds one margin field owned by parent. The range is set before the value, so a stored margin
// outside min..max is clamped into it: a stored 120 with max 99 shows 99.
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
    // Left and right share the horizontal range 0..70; top and bottom share the vertical range
    // 0..99.
    leftSpin =
        marginSpin(MinHMarginValue, MaxHMarginValue, config->leftMargin, QStringLiteral("leftSpin"), group);
    rightSpin =
        marginSpin(MinHMarginValue, MaxHMarginValue, config->rightMargin, QStringLiteral("rightSpin"), group);
    topSpin =
        marginSpin(MinVMarginValue, MaxVMarginValue, config->topMargin, QStringLiteral("topSpin"), group);
    bottomSpin = marginSpin(MinVMarginValue, MaxVMarginValue, config->bottomMargin,
                            QStringLiteral("bottomSpin"), group);
    // Each label names its field; without, a screen reader gives all four the group's title.
    const QList<QPair<QString, QSpinBox *>> rows = {{tr("Links:"), leftSpin},
                                                    {tr("Rechts:"), rightSpin},
                                                    {tr("Oben:"), topSpin},
                                                    {tr("Unten:"), bottomSpin}};
    for (int row = 0; row < rows.size(); ++row) {
        auto *label = new QLabel(rows.at(row).first, group);
        label->setBuddy(rows.at(row).second);
        grid->addWidget(label, row, 0);
        grid->addWidget(rows.at(row).second, row, 1);
    }

    const CWkDialogButtons buttons(this, tr("Standardeinstellungen"), tr("OK"), tr("Abbrechen"));
    defaultButton = buttons.defaults;
    okButton = buttons.ok;
    // OK is the default button, so Enter in a spin box saves and closes.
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
    // Only the fields change here, so Cancel after Defaults leaves the stored margins as they
    // were.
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
    // The configuration is saved before accept, so whoever reacts to the accepted dialog already
    // finds the new margins stored.
    config->save();
    accept();
}
