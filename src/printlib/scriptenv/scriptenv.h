/*
 * Declares the wrappers that expose the print library to scripts, plus the helpers that turn
 * script lists into library values. Each wrapper holds a reference to one library object and
 * forwards its Q_INVOKABLE calls to it. Creation calls return new wrappers parented to the calling
 * wrapper. Scripts start from print.manager, which setupEngine installs.
 */
#pragma once

#include "printlib/helper_position.h"

#include <QObject>
#include <QScriptEngine>
#include <QScriptable>
#include <QVariantList>

#include <vector>

namespace print
{
class PrintManager;
namespace elements
{
class Page;
class Layout;
} // namespace elements
namespace output
{
class PageOutput;
class LayoutOutput;
namespace flow
{
class FlowTableItem;
class FlowItemBase;
} // namespace flow
} // namespace output

namespace scriptenv
{
// Installs the global "print" (flags and manager) on the engine.
void setupEngine(QScriptEngine *engine, print::PrintManager &manager);

// What a script sees of one of our objects: the methods of its own class, nothing inherited
// from QObject (objectName, destroyed, deleteLater) and no child objects.
QScriptValue scriptObject(QScriptEngine *engine, QObject *object, QScriptEngine::ValueOwnership ownership);
// Makes every object our methods hand to a script appear as scriptObject shows it.
void installObjectView(QScriptEngine *engine);

// [unit, left, top, right, bottom]; any other length gives the default position.
helper::Position convertListToPosition(const QVariantList &list);
// [unit, value]; any other length gives the default scale.
helper::Scale convertListToScale(const QVariantList &list);
// [r, g, b]; missing components are 0, alpha is 255.
QColor convertListToColor(const QVariantList &list);

class ScriptPage;
class ScriptLayout;
class ScriptPageOutput;
class ScriptLayoutOutput;
class ScriptFlowTableItem;

// Root of the wrapper tree: the pages, layouts and outputs it creates are its QObject children.
class ScriptPrintManager : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    ScriptPrintManager(print::PrintManager &manager, QObject *parent);
    ~ScriptPrintManager() override;

    // Tables that a cell refused stay alive here while their wrappers may still be used.
    void keepOrphan(output::flow::FlowTableItem *table);

    Q_INVOKABLE void createColor(const QString &name, const QVariantList &color);
    // fontsize is a [unit, value] list, and any other length gives the default scale.
    Q_INVOKABLE void createFont(const QString &name, const QString &fontname, const QVariantList &fontsize,
                                bool stylebold, bool styleitalic);
    // Returns a ScriptPage. It is typed as QObject * so the registered conversion hands it to the
    // script.
    Q_INVOKABLE QObject *createPage(const QString &name);
    // Returns a ScriptLayout, whose only script call is createElement.
    Q_INVOKABLE QObject *createLayout(const QString &name, const QString &next, const QString &page,
                                      const QString &startelement);
    // Returns a ScriptPageOutput for the page named referencePage.
    Q_INVOKABLE QObject *createOutputPage(const QString &referencePage);
    // Returns a ScriptLayoutOutput, through which flow items and tables are added.
    Q_INVOKABLE QObject *createOutputLayout(const QString &layout);
    Q_INVOKABLE void setFlowHighlightColor(const QString &name);

private:
    // Held by reference, so the library manager has to outlive this wrapper.
    print::PrintManager &manager_;
    // Filled only by keepOrphan and freed in the destructor.
    std::vector<output::flow::FlowTableItem *> orphans_;
};

// A page's methods, declared by the page and again by the page output: a script sees only a
// class's own methods.
#define PRINT_SCRIPT_PAGE_METHODS                                                                            \
    Q_INVOKABLE void createText(const QVariantList &pos, const QString &font, const QString &color,          \
                                uint align, uint valign, const QString &content, bool useVars,               \
                                bool singleLine);                                                            \
    Q_INVOKABLE void createText(const QVariantList &pos, const QString &font, const QString &color,          \
                                uint align, uint valign, const QString &content, bool useVars);              \
    Q_INVOKABLE void createText(const QVariantList &pos, const QString &font, const QString &color,          \
                                uint align, uint valign, const QString &content);                            \
    Q_INVOKABLE void createLine(const QVariantList &pos, const QString &color,                               \
                                const QVariantList &thickness);                                              \
    Q_INVOKABLE void createFileImage(const QVariantList &pos, const QString &path, uint align, uint valign,  \
                                     uint fitting, const QVariantList &width, const QVariantList &height);

// Script view of a fixed page. Positions are [unit, left, top, right, bottom] lists, and align,
// valign and fitting are ints from print.flags.
class ScriptPage : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    ScriptPage(elements::Page &page, QObject *parent);

    PRINT_SCRIPT_PAGE_METHODS

protected:
    // Protected so ScriptPageOutput can cast it back to the PageOutput it was built from.
    elements::Page &page_;
};

// The same drawing calls as a page, plus setResetPageNumber; page_ refers to the PageOutput passed
// in.
class ScriptPageOutput : public ScriptPage
{
    Q_OBJECT
public:
    ScriptPageOutput(output::PageOutput &page, QObject *parent);
    PRINT_SCRIPT_PAGE_METHODS
    Q_INVOKABLE void setResetPageNumber(bool r);
};
#undef PRINT_SCRIPT_PAGE_METHODS

class ScriptLayout : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    ScriptLayout(elements::Layout &layout, QObject *parent);
    // Adds a named element with the name of its next element and a [unit, left, top, right,
    // bottom] position.
    Q_INVOKABLE void createElement(const QString &name, const QString &next, const QVariantList &pos);

private:
    elements::Layout &layout_;
};

// Appends flow items to one layout output in call order. Its QObject parent is the manager
// wrapper, which it also keeps for the tables it creates.
class ScriptLayoutOutput : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    ScriptLayoutOutput(output::LayoutOutput &output, ScriptPrintManager *parent);

    Q_INVOKABLE void createText(const QString &font, const QString &color, const QString &content);
    Q_INVOKABLE void createNewSpace();
    Q_INVOKABLE void createSpace(uint pos, const QVariantList &width, const QVariantList &height);
    Q_INVOKABLE void createLine(uint pos, const QVariantList &width, const QString &color,
                                const QVariantList &thickness);
    Q_INVOKABLE void createExternalImage(uint pos, uint fitting, const QVariantList &width,
                                         const QVariantList &height, const QString &path);
    // Returns the new table's wrapper, a child of this wrapper.
    Q_INVOKABLE QObject *createTable(uint pos, const QVariantList &width);
    Q_INVOKABLE void setResetPageNumber(bool r);

private:
    output::LayoutOutput &output_;
    // Points to the same object as the QObject parent, kept with its own type for nested tables
    // that are refused.
    ScriptPrintManager *manager_;
};

// Fills one table. Cell creators take a column index col and add their item to that column through
// put.
class ScriptFlowTableItem : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    ScriptFlowTableItem(output::flow::FlowTableItem &table, ScriptPrintManager *manager, QObject *parent);
    // Gives C++ access to the wrapped table; it is not Q_INVOKABLE, so scripts cannot call it.
    output::flow::FlowTableItem &table() const { return table_; }

    Q_INVOKABLE void addColumn(const QVariantList &width);
    Q_INVOKABLE void setCellSpacing(const QVariantList &spacing);
    Q_INVOKABLE void setDrawBorder(bool d);
    Q_INVOKABLE void setDrawCellBorder(bool d);
    Q_INVOKABLE void setBorder(const QString &color, const QVariantList &thickness);
    Q_INVOKABLE void createExternalImage(uint col, uint pos, uint fitting, const QVariantList &width,
                                         const QVariantList &height, const QString &path);
    Q_INVOKABLE void createLine(uint col, uint pos, const QVariantList &width, const QString &color,
                                const QVariantList &thickness);
    Q_INVOKABLE void createNewSpace(uint col);
    Q_INVOKABLE void createSpace(uint col, uint pos, const QVariantList &width, const QVariantList &height);
    Q_INVOKABLE void createText(uint col, const QString &font, const QString &color, const QString &content);
    Q_INVOKABLE void createTextRightAligned(uint col, const QString &font, const QString &color,
                                            const QString &content);
    // Returns a wrapper even when the nested table is refused; the manager wrapper then keeps that
    // table.
    Q_INVOKABLE QObject *createTable(uint col, uint pos, const QVariantList &width);
    Q_INVOKABLE void addRow();

private:
    // Not invokable; frees the item when the table refuses it.
    void put(uint col, output::flow::FlowItemBase *item);

    output::flow::FlowTableItem &table_;
    // Passed down from the layout output wrapper to every nested table wrapper.
    ScriptPrintManager *manager_;
};
} // namespace scriptenv
} // namespace print
