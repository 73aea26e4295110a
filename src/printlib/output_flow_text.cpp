/*
 * Places text into a frame line by line and marks the parts that match the manager's highlight
 * text. Each line is a band of font height at the cursor. Its free spans are found from the
 * occupied rows, and the backend reports how many characters fit in each. Placed characters are
 * erased from content, so an item that runs out of frame keeps only its remainder for the next
 * frame.
 */
#include "printlib/backend.h"
#include "printlib/output_flow.h"

namespace print
{
namespace output
{
namespace flow
{
using namespace helper;
using namespace helper::flags;

namespace
{
bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void asciiLower(print::string &text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}
} // namespace

std::list<FlowTextItem::Range> FlowTextItem::findHighlightRanges(print::string haystack, print::string needle,
                                                                 bool caseSensitive, bool findWord)
{
    std::list<Range> ranges;
    if (needle.empty())
        return ranges;
    // Lowercasing happens only for a case-insensitive search without whole words; a whole-word
    // search compares the text as given.
    if (!caseSensitive && !findWord) {
        asciiLower(haystack);
        asciiLower(needle);
    }
    const size_t n = needle.size();
    // Searching again from p + 1 finds overlapping matches: needle aa in aaa gives [0,1] and
    // [1,2], which are merged below into [0,2].
    for (size_t p = haystack.find(needle); p != print::string::npos; p = haystack.find(needle, p + 1)) {
        if (findWord && ((p >= 1 && isWordCharacter(haystack[p - 1])) ||
                         (p + n < haystack.size() && isWordCharacter(haystack[p + n]))))
            continue;
        ranges.emplace_back(int(p), int(p + n - 1));
    }
    for (auto current = ranges.begin(); current != ranges.end(); ++current) {
        auto next = std::next(current);
        // Only ranges that share a byte are merged; [0,1] and [2,3] stay apart.
        while (next != ranges.end() && next->first <= current->second) {
            current->second = next->second;
            next = ranges.erase(next);
        }
    }
    return ranges;
}

bool FlowTextItem::arrangeFlowItem(ARRANGE_INFO &info, PageOutput &page, PrintManager &manager, bool)
{
    if (highlightEnabled && !highlightPrepared && !manager.getFlowHighlightText().empty()) {
        highlightPrepared = true;
        highlightRanges =
            findHighlightRanges(content, manager.getFlowHighlightText(),
                                manager.getFlowHighlightCaseSensitive(), manager.getFlowHighlightFindWord());
    }
    backend::BackendInterface &backend = manager.getAdapter().getBackend();
    Scale fontHeight;
    // A line without height would never move the cursor on.
    if (!backend.getFontHeight(&manager, font, fontHeight) || fontHeight.value <= 0)
        return false;
    const long h = fontHeight.value;
    // A line needs room strictly above the frame bottom: cursor 90, height 10 and bottom 100 place
    // no line.
    while (!content.empty() && info.cursor + h < info.frame.bottom) {
        ARRANGE_INFO::ROW band;
        band.top = info.cursor;
        band.bottom = info.cursor + h;
        // The occupied spans crossing the band become the free spans between the frame's left and
        // right edges.
        info.getLineParts(band);
        band.invertColumns(info.frame.left, info.frame.right);
        for (const ARRANGE_INFO::ROW::COLUMN &span : band.columns) {
            if (content.empty())
                break;
            long count = 0;
            if (!backend.getLineCharacterCount(&manager, font, content,
                                               Scale(manager.getPrintUnit(), span.right - span.left), count))
                return false;
            // A span too narrow for even one character is skipped, and the text moves on to the
            // next span on the line.
            if (count <= 0)
                continue;
            placePiece(band, span, count, page, manager);
            content.erase(0, size_t(count));
            // Shifting keeps the ranges relative to the new start of content.
            for (Range &range : highlightRanges) {
                range.first -= int(count);
                range.second -= int(count);
            }
        }
        // The cursor moves one line even when no span took any text; text registers no space, so
        // only the cursor marks it.
        info.cursor += h;
    }
    return content.empty();
}

bool FlowTextItem::placePiece(const ARRANGE_INFO::ROW &band, const ARRANGE_INFO::ROW::COLUMN &span,
                              long count, PageOutput &page, PrintManager &manager)
{
    const UNIT unit = manager.getPrintUnit();
    const print::string piece = content.substr(0, size_t(count));
    if (!highlightEnabled || highlightRanges.empty()) {
        page.createText(Position(unit, span.left, band.bottom, span.right, band.top), font, color, align,
                        VALIGN_TOP, piece, false, true);
        return true;
    }
    // Plain and marked segments of the piece, left to right.
    std::list<std::pair<print::string, bool>> segments;
    const int n = int(count);
    int k = 0;
    for (const Range &range : highlightRanges) {
        // Ranges ending before this piece are already drawn. Ranges are in order, so the first one
        // that starts beyond the piece ends the loop.
        if (range.second < 0)
            continue;
        if (range.first >= n)
            break;
        const int f = std::max(range.first, 0);
        // Example: count 10 with ranges [-2,1], [4,6], [8,12] gives marked 0..1, plain 2..3,
        // marked 4..6, plain 7, marked 8..9.
        const int l = std::min(range.second, n - 1);
        if (k < f)
            segments.emplace_back(piece.substr(size_t(k), size_t(f - k)), false);
        segments.emplace_back(piece.substr(size_t(f), size_t(l - f + 1)), true);
        k = l + 1;
    }
    if (k < n)
        segments.emplace_back(piece.substr(size_t(k)), false);

    backend::BackendInterface &backend = manager.getAdapter().getBackend();
    const print::string highlightColor = manager.getFlowHighlightColor();
    long x = span.left;
    for (const auto &segment : segments) {
        Scale w(unit, 0);
        // Each segment is drawn in a box of its measured width, starting where the previous one
        // ended.
        backend.getTextWidth(&manager, font, segment.first, w);
        page.createText(Position(unit, x, band.bottom, x + w.value, band.top), font,
                        segment.second ? highlightColor : color, align, VALIGN_TOP, segment.first, false,
                        true);
        x += w.value;
    }
    return true;
}
} // namespace flow
} // namespace output
} // namespace print
