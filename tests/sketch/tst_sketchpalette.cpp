/*
 * Tests KQRImageEditorPalette against Host, a dialog that owns a strip of tool buttons under fixed
 * object names and records every callback the palette makes into plain fields. Each test clicks
 * strip buttons, box buttons or line-width actions and then reads the recorded marker type,
 * rubber-band state, abort count, line width or text style; openBoxes counts the palette's visible
 * boxes. The text paths open a modal KQRTextEditor, so answerTextDialog must be called before the
 * click that opens it: it queues a zero timer that answers the dialog from inside its modal loop.
 * A TestEnv is created in initTestCase and kept for the whole run.
 */
#include "photos/editor/kqrimageeditorpalette.h"
#include "photos/editor/kqrtexteditor.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace
{
// Object names of the strip buttons Host creates; the palette is shown working on these buttons,
// and the last one, the line width, gets a menu instead of arming a tool.
const char *const stripButtons[] = {
    "toolButtonFreehand",
    "toolButtonLine",
    "toolButtonPolygon",
    "toolButtonCircle",
    "toolButtonEllipse",
    "toolButtonSquare",
    "toolButtonRect",
    "toolButtonArrow1",
    "toolButtonArrow2",
    "toolButtonArrow3",
    "toolButtonArrow4",
    "toolButtonArrow5",
    "toolButtonArrow6",
    "toolButtonArrow7",
    "toolButtonTriangle",
    "toolButtonSymbolX",
    "toolButtonSymbolFilledCircle",
    "toolButtonSymbolAsterisk",
    "toolButtonSymbolDiamond",
    "toolButtonTextSymbol1",
    "toolButtonTextSymbol2",
    "toolButtonTextSymbol3",
    "toolButtonTextSymbol4",
    "toolButtonNumberSymbols",
    "toolButtonOtherTextSymbols",
    "toolButtonLineWidth",
};

// The editor dialog as the palette sees it: a strip of named tool buttons, and a view and
// scene that record what they are told.
class Host : public QDialog, public KQRPaletteHost
{
public:
    // The grid layout and strip stand in for the editor dialog's own layout; scaleFactor is what
    // paletteScaleFactor reports, and the line widths are derived from it.
    explicit Host(double factor) : scaleFactor(factor)
    {
        auto *grid = new QGridLayout(this);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setSpacing(6);
        strip = new QWidget(this);
        int i = 0;
        for (const char *name : stripButtons) {
            auto *b = new QToolButton(strip);
            b->setObjectName(QLatin1String(name));
            // Two buttons a row in 30 pixel cells: button 5 sits at (30, 60); 26 buttons fill 13
            // rows of the 14 the strip is sized for.
            b->setGeometry((i % 2) * 30, (i / 2) * 30, 30, 30);
            ++i;
        }
        strip->setFixedSize(62, 30 * 14);
        grid->addWidget(strip, 0, 0);
        resize(300, 500);
    }

    // Counts each abort and clears the armed type and drawingInProgress, so a test can see that an
    // action dropped an unfinished drawing.
    void paletteAbortDrawing() override
    {
        ++aborts;
        markerType = 0;
        drawingInProgress = false;
    }
    void paletteSetMarkerType(int type) override { markerType = type; }
    void paletteSetRubberbandingType(int state) override { rubberband = state; }
    double paletteScaleFactor() const override { return scaleFactor; }
    QColor paletteMarkerColor() const override { return Qt::red; }
    void setLineWidth(int width) override { lineWidth = width; }
    void paletteResetText() override { ++textResets; }
    void paletteSetTextStyle(const QColor &colour, const QString &family, int size) override
    {
        textColour = colour;
        textFamily = family;
        textSize = size;
    }
    // Every document change replaces pending with a clone, so the confirmed text outlives the
    // editor; the editor as context object ends the connection with it.
    void paletteConnectTextEditor(KQRTextEditor *editor) override
    {
        QObject::connect(editor, &KQRTextEditor::textDocumentChanged, editor,
                         [this](QTextDocument *doc) { pending.reset(doc->clone()); });
    }

    // Looks the button up by object name among all of the dialog's children.
    QToolButton *button(const char *name) const { return findChild<QToolButton *>(QLatin1String(name)); }

    QWidget *strip = nullptr;
    double scaleFactor;
    int aborts = 0;
    int markerType = 0;
    int rubberband = 0;
    // Starts at -1 so a width of 0 set by the palette can be told from no call at all.
    int lineWidth = -1;
    int textResets = 0;
    bool drawingInProgress = false;
    QColor textColour;
    QString textFamily;
    int textSize = 0;
    std::unique_ptr<QTextDocument> pending;
};

// Counts the visible boxes; the rules below allow at most one.
int openBoxes(const KQRImageEditorPalette &palette)
{
    int n = 0;
    for (int b = 0; b < KQRImageEditorPalette::BoxCount; ++b)
        n += palette.box(KQRImageEditorPalette::Box(b))->isVisible();
    return n;
}

// Answers the next modal text dialog: types text (none: cancels) and confirms.
void answerTextDialog(const QString &text)
{
    // A zero timer fires only once events are processed, which first happens inside the modal loop
    // the next click starts, so the dialog is then the active modal widget.
    QTimer::singleShot(0, [text] {
        auto *d = qobject_cast<KQRTextEditor *>(QApplication::activeModalWidget());
        QVERIFY(d);
        // No text cancels the dialog; otherwise the text is typed into the editor's text field and
        // OK is clicked.
        if (text.isEmpty()) {
            d->reject();
            return;
        }
        QTest::keyClicks(d->getTextEdit(), text);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pushButtonOk")), Qt::LeftButton);
    });
}
} // namespace

class TestSketchPalette : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }

    // A second click on a box's button closes it; another box button swaps the boxes;
    // nothing is armed by opening a box.
    void boxToggling_data()
    {
        // name is the strip button's object name, box the box it opens.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("box");
        QTest::newRow("arrow 1") << "toolButtonArrow1" << int(KQRImageEditorPalette::BoxArrow1);
        QTest::newRow("arrow 2") << "toolButtonArrow2" << int(KQRImageEditorPalette::BoxArrow2);
        QTest::newRow("arrow 3") << "toolButtonArrow3" << int(KQRImageEditorPalette::BoxArrow3);
        QTest::newRow("arrow 4") << "toolButtonArrow4" << int(KQRImageEditorPalette::BoxArrow4);
        QTest::newRow("arrow 5") << "toolButtonArrow5" << int(KQRImageEditorPalette::BoxArrow5);
        QTest::newRow("arrow 6") << "toolButtonArrow6" << int(KQRImageEditorPalette::BoxArrow6);
        QTest::newRow("arrow 7") << "toolButtonArrow7" << int(KQRImageEditorPalette::BoxArrow7);
        QTest::newRow("triangles") << "toolButtonTriangle" << int(KQRImageEditorPalette::BoxTriangle);
        QTest::newRow("numbers") << "toolButtonNumberSymbols" << int(KQRImageEditorPalette::BoxNumberSymbols);
        QTest::newRow("symbols") << "toolButtonOtherTextSymbols"
                                 << int(KQRImageEditorPalette::BoxTextSymbols);
    }
    void boxToggling()
    {
        QFETCH(QString, name);
        QFETCH(int, box);
        Host host(1.0);
        KQRImageEditorPalette palette(&host, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QToolButton *own = host.button(qPrintable(name));
        QWidget *ownBox = palette.box(KQRImageEditorPalette::Box(box));

        // A tool is armed first, so opening the box must disarm it to 0.
        host.markerType = 45;
        own->click();
        QVERIFY(ownBox->isVisible());
        QCOMPARE(openBoxes(palette), 1);
        QCOMPARE(host.markerType, 0);
        // Beside the button: 8 pixels right of its right edge, 7 below its top.
        QCOMPARE(ownBox->pos(), own->mapToGlobal(QPoint(own->width() + 8, 7)));

        own->click();
        QVERIFY(!ownBox->isVisible());
        QCOMPARE(host.markerType, 0);

        // Another box's button closes this box and opens its own.
        own->click();
        // Picks a box button other than the one under test: Arrow 7 when testing Arrow 5, else
        // Arrow 5.
        QToolButton *other =
            host.button(name == QLatin1String("toolButtonArrow5") ? "toolButtonArrow7" : "toolButtonArrow5");
        other->click();
        QVERIFY(!ownBox->isVisible());
        QCOMPARE(openBoxes(palette), 1);
        other->click();
        QCOMPARE(openBoxes(palette), 0);

        // Escape's question: was a box open?
        own->click();
        // hideButtonboxes reports whether it closed an open box: true the first time, false once
        // none is open.
        QVERIFY(palette.hideButtonboxes());
        QVERIFY(!palette.hideButtonboxes());
        QCOMPARE(openBoxes(palette), 0);
    }

    // Every button of the strip, of every box and every line width keeps to the rule: a box
    // is never open while a tool is armed, and each action drops an unfinished drawing.
    void neverABoxOpenWhileArmed()
    {
        Host host(1.0);
        KQRImageEditorPalette palette(&host, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QList<QAbstractButton *> all;
        // Every strip button but the line width, which only drops its menu.
        for (const char *name : stripButtons)
            if (qstrcmp(name, "toolButtonLineWidth") != 0)
                all << host.button(name);
        // Every box button but the last of the text-symbol box, which opens a modal dialog nobody
        // would answer here.
        for (int b = 0; b < KQRImageEditorPalette::BoxCount; ++b)
            for (QPushButton *p : palette.boxButtons(KQRImageEditorPalette::Box(b)))
                if (p != palette.boxButtons(KQRImageEditorPalette::BoxTextSymbols).last())
                    all << p;
        int armedSeen = 0, openSeen = 0;
        for (int round = 0; round < 2; ++round) {
            for (QAbstractButton *b : all) {
                // Box buttons are reached through their open box.
                if (auto *boxButton = qobject_cast<QPushButton *>(b)) {
                    for (int x = 0; x < KQRImageEditorPalette::BoxCount; ++x)
                        if (palette.boxButtons(KQRImageEditorPalette::Box(x)).contains(boxButton) &&
                            !palette.box(KQRImageEditorPalette::Box(x))->isVisible())
                            palette.box(KQRImageEditorPalette::Box(x))->show();
                }
                // A drawing is marked as running before each click, so the click must go through
                // paletteAbortDrawing.
                host.drawingInProgress = true;
                const int abortsBefore = host.aborts;
                b->click();
                QVERIFY2(host.aborts > abortsBefore, qPrintable(b->objectName() + b->text()));
                QVERIFY(!host.drawingInProgress);
                // The rule under test: a box open and a tool armed never hold at once.
                QVERIFY2(!(host.markerType != 0 && openBoxes(palette) > 0), qPrintable(b->objectName()));
                armedSeen += host.markerType != 0;
                openSeen += openBoxes(palette) > 0;
            }
            // Each line-width entry, with a box open and type 12 armed, must close the box and
            // disarm.
            for (QAction *a : palette.lineWidthMenu()->actions()) {
                palette.box(KQRImageEditorPalette::BoxArrow2)->show();
                host.markerType = 12;
                a->trigger();
                QCOMPARE(openBoxes(palette), 0);
                QCOMPARE(host.markerType, 0);
            }
        }
        // The totals show that both rounds mostly armed tools and opened boxes many times, so the
        // rule was checked in both states.
        QVERIFY(armedSeen > 50);
        QVERIFY(openSeen >= 20);
    }

    // What each button arms: direct tools with their rubber-band state, box buttons their type.
    void buttonsArmTheirTypes()
    {
        Host host(1.0);
        KQRImageEditorPalette palette(&host, &host);
        const struct {
            const char *name;
            int type;
            int rubberband;
        } direct[] = {
            {"toolButtonFreehand", 72, 13},
            {"toolButtonLine", 66, 1},
            {"toolButtonPolygon", 71, 11},
            {"toolButtonCircle", 69, 7},
            {"toolButtonEllipse", 70, 9},
            {"toolButtonSquare", 67, 3},
            {"toolButtonRect", 68, 5},
            {"toolButtonSymbolX", 31, 0},
            {"toolButtonSymbolFilledCircle", 32, 0},
            {"toolButtonSymbolAsterisk", 33, 0},
            {"toolButtonSymbolDiamond", 34, 0},
            {"toolButtonTextSymbol1", 35, 0},
            {"toolButtonTextSymbol2", 36, 0},
            {"toolButtonTextSymbol3", 37, 0},
            {"toolButtonTextSymbol4", 38, 0},
        };
        for (const auto &d : direct) {
            // Reset before each click so a stale rubber-band state cannot make a symbol button
            // pass.
            host.rubberband = 0;
            host.button(d.name)->click();
            QCOMPARE(host.markerType, d.type);
            QCOMPARE(host.rubberband, d.rubberband);
        }
        const struct {
            KQRImageEditorPalette::Box box;
            QList<int> types;
        } boxes[] = {
            {KQRImageEditorPalette::BoxArrow1, {1, 2, 3, 4}},
            {KQRImageEditorPalette::BoxArrow2, {5, 6, 7, 8}},
            {KQRImageEditorPalette::BoxArrow3, {9, 10, 11, 12}},
            {KQRImageEditorPalette::BoxArrow4, {13, 14, 15, 16}},
            {KQRImageEditorPalette::BoxArrow5, {17, 18, 19, 20}},
            {KQRImageEditorPalette::BoxArrow6, {22, 21}},
            {KQRImageEditorPalette::BoxArrow7, {23, 24, 25, 26}},
            {KQRImageEditorPalette::BoxTriangle, {27, 28, 29, 30}},
            {KQRImageEditorPalette::BoxNumberSymbols, {39, 40, 41, 42, 43, 44, 45, 46, 47, 48}},
            {KQRImageEditorPalette::BoxTextSymbols,
             {49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63}},
        };
        // Box buttons are listed in the order of their types; the Arrow 6 box holds type 22 before
        // 21.
        for (const auto &b : boxes) {
            const QList<QPushButton *> buttons = palette.boxButtons(b.box);
            for (int i = 0; i < b.types.size(); ++i) {
                buttons[i]->click();
                QCOMPARE(host.markerType, b.types[i]);
            }
        }
        // The hands: the second button shows the one pointing up, the third the one pointing right.
        const QList<QPushButton *> hands = palette.boxButtons(KQRImageEditorPalette::BoxArrow7);
        // U+261D is the hand pointing up, U+261E the hand pointing right, and U+2466 the circled
        // 7.
        QCOMPARE(hands[1]->text(), QString(QChar(0x261D)));
        QCOMPARE(hands[2]->text(), QString(QChar(0x261E)));
        QCOMPARE(palette.boxButtons(KQRImageEditorPalette::BoxNumberSymbols)[6]->text(),
                 QString(QChar(0x2466)));
        QCOMPARE(palette.boxButtons(KQRImageEditorPalette::BoxTextSymbols).last()->toolTip(),
                 QStringLiteral("Eigenes Symbol erstellen"));
    }

    // Entry N of the line-width menu: N times the picture's larger side / 600, halves up.
    void lineWidths_data()
    {
        // The expected width is entry times the larger side / 600, rounded half up: 800x600 at 16
        // gives 21.33, so 21; 100x300 at 3 gives 1.5, so 2; 200x100 at 1 gives 0.33, so 0.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("width");
        QTest::newRow("600x400, 1pt") << QSize(600, 400) << 1 << 1;
        QTest::newRow("600x400, 16pt") << QSize(600, 400) << 16 << 16;
        QTest::newRow("3000x2000, 1pt") << QSize(3000, 2000) << 1 << 5;
        QTest::newRow("3000x2000, 16pt") << QSize(3000, 2000) << 16 << 80;
        QTest::newRow("800x600, 1pt") << QSize(800, 600) << 1 << 1;
        QTest::newRow("800x600, 16pt") << QSize(800, 600) << 16 << 21;
        QTest::newRow("200x100, 1pt") << QSize(200, 100) << 1 << 0;
        QTest::newRow("200x100, 3pt") << QSize(200, 100) << 3 << 1;
        QTest::newRow("200x100, 5pt") << QSize(200, 100) << 5 << 2;
        QTest::newRow("100x300, 3pt (half rounds up)") << QSize(100, 300) << 3 << 2;
    }
    void lineWidths()
    {
        QFETCH(QSize, picture);
        QFETCH(int, entry);
        QFETCH(int, width);
        // The host reports the same factor the expected widths are computed from.
        Host host(qMax(picture.width(), picture.height()) / 600.0);
        KQRImageEditorPalette palette(&host, &host);
        const QList<QAction *> actions = palette.lineWidthMenu()->actions();
        // Sixteen entries, 1pt to 16pt; entries below 10 carry two leading spaces.
        QCOMPARE(actions.size(), 16);
        QCOMPARE(actions[entry - 1]->text(),
                 entry < 10 ? QStringLiteral("  %1pt").arg(entry) : QStringLiteral("%1pt").arg(entry));
        actions[entry - 1]->trigger();
        QCOMPARE(host.lineWidth, width);
        // The palette sets its menu on the strip's line-width button as an instant popup.
        QCOMPARE(host.button("toolButtonLineWidth")->menu(), palette.lineWidthMenu());
        QCOMPARE(host.button("toolButtonLineWidth")->popupMode(), QToolButton::InstantPopup);
    }

    // The own symbol: confirmed it arms type 64 with the symbol style; cancelled nothing is armed.
    void ownSymbol()
    {
        ScriptedPrompter prompter;
        Host host(1.5);
        KQRImageEditorPalette palette(&host, &host);
        QPushButton *own = palette.boxButtons(KQRImageEditorPalette::BoxTextSymbols).last();

        // The own symbol is the last button of the text-symbol box; cancelling leaves nothing
        // armed.
        answerTextDialog(QString());
        own->click();
        QCOMPARE(host.markerType, 0);
        QCOMPARE(host.textResets, 2); // before the dialog and after it was cancelled

        answerTextDialog(QStringLiteral("x"));
        own->click();
        QCOMPARE(host.markerType, 64);
        // Confirmed, it sets Wingdings 36 in the marker colour, and the text's pixel size is 36 x
        // 1.5 = 54, not bold.
        QCOMPARE(host.textFamily, QStringLiteral("Wingdings"));
        QCOMPARE(host.textSize, 36);
        QCOMPARE(host.textColour, QColor(Qt::red));
        QVERIFY(host.pending);
        QTextCursor cursor(host.pending.get());
        cursor.movePosition(QTextCursor::End);
        QCOMPARE(cursor.charFormat().font().pixelSize(), 54);
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::red));
        QVERIFY(!cursor.charFormat().font().bold());
    }

    // The text tool runs the same steps with a black Arial text of 16.
    void textTool()
    {
        Host host(2.0);
        KQRImageEditorPalette palette(&host, &host);
        answerTextDialog(QStringLiteral("Riss"));
        // runTextEditor returns true once the dialog is confirmed.
        QVERIFY(palette.runTextEditor(KQRTextEditor::EnterText));
        // Type 65 with black Arial; at factor 2 the pixel size is 16 x 2 = 32.
        QCOMPARE(host.markerType, 65);
        QCOMPARE(host.textFamily, QStringLiteral("Arial"));
        QCOMPARE(host.textColour, QColor(Qt::black));
        QTextCursor cursor(host.pending.get());
        cursor.movePosition(QTextCursor::End);
        QCOMPARE(cursor.charFormat().font().pixelSize(), 32);
        QCOMPARE(host.pending->toPlainText(), QStringLiteral("Riss"));
    }

    // Every strip button can be found by keyboard users through its name.
    void stripFaces()
    {
        Host host(1.0);
        KQRImageEditorPalette palette(&host, &host);
        for (const char *name : stripButtons) {
            QToolButton *b = host.button(name);
            QVERIFY2(!b->toolTip().isEmpty(), name);
            // Each strip button has a tooltip, and its accessible name equals that tooltip.
            QCOMPARE(b->accessibleName(), b->toolTip());
        }
        QCOMPARE(host.button("toolButtonArrow7")->text(), QString(QChar(0x261C)));
        QCOMPARE(host.button("toolButtonSquare")->toolTip(), QStringLiteral("Quadrat  einfügen"));
    }

private:
    // Created in initTestCase and kept until the test object is destroyed.
    std::unique_ptr<TestEnv> env;
};

QTEST_MAIN(TestSketchPalette)
#include "tst_sketchpalette.moc"
