#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Tells that the album is on the server and offers its web address, which the user may
// still correct before the browser is started with it.
class KQRPhotoAlbumUploadSuccessDialog : public QDialog
{
    Q_OBJECT
public:
    KQRPhotoAlbumUploadSuccessDialog(QWidget *parent, const QString &url);

    QLineEdit *urlEdit() const { return lineEditUrl; }
    QPushButton *startBrowserButton() const { return startBrowser_; }
    QPushButton *closeButton() const { return closeDialog_; }

public slots:
    void startBrowser_clicked();

private:
    QLineEdit *lineEditUrl;
    QPushButton *startBrowser_;
    QPushButton *closeDialog_;
};
