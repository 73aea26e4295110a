/*
 * A one-line edit with a small down-arrow button at its right edge and an owned KQRCompleter that
 * offers the texts entered earlier. setCompleterData only stores the register, table and field
 * ids; createCompleter later builds the completer from them and keeps it only when its list is
 * enabled. Each key press makes the whole text the completion prefix and reopens the popup. A
 * chosen display line is replaced by its full stored text. The button shows only while the edit
 * has focus and an enabled completer.
 */
#include "text/kqrcompleterlineedit.h"

#include "document/documenthost.h"
#include "platform/storedtext.h"
#include "text/completionkeys.h"
#include "text/kqrcompleter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

KQRCompleterLineEdit::KQRCompleterLineEdit(QWidget *parent) : QLineEdit(parent)
{
    StoredText::holdAnyLength(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("toolButtonCompleter"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    // Shown once so it takes its preferred size.
    m_button->show();
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &KQRCompleterLineEdit::on_toolButtonCompleter_clicked);
    // Reserves the button's width as right padding while focused, so the text does not run under
    // the button.
    setStyleSheet(QStringLiteral(":focus { padding-right: %1; }").arg(m_button->width()));
}

void KQRCompleterLineEdit::setCompleterData(int registerIndex, const QString &table, const int &tableId,
                                            const QString &field, const int &columnId)
{
    m_registerIndex = registerIndex;
    m_tableTitle = table;
    m_tableId = tableId;
    m_fieldTitle = field;
    m_columnId = columnId;
}

void KQRCompleterLineEdit::createCompleter()
{
    // -1 is the member's default, so no completer is built before setCompleterData has run.
    if (m_registerIndex == -1)
        return;
    auto *c = new KQRCompleter(m_registerIndex, m_tableTitle, m_tableId, m_fieldTitle, m_columnId, this);
    if (c->enabled) {
        setOwnCompleter(c);
        return;
    }
    // A switched-off list neither completes nor learns.
    delete c;
    setOwnCompleter(nullptr);
    m_button->hide();
}

void KQRCompleterLineEdit::setOwnCompleter(KQRCompleter *completer)
{
    // Only a different completer deletes the old one; setting the same one again keeps it.
    if (m_completer && m_completer != completer) {
        // The popup forwards focus to this edit; destroying it would take the edit's focus.
        m_completer->popup()->setFocusProxy(nullptr);
        delete m_completer;
    }
    m_completer = completer;
    if (!m_completer)
        return;
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // UniqueConnection stops a second call with the same completer from inserting each choice
    // twice.
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &KQRCompleterLineEdit::insertCompletion, Qt::UniqueConnection);
}

void KQRCompleterLineEdit::enableCompleter(bool on)
{
    // Without focus the button stays hidden, and focusInEvent shows it again only for an enabled
    // completer.
    if (hasFocus())
        m_button->setVisible(on);
}

void KQRCompleterLineEdit::insertCompletion(const QString &display)
{
    if (!m_completer)
        return;
    // The popup lists display forms cut to one line, so the full entry is looked up and inserted
    // whole.
    setText(m_completer->getMultiLineEntry(display));
    // setText is not a typed edit, so the document's changed flag is set here.
    doc_modified = true;
}

void KQRCompleterLineEdit::on_toolButtonCompleter_clicked(bool)
{
    if (!m_completer)
        return;
    // The current text becomes the prefix, so the popup lists only matching entries.
    m_completer->setCompletionPrefix(text());
    // Preselects the first match so Enter takes it at once.
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    m_completer->complete();
}

void KQRCompleterLineEdit::keyPressEvent(QKeyEvent *e)
{
    if (!m_completer || !m_completer->enabled) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Keys that CompletionKeys leaves to the open popup are ignored here, so they reach the popup
    // instead of the text.
    if (CompletionKeys::leaveToPopup(m_completer, e, true)) {
        e->ignore();
        return;
    }
    // A completion shortcut is not typed into the text, but it still reaches the prefix update and
    // complete() below.
    const bool isShortcut = CompletionKeys::isShortcut(e);
    if (!isShortcut)
        QLineEdit::keyPressEvent(e);
    // A lone Control or Shift leaves the popup as it is.
    if ((e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && e->text().isEmpty())
        return;
    // When closePopup decides the popup should close for this key and text, it is not opened
    // again.
    if (CompletionKeys::closePopup(m_completer, e, text()))
        return;
    // Only a changed text resets the prefix and moves the selection back to the first row.
    if (text() != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(text());
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    m_completer->complete();
}

void KQRCompleterLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_completer && m_completer->enabled)
        m_button->show();
}

void KQRCompleterLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_button->hide();
}

void KQRCompleterLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // 14 pixels wide and as high as the inside of the frame: a height of 24 with a frame of 2
    // gives 24 - 1 - 4 = 19.
    m_button->resize(14, height() - 1 - 2 * fw);
    // Right-aligned inside the frame: a width of 200 with a frame of 2 puts it at x 184, y 3.
    m_button->move(width() - m_button->width() - fw, fw + 1);
}
