#pragma once

#include "mail/ftp/kqrftpentry.h"
#include "ui_kqrphotoalbumuploaddialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class KQRDocument;
class KQRFtpHandler;

// Publishes the photos of chosen reports as web pages on the user's FTP server: the form,
// its settings, the layout script that writes the pages (this file's .cpp) and the FTP
// transfer with its progress (kqrphotoalbumuploadtransfer.cpp).
class KQRPhotoAlbumUploadDialog : public QDialog
{
    Q_OBJECT
public:
    KQRPhotoAlbumUploadDialog(QWidget *parent, KQRDocument *document, QList<int> &entryIds);
    ~KQRPhotoAlbumUploadDialog() override;

    static const QString photoAlbumLayoutIndexSettingsKey; // "PhotoAlbumUploadDialog/Layout-Index"
    static const QString photoAlbumLayoutSettingsKey;      // "PhotoAlbumUploadDialog/Layout"
    static const QString hostNameSettingsKey;              // "PhotoAlbumUploadDialog/Host"
    static const QString userIDSettingsKey;                // "PhotoAlbumUploadDialog/User-ID"
    // Only ever read, to move an old plain-text password into the keyring and erase it.
    static const QString passwordSettingsKey;         // "PhotoAlbumUploadDialog/LIP"
    static const QString filenameSettingsKey;         // "PhotoAlbumUploadDialog/Filename"
    static const QString rememberPasswordSettingsKey; // "PhotoAlbumUploadDialog/remember"
    // The keyring entry of the remembered password.
    static const QString passwordKeychainKey;
    static const int defaultLayoutIndex;
    static const QString defaultString;
    static const bool defaultRememberPassword;

    // The upload layout script of a layout choice; empty for a choice without one.
    static QString layoutScript(int index);

    void init();
    void restore_settings();
    void save_settings();
    int countPhotos();
    // The photos of the given reports (the five photo lists of each).
    static int countPhotos(KQRDocument *document, const QList<int> &ids);

public slots:
    void fotoLayoutSelection(int index);
    void slot_photosPerPageChanged(int value);
    void upload_clicked();
    void scriptErrorOccured(const QString &file, int line, const QString &message);
    void closeDialog_clicked();
    void reject() override;
    void stopUpload(bool stop);
    void resetProgressText();
    void setProgressText(const QString &text);

    // The FTP handler's reports (kqrphotoalbumuploadtransfer.cpp).
    void slot_ftpConnectStarted(int id);
    void slot_ftpLoginStarted(int id);
    void slot_ftpListStarted(int id);
    void slot_ftpPutStarted(int id);
    void slot_ftpConnectFinished(bool failed);
    void slot_ftpLoginFinished(bool failed);
    void slot_ftpListFinished(bool failed, const QList<KQRFtpEntry> &entries);
    void slot_ftpPutFinished(bool failed);
    void slot_ftpChangeDirFinished(bool failed);
    void slot_ftpMakeDirFinished(bool failed);
    void slot_ftpError(const QString &message);
    void slot_ftpDone(bool failed);
    void slot_ftpProgress(qint64 done, qint64 total);

public:
    // Queues the send of localFile under remotePageName; false when nothing could be queued.
    bool uploadFile();
    void uploadImages();
    // The album's web address: the host with "http" for "ftp", the folder as typed, the page.
    static QString albumAddress(const QString &host, const QString &targetDir, const QString &albumFileName);
    // Local file of further page i: the main page file's name with "_i" before ".html".
    static QString furtherPageFile(const QString &pageFile, int page);

private:
    // Whether "Passwort speichern" can be offered; otherwise the box says why.
    void setUpRememberPassword();
    // The FTP side: the handler and its connections (end of init) and the transfer of
    // what the layout script wrote (end of upload_clicked).
    void setUpFtpHandler();
    void startTransfer();
    // Listing, pages and the change into the image folder, queued in one go.
    void queuePageSequence(bool connectFirst);
    // Drops the connection without its end report (the dialog is going away).
    void abandonTransfer();
    // Removes the pages the layout script wrote for this run.
    void removeAlbumPages();

    // Public for the FTP transfer and tests, which read the state of a run.
public:
    Ui_KQRPhotoAlbumUploadDialog form;
    KQRDocument *currentDocument;
    QList<int> entryIds;
    QPointer<KQRFtpHandler> ftpHandler;
    bool uploadCancelled = false;
    bool changingDirs = false;
    QStringList dirParts;
    int dirPartIndex = 0;
    QString remotePageName;
    QString albumFileName;
    QString albumBaseName;
    QString albumSuffix;
    QString targetDir;
    bool askCreateDirs = true;
    QString layoutFile;
    QString localFile;
    QString documentTempDir;
    QStringList albumPages; // the pages written for the running upload
    QString imagesFolder;
    qint64 totalBytes = 0;
    qint64 finishedBytes = 0;
    qint64 currentBytes = 0;
    QString host;

private:
    bool keyringAvailable = false;
};
