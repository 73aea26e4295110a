/*
 * Installs the drop-down accessibility factory as the application is built. It keeps the file
 * named by a file-open event in fileToOpen and consumes that event.
 */
#include "app/kqrapplication.h"
#include "app/accessiblecombobox.h"

#include <QFileOpenEvent>

KQRApplication::KQRApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    AccessibleComboBox::install();
}

bool KQRApplication::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        fileToOpen = static_cast<QFileOpenEvent *>(e)->file();
        return true;
    }
    return QApplication::event(e);
}
