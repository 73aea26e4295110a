/*
 * Builds the script-side view of the print library. setupEngine puts a global print object holding
 * flag constants and a manager wrapper into the engine. Each wrapper method converts script lists
 * into positions, scales and colours, then forwards the call to the wrapped page, layout, output
 * or table. A wrapper created by another wrapper takes it as QObject parent and is freed with it,
 * while the engine's garbage collector owns the manager wrapper. Tables that a parent table
 * refuses are kept by the manager wrapper and destroyed in its destructor.
 */
#include "printlib/scriptenv/scriptenv.h"

#include "printlib/elements_layout.h"
#include "printlib/elements_page.h"
#include "printlib/manager.h"
#include "printlib/output.h"
#include "printlib/output_flow.h"

#include <QColor>
#include <QScriptEngine>

namespace print
{
namespace scriptenv
{
using namespace helper::flags;

// The ownership argument decides whether the engine's garbage collector may delete the object:
// ScriptOwnership allows it, QtOwnership leaves it to the object's QObject parent.
QScriptValue scriptObject(QScriptEngine *engine, QObject *object, QScriptEngine::ValueOwnership ownership)
{
    return engine->newQObject(object, ownership,
                              QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeDeleteLater |
                                  QScriptEngine::ExcludeChildObjects);
}

namespace
{
// A null pointer becomes script null rather than a wrapped null. Other objects are wrapped with
// QtOwnership, so returning a child wrapper never hands its deletion to the collector.
QScriptValue objectToScript(QScriptEngine *engine, QObject *const &object)
{
    return object ? scriptObject(engine, object, QScriptEngine::QtOwnership) : engine->nullValue();
}

// A value that holds no QObject gives a null pointer.
void objectFromScript(const QScriptValue &value, QObject *&object)
{
    object = value.toQObject();
}
} // namespace

void installObjectView(QScriptEngine *engine)
{
    // setupEngine calls this before it creates any wrapper, so the restricted view applies from
    // the script's first call.
    qScriptRegisterMetaType<QObject *>(engine, objectToScript, objectFromScript);
}

void setupEngine(QScriptEngine *engine, PrintManager &manager)
{
    installObjectView(engine);
    // Scripts reach everything through the global print: print.flags holds the constants and
    // print.manager holds the manager wrapper.
    QScriptValue printObject = engine->newObject();
    engine->globalObject().setProperty("print", printObject);

    // Flags reach scripts as plain ints, and the wrappers below cast them straight back to the
    // enum types.
    static const struct {
        const char *name;
        int value;
    } constants[] = {
        {"ALIGN_LEFT", ALIGN_LEFT},           {"ALIGN_CENTER", ALIGN_CENTER},
        {"ALIGN_RIGHT", ALIGN_RIGHT},         {"VALIGN_TOP", VALIGN_TOP},
        {"VALIGN_MIDDLE", VALIGN_MIDDLE},     {"VALIGN_BOTTOM", VALIGN_BOTTOM},
        {"FITTING_AUTO", FITTING_AUTO},       {"FITTING_MANUAL", FITTING_MANUAL},
        {"UNIT_PIXEL", UNIT_PIXEL},           {"UNIT_POINT", UNIT_POINT},
        {"UNIT_CENTIMETRE", UNIT_CENTIMETRE}, {"UNIT_MILLIMETRE", UNIT_MILLIMETRE},
        {"UNIT_LOMETRIC", UNIT_LOMETRIC},     {"UNIT_HIMETRIC", UNIT_HIMETRIC},
        {"UNIT_PERCENT", UNIT_PERCENT},       {"UNIT_UNDEFINED", UNIT_UNDEFINED},
        {"POSITION_LEFT", POSITION_LEFT},     {"POSITION_CENTER", POSITION_CENTER},
        {"POSITION_RIGHT", POSITION_RIGHT},
    };
    QScriptValue flags = engine->newObject();
    for (const auto &c : constants)
        flags.setProperty(c.name, c.value);
    printObject.setProperty("flags", flags);

    // The engine collects the manager wrapper, and its child wrappers and kept tables go with it.
    // It holds a reference to manager, so manager has to outlive it.
    printObject.setProperty("manager", scriptObject(engine, new ScriptPrintManager(manager, nullptr),
                                                    QScriptEngine::ScriptOwnership));
}

helper::Position convertListToPosition(const QVariantList &list)
{
    helper::Position p;
    // Any length other than five leaves the default position, and entries that are not numbers
    // read as 0. Example: [u, 10, 20, 190, 277] gives unit u, left 10, top 20, right 190, bottom
    // 277.
    if (list.size() == 5) {
        p.unit = UNIT(list.at(0).toInt());
        p.left = list.at(1).toInt();
        p.top = list.at(2).toInt();
        p.right = list.at(3).toInt();
        p.bottom = list.at(4).toInt();
    }
    return p;
}

helper::Scale convertListToScale(const QVariantList &list)
{
    helper::Scale s;
    // Example: [u, 12] gives value 12 in unit u. A one-entry or three-entry list returns the
    // default scale.
    if (list.size() == 2) {
        s.unit = UNIT(list.at(0).toInt());
        s.value = list.at(1).toInt();
    }
    return s;
}

QColor convertListToColor(const QVariantList &list)
{
    // Example: [255] gives (255, 0, 0) and an empty list gives opaque black. Entries after the
    // third are ignored.
    auto at = [&](int i) { return list.size() > i ? list.at(i).toInt() : 0; };
    return QColor::fromRgb(at(0), at(1), at(2), 255);
}

// --- manager

ScriptPrintManager::ScriptPrintManager(PrintManager &manager, QObject *parent)
    : QObject(parent), manager_(manager)
{
}

ScriptPrintManager::~ScriptPrintManager()
{
    // Frees every table kept by keepOrphan through its delete_this. Tables that a parent accepted
    // never enter this list.
    for (auto *t : orphans_)
        t->delete_this();
}

void ScriptPrintManager::keepOrphan(output::flow::FlowTableItem *table)
{
    // Each refused createTable call pushes a freshly created table, so each pointer appears once.
    orphans_.push_back(table);
}

void ScriptPrintManager::createColor(const QString &name, const QVariantList &color)
{
    manager_.createColor(name, convertListToColor(color));
}

void ScriptPrintManager::createFont(const QString &name, const QString &fontname,
                                    const QVariantList &fontsize, bool stylebold, bool styleitalic)
{
    manager_.createFont(name, fontname, convertListToScale(fontsize), stylebold, styleitalic);
}

QObject *ScriptPrintManager::createPage(const QString &name)
{
    // Each create method parents the new wrapper to this manager wrapper, so the wrapper lives as
    // long as the manager wrapper does. The wrapper refers to the element the manager returned,
    // not to a copy.
    return new ScriptPage(*manager_.createPage(name), this);
}

QObject *ScriptPrintManager::createLayout(const QString &name, const QString &next, const QString &page,
                                          const QString &startelement)
{
    return new ScriptLayout(*manager_.createLayout(name, next, page, startelement), this);
}

QObject *ScriptPrintManager::createOutputPage(const QString &referencePage)
{
    return new ScriptPageOutput(*manager_.createOutputPage(referencePage), this);
}

QObject *ScriptPrintManager::createOutputLayout(const QString &layout)
{
    // The layout output wrapper takes this manager wrapper as its parent and as the keeper of
    // refused nested tables.
    return new ScriptLayoutOutput(*manager_.createOutputLayout(layout), this);
}

void ScriptPrintManager::setFlowHighlightColor(const QString &name)
{
    manager_.setFlowHighlightColor(name);
}

// --- pages

ScriptPage::ScriptPage(elements::Page &page, QObject *parent) : QObject(parent), page_(page)
{
}

// The full overload; the two shorter ones forward here.
void ScriptPage::createText(const QVariantList &pos, const QString &font, const QString &color, uint align,
                            uint valign, const QString &content, bool useVars, bool singleLine)
{
    page_.createText(convertListToPosition(pos), font, color, ALIGN(align), VALIGN(valign), content, useVars,
                     singleLine);
}

// A script that leaves out singleLine gets false.
void ScriptPage::createText(const QVariantList &pos, const QString &font, const QString &color, uint align,
                            uint valign, const QString &content, bool useVars)
{
    createText(pos, font, color, align, valign, content, useVars, false);
}

// The seven-argument form leaves useVars to the script; this one turns it on and singleLine off.
void ScriptPage::createText(const QVariantList &pos, const QString &font, const QString &color, uint align,
                            uint valign, const QString &content)
{
    createText(pos, font, color, align, valign, content, true, false);
}

void ScriptPage::createLine(const QVariantList &pos, const QString &color, const QVariantList &thickness)
{
    page_.createLine(convertListToPosition(pos), color, convertListToScale(thickness));
}

void ScriptPage::createFileImage(const QVariantList &pos, const QString &path, uint align, uint valign,
                                 uint fitting, const QVariantList &width, const QVariantList &height)
{
    // width and height are [unit, value] lists, and a wrong length gives a default scale rather
    // than an error.
    page_.createFileImage(convertListToPosition(pos), path, ALIGN(align), VALIGN(valign), FITTING(fitting),
                          convertListToScale(width), convertListToScale(height));
}

// page is both a PageOutput and an elements::Page, so the base stores it in page_ and
// setResetPageNumber can cast it back.
ScriptPageOutput::ScriptPageOutput(output::PageOutput &page, QObject *parent) : ScriptPage(page, parent)
{
}

// These only call the base. They exist so the methods belong to this class's own meta-object,
// which is all a script sees.
void ScriptPageOutput::createText(const QVariantList &pos, const QString &font, const QString &color,
                                  uint align, uint valign, const QString &content, bool useVars,
                                  bool singleLine)
{
    ScriptPage::createText(pos, font, color, align, valign, content, useVars, singleLine);
}

void ScriptPageOutput::createText(const QVariantList &pos, const QString &font, const QString &color,
                                  uint align, uint valign, const QString &content, bool useVars)
{
    ScriptPage::createText(pos, font, color, align, valign, content, useVars);
}

void ScriptPageOutput::createText(const QVariantList &pos, const QString &font, const QString &color,
                                  uint align, uint valign, const QString &content)
{
    ScriptPage::createText(pos, font, color, align, valign, content);
}

void ScriptPageOutput::createLine(const QVariantList &pos, const QString &color,
                                  const QVariantList &thickness)
{
    ScriptPage::createLine(pos, color, thickness);
}

void ScriptPageOutput::createFileImage(const QVariantList &pos, const QString &path, uint align, uint valign,
                                       uint fitting, const QVariantList &width, const QVariantList &height)
{
    ScriptPage::createFileImage(pos, path, align, valign, fitting, width, height);
}

void ScriptPageOutput::setResetPageNumber(bool r)
{
    // The cast holds because this class's constructor is the only one taking a PageOutput, and it
    // stores that object in page_.
    static_cast<output::PageOutput &>(page_).setResetPageNumber(r);
}

ScriptLayout::ScriptLayout(elements::Layout &layout, QObject *parent) : QObject(parent), layout_(layout)
{
}

void ScriptLayout::createElement(const QString &name, const QString &next, const QVariantList &pos)
{
    // A malformed pos list puts the element at the default position and raises no error.
    layout_.createElement(name, next, convertListToPosition(pos));
}

// --- flow documents

ScriptLayoutOutput::ScriptLayoutOutput(output::LayoutOutput &output, ScriptPrintManager *parent)
    : QObject(parent), output_(output), manager_(parent)
{
}

void ScriptLayoutOutput::createText(const QString &font, const QString &color, const QString &content)
{
    // Each call appends the item returned by the flow factory to the output, so items keep the
    // order of the script's calls.
    output_.addFlowItem(output::flow::createText(font, color, content));
}

void ScriptLayoutOutput::createNewSpace()
{
    output_.addFlowItem(output::flow::createNewSpace());
}

void ScriptLayoutOutput::createSpace(uint pos, const QVariantList &width, const QVariantList &height)
{
    output_.addFlowItem(output::flow::createSpace(POSITION_FLAGS(pos), convertListToScale(width),
                                                  convertListToScale(height)));
}

void ScriptLayoutOutput::createLine(uint pos, const QVariantList &width, const QString &color,
                                    const QVariantList &thickness)
{
    output_.addFlowItem(output::flow::createLine(POSITION_FLAGS(pos), convertListToScale(width), color,
                                                 convertListToScale(thickness)));
}

void ScriptLayoutOutput::createExternalImage(uint pos, uint fitting, const QVariantList &width,
                                             const QVariantList &height, const QString &path)
{
    output_.addFlowItem(output::flow::createExternalImage(
        POSITION_FLAGS(pos), FITTING(fitting), convertListToScale(width), convertListToScale(height), path));
}

QObject *ScriptLayoutOutput::createTable(uint pos, const QVariantList &width)
{
    // The table goes into the flow before its wrapper is returned, so rows and cells added later
    // land in a table already placed. The wrapper is a child of this output wrapper and carries
    // the manager wrapper for refused nested tables.
    auto *table = output::flow::createTable(POSITION_FLAGS(pos), convertListToScale(width));
    output_.addFlowItem(table);
    return new ScriptFlowTableItem(*table, manager_, this);
}

void ScriptLayoutOutput::setResetPageNumber(bool r)
{
    output_.setResetPageNumber(r);
}

// --- tables

ScriptFlowTableItem::ScriptFlowTableItem(output::flow::FlowTableItem &table, ScriptPrintManager *manager,
                                         QObject *parent)
    : QObject(parent), table_(table), manager_(manager)
{
}

void ScriptFlowTableItem::put(uint col, output::flow::FlowItemBase *item)
{
    // Shared by the cell creators. A refused item is freed at once through delete_this, and the
    // script call has no effect and reports no error.
    if (!table_.addFlowItem(col, item))
        item->delete_this();
}

void ScriptFlowTableItem::addColumn(const QVariantList &width)
{
    table_.addColumn(convertListToScale(width));
}

void ScriptFlowTableItem::setCellSpacing(const QVariantList &spacing)
{
    // A fresh CELL_INFO carries only the spacing, given as [unit, left, top, right, bottom]; its
    // other fields keep CELL_INFO's defaults.
    output::flow::FlowTableItem::CELL_INFO info;
    info.spacing = convertListToPosition(spacing);
    table_.setCellInfo(info);
}

void ScriptFlowTableItem::setDrawBorder(bool d)
{
    table_.setDrawBorder(d);
}

void ScriptFlowTableItem::setDrawCellBorder(bool d)
{
    table_.setDrawCellBorder(d);
}

void ScriptFlowTableItem::setBorder(const QString &color, const QVariantList &thickness)
{
    // A temporary LineItem carries the colour name and thickness to setBorder.
    output::common::LineItem line;
    line.color = color;
    line.thickness = convertListToScale(thickness);
    table_.setBorder(line);
}

void ScriptFlowTableItem::createExternalImage(uint col, uint pos, uint fitting, const QVariantList &width,
                                              const QVariantList &height, const QString &path)
{
    put(col, output::flow::createExternalImage(POSITION_FLAGS(pos), FITTING(fitting),
                                               convertListToScale(width), convertListToScale(height), path));
}

void ScriptFlowTableItem::createLine(uint col, uint pos, const QVariantList &width, const QString &color,
                                     const QVariantList &thickness)
{
    put(col, output::flow::createLine(POSITION_FLAGS(pos), convertListToScale(width), color,
                                      convertListToScale(thickness)));
}

void ScriptFlowTableItem::createNewSpace(uint col)
{
    put(col, output::flow::createNewSpace());
}

void ScriptFlowTableItem::createSpace(uint col, uint pos, const QVariantList &width,
                                      const QVariantList &height)
{
    put(col, output::flow::createSpace(POSITION_FLAGS(pos), convertListToScale(width),
                                       convertListToScale(height)));
}

void ScriptFlowTableItem::createText(uint col, const QString &font, const QString &color,
                                     const QString &content)
{
    put(col, output::flow::createText(font, color, content));
}

void ScriptFlowTableItem::createTextRightAligned(uint col, const QString &font, const QString &color,
                                                 const QString &content)
{
    put(col, output::flow::createTextRightAligned(font, color, content));
}

QObject *ScriptFlowTableItem::createTable(uint col, uint pos, const QVariantList &width)
{
    auto *table = output::flow::createTable(POSITION_FLAGS(pos), convertListToScale(width));
    // Unlike put, this does not free a refused table: its wrapper is still returned and the script
    // may keep filling it. The manager wrapper therefore holds the table until the manager wrapper
    // is destroyed.
    if (!table_.addFlowItem(col, table))
        manager_->keepOrphan(table);
    // The nested wrapper is a child of this wrapper and shares the one manager wrapper.
    return new ScriptFlowTableItem(*table, manager_, this);
}

void ScriptFlowTableItem::addRow()
{
    table_.addRow();
}
} // namespace scriptenv
} // namespace print
