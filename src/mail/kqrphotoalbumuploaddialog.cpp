/*
 * Prepares and starts the FTP upload of a web photo album built from the chosen entries of a
 * document. The constructor fills the form and restores the last layout, host, user and file name,
 * plus a remembered password from the password store. Pressing upload checks the inputs, saves the
 * settings and derives the page and image-folder names. The layout script then writes the pages,
 * the page files are collected, and startTransfer is called. Every failure clears the collected
 * pages and leaves the dialog ready for another try.
 */
#include "mail/kqrphotoalbumuploaddialog.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "mail/kqrphotoalbumdialog.h"
#include "mail/kqrphotoalbumpasswordstore.h"
#include "platform/busycursor.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"
#include "script/kqrscriptenv.h"
#include "script/scriptsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

const QString KQRPhotoAlbumUploadDialog::photoAlbumLayoutIndexSettingsKey =
    QStringLiteral("PhotoAlbumUploadDialog/Layout-Index");
const QString KQRPhotoAlbumUploadDialog::photoAlbumLayoutSettingsKey =
    QStringLiteral("PhotoAlbumUploadDialog/Layout");
const QString KQRPhotoAlbumUploadDialog::hostNameSettingsKey = QStringLiteral("PhotoAlbumUploadDialog/Host");
const QString KQRPhotoAlbumUploadDialog::userIDSettingsKey = QStringLiteral("PhotoAlbumUploadDialog/User-ID");
const QString KQRPhotoAlbumUploadDialog::passwordSettingsKey = QStringLiteral("PhotoAlbumUploadDialog/LIP");
const QString KQRPhotoAlbumUploadDialog::filenameSettingsKey =
    QStringLiteral("PhotoAlbumUploadDialog/Filename");
const QString KQRPhotoAlbumUploadDialog::rememberPasswordSettingsKey =
    QStringLiteral("PhotoAlbumUploadDialog/remember");
const QString KQRPhotoAlbumUploadDialog::passwordKeychainKey = QStringLiteral("PhotoAlbumUploadDialog/FTP");
const int KQRPhotoAlbumUploadDialog::defaultLayoutIndex = 0;
const QString KQRPhotoAlbumUploadDialog::defaultString = QStringLiteral("");
const bool KQRPhotoAlbumUploadDialog::defaultRememberPassword = false;

static const QString Resources = QStringLiteral(":/KQRMainWindow/Resources/");

KQRPhotoAlbumUploadDialog::KQRPhotoAlbumUploadDialog(QWidget *parent, KQRDocument *document,
                                                     QList<int> &entryIds)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      currentDocument(document), entryIds(entryIds)
{
    // setupUi must run first, because every later step uses the widgets it creates.
    form.setupUi(this);
    setWindowIcon(QIcon(Resources + QStringLiteral("icon-fotoalbum-net.png")));
    form.upload_->setIcon(QIcon(Resources + QStringLiteral("icon-allgemein-ok.png")));
    form.closeDialog_->setIcon(QIcon(Resources + QStringLiteral("icon-allgemein-cancel.png")));
    init();
}

KQRPhotoAlbumUploadDialog::~KQRPhotoAlbumUploadDialog()
{
    removeAlbumPages();
}

// Maps the built-in layout indices 0 to 2 to their script in the scripts folder as a cleaned
// absolute path; for example, 1 gives "<scripts>/photoalbum.upload.js". Index 3 (the own layout)
// and any other value give an empty string, which upload_clicked rejects as a missing layout.
QString KQRPhotoAlbumUploadDialog::layoutScript(int index)
{
    static const char *files[] = {"photoalbum-tab.upload.js", "photoalbum.upload.js",
                                  "photoalbum-ot.upload.js"};
    if (index < 0 || index > 2)
        return QString();
    return QDir::cleanPath(
        QFileInfo(scriptsFolder() + QLatin1Char('/') + QLatin1String(files[index])).absoluteFilePath());
}

void KQRPhotoAlbumUploadDialog::init()
{
    connect(form.closeDialog_, &QPushButton::clicked, this, &KQRPhotoAlbumUploadDialog::closeDialog_clicked);
    connect(form.upload_, &QPushButton::clicked, this, &KQRPhotoAlbumUploadDialog::upload_clicked);

    // Cleared first so these four entries replace whatever the form put there. Their order must
    // agree with layoutScript and with index 3 meaning the own layout.
    form.fotoLayout_->clear();
    form.fotoLayout_->addItems({tr("Foto-Tabelle mit Texten"), tr("Foto-Spalte mit Texten"),
                                tr("Foto-Spalte nur mit Foto-Kommentaren"), tr("Eigenes Layout wählen")});
    form.fotoLayout_->setSizePolicy(QSizePolicy::Expanding, form.fotoLayout_->sizePolicy().verticalPolicy());

    setUpFtpHandler();

    // Upload state starts as for a fresh run; upload_clicked resets it again on each press.
    uploadCancelled = false;
    changingDirs = false;
    askCreateDirs = true;
    form.progressBar_->reset();
    form.progressBar_->hide();
    form.upload_->setEnabled(true);

    // Must come before restore_settings, which reads keyringAvailable to decide whether to read,
    // move or ignore a stored password.
    setUpRememberPassword();
    restore_settings();

    // Connected after restoring, so the restored index does not count as a choice.
    connect(form.fotoLayout_, QOverload<int>::of(&QComboBox::activated), this,
            &KQRPhotoAlbumUploadDialog::fotoLayoutSelection);

    const int count = countPhotos();
    form.lblPhotoCnt->setText(tr("Das Fotoalbum umfasst %1 Fotos.").arg(count));
    form.lblPhotosPerPage->setText(tr("Fotos pro Seite:"));
    // The value is clamped to the box's maximum: 250 photos with a maximum of 99 shows 99. It is
    // set before valueChanged is connected, so slot_photosPerPageChanged is not called here.
    form.spinBoxPhotosPerPage->setValue(qMin(count, form.spinBoxPhotosPerPage->maximum()));
    // All photos on one page unless the user says otherwise, also beyond what the box shows.
    if (currentDocument)
        currentDocument->setPhotoAlbumPhotosPerPage(count);
    connect(form.spinBoxPhotosPerPage, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KQRPhotoAlbumUploadDialog::slot_photosPerPageChanged);
}

void KQRPhotoAlbumUploadDialog::setUpRememberPassword()
{
    QString reason;
    // The keyring is asked once per dialog. The result governs the checkbox, restore_settings and
    // save_settings for the dialog's whole lifetime.
    keyringAvailable = KQRPhotoAlbumPasswordStore::instance()->isAvailable(&reason);
    form.rememberPassword_->setEnabled(keyringAvailable);
    if (keyringAvailable) {
        form.lblRememberPassword_->clear();
        form.rememberPassword_->setToolTip(tr("Das Passwort wird im Schlüsselbund des Systems gespeichert."));
        return;
    }
    // The box is unticked and disabled; restore_settings keeps it unticked too by checking
    // keyringAvailable.
    form.rememberPassword_->setChecked(false);
    const QString why = tr("Kein Schlüsselbund verfügbar: Das Passwort kann nicht gespeichert werden.");
    form.lblRememberPassword_->setText(tr("Kein Schlüsselbund verfügbar"));
    // The store's reason, when it gave one, is appended on its own line of the tooltip.
    form.rememberPassword_->setToolTip(reason.isEmpty() ? why : why + QLatin1Char('\n') + reason);
    form.rememberPassword_->setAccessibleDescription(why);
}

void KQRPhotoAlbumUploadDialog::restore_settings()
{
    QSettings settings;
    // Setting the index programmatically emits no activated signal, so layoutFile is derived at
    // the end of this method instead.
    form.fotoLayout_->setCurrentIndex(
        settings.value(photoAlbumLayoutIndexSettingsKey, defaultLayoutIndex).toInt());
    form.host_->setText(settings.value(hostNameSettingsKey, defaultString).toString());
    form.userID_->setText(settings.value(userIDSettingsKey, defaultString).toString());
    form.filename_->setText(settings.value(filenameSettingsKey, defaultString).toString());
    bool remember = settings.value(rememberPasswordSettingsKey, defaultRememberPassword).toBool();

    KQRPhotoAlbumPasswordStore *store = KQRPhotoAlbumPasswordStore::instance();
    QString password;
    // A password kept in plain text by an older version moves into the keyring; the
    // settings file keeps no trace of it either way.
    const QString plain = settings.value(passwordSettingsKey).toString();
    // The old entry is removed and synced right away, before the keyring write, so it is gone even
    // if that write fails.
    if (settings.contains(passwordSettingsKey)) {
        settings.remove(passwordSettingsKey);
        settings.sync();
    }
    if (!plain.isEmpty()) {
        password = plain;
        QString error;
        // Only a successful keyring write turns remembering on. Otherwise the password still fills
        // the field for this session but is kept nowhere.
        if (keyringAvailable && store->writePassword(passwordKeychainKey, plain, &error)) {
            remember = true;
            settings.setValue(rememberPasswordSettingsKey, true);
        }
    } else if (remember && keyringAvailable) {
        QString error;
        // The result is not checked; on failure the field gets whatever the store left in
        // password.
        store->readPassword(passwordKeychainKey, &password, &error);
    }
    form.password_->setText(password);
    form.rememberPassword_->setChecked(remember && keyringAvailable);

    const int index = form.fotoLayout_->currentIndex();
    // Index 3 is the own layout, whose path save_settings stored; the other indices map to
    // built-in scripts.
    if (index == 3)
        layoutFile = settings.value(photoAlbumLayoutSettingsKey, defaultString).toString();
    else
        layoutFile = layoutScript(index);
}

// Called from upload_clicked only after the inputs have passed their checks.
void KQRPhotoAlbumUploadDialog::save_settings()
{
    QSettings settings;
    settings.setValue(photoAlbumLayoutIndexSettingsKey, form.fotoLayout_->currentIndex());
    settings.setValue(photoAlbumLayoutSettingsKey, layoutFile);
    settings.setValue(hostNameSettingsKey, form.host_->text());
    settings.setValue(userIDSettingsKey, form.userID_->text());
    settings.setValue(filenameSettingsKey, form.filename_->text());
    // Without a keyring, remembering is stored as off whatever the checkbox says.
    const bool remember = keyringAvailable && form.rememberPassword_->isChecked();
    settings.setValue(rememberPasswordSettingsKey, remember);
    // This also drops any plain-text password entry still in the file.
    settings.remove(passwordSettingsKey);
    settings.sync();

    if (!keyringAvailable)
        return;
    KQRPhotoAlbumPasswordStore *store = KQRPhotoAlbumPasswordStore::instance();
    QString error;
    // Unticking the box forgets a remembered password at the next upload.
    const bool ok = remember ? store->writePassword(passwordKeychainKey, form.password_->text(), &error)
                             : store->deletePassword(passwordKeychainKey, &error);
    // A keyring failure only warns; the upload goes on.
    if (!ok)
        Prompter::warning(this, tr("Fotoalbum hochladen"),
                          tr("Der Schlüsselbund hat das Passwort nicht angenommen.\n%1").arg(error));
}

int KQRPhotoAlbumUploadDialog::countPhotos()
{
    return countPhotos(currentDocument, entryIds);
}

// Counts the photos of the entries whose id is in ids, summing for each such entry the rows of its
// photo models of kinds 1 to 5. An invalid document, or one without an entry model, gives 0. Ids
// not found among the entries add nothing, and an id repeated in ids counts once because ids
// become a set.
int KQRPhotoAlbumUploadDialog::countPhotos(KQRDocument *document, const QList<int> &ids)
{
    if (!document || !document->isStateValid())
        return 0;
    KQRSqlTableModel *entries = document->modelEntryAll();
    if (!entries)
        return 0;
    entries->fetch_all();
    const QSet<int> chosen(ids.cbegin(), ids.cend());
    const int idColumn = entries->fieldIndex(QStringLiteral("id"));
    int count = 0;
    for (int row = 0; row < entries->rowCount(); ++row) {
        // The id column is looked up by name, so its position in the model does not matter.
        const int id = entries->data(entries->index(row, idColumn), Qt::EditRole).toInt();
        if (!chosen.contains(id))
            continue;
        for (int kind = 1; kind <= 5; ++kind) {
            // A kind without a model adds nothing.
            if (KQRSqlTableModel *photos = document->modelEntryPhoto(id, kind)) {
                photos->fetch_all();
                count += photos->rowCount();
            }
        }
    }
    return count;
}

void KQRPhotoAlbumUploadDialog::fotoLayoutSelection(int index)
{
    // The own layout asks for a .js file, starting in the scripts folder; layoutFile takes
    // whatever the file dialog returns.
    if (index == 3) {
        const QString start =
            QDir::cleanPath(QFileInfo(scriptsFolder()).absoluteFilePath()) + QLatin1Char('/');
        layoutFile = KQRFileDialogHelper::getOpenFileName(this, tr("Layout-Datei auswählen"), start,
                                                          tr("Fotoalbum Layout Dateien (*.js)"), nullptr, {},
                                                          KQRFileDialogHelper::FD_NONE);
        return;
    }
    layoutFile = layoutScript(index);
}

void KQRPhotoAlbumUploadDialog::slot_photosPerPageChanged(int value)
{
    if (currentDocument)
        currentDocument->setPhotoAlbumPhotosPerPage(value);
}

void KQRPhotoAlbumUploadDialog::upload_clicked()
{
    // Checked first, so a missing document is reported before any state is reset or input is read.
    if (!currentDocument || !currentDocument->isStateValid()) {
        Prompter::critical(this, tr("Fehler"), tr("Es ist kein Werkolog geöffnet."));
        return;
    }

    // Every per-run field is cleared so nothing of an earlier finished or failed run carries into
    // this one.
    uploadCancelled = false;
    changingDirs = false;
    askCreateDirs = true;
    dirParts.clear();
    dirPartIndex = 0;
    remotePageName.clear();
    albumFileName.clear();
    targetDir.clear();
    currentDocument->clearListOfUploadImages();
    form.progressBar_->reset();

    host = form.host_->text();
    const QString userId = form.userID_->text();
    const QString password = form.password_->text();
    const QString targetName = form.filename_->text();

    const struct {
        bool missing;
        const char *text;
    } checks[] = {
        {layoutFile.isEmpty(), QT_TR_NOOP("Sie müssen ein Layout auswählen!")},
        {host.isEmpty(), QT_TR_NOOP("Sie müssen einen Hostnamen eingeben!")},
        {userId.isEmpty(), QT_TR_NOOP("Sie müssen eine User-ID eingeben!")},
        {password.isEmpty(), QT_TR_NOOP("Sie müssen ein Passwort eingeben!")},
        {targetName.isEmpty(), QT_TR_NOOP("Sie müssen einen Dateinamen eingeben!")},
    };
    // The checks run in table order and only the first missing field is reported. tr on check.text
    // translates the text marked by QT_TR_NOOP.
    for (const auto &check : checks) {
        if (check.missing) {
            Prompter::warning(this, tr("Fehlende Eingabe"), tr(check.text));
            return;
        }
    }

    setProgressText(tr("Hochladen wird vorbereitet."));
    // Disabled for the run; each failure path below enables it again.
    form.upload_->setEnabled(false);

    host = host.simplified();
    if (!host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        host.prepend(QLatin1String("ftp://"));

    // Saved before the script runs, so the typed values and the password choice are kept even if
    // the upload then fails.
    save_settings();

    // Target name: page name, base name and suffix on the server, the image folder beside it.
    const QString target = QDir::fromNativeSeparators(targetName);
    const QFileInfo targetInfo(target);
    albumFileName = targetInfo.fileName();
    albumBaseName = targetInfo.completeBaseName();
    albumSuffix = targetInfo.suffix();
    // The comparison is case-sensitive. "album.html" keeps its name, with base "album" and suffix
    // "html". "album.HTM" or "album.v2" become "album.HTM.htm" or "album.v2.htm", with that whole
    // typed name as the base.
    if (albumSuffix != QLatin1String("htm") && albumSuffix != QLatin1String("html")) {
        // The further pages and the links between the pages are named after the main page as
        // it goes to the server, dots of the typed name included.
        albumBaseName = albumFileName;
        albumFileName += QLatin1String(".htm");
        albumSuffix = QStringLiteral("htm");
    }
    remotePageName = albumFileName;
    // This is the folder part of the typed name, or "." when it has none; for example,
    // "pub/album.html" gives "pub".
    targetDir = targetInfo.path();
    currentDocument->setPhotoAlbumFileName(albumBaseName);
    currentDocument->setPhotoAlbumFileSuffix(albumSuffix);
    // Cuts the suffix and its dot from the page name: "album.html" gives "album_images", and
    // "album.v2.htm" gives "album.v2_images".
    imagesFolder = albumFileName.left(albumFileName.size() - (albumSuffix == QLatin1String("html") ? 5 : 4)) +
                   QLatin1String("_images");
    currentDocument->setPhotoAlbumDir(imagesFolder);

    const QFileInfo layoutInfo(QDir::fromNativeSeparators(layoutFile));
    currentDocument->setPhotoAlbumEntryIds(entryIds);
    // Only what this run's script writes is sent, never the pages of an earlier run.
    currentDocument->setPhotoAlbumPageFile(QString());
    currentDocument->setPhotoAlbumPageCnt(0);

    QString unreadable;
    {
        // This block ends scriptEnv, its connection and the busy cursor before the pages are
        // collected and any error box is shown.
        KQRScriptEnv scriptEnv;
        connect(&scriptEnv, &KQRScriptEnv::scriptErrorOccured, this,
                &KQRPhotoAlbumUploadDialog::scriptErrorOccured);
        KQROverrideCursor busy;
        unreadable =
            scriptEnv.processPhotoAlbum4Upload(currentDocument, layoutInfo.fileName(), layoutInfo.path());
    }
    removeAlbumPages(); // an earlier run's, should any be left
    const QString firstPage = currentDocument->getPhotoAlbumPageFile();
    if (!firstPage.isEmpty()) {
        albumPages << firstPage;
        // The script reports the first page and the page count, and the further names come from
        // furtherPageFile. A count of 3 adds pages 1 and 2; a count of 0 or 1 gives only the first
        // page.
        for (int i = 1; i < currentDocument->getPhotoAlbumPageCnt(); ++i)
            albumPages << furtherPageFile(firstPage, i);
    }
    // Every failure after the script ran takes this path: it drops the collected pages, shows the
    // message, allows another try and marks the run as cancelled.
    auto fail = [this](const QString &message) {
        removeAlbumPages();
        Prompter::critical(this, tr("Fehler"), message);
        form.upload_->setEnabled(true);
        stopUpload(true);
    };
    // Only a null result counts as success. Any other value, even an empty string, is shown as the
    // name of the unreadable script.
    if (!unreadable.isNull()) {
        fail(tr("Layout-Script\n%1\nkonnte nicht geöffnet werden.\nFotoalbum konnte nicht erstellt werden.")
                 .arg(unreadable));
        return;
    }
    form.progressBar_->show();
    localFile = currentDocument->getPhotoAlbumPageFile();
    // An empty page file means the script ran without writing the main page.
    if (localFile.isEmpty()) {
        fail(tr("Fehler im Layout-Script: HTML-Datei wurde nicht erstellt.\nFotoalbum konnte nicht erstellt "
                "werden."));
        return;
    }
    documentTempDir = currentDocument->getTempDirectory();
    // An empty temp directory path is reported as a missing photo folder.
    if (documentTempDir.isEmpty()) {
        fail(tr("Fehler im Layout-Script: Foto-Ordner wurde nicht erstellt.\nFotoalbum konnte nicht erstellt "
                "werden."));
        return;
    }
    // Reached only when the script ran, a main page exists and the temp directory is known.
    startTransfer();
}

void KQRPhotoAlbumUploadDialog::scriptErrorOccured(const QString &file, int line, const QString &message)
{
    // Uses the album dialog's box, so both dialogs report script errors alike.
    KQRPhotoAlbumDialog::showScriptError(this, file, line, message);
}

void KQRPhotoAlbumUploadDialog::stopUpload(bool stop)
{
    // A false argument changes nothing.
    if (!stop)
        return;
    form.progressBar_->reset();
    setProgressText(tr("Hochladen abgebrochen."));
    // The flag is also set on every failure, through fail in upload_clicked.
    uploadCancelled = true;
}

void KQRPhotoAlbumUploadDialog::resetProgressText()
{
    form.lblProgressBar_->clear();
}

void KQRPhotoAlbumUploadDialog::setProgressText(const QString &text)
{
    form.lblProgressBar_->setText(text);
}
