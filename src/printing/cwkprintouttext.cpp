// Text measuring and drawing helpers shared by every printout.
#include "printing/cwkprintout.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

QRect CWkPrintout::text_area_ml(QPainter &painter, const QRect &rect, const QString &text, int flags) const
{
    return painter.boundingRect(rect, flags, text);
}

QRect CWkPrintout::text_area_sl(QPainter &painter, const QString &text) const
{
    return painter.boundingRect(QRect(0, 0, 0, 0), SingleLineFlags, text);
}

namespace
{
// The drawing rectangle widened by half an X, so the last glyph is not cut.
void clipTo(QPainter &painter, const QRect &rect)
{
    const int halfX = painter.fontMetrics().horizontalAdvance(QLatin1Char('X')) / 2;
    painter.setClipRect(rect.adjusted(0, 0, halfX, 0));
}
} // namespace

void CWkPrintout::draw_text_ml(QPainter &painter, const QRect &rect, const QString &text, int flags)
{
    clipTo(painter, rect);
    painter.drawText(rect, flags, text);
}

void CWkPrintout::draw_text_sl(QPainter &painter, const QRect &rect, const QString &text)
{
    clipTo(painter, rect);
    painter.drawText(rect, SingleLineFlags, text);
}

QStringList CWkPrintout::break_line(QPainter &painter, int width, const QString &text) const
{
    QStringList lines;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '));
    for (const QString &word : words) {
        if (text_area_sl(painter, word).width() > width) {
            if (!line.isEmpty())
                lines.append(line);
            lines.append(word);
            line.clear();
            continue;
        }
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (text_area_sl(painter, candidate).width() > width) {
            lines.append(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QString CWkPrintout::cell2str(const QList<CText> &cell)
{
    QStringList parts;
    for (const CText &t : cell)
        parts.append(t.text);
    return parts.join(QLatin1Char('\n')).trimmed();
}

QString CWkPrintout::reformat_date(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return QString();
    const QLocale locale;
    return locale.dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           locale.toString(date, QLocale::ShortFormat);
}

QImage CWkPrintout::scale_image(int width, int height, const QImage &image)
{
    return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
