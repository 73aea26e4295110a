#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QMenu;
class QTextEdit;
class QTextCursor;
class KQRSpellCheckerHighlighter;

// What both spell-checking edits do: marks, the context menu and the word-by-word check.
// It watches the edit for the mouse entering (marks catch up) and for right clicks.
class SpellCheckSupport : public QObject
{
    Q_OBJECT

public:
    // addNeedsActive: adding a word from the menu only while checking is switched on.
    SpellCheckSupport(QTextEdit *edit, bool addNeedsActive);
    ~SpellCheckSupport() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    KQRSpellCheckerHighlighter *highlighter() const { return m_highlighter; }

    // The menu for a right click at pos (viewport coordinates): suggestions for an
    // unknown word, else the standard menu. The caller shows and deletes it.
    QMenu *createContextMenu(const QPoint &pos);
    void replaceWordBySuggestion(const QString &suggestion);
    void add2Dictionary();
    void checkSpelling();
    void rehighlight();
    void rehighlightIfOutdated();

private:
    QTextCursor wordAt(const QPoint &pos) const;

    QTextEdit *m_edit;
    // Kept: events reach it while the edit is destroyed, when the edit cannot be asked for it.
    QWidget *m_viewport;
    bool m_addNeedsActive;
    KQRSpellCheckerHighlighter *m_highlighter;
    QPoint m_menuPos;
};
