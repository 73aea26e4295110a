/*
 * Adds spell checking to the completing text edit by creating a SpellCheckSupport for this edit
 * and forwarding the highlighter, the context menu and both recheck slots to it.
 */
#include "text/kqrspellcheckercompletertextedit.h"

#include "text/spellchecksupport.h"

KQRSpellCheckerCompleterTextEdit::KQRSpellCheckerCompleterTextEdit(QWidget *parent)
    : KQRCompleterTextEdit(parent), m_support(new SpellCheckSupport(this, true))
{
}

KQRSpellCheckerHighlighter *KQRSpellCheckerCompleterTextEdit::highlighter() const
{
    return m_support->highlighter();
}

QMenu *KQRSpellCheckerCompleterTextEdit::createSpellCheckMenu(const QPoint &pos)
{
    return m_support->createContextMenu(pos);
}

void KQRSpellCheckerCompleterTextEdit::slot_rehighlight()
{
    m_support->rehighlight();
}

void KQRSpellCheckerCompleterTextEdit::slot_checkSpelling()
{
    m_support->checkSpelling();
}
