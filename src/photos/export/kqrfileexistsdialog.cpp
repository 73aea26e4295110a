#include "photos/export/kqrfileexistsdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KQRFileExistsDialog::KQRFileExistsDialog(QWidget *parent, const QString &title, const QString &text)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("KQRFileExistsDialogClass"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-datei-speichern.png")));
    resize(375, 110);
    setMinimumHeight(100);
    setWindowTitle(title.isEmpty() ? tr("Datei existiert") : title);

    labelMessage = new QLabel(
        text.isEmpty()
            ? tr("Es existiert bereits eine Datei mit diesem Namen.\nMöchten Sie die Datei ersetzen?")
            : text,
        this);
    labelMessage->setObjectName(QStringLiteral("labelMessage"));
    checkBoxForAll = new QCheckBox(tr("Für alle"), this);
    checkBoxForAll->setObjectName(QStringLiteral("checkBoxForAll"));
    pushButtonReplaceFile = new QPushButton(tr("Datei ersetzen"), this);
    pushButtonReplaceFile->setObjectName(QStringLiteral("pushButtonReplaceFile"));
    pushButtonKeepFile = new QPushButton(tr("Datei behalten"), this);
    pushButtonKeepFile->setObjectName(QStringLiteral("pushButtonKeepFile"));

    auto *row = new QHBoxLayout;
    row->addWidget(checkBoxForAll);
    row->addStretch();
    row->addWidget(pushButtonReplaceFile);
    row->addWidget(pushButtonKeepFile);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(labelMessage);
    layout->addStretch();
    layout->addLayout(row);
    QMetaObject::connectSlotsByName(this);
}

void KQRFileExistsDialog::on_pushButtonReplaceFile_clicked()
{
    m_forAll = checkBoxForAll->isChecked();
    accept();
}

void KQRFileExistsDialog::on_pushButtonKeepFile_clicked()
{
    m_forAll = checkBoxForAll->isChecked();
    reject();
}
