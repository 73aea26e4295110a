/*
 * Sets the file-size threshold for the follow-up-file prompt, using the number-setting dialog with
 * the key and bounds of the file-size check.
 */
#include "document/dialogs/kqrfilesizeconfigdialog.h"

#include "document/maintenance/kqrfilesizecheck.h"

const QString KQRFileSizeConfigDialog::FileSizeSettingsKey =
    QLatin1String(KQRFileSizeCheck::FileSizeSettingsKey);

// The spin box moves in steps of 10 MB and is ten X widths wide.
KQRFileSizeConfigDialog::KQRFileSizeConfigDialog(QWidget *parent)
    : KQRNumberSettingDialog(
          parent,
          {FileSizeSettingsKey, KQRFileSizeCheck::DefaultFileSize, KQRFileSizeCheck::MinFileSize,
           KQRFileSizeCheck::MaxFileSize, 10, 10},
          tr("Einstellungen Stammdaten Export"),
          tr("Hier stellen Sie die Dateigröße ein, ab der beim Laden eine\nAufforderung zum Anlegen "
             "einer Folgedatei angezeigt wird.\nHiermit wird das übermäßige Anwachsen der Datei "
             "vermieden.\n"),
          tr("Dateigröße (in MB):"))
{
}
