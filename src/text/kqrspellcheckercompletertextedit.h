#pragma once

#include "text/kqrcompletertextedit.h"

#include <QModelIndex>

class QMenu;
class SpellCheckSupport;
class KQRSpellCheckerHighlighter;

// The completing text field with spell checking.
class KQRSpellCheckerCompleterTextEdit : public KQRCompleterTextEdit
{
    Q_OBJECT

public:
    explicit KQRSpellCheckerCompleterTextEdit(QWidget *parent = nullptr);

    SpellCheckSupport *spellCheck() const { return m_support; }
    KQRSpellCheckerHighlighter *highlighter() const;
    // The context menu for a click at pos (viewport coordinates); the caller owns it.
    QMenu *createSpellCheckMenu(const QPoint &pos);

    // Set by a table's cell editor for the cell being edited.
    QString tableName;
    QString fieldName;
    QModelIndex modelIndex;

signals:
    void openEditor(QModelIndex index);

public slots:
    void slot_rehighlight();
    void slot_checkSpelling();

private:
    SpellCheckSupport *m_support;
};
