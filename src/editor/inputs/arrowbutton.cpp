/*
 * Helpers shared by the date and time fields that put a 14-pixel arrow button inside a line edit,
 * open its pop-up with Alt+Up or Alt+Down, and size the field around a sample text.
 * setUpArrowButton reserves the text margin once, while placeArrowButton must run again after
 * every resize.
 */
#include "editor/inputs/arrowbutton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

void placeArrowButton(QLineEdit *edit, QToolButton *button)
{
    const int fw = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // On a 100×24 edit with a frame of 2, the button sits at x 84 and y 3 and is 14 wide and 19
    // high.
    button->setGeometry(edit->width() - 14 - fw, fw + 1, 14, edit->height() - 1 - 2 * fw);
}

namespace
{
constexpr int ArrowWidth = 14;
} // namespace

void setUpArrowButton(QLineEdit *edit, QToolButton *button, const QString &name)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    edit->setTextMargins(0, 0, ArrowWidth, 0);
}

bool arrowKeyOpens(QKeyEvent *event, QToolButton *button, bool *openingByKey)
{
    // Masking out the keypad flag lets Alt with the keypad arrows count as well, but Alt with any
    // other modifier does not.
    const bool alt = (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    if (!alt || (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up) || !button->isEnabled())
        return false;
    *openingByKey = true;
    button->click();
    *openingByKey = false;
    return true;
}

QSize fieldSizeFor(const QLineEdit *edit, const QString &sample)
{
    const QMargins text = edit->textMargins();
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // The line edit's own margin on each side of its text and room for the cursor.
    const int width =
        edit->fontMetrics().horizontalAdvance(sample) + text.left() + text.right() + 2 * frame + 2 * 2 + 2;
    // The call is qualified because the fields override minimumSizeHint with this very function,
    // so a virtual call would recurse.
    return QSize(width, edit->QLineEdit::minimumSizeHint().height());
}
