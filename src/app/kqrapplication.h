#pragma once

#include <QApplication>
#include <QString>

// The application object; records the file named by the desktop's file-open request.
class KQRApplication : public QApplication
{
    Q_OBJECT
public:
    KQRApplication(int &argc, char **argv);

    QString fileToOpen;

protected:
    bool event(QEvent *e) override;
};
