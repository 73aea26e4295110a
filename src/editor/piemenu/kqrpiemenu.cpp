/*
 * A popup ring of round tool buttons that run commands. insertItem creates a button, connects it
 * and calls layoutItems, which spaces all buttons evenly clockwise from the top on a circle
 * between the inner and outer radii. popup centres the widget on a point, clamped to the screen,
 * and shows it. showEvent and keyPressEvent move focus only among enabled buttons, so the menu
 * works from the keyboard. paintEvent draws a filled ring behind the buttons.
 */
#include "editor/piemenu/kqrpiemenu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <QtMath>

namespace
{
// Side length of each button in pixels; the widget size and the radius limits are derived from it.
const int ItemSize = 32;
}

// As a Qt::Popup window, the menu closes when the user clicks outside it.
KQRPieMenu::KQRPieMenu(const QString &title, QWidget *parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("KQRPieMenu"));
    setAccessibleName(title.isEmpty() ? tr("Berichtsbefehle") : title);
    // Lets the corners outside the painted ring stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    layoutItems();
    hide();
}

void KQRPieMenu::setInnerRadius(int radius)
{
    inner_radius = qMax(0, radius);
    layoutItems();
}

void KQRPieMenu::setOuterRadius(int radius)
{
    // Clamped against the current inner radius, so set the inner radius first. With inner 10, an
    // outer radius of 75 stays 75 and 5 becomes 26.
    outer_radius = qMax(inner_radius + ItemSize / 2, radius);
    layoutItems();
}

int KQRPieMenu::insertItem(const QIcon &icon, const QString &accessibleName, QObject *receiver,
                           const char *member, int index)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(icon);
    button->setText(accessibleName);
    button->setToolTip(accessibleName);
    button->setAccessibleName(accessibleName);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(ItemSize - 8, ItemSize - 8));
    button->setFixedSize(ItemSize, ItemSize);
    // An index out of range appends the item; the index actually used is returned.
    if (index < 0 || index > items.size())
        index = items.size();
    items.insert(index, button);
    // The menu closes before the command runs, since a command may open a dialog.
    connect(button, &QToolButton::clicked, this, [this, button] {
        hide();
        // The index is looked up at click time, so it stays right after later insertions.
        emit activated(items.indexOf(button));
    });
    if (receiver && member)
        connect(button, SIGNAL(clicked()), receiver, member);
    layoutItems();
    return index;
}

void KQRPieMenu::setItemEnabled(bool enabled, int index)
{
    if (QToolButton *b = item(index))
        b->setEnabled(enabled);
}

bool KQRPieMenu::isItemEnabled(int index) const
{
    QToolButton *b = item(index);
    return b && b->isEnabled();
}

QToolButton *KQRPieMenu::item(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

void KQRPieMenu::layoutItems()
{
    // For example, outer 75 gives a 182-pixel square.
    const int side = 2 * outer_radius + ItemSize;
    setFixedSize(side, side);
    const QPointF centre(side / 2.0, side / 2.0);
    // For example, inner 10 and outer 75 give (10+75)/2 + 8 = 50.5.
    const double ring = (inner_radius + outer_radius) / 2.0 + ItemSize / 4.0;
    for (int i = 0; i < items.size(); ++i) {
        // Clockwise from the top.
        const double angle = -M_PI / 2 + 2 * M_PI * i / items.size();
        const QPointF at = centre + QPointF(qCos(angle), qSin(angle)) * ring;
        items.at(i)->move(qRound(at.x() - ItemSize / 2.0), qRound(at.y() - ItemSize / 2.0));
    }
}

void KQRPieMenu::popup(const QPoint &pos)
{
    QRect r(QPoint(), size());
    r.moveCenter(pos);
    if (QScreen *screen = QGuiApplication::screenAt(pos)) {
        const QRect avail = screen->availableGeometry();
        // qMax keeps a menu wider than the screen at the left edge instead of giving qBound an
        // inverted range.
        r.moveLeft(qBound(avail.left(), r.left(), qMax(avail.left(), avail.right() - r.width() + 1)));
        r.moveTop(qBound(avail.top(), r.top(), qMax(avail.top(), avail.bottom() - r.height() + 1)));
    }
    move(r.topLeft());
    show();
    raise();
    // Raising and activating the window gives it key focus, so Escape and the arrow keys reach it.
    activateWindow();
}

void KQRPieMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (QToolButton *b : qAsConst(items)) {
        if (b->isEnabled()) {
            b->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // When no button is enabled, the menu itself takes focus so Escape still closes it.
    setFocus(Qt::PopupFocusReason);
}

void KQRPieMenu::moveFocus(int step)
{
    const int n = items.size();
    int at = items.indexOf(qobject_cast<QToolButton *>(focusWidget()));
    for (int tries = 0; tries < n; ++tries) {
        // With no focused button, forward starts at index 0 and backward at n-1. With n=6, 5+1
        // wraps to 0. When n is 0 the loop does not run, and with every button disabled it stops
        // after n tries.
        at = ((at < 0 ? (step > 0 ? -1 : 0) : at) + step + n) % n;
        if (items.at(at)->isEnabled()) {
            items.at(at)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void KQRPieMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        moveFocus(1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        moveFocus(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only an enabled button of this menu is clicked.
        if (auto *b = qobject_cast<QToolButton *>(focusWidget()); b && items.contains(b) && b->isEnabled())
            b->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void KQRPieMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    // One pixel inside half the widget side (outer + 16), so the outline is not clipped.
    const double r = outer_radius + ItemSize / 2.0 - 1;
    QPainterPath ring;
    ring.addEllipse(centre, r, r);
    // QPainterPath fills with the odd-even rule by default, so this inner circle is left unfilled.
    ring.addEllipse(centre, inner_radius, inner_radius);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Window));
    p.drawPath(ring);
}
