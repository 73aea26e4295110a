// "Fotoalbum öffnen" and "Fotoalbum hochladen": the dialogs live with the mail library.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "mail/kqrphotoalbumdialog.h"
#include "mail/kqrphotoalbumuploaddialog.h"
#include "platform/prompter.h"

void KQRMainWindow::on_actionViewPhotoAlbum_triggered()
{
    // There is nothing to show without a usable document.
    if (!document || !document->isStateValid())
        return;
    KQRPhotoAlbumDialog dialog(this, document);
    dialog.exec();
}

void KQRMainWindow::on_actionUploadPhotoAlbum_triggered()
{
    if (!document || !document->isStateValid())
        return;
    KQRSqlTableModel *entries = document->modelEntryAll();
    // The model fetches all its rows before rowCount is read, so the one-report test below sees
    // the whole table.
    entries->fetch_all();
    const int reportCount = entries->rowCount();
    QList<int> ids;
    // With exactly one report, its id is taken from the "id" column of row 0 and no selector
    // appears. Otherwise, a false result from the selector ends the command with a warning.
    if (reportCount == 1) {
        ids << entries->data(entries->index(0, entries->fieldIndex(QStringLiteral("id"))), Qt::EditRole)
                   .toInt();
    } else if (!displayEntrySelector(ids, 1,
                                     tr("Bitte wählen Sie hier die Bauberichte aus, deren Fotos in das "
                                        "Fotoalbum übernommen werden sollen."))) {
        Prompter::warning(this, tr("Fotoalbum hochladen"),
                          tr("Sie haben keinen Bautagesbericht ausgewählt!"));
        return;
    }
    // The upload dialog opens only when the chosen reports hold at least one photo.
    if (KQRPhotoAlbumUploadDialog::countPhotos(document, ids) > 0) {
        KQRPhotoAlbumUploadDialog dialog(this, document, ids);
        dialog.exec();
        return;
    }
    // With one report in the document, the first text is used. With several reports and one chosen
    // id, the second. With two or more chosen, the third.
    const QString text = reportCount == 1  ? tr("Der Bautagesbericht enthält keine Fotos!")
                         : ids.size() == 1 ? tr("Der ausgewählte Bautagesbericht enthält keine Fotos!")
                                           : tr("Die ausgewählten Bautagesberichte enthalten keine Fotos!");
    Prompter::warning(this, tr("Fotoalbum hochladen"), text);
}
