#pragma once

#include <QKeyEvent>

// Keys that stand in for the mouse in the program's tables and lists.
namespace KeyChords
{
// Return or the keypad's Enter without another modifier: opens what a double click opens.
inline bool isPlainEnter(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & ~Qt::KeypadModifier);
}

// Ctrl+Shift+Up or Down moves a row one place, as a drag does: -1 or 1, 0 for any other key.
inline int rowMoveStep(const QKeyEvent *e)
{
    if ((e->modifiers() & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::ShiftModifier))
        return 0;
    return e->key() == Qt::Key_Up ? -1 : e->key() == Qt::Key_Down ? 1 : 0;
}
} // namespace KeyChords
