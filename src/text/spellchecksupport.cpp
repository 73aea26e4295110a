/*
 * Gives a QTextEdit spell checking through two event filters. When the mouse enters the edit, the
 * highlighter's marks catch up, and a right click on the viewport shows the menu that
 * createContextMenu builds. For an unknown word under the click, that menu offers suggestions and
 * adding the word; otherwise it is the edit's standard menu plus a word-by-word check. The click
 * position is kept in m_menuPos, so the menu's actions, which run after the menu is built, find
 * the same word again. checkSpelling walks the document with its own cursor, asks a
 * SpellCheckWordAsker about each unknown word and applies the answer.
 */
#include "text/spellchecksupport.h"

#include "platform/prompter.h"
#include "text/kqrspellchecker.h"
#include "text/kqrspellcheckerdialog.h"
#include "text/kqrspellcheckerhighlighter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

// The support object is the edit's child, so it goes with the edit; the highlighter is given the
// edit's document.
SpellCheckSupport::SpellCheckSupport(QTextEdit *edit, bool addNeedsActive)
    : QObject(edit), m_edit(edit), m_viewport(edit->viewport()), m_addNeedsActive(addNeedsActive),
      m_highlighter(new KQRSpellCheckerHighlighter(edit->document()))
{
    edit->installEventFilter(this);
    // Right clicks arrive at the viewport.
    m_viewport->installEventFilter(this);
}

SpellCheckSupport::~SpellCheckSupport() = default;

bool SpellCheckSupport::eventFilter(QObject *watched, QEvent *event)
{
    // Both watched objects pass through here; any other event on either goes on unchanged.
    if (watched == m_edit && event->type() == QEvent::Enter) {
        // Words added or ignored in another field lose their marks here too.
        rehighlightIfOutdated();
    } else if (watched == m_viewport && event->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        // createContextMenu leaves the menu to its caller, so it is deleted here once exec
        // returns.
        std::unique_ptr<QMenu> menu(createContextMenu(e->pos()));
        menu->exec(e->globalPos());
        // Accepted and filtered out, so the edit does not open a menu of its own as well.
        e->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The cursor's anchor ends at the start of the word under pos and its position at the word's end,
// using QTextCursor's own word boundaries.
QTextCursor SpellCheckSupport::wordAt(const QPoint &pos) const
{
    QTextCursor c = m_edit->cursorForPosition(pos);
    c.movePosition(QTextCursor::StartOfWord);
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    return c;
}

QMenu *SpellCheckSupport::createContextMenu(const QPoint &pos)
{
    // Kept for the menu's actions: they run after the menu is built and must find the same word
    // again.
    m_menuPos = pos;
    // While the edit has a selection, no word is looked up and the suggestions menu is never
    // offered.
    const bool selection = m_edit->textCursor().hasSelection();
    QString word;
    if (!selection)
        word = wordAt(pos).selectedText();
    // An empty word is never unknown, and without a checker nothing is.
    const bool unknown = spellChecker && !word.isEmpty() && !spellChecker->spell(word);

    // Suggestions appear only while checking is switched on; when it is off, an unknown word still
    // gets the standard menu with the check action.
    if (!selection && spellChecker && spellChecker->active() && unknown) {
        auto *menu = new QMenu(m_edit);
        const QStringList suggestions = spellChecker->suggest(word);
        for (const QString &s : suggestions) {
            QAction *a = menu->addAction(s);
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
            // s is captured by value, so each action inserts its own suggestion; m_edit as the
            // context object ties the connection to the edit's life.
            QObject::connect(a, &QAction::triggered, m_edit, [this, s] { replaceWordBySuggestion(s); });
        }
        if (!suggestions.isEmpty())
            menu->addSeparator();
        QAction *add = menu->addAction(tr("Zum Wörterbuch hinzufügen"));
        add->setObjectName(QStringLiteral("actionAdd2Dictionary"));
        QObject::connect(add, &QAction::triggered, m_edit, [this] { add2Dictionary(); });
        return menu;
    }

    // createStandardContextMenu wants a global position, so the viewport position is mapped first.
    QMenu *menu = m_edit->createStandardContextMenu(m_edit->viewport()->mapToGlobal(pos));
    // Without a checker there is nothing to check with.
    if (spellChecker) {
        menu->addSeparator();
        QAction *check = menu->addAction(tr("Rechtschreibung prüfen"));
        check->setObjectName(QStringLiteral("actionCheckSpelling"));
        QObject::connect(check, &QAction::triggered, m_edit, [this] { checkSpelling(); });
    }
    return menu;
}

void SpellCheckSupport::replaceWordBySuggestion(const QString &suggestion)
{
    // Read before the word changes; the new cursor position below is worked out from this value.
    const int cursorPos = m_edit->textCursor().position();
    QTextCursor word = wordAt(m_menuPos);
    const int start = word.selectionStart();
    const int end = word.selectionEnd();
    word.insertText(suggestion);
    // Keep the user's cursor on the same text: it moves only when it stood behind the word.
    int newPos = cursorPos;
    // Example: for the word at 10..15 and a 7-letter suggestion, a cursor at 20 goes to 20 + 7 - 5
    // = 22; a cursor at 12, inside the word, goes to 10; a cursor at 5 stays where it is.
    if (cursorPos >= end)
        newPos = cursorPos + suggestion.size() - (end - start);
    else if (cursorPos > start)
        newPos = start;
    QTextCursor c = m_edit->textCursor();
    // Clamped to the text; characterCount includes the final paragraph separator, hence the minus
    // one.
    c.setPosition(qBound(0, newPos, m_edit->document()->characterCount() - 1));
    m_edit->setTextCursor(c);
}

void SpellCheckSupport::add2Dictionary()
{
    // Without a checker nothing is added; with m_addNeedsActive set, nothing is added while
    // checking is off either.
    if (!spellChecker || (m_addNeedsActive && !spellChecker->active()))
        return;
    const int cursorPos = m_edit->textCursor().position();
    // The word is found again at the right-click position that createContextMenu kept.
    spellChecker->add2UserDictionary(wordAt(m_menuPos).selectedText());
    QTextCursor c = m_edit->textCursor();
    c.setPosition(cursorPos);
    m_edit->setTextCursor(c);
    // A full rehighlight, because the added word may stand in any paragraph.
    rehighlight();
}

void SpellCheckSupport::rehighlight()
{
    m_highlighter->rehighlight();
}

void SpellCheckSupport::rehighlightIfOutdated()
{
    m_highlighter->rehighlightIfOutdated();
}

void SpellCheckSupport::checkSpelling()
{
    // Without a checker no run starts, and no closing message is shown.
    if (!spellChecker)
        return;
    // This dialog, or whatever asker a test installed; one asker serves the whole run.
    std::unique_ptr<SpellCheckWordAsker> dialog = KQRSpellCheckerDialog::create(spellChecker, m_edit);

    QTextEdit::ExtraSelection marking;
    marking.format.setBackground(QColor(QStringLiteral("#ff6060")));
    marking.format.setForeground(QColor(QStringLiteral("#000000")));

    // Restored at the end and clamped there, because replacements may have shortened the text.
    const int savedPos = m_edit->textCursor().position();
    QTextDocument *doc = m_edit->document();
    // A separate cursor walks from the document's start; the edit's own cursor only shows the word
    // under question.
    QTextCursor cursor(doc);
    // Set once any unknown word has been put to the user; it picks the closing message.
    bool shown = false;

    while (!cursor.atEnd()) {
        // Keeps the window responsive while a long text is walked.
        QCoreApplication::processEvents();
        const int before = cursor.position();
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QString word = cursor.selectedText();
        // Leading digits, punctuation and blanks are not part of the word: "2te" checks "te".
        while (!word.isEmpty() && !word.at(0).isLetter() && cursor.hasSelection()) {
            // Drops one leading character per pass by moving the anchor one past the selection
            // start; the loop stops once the selection is empty.
            const int end = cursor.selectionEnd();
            cursor.setPosition(cursor.selectionStart() + 1);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            word = cursor.selectedText();
        }
        // An empty or known word is passed over with no question asked.
        if (word.isEmpty() || spellChecker->spell(word)) {
            cursor.clearSelection();
            cursor.movePosition(QTextCursor::NextWord);
            if (cursor.position() <= before && !cursor.atEnd())
                cursor.setPosition(before + 1); // never stand still
            continue;
        }

        // The edit's cursor goes to the word's start so that ensureCursorVisible scrolls the word
        // into view, and the extra selection paints it while the question is open.
        QTextCursor shownWord = m_edit->textCursor();
        shownWord.setPosition(cursor.selectionStart());
        m_edit->setTextCursor(shownWord);
        m_edit->ensureCursorVisible();
        marking.cursor = cursor;
        m_edit->setExtraSelections({marking});
        // Lets the scroll and the marking paint before checkWord is called.
        QCoreApplication::processEvents();
        const SpellCheckAction action = dialog->checkWord(word);
        // Afterwards the edit shows the word selected and the red marking is removed.
        m_edit->setTextCursor(cursor);
        m_edit->setExtraSelections({});
        QCoreApplication::processEvents();
        shown = true;

        // Cancel leaves the loop at once; the closing message and the cursor restore still follow.
        if (action == SpellCheckWordAsker::Cancel)
            break;
        if (action == SpellCheckWordAsker::ReplaceOnce || action == SpellCheckWordAsker::ReplaceAll) {
            const QString replacement = dialog->replacement();
            // The selected word is replaced, and cursor ends just after the replacement.
            cursor.insertText(replacement);
            if (action == SpellCheckWordAsker::ReplaceAll) {
                // The later occurrences as one undo step; the run goes on after the first.
                const int resume = cursor.position();
                QTextCursor edit(doc);
                edit.beginEditBlock();
                // Without FindCaseSensitively the matches ignore case. Each search starts after
                // the previous replacement, so a replacement that contains the word is not found
                // again.
                QTextCursor found = doc->find(word, resume, QTextDocument::FindWholeWords);
                while (!found.isNull()) {
                    found.insertText(replacement);
                    found = doc->find(word, found.position(), QTextDocument::FindWholeWords);
                }
                edit.endEditBlock();
                // The walk goes on right after the first replacement, so the words that follow are
                // still checked.
                cursor.setPosition(resume);
            }
        } else {
            // The other answers leave the text as it is, and the walk passes the word.
            QCoreApplication::processEvents();
        }
        // Moves on from the end of the word or of its replacement.
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::NextWord);
    }

    // shown tells whether any unknown word came up, even when the run was cancelled.
    Prompter::information(m_edit, tr("Rechtschreibprüfung"),
                          shown ? tr("Die Rechtschreibprüfung ist beendet.")
                                : tr("Die Rechtschreibprüfung konnte keinen Fehler finden."));
    QTextCursor restored = m_edit->textCursor();
    restored.setPosition(qBound(0, savedPos, doc->characterCount() - 1));
    m_edit->setTextCursor(restored);
    // A full rehighlight, since both the text and the checker's words may have changed.
    rehighlight();
}
