#pragma once

#include "printing/cwkconfig.h"

#include <QDialog>

class QSpinBox;

// The largest width and height new photos are stored with.
class KQRFotoConfigDialog : public QDialog
{
    Q_OBJECT
public:
    static const QString ImageSizeSettingsKey; // "foto/imagesize"
    static const QString PicturePath;
    static const QString Suffix;

    explicit KQRFotoConfigDialog(QWidget *parent = nullptr);
    QSpinBox *spinBox() const { return spin; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void save_clicked();
    void default_clicked();

private:
    QSpinBox *spin = nullptr;
};

// The size new sketches are created with.
class KQRSketchSizeDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MinValue = CWkConfig::MinSketchSize;
    static constexpr int MaxValue = CWkConfig::MaxSketchSize;
    static constexpr int SingleStep = 10;
    static constexpr int SpinBoxWidth = 10;

    explicit KQRSketchSizeDialog(QWidget *parent = nullptr);
    QSpinBox *widthBox() const { return width; }
    QSpinBox *heightBox() const { return height; }

    // The stored sketch size, clamped to the dialog's range.
    static QSize sketchSize();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void slotDefaultClicked();
    void slotSaveClicked();

private:
    QSpinBox *width = nullptr;
    QSpinBox *height = nullptr;
};
