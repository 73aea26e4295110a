#include "text/kqrspellcheckercompletertextedit.h"

#include "text/spellchecksupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

KQRSpellCheckerCompleterTextEdit::KQRSpellCheckerCompleterTextEdit(QWidget *parent)
    : KQRCompleterTextEdit(parent), m_support(std::make_unique<SpellCheckSupport>(this, true))
{
}

KQRSpellCheckerCompleterTextEdit::~KQRSpellCheckerCompleterTextEdit() = default;

KQRSpellCheckerHighlighter *KQRSpellCheckerCompleterTextEdit::highlighter() const
{
    return m_support->highlighter();
}

QMenu *KQRSpellCheckerCompleterTextEdit::createSpellCheckMenu(const QPoint &pos)
{
    return m_support->createContextMenu(pos);
}

void KQRSpellCheckerCompleterTextEdit::enterEvent(QEvent *event)
{
    // Words added or ignored elsewhere lose their marks here too.
    m_support->rehighlightIfOutdated();
    KQRCompleterTextEdit::enterEvent(event);
}

void KQRSpellCheckerCompleterTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createSpellCheckMenu(event->pos()));
    menu->exec(event->globalPos());
    event->accept();
}

void KQRSpellCheckerCompleterTextEdit::slot_rehighlight()
{
    m_support->rehighlight();
}

void KQRSpellCheckerCompleterTextEdit::slot_checkSpelling()
{
    m_support->checkSpelling();
}

void KQRSpellCheckerCompleterTextEdit::slot_replaceWordBySuggestion()
{
    if (auto *a = qobject_cast<QAction *>(sender()))
        m_support->replaceWordBySuggestion(a->text());
}

void KQRSpellCheckerCompleterTextEdit::slot_add2Dictionary()
{
    m_support->add2Dictionary();
}
