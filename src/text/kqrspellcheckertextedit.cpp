/*
 * A QTextEdit that leaves all spell checking to a SpellCheckSupport, which is its child QObject;
 * each method here only forwards to it.
 */
#include "text/kqrspellcheckertextedit.h"

#include "text/spellchecksupport.h"

// false: a word can be added from the menu even while checking is switched off.
KQRSpellCheckerTextEdit::KQRSpellCheckerTextEdit(QWidget *parent)
    : QTextEdit(parent), m_support(new SpellCheckSupport(this, false))
{
}

KQRSpellCheckerHighlighter *KQRSpellCheckerTextEdit::highlighter() const
{
    return m_support->highlighter();
}

QMenu *KQRSpellCheckerTextEdit::createSpellCheckMenu(const QPoint &pos)
{
    return m_support->createContextMenu(pos);
}

void KQRSpellCheckerTextEdit::slot_rehighlight()
{
    m_support->rehighlight();
}

void KQRSpellCheckerTextEdit::slot_checkSpelling()
{
    m_support->checkSpelling();
}
