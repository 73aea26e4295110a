#pragma once

#include <QDialog>
#include <QFont>

class CWkTextDemo;
class QPushButton;

// "Schriftarten ändern": chooses the header, headings, contents and footer fonts.
class CWkConfigDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CWkConfigDialog(QWidget *parent = nullptr);

    static constexpr int DefaultDialogWidth = 35;

    void save_settings();
    void restore_settings();

    CWkTextDemo *headerSample = nullptr;
    CWkTextDemo *titleSample = nullptr;
    CWkTextDemo *contentsSample = nullptr;
    CWkTextDemo *footerSample = nullptr;
    QPushButton *headerButton = nullptr;
    QPushButton *titleButton = nullptr;
    QPushButton *contentsButton = nullptr;
    QPushButton *footerButton = nullptr;
    QPushButton *defaultButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // The font chooser; tests replace it. Returns false when the user cancels.
    using FontChooser = bool (*)(QFont &font, QWidget *parent, const QString &title);
    static void setFontChooser(FontChooser chooser); // nullptr restores QFontDialog

public slots:
    void header_clicked();
    void title_clicked();
    void contents_clicked();
    void footer_clicked();
    void default_clicked();
    void accept_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFont(CWkTextDemo *sample, const QString &title);
};
