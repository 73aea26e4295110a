#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class KQRNumberSettingDialog;
}

// One whole-number setting with an explanation, a default button, OK and Cancel. The value
// is read when the dialog is shown and stored only by OK.
class KQRNumberSettingDialog : public QDialog
{
    Q_OBJECT
public:
    struct Setting {
        QString key;
        int defaultValue;
        int minimum;
        int maximum;
        int step;
        int widthInX; // spin box width in widths of "X"
    };

    KQRNumberSettingDialog(QWidget *parent, const Setting &setting, const QString &title,
                           const QString &explanation, const QString &label);
    ~KQRNumberSettingDialog() override;

    int value() const;

public slots:
    void save_clicked();
    void default_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::KQRNumberSettingDialog> ui;
    Setting setting;
};
