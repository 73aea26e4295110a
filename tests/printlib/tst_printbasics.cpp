/*
 * Unit tests for the print library's basic building blocks, run against the fake back end: scale
 * and position arithmetic, the byte string type, conversion to print units, page numbering over
 * several outputs, variable substitution, the name registries and the drawing of fixed page items.
 * Each test builds its own FakeAdapter and PrintManager. The usual order of calls is to create
 * fonts, colours, pages, layouts and outputs, then call prepareOutput, then call drawPage once for
 * each page index, and finally inspect what the fake back end recorded in drawn or texts().
 */
#include "fakebackend.h"

#include "printlib/elements_layout.h"
#include "printlib/elements_page.h"
#include "printlib/manager.h"
#include "printlib/output.h"
#include "printlib/output_flow.h"

#include <QtTest>

using namespace print;
using namespace print::helper;
using namespace print::helper::flags;

// Registers UNIT with the meta-type system so that data-driven rows can carry it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(print::helper::flags::UNIT)

namespace
{
// Outputs of the given page counts: each page carries one line "<output><index>" over a
// template page that shows "${page.cur}/${page.count}".
std::vector<output::LayoutOutput *> buildOutputs(PrintManager &manager, const std::vector<int> &pages)
{
    // Position takes its edges as (unit, left, bottom, right, top), as positionSizes shows, so
    // this text box runs from 28000 to 29000 near the foot of the page.
    manager.createPage("P")->createText(Position(UNIT_HIMETRIC, 0, 29000, 21000, 28000), "f", "c", ALIGN_LEFT,
                                        VALIGN_TOP, "${page.cur}/${page.count}", true, true);
    // Layout L names itself as its next layout, so the flow keeps opening new pages over template
    // P. Its start frame is only 500 high (top 0, bottom 500), so each line of a flow ends up on a
    // page of its own.
    manager.createLayout("L", "L", "P", "frame")
        ->createElement("frame", "", Position(UNIT_HIMETRIC, 0, 500, 21000, 0));
    std::vector<output::LayoutOutput *> outputs;
    for (size_t i = 0; i < pages.size(); ++i) {
        QStringList lines;
        for (int k = 0; k < pages[i]; ++k)
            lines << QStringLiteral("%1%2").arg(QChar('A' + int(i))).arg(k);
        // Every output is built on the same layout L and so on the same template page; only its
        // flow text differs.
        output::LayoutOutput *out = manager.createOutputLayout("L");
        out->addFlowItem(output::flow::createText("f", "c", lines.join('\n')));
        outputs.push_back(out);
    }
    return outputs;
}
} // namespace

class TestPrintBasics : public QObject
{
    Q_OBJECT
private slots:
    void percentAndUnits_data();
    void percentAndUnits();
    void positionSizes();
    void stringsAreLatin1();
    void namesSortByByte();
    void conversions_data();
    void conversions();
    void pageNumberGroups_data();
    void pageNumberGroups();
    void pageBeyondTheEnd();
    void prepareString_data();
    void prepareString();
    void emptyManager();
    void duplicateNamesKeepTheFirst();
    void layoutElements();
    void pageDrawsItemsInOrderAndSurvivesFailures();
};

void TestPrintBasics::percentAndUnits_data()
{
    QTest::addColumn<UNIT>("unit");
    QTest::addColumn<long>("value");
    QTest::addColumn<long>("reference");
    QTest::addColumn<long>("expected");
    // 50% of 101 is 50.5, and the result is truncated to 50; the negative row checks that
    // truncation goes toward zero (-50) rather than down.
    QTest::newRow("50% of 101 rounds toward zero") << UNIT_PERCENT << 50L << 101L << 50L;
    QTest::newRow("-50% of 101 rounds toward zero") << UNIT_PERCENT << -50L << 101L << -50L;
    QTest::newRow("33% of 1000") << UNIT_PERCENT << 33L << 1000L << 330L;
    QTest::newRow("absolute ignores reference") << UNIT_MILLIMETRE << 7L << 1000L << 7L;
    QTest::newRow("undefined keeps value") << UNIT_UNDEFINED << 12L << 5L << 12L;
}

void TestPrintBasics::percentAndUnits()
{
    QFETCH(UNIT, unit);
    QFETCH(long, value);
    QFETCH(long, reference);
    QFETCH(long, expected);
    // getAbsolutScale resolves a percentage against the reference and returns absolute and
    // undefined scales with their value unchanged.
    QCOMPARE(Scale(unit, value).getAbsolutScale(reference), expected);
}

void TestPrintBasics::positionSizes()
{
    // A default Position has an undefined unit and all four edges at zero, so its width and height
    // are both zero.
    const Position empty;
    QCOMPARE(empty.unit, UNIT_UNDEFINED);
    QCOMPARE(empty.width(), 0L);
    QCOMPARE(empty.height(), 0L);
    QCOMPARE(empty.left + empty.top + empty.right + empty.bottom, 0L);
    // The arguments are left 100, bottom 500, right 300, top 200, so the width is 300 - 100 = 200
    // and the height is 500 - 200 = 300.
    const Position p(UNIT_LOMETRIC, 100, 500, 300, 200);
    QCOMPARE(p.width(), 200L);
    QCOMPARE(p.height(), 300L);
    QCOMPARE(p.top, 200L);
    QCOMPARE(p.bottom, 500L);
    QCOMPARE(Scale().unit, UNIT_UNDEFINED);
    QCOMPARE(Scale(7).value, 7L);
}

void TestPrintBasics::stringsAreLatin1()
{
    // print::string stores one byte per character: "Straße Äöü" is ten characters and so ten
    // bytes, with ß at index 4 held as its single Latin-1 byte.
    const print::string german(QStringLiteral("Straße Äöü"));
    QCOMPARE(german.size(), size_t(10));
    QCOMPARE(static_cast<unsigned char>(german[4]), static_cast<unsigned char>(0xDF));
    QCOMPARE(german.toQString(), QStringLiteral("Straße Äöü"));
    // A character that Latin-1 cannot hold, such as the euro sign, is stored as '?'.
    const print::string euro(QStringLiteral("5 €"));
    QCOMPARE(std::string(euro), std::string("5 ?"));
    print::string assigned;
    // The assigned text stops at the embedded NUL character, so only "ab" is kept.
    assigned = QString(QStringLiteral("ab")) + QChar(0) + QStringLiteral("cd");
    QCOMPARE(std::string(assigned), std::string("ab"));
    QCOMPARE(std::string(conv2str(0)), std::string("0"));
    QCOMPARE(std::string(conv2str(1234567)), std::string("1234567"));
}

void TestPrintBasics::namesSortByByte()
{
    // Comparison goes by byte value, so every uppercase ASCII name sorts before its lowercase
    // form.
    QVERIFY(print::string("Zeile") < print::string("zeile"));
    QVERIFY(print::string("Beton") < print::string("beton"));
    QVERIFY(print::string("z") < print::string(QStringLiteral("ä"))); // 0xE4 sorts above ASCII
}

void TestPrintBasics::conversions_data()
{
    QTest::addColumn<UNIT>("unit");
    QTest::addColumn<long>("value");
    QTest::addColumn<long>("expected");
    // The print unit is HIMETRIC. In the rows below, LOMETRIC is multiplied by 10, MILLIMETRE by
    // 100 and CENTIMETRE by 1000. Twelve points are 12/72 inch, or 423.3 hundredths of a
    // millimetre, which is truncated to 423. Pixels convert like points, so 72 of them give one
    // inch, 2540.
    QTest::newRow("lometric") << UNIT_LOMETRIC << 37L << 370L;
    QTest::newRow("point") << UNIT_POINT << 12L << 423L;
    QTest::newRow("pixel like point") << UNIT_PIXEL << 72L << 2540L;
    QTest::newRow("himetric unchanged") << UNIT_HIMETRIC << 5L << 5L;
    QTest::newRow("centimetre") << UNIT_CENTIMETRE << 3L << 3000L;
    QTest::newRow("millimetre") << UNIT_MILLIMETRE << -4L << -400L;
    // Relative and undefined units have no absolute size without a reference, so both conversions
    // return 0.
    QTest::newRow("percent not convertible") << UNIT_PERCENT << 50L << 0L;
    QTest::newRow("undefined not convertible") << UNIT_UNDEFINED << 50L << 0L;
}

void TestPrintBasics::conversions()
{
    QFETCH(UNIT, unit);
    QFETCH(long, value);
    QFETCH(long, expected);
    FakeAdapter adapter;
    PrintManager manager(adapter);
    QCOMPARE(manager.convert2PrintUnit(value, unit), expected);
    QCOMPARE(manager.convert2PrintUnit(Scale(unit, value)), expected);
    // These checks do not depend on the row, so they run only once, in the lometric row.
    if (unit == UNIT_LOMETRIC) {
        // A percentage converts against a reference scale: 50% of 30 mm is 15 mm, which is 1500 in
        // print units.
        QCOMPARE(manager.convert2PrintUnit(Scale(UNIT_PERCENT, 50), Scale(UNIT_MILLIMETRE, 30)), 1500L);
        // The Position overload converts in place: each millimetre edge is multiplied by 100, and
        // the unit becomes HIMETRIC.
        Position p(UNIT_MILLIMETRE, 1, 4, 3, 2);
        manager.convert2PrintUnit(p);
        QCOMPARE(p.unit, UNIT_HIMETRIC);
        QCOMPARE(p.left, 100L);
        QCOMPARE(p.bottom, 400L);
        QCOMPARE(p.right, 300L);
        QCOMPARE(p.top, 200L);
    }
}

void TestPrintBasics::pageNumberGroups_data()
{
    QTest::addColumn<QString>("resets"); // one flag per output of 2, 3 and 1 pages
    QTest::addColumn<QStringList>("expected");
    // Without a reset, the outputs of 2, 3 and 1 pages form one numbering group, so page.count is
    // 6 and page.cur runs on across the outputs. A reset starts a new group at its output, so it
    // changes nothing on the first output.
    const QStringList plain = {"A0 1/6", "A1 2/6", "B0 3/6", "B1 4/6", "B2 5/6", "C0 6/6"};
    QTest::newRow("no reset") << "000" << plain;
    QTest::newRow("reset on the first only") << "100" << plain;
    QTest::newRow("reset on the second")
        << "010" << QStringList{"A0 1/2", "A1 2/2", "B0 1/4", "B1 2/4", "B2 3/4", "C0 4/4"};
    QTest::newRow("reset on the third")
        << "001" << QStringList{"A0 1/5", "A1 2/5", "B0 3/5", "B1 4/5", "B2 5/5", "C0 1/1"};
    QTest::newRow("reset on every output")
        << "111" << QStringList{"A0 1/2", "A1 2/2", "B0 1/3", "B1 2/3", "B2 3/3", "C0 1/1"};
}

void TestPrintBasics::pageNumberGroups()
{
    QFETCH(QString, resets);
    QFETCH(QStringList, expected);
    FakeAdapter adapter;
    PrintManager manager(adapter);
    const auto outputs = buildOutputs(manager, {2, 3, 1});
    for (int i = 0; i < 3; ++i)
        outputs[size_t(i)]->setResetPageNumber(resets.at(i) == QLatin1Char('1'));
    QVERIFY(manager.prepareOutput());
    // The manager's page count is the sum over all outputs, whatever the numbering groups are.
    QCOMPARE(manager.getPageCount(), 6UL);
    QStringList pages;
    for (unsigned long page = 0; page < manager.getPageCount(); ++page) {
        // The record is cleared before each page so that texts() holds only what that page drew.
        adapter.backend.drawn.clear();
        QVERIFY(manager.drawPage(page));
        const QStringList texts = adapter.backend.texts();
        QCOMPARE(texts.size(), 2); // template under the page's own line
        // trimmed() removes the line feed that a flow line keeps at its end (see
        // linesEndAboveTheFrameBottom), so the entry reads like "A0 1/6".
        pages << texts.at(1).trimmed() + QLatin1Char(' ') + texts.at(0);
    }
    QCOMPARE(pages, expected);
}

void TestPrintBasics::pageBeyondTheEnd()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    buildOutputs(manager, {2});
    QVERIFY(manager.prepareOutput());
    // An index past the last page still returns true but draws nothing. Afterwards the variables
    // read page.count "0" and page.cur "1".
    QVERIFY(manager.drawPage(7));
    QVERIFY(adapter.backend.drawn.empty());
    QCOMPARE(manager.getVarPool().getVar("page.count").toQString(), QStringLiteral("0"));
    QCOMPARE(manager.getVarPool().getVar("page.cur").toQString(), QStringLiteral("1"));
}

void TestPrintBasics::prepareString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // init_std(9, 4) in prepareString sets page.count to 9 and page.cur to 4, which gives every
    // expected value below.
    QTest::newRow("at the start") << "${page.cur} von 9"
                                  << "4 von 9";
    QTest::newRow("twice") << "${page.cur}-${page.cur}"
                           << "4-4";
    QTest::newRow("both") << "Seite ${page.cur}/${page.count}"
                          << "Seite 4/9";
    // A placeholder with no variable behind it is left exactly as written.
    QTest::newRow("unset stays") << "${projekt} ${page.cur}"
                                 << "${projekt} 4";
    // These two rows fit one replacement pass per variable in name order. a.intro comes before
    // page.cur, so the ${page.cur} it inserts is still expanded. The ${self} inserted during
    // self's own pass is left as it is, which keeps the substitution from going on forever.
    QTest::newRow("value with own placeholder is not expanded again") << "${self}"
                                                                      << "<${self}>";
    QTest::newRow("later variable brought in by an earlier value") << "${a.intro}"
                                                                   << "Seite 4";
    QTest::newRow("no placeholder") << "Bericht"
                                    << "Bericht";
}

void TestPrintBasics::prepareString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    FakeAdapter adapter;
    PrintManager manager(adapter);
    manager.getVarPool().init_std(9, 4);
    manager.getVarPool().setVar("self", "<${self}>");
    manager.getVarPool().setVar("a.intro", "Seite ${page.cur}");
    print::string s(text);
    manager.prepareString(s);
    QCOMPARE(s.toQString(), expected);
}

void TestPrintBasics::emptyManager()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    manager.createFont("b", "Arial", Scale(UNIT_POINT, 10), false, false);
    manager.createFont("a", "Arial", Scale(UNIT_POINT, 12), true, false);
    // With no outputs at all, preparation still succeeds, and the page count is zero.
    QVERIFY(manager.prepareOutput());
    QCOMPARE(manager.getPageCount(), 0UL);
    // Fonts reach the back end in name order, not in creation order: "b" is created first but
    // prepared second.
    QCOMPARE(adapter.backend.preparedFonts, (std::vector<std::string>{"a", "b"}));
    Scale x, y;
    // Even with nothing to print, the offset comes back as zero scales in the print unit.
    manager.getOffset(x, y);
    QCOMPARE(x.unit, UNIT_HIMETRIC);
    QCOMPARE(y.value, 0L);
}

void TestPrintBasics::duplicateNamesKeepTheFirst()
{
    FakeAdapter adapter;
    PrintManager manager(adapter);
    Font *first = manager.createFont("text", "Arial", Scale(UNIT_POINT, 10), false, false);
    // Creating a second font with an existing name returns a new object, but the registry keeps
    // the first one; findFont and preparation both see only the first.
    Font *second = manager.createFont("text", "Arial", Scale(UNIT_POINT, 20), false, false);
    QVERIFY(first != second);
    second->stylebold = true; // the caller may still fill it
    QCOMPARE(manager.findFont("text"), first);
    Color *red = manager.createColor("red", QColor(255, 0, 0));
    QVERIFY(manager.createColor("red", QColor(0, 0, 255)) != red);
    QCOMPARE(manager.findColor("red")->getColor(), QColor(255, 0, 0));
    elements::Page *page = manager.createPage("p");
    // The text is added to the second page named "p", which findPage never returns.
    manager.createPage("p")->createText(Position(), "text", "red", ALIGN_LEFT, VALIGN_TOP, "x", false, false);
    QCOMPARE(manager.findPage("p"), page);
    elements::Layout *layout = manager.createLayout("l", "", "", "");
    QVERIFY(manager.createLayout("l", "l", "p", "f") != layout);
    QCOMPARE(manager.findLayout("l"), layout);
    // Lookups are case sensitive, so "L" does not find "l".
    QVERIFY(!manager.findLayout("L"));
    QVERIFY(manager.prepareOutput());
    // Only one font named "text" is prepared, although two were created under that name.
    QCOMPARE(adapter.backend.preparedFonts, std::vector<std::string>{"text"});
    // A Color built from a name that is not a known colour gives opaque black.
    QCOMPARE(Color("x").getColor(), QColor(0, 0, 0, 255));
}

void TestPrintBasics::layoutElements()
{
    // The two-argument constructor sets the name and the next link; the template page and the
    // start element stay empty.
    elements::Layout two("a", "b");
    QVERIFY(two.getPage().empty());
    QVERIFY(two.getStartElement().empty());
    QCOMPARE(two.getLinkNext().toQString(), QStringLiteral("b"));
    elements::LayoutElement *frame = two.createElement("f", "g", Position(UNIT_MILLIMETRE, 1, 4, 3, 2));
    // A second element named "f" is a new object, but getElement keeps returning the first one.
    elements::LayoutElement *again = two.createElement("f", "", Position());
    QVERIFY(frame != again);
    QCOMPARE(two.getElement("f"), frame);
    // The element's left edge is 1 and its right edge 3, so its width is 2.
    QCOMPARE(frame->getPosition().width(), 2L);
    // "g" is only the next link of element f, not an element itself, so the lookup finds nothing.
    QVERIFY(!two.getElement("g"));
    QVERIFY(!two.getElement("g")); // the lookup left nothing behind
}

void TestPrintBasics::pageDrawsItemsInOrderAndSurvivesFailures()
{
    FakeAdapter adapter;
    adapter.backend.images["ok.png"] = QSize(10, 10);
    PrintManager manager(adapter);
    // A page without items still counts as one page, and drawing it, even at index 3, succeeds and
    // draws nothing.
    elements::Page *empty = manager.createPage("empty");
    QCOMPARE(empty->getPageCount(), 1UL);
    QVERIFY(empty->drawPage(3));
    QVERIFY(adapter.backend.drawn.empty());

    elements::Page *page = manager.createPage("page");
    const Position box(UNIT_MILLIMETRE, 0, 10, 10, 0);
    page->createFileImage(box, "ok.png", ALIGN_LEFT, VALIGN_TOP, FITTING_AUTO, Scale(), Scale());
    // The unreadable image is skipped: drawing still succeeds, and the other three items are
    // recorded in creation order, image first, then text, then line.
    page->createFileImage(box, "missing.png", ALIGN_LEFT, VALIGN_TOP, FITTING_AUTO, Scale(), Scale());
    page->createText(box, "f", "c", ALIGN_LEFT, VALIGN_TOP, "over the image", false, false);
    page->createLine(box, "c", Scale(UNIT_HIMETRIC, 30));
    QVERIFY(page->drawPage(0));
    QCOMPARE(adapter.backend.drawn.size(), size_t(3));
    QCOMPARE(adapter.backend.drawn[0].kind, 'i');
    QCOMPARE(adapter.backend.drawn[1].kind, 't');
    QCOMPARE(adapter.backend.drawn[2].kind, 'l');
    // The line's box ends at 10 mm on the right, which is 1000 in print units.
    QCOMPARE(adapter.backend.drawn[2].right, 1000L);
}

QTEST_GUILESS_MAIN(TestPrintBasics)
#include "tst_printbasics.moc"
