/*
 * Sizes a dialog from percentages of the available screen area. fit does the arithmetic on plain
 * rectangles. resize picks the parent widget's screen, falls back to the primary screen, and does
 * nothing when there is no screen at all.
 */
#include "printing/dialoggeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect DialogGeometry::fit(const QRect &available, const QSize &current, int widthPercent, int heightPercent,
                          bool center)
{
    QSize size = current;
    if (widthPercent >= 0)
        size.setWidth(int(available.width() * widthPercent * 0.01));
    if (heightPercent >= 0)
        size.setHeight(int(available.height() * heightPercent * 0.01));
    // Without center the top-left stays at (0,0), but resize then applies only the size and never
    // moves the widget.
    QPoint topLeft;
    if (center) // the screen origin counts, so panels and second screens are respected
        topLeft = available.topLeft() +
                  QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
    return QRect(topLeft, size);
}

void DialogGeometry::resize(QWidget *w, int widthPercent, int heightPercent, bool center)
{
    QScreen *screen = nullptr;
    if (w->parentWidget())
        screen = w->parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = fit(screen->availableGeometry(), w->size(), widthPercent, heightPercent, center);
    w->resize(r.size());
    if (center)
        w->move(r.topLeft());
}
