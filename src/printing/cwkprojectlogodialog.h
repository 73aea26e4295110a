#pragma once

#include <QDialog>

#include <functional>

class CWkProjectLogoPanel;
class QPushButton;
class QTabWidget;

// "Logo bearbeiten": the two project logos on two tabs. OK stores both panels, each in a
// transaction of its own; cancel stores nothing.
class CWkProjectLogoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CWkProjectLogoDialog(QWidget *parent = nullptr);

    // Opens the photo size settings (the photos library sets it); without it the
    // "Einstellungen" button stays disabled.
    static std::function<void(QWidget *parent)> photoSizeDialog;

    CWkProjectLogoPanel *panel1 = nullptr;
    CWkProjectLogoPanel *panel2 = nullptr;
    QTabWidget *tabs = nullptr;
    QPushButton *settingsButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *okButton = nullptr;

public slots:
    void settings_clicked();
    void accept_clicked();

protected:
    void showEvent(QShowEvent *event) override;
};
