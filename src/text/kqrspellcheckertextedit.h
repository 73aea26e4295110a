#pragma once

#include <QTextEdit>

class QMenu;
class SpellCheckSupport;
class KQRSpellCheckerHighlighter;

// A text field that underlines unknown words and offers suggestions and a word-by-word check.
class KQRSpellCheckerTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit KQRSpellCheckerTextEdit(QWidget *parent = nullptr);

    SpellCheckSupport *spellCheck() const { return m_support; }
    KQRSpellCheckerHighlighter *highlighter() const;
    // The context menu for a click at pos (viewport coordinates); the caller owns it.
    QMenu *createSpellCheckMenu(const QPoint &pos);

public slots:
    void slot_rehighlight();
    void slot_checkSpelling();

private:
    SpellCheckSupport *m_support;
};
