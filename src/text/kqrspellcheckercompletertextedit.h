#pragma once

#include "text/kqrcompletertextedit.h"

#include <QModelIndex>

#include <memory>

class QMenu;
class SpellCheckSupport;
class KQRSpellCheckerHighlighter;

// The completing text field with spell checking.
class KQRSpellCheckerCompleterTextEdit : public KQRCompleterTextEdit
{
    Q_OBJECT

public:
    explicit KQRSpellCheckerCompleterTextEdit(QWidget *parent = nullptr);
    ~KQRSpellCheckerCompleterTextEdit() override;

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

protected:
    void enterEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

protected slots:
    void slot_replaceWordBySuggestion();
    void slot_add2Dictionary();

private:
    std::unique_ptr<SpellCheckSupport> m_support;
};
