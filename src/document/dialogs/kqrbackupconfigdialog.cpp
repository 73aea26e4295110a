/*
 * Sets how many backup files saving keeps, as a preset of the shared number-setting dialog. The
 * key and limits come from the backup rotation, so the dialog and saving read one stored value.
 */
#include "document/dialogs/kqrbackupconfigdialog.h"

#include "document/lifecycle/backuprotation.h"

// The default is the one saving uses, so the dialog never shows a value that is not in effect.
const QString KQRBackupConfigDialog::NumberOfBackupsSettingsKey =
    QLatin1String(BackupRotation::NumberOfBackupsSettingsKey);

// The spin box steps by 1 and is seven X widths wide; the texts are German source strings passed
// through tr().
KQRBackupConfigDialog::KQRBackupConfigDialog(QWidget *parent)
    : KQRNumberSettingDialog(
          parent,
          {NumberOfBackupsSettingsKey, BackupRotation::DefaultNumberOfBackups,
           BackupRotation::MinNumberOfBackups, BackupRotation::MaxNumberOfBackups, 1, 7},
          tr("Datensicherung Backups"),
          tr("Hier legen Sie fest, wieviele Backup-Dateien maximal erzeugt werden.\nEine neue "
             "Backup-Datei wird immer dann erzeugt, wenn Sie das\nWerkolog speichern.\nSie dient "
             "der Wiederherstellung vorheriger Versionen durch\nUmbenennen der Dateiendung.\nJe "
             "höher die Anzahl, desto ältere Versionen können\nwiederhergestellt werden aber desto "
             "größer ist der Speicherbedarf.\n"),
          tr("Anzahl der Sicherungs-Dateien:"))
{
}
