#pragma once

#include <QDialog>

class KQRDocument;
class QComboBox;
class QPushButton;

// Chooses the layout of a local photo album and has its script build the album.
class KQRPhotoAlbumDialog : public QDialog
{
    Q_OBJECT
public:
    KQRPhotoAlbumDialog(QWidget *parent, KQRDocument *document);

public slots:
    void ok_clicked();
    void scriptErrorOccured(const QString &file, int line, const QString &message);

public:
    // One error of an album script, shown while the script waits.
    static void showScriptError(QWidget *parent, const QString &file, int line, const QString &message);

private:
    QPushButton *okButton;
    QPushButton *cancelButton;
    QComboBox *layoutComboBox;
    KQRDocument *document;
};
