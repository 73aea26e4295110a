/*
 * Shows a busy modal progress box (range 0 to 0) for as long as the object exists, and records and
 * signals a press of its cancel button; deleting the object deletes the box.
 */
#include "sync/syncwaitbox.h"

#include <QApplication>
#include <QProgressDialog>

SyncWaitBox::SyncWaitBox(QWidget *parent, const QString &text)
{
    // Without a QApplication, as in a command-line run, no box is made and dialog stays null.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    dialog = new QProgressDialog(text, tr("Abbrechen"), 0, 0, parent);
    dialog->setObjectName(QStringLiteral("syncWaitBox"));
    dialog->setWindowTitle(tr("Dropbox Autorisierung"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    connect(dialog, &QProgressDialog::canceled, this, [this]() {
        canceled = true;
        emit cancelRequested();
    });
    dialog->show();
}

SyncWaitBox::~SyncWaitBox()
{
    delete dialog;
}
