/*
 * Decides, for the completing edits, which keys the open popup handles itself and when a key
 * closes the popup instead of completing.
 */
#include "text/completionkeys.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>

namespace CompletionKeys
{
const QString &endOfWordCharacters()
{
    static const QString eow = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");
    return eow;
}

bool isShortcut(const QKeyEvent *e)
{
    return (e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_E;
}

bool leaveToPopup(const QCompleter *c, const QKeyEvent *e, bool escapeToo)
{
    // A hidden popup acts on no key, so every key goes to the edit.
    if (!c->popup()->isVisible())
        return false;
    switch (e->key()) {
    case Qt::Key_Escape:
        return escapeToo;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

bool closePopup(QCompleter *c, const QKeyEvent *e, const QString &text)
{
    const bool ctrlOrShift = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Set only for modifiers without Ctrl or Shift, such as Alt alone, so Shift for capitals and
    // Ctrl do not close the popup by themselves.
    const bool otherModifier = e->modifiers() != Qt::NoModifier && !ctrlOrShift;
    // Example: typing "," closes it, being an end-of-word character.
    const bool close = (!isShortcut(e) && (otherModifier || e->text().isEmpty() || text.isEmpty() ||
                                           endOfWordCharacters().contains(e->text().right(1)))) ||
                       // Nothing left to offer: the text is the one completion.
                       (c->completionCount() == 1 && c->currentCompletion() == text);
    if (close)
        c->popup()->hide();
    return close;
}
} // namespace CompletionKeys
