// The FTP transfer of the upload dialog: into the target folder (made when allowed), the
// listing check, the pages and then the images, progress, cancel, end and the address.
#include "mail/kqrphotoalbumuploaddialog.h"

#include "document/kqrdocument.h"
#include "mail/ftp/kqrftphandler.h"
#include "mail/kqrphotoalbumuploadsuccessdialog.h"
#include "platform/prompter.h"

#include <QFile>
#include <QFileInfo>

// The handler is a child of the dialog, and every one of its reports is routed to the matching
// slot; the QPointer member turns null if the handler is destroyed, which abandonTransfer checks.
void KQRPhotoAlbumUploadDialog::setUpFtpHandler()
{
    ftpHandler = new KQRFtpHandler(this);
    KQRFtpHandler *h = ftpHandler;
    using D = KQRPhotoAlbumUploadDialog;
    connect(h, &KQRFtpHandler::ftpConnectStarted, this, &D::slot_ftpConnectStarted);
    connect(h, &KQRFtpHandler::ftpLoginStarted, this, &D::slot_ftpLoginStarted);
    connect(h, &KQRFtpHandler::ftpListStarted, this, &D::slot_ftpListStarted);
    connect(h, &KQRFtpHandler::ftpPutStarted, this, &D::slot_ftpPutStarted);
    connect(h, &KQRFtpHandler::ftpConnectFinished, this, &D::slot_ftpConnectFinished);
    connect(h, &KQRFtpHandler::ftpLoginFinished, this, &D::slot_ftpLoginFinished);
    connect(h, &KQRFtpHandler::ftpListFinished, this, &D::slot_ftpListFinished);
    connect(h, &KQRFtpHandler::ftpPutFinished, this, &D::slot_ftpPutFinished);
    connect(h, &KQRFtpHandler::ftpChangeDirFinished, this, &D::slot_ftpChangeDirFinished);
    connect(h, &KQRFtpHandler::ftpMakeDirFinished, this, &D::slot_ftpMakeDirFinished);
    connect(h, &KQRFtpHandler::ftpError, this, &D::slot_ftpError);
    connect(h, &KQRFtpHandler::ftpDone, this, &D::slot_ftpDone);
    connect(h, &KQRFtpHandler::ftpProgress, this, &D::slot_ftpProgress);
}

void KQRPhotoAlbumUploadDialog::startTransfer()
{
    // The host is kept as typed; albumAddress later builds the web address from everything after
    // its first three characters.
    ftpHandler->serverUrl = host;
    ftpHandler->userId = form.userID_->text();
    ftpHandler->password = form.password_->text();
    ftpHandler->lookupFileName = albumFileName;
    // With no target folder, or ".", the pages go into the login folder, and queuePageSequence
    // lets the listing connect first.
    if (targetDir.isEmpty() || targetDir == QLatin1String(".")) {
        queuePageSequence(true);
        return;
    }
    // Otherwise the connection is queued here and the folder is entered one path part at a time;
    // slot_ftpChangeDirFinished advances dirPartIndex on each success, e.g. "a/b//c" splits into
    // a, b, c because empty parts are skipped.
    ftpHandler->ftpConnect();
    changingDirs = true;
    dirParts = targetDir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    dirPartIndex = 0;
    if (!dirParts.isEmpty()) {
        ftpHandler->ftpChangeDir(dirParts.at(0));
        return;
    }
    // A target made only of slashes, e.g. "//", gives no parts; the connection is already queued,
    // so the page sequence runs without connecting again.
    changingDirs = false;
    queuePageSequence(false);
}

QString KQRPhotoAlbumUploadDialog::furtherPageFile(const QString &pageFile, int page)
{
    // Drops the last five characters (the length of ".html") and appends "_<page>.html":
    // "album.html" with page 2 gives "album_2.html".
    return pageFile.left(pageFile.size() - 5) + QLatin1Char('_') + QString::number(page) +
           QLatin1String(".html");
}

QString KQRPhotoAlbumUploadDialog::albumAddress(const QString &host, const QString &targetDir,
                                                const QString &albumFileName)
{
    // The address is read back leniently: a "#" or "?" in a name would end its path there, and
    // a "%" would read as an escape.
    const auto path = [](QString part) {
        // "%" is replaced first so the escapes added for "#" and "?" are not escaped a second
        // time: "a#b" becomes "a%23b", "50%" becomes "50%25".
        return part.replace(QLatin1Char('%'), QLatin1String("%25"))
            .replace(QLatin1Char('#'), QLatin1String("%23"))
            .replace(QLatin1Char('?'), QLatin1String("%3F"));
    };
    // "http" followed by everything after the host's first three characters.
    QString url = QLatin1String("http") + host.mid(3);
    // "." stands for the login folder, so the page follows the host directly.
    if (targetDir == QLatin1String("."))
        return url + QLatin1Char('/') + path(albumFileName);
    return url + QLatin1Char('/') + path(targetDir) + QLatin1Char('/') + path(albumFileName);
}

void KQRPhotoAlbumUploadDialog::queuePageSequence(bool connectFirst)
{
    // A new run starts uncancelled. The listing is queued ahead of the pages so
    // slot_ftpListFinished can check the page name and image folder for clashes.
    uploadCancelled = false;
    ftpHandler->ftpFileExists(albumFileName, connectFirst);

    const QString pageFile = currentDocument->getPhotoAlbumPageFile();
    const int pageCount = currentDocument->getPhotoAlbumPageCnt();
    const QStringList images = currentDocument->getListOfUploadImages();
    // The total covers the main page, further pages 1 to pageCount-1 and every image, so the
    // percentage spans the whole run: pages of 10 and 5 KB plus a 985 KB image give 1000 KB.
    totalBytes = QFileInfo(pageFile).size();
    for (int i = 1; i < pageCount; ++i)
        totalBytes += QFileInfo(furtherPageFile(pageFile, i)).size();
    for (const QString &image : images)
        totalBytes += QFileInfo(image).size();
    finishedBytes = 0;
    currentBytes = 0;

    localFile = pageFile;
    remotePageName = albumFileName;
    // If a page cannot be queued, the connection is dropped and nothing after it is queued.
    if (!uploadFile()) {
        ftpHandler->ftpDisconnect();
        return;
    }
    for (int i = 1; i < pageCount; ++i) {
        localFile = furtherPageFile(pageFile, i);
        // Remote names come from albumBaseName and albumSuffix, not from the local file: base
        // "album", suffix "htm", page 1 gives "album_1.htm".
        remotePageName =
            albumBaseName + QLatin1Char('_') + QString::number(i) + QLatin1Char('.') + albumSuffix;
        if (!uploadFile()) {
            ftpHandler->ftpDisconnect();
            return;
        }
    }
    // Queued last; its result, with changingDirs false, decides in slot_ftpChangeDirFinished
    // whether the image folder is made or the images are queued.
    ftpHandler->ftpChangeDir(imagesFolder);
}

bool KQRPhotoAlbumUploadDialog::uploadFile()
{
    if (localFile.isEmpty()) {
        Prompter::critical(this, tr("Fehler"),
                           tr("Quelldatei ist leer.\nFotoalbum konnte nicht erstellt werden."));
        return false;
    }
    // The handler's answer counts: after a refusal there is no connection to queue on.
    return ftpHandler->ftpUploadFile(localFile, remotePageName);
}

void KQRPhotoAlbumUploadDialog::uploadImages()
{
    // Each image goes under its bare file name into the current remote folder, which by now is the
    // image folder.
    for (const QString &path : currentDocument->getListOfUploadImages())
        ftpHandler->ftpUploadFile(path, QFileInfo(path).fileName());
}

void KQRPhotoAlbumUploadDialog::slot_ftpConnectStarted(int)
{
    setProgressText(tr("Verbinden..."));
}

void KQRPhotoAlbumUploadDialog::slot_ftpLoginStarted(int)
{
    setProgressText(tr("Anmelden..."));
}

void KQRPhotoAlbumUploadDialog::slot_ftpListStarted(int)
{
    // The listing starts right after login, so the text shows the connection as made.
    setProgressText(tr("Verbunden"));
}

void KQRPhotoAlbumUploadDialog::slot_ftpPutStarted(int)
{
    setProgressText(tr("Hochladen: ") + QLatin1String("0%"));
}

void KQRPhotoAlbumUploadDialog::slot_ftpConnectFinished(bool failed)
{
    if (failed)
        setProgressText(tr("Verbinden fehlgeschlagen."));
    else
        resetProgressText();
}

void KQRPhotoAlbumUploadDialog::slot_ftpLoginFinished(bool failed)
{
    if (failed)
        setProgressText(tr("Anmelden fehlgeschlagen."));
    else
        resetProgressText();
}

void KQRPhotoAlbumUploadDialog::slot_ftpListFinished(bool failed, const QList<KQRFtpEntry> &entries)
{
    // A failed listing only changes the text; nothing queued is stopped here.
    if (failed) {
        setProgressText(tr("Dateizugriff fehlgeschlagen."));
        return;
    }
    resetProgressText();
    const KQRFtpEntry *page = nullptr;
    const KQRFtpEntry *folder = nullptr;
    // The first entry of each name counts; the scan ends once both names are found.
    for (const KQRFtpEntry &entry : entries) {
        if (!page && entry.name == albumFileName)
            page = &entry;
        if (!folder && entry.name == imagesFolder)
            folder = &entry;
        if (page && folder)
            break;
    }
    // Drops the connection and then resets the form through stopUpload.
    auto stop = [this] {
        ftpHandler->ftpDisconnect();
        stopUpload(true);
    };
    // If the page name is taken, a folder of that name ends the run, and a file is overwritten
    // only after a Yes.
    if (page) {
        if (page->isDir) {
            Prompter::warning(this, tr("Fehler"),
                              tr("Hochladen nicht möglich, da ein Verzeichnis mit dem Namen %1 existiert!")
                                  .arg(albumFileName));
            stop();
            return;
        }
        if (Prompter::question(
                this, tr("Warnung"),
                tr("Die Datei %1 existiert bereits auf dem Server!\nSoll die Datei überschrieben "
                   "werden?")
                    .arg(albumFileName)) != QMessageBox::Yes) {
            stop();
            return;
        }
    }
    // With no folder of the image name, the queued change into it fails and
    // slot_ftpChangeDirFinished makes it.
    if (!folder)
        return;
    if (folder->isFile) {
        Prompter::warning(
            this, tr("Fehler"),
            tr("Hochladen nicht möglich, da eine Datei mit dem Namen %1 existiert!").arg(imagesFolder));
        stop();
        return;
    }
    // An existing image folder is used only after a Yes; files in it are then overwritten without
    // asking again.
    if (Prompter::question(
            this, tr("Warnung"),
            tr("Der Ordner\n%1\nexistiert bereits auf dem Server!\nSollen die Foto-Dateien in "
               "diesen Ordner hochgeladen werden?\nACHTUNG: Existierende Foto-Dateien werden ohne "
               "weitere Nachfrage überschrieben!")
                .arg(imagesFolder)) != QMessageBox::Yes)
        stop();
}

void KQRPhotoAlbumUploadDialog::slot_ftpPutFinished(bool failed)
{
    if (failed) {
        setProgressText(tr("Hochladen fehlgeschlagen."));
        return;
    }
    // slot_ftpProgress stores each put's file size in currentBytes; a finished put moves it into
    // finishedBytes so the next file's percentage starts from there.
    finishedBytes += currentBytes;
    currentBytes = 0;
    resetProgressText();
}

void KQRPhotoAlbumUploadDialog::slot_ftpChangeDirFinished(bool failed)
{
    // With changingDirs false, the change was into the image folder: a failure means it is missing
    // and gets made, a success queues the images.
    if (!changingDirs) {
        // The image folder beside the pages.
        if (failed)
            ftpHandler->ftpMakeDir(imagesFolder);
        else
            uploadImages();
        return;
    }
    // Each success moves to the next part. After the last part the target folder is current, and
    // the pages are queued without reconnecting.
    if (!failed) {
        ++dirPartIndex;
        if (dirPartIndex < dirParts.size()) {
            ftpHandler->ftpChangeDir(dirParts.at(dirPartIndex));
            return;
        }
        changingDirs = false;
        dirParts.clear();
        dirPartIndex = 0;
        queuePageSequence(false);
        return;
    }
    // The question comes at most once per run: after the first Yes, askCreateDirs is false and
    // later missing parts are made without asking. A No drops the connection.
    if (askCreateDirs &&
        Prompter::question(this, tr("Warnung"),
                           tr("Der Pfad \n %1 \nexistiert nicht auf dem Server!\nSollen die nötigen Ordner "
                              "angelegt werden?")
                               .arg(targetDir)) != QMessageBox::Yes) {
        ftpHandler->ftpDisconnect();
        return;
    }
    askCreateDirs = false;
    // The missing part is made; slot_ftpMakeDirFinished then changes into it, so the walk resumes
    // at the same dirPartIndex.
    ftpHandler->ftpMakeDir(dirParts.at(dirPartIndex));
}

void KQRPhotoAlbumUploadDialog::slot_ftpMakeDirFinished(bool failed)
{
    if (!failed) {
        // After a folder is made, the change goes into it: the current path part during the walk,
        // otherwise the image folder, whose successful change then queues the images.
        ftpHandler->ftpChangeDir(changingDirs ? dirParts.at(dirPartIndex) : imagesFolder);
        return;
    }
    // A folder that cannot be made ends the walk and resets the form.
    dirParts.clear();
    dirPartIndex = 0;
    changingDirs = false;
    stopUpload(true);
}

void KQRPhotoAlbumUploadDialog::slot_ftpError(const QString &message)
{
    Prompter::critical(this, tr("FTP-Fehler"), message);
}

void KQRPhotoAlbumUploadDialog::slot_ftpProgress(qint64 done, qint64 total)
{
    // total is the size of the file now being sent. The percentage adds the bytes of finished
    // files: finishedBytes 400, done 100, totalBytes 1000 gives 50. The bar is clamped to 0–100;
    // the text shows the unclamped value padded to two places.
    currentBytes = total;
    const qint64 percent = totalBytes > 0 ? (done + finishedBytes) * 100 / totalBytes : 0;
    form.progressBar_->setValue(int(qBound<qint64>(0, percent, 100)));
    setProgressText(tr("Hochladen:  %1").arg(percent, 2) + QLatin1Char('%'));
}

void KQRPhotoAlbumUploadDialog::slot_ftpDone(bool failed)
{
    // The local pages are removed whatever the outcome.
    removeAlbumPages();
    // Success needs both a handler report without failure and no cancel. The address dialog is
    // shown, then this dialog closes as accepted.
    if (!failed && !uploadCancelled) {
        const bool encrypted = ftpHandler->wasEncrypted();
        setProgressText(encrypted ? tr("Hochladen beendet (verschlüsselt).")
                                  : tr("Hochladen beendet (unverschlüsselt)."));
        KQRPhotoAlbumUploadSuccessDialog success(this, albumAddress(host, targetDir, albumFileName),
                                                 encrypted);
        success.exec();
        accept();
        return;
    }
    if (failed) {
        setProgressText(tr("Hochladen fehlgeschlagen."));
        Prompter::critical(this, tr("Fotoalbum hochladen"), tr("Hochladen fehlgeschlagen."));
    } else {
        Prompter::critical(this, tr("Fotoalbum hochladen"), tr("Hochladen abgebrochen."));
    }
    // After a failure or cancel the run's state is cleared and the upload button is enabled again,
    // so a new run can start.
    uploadCancelled = false;
    changingDirs = false;
    askCreateDirs = true;
    dirParts.clear();
    dirPartIndex = 0;
    remotePageName.clear();
    albumFileName.clear();
    targetDir.clear();
    host.clear();
    form.upload_->setEnabled(true);
}

void KQRPhotoAlbumUploadDialog::closeDialog_clicked()
{
    // An enabled upload button means no run is going on, so closing needs no question.
    if (form.upload_->isEnabled()) {
        accept();
        return;
    }
    if (Prompter::question(this, tr("Warnung"),
                           tr("Wollen Sie das Hochladen des Fotoalbums wirklich abbrechen?")) !=
        QMessageBox::Yes)
        return;
    // A confirmed cancel drops the connection without its end report, resets the form and closes.
    abandonTransfer();
    stopUpload(true);
    reject();
}

void KQRPhotoAlbumUploadDialog::reject()
{
    // Closing the window ends a running transfer at once, without its end report: the
    // dialog is gone and must not speak any more.
    if (!form.upload_->isEnabled())
        abandonTransfer();
    QDialog::reject();
}

void KQRPhotoAlbumUploadDialog::removeAlbumPages()
{
    // Written into the private temporary folder for this run only; the pictures are the
    // document's own temporary copies and stay with it.
    for (const QString &page : qAsConst(albumPages))
        QFile::remove(page);
    // Cleared so a second call removes nothing.
    albumPages.clear();
}

void KQRPhotoAlbumUploadDialog::abandonTransfer()
{
    removeAlbumPages();
    // The pages are already gone even when the handler no longer exists.
    if (!ftpHandler)
        return;
    // Cutting the handler's signals to this dialog first keeps the reports of the disconnect,
    // ftpDone included, from reaching the slots.
    ftpHandler->disconnect(this);
    ftpHandler->ftpDisconnect();
}
