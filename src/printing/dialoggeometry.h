#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Sizes dialogs as a share of the available screen area and centres them there.
class DialogGeometry
{
public:
    // The rectangle of a window of size current resized to the percentages of available
    // (a percentage below 0 keeps that side) and, with center, centred in it.
    static QRect fit(const QRect &available, const QSize &current, int widthPercent, int heightPercent,
                     bool center);
    static void resize(QWidget *w, int widthPercent, int heightPercent, bool center);
    static void resizeWidth(QWidget *w, int widthPercent, bool center)
    {
        resize(w, widthPercent, -1, center);
    }
};
