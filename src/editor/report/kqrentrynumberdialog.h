#pragma once

#include "editor/report/kqrentrynumberfields.h"
#include "ui_kqrentrynumberdialog.h"

#include <QDialog>

// Asks for a report number and an optional letter index.
class KQREntryNumberDialog : public QDialog, public KQREntryNumberFields
{
    Q_OBJECT

public:
    explicit KQREntryNumberDialog(QWidget *parent = nullptr);

    Ui_KQREntryNumberDialogClass form;

private slots:
    void on_pushButtonOK_clicked() { accept(); }
    void on_pushButtonCancel_clicked() { reject(); }
};
