/*
 * Builds the print library's script bindings on a throwaway engine and checks what a script can
 * reach. It covers the print.flags values, the methods that manager, page and output objects
 * expose, the list converters for positions, scales and colours, how createText picks its form by
 * argument count, and how table calls made out of order are refused. Run wires a QPicture device,
 * a PrintQTAdapter, a PrintManager and the engine together. Members are built in declaration
 * order, so each finds the one before it ready, and setupEngine binds the engine only once the
 * manager exists.
 */
#include "printlib/backend.h"
#include "printlib/elements_page.h"
#include "printlib/manager.h"
#include "printlib/output.h"
#include "printlib/output_flow.h"
#include "printlib/output_items.h"
#include "printlib/scriptenv/scriptenv.h"

#include <QPicture>
#include <QScriptEngine>
#include <QtTest>

using namespace print;

// The script view of the print-layout library.
class TestScriptBinding : public QObject
{
    Q_OBJECT

    struct Run {
        QPicture device;
        adapter::PrintQTAdapter adapter{&device};
        PrintManager manager{adapter};
        QScriptEngine engine;
        Run() { scriptenv::setupEngine(&engine, manager); }
        // Returns the result as text and logs an uncaught exception without clearing it, so a
        // caller can still ask hasUncaughtException afterwards.
        QString eval(const QString &code)
        {
            const QString r = engine.evaluate(code).toString();
            if (engine.hasUncaughtException())
                qWarning() << engine.uncaughtException().toString();
            return r;
        }
    };

private slots:
    void flagValues()
    {
        Run run;
        // The join pins each flag's number, for example UNIT_MILLIMETRE 3 and UNIT_UNDEFINED 7,
        // which the converter checks below rely on.
        QCOMPARE(
            run.eval("[print.flags.UNIT_MILLIMETRE, print.flags.UNIT_UNDEFINED, print.flags.ALIGN_RIGHT, "
                     "print.flags.FITTING_MANUAL, print.flags.POSITION_CENTER, print.flags.VALIGN_BOTTOM, "
                     "print.flags.UNIT_PERCENT].join()"),
            QString("3,7,2,1,1,2,6"));
        // Counting the enumerable properties pins the whole set: adding or removing a flag changes
        // the 19.
        QCOMPARE(run.eval("var n = 0; for (var k in print.flags) ++n; n"), QString("19"));
    }

    // Objects show their own methods and nothing of QObject, also those a method hands out.
    void objectsShowOnlyTheirOwnMethods()
    {
        Run run;
        // A hidden name that a script can read would appear in its object's field, so the three
        // empty fields before the first type show that none leaks; setResetPageNumber is expected
        // on output pages only.
        QCOMPARE(
            run.eval(
                "var hidden = ['objectName', 'objectNameChanged', 'destroyed', 'deleteLater'];"
                "function inherited(o) { return hidden.filter(function (n) { return o[n] !== undefined; "
                "}).join('+'); }"
                "var m = print.manager; var p = m.createPage('p'); var o = m.createOutputPage('p');"
                "[inherited(m), inherited(p), inherited(o), typeof m.createPage, typeof p.createLine,"
                " typeof p.setResetPageNumber, typeof o.createText, typeof o.setResetPageNumber].join('|')"),
            QString("|||function|function|undefined|function|function"));
    }

    void arraysBecomePositionsScalesAndColours()
    {
        // The five values are unit, left, top, right and bottom; width and height are derived, 190
        // − 20 = 170 and 60 − 30 = 30.
        const helper::Position p = scriptenv::convertListToPosition({3, 20, 30, 190, 60});
        QCOMPARE(int(p.unit), 3);
        QCOMPARE(p.left, 20L);
        QCOMPARE(p.top, 30L);
        QCOMPARE(p.right, 190L);
        QCOMPARE(p.bottom, 60L);
        QCOMPARE(p.width(), 170L);
        QCOMPARE(p.height(), 30L);
        // Four or six values are refused: the unit comes back as 7, UNIT_UNDEFINED, and all four
        // edges as zero.
        for (const QVariantList &bad : {QVariantList{3, 1, 2, 3}, QVariantList{3, 1, 2, 3, 4, 5}}) {
            const helper::Position d = scriptenv::convertListToPosition(bad);
            QCOMPARE(int(d.unit), 7);
            QCOMPARE(d.left + d.top + d.right + d.bottom, 0L);
        }
        for (const QVariantList &bad : {QVariantList{3}, QVariantList{3, 1, 2}}) {
            const helper::Scale s = scriptenv::convertListToScale(bad);
            QCOMPARE(int(s.unit), 7);
            QCOMPARE(s.value, 0L);
        }
        // Missing channels read as 0 and the alpha comes out 255, even when a fourth value such as
        // 40 is given.
        QCOMPARE(scriptenv::convertListToColor({255}), QColor(255, 0, 0, 255));
        QCOMPARE(scriptenv::convertListToColor({}), QColor(0, 0, 0, 255));
        QCOMPARE(scriptenv::convertListToColor({10, 20, 30, 40}), QColor(10, 20, 30, 255));

        Run run;
        run.eval("print.manager.createColor('c', [10, 20, 30, 40])");
        QVERIFY(run.manager.findColor("c"));
    }

    void textOverloadsByArgumentCount()
    {
        Run run;
        // With six arguments useVars stays on; a seventh argument sets useVars and an eighth sets
        // singleLine. The fourth argument, 2 for 'acht', comes out as align.
        run.eval("print.manager.createFont('f', 'Arial', [4, 37], false, false);"
                 "var p = print.manager.createPage('p');"
                 "p.createText([3, 0, 0, 10, 10], 'f', 'c', 0, 0, 'sechs');"
                 "p.createText([3, 0, 0, 10, 10], 'f', 'c', 0, 0, 'sieben', false);"
                 "p.createText([3, 0, 0, 10, 10], 'f', 'c', 2, 1, 'acht', false, true);");
        elements::Page *page = run.manager.findPage("p");
        QVERIFY(page);
        QCOMPARE(int(page->fixedItems().size()), 3);
        QStringList seen;
        for (auto *item : page->fixedItems()) {
            auto *t = dynamic_cast<output::fixed::FixedTextItem *>(item);
            QVERIFY(t);
            seen << QString("%1:%2:%3:%4")
                        .arg(t->content.toQString())
                        .arg(t->useVars)
                        .arg(t->singleLine)
                        .arg(t->align);
        }
        QCOMPARE(seen, QStringList({"sechs:1:0:0", "sieben:0:0:0", "acht:0:1:2"}));
    }

    void tableCellsAndRefusals()
    {
        Run run;
        QCOMPARE(run.eval("var o = print.manager.createOutputLayout('l');"
                          "var t = o.createTable(print.flags.POSITION_LEFT, [6, 100]);"
                          "t.addRow();" // refused: no column yet
                          "t.addColumn([6, 50]); t.addColumn([6, 50]);"
                          "t.createText(0, 'f', 'c', 'vor der Zeile');" // refused: no row
                          "t.addRow();"
                          "t.addColumn([6, 10]);" // refused: a row exists
                          "t.createText(2, 'f', 'c', 'zu weit');"
                          "t.createText(1, 'f', 'c', 'zweite Zelle');"
                          "var inner = t.createTable(5, 0, [6, 100]);" // refused cell, wrapper still usable
                          "inner.addColumn([6, 100]); inner.addRow(); inner.createText(0, 'f', 'c', 'x');"
                          "'ok'"),
                 QString("ok"));
        // Every refused call returns quietly: the script ran to 'ok' and left no pending
        // exception.
        QVERIFY(!run.engine.hasUncaughtException());
        // The script variable t holds the wrapper object, and qobject_cast reaches the C++ table
        // behind it.
        auto *t = qobject_cast<scriptenv::ScriptFlowTableItem *>(
            run.engine.globalObject().property("t").toQObject());
        QVERIFY(t);
        const output::flow::FlowTableItem &table = t->table();
        // Two columns and one row: cell 0 stays empty because the text before addRow was refused,
        // cell 1 holds the second text, and index 2 added nothing.
        QCOMPARE(int(table.columns.size()), 2);
        QCOMPARE(int(table.rows.size()), 1);
        QCOMPARE(int(table.rows.back()[0].size()), 0);
        QCOMPARE(int(table.rows.back()[1].size()), 1);
        auto *inner = qobject_cast<scriptenv::ScriptFlowTableItem *>(
            run.engine.globalObject().property("inner").toQObject());
        QVERIFY(inner);
        QCOMPARE(int(inner->table().rows.size()), 1);
    }
};

QTEST_MAIN(TestScriptBinding)
#include "tst_scriptbinding.moc"
