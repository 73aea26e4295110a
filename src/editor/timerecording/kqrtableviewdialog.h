#pragma once

#include "ui_kqrtableviewdialog.h"

#include <QDialog>

class KQRTableView;

// A maximised second view of a document table: same model, columns, settings and selection;
// its add and delete buttons act through the small view.
class KQRTableViewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KQRTableViewDialog(QWidget *parent = nullptr);

    KQRTableView *getTableView() const { return form.tableView; }

    // Opens the dialog for a small view; what the enlarge button of every table view runs.
    static void openFor(KQRTableView *small);
    // Makes the enlarge buttons open this dialog.
    static void install();

    Ui_KQRTableViewDialogClass form;

public slots:
    void on_pushButtonClose_clicked() { accept(); }
    void slot_startTimeRecording(int row, int id, int entryId);
    void slot_entrydataDfcy_startImageAssignDialog(int row, int id, int entryId);
};
