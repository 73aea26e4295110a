/*
 * Draws print items with a QPainter on a paint device laid out in fixed page units. It also
 * answers a PrintManager's layout questions: page size, font height, text width and how many bytes
 * of a line fit a width. Fonts are prepared by name into a cache that holds each QFont with its
 * height on the device; measuring or drawing with a font that was not prepared fails. Item
 * positions are converted by the manager to print units and shifted by its offset before drawing.
 * A painter exists from initialize or replacePaintdev until terminate.
 */
#include "printlib/backend.h"

#include "printlib/manager.h"

#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace print
{
namespace backend
{
using namespace helper;
using namespace helper::flags;

namespace
{
// The length is clamped to the string's size, so a length past the end takes the whole text.
QString latin1(const print::string &text, size_t length)
{
    return QString::fromLatin1(text.data(), int(std::min(length, text.size())));
}

// Single-line flags, so a measured width is that of one unbroken line.
constexpr int MeasureFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
} // namespace

PrintQTBackend::PrintQTBackend(QPaintDevice *device) : device_(device)
{
}

PrintQTBackend::~PrintQTBackend()
{
    if (painter_)
        painter_->end();
}

bool PrintQTBackend::initialize(PrintManager *)
{
    replacePaintdev(device_);
    return true;
}

bool PrintQTBackend::terminate(PrintManager *)
{
    fonts_.clear();
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    return true;
}

void PrintQTBackend::replacePaintdev(QPaintDevice *device)
{
    // The old painter is ended before the device changes. A null device leaves no painter, and the
    // drawing and measuring calls that need one return false.
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    device_ = device;
    if (!device_)
        return;
    painter_ = std::make_unique<QPainter>(device_);
    // A picture records page coordinates as they are; its player scales them.
    if (painter_->isActive() && device_->devType() != QInternal::Picture)
        painter_->setWindow(0, 0, int(PageWidth), int(PageHeight));
}

// The page is reported as PageWidth by PageHeight in himetric, whatever the device.
bool PrintQTBackend::getPageSize(PrintManager *, Scale &width, Scale &height)
{
    width = Scale(UNIT_HIMETRIC, PageWidth);
    height = Scale(UNIT_HIMETRIC, PageHeight);
    return true;
}

bool PrintQTBackend::prepareFont(PrintManager *manager, const Font &font)
{
    // The old entry is erased first, because emplace keeps an existing entry under the same name.
    fonts_.erase(font.getIndexName());
    QFont qfont(font.fontname.toQString());
    const float size = float(manager->convert2PrintUnit(font.fontsize));
    // The pixel size is 0.88 of the converted size; a size of 100 print units gives 88 pixels. The
    // height is then measured on the device itself.
    qfont.setPixelSize(int(size * 0.88));
    qfont.setBold(font.stylebold);
    qfont.setItalic(font.styleitalic);
    qfont.setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
    const int height = QFontMetrics(qfont, device_).height();
    fonts_.emplace(font.getIndexName(), CachedFont{qfont, height});
    return true;
}

const PrintQTBackend::CachedFont *PrintQTBackend::findFont(const print::string &name) const
{
    const auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : &it->second;
}

const QFont *PrintQTBackend::cachedFont(const print::string &name) const
{
    const CachedFont *cached = findFont(name);
    return cached ? &cached->font : nullptr;
}

int PrintQTBackend::measure(const CachedFont &font, const QString &text)
{
    // A rectangle of zero width with single-line flags grows to the text, so its width is the
    // text's full width.
    return painter_->boundingRect(QRect(0, 0, 0, font.height), MeasureFlags, text).width();
}

bool PrintQTBackend::getTextWidth(PrintManager *, const print::string &font, const print::string &text,
                                  Scale &width)
{
    const CachedFont *cached = findFont(font);
    if (!cached || !painter_)
        return false;
    painter_->setFont(cached->font);
    width = Scale(UNIT_HIMETRIC, measure(*cached, text.toQString()));
    return true;
}

bool PrintQTBackend::getFontHeight(PrintManager *, const print::string &font, Scale &height)
{
    const CachedFont *cached = findFont(font);
    if (!cached)
        return false;
    height = Scale(UNIT_HIMETRIC, cached->height);
    return true;
}

bool PrintQTBackend::getLineCharacterCount(PrintManager *manager, const print::string &font,
                                           const print::string &text, const Scale &width, long &count)
{
    const CachedFont *cached = findFont(font);
    if (!cached || !painter_)
        return false;
    // Only the first line is counted, including its line feed: for "ab\ncd", n is 3.
    const size_t lineFeed = text.find('\n');
    const size_t n = lineFeed == print::string::npos ? text.size() : lineFeed + 1;
    if (n == 0) {
        count = 0;
        return true;
    }
    // The available width is in print units, the same units measure returns under the page window.
    const long available = manager->convert2PrintUnit(width);
    painter_->setFont(cached->font);
    const auto fits = [&](size_t length) { return measure(*cached, latin1(text, length)) <= available; };

    // The longest prefix that fits, found by galloping then bisection, so a long line
    // costs a few measurements of about its own length.
    size_t fitting = 0;
    size_t tooLong = 0;
    // Probes lengths 1, 2, 4 and so on, capped at n. With n 10 and 6 bytes fitting: 1, 2 and 4
    // fit, 8 does not, so fitting is 4 and tooLong 8. Bisection then tries 6, which fits, and 7,
    // which does not, and ends with 6. If not even one byte fits, fitting stays 0.
    for (size_t probe = 1;; probe *= 2) {
        const size_t length = std::min(probe, n);
        if (!fits(length)) {
            tooLong = length;
            break;
        }
        fitting = length;
        if (length == n)
            break;
    }
    while (tooLong > fitting + 1) {
        const size_t mid = fitting + (tooLong - fitting) / 2;
        (fits(mid) ? fitting : tooLong) = mid;
    }

    // Break at the last space that lets the line fit, else inside the word; never below one byte.
    size_t length = n;
    // rfind starts at fitting, the first byte that does not fit, so a space there still counts.
    // For "ab cd ef" with 5 fitting, the space at 5 gives length 5, and the blank step below makes
    // it 6.
    if (fitting < n) {
        const size_t space = text.rfind(' ', fitting);
        length = space != print::string::npos ? space : std::max<size_t>(fitting, 1);
    }
    // The blanks at a break belong to the line that ends there.
    while (length < text.size() && text[length] == ' ')
        ++length;
    count = long(length);
    return true;
}

QRect PrintQTBackend::deviceRect(PrintManager *manager, const Position &pos) const
{
    // The rectangle is converted first and shifted by the manager's offset afterwards.
    QRect rect;
    convert2PrintUnit(manager, pos, rect);
    return rect.translated(offset(manager));
}

QPoint PrintQTBackend::offset(PrintManager *manager) const
{
    Scale x, y;
    manager->getOffset(x, y);
    return QPoint(int(manager->convert2PrintUnit(x)), int(manager->convert2PrintUnit(y)));
}

void PrintQTBackend::convert2PrintUnit(PrintManager *manager, const Position &pos, QRect &rect) const
{
    Position p;
    manager->convert2PrintUnit(pos, p);
    rect.setCoords(int(p.left), int(p.top), int(p.right), int(p.bottom));
}

bool PrintQTBackend::drawText(PrintManager *manager, const output::fixed::FixedTextItem *item)
{
    print::string text = item->content;
    if (item->useVars)
        manager->prepareString(text);
    if (text.empty())
        return true;
    const QFont *qfont = cachedFont(item->font);
    if (!qfont || !painter_)
        return false;
    painter_->setFont(*qfont);
    const Color *color = manager->findColor(item->color);
    // A colour not found draws opaque black.
    const QColor qcolor = color ? color->getColor() : QColor(0, 0, 0, 255);

    int flags = item->singleLine ? Qt::TextSingleLine : Qt::TextWordWrap;
    flags |= item->align == ALIGN_RIGHT    ? Qt::AlignRight
             : item->align == ALIGN_CENTER ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
    flags |= item->valign == VALIGN_MIDDLE   ? Qt::AlignVCenter
             : item->valign == VALIGN_BOTTOM ? Qt::AlignBottom
                                             : Qt::AlignTop;
    const QRect rect = deviceRect(manager, item->position);
    // Pen and brush are saved and restored, so a text leaves the painter as it found it.
    const QPen savedPen = painter_->pen();
    // A colour with one full component marks the text: black letters on a box of that colour.
    if (qcolor.black() == 0) {
        const QBrush savedBrush = painter_->brush();
        painter_->setBrush(QBrush(qcolor));
        painter_->setPen(qcolor);
        painter_->drawRect(rect);
        painter_->setBrush(savedBrush);
        painter_->setPen(QColor(0, 0, 0, 255));
    } else {
        painter_->setPen(qcolor);
    }
    painter_->drawText(rect, flags, text.toQString());
    painter_->setPen(savedPen);
    return true;
}

bool PrintQTBackend::drawLine(PrintManager *manager, const output::fixed::FixedLineItem *item)
{
    if (!painter_)
        return false;
    const Color *color = manager->findColor(item->color);
    // Width 0 is Qt 5's cosmetic pen: one device pixel whatever the thickness.
    QPen pen(color ? color->getColor() : QColor(0, 0, 0, 255));
    pen.setWidth(0);
    // Lines run from the position's top-left corner to its bottom-right corner.
    pen.setCapStyle(Qt::RoundCap);
    painter_->setPen(pen);
    const QRect rect = deviceRect(manager, item->position);
    painter_->drawLine(QPoint(rect.left(), rect.top()), QPoint(rect.right(), rect.bottom()));
    return true;
}

bool PrintQTBackend::getImageSize(PrintManager *, const output::common::ImageItem *item, Scale &width,
                                  Scale &height)
{
    // The header gives the size; decoding the whole photo is left to the drawing.
    QImageReader reader(item->path.toQString());
    const QSize size = reader.canRead() ? reader.size() : QSize();
    // An unreadable file or an empty size reports failure and sets neither value.
    if (!size.isValid() || size.isEmpty())
        return false;
    width = Scale(UNIT_PIXEL, size.width());
    height = Scale(UNIT_PIXEL, size.height());
    return true;
}

QRect PrintQTBackend::imageTarget(const PrintManager &manager, const output::fixed::FixedImageItem &item,
                                  const QSize &pixels)
{
    Position box;
    manager.convert2PrintUnit(item.position, box);
    long w = 0;
    long h = 0;
    // Auto fitting scales the image to fit inside the box while keeping its shape. A box of 2000
    // by 1000 and an image of 400 by 100 give factors 5 and 10; the smaller wins, for 2000 by 500.
    // Otherwise the item's own width and height are converted.
    if (item.fitting == FITTING_AUTO) {
        const float factor = std::min(float(box.width()) / float(pixels.width()),
                                      float(box.height()) / float(pixels.height()));
        w = long(float(pixels.width()) * factor);
        h = long(float(pixels.height()) * factor);
    } else {
        w = manager.convert2PrintUnit(item.width.getAbsolutScale(item.position.width()), item.position.unit);
        h = manager.convert2PrintUnit(item.height.getAbsolutScale(item.position.height()),
                                      item.position.unit);
    }
    // Both alignments count 0 for the near edge, 1 for the middle, 2 for the far edge;
    // any other value leaves that extent empty.
    const auto place = [](int align, long near, long far, long size, long &a, long &b) {
        if (align == 0) {
            a = near;
            b = near + size;
        } else if (align == 1) {
            // Halves are taken with integer division, so an odd size loses one unit: size 5 around
            // a centre of 10 spans 8 to 12, a width of 4.
            a = (near + far) / 2 - size / 2;
            b = (near + far) / 2 + size / 2;
        } else if (align == 2) {
            a = far - size;
            b = far;
        }
    };
    // Starting at zero, an unknown alignment leaves that extent empty, and drawImage then draws
    // nothing.
    long x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    place(item.align, box.left, box.right, w, x1, x2);
    place(item.valign, box.top, box.bottom, h, y1, y2);
    return QRect(int(x1), int(y1), int(x2 - x1), int(y2 - y1));
}

bool PrintQTBackend::drawImage(PrintManager *manager, const output::fixed::FixedImageItem *item)
{
    const QImage image(item->path.toQString());
    if (image.isNull() || !painter_)
        return false;
    // The target is computed without the offset, which is added only when drawing. An empty target
    // counts as success with nothing drawn.
    const QRect target = imageTarget(*manager, *item, image.size());
    if (target.isEmpty())
        return true;
    painter_->drawImage(target.translated(offset(manager)), image);
    return true;
}
} // namespace backend
} // namespace print
