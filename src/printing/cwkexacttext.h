#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Text of a printout at the exact size of its font. Qt loads a font in whole pixels of the
// device; on the 150 dpi of a PDF one pixel is 0.48 pt, so a 5 pt bottom line would print at
// 4.8 pt and a 7 pt footer at 7.2 pt. Texts are therefore laid out and drawn with the font
// Scale times larger on a painter scaled down by as much. All functions use the painter's
// current font and leave the painter as they found it. Lines of such text stand the font's
// own line spacing apart, which need not be a whole number of device pixels.
class CWkExactText
{
public:
    static constexpr int Scale = 16;

    // The font Scale times larger (point or pixel size, whichever it has).
    static QFont scaled(const QFont &font);
    // As QPainter::boundingRect, the result the smallest whole-pixel rectangle around the text.
    static QRect boundingRect(QPainter &painter, const QRect &rect, int flags, const QString &text);
    // As QPainter::drawText.
    static void drawText(QPainter &painter, const QRect &rect, int flags, const QString &text);
    // Width of the text on one line, in device pixels.
    static qreal advance(QPainter &painter, const QString &text);
};
