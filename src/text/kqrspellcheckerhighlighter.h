#pragma once

#include <QSyntaxHighlighter>

// Underlines the words the spell checker does not know.
class KQRSpellCheckerHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit KQRSpellCheckerHighlighter(QTextDocument *document);

    // The checker state the marks were last made with; see KQRSpellChecker::generation.
    int highlightedGeneration() const { return m_generation; }
    // Re-highlights only when the checker changed since the last pass.
    void rehighlightIfOutdated();
    // The parts of a paragraph the checker looks at.
    static QStringList tokens(const QString &text);

protected:
    void highlightBlock(const QString &text) override;

private:
    int m_generation = -1;
};
