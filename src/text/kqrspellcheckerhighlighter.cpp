#include "text/kqrspellcheckerhighlighter.h"

#include "text/kqrspellchecker.h"

#include <QRegularExpression>

KQRSpellCheckerHighlighter::KQRSpellCheckerHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
}

QStringList KQRSpellCheckerHighlighter::tokens(const QString &text)
{
    // Words may hold commas and carets; a backslash always starts a new token. Unicode
    // properties keep umlauts, ß and Greek letters inside words.
    static const QRegularExpression separator(QStringLiteral("([^\\w,^\\\\]|(?=\\\\))+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    return text.simplified().split(separator, Qt::SkipEmptyParts);
}

void KQRSpellCheckerHighlighter::rehighlightIfOutdated()
{
    const int current = spellChecker ? spellChecker->generation() : -1;
    if (current != m_generation)
        rehighlight();
}

void KQRSpellCheckerHighlighter::highlightBlock(const QString &text)
{
    m_generation = spellChecker ? spellChecker->generation() : -1;
    if (!spellChecker || !spellChecker->active())
        return;
    QTextCharFormat unknown;
    unknown.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    unknown.setUnderlineColor(Qt::red);

    for (const QString &token : tokens(text)) {
        if (token.size() < 2 || token.startsWith(QLatin1Char('\\')) || spellChecker->spell(token))
            continue;
        // Every whole-word occurrence in the paragraph as it stands, blanks and all.
        const QRegularExpression occurrence(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(token)),
                                            QRegularExpression::UseUnicodePropertiesOption);
        auto it = occurrence.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(m.capturedStart(), m.capturedLength(), unknown);
        }
    }
}
