#pragma once

#include "document/maintenance/kqrfilesizecheck.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class KQRFileSizeDialog;
}

// Shown after opening a large document: offers the master-data export and lets the user
// switch the warning off for this file.
class KQRFileSizeDialog : public QDialog
{
    Q_OBJECT
public:
    KQRFileSizeDialog(QWidget *parent, const QString &message);
    ~KQRFileSizeDialog() override;

    // Both false when the dialog was closed without a button.
    bool dontShowAgain() const { return m_dontShowAgain; }
    bool doExport() const { return m_doExport; }

    // Runs the dialog for the file-size check, with the host's window as parent.
    static KQRFileSizeCheck::Choice ask(const QString &message);

public slots:
    void ok_clicked();
    void cancel_clicked();

private:
    std::unique_ptr<Ui::KQRFileSizeDialog> ui;
    bool m_dontShowAgain = false;
    bool m_doExport = false;
};
