/*
 * A modal dialog offers four album layouts. On OK it runs the photo-album script of the given
 * document with the chosen index, and errors raised by that script come back as message boxes. The
 * static showScriptError is shared with the upload dialog, so both dialogs show a script error the
 * same way.
 */
#include "mail/kqrphotoalbumdialog.h"

#include "document/kqrdocument.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"
#include "script/kqrscriptenv.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KQRPhotoAlbumDialog::KQRPhotoAlbumDialog(QWidget *parent, KQRDocument *document)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      document(document)
{
    setObjectName(QStringLiteral("KQRPhotoAlbumDialog"));
    setWindowTitle(tr("Fotoalbum öffnen"));

    okButton = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                               tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, it makes Enter in the dialog trigger ok_clicked.
    okButton->setDefault(true);
    cancelButton = new QPushButton(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layoutComboBox = new QComboBox(this);
    layoutComboBox->setObjectName(QStringLiteral("layoutComboBox"));
    // The row number of the chosen entry is passed unchanged to processPhotoAlbum as the layout
    // index.
    layoutComboBox->addItems({tr("Foto-Tabelle mit Texten"), tr("Foto-Spalte mit Texten"),
                              tr("Foto-Spalte nur mit Foto-Kommentaren"), tr("Eigenes Layout wählen")});
    layoutComboBox->setCurrentIndex(0);
    layoutComboBox->setSizePolicy(QSizePolicy::Expanding, layoutComboBox->sizePolicy().verticalPolicy());

    auto *layoutLabel = new QLabel(tr("Fotoalbum-Layout:"), this);
    layoutLabel->setBuddy(layoutComboBox);
    auto *row = new QHBoxLayout;
    row->addWidget(layoutLabel);
    row->addWidget(layoutComboBox);
    row->addStretch();
    row->setContentsMargins(4, 20, 4, 10);

    auto *column = new QVBoxLayout;
    // An empty label serves as spacing above the prompt.
    column->addWidget(new QLabel(QString(), this));
    column->addWidget(new QLabel(tr("Wählen Sie das Layout des Fotoalbums:"), this));
    column->addLayout(row);
    column->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *outer = new QHBoxLayout;
    outer->addLayout(column);
    auto *main = new QVBoxLayout(this);
    main->addLayout(outer);
    main->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &KQRPhotoAlbumDialog::ok_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void KQRPhotoAlbumDialog::ok_clicked()
{
    // Without a document in a valid state nothing is built, yet the dialog still closes as
    // accepted.
    if (document && document->isStateValid()) {
        const int index = layoutComboBox->currentIndex();
        KQRScriptEnv scriptEnv;
        // The signal is connected before the script starts, so errors raised during
        // processPhotoAlbum reach the dialog. The connection ends with scriptEnv at the end of
        // this block.
        connect(&scriptEnv, &KQRScriptEnv::scriptErrorOccured, this,
                &KQRPhotoAlbumDialog::scriptErrorOccured);
        // It lives until the end of the block, so it spans the whole script run.
        KQROverrideCursor busy;
        scriptEnv.processPhotoAlbum(document, index);
    }
    accept();
}

void KQRPhotoAlbumDialog::scriptErrorOccured(const QString &file, int line, const QString &message)
{
    showScriptError(this, file, line, message);
}

void KQRPhotoAlbumDialog::showScriptError(QWidget *parent, const QString &file, int line,
                                          const QString &message)
{
    // An error box is no place for a wait cursor.
    BusyCursor::restore();
    Prompter::critical(
        parent, tr("Fehler"),
        tr("Fehler in Datei %1 Zeile %2!\n\nNachricht:\n%3").arg(file, QString::number(line), message));
    // The cursor is set again afterwards because the script goes on running once the box is
    // closed.
    BusyCursor::set();
}
