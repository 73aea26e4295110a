/*
 * Exercises the text editor dialog through its widgets and public setters, checking what it hands
 * back to the canvas and when it asks the user first. Each slot builds a fresh dialog from a
 * colour and a mode number; in these rows, 2 is used for editing a placed text and 3 for an own
 * symbol. The slot then drives the dialog with simulated keys and clicks. Results are read from
 * the dialog's result code, the document reported through textDocumentChanged, spied signals, and
 * a scripted prompter that records and answers message boxes. The shared test environment is
 * created once before any slot runs.
 */
#include "photos/editor/kqrtexteditor.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace
{
// Looks a button up by its object name; findChild gives null when no child has that name, so every
// click below relies on these names existing in the dialog.
QPushButton *button(KQRTextEditor &d, const char *name)
{
    return d.findChild<QPushButton *>(QLatin1String(name));
}

// The font of the whole text as the canvas will take it.
QFont documentFont(QTextDocument *doc)
{
    QTextCursor cursor(doc);
    // A cursor's char format is that of the character before its position, so at the end it
    // reports the last character of the text.
    cursor.movePosition(QTextCursor::End);
    return cursor.charFormat().font();
}
} // namespace

class TestSketchText : public QObject
{
    Q_OBJECT
private slots:
    // Created once for the whole run and released with the test object.
    void initTestCase() { env = std::make_unique<TestEnv>(); }

    // OK accepts only a changed, non-empty text; the whole text gets the size times the
    // scale factor (at least 3 before scaling), as picture pixels.
    void okOutcomes_data()
    {
        // The factor is picture width over 600 (1200 gives 2.0, 800 gives 1.333). Worked rows: 16
        // × 2.0 = 32; 16 × 1.333 = 21.33, which comes out as 21; size 2 is first raised to 3, and
        // 3 × 2.0 = 6; 36 × 1.5 = 54. The pixels column is unused when the row is not accepted.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("pixels");
        QTest::newRow("nothing typed") << 1 << QString() << 16 << 2.0 << false << 0;
        QTest::newRow("text on a 1200 px picture") << 1 << "ab" << 16 << 2.0 << true << 32;
        QTest::newRow("text on an 800 px picture") << 1 << "ab" << 16 << 800 / 600.0 << true << 21;
        QTest::newRow("size 2 raised to 3") << 1 << "ab" << 2 << 2.0 << true << 6;
        QTest::newRow("own symbol") << 3 << "x" << 36 << 1.5 << true << 54;
    }
    void okOutcomes()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(int, size);
        QFETCH(double, factor);
        QFETCH(bool, accepted);
        QFETCH(int, pixels);
        ScriptedPrompter prompter;
        // The dialog is never shown here; clicking OK on the hidden widget is enough, because the
        // result is read right after the click returns.
        KQRTextEditor d(Qt::black, mode, nullptr);
        QTextDocument *reported = nullptr;
        // The lambda writes through a reference, so the signal must arrive before mouseClick
        // returns for the checks below to see it.
        connect(&d, &KQRTextEditor::textDocumentChanged, this,
                [&reported](QTextDocument *doc) { reported = doc; });
        // Factor, size, family and colour are all set before typing, so the typed characters take
        // them.
        d.setFontScaleFactor(factor);
        d.setTextFontSize(size);
        d.setTextFontFamily(QStringLiteral("Arial"));
        d.setTextColor(Qt::darkGreen);
        QTest::keyClicks(d.getTextEdit(), typed);
        QTest::mouseClick(button(d, "pushButtonOk"), Qt::LeftButton);
        // When OK refuses an empty text, the result stays at QDialog's initial Rejected.
        QCOMPARE(d.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (!accepted)
            return;
        QVERIFY(reported);
        QCOMPARE(reported->toPlainText(), typed);
        // documentFont checks the last character; the cursor moved one step from the start checks
        // the first, so both ends of the whole text carry size and colour.
        const QFont font = documentFont(reported);
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QTextCursor first(reported);
        first.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(first.charFormat().font().pixelSize(), pixels);
        QCOMPARE(first.charFormat().foreground().color(), QColor(Qt::darkGreen));
    }

    // OK on a text given by the caller and left alone still counts as changed.
    void setTextCountsAsChange()
    {
        // Mode 2 with a text set by the caller: isModified is already true before any key, so OK
        // accepts the untouched text.
        KQRTextEditor d(Qt::black, 2, nullptr);
        d.setText(QStringLiteral("Riss"));
        QVERIFY(d.isModified());
        QTest::mouseClick(button(d, "pushButtonOk"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Editing a placed text: Cancel, Escape and the close control ask before the change goes.
    void editModeAsksBeforeDiscarding_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("staysOpen");
        // For each way of leaving, only mode 2 asks. Answering No keeps the dialog open with the
        // text intact. Answering Yes closes it as Rejected. Modes 1 and 3 close at once without
        // asking, even with typed text.
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        for (const QString &how :
             {QStringLiteral("cancel"), QStringLiteral("close"), QStringLiteral("escape")}) {
            QTest::newRow(qPrintable(how + ", no")) << 2 << how << no << true << true;
            QTest::newRow(qPrintable(how + ", yes")) << 2 << how << yes << true << false;
            QTest::newRow(qPrintable(how + ", enter text")) << 1 << how << no << false << false;
            QTest::newRow(qPrintable(how + ", own symbol")) << 3 << how << no << false << false;
        }
    }
    void editModeAsksBeforeDiscarding()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, staysOpen);
        ScriptedPrompter prompter;
        KQRTextEditor d(Qt::black, mode, nullptr);
        // Drops anything logged while the dialog was built, such as a symbol hint in mode 3, so
        // the count below sees only the discard question.
        prompter.clear();
        if (mode == 2)
            d.setText(QStringLiteral("Riss in der Wand"));
        else
            QTest::keyClicks(d.getTextEdit(), QStringLiteral("typed"));
        // Shown and exposed so that close() and Escape act on a real window and isVisible
        // afterwards means something.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The answer is queued before the action because the question is asked inside the click,
        // close or key handler itself.
        prompter.answer(QMessageBox::StandardButton(answer));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(button(d, "pushButtonCancel"), Qt::LeftButton);
        else if (how == QLatin1String("close"))
            d.close();
        else
            QTest::keyClick(d.getTextEdit(), Qt::Key_Escape);
        QCOMPARE(prompter.count(Prompter::Question), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(prompter.log().first().title, QStringLiteral("Änderungen verwerfen"));
            QCOMPARE(prompter.log().first().text,
                     QStringLiteral("Möchten Sie die Änderungen tatsächlich verwerfen?"));
        }
        QCOMPARE(d.isVisible(), staysOpen);
        // Only mode 2 with No stays open, and its text must be the one set by the caller.
        if (staysOpen)
            QCOMPARE(d.getTextEdit()->toPlainText(), QStringLiteral("Riss in der Wand"));
        else
            QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // The hint on entering an own symbol comes with the first symbol dialog of a run only.
    void symbolHintOnceARun()
    {
        // Resets the once-per-run flag, so symbol dialogs from earlier slots do not use up the
        // hint. The prompter is created after the reset, so its log starts empty. Worked: four
        // dialogs, three in mode 3, give exactly one Information message.
        KQRTextEditor::resetSymbolHintForTests();
        ScriptedPrompter prompter;
        {
            KQRTextEditor text(Qt::black, 1, nullptr);
            KQRTextEditor first(Qt::black, 3, nullptr);
            KQRTextEditor second(Qt::black, 3, nullptr);
            QCOMPARE(first.windowTitle(), QStringLiteral("Symbol erstellen"));
            QCOMPARE(text.windowTitle(), QStringLiteral("Text eingeben"));
        }
        KQRTextEditor third(Qt::black, 3, nullptr);
        QCOMPARE(prompter.count(Prompter::Information), 1);
        QCOMPARE(prompter.log().first().title, QStringLiteral("Eigenes Symbol erstellen"));
        QVERIFY(prompter.log().first().text.startsWith(
            QStringLiteral("So geben Sie im Texteditor ein Symbol ein:\nKlicken Sie in den Textbereich")));
    }

    // The style controls report their changes; the setters of the caller do not.
    void styleSignals()
    {
        KQRTextEditor d(Qt::black, 1, nullptr);
        QSignalSpy bold(&d, &KQRTextEditor::textBold);
        QSignalSpy size(&d, &KQRTextEditor::fontSizeChanged);
        QSignalSpy family(&d, &KQRTextEditor::fontFamilyChanged);
        // Caller setters neither emit these signals nor mark the text modified.
        d.setTextBold(false);
        d.setTextFontSize(13);
        d.setTextFontFamily(QStringLiteral("DejaVu Sans"));
        QVERIFY(!d.isModified());
        QCOMPARE(bold.count() + size.count() + family.count(), 0);
        auto *sizes = d.findChild<QComboBox *>(QStringLiteral("comboBoxSize"));
        // An off-list size leaves the combo with no selection, yet typed text still gets 13
        // points. The pixel size is what the reported document carries after OK.
        QCOMPARE(sizes->currentIndex(), -1); // 13 is no standard size
        QTest::keyClicks(d.getTextEdit(), QStringLiteral("x"));
        QCOMPARE(documentFont(d.getTextEdit()->document()).pointSize(), 13);

        // Invoking the combo's textActivated emits it as a user pick would. "24" changes the size
        // once; "0" is ignored and emits nothing.
        QMetaObject::invokeMethod(sizes, "textActivated", Q_ARG(QString, QStringLiteral("24")));
        QCOMPARE(size.count(), 1);
        QCOMPARE(size.first().first().toInt(), 24);
        QCOMPARE(documentFont(d.getTextEdit()->document()).pointSize(), 24);
        QMetaObject::invokeMethod(sizes, "textActivated", Q_ARG(QString, QStringLiteral("0")));
        QCOMPARE(size.count(), 1);

        // Each click toggles bold and reports the new state: true, then false.
        QTest::mouseClick(button(d, "pushButtonTextBold"), Qt::LeftButton);
        QTest::mouseClick(button(d, "pushButtonTextBold"), Qt::LeftButton);
        QCOMPARE(bold.count(), 2);
        QCOMPARE(bold.at(0).first().toBool(), true);
        QCOMPARE(bold.at(1).first().toBool(), false);
        // Italic has no spy; it is checked on the document's last character instead.
        QTest::mouseClick(button(d, "pushButtonTextItalic"), Qt::LeftButton);
        QVERIFY(documentFont(d.getTextEdit()->document()).italic());
    }

private:
    std::unique_ptr<TestEnv> env;
};

// A Q_OBJECT class defined in a .cpp needs its moc output included here.
QTEST_MAIN(TestSketchText)
#include "tst_sketchtext.moc"
