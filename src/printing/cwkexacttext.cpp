/*
 * Lays out and draws text with the painter's font scaled up Scale times, in a coordinate space
 * Scale times larger, then maps the results back. ScaledFont swaps the scaled font in for one call
 * and restores the old one when it goes out of scope.
 */
#include "printing/cwkexacttext.h"

#include <QFontMetricsF>
#include <QPainter>

namespace
{
// Example: with Scale 16, the rectangle (10, 20, 100, 30) becomes (160, 320, 1600, 480).
QRectF up(const QRect &r)
{
    return QRectF(r.x() * qreal(CWkExactText::Scale), r.y() * qreal(CWkExactText::Scale),
                  r.width() * qreal(CWkExactText::Scale), r.height() * qreal(CWkExactText::Scale));
}

// The painter with the larger font for the length of one call.
class ScaledFont
{
public:
    explicit ScaledFont(QPainter &painter) : m_painter(painter), m_font(painter.font())
    {
        m_painter.setFont(CWkExactText::scaled(m_font));
    }
    ~ScaledFont() { m_painter.setFont(m_font); }
    ScaledFont(const ScaledFont &) = delete;
    ScaledFont &operator=(const ScaledFont &) = delete;

private:
    QPainter &m_painter;
    QFont m_font;
};
} // namespace

QFont CWkExactText::scaled(const QFont &font)
{
    QFont f = font;
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF() * Scale);
    else if (font.pixelSize() > 0)
        f.setPixelSize(font.pixelSize() * Scale);
    return f;
}

QRect CWkExactText::boundingRect(QPainter &painter, const QRect &rect, int flags, const QString &text)
{
    ScaledFont scaled(painter);
    const QRectF r = painter.boundingRect(up(rect), flags, text);
    return QRectF(r.x() / Scale, r.y() / Scale, r.width() / Scale, r.height() / Scale).toAlignedRect();
}

void CWkExactText::drawText(QPainter &painter, const QRect &rect, int flags, const QString &text)
{
    const QTransform transform = painter.worldTransform();
    ScaledFont scaled(painter);
    // The transform saved above is restored after drawing; the font is restored later, when scaled
    // goes out of scope.
    painter.scale(1.0 / Scale, 1.0 / Scale);
    painter.drawText(up(rect), flags, text);
    painter.setWorldTransform(transform);
}

qreal CWkExactText::advance(QPainter &painter, const QString &text)
{
    // Measures with a scaled copy of the font on the painter's device, leaving the painter
    // unchanged, then divides by Scale.
    return QFontMetricsF(scaled(painter.font()), painter.device()).horizontalAdvance(text) / Scale;
}
