// The tool strip inside the real editor dialog: from a button through its box to the marker
// that a click on the picture places.
#include "photos/editor/editorfonts.h"
#include "photos/editor/kqrgraphicstextitem.h"
#include "photos/editor/kqrimageeditorpalette.h"
#include "photos/editor/kqrtexteditor.h"
#include "platform/scriptedprompter.h"
#include "sketchharness.h"
#include "testenv.h"

#include <QAction>
#include <QGraphicsPolygonItem>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

// Drives the editor's tool palette inside a SketchHarness dialog. A tool button opens its box
// beside the button, and a button in that box arms a marker type on the view and hides the box.
// The next click on the picture places one item and sets the view back to type 0. One slot covers
// the arrow, the numbered symbol and the line-width menu. The other answers the modal text editor
// from a timer and places the typed symbol. The TestEnv is made once in initTestCase, before any
// harness exists.
class TestSketchPaletteDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        // Called once before any harness builds a dialog, so every text item in both slots is made
        // after the substitutions are in place.
        installEditorFontSubstitutions();
    }

    void markersFromTheStrip()
    {
        SketchHarness h(QSize(1200, 800)); // scale factor 2
        KQRImageEditorPalette *palette = h.dialog->toolPalette();
        QVERIFY(palette);
        auto *arrow1 = h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonArrow1"));
        arrow1->click();
        QWidget *box = palette->box(KQRImageEditorPalette::BoxArrow1);
        QVERIFY(box->isVisible());
        // The box opens in global coordinates, 8 px past the button's right edge and 7 px below
        // its top.
        QCOMPARE(box->pos(), arrow1->mapToGlobal(QPoint(arrow1->width() + 8, 7)));

        // The second button of the arrow box arms marker type 2 and hides the box again.
        palette->boxButtons(KQRImageEditorPalette::BoxArrow1)[1]->click();
        QVERIFY(!box->isVisible());
        QCOMPARE(h.view()->markerType(), 2);
        h.click(QPointF(300, 200));
        // Placing one marker disarms the view, so a second click would place nothing.
        QCOMPARE(h.view()->markerType(), 0);
        const auto arrows = h.drawnOf<QGraphicsPolygonItem>();
        QCOMPARE(arrows.size(), 1);
        // The arrow is 110 by 70 scene units, centred on the click: 245..355 across and 165..235
        // down for a click at (300, 200).
        QCOMPARE(arrows.first()->mapRectToScene(arrows.first()->polygon().boundingRect()),
                 QRectF(300 - 55, 200 - 35, 110, 70));
        QVERIFY(arrows.first()->isSelected());

        h.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonNumberSymbols"))->click();
        palette->boxButtons(KQRImageEditorPalette::BoxNumberSymbols)[6]->click();
        h.click(QPointF(600, 400));
        const auto texts = h.drawnOf<KQRGraphicsTextItem>();
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first()->isSymbol());
        QCOMPARE(texts.first()->toPlainText(), QString(QChar(0x2466)));
        // The 64 px size follows from the harness's scale factor of 2.
        QCOMPARE(texts.first()->font().pixelSize(), 64);
        QCOMPARE(texts.first()->sceneBoundingRect().center(), QPointF(600, 400));
        // A placed symbol is no text to edit: a double-click opens no dialog.
        bool dialogOpened = false;
        // The zero timer runs inside the event loop of any modal dialog that editText opens,
        // closes that dialog and records that it opened.
        QTimer::singleShot(0, [&dialogOpened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogOpened = true;
                modal->close();
            }
        });
        texts.first()->editText();
        // If no dialog opened, this lets the timer fire here so it finds no modal widget.
        QCoreApplication::processEvents();
        QVERIFY(!dialogOpened);

        // A line width for the selection and the next shapes.
        palette->lineWidthMenu()->actions()[2]->trigger();
        // The third entry of the line-width menu sets the scene's line width to 6.
        QCOMPARE(h.scene()->markerLineWidth(), 6);
    }

    // The own symbol: typed in the text dialog, placed by the next click in the marker colour.
    void ownSymbolPlaced()
    {
        // Kept alive for the whole slot so any message the editor raises goes to the script
        // instead of blocking the run.
        ScriptedPrompter prompter;
        SketchHarness h(QSize(1200, 800));
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<KQRTextEditor *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Symbol erstellen"));
            QTest::keyClicks(d->getTextEdit(), QStringLiteral("x"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pushButtonOk")), Qt::LeftButton);
        });
        h.dialog->toolPalette()->boxButtons(KQRImageEditorPalette::BoxTextSymbols).last()->click();
        // Confirming the text dialog arms marker type 64 for the next click.
        QCOMPARE(h.view()->markerType(), 64);
        h.click(QPointF(500, 300));
        const auto texts = h.drawnOf<KQRGraphicsTextItem>();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->toPlainText(), QStringLiteral("x"));
        QTextCursor cursor(texts.first()->document());
        cursor.movePosition(QTextCursor::End);
        QCOMPARE(cursor.charFormat().font().pixelSize(), 72); // 36 times 2
        // The symbol takes the scene's current marker colour.
        QCOMPARE(cursor.charFormat().foreground().color(), h.scene()->markerColor());
        QCOMPARE(h.view()->markerType(), 0);
    }

private:
    std::unique_ptr<TestEnv> env;
};

QTEST_MAIN(TestSketchPaletteDialog)
#include "tst_sketchpalettedialog.moc"
