#pragma once

#include "document/dialogs/kqrnumbersettingdialog.h"

// Sets the file size above which opening a document suggests a follow-up file.
class KQRFileSizeConfigDialog : public KQRNumberSettingDialog
{
    Q_OBJECT
public:
    static const QString FileSizeSettingsKey; // "file/FileSize"

    explicit KQRFileSizeConfigDialog(QWidget *parent = nullptr);
};
