// The FTP transfer of the upload dialog. Until the FTP handler is part of the program the
// dialog builds the album but refuses to send it, and says so.
#include "mail/kqrphotoalbumuploaddialog.h"

#include "platform/prompter.h"

void KQRPhotoAlbumUploadDialog::setUpFtpHandler()
{
}

void KQRPhotoAlbumUploadDialog::startTransfer()
{
    Prompter::critical(
        this, tr("Fotoalbum hochladen"),
        tr("Das Hochladen per FTP ist in dieser Ausgabe nicht enthalten.\nHochladen fehlgeschlagen."));
    form.upload_->setEnabled(true);
    stopUpload(true);
}

void KQRPhotoAlbumUploadDialog::closeDialog_clicked()
{
    if (form.upload_->isEnabled())
        accept();
}
