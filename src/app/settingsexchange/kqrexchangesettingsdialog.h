#pragma once

#include "app/settingsexchange/kqrsettingsexchange.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class KQRExchangeSettingsDialogClass;
}

// "Einstellungen speichern/laden": save the settings to a file, load them from one, or
// restore the automatic backup. Built by the main window's command for each use.
class KQRExchangeSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KQRExchangeSettingsDialog(QWidget *parent = nullptr);
    ~KQRExchangeSettingsDialog() override;

    // Writes the settings-exchange file; false when nothing was written.
    static bool exportSettings(const QString &path);
    // Asks for the target and writes it; false when cancelled or the write failed.
    bool exportSettings();
    // Loads a chosen file (false) or the automatic backup (true); true when the whole
    // file was read.
    bool importSettings(bool restoreBackup);

    static void removeCompleterSettings4Language(int language);
    static void removeCompleterSettings();

signals:
    // A whole file was read: the shell re-initialises the completion lists and lets the
    // project data apply the imported column widths.
    void settingsImported();
    // The file carried the company output formats; the formats in force should follow.
    // Field indexes: format 1 fields 1-3, format 2 fields 1-4; brackets: format 1 fields
    // 2 and 3, format 2 fields 3 and 4.
    void companyFormatsImported(const QList<int> &fieldIndexes, const QList<bool> &brackets);

public slots:
    void accept_clicked();

private:
    std::unique_ptr<Ui::KQRExchangeSettingsDialogClass> ui;
};
