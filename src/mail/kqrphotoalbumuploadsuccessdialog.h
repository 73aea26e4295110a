#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Tells that the album is on the server, whether it went there encrypted, and offers its web
// address, which the user may still correct before the browser is started with it.
class KQRPhotoAlbumUploadSuccessDialog : public QDialog
{
    Q_OBJECT
public:
    KQRPhotoAlbumUploadSuccessDialog(QWidget *parent, const QString &url, bool encrypted);

    QLineEdit *urlEdit() const { return lineEditUrl; }
    QString encryptionText() const;
    QPushButton *startBrowserButton() const { return startBrowser_; }
    QPushButton *closeButton() const { return closeDialog_; }

public slots:
    void startBrowser_clicked();

private:
    QLineEdit *lineEditUrl;
    QLabel *labelEncryption;
    QPushButton *startBrowser_;
    QPushButton *closeDialog_;
};
