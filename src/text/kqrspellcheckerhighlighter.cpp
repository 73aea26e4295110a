#include "text/kqrspellcheckerhighlighter.h"

#include "text/kqrspellchecker.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace
{
// The checker state a paragraph's marks were made with. Kept as block data, not as
// the highlighter's block state: a changed block state makes the highlighter carry on
// into the next paragraph, so one keystroke would redo a whole long text.
struct MarkState : QTextBlockUserData {
    int state = -1;
};

MarkState *markState(const QTextBlock &b)
{
    return static_cast<MarkState *>(b.userData());
}
} // namespace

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

int KQRSpellCheckerHighlighter::currentState()
{
    return spellChecker && spellChecker->active() ? spellChecker->generation() : NoMarks;
}

void KQRSpellCheckerHighlighter::rehighlightIfOutdated()
{
    const int target = currentState();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int state = markState(b) ? markState(b)->state : -1;
        if (state == target)
            continue;
        if (state >= 0 && target >= 0) {
            // Only new words since: marks can only go where one of them stands, and
            // re-laying out other paragraphs of a long text is what would stall the field.
            const QStringList added = spellChecker->wordsAddedSince(state);
            const QString text = b.text();
            if (std::none_of(added.cbegin(), added.cend(),
                             [&text](const QString &w) {
                                 // In capitals a word's ß is written SS, and hunspell accepts that.
                                 return text.contains(w, Qt::CaseInsensitive) ||
                                        text.contains(w.toUpper(), Qt::CaseInsensitive);
                             })) {
                markState(b)->state = target;
                continue;
            }
        }
        rehighlightBlock(b);
    }
}

void KQRSpellCheckerHighlighter::highlightBlock(const QString &text)
{
    auto *mark = static_cast<MarkState *>(currentBlockUserData());
    if (!mark) {
        mark = new MarkState;
        setCurrentBlockUserData(mark);
    }
    const int state = currentState();
    mark->state = state;
    if (state == NoMarks)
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
