/*
 * Sets doc_modified on each key press and returns false, so the key still reaches its target.
 */
#include "app/keypresseater.h"

#include "document/documenthost.h"

#include <QEvent>

bool KeyPressEater::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        doc_modified = true;
        return false;
    }
    return QObject::eventFilter(watched, e);
}
