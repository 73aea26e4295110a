/*
 * A text edit with the same down-arrow button and a completer whose prefix is the edit's whole
 * trimmed text, not the word being typed. Key presses update the prefix and show the popup at the
 * text cursor, widened to its longest entry. A chosen entry replaces the current paragraph's text
 * up to the cursor. On focus loss the edit emits updateCompleter with its text, and setCompleter
 * connects that signal to appendEntry, so the completer learns what was typed. The button stays
 * left of a visible vertical scroll bar and hides while the text cursor lies under it.
 */
#include "text/kqrcompletertextedit.h"

#include "document/documenthost.h"
#include "text/completionkeys.h"
#include "text/kqrcompleter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace
{
// The text edit's prefix is its whole text; beyond this length it is left as it was.
const int MaxPrefixLength = 1000;
} // namespace

KQRCompleterTextEdit::KQRCompleterTextEdit(QWidget *parent) : QTextEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("toolButtonCompleter"));
    m_button->setGeometry(0, 0, 14, 14);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &KQRCompleterTextEdit::on_toolButtonCompleter_clicked);
    connect(this, &QTextEdit::cursorPositionChanged, this, &KQRCompleterTextEdit::checkCursorPosition);
}

KQRCompleterTextEdit::~KQRCompleterTextEdit()
{
    // Stores what the completer learned but did not write yet. Its pop-up hands the focus back
    // while it goes, and nothing may ask the completer then.
    delete std::exchange(m_completer, nullptr);
}

void KQRCompleterTextEdit::setCompleter(KQRCompleter *c)
{
    // Both directions are cut: the old completer's signals to this edit and updateCompleter to its
    // appendEntry.
    if (m_completer) {
        m_completer->disconnect(this);
        disconnect(this, &KQRCompleterTextEdit::updateCompleter, m_completer, nullptr);
    }
    m_completer = c;
    if (!m_completer)
        return;
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &KQRCompleterTextEdit::insertCompletion);
    // Each focus loss sends the full text to appendEntry; this is how the list learns.
    connect(this, &KQRCompleterTextEdit::updateCompleter, m_completer, &KQRCompleter::appendEntry);
}

void KQRCompleterTextEdit::enableCompleter(bool on)
{
    if (hasFocus())
        m_button->setVisible(on);
    // Unlike the line edit, this also switches the completer itself through setActive.
    if (m_completer)
        m_completer->setActive(on);
}

QString KQRCompleterTextEdit::textUnderCursor() const
{
    QTextCursor tc = textCursor();
    const int pos = tc.position();
    tc.select(QTextCursor::WordUnderCursor);
    // With the cursor at a word's start the prefix is empty: "|foo" gives "", while "fo|o" gives
    // the whole word "foo".
    if (pos == tc.selectionStart())
        return QString();
    return tc.selectedText();
}

void KQRCompleterTextEdit::insertCompletion(const QString &display)
{
    if (!m_completer)
        return;
    const QString text = m_completer->getMultiLineEntry(display);
    QTextCursor tc = textCursor();
    // Selects from the paragraph start to the cursor, so insertText replaces what was typed there;
    // text after the cursor stays.
    tc.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    tc.insertText(text);
    // Leaves the cursor after the inserted entry.
    setTextCursor(tc);
    doc_modified = true;
}

void KQRCompleterTextEdit::showPopupAtCursor()
{
    QRect cr = cursorRect();
    QAbstractItemView *popup = m_completer->popup();
    // Widens the rectangle to the longest entry plus a scroll bar, so complete(cr) opens a popup
    // whose lines are not cut.
    cr.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(cr);
}

void KQRCompleterTextEdit::on_toolButtonCompleter_clicked(bool)
{
    // The button uses the word under the cursor, while typing uses the whole text as prefix.
    const QString prefix = textUnderCursor();
    if (!m_completer || !m_completer->enabled)
        return;
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    showPopupAtCursor();
}

void KQRCompleterTextEdit::keyPressEvent(QKeyEvent *e)
{
    if (!m_completer || !m_completer->enabled) {
        QTextEdit::keyPressEvent(e);
        return;
    }
    if (CompletionKeys::leaveToPopup(m_completer, e, false)) {
        e->ignore();
        return;
    }
    if (!CompletionKeys::isShortcut(e))
        QTextEdit::keyPressEvent(e);
    // Trimmed, so leading or trailing spaces and line breaks do not stop entries from matching.
    const QString text = toPlainText().trimmed();
    if (CompletionKeys::closePopup(m_completer, e, text))
        return;
    // An empty text also resets to the first row, even though the prefix is already empty.
    if (text != m_completer->completionPrefix() || text.isEmpty()) {
        if (m_completer->completionPrefix().size() < MaxPrefixLength)
            m_completer->setCompletionPrefix(text);
        // The first row is preselected even when a long prefix was not taken over.
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    showPopupAtCursor();
}

void KQRCompleterTextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    // The isHidden check stops a button that is already shown from being moved again on each focus
    // change.
    if (m_completer && m_completer->enabled && m_button->isHidden()) {
        const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        m_button->move(width() - m_button->width() - fw, fw + 1);
        if (hasFocus())
            m_button->show();
    }
}

void KQRCompleterTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    m_button->hide();
    // The whole plain text is sent, not only the last word typed.
    emit updateCompleter(toPlainText());
}

int KQRCompleterTextEdit::scrollBarAllowance(int extra) const
{
    // A 16-pixel scroll bar with extra 2 gives 18; a hidden bar gives 0.
    return verticalScrollBar()->isVisible() ? verticalScrollBar()->width() + extra : 0;
}

void KQRCompleterTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    m_button->resize(14, 14);
    // Keeps a 2-pixel gap before a visible scroll bar: a width of 300, a frame of 1 and a bar of
    // 16 give x = 300 - 14 - 18 - 1 = 267.
    m_button->move(width() - m_button->width() - scrollBarAllowance(2) - fw, fw + 1);
}

void KQRCompleterTextEdit::checkCursorPosition()
{
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Uses no extra gap here, unlike resizeEvent, so after any cursor move the button sits 2
    // pixels further right.
    m_button->move(width() - m_button->width() - scrollBarAllowance(0) - fw, fw + 1);
    // cursorRect is in viewport coordinates; the button lives in the edit's.
    const QRect cursor = cursorRect().translated(viewport()->pos());
    // Hidden while the cursor's rectangle overlaps it, so the button never covers the text being
    // typed.
    m_button->setVisible(m_completer && m_completer->enabled && hasFocus() &&
                         !cursor.intersects(m_button->geometry()));
}
