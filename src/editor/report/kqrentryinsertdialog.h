#pragma once

#include "editor/report/kqrentrynumberfields.h"
#include "ui_kqrentryinsertdialog.h"

#include <QDialog>

// Asks for a report number and an optional letter index.
class KQREntryInsertDialog : public QDialog, public KQREntryNumberFields
{
    Q_OBJECT

public:
    explicit KQREntryInsertDialog(QWidget *parent = nullptr);

    Ui_KQREntryInsertDialogClass form;

private slots:
    void on_pushButtonOK_clicked() { accept(); }
    void on_pushButtonCancel_clicked() { reject(); }
};
