#include "photos/export/kqrimagefileformatdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

KQRImageFileFormatDialog::KQRImageFileFormatDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("KQRImageFileFormatDialogClass"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("Bilder Export"));
    setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-fotos.png")));
    resize(336, 213);
    setMaximumHeight(213);

    auto *label = new QLabel(tr("Wählen Sie das Dateiformat für den Bilder-Export"), this);
    label->setObjectName(QStringLiteral("label_1"));
    auto *groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *formats = new QVBoxLayout(groupBox);
    const std::pair<const char *, QString> buttons[] = {
        {"radioButtonFormatPNG", tr("Portable Network Graphics (*.png)")},
        {"radioButtonFormatJPG", tr("Joint Photographic Experts Group (*.jpg)")},
        {"radioButton_FormatTIF", tr("Tagged Image File (*.tif)")},
        {"radioButtonFormatBMP", tr("Windows Bitmap (*.bmp)")}};
    for (const auto &b : buttons) {
        auto *button = new QRadioButton(b.second, groupBox);
        button->setObjectName(QString::fromLatin1(b.first));
        formats->addWidget(button);
        m_buttons << button;
    }
    m_buttons.first()->setChecked(true);
    label->setBuddy(m_buttons.first());

    auto *ok = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                               tr("OK"), this);
    ok->setObjectName(QStringLiteral("pushButtonOK"));
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(groupBox);
    layout->addStretch();
    layout->addLayout(row);
    QMetaObject::connectSlotsByName(this);
}

void KQRImageFileFormatDialog::on_pushButtonOK_clicked()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i)->isChecked()) {
            m_format = i + 1;
            break;
        }
    }
    accept();
}
