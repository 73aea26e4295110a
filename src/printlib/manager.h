/*
 * Declares PrintManager, which owns everything a print job uses: named fonts, colors, pages and
 * layouts, the ordered outputs, and the variable pool that expands ${name} placeholders. It holds
 * only a reference to the adapter that supplies the backend, so the adapter must outlive it.
 * Copying is deleted because the manager frees the objects it points to. Reference gives other
 * objects a handle back to their manager.
 */
#pragma once

#include "printlib/helper_color.h"
#include "printlib/helper_font.h"
#include "printlib/helper_position.h"
#include "printlib/print_string.h"

#include <QColor>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace print
{
namespace adapter
{
class PrintAdapter;
}
namespace elements
{
class Layout;
class Page;
} // namespace elements
namespace output
{
class OutputItem;
class PageOutput;
class LayoutOutput;
} // namespace output

class PrintManager
{
public:
    // setVar replaces any existing value, and getVar returns an empty string for unknown names.
    class Varpool
    {
    public:
        static const print::string PAGE_COUNT;
        static const print::string PAGE_CUR;

        void setVar(const print::string &name, const print::string &value) { vars_[name] = value; }
        print::string getVar(const print::string &name) const;
        void init_std(unsigned long count, unsigned long cur);
        void prepareString(print::string &text) const;

    private:
        std::map<print::string, print::string> vars_;
    };

    // Holds a reference, not ownership, so an object built on it must not outlive its manager.
    class Reference
    {
    public:
        explicit Reference(PrintManager &manager) : manager_(manager) {}
        virtual ~Reference() = default;
        PrintManager &getManager() const { return manager_; }

    private:
        PrintManager &manager_;
    };

    explicit PrintManager(adapter::PrintAdapter &adapter);
    virtual ~PrintManager();
    PrintManager(const PrintManager &) = delete;
    PrintManager &operator=(const PrintManager &) = delete;

    // The manager keeps ownership of each created object; a name already taken still yields a
    // usable object, but the find methods will not return it.
    helper::Font *createFont(const print::string &name, const print::string &fontname,
                             const helper::Scale &fontsize, bool stylebold, bool styleitalic);
    helper::Color *createColor(const print::string &name, const QColor &color);
    elements::Page *createPage(const print::string &name);
    elements::Layout *createLayout(const print::string &name, const print::string &next,
                                   const print::string &page, const print::string &startelement);
    output::PageOutput *createOutputPage(const print::string &referencePage);
    output::LayoutOutput *createOutputLayout(const print::string &layout);

    // Each returns null for a name that was never registered.
    helper::Font *findFont(const print::string &name) const;
    helper::Color *findColor(const print::string &name) const;
    elements::Page *findPage(const print::string &name) const;
    elements::Layout *findLayout(const print::string &name) const;

    adapter::PrintAdapter &getAdapter() const { return adapter_; }
    Varpool &getVarPool() { return varpool_; }
    helper::flags::UNIT getPrintUnit() const { return printUnit_; }
    // The offsets start at zero in the print unit; setOffset stores them exactly as given, in
    // whatever unit they carry.
    void getOffset(helper::Scale &x, helper::Scale &y) const;
    void setOffset(const helper::Scale &x, const helper::Scale &y);
    void resetViewport(int value);

    void setFlowHighlightText(const print::string &text) { highlightText_ = text; }
    print::string getFlowHighlightText() const { return highlightText_; }
    void setFlowHighlightColor(const print::string &color) { highlightColor_ = color; }
    print::string getFlowHighlightColor() const { return highlightColor_; }
    void setFlowHighlightCaseSensitive(bool on) { highlightCaseSensitive_ = on; }
    bool getFlowHighlightCaseSensitive() const { return highlightCaseSensitive_; }
    void setFlowHighlightFindWord(bool on) { highlightFindWord_ = on; }
    bool getFlowHighlightFindWord() const { return highlightFindWord_; }

    long convert2PrintUnit(long value, helper::flags::UNIT unit) const;
    long convert2PrintUnit(const helper::Scale &s) const;
    long convert2PrintUnit(const helper::Scale &s, const helper::Scale &reference) const;
    void convert2PrintUnit(const helper::Position &in, helper::Position &out) const;
    void convert2PrintUnit(helper::Position &p) const;

    bool prepareOutput();
    unsigned long getPageCount() const;
    bool drawPage(unsigned long page);

    // Replaces placeholders in place with the pool's current values.
    void prepareString(print::string &text) const { varpool_.prepareString(text); }

private:
    template <typename T> T *registerObject(std::map<print::string, T *> &registry, T *object);

    helper::Scale offsetX_;
    helper::Scale offsetY_;
    std::map<print::string, helper::Color *> colors_;
    std::map<print::string, helper::Font *> fonts_;
    std::map<print::string, elements::Page *> pages_;
    std::map<print::string, elements::Layout *> layouts_;
    // Its order is the page order that getPageCount and drawPage use.
    std::list<output::OutputItem *> outputs_;
    helper::flags::UNIT printUnit_;
    // Filled by prepareOutput from the backend's getPageSize.
    helper::Scale pageWidth_;
    helper::Scale pageHeight_;
    Varpool varpool_;
    adapter::PrintAdapter &adapter_;
    print::string highlightText_;
    print::string highlightColor_;
    bool highlightCaseSensitive_ = false;
    bool highlightFindWord_ = false;
    // Objects created under a name already taken: never found, freed with the manager.
    std::vector<std::unique_ptr<elements::IndexElement>> unregistered_;
};
} // namespace print
