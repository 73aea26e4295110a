#pragma once

#include <QSyntaxHighlighter>

// Underlines the words the spell checker does not know.
class KQRSpellCheckerHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit KQRSpellCheckerHighlighter(QTextDocument *document);

    // Brings the marks up to date with the checker, doing only the work needed: after
    // new words only the paragraphs with marks can change.
    void rehighlightIfOutdated();
    // The parts of a paragraph the checker looks at.
    static QStringList tokens(const QString &text);

protected:
    void highlightBlock(const QString &text) override;

private:
    // A paragraph's marks were made with this checker generation, or with no checker on.
    static constexpr int NoMarks = -2;
    static int currentState();
};
