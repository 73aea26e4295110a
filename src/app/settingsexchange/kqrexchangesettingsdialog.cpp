/*
 * Saves the settings to a .sxf file, loads them from one, or restores one from the backup folder,
 * with the file work left to KQRSettingsExchange. accept_clicked() runs the action picked by the
 * radio buttons and closes the dialog only when that action returns true. An import first signals
 * any company formats it carried, and signals settingsImported() only when the whole file was
 * read.
 */
#include "app/settingsexchange/kqrexchangesettingsdialog.h"

#include "app/settingsexchange/kqrsettingsbackup.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"
#include "ui_kqrexchangesettingsdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

KQRExchangeSettingsDialog::KQRExchangeSettingsDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::KQRExchangeSettingsDialogClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->okButton->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")));
    ui->cancelButton->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")));
    // Cancel rejects at once, while OK closes only through accept_clicked().
    connect(ui->okButton, &QPushButton::clicked, this, &KQRExchangeSettingsDialog::accept_clicked);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

KQRExchangeSettingsDialog::~KQRExchangeSettingsDialog() = default;

bool KQRExchangeSettingsDialog::exportSettings(const QString &path)
{
    // Static, so callers can write a file without showing the dialog.
    return KQRSettingsExchange::exportSettings(path);
}

bool KQRExchangeSettingsDialog::exportSettings()
{
    QString path = Prompter::instance()->getSaveFileName(this, tr("Einstellungen speichern"),
                                                         QCoreApplication::applicationDirPath(),
                                                         tr("Settings Exchange Files (*.sxf)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return false;
    // The Linux file dialogs do not add the filter's suffix.
    const QString chosen = path;
    // Only a name with no suffix gets one: "bericht" becomes "bericht.sxf", while "bericht.txt" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sxf");
    // Both the name as typed and the completed name go to the helper; false stops before anything
    // is written.
    if (!KQRFileDialogHelper::mayReplaceCompleted(this, tr("Einstellungen speichern"), chosen, path))
        return false;
    if (exportSettings(path))
        return true;
    Prompter::critical(
        this, tr("Fehler"),
        tr("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(path)));
    return false;
}

bool KQRExchangeSettingsDialog::importSettings(bool restoreBackup)
{
    const auto answer = Prompter::question(this, tr("Einstellungen laden"),
                                           tr("Vorhandene Einstellungen werden überschrieben und gehen "
                                              "verloren.\nMöchten Sie dennoch Einstellungen "
                                              "laden?"),
                                           QMessageBox::Ok | QMessageBox::Cancel);
    // Any answer but Ok, closing the box included, stops before a file is chosen.
    if (answer != QMessageBox::Ok)
        return false;

    QString startFolder = QCoreApplication::applicationDirPath();
    if (restoreBackup) {
        startFolder = KQRSettingsBackup::folder();
        // Without the backup folder there is nothing to restore, so the user is told and nothing
        // is asked.
        if (!QDir(startFolder).exists()) {
            Prompter::critical(this, tr("Fehler"), tr("Es existieren keine gespeicherten Einstellungen."));
            return false;
        }
    }
    const QString path = Prompter::instance()->getOpenFileName(this, tr("Einstellungen laden"), startFolder,
                                                               tr("Settings Exchange Files (*.sxf)"));
    if (path.isEmpty())
        return false;

    const KQRSettingsExchange::ImportResult result = KQRSettingsExchange::importSettings(
        path,
        restoreBackup ? KQRSettingsExchange::ImportMode::Restore : KQRSettingsExchange::ImportMode::Load,
        this);
    // Sent before the completeness check, so formats from a partly read file still reach the
    // window.
    if (!result.companyFieldIndexes.isEmpty())
        emit companyFormatsImported(result.companyFieldIndexes, result.companyBrackets);
    // An incomplete read returns false, which keeps the dialog open.
    if (!result.complete)
        return false;
    emit settingsImported();
    return true;
}

void KQRExchangeSettingsDialog::removeCompleterSettings4Language(int language)
{
    KQRSettingsExchange::removeCompleterSettings4Language(language);
}

void KQRExchangeSettingsDialog::removeCompleterSettings()
{
    KQRSettingsExchange::removeCompleterSettings();
}

void KQRExchangeSettingsDialog::accept_clicked()
{
    bool done = false;
    // With no radio button checked, done stays false and the dialog stays open.
    if (ui->radioButtonSave->isChecked())
        done = exportSettings();
    else if (ui->radioButtonLoad->isChecked())
        done = importSettings(false);
    else if (ui->radioButtonRestore->isChecked())
        done = importSettings(true);
    if (done)
        accept();
}
