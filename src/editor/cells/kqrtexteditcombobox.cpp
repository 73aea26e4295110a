/*
 * Provides a popup chooser of deficiency descriptions made of two parts: a spell-checking text
 * edit and a list view, both over a model of (id, text) pairs. The list opens from the edit's
 * arrow button, from Alt+Down or Down on the last line, or by itself after the popup is shown
 * while listOnOpen is set. Picking an entry sets current_id and the text. On focus out, text the
 * user changed is looked up again through setCurrentId(text). Each part moves the popup back
 * inside the screen when it shows and puts it back when it hides; positionInParentWidget maps the
 * popup to global coordinates only once.
 */
#include "editor/cells/kqrtexteditcombobox.h"

#include "editor/cells/kqritemdelegate.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

// --- KQRIntModel

int KQRIntModel::rowCount(const QModelIndex &) const
{
    // One row per added pair. The model is flat, with a single column.
    return items.size();
}

QVariant KQRIntModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != 0 || index.row() < 0 || index.row() >= items.size())
        return QVariant();
    // Display and edit give the text, and UserRole gives the id.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return items.at(index.row()).second;
    if (role == Qt::UserRole)
        return items.at(index.row()).first;
    return QVariant();
}

void KQRIntModel::addItem(const QString &text, int id)
{
    beginInsertRows(QModelIndex(), items.size(), items.size());
    // Each pair is stored as (id, text), and the rows are announced so that an attached list view
    // updates.
    items.append(qMakePair(id, text));
    endInsertRows();
}

QModelIndex KQRIntModel::indexById(int id) const
{
    // Returns the first row with this id, so with duplicate ids the later rows are never found.
    for (int row = 0; row < items.size(); ++row)
        if (items.at(row).first == id)
            return index(row, 0);
    return QModelIndex();
}

int KQRIntModel::idByText(const QString &text) const
{
    // Returns the id of the first exact, case-sensitive text match, or -1 when nothing matches.
    for (const auto &item : items)
        if (item.second == text)
            return item.first;
    return -1;
}

QStringList KQRIntModel::getStringList() const
{
    QStringList texts;
    for (const auto &item : items)
        texts.append(item.second);
    return texts;
}

// --- KQRTextEditComboBoxTextEdit

KQRTextEditComboBoxTextEdit::KQRTextEditComboBoxTextEdit(KQRTextEditComboBox *c, QWidget *parent)
    : KQRSpellCheckerTextEdit(parent), chooser(c)
{
    open_button = new QToolButton(this);
    // The button stays hidden until the edit gets focus, and resizeEvent later sets its size to 14
    // by 14.
    open_button->setGeometry(0, 0, 13, 13);
    open_button->setArrowType(Qt::DownArrow);
    open_button->setCursor(Qt::ArrowCursor);
    open_button->hide();
    open_button->setToolTip(tr("Mängel-Auswahlliste öffnen"));
    open_button->setAccessibleName(open_button->toolTip());
    KQRItemDelegate::connectRehighlight(this);
    // Every cursor move recomputes whether the button would hide the cursor.
    connect(this, &QTextEdit::cursorPositionChanged, this,
            &KQRTextEditComboBoxTextEdit::slot_checkCursorPosition);
}

void KQRTextEditComboBoxTextEdit::setCompleter(QCompleter *c)
{
    // The old completer is only disconnected, so its activated signal stops inserting text. It
    // stays a child of this edit.
    if (m_completer)
        disconnect(m_completer, nullptr, this, nullptr);
    m_completer = c;
    if (!c)
        return;
    c->setWidget(this);
    c->setCompletionMode(QCompleter::PopupCompletion);
    // The overload taking a string is chosen because activated is overloaded for a string and for
    // an index.
    connect(c, QOverload<const QString &>::of(&QCompleter::activated), this,
            &KQRTextEditComboBoxTextEdit::slot_insertCompletion);
}

// Puts the button in the top right corner inside the frame, to the left of the vertical scroll bar
// when one shows, plus scrollBarExtra. Example: width 200, button 14, frame 1, no scroll bar gives
// x = 185 and y = 2.
void KQRTextEditComboBoxTextEdit::placeButton(int scrollBarExtra)
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, open_button);
    const int s = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() + scrollBarExtra : 0;
    open_button->move(width() - open_button->width() - frame - s, frame + 1);
}

void KQRTextEditComboBoxTextEdit::focusInEvent(QFocusEvent *e)
{
    placeButton(2);
    open_button->show();
    // The baseline that focusOutEvent compares against.
    text_at_focus_in = toPlainText();
    KQRSpellCheckerTextEdit::focusInEvent(e);
}

void KQRTextEditComboBoxTextEdit::slot_checkCursorPosition()
{
    placeButton(0);
    open_button->setVisible(!cursorRect().intersects(open_button->geometry()));
}

void KQRTextEditComboBoxTextEdit::focusOutEvent(QFocusEvent *e)
{
    open_button->hide();
    // Only a real change is reported, so moving focus without editing leaves the chosen id as it
    // is.
    if (toPlainText() != text_at_focus_in)
        emit textModifiedByUser(toPlainText());
    KQRSpellCheckerTextEdit::focusOutEvent(e);
}

void KQRTextEditComboBoxTextEdit::resizeEvent(QResizeEvent *e)
{
    KQRSpellCheckerTextEdit::resizeEvent(e);
    open_button->resize(14, 14);
    placeButton(2);
}

void KQRTextEditComboBoxTextEdit::showEvent(QShowEvent *e)
{
    KQRSpellCheckerTextEdit::showEvent(e);
    // Positions the popup and clears any earlier move first. Each correction then records the
    // position from before the corrections as the one to return to. The checks use the edit's own
    // size.
    const QPoint before = chooser->pos();
    chooser->positionInParentWidget();
    chooser->unsetWidgetMovedByEditor();
    const QRect screen = chooser->screenRect();
    const QPoint start = chooser->pos();
    auto moveTo = [&](const QPoint &p) {
        chooser->move(p);
        chooser->setWidgetMovedByEditor(start);
    };
    // Example: with the screen bottom at 1079, y 1000 and height 120, 1120 is greater than 1080,
    // so the popup goes up to y 880.
    if (start.y() + height() > screen.bottom() + 1)
        moveTo(QPoint(chooser->x(), start.y() - height()));
    if (chooser->x() < screen.left())
        moveTo(QPoint(screen.left(), chooser->y()));
    if (chooser->x() + width() > screen.right() + 1)
        moveTo(QPoint(screen.right() + 1 - width(), chooser->y()));
    Q_UNUSED(before)
    auto *c = new QCompleter(chooser->getLvModelStringList(), this);
    c->setCaseSensitivity(Qt::CaseSensitive);
    setCompleter(c);
}

void KQRTextEditComboBoxTextEdit::hideEvent(QHideEvent *e)
{
    KQRSpellCheckerTextEdit::hideEvent(e);
    chooser->unsetWidgetMovedByEditor();
}

void KQRTextEditComboBoxTextEdit::keyPressEvent(QKeyEvent *e)
{
    const bool popupShown = m_completer && m_completer->popup()->isVisible();
    // While the completion popup shows, Tab and Return are left to the completer's popup to pick
    // or close.
    if (popupShown) {
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->ignore();
            return;
        default:
            break;
        }
    } else {
        // Tab ends the edit like in every other cell: the key goes on to the chooser, where the
        // cell editor's owner takes it. A description holds no tab character.
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            e->ignore();
            return;
        }
        // Alt+Down opens the list as in a combo box; so does Down on the last line.
        if (e->key() == Qt::Key_Down && (e->modifiers() == Qt::AltModifier || onLastLine())) {
            // Opens the list and does not pass the key on, so the text cursor does not move.
            chooser->slot_tbOpenBoxClicked();
            return;
        }
    }
    // Any printable key cancels a list that is still waiting to open after show.
    if (!e->text().isEmpty())
        chooser->cancelListOnOpen();
    // Ctrl+E asks for completion without typing anything. Every other key reaches the text first.
    const bool shortcut = (e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_E;
    if (!m_completer || !shortcut)
        KQRSpellCheckerTextEdit::keyPressEvent(e);
    if (!m_completer)
        return;

    // The prefix is the whole trimmed text, not only the last word, so whole descriptions are
    // completed.
    const QString prefix = toPlainText().trimmed();
    if (!shortcut) {
        static const QString endOfWord = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");
        const bool otherModifier = (e->modifiers() != Qt::NoModifier) &&
                                   !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        // A key ending in one of these marks, a non-text key, an empty text, or a modifier other
        // than Shift or Ctrl closes the popup.
        if (otherModifier || e->text().isEmpty() || prefix.isEmpty() ||
            endOfWord.contains(e->text().right(1))) {
            m_completer->popup()->hide();
            return;
        }
    }
    // A text that already equals the only match needs no popup.
    if (m_completer->completionCount() == 1 && m_completer->currentCompletion() == prefix &&
        m_completer->completionPrefix() == prefix) {
        m_completer->popup()->hide();
        return;
    }
    if (prefix != m_completer->completionPrefix() || prefix.isEmpty()) {
        if (m_completer->completionPrefix().size() <= 999)
            m_completer->setCompletionPrefix(prefix);
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    if (m_completer->completionCount() == 1 && m_completer->currentCompletion() == prefix) {
        m_completer->popup()->hide();
        return;
    }
    QRect rect = cursorRect();
    // The popup is made wide enough for its widest entry plus a scroll bar.
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) +
                  m_completer->popup()->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

bool KQRTextEditComboBoxTextEdit::onLastLine() const
{
    const QTextCursor cursor = textCursor();
    // True only when the cursor is in the last block and on its last laid-out line; a block
    // without layout lines counts as the last line.
    if (cursor.block() != document()->lastBlock())
        return false;
    const QTextLayout *layout = cursor.block().layout();
    if (!layout || layout->lineCount() == 0)
        return true;
    return layout->lineForTextPosition(cursor.positionInBlock()).lineNumber() == layout->lineCount() - 1;
}

void KQRTextEditComboBoxTextEdit::slot_insertCompletion(const QString &text)
{
    if (!m_completer)
        return;
    QTextCursor cursor = textCursor();
    // Replaces the current block from its start up to the cursor with the chosen text. Any text
    // after the cursor and in other blocks stays.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    setTextCursor(cursor);
}

// --- KQRTextEditComboBoxListView

KQRTextEditComboBoxListView::KQRTextEditComboBoxListView(KQRTextEditComboBox *c, QWidget *parent)
    : QListView(parent), chooser(c)
{
    setFocusPolicy(Qt::StrongFocus);
    // The list only picks entries; it never edits them, and at most one entry is selected.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void KQRTextEditComboBoxListView::showEvent(QShowEvent *e)
{
    QListView::showEvent(e);
    // The popup takes the list's size. If the edit moved it, it starts again from the position the
    // edit recorded, and remembered holds the position from before that for hideEvent.
    chooser->resize(size());
    chooser->positionInParentWidget();
    remembered = chooser->pos();
    if (chooser->widgetMoved())
        chooser->move(chooser->rememberedPosition());
    const QRect screen = chooser->screenRect();
    const int x = chooser->x();
    const int y = chooser->y();
    // Any correction to keep the list on screen sets restore, so hideEvent moves the popup back.
    if (y + height() > screen.bottom() + 1) {
        chooser->move(x, y - height());
        restore = true;
    }
    if (chooser->x() < screen.left()) {
        chooser->move(screen.left(), chooser->y());
        restore = true;
    }
    if (chooser->x() + width() > screen.right() + 1) {
        chooser->move(screen.right() + 1 - width(), chooser->y());
        restore = true;
    }
}

void KQRTextEditComboBoxListView::hideEvent(QHideEvent *e)
{
    chooser->resize(width() / 2, height() / 2);
    if (restore)
        chooser->move(remembered);
    QListView::hideEvent(e);
}

// --- KQRTextEditComboBox

KQRTextEditComboBox::KQRTextEditComboBox(QWidget *parent, bool withHelpToolTip)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), anchor(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    model = new KQRIntModel(this);

    edit = new KQRTextEditComboBoxTextEdit(this, this);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->installEventFilter(this);
    if (withHelpToolTip)
        edit->setToolTip(tr(
            "<p style='white-space:pre'><b>Ein Foto einem vorhandenen Mangel zuordnen:</b><br>Wählen Sie "
            "einen "
            "Mangel durch Klick auf den Pfeil rechts oben in diesem Feld.<br><br><b>Die Zuordnung wieder "
            "aufheben:</b><br>Löschen Sie den Text im Feld Mängelbeschreibung.<br><br><b>Einen neuen Mangel "
            "erfassen:</b><br>Geben Sie eine neue Mängelbeschreibung ein. Das Foto wird dem neuen Mangel "
            "zugeordnet.<br><br><b>Die Mängelbeschreibung ändern:</b><br>Ändern Sie den "
            "Mängelbeschreibungstext.<br>Der Mängelbeschreibungstext wird im Mangel<br>und bei allen dem "
            "Mangel zugeordneten Fotos geändert."));
    // The help tooltip shows once; eventFilter then turns it off.
    edit->setShowToolTip(true);

    list = new KQRTextEditComboBoxListView(this, this);
    list->setModel(model);
    list->installEventFilter(this);
    list->setToolTip(tr("Wählen Sie den Mangel aus, dem das Foto zugeordnet werden soll."));
    // It takes the focus when the edit begins; a screen reader announces it by this name.
    list->setAccessibleName(tr("Mängel-Auswahlliste"));
    list->hide();

    connect(edit->openButton(), &QToolButton::clicked, this, &KQRTextEditComboBox::slot_tbOpenBoxClicked);
    connect(list, &QListView::clicked, this, &KQRTextEditComboBox::slot_itemClicked);
    connect(edit, &KQRTextEditComboBoxTextEdit::textModifiedByUser, this,
            &KQRTextEditComboBox::slot_checkModifiedText);
}

KQRTextEditComboBox::~KQRTextEditComboBox()
{
    // Hidden while it is whole: its parts tell it when they hide.
    hide();
}

void KQRTextEditComboBox::addItem(const QString &text, int id)
{
    // Blank texts are not listed, so they can never be picked or completed.
    if (text.trimmed().isEmpty())
        return;
    model->addItem(text, id);
}

bool KQRTextEditComboBox::setCurrentId(int id)
{
    // An unknown id drops the link to -1 and returns false, leaving the shown text as it is.
    const QModelIndex index = model->indexById(id);
    if (!index.isValid()) {
        current_id = -1;
        return false;
    }
    list->setCurrentIndex(index);
    current_id = id;
    showText(index.data().toString());
    return true;
}

bool KQRTextEditComboBox::setCurrentId(const QString &text)
{
    const int id = model->idByText(text);
    // A text matching no entry returns false and keeps current_id. writeChooser reads such a kept
    // id as renaming that deficiency.
    if (id == -1 && !model->getStringList().contains(text))
        return false;
    list->setCurrentIndex(model->indexById(id));
    current_id = id;
    showText(text);
    return true;
}

QString KQRTextEditComboBox::currentText() const
{
    const QString plain = edit->toPlainText();
    // Returns the exact string given to showText when the edit still shows it, because the round
    // trip through the document can change characters, for example a non-breaking space comes back
    // as a plain space.
    return plain == given_plain ? given_text : plain;
}

void KQRTextEditComboBox::setText(const QString &text)
{
    showText(text);
}

void KQRTextEditComboBox::showText(const QString &text)
{
    edit->setPlainText(text);
    given_text = text;
    given_plain = edit->toPlainText();
}

void KQRTextEditComboBox::resizeEditor(int w, int h)
{
    edit->resize(w, h);
}

void KQRTextEditComboBox::resizeListView(int w, int h)
{
    list->resize(w, h);
}

QRect KQRTextEditComboBox::screenRect() const
{
    QScreen *screen = anchor ? anchor->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The size 800 by 600 is used only when no screen is found at all.
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

void KQRTextEditComboBox::positionInParentWidget()
{
    // Maps pos() from the anchor's coordinates to global coordinates the first time only. Later
    // calls would map an already global position again.
    if (positioned)
        return;
    const QPoint global = anchor ? anchor->mapToGlobal(pos()) : pos();
    setGeometry(QRect(global, size()));
    positioned = true;
}

void KQRTextEditComboBox::setWidgetMovedByEditor(const QPoint &p)
{
    moved = true;
    remembered = p;
}

void KQRTextEditComboBox::resetWidgetMovedByEditor()
{
    if (moved)
        move(remembered);
}

void KQRTextEditComboBox::slot_tbOpenBoxClicked()
{
    // Cleared first, so the open queued by showEvent does nothing after an earlier one.
    listOnOpen = false;
    if (model->rowCount() == 0 || list->isVisible())
        return;
    list->show();
    setGeometry(QRect(pos(), size()));
    // The list covers the whole popup while it shows.
    list->setGeometry(0, 0, width(), height());
    // Return takes an entry at once; without a link that is the first one.
    if (!list->currentIndex().isValid())
        list->setCurrentIndex(model->index(0, 0));
    list->setFocus();
}

void KQRTextEditComboBox::slot_itemClicked(const QModelIndex &index)
{
    // The id is taken from UserRole. Focus returns to the edit with the cursor at the end, and
    // then the list hides.
    current_id = index.data(Qt::UserRole).toInt();
    showText(index.data().toString());
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    list->hide();
}

void KQRTextEditComboBox::slot_checkModifiedText(const QString &text)
{
    setCurrentId(text);
}

void KQRTextEditComboBox::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // The popup passes its focus on, so typing always goes to the edit.
    edit->setFocus(Qt::OtherFocusReason);
    edit->moveCursor(QTextCursor::End);
}

void KQRTextEditComboBox::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    positionInParentWidget();
    // After the view has handed over a typed first character, if any.
    if (listOnOpen)
        QTimer::singleShot(0, this, [this] {
            if (listOnOpen)
                slot_tbOpenBoxClicked();
        });
}

void KQRTextEditComboBox::keyPressEvent(QKeyEvent *e)
{
    // The character that started the edit in the view arrives here; it belongs to the text.
    if (!e->text().isEmpty() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab &&
        e->key() != Qt::Key_Escape) {
        // Tab, Backtab and Escape stay with the popup, where the owner of the cell editor handles
        // them.
        QCoreApplication::sendEvent(edit, e);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool KQRTextEditComboBox::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The edit's tooltip shows only while showToolTip is set, and showing it once clears the
        // flag. The popup's own tooltips are always suppressed.
        if (object == edit) {
            if (!edit->showToolTip())
                return true;
            edit->setShowToolTip(false);
            return false;
        }
        if (object == this)
            return true;
    }
    if (object == list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Escape closes the list and returns to the edit without changing the link.
        if (key == Qt::Key_Escape) {
            edit->setFocus();
            list->hide();
            return true;
        }
        // Return takes the entry under the cursor, as a click does.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list->currentIndex().isValid()) {
            slot_itemClicked(list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}
