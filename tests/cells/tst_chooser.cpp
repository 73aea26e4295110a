/*
 * Tests KQRTextEditComboBox, a text field paired with a list of descriptions that each carry an
 * integer id. The tests cover lookups by id and by text, opening the list and picking from it,
 * prefix completion in the field, the user-modified signal on focus-out, and how the widget moves
 * to stay on screen. One TestEnv is created in initTestCase and kept for every test. Each test
 * builds its own chooser on a local anchor widget.
 */
#include "editor/cells/kqrtexteditcombobox.h"
#include "testenv.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestChooser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lookups();
    void listOpensAndPicks();
    void prefixPopup_data();
    void prefixPopup();
    void unchangedTextSaysNothing();
    void keptOnScreen();

private:
    std::unique_ptr<TestEnv> env;
};

void TestChooser::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestChooser::lookups()
{
    QWidget anchor;
    KQRTextEditComboBox chooser(&anchor, false);
    // The blank and the empty description are left out of the list, as the next comparison
    // expects. Surrounding spaces and duplicate descriptions are kept.
    chooser.addItem(QStringLiteral("   "), 9);
    chooser.addItem(QString(), 8);
    chooser.addItem(QStringLiteral(" Riss "), 2);
    chooser.addItem(QStringLiteral("Fleck"), 5);
    chooser.addItem(QStringLiteral("Fleck"), 6);
    QCOMPARE(chooser.getLvModelStringList(), (QStringList{" Riss ", "Fleck", "Fleck"}));

    // Id 6 is the second "Fleck", so the text comes from that entry.
    QVERIFY(chooser.setCurrentId(6));
    QCOMPARE(chooser.currentId(), 6);
    QCOMPARE(chooser.currentText(), QStringLiteral("Fleck"));
    // A missing id forgets the link but keeps the text.
    QVERIFY(!chooser.setCurrentId(7));
    QCOMPARE(chooser.currentId(), -1);
    QCOMPARE(chooser.currentText(), QStringLiteral("Fleck"));
    // Text lookups take the first of equal descriptions.
    QVERIFY(chooser.setCurrentId(QStringLiteral("Fleck")));
    QCOMPARE(chooser.currentId(), 5);
    // Text lookup is exact and does not trim. A failed text lookup keeps the current id, unlike a
    // missing numeric id, which resets it to -1.
    QVERIFY(!chooser.setCurrentId(QStringLiteral("Riss")));
    QCOMPARE(chooser.currentId(), 5);
    QVERIFY(chooser.setCurrentId(QStringLiteral(" Riss ")));
    QCOMPARE(chooser.currentId(), 2);
    // The dropped blank entries do not count as rows, so " Riss " is row 0 and the first "Fleck"
    // (id 5) is row 1.
    QCOMPARE(chooser.intModel()->indexById(5).row(), 1);
    QCOMPARE(chooser.intModel()->idByText(QStringLiteral("Fleck")), 5);
}

void TestChooser::listOpensAndPicks()
{
    QWidget anchor;
    anchor.resize(600, 400);
    anchor.show();
    {
        KQRTextEditComboBox empty(&anchor, false);
        // A chooser with no items does not open its list.
        empty.slot_tbOpenBoxClicked();
        QVERIFY(!empty.listView()->isVisible());
    }
    KQRTextEditComboBox chooser(&anchor, true);
    chooser.addItem(QStringLiteral("Riss"), 2);
    chooser.addItem(QStringLiteral("Fleck"), 5);
    chooser.resize(200, 40);
    // The closed editor is 200x40 and the opened list is 400x80; keptOnScreen relies on these two
    // sizes.
    chooser.resizeEditor(200, 40);
    chooser.resizeListView(400, 80);
    chooser.show();
    QVERIFY(chooser.setCurrentId(2));

    chooser.slot_tbOpenBoxClicked();
    QVERIFY(chooser.listView()->isVisible());
    // Escape closes the list without changing the chosen id.
    QTest::keyClick(chooser.listView(), Qt::Key_Escape);
    QVERIFY(!chooser.listView()->isVisible());
    QCOMPARE(chooser.currentId(), 2);

    chooser.slot_tbOpenBoxClicked();
    // Row 1 is "Fleck" with id 5. Clicking its centre both picks it and closes the list.
    const QRect entry = chooser.listView()->visualRect(chooser.intModel()->index(1, 0));
    QTest::mouseClick(chooser.listView()->viewport(), Qt::LeftButton, {}, entry.center());
    QVERIFY(!chooser.listView()->isVisible());
    QCOMPARE(chooser.currentId(), 5);
    QCOMPARE(chooser.currentText(), QStringLiteral("Fleck"));
}

void TestChooser::prefixPopup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown"); // completions in a visible popup; 0: no popup
    // "Ris" is a prefix of both "Riss Wand" and "Risse Decke", so two completions are shown.
    QTest::newRow("common start") << "Ris" << 2;
    QTest::newRow("full stop ends") << "Ris." << 0;
    // Matching is case-sensitive: lower-case "ris" opens no popup.
    QTest::newRow("case matters") << "ris" << 0;
    QTest::newRow("one") << "Fle" << 1;
}

void TestChooser::prefixPopup()
{
    QFETCH(QString, typed);
    QFETCH(int, shown);
    QWidget anchor;
    anchor.resize(600, 400);
    anchor.show();
    KQRTextEditComboBox chooser(&anchor, false);
    for (const auto &item :
         {qMakePair(QStringLiteral("Riss Wand"), 1), qMakePair(QStringLiteral("Risse Decke"), 2),
          qMakePair(QStringLiteral("Fleck"), 3)})
        chooser.addItem(item.first, item.second);
    chooser.resize(200, 40);
    chooser.show();
    // The popup can only become visible once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QCompleter *completer = chooser.textEdit()->completer();
    QVERIFY(completer);
    QTest::keyClicks(chooser.textEdit(), typed);
    QCOMPARE(completer->popup()->isVisible(), shown > 0);
    if (shown)
        QCOMPARE(completer->completionCount(), shown);
}

void TestChooser::unchangedTextSaysNothing()
{
    QWidget anchor;
    KQRTextEditComboBox chooser(&anchor, false);
    // The text is set before the spy exists, so this setup is not counted.
    chooser.setText(QStringLiteral("Riss"));
    QSignalSpy modified(chooser.textEdit(), &KQRTextEditComboBoxTextEdit::textModifiedByUser);
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(chooser.textEdit(), &in);
    QCoreApplication::sendEvent(chooser.textEdit(), &out);
    // Focus in and out with the text unchanged emits nothing.
    QCOMPARE(modified.count(), 0);
    QCoreApplication::sendEvent(chooser.textEdit(), &in);
    // The text changes between focus-in and focus-out, so one signal carrying the new text is
    // expected.
    chooser.setText(QStringLiteral("Riss groß"));
    QCoreApplication::sendEvent(chooser.textEdit(), &out);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.first().at(0).toString(), QStringLiteral("Riss groß"));
}

void TestChooser::keptOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget anchor;
    // The anchor covers the primary screen, so positions inside it map close to the screen's
    // bottom edge.
    anchor.setGeometry(screen);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    const QPoint origin = anchor.mapToGlobal(QPoint(0, 0));
    KQRTextEditComboBox chooser(&anchor, false);
    chooser.addItem(QStringLiteral("Riss"), 2);
    // The cell lies 20 pixels above the screen's bottom edge.
    const int y = screen.bottom() + 1 - origin.y() - 20;
    chooser.move(100, y);
    chooser.resize(200, 40);
    chooser.resizeEditor(200, 40);
    chooser.resizeListView(400, 80);
    chooser.show();
    // Up by the text edit's height when shown...
    QCOMPARE(chooser.y(), origin.y() + y - 40);
    // ...by the list's height when the list opens...
    chooser.slot_tbOpenBoxClicked();
    QCOMPARE(chooser.y(), origin.y() + y - 80);
    QCOMPARE(chooser.size(), QSize(400, 80));
    // ...and back when it closes.
    QTest::keyClick(chooser.listView(), Qt::Key_Escape);
    QCOMPARE(chooser.y(), origin.y() + y - 40);
    QCOMPARE(chooser.size(), QSize(200, 40));
}

QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
