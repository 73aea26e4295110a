#pragma once

#include <QObject>
#include <QString>

class QProgressDialog;
class QWidget;

// A modal "please wait" box with "Abbrechen" while the program waits for the network or
// for the Dropbox client: events keep running, but no other window takes input, so
// nothing can close the window or start the command again meanwhile.
class SyncWaitBox : public QObject
{
    Q_OBJECT
public:
    SyncWaitBox(QWidget *parent, const QString &text);
    ~SyncWaitBox() override;
    bool wasCanceled() const { return canceled; }

signals:
    void cancelRequested();

private:
    QProgressDialog *dialog = nullptr;
    bool canceled = false;
};
