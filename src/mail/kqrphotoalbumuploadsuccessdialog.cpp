/*
 * Builds the window shown after a finished album upload: a fixed message, a line saying whether
 * the transfer used TLS, an editable address field seeded from the caller's URL, and two buttons.
 * Starting the browser hands the field's current text, not the original address, to the platform
 * opener and then accepts the dialog; closing rejects it. The accessors give callers and tests the
 * widgets and the encryption text.
 */
#include "mail/kqrphotoalbumuploadsuccessdialog.h"

#include "platform/opener.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

KQRPhotoAlbumUploadSuccessDialog::KQRPhotoAlbumUploadSuccessDialog(QWidget *parent, const QString &url,
                                                                   bool encrypted)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("KQRPhotoAlbumUploadSuccessDialog"));
    setWindowTitle(tr("Fotoalbum hochladen"));

    auto *column = new QVBoxLayout(this);
    auto *text =
        new QLabel(tr("Das Hochladen des Fotoalbums wurde erfolgreich beendet.\n\nSie haben jetzt die "
                      "Möglichkeit, den Browser mit der URL des Fotoalbums zu starten.\n"),
                   this);
    // Broken where the text says; the dialog is as wide as its longest line.
    column->addWidget(text);
    labelEncryption = new QLabel(encrypted ? tr("Die Übertragung war verschlüsselt (TLS).")
                                           : tr("Die Übertragung war unverschlüsselt: Passwort und Dateien "
                                                "wurden lesbar gesendet."),
                                 this);
    labelEncryption->setObjectName(QStringLiteral("labelEncryption"));
    labelEncryption->setWordWrap(true);
    column->addWidget(labelEncryption);

    auto *urlRow = new QHBoxLayout;
    urlRow->setContentsMargins(4, 10, 4, 10);
    auto *urlLabel = new QLabel(tr("URL:"), this);
    // The field stays editable, so a correction typed here is what the browser later receives.
    lineEditUrl = new QLineEdit(url, this);
    lineEditUrl->setObjectName(QStringLiteral("lineEditUrl"));
    lineEditUrl->setMinimumWidth(300);
    lineEditUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    urlLabel->setBuddy(lineEditUrl);
    urlRow->addWidget(urlLabel);
    urlRow->addWidget(lineEditUrl);
    urlRow->addStretch();
    column->addLayout(urlRow);
    column->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    static const QString resources = QStringLiteral(":/KQRMainWindow/Resources/");
    startBrowser_ = new QPushButton(QIcon(resources + QStringLiteral("icon-allgemein-ok.png")),
                                    tr("Browser starten"), this);
    startBrowser_->setObjectName(QStringLiteral("startBrowser_"));
    // The default button, so pressing Enter starts the browser.
    startBrowser_->setDefault(true);
    closeDialog_ =
        new QPushButton(QIcon(resources + QStringLiteral("icon-allgemein-cancel.png")), tr("Beenden"), this);
    closeDialog_->setObjectName(QStringLiteral("closeDialog_"));
    buttons->addWidget(startBrowser_);
    buttons->addWidget(closeDialog_);
    column->addLayout(buttons);

    connect(startBrowser_, &QPushButton::clicked, this,
            &KQRPhotoAlbumUploadSuccessDialog::startBrowser_clicked);
    connect(closeDialog_, &QPushButton::clicked, this, &QDialog::reject);
}

QString KQRPhotoAlbumUploadSuccessDialog::encryptionText() const
{
    return labelEncryption->text();
}

void KQRPhotoAlbumUploadSuccessDialog::startBrowser_clicked()
{
    // Tolerant parsing lets a hand-edited address with stray characters still become a URL; the
    // dialog is accepted whatever the opener does with it.
    Opener::open(QUrl(lineEditUrl->text(), QUrl::TolerantMode));
    accept();
}
