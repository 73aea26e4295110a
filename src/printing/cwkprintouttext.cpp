// Text measuring and drawing helpers shared by every printout.
#include "printing/cwkprintout.h"

#include "printing/cwkexacttext.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace
{
// Longer texts are mostly met once; the short ones a list repeats are few, and the ones used
// least lately make room for new ones (MostKeptTextBoxes).
constexpr int LongestKeptText = 64;

// Qt's own "anywhere" breaks every word of the text, a date or a name just as well as the one
// word too long for its column: only the words that do not fit are broken here.
bool breaksLongWords(int flags)
{
    // Any flag set that includes TextWrapAnywhere is measured and drawn through a QTextOption
    // instead of the int-flags overloads.
    return flags & Qt::TextWrapAnywhere;
}

QTextOption longWordsOption(int flags)
{
    // Only the alignment bits of flags survive into the option, and wrapping becomes
    // word-boundary-or-anywhere, so every other text flag is dropped on this path.
    QTextOption option(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QRect boundingBox(QPainter &painter, const QRect &rect, int flags, const QString &text)
{
    if (breaksLongWords(flags))
        return painter.boundingRect(QRectF(rect), text, longWordsOption(flags)).toAlignedRect();
    return painter.boundingRect(rect, flags, text);
}
} // namespace

uint qHash(const CWkPrintout::TextBoxKey &key, uint seed)
{
    // The hash combines text, font, width and flags; with width 100 and flags 0 the last term is
    // 3100. Height, position and layout direction do not enter the hash, so keys differing only
    // there share a hash and are told apart by equality.
    return qHash(key.text, seed) ^ qHash(key.font) ^ uint(key.rect.width() * 31 + key.flags);
}

// Both caches hold measurements for a single paint device. When the device pointer, its logical
// DPI or its type changes, everything cached is dropped, because sizes measured for one device do
// not hold on another.
void CWkPrintout::followMeasuringDevice(QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    // A painter without a device records an empty DPI and type 0, which then counts as a device of
    // its own.
    const QSize dpi = device ? QSize(device->logicalDpiX(), device->logicalDpiY()) : QSize();
    const int type = device ? device->devType() : 0;
    if (device == m_lineBoxDevice && dpi == m_lineBoxDpi && type == m_lineBoxDeviceType)
        return;
    m_lineBoxes.clear();
    m_textBoxes.clear();
    m_lineBoxDevice = device;
    m_lineBoxDpi = dpi;
    m_lineBoxDeviceType = type;
}

// Returns the multi-line bounding box, kept per font, rect, flags, direction and text for texts of
// up to LongestKeptText characters. Longer texts are measured on every call and never enter the
// cache.
QRect CWkPrintout::text_area_ml(QPainter &painter, const QRect &rect, const QString &text, int flags) const
{
    if (text.size() > LongestKeptText)
        return boundingBox(painter, rect, flags, text);
    followMeasuringDevice(painter);
    const TextBoxKey key{painter.font(), rect, flags, painter.layoutDirection(), text};
    if (const QRect *box = m_textBoxes.object(key))
        return *box;
    const QRect box = boundingBox(painter, rect, flags, text);
    // The new QRect is handed to m_textBoxes, and the local copy is what this call returns.
    m_textBoxes.insert(key, new QRect(box));
    return box;
}

QRect CWkPrintout::text_area_sl(QPainter &painter, const QString &text) const
{
    // Only TestText is kept, with one box per font. Any other text is measured against an empty
    // rect with SingleLineFlags on each call.
    if (text != TestText)
        return painter.boundingRect(QRect(0, 0, 0, 0), SingleLineFlags, text);
    followMeasuringDevice(painter);
    auto box = m_lineBoxes.constFind(painter.font());
    if (box == m_lineBoxes.constEnd())
        box = m_lineBoxes.insert(painter.font(),
                                 painter.boundingRect(QRect(0, 0, 0, 0), SingleLineFlags, text));
    return *box;
}

namespace
{
// The drawing rectangle widened by half an X, so the last glyph is not cut.
void clipTo(QPainter &painter, const QRect &rect, int halfX)
{
    painter.setClipRect(rect.adjusted(0, 0, halfX, 0));
}

int halfX(QPainter &painter)
{
    // Returns half the advance of an X in the painter's current font, using integer division: an
    // advance of 13 gives 6.
    return painter.fontMetrics().horizontalAdvance(QLatin1Char('X')) / 2;
}
} // namespace

void CWkPrintout::draw_text_ml(QPainter &painter, const QRect &rect, const QString &text, int flags)
{
    // The clip set here stays on the painter after the call.
    clipTo(painter, rect, halfX(painter));
    if (breaksLongWords(flags))
        painter.drawText(QRectF(rect), text, longWordsOption(flags));
    else
        painter.drawText(rect, flags, text);
}

QStringList CWkPrintout::wrappedLines(QPainter &painter, int width, const QString &paragraph, bool breakLongWords)
{
    // The paragraph is laid out with the painter's font on the painter's device, so the break
    // points follow that device's metrics.
    QTextLayout layout(paragraph, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(breakLongWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A zero or negative width is raised to 1, so the layout still walks through the whole
        // paragraph, one narrow line after another.
        line.setLineWidth(qMax(1, width));
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

void CWkPrintout::draw_text_sl(QPainter &painter, const QRect &rect, const QString &text)
{
    clipTo(painter, rect, halfX(painter));
    painter.drawText(rect, SingleLineFlags, text);
}

QRect CWkPrintout::frame_text_area(QPainter &painter, const QRect &rect, const QString &text, int flags) const
{
    // The box is measured through CWkExactText rather than QPainter. draw_frame_text draws through
    // the same class, so the box and the drawing come from the same measuring.
    return CWkExactText::boundingRect(painter, rect, flags, text);
}

void CWkPrintout::draw_frame_text(QPainter &painter, const QRect &rect, const QString &text, int flags)
{
    // Here half an X comes from CWkExactText's advance, truncated to int before halving: 12.8
    // becomes 12, then 6.
    clipTo(painter, rect, int(CWkExactText::advance(painter, QStringLiteral("X"))) / 2);
    CWkExactText::drawText(painter, rect, flags, text);
}

// Wraps greedily on single spaces. A word joins the current line while the joined text fits width,
// and a word wider than width alone flushes the line and takes a line of its own, unbroken. If "ab
// cd" measures 45 and "ab cd efgh" 90 at width 50, the lines are "ab cd" and "efgh".
QStringList CWkPrintout::break_line(QPainter &painter, int width, const QString &text) const
{
    QStringList lines;
    QString line;
    // Doubled spaces give empty words, which join as extra spaces; an empty text gives no lines at
    // all.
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
            // The line is never empty here: with an empty line the candidate is the word itself,
            // which already passed the width check above.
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
    // The parts are joined with newlines, and trimmed removes the outer whitespace, so a cell of
    // only empty parts gives an empty string.
    return parts.join(QLatin1Char('\n')).trimmed();
}

QString CWkPrintout::reformat_date(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Only ISO dates are taken; an empty or differently written text gives an empty string.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return QString();
    // The result is the long weekday name in the default locale, a comma, then the locale's short
    // date.
    return QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") + short_date(date);
}

QString CWkPrintout::short_date(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QImage CWkPrintout::scale_image(int width, int height, const QImage &image)
{
    // The image is fitted inside width×height keeping its aspect ratio, so one side may come out
    // smaller than asked.
    return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CWkPrintout::draw_cut_cell(QPainter &painter, const QRect &cell, const QString &text)
{
    // Each newline-separated part is wrapped on its own, so every explicit break starts a new
    // line.
    QStringList lines;
    for (const QString &part : text.split(QLatin1Char('\n')))
        lines += break_line(painter, cell.width(), part);

    // Returns the box of line j laid out from top with zero height, so its height comes entirely
    // from the measurement.
    const auto box = [&](int j, int top) {
        return text_area_ml(painter, QRect(cell.left(), top, cell.width(), 0), lines.at(j), WrapFlags);
    };
    int y = cell.top();
    for (int j = 0; j < lines.size(); ++j) {
        const QRect b = box(j, y);
        draw_text_ml(painter, b, lines.at(j), WrapFlags);
        // QRect::bottom is top+height-1, so the next box starts on this box's last row.
        y = b.bottom();
        bool stop = false;
        if (j + 1 < lines.size()) {
            const QRect next = box(j + 1, y);
            if (!cell.contains(next))
                stop = true;
            if (j + 2 < lines.size() && !cell.contains(box(j + 2, next.bottom())))
                stop = true;
        }
        if (stop) {
            // The marker is measured as a single line and drawn at its own size at the top of
            // where the next line would go.
            const QString more = tr("usw...");
            const QRect r = text_area_sl(painter, more);
            draw_text_sl(painter, QRect(cell.left(), y, r.width(), r.height()), more);
            return;
        }
    }
}
