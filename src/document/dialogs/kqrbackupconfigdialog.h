#pragma once

#include "document/dialogs/kqrnumbersettingdialog.h"

// Sets how many backup files saving keeps.
class KQRBackupConfigDialog : public KQRNumberSettingDialog
{
    Q_OBJECT
public:
    static const QString NumberOfBackupsSettingsKey; // "file/NumberOfBackups"

    explicit KQRBackupConfigDialog(QWidget *parent = nullptr);
};
