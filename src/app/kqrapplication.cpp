#include "app/kqrapplication.h"

#include <QFileOpenEvent>

KQRApplication::KQRApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool KQRApplication::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        fileToOpen = static_cast<QFileOpenEvent *>(e)->file();
        return true;
    }
    return QApplication::event(e);
}
