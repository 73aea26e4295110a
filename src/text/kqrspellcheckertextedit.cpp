#include "text/kqrspellcheckertextedit.h"

#include "text/spellchecksupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

KQRSpellCheckerTextEdit::KQRSpellCheckerTextEdit(QWidget *parent)
    : QTextEdit(parent), m_support(std::make_unique<SpellCheckSupport>(this, false))
{
}

KQRSpellCheckerTextEdit::~KQRSpellCheckerTextEdit() = default;

KQRSpellCheckerHighlighter *KQRSpellCheckerTextEdit::highlighter() const
{
    return m_support->highlighter();
}

QMenu *KQRSpellCheckerTextEdit::createSpellCheckMenu(const QPoint &pos)
{
    return m_support->createContextMenu(pos);
}

void KQRSpellCheckerTextEdit::enterEvent(QEvent *event)
{
    // Words added or ignored elsewhere lose their marks here too.
    m_support->rehighlightIfOutdated();
    QTextEdit::enterEvent(event);
}

void KQRSpellCheckerTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createSpellCheckMenu(event->pos()));
    menu->exec(event->globalPos());
    event->accept();
}

void KQRSpellCheckerTextEdit::slot_rehighlight()
{
    m_support->rehighlight();
}

void KQRSpellCheckerTextEdit::slot_checkSpelling()
{
    m_support->checkSpelling();
}

void KQRSpellCheckerTextEdit::slot_replaceWordBySuggestion()
{
    if (auto *a = qobject_cast<QAction *>(sender()))
        m_support->replaceWordBySuggestion(a->text());
}

void KQRSpellCheckerTextEdit::slot_add2Dictionary()
{
    m_support->add2Dictionary();
}
