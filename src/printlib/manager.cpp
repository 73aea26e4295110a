/*
 * Implements the print manager. It owns every named font, color, page and layout and the ordered
 * list of outputs, converts lengths into the backend's print unit, and drives the backend.
 * prepareOutput fetches the page size, prepares the fonts and lets each output prepare. drawPage
 * maps a job-wide page index onto one output and sets page.cur and page.count for that page's
 * numbering group before the output draws. The destructor terminates the backend and then frees
 * every object.
 */
#include "printlib/manager.h"

#include "printlib/backend.h"
#include "printlib/elements_layout.h"
#include "printlib/elements_page.h"
#include "printlib/output.h"

#include <iterator>

namespace print
{
using namespace helper;
using namespace helper::flags;

// Written in text as ${page.count} and ${page.cur}.
const print::string PrintManager::Varpool::PAGE_COUNT = "page.count";
const print::string PrintManager::Varpool::PAGE_CUR = "page.cur";

print::string PrintManager::Varpool::getVar(const print::string &name) const
{
    const auto it = vars_.find(name);
    return it == vars_.end() ? print::string() : it->second;
}

void PrintManager::Varpool::init_std(unsigned long count, unsigned long cur)
{
    // Both values are overwritten on every call, so they describe the page drawPage set up last.
    setVar(PAGE_CUR, conv2str(cur));
    setVar(PAGE_COUNT, conv2str(count));
}

void PrintManager::Varpool::prepareString(print::string &text) const
{
    // Variables are applied in name order, so a value holding the placeholder of a later-sorting
    // name is expanded as well; page.count comes before page.cur. Example: with page.cur set to 3,
    // "Page ${page.cur}" becomes "Page 3", and unknown placeholders stay as written.
    for (const auto &var : vars_) {
        const std::string placeholder = "${" + var.first + "}";
        // Search on behind each inserted value, so a value holding its own placeholder stays.
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + var.second.size()))
            text.replace(at, placeholder.size(), var.second);
    }
}

PrintManager::PrintManager(adapter::PrintAdapter &adapter) : adapter_(adapter)
{
    // The unit comes from the backend first, so the zero offsets are already in the print unit;
    // initialize runs only after that.
    printUnit_ = adapter_.getBackend().getPrintUnit(this);
    offsetX_ = Scale(printUnit_, 0);
    offsetY_ = Scale(printUnit_, 0);
    adapter_.getBackend().initialize(this);
}

PrintManager::~PrintManager()
{
    // The backend is terminated while every object is still alive. Pages and outputs free
    // themselves through delete_this, and the other objects are freed with plain delete.
    adapter_.getBackend().terminate(this);
    for (auto &entry : colors_)
        delete entry.second;
    for (auto &entry : fonts_)
        delete entry.second;
    for (auto &entry : layouts_)
        delete entry.second;
    for (auto &entry : pages_)
        entry.second->delete_this();
    for (output::OutputItem *output : outputs_)
        output->delete_this();
}

template <typename T> T *PrintManager::registerObject(std::map<print::string, T *> &registry, T *object)
{
    // On a duplicate name the first object keeps the slot. The new one is still returned and kept
    // alive in unregistered_, but the find methods never return it.
    if (!registry.emplace(object->getIndexName(), object).second)
        unregistered_.emplace_back(object);
    return object;
}

Font *PrintManager::createFont(const print::string &name, const print::string &fontname,
                               const Scale &fontsize, bool stylebold, bool styleitalic)
{
    auto *font = new Font(name);
    font->fontname = fontname;
    font->fontsize = fontsize;
    font->stylebold = stylebold;
    font->styleitalic = styleitalic;
    return registerObject(fonts_, font);
}

Color *PrintManager::createColor(const print::string &name, const QColor &color)
{
    return registerObject(colors_, new Color(name, color));
}

elements::Page *PrintManager::createPage(const print::string &name)
{
    return registerObject(pages_, new elements::Page(name, *this));
}

elements::Layout *PrintManager::createLayout(const print::string &name, const print::string &next,
                                             const print::string &page, const print::string &startelement)
{
    return registerObject(layouts_, new elements::Layout(name, next, page, startelement));
}

output::PageOutput *PrintManager::createOutputPage(const print::string &referencePage)
{
    auto *output = new output::PageOutput(*this, referencePage);
    // Outputs print in creation order; getPageCount and drawPage both walk this list in that
    // order.
    outputs_.push_back(output);
    return output;
}

output::LayoutOutput *PrintManager::createOutputLayout(const print::string &layout)
{
    auto *output = new output::LayoutOutput(*this, layout);
    outputs_.push_back(output);
    return output;
}

namespace
{
template <typename T> T *find(const std::map<print::string, T *> &registry, const print::string &name)
{
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

// Hundredths of a millimetre per unit as a fraction; a zero denominator marks "not convertible".
struct Factor {
    long num;
    long den;
};

Factor factor(UNIT unit)
{
    switch (unit) {
    // Pixels are treated as points, 72 to the inch, and an inch is 2540 hundredths of a
    // millimetre.
    case UNIT_PIXEL:
    case UNIT_POINT:
        return {2540, 72};
    case UNIT_CENTIMETRE:
        return {1000, 1};
    case UNIT_MILLIMETRE:
        return {100, 1};
    case UNIT_LOMETRIC:
        return {10, 1};
    case UNIT_HIMETRIC:
        return {1, 1};
    default:
        // Percent and undefined have no fixed length.
        return {0, 0};
    }
}
} // namespace

Font *PrintManager::findFont(const print::string &name) const
{
    return find(fonts_, name);
}
Color *PrintManager::findColor(const print::string &name) const
{
    return find(colors_, name);
}
elements::Page *PrintManager::findPage(const print::string &name) const
{
    return find(pages_, name);
}
elements::Layout *PrintManager::findLayout(const print::string &name) const
{
    return find(layouts_, name);
}

void PrintManager::getOffset(Scale &x, Scale &y) const
{
    x = offsetX_;
    y = offsetY_;
}

void PrintManager::setOffset(const Scale &x, const Scale &y)
{
    offsetX_ = x;
    offsetY_ = y;
}

void PrintManager::resetViewport(int value)
{
    adapter_.getBackend().resetViewport(value);
}

long PrintManager::convert2PrintUnit(long value, UNIT unit) const
{
    // The same unit comes back unchanged, even percent or undefined, which the factor table cannot
    // convert.
    if (unit == printUnit_)
        return value;
    const Factor from = factor(unit);
    const Factor to = factor(printUnit_);
    // If either unit has no factor, the result is 0.
    if (from.den == 0 || to.den == 0)
        return 0;
    // Multiplies before dividing and truncates. Examples into hundredths of a millimetre: 10
    // points give 10*2540/72 = 352, and 2 centimetres give 2000. The other way, 1000 hundredths
    // give 1000/100 = 10 millimetres.
    return value * from.num * to.den / (from.den * to.num);
}

long PrintManager::convert2PrintUnit(const Scale &s) const
{
    return convert2PrintUnit(s.value, s.unit);
}

long PrintManager::convert2PrintUnit(const Scale &s, const Scale &reference) const
{
    if (s.unit != UNIT_PERCENT)
        return convert2PrintUnit(s);
    // A percentage is resolved against the reference value and then converted in the reference's
    // unit; for example, 50% of 200 millimetres is 100 mm, which is 10000 hundredths.
    return convert2PrintUnit(s.getAbsolutScale(reference.value), reference.unit);
}

void PrintManager::convert2PrintUnit(const Position &in, Position &out) const
{
    out.left = convert2PrintUnit(in.left, in.unit);
    out.top = convert2PrintUnit(in.top, in.unit);
    out.right = convert2PrintUnit(in.right, in.unit);
    out.bottom = convert2PrintUnit(in.bottom, in.unit);
    // All four edges are read in the input's unit, and the result is then marked as being in the
    // print unit.
    out.unit = printUnit_;
}

void PrintManager::convert2PrintUnit(Position &p) const
{
    const Position in = p;
    convert2PrintUnit(in, p);
}

bool PrintManager::prepareOutput()
{
    backend::BackendInterface &backend = adapter_.getBackend();
    // Fills pageWidth_ and pageHeight_. The first failing step returns false at once, so
    // printingTerminate is reached only when every step succeeds.
    if (!backend.printingInitialize(this) || !backend.getPageSize(this, pageWidth_, pageHeight_))
        return false;
    // Only fonts held under their own names are prepared; duplicates kept in unregistered_ are
    // not.
    for (const auto &entry : fonts_)
        if (!backend.prepareFont(this, *entry.second))
            return false;
    for (output::OutputItem *output : outputs_)
        if (!output->prepareOutput())
            return false;
    return backend.printingTerminate(this);
}

unsigned long PrintManager::getPageCount() const
{
    unsigned long count = 0;
    for (output::OutputItem *output : outputs_)
        count += output->getPageCount();
    return count;
}

bool PrintManager::drawPage(unsigned long page)
{
    backend::BackendInterface &backend = adapter_.getBackend();
    if (!backend.printingInitialize(this))
        return false;
    // Subtracts each output's page count until the index falls inside one output; page then
    // becomes the index within that output.
    auto it = outputs_.begin();
    for (; it != outputs_.end(); ++it) {
        const unsigned long count = (*it)->getPageCount();
        if (page < count)
            break;
        page -= count;
    }
    if (it == outputs_.end()) {
        // An index past the last page draws nothing and sets the variables to count 0 and current
        // page 1.
        varpool_.init_std(0, 1);
        return backend.printingTerminate(this);
    }

    // The numbering group runs from the nearest output with the reset flag up to the next one.
    auto first = it;
    // The output at it starts the group itself when it has the reset flag.
    while (first != outputs_.begin() && !(*first)->getResetPageNumber())
        --first;
    unsigned long before = 0;
    for (auto g = first; g != it; ++g)
        before += (*g)->getPageCount();
    unsigned long total = before;
    // Counts from it up to, but not including, the next output with the reset flag. Example: A has
    // 2 pages, B 3 pages with reset, C 1 page, D 2 pages with reset. Global page 5 lands on C at
    // index 0, the group starts at B, before is 3 and total is 4, so page.cur is 4 and page.count
    // is 4.
    for (auto g = it; g != outputs_.end() && (g == it || !(*g)->getResetPageNumber()); ++g)
        total += (*g)->getPageCount();
    varpool_.init_std(total, before + page + 1);

    // A failing output returns false without reaching printingTerminate.
    if (!(*it)->drawPage(page))
        return false;
    return backend.printingTerminate(this);
}
} // namespace print
