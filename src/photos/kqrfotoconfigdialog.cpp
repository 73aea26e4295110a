/*
 * Two small settings dialogs, one for the largest size of new photos and one for the size of new
 * sketches, built from a shared button row and a spin-box width helper. Each dialog loads the
 * stored value in showEvent, so reopening it shows what was saved rather than what was last typed.
 * OK writes the spin boxes to QSettings and accepts. Standardeinstellung only resets the boxes,
 * and Abbrechen rejects without writing anything.
 */
#include "photos/kqrfotoconfigdialog.h"

#include "document/images/kqrimagecodec.h"
#include "printing/cwkconfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

const QString KQRFotoConfigDialog::ImageSizeSettingsKey = QStringLiteral("foto/imagesize");
const QString KQRFotoConfigDialog::PicturePath = QStringLiteral(":/KQRMainWindow/Resources/splash.jpg");
const QString KQRFotoConfigDialog::Suffix = QStringLiteral(" Pixel");

namespace
{
// Pointers into the button row so the caller can connect its own slots; the dialog owns the
// buttons.
struct Buttons {
    QPushButton *defaults;
    QPushButton *ok;
    QPushButton *cancel;
};

// The buttons are created with the dialog as parent, so the dialog deletes them. Only Abbrechen is
// connected here; each caller connects the other two buttons itself.
Buttons buttonRow(QDialog *dialog, QBoxLayout *into)
{
    Buttons b;
    b.defaults = new QPushButton(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-standardeinstellungen.png")),
        QObject::tr("Standardeinstellung"), dialog);
    b.ok = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                           QObject::tr("OK"), dialog);
    b.cancel = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")),
                               QObject::tr("Abbrechen"), dialog);
    // Return after typing a size confirms it; otherwise the first button, the reset, would take it.
    b.ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(b.defaults);
    row->addStretch();
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    into->addLayout(row);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

// Fixes the width to a given number of 'X' characters in the box's font. Example: with 'X' 8
// pixels wide and 12 letters, the minimum and maximum width are both 96 pixels.
void fixWidth(QSpinBox *box, int letters)
{
    const int w = letters * box->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    box->setMinimumWidth(w);
    box->setMaximumWidth(w);
}
} // namespace

KQRFotoConfigDialog::KQRFotoConfigDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Bildgröße Fotos"));
    setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-fotos.png")));
    spin = new QSpinBox(this);
    // The range also clamps every value set later, including the stored one that showEvent loads.
    spin->setRange(KQRImageCodec::MinImageSize, KQRImageCodec::MaxImageSize);
    spin->setValue(KQRImageCodec::DefaultImageSize);
    spin->setSuffix(Suffix);
    // Arrow keys and the wheel change the size in steps of 10 pixels.
    spin->setSingleStep(10);
    fixWidth(spin, 12);

    auto *picture = new QLabel(this);
    // Scaled to fit within 100 by 100 pixels while keeping its aspect ratio.
    picture->setPixmap(QPixmap(PicturePath).scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(4, 20, 4, 10);
    auto *label = new QLabel(tr("Fotos komprimieren auf:"), this);
    label->setBuddy(spin);
    valueRow->addWidget(label);
    valueRow->addWidget(spin);
    valueRow->addStretch();
    auto *column = new QVBoxLayout;
    column->addWidget(
        new QLabel(tr("Hier können Sie festlegen auf welche Pixelanzahl große Fotos komprimiert werden "
                      "sollen.\nMit höheren Werten steigt sowohl die Bildqualität als auch die "
                      "Dateigröße.\nDie Komprimierung erfolgt nur für neu hinzugefügte Fotos."),
                   this));
    column->addLayout(valueRow);
    column->addStretch();
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(picture);
    pictureRow->addLayout(column);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pictureRow);
    // The button row goes below the picture row in the outer layout; OK and Standardeinstellung
    // are connected to this dialog's slots.
    const Buttons b = buttonRow(this, layout);
    connect(b.defaults, &QPushButton::clicked, this, &KQRFotoConfigDialog::default_clicked);
    connect(b.ok, &QPushButton::clicked, this, &KQRFotoConfigDialog::save_clicked);
}

void KQRFotoConfigDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A value that is no number reads as 0 and shows as the minimum.
    spin->setValue(QSettings().value(ImageSizeSettingsKey, KQRImageCodec::DefaultImageSize).toInt());
}

void KQRFotoConfigDialog::default_clicked()
{
    spin->setValue(KQRImageCodec::DefaultImageSize);
}

void KQRFotoConfigDialog::save_clicked()
{
    // The value saved is the one the spin box shows, so it is already within the codec's range.
    QSettings().setValue(ImageSizeSettingsKey, spin->value());
    accept();
}

KQRSketchSizeDialog::KQRSketchSizeDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Bildgröße Skizzen"));
    setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-skizze.png")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Hier stellen Sie die Skizzengröße ein, mit der neue Skizzen angelegt "
                                    "werden.\nMit höheren Werten steigt sowohl die Bildqualität als auch die "
                                    "Dateigröße.\n"),
                                 this));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(4, 20, 4, 10);
    // Both boxes get the same range, step and width in the loop below; each box's label sits
    // right-aligned in column 0 and the box in column 1.
    width = new QSpinBox(this);
    height = new QSpinBox(this);
    const QList<QPair<QSpinBox *, QString>> boxes{{width, tr("Skizzenbreite (in Pixel):")},
                                                  {height, tr("Skizzenhöhe (in Pixel):")}};
    for (int i = 0; i < boxes.size(); ++i) {
        QSpinBox *box = boxes[i].first;
        box->setRange(MinValue, MaxValue);
        box->setSingleStep(SingleStep);
        fixWidth(box, SpinBoxWidth);
        auto *label = new QLabel(boxes[i].second, this);
        label->setBuddy(box);
        grid->addWidget(label, i, 0, Qt::AlignRight);
        grid->addWidget(box, i, 1, Qt::AlignLeft);
    }
    // Only a starting value; showEvent replaces it with the stored size.
    width->setValue(CWkConfig::DefaultSketchWidth);
    height->setValue(CWkConfig::DefaultSketchHeight);
    layout->addLayout(grid);
    const Buttons b = buttonRow(this, layout);
    connect(b.defaults, &QPushButton::clicked, this, &KQRSketchSizeDialog::slotDefaultClicked);
    connect(b.ok, &QPushButton::clicked, this, &KQRSketchSizeDialog::slotSaveClicked);
}

QSize KQRSketchSizeDialog::sketchSize()
{
    // Reads the size through CWkConfig, the same source showEvent loads the boxes from.
    return CWkConfig::sketchSize();
}

void KQRSketchSizeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QSize size = sketchSize();
    width->setValue(size.width());
    height->setValue(size.height());
}

void KQRSketchSizeDialog::slotDefaultClicked()
{
    width->setValue(CWkConfig::DefaultSketchWidth);
    height->setValue(CWkConfig::DefaultSketchHeight);
}

void KQRSketchSizeDialog::slotSaveClicked()
{
    QSettings settings;
    // Width and height are stored under separate keys, both written before the dialog accepts.
    settings.setValue(CWkConfig::SketchWidthSettingsKey, width->value());
    settings.setValue(CWkConfig::SketchHeightSettingsKey, height->value());
    accept();
}
