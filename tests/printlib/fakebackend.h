/*
 * Stands in for a printing back end in tests. It reports an A4 page in hundredths of a millimetre
 * and measures text by byte count. Instead of painting, it appends each text, line and image it is
 * asked to draw to drawn. Positions go through the manager into its print unit before they are
 * stored, so tests compare drawn rectangles in that unit. The manager reaches this back end
 * through FakeAdapter, which owns it, and images exist only if their path was put in images
 * beforehand.
 */
#pragma once

#include "printlib/backend.h"
#include "printlib/manager.h"

#include <QSize>
#include <QString>

#include <map>
#include <vector>

// A back end with fixed glyph widths: every byte is charWidth wide, every font fontHeight
// high, so line breaking and flow can be checked to the unit. Images are looked up by path.
class FakeBackend : public print::backend::BackendInterface
{
public:
    // One recorded drawing call. The rectangle is in the manager's print unit. text holds the
    // string after variable substitution for texts and the path for images. color holds the colour
    // name, which is empty for images.
    struct Drawn {
        char kind; // 't' text, 'l' line, 'i' image
        long left, top, right, bottom;
        QString text;
        QString color;
    };

    // Width of each byte in hundredths of a millimetre, whatever the font, used by both width and
    // line measurement; for example "abc" measures 300.
    long charWidth = 100;
    // Height returned for every font name, known or not.
    long fontHeight = 400;
    // Pixel sizes keyed by image path; a path missing here makes getImageSize and drawImage fail.
    std::map<std::string, QSize> images;
    std::vector<Drawn> drawn;
    // Index names in the order prepareFont received them, with duplicates kept.
    std::vector<std::string> preparedFonts;
    // Counts getLineCharacterCount calls, so tests can check how often the layout measured lines.
    int lineCountCalls = 0;

    bool initialize(print::PrintManager *) override { return true; }
    bool terminate(print::PrintManager *) override { return true; }
    bool printingInitialize(print::PrintManager *) override { return true; }
    bool printingTerminate(print::PrintManager *) override { return true; }
    print::helper::flags::UNIT getPrintUnit(print::PrintManager *) override
    {
        return print::helper::flags::UNIT_HIMETRIC;
    }
    bool getPageSize(print::PrintManager *, print::helper::Scale &w, print::helper::Scale &h) override
    {
        w = print::helper::Scale(print::helper::flags::UNIT_HIMETRIC, 21000);
        h = print::helper::Scale(print::helper::flags::UNIT_HIMETRIC, 29700);
        return true;
    }
    bool prepareFont(print::PrintManager *, const print::helper::Font &font) override
    {
        preparedFonts.push_back(font.getIndexName());
        return true;
    }
    // The rule as written: shorten at the last space, else by one byte, then take the blanks.
    bool getLineCharacterCount(print::PrintManager *m, const print::string &, const print::string &text,
                               const print::helper::Scale &width, long &count) override
    {
        // The candidate runs up to and including the first line feed. Example with charWidth 100
        // and 300 available: "ab cd" (500) is cut at its space to "ab" (200), which fits. The
        // following blank is then taken back, giving a count of 3.
        ++lineCountCalls;
        const size_t lf = text.find('\n');
        std::string candidate = lf == std::string::npos ? std::string(text) : text.substr(0, lf + 1);
        const long available = m->convert2PrintUnit(width);
        // A single byte is never cut further, so a line always advances by at least one byte, even
        // at width 0. A cut at a space at index 0 leaves an empty candidate, which also ends the
        // loop.
        while (candidate.size() > 1 && long(candidate.size()) * charWidth > available) {
            const size_t space = candidate.rfind(' ');
            candidate = space == std::string::npos ? candidate.substr(0, candidate.size() - 1)
                                                   : candidate.substr(0, space);
        }
        // Blanks after the kept part join this line, so the next line starts at a non-blank; for "
        // MMMMMM" at 500 the candidate empties and the count is 1.
        size_t n = candidate.size();
        while (n < text.size() && text[n] == ' ')
            ++n;
        count = long(n);
        return true;
    }
    bool getTextWidth(print::PrintManager *, const print::string &, const print::string &text,
                      print::helper::Scale &width) override
    {
        // The width is charWidth times the text's size, whatever the font name.
        width = print::helper::Scale(print::helper::flags::UNIT_HIMETRIC, long(text.size()) * charWidth);
        return true;
    }
    bool getFontHeight(print::PrintManager *, const print::string &, print::helper::Scale &height) override
    {
        height = print::helper::Scale(print::helper::flags::UNIT_HIMETRIC, fontHeight);
        return true;
    }
    bool drawText(print::PrintManager *m, const print::output::fixed::FixedTextItem *item) override
    {
        print::string text = item->content;
        // Works on a copy so the item keeps its unexpanded content; only texts flagged useVars get
        // their variables replaced.
        if (item->useVars)
            m->prepareString(text);
        record('t', *m, item->position, text.toQString(), item->color.toQString());
        return true;
    }
    bool getImageSize(print::PrintManager *, const print::output::common::ImageItem *item,
                      print::helper::Scale &w, print::helper::Scale &h) override
    {
        // Sizes come back in pixels; an unknown path returns false and leaves w and h as they
        // were.
        const auto it = images.find(item->path);
        if (it == images.end())
            return false;
        w = print::helper::Scale(print::helper::flags::UNIT_PIXEL, it->second.width());
        h = print::helper::Scale(print::helper::flags::UNIT_PIXEL, it->second.height());
        return true;
    }
    bool drawImage(print::PrintManager *m, const print::output::fixed::FixedImageItem *item) override
    {
        // Nothing is recorded for an unknown path, matching the failure of getImageSize.
        if (!images.count(item->path))
            return false;
        record('i', *m, item->position, item->path.toQString(), QString());
        return true;
    }
    bool drawLine(print::PrintManager *m, const print::output::fixed::FixedLineItem *item) override
    {
        record('l', *m, item->position, QString(), item->color.toQString());
        return true;
    }
    void resetViewport(int) override {}

    // Strings of the recorded texts in drawing order; lines and images are skipped.
    QStringList texts() const
    {
        QStringList out;
        for (const Drawn &d : drawn)
            if (d.kind == 't')
                out << d.text;
        return out;
    }
    // Number of recorded items of one kind, for example count('l') for lines.
    int count(char kind) const
    {
        int n = 0;
        for (const Drawn &d : drawn)
            n += d.kind == kind;
        return n;
    }

private:
    void record(char kind, print::PrintManager &m, const print::helper::Position &pos, const QString &text,
                const QString &color)
    {
        // Stored in the manager's print unit rather than the item's own, so items given in
        // different units compare alike.
        print::helper::Position p;
        m.convert2PrintUnit(pos, p);
        drawn.push_back({kind, p.left, p.top, p.right, p.bottom, text, color});
    }
};

// Hands the manager the embedded FakeBackend, which tests reach directly as backend.
class FakeAdapter : public print::adapter::PrintAdapter
{
public:
    print::backend::BackendInterface &getBackend() override { return backend; }
    FakeBackend backend;
};
