#pragma once

#include <QTextEdit>

#include <memory>

class QMenu;
class SpellCheckSupport;
class KQRSpellCheckerHighlighter;

// A text field that underlines unknown words and offers suggestions and a word-by-word check.
class KQRSpellCheckerTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit KQRSpellCheckerTextEdit(QWidget *parent = nullptr);
    ~KQRSpellCheckerTextEdit() override;

    KQRSpellCheckerHighlighter *highlighter() const;
    // The context menu for a click at pos (viewport coordinates); the caller owns it.
    QMenu *createSpellCheckMenu(const QPoint &pos);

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
