#pragma once

#include <QDialog>
#include <QList>

class QRadioButton;

// The picture format of an export of several photos: 1 PNG, 2 JPEG, 3 TIFF, 4 BMP.
class KQRImageFileFormatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KQRImageFileFormatDialog(QWidget *parent = nullptr);

    // PNG unless OK was pressed with another format; Escape keeps PNG.
    int getSelectedFileFormat() const { return m_format; }

private slots:
    void on_pushButtonOK_clicked();

private:
    QList<QRadioButton *> m_buttons;
    int m_format = 1;
};
