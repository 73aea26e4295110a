/*
 * Drives the completing line and text edits with real key and mouse events and checks when the
 * completion popup opens and closes, what text ends up in the edit, what gets learned, and when
 * the completer button shows. Each test builds its widget, gives it focus with focus(), then types
 * with key(). Completer lists live in QSettings under the group named after the language setting
 * that initTestCase writes once. init removes that group and clears doc_modified, so every test
 * starts from the factory lists and proves its own modification.
 */
#include "document/completerstore.h"
#include "document/documenthost.h"
#include "testenv.h"
#include "text/kqrcompleter.h"
#include "text/kqrcompleterlineedit.h"
#include "text/kqrcompletertextedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace
{
// Sends a key where the application would: to the open popup, else to the widget.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    // An open popup is where real key presses land, so a key sent to the edit instead would skip
    // the popup's own handling of Return, letters and modifiers.
    QWidget *target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : w;
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    // sendEvent delivers synchronously, so the caller can check the popup state as soon as key()
    // returns.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(target, &release);
}

void focus(QWidget *w)
{
    // A hidden widget cannot take focus, so it is shown before the window is activated.
    w->show();
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    // QVERIFY in a void helper only returns from the helper; the calling test goes on even if the
    // window never became active.
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
}

bool popupShown(QCompleter *c)
{
    // A null completer counts as no popup, so rows built without a completer can still expect
    // false.
    return c && c->popup()->isVisible();
}
} // namespace

class tst_CompletingEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyRules_data();
    void keyRules();
    void returnInsertsFullText();
    void textEditReplacesOnlyCurrentParagraph();
    void textEditLearnsOnFocusLoss();
    void switchedOffListLosesButtonAndPopup();
    void noDataNoCompleter();
    void textEditButtonAvoidsTheCursor();

private:
    std::unique_ptr<TestEnv> m_env;
};

void tst_CompletingEdits::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // Written once for the whole run; every settings key in these tests uses the matching
    // "completer_42" group.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
}

void tst_CompletingEdits::init()
{
    // Cleared so that a later QVERIFY(doc_modified) can only pass because of that test's own
    // insertion.
    doc_modified = false;
    // Fresh factory lists: text edits learn their whole text on focus loss.
    QSettings().remove(QStringLiteral("completer_42"));
}

void tst_CompletingEdits::cleanup()
{
    // A popup left open would receive the next test's keys through key().
    if (QWidget *p = QApplication::activePopupWidget())
        p->hide();
}

// Each step: a key with its modifiers and text, then whether the popup is up. A lone
// modifier key is sent the way platforms do: without its own modifier flag.
struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    bool popup;
};
Q_DECLARE_METATYPE(QList<Step>)

void tst_CompletingEdits::keyRules_data()
{
    QTest::addColumn<bool>("textEdit");
    QTest::addColumn<bool>("withCompleter");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("finalText");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Shift+W typing "W" is the common first step; the popup is expected up after it.
    const Step W{Qt::Key_W, Qt::ShiftModifier, "W", true};
    for (const bool te : {false, true}) {
        const QByteArray kind = te ? "text edit: " : "line edit: ";
        QTest::newRow(kind + "W opens, hyphen closes")
            << te << true << QList<Step>{W, {Qt::Key_Minus, none, "-", false}} << "W-";
        QTest::newRow(kind + "Alt+char closes")
            << te << true << QList<Step>{W, {Qt::Key_O, Qt::AltModifier, "o", false}} << "Wo";
        // After "W" a lone Shift leaves the line edit's popup open (!te is true) but is expected
        // to close the text edit's.
        QTest::newRow(kind + "Shift alone")
            << te << true << QList<Step>{W, {Qt::Key_Shift, none, "", !te}} << "W";
        // On empty text Ctrl+E is expected to open the whole list; keyRules then checks for five
        // rows.
        QTest::newRow(kind + "Ctrl+E on empty opens all")
            << te << true << QList<Step>{{Qt::Key_E, Qt::ControlModifier, "\x05", true}} << "";
        QTest::newRow(kind + "Ctrl+E without completer")
            << te << false << QList<Step>{{Qt::Key_E, Qt::ControlModifier, "\x05", false}} << "";
        // The popup stays up while "windstil" is still a prefix; the last "l" makes the text equal
        // an entry exactly, and the popup is expected to close.
        QTest::newRow(kind + "full match closes")
            << te << true << QList<Step>{{Qt::Key_W, none, "w", true}, {Qt::Key_I, none, "i", true},
                                         {Qt::Key_N, none, "n", true}, {Qt::Key_D, none, "d", true},
                                         {Qt::Key_S, none, "s", true}, {Qt::Key_T, none, "t", true},
                                         {Qt::Key_I, none, "i", true}, {Qt::Key_L, none, "l", true},
                                         {Qt::Key_L, none, "l", false}}
            << "windstill";
    }
}

void tst_CompletingEdits::keyRules()
{
    QFETCH(bool, textEdit);
    QFETCH(bool, withCompleter);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, finalText);

    // The completer is either a child of the text edit or created by the line edit, so destroying
    // the edit also ends it.
    std::unique_ptr<QWidget> edit;
    QCompleter *completer = nullptr;
    const QString clouds = QStringLiteral("Witterung Bewölkung");
    const QString wind = QStringLiteral("Witterung Wind");
    if (textEdit) {
        auto *te = new KQRCompleterTextEdit;
        edit.reset(te);
        if (withCompleter) {
            // Both weather words share the popup for "W": merge by using one list.
            te->setCompleter(new KQRCompleter(0, clouds, -1, QString(), -1, te));
            completer = te->completer();
        }
    } else {
        auto *le = new KQRCompleterLineEdit;
        edit.reset(le);
        if (withCompleter) {
            le->setCompleterData(0, clouds, -1, QString(), -1);
            le->createCompleter();
            // ownCompleter() is null until createCompleter() has built one; noDataNoCompleter
            // shows it stays null without data.
            completer = le->ownCompleter();
        }
    }
    // Only the full-match row needs its target word. The static_cast relies on both edits handing
    // out a KQRCompleter.
    if (completer && finalText == QLatin1String("windstill")) {
        auto *c = static_cast<KQRCompleter *>(completer);
        c->appendEntry(QStringLiteral("windstill"));
    }
    focus(edit.get());
    for (const Step &s : steps) {
        key(edit.get(), s.key, s.mods, s.text);
        QCOMPARE(popupShown(completer), s.popup);
        // The offered rows are checked only right after the "W" step.
        if (s.popup && s.text == QLatin1String("W")) {
            // Matching ignores case: the lower-case entries are offered for "W".
            QStringList offered;
            for (int r = 0; r < completer->completionModel()->rowCount(); ++r)
                offered << completer->completionModel()->index(r, 0).data().toString();
            QVERIFY(offered.contains(QStringLiteral("wolkenlos")));
            QVERIFY(offered.contains(QStringLiteral("wolkig")));
        }
        // Five rows: the factory clouds list seeded in tst_FactoryLists holds exactly five values.
        if (s.popup && s.key == Qt::Key_E)
            QCOMPARE(completer->completionModel()->rowCount(), 5);
    }
    // The text is read through the widget's own base class.
    const QString text = textEdit ? static_cast<QTextEdit *>(edit.get())->toPlainText()
                                  : static_cast<QLineEdit *>(edit.get())->text();
    QCOMPARE(text, finalText);
}

void tst_CompletingEdits::returnInsertsFullText()
{
    KQRCompleterLineEdit edit;
    edit.setCompleterData(2, QStringLiteral("Mängel"), 5, QStringLiteral("Beschreibung"), 3);
    edit.createCompleter();
    // An entry with a line break: the popup is expected to show it as "Riss im Putz | beim
    // Fenster", while Return inserts the stored text with its newline.
    edit.ownCompleter()->appendEntry(QStringLiteral("Riss im Putz\nbeim Fenster"));
    focus(&edit);
    key(&edit, Qt::Key_R, Qt::ShiftModifier, QStringLiteral("R"));
    QVERIFY(popupShown(edit.ownCompleter()));
    QCOMPARE(edit.ownCompleter()->popup()->currentIndex().data().toString(),
             QStringLiteral("Riss im Putz | beim Fenster"));
    // Return accepts the current popup row, closes the popup and marks the document modified.
    key(&edit, Qt::Key_Return);
    QVERIFY(!popupShown(edit.ownCompleter()));
    QCOMPARE(edit.text(), QStringLiteral("Riss im Putz\nbeim Fenster"));
    QVERIFY(doc_modified);

    // The button opens the popup for the whole text.
    edit.clear();
    // Hidden explicitly so the following popupShown() can only pass through the button click.
    edit.ownCompleter()->popup()->hide();
    QTest::mouseClick(edit.completerButton(), Qt::LeftButton);
    QVERIFY(popupShown(edit.ownCompleter()));
    // With empty text the button lists all entries, so at least the appended one is there.
    QVERIFY(edit.ownCompleter()->completionModel()->rowCount() >= 1);
}

void tst_CompletingEdits::textEditReplacesOnlyCurrentParagraph()
{
    KQRCompleterTextEdit edit;
    edit.setCompleter(
        new KQRCompleter(3, QStringLiteral("Baumaßnahmen"), -1, QStringLiteral("Beschreibung"), -1, &edit));
    // Two paragraphs, with the cursor put at the end of the second one, "Aus".
    edit.setPlainText(QStringLiteral("Erster Absatz\nAus"));
    QTextCursor tc = edit.textCursor();
    tc.movePosition(QTextCursor::End);
    edit.setTextCursor(tc);
    // Only the current paragraph's "Aus" is replaced; "Erster Absatz" and the line break stay as
    // they were.
    edit.insertCompletion(QStringLiteral("Ausschal-Arbeiten..."));
    QCOMPARE(edit.toPlainText(), QStringLiteral("Erster Absatz\nAusschal-Arbeiten..."));
    QVERIFY(doc_modified);
}

void tst_CompletingEdits::textEditLearnsOnFocusLoss()
{
    QWidget window;
    auto *edit = new KQRCompleterTextEdit(&window);
    auto *other = new QLineEdit(&window);
    edit->setCompleter(new KQRCompleter(3, QStringLiteral("Notizen"), -1, QString(), -1, edit));
    window.show();
    focus(edit);
    // Leading and trailing blanks are expected to be trimmed from the learned entry, while the
    // inner newline is kept.
    edit->setPlainText(QStringLiteral("  Gerüst\nabgebaut  "));
    // Moving focus to another widget in the same window is what makes the text edit learn its
    // text.
    other->setFocus();
    QCOMPARE(edit->completer()->entryList(), QStringList({"Gerüst\nabgebaut"}));
}

void tst_CompletingEdits::switchedOffListLosesButtonAndPopup()
{
    // The "enabled" flag of this list's settings group; false switches the list off.
    const QString group = QStringLiteral("completer_42/Baustoffe/Einheit/enabled");
    KQRCompleterLineEdit edit;
    edit.setCompleterData(5, QStringLiteral("Baustoffe"), -1, QStringLiteral("Einheit"), -1);
    edit.createCompleter();
    focus(&edit);
    QVERIFY(edit.ownCompleter());
    QVERIFY(edit.completerButton()->isVisible());

    QSettings().setValue(group, false);
    // The changed flag takes effect only once createCompleter() runs again, which drops the
    // completer and hides the button.
    edit.createCompleter();
    QVERIFY(!edit.ownCompleter());
    QVERIFY(!edit.completerButton()->isVisible());
    key(&edit, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    QVERIFY(!QApplication::activePopupWidget());
    // Nor does it learn.
    QCOMPARE(QSettings().value(QStringLiteral("completer_42/Baustoffe/Einheit/values/size")).toInt(), 5);

    QSettings().setValue(group, true);
    // Setting the flag back and rebuilding brings both the completer and the button back.
    edit.createCompleter();
    QVERIFY(edit.ownCompleter());
    QVERIFY(edit.completerButton()->isVisible());
}

void tst_CompletingEdits::noDataNoCompleter()
{
    KQRCompleterLineEdit edit;
    // Without setCompleterData() no completer is created, and the button stays hidden even after
    // the widget is shown.
    edit.createCompleter();
    QVERIFY(!edit.ownCompleter());
    focus(&edit);
    QVERIFY(!edit.completerButton()->isVisible());
}

void tst_CompletingEdits::textEditButtonAvoidsTheCursor()
{
    KQRCompleterTextEdit edit;
    edit.setCompleter(new KQRCompleter(3, QStringLiteral("Notizen"), -1, QString(), -1, &edit));
    edit.resize(200, 100);
    focus(&edit);
    QToolButton *button = edit.completerButton();
    // A long first line puts the cursor under the button at the right edge.
    edit.setLineWrapMode(QTextEdit::NoWrap);
    edit.setPlainText(QString(200, QLatin1Char('x')));
    QTextCursor tc = edit.textCursor();
    tc.setPosition(0);
    edit.setTextCursor(tc);
    QVERIFY(button->isVisible());
    // Positions 1 to 200 are scanned until the button first hides; the loop stops at that
    // position.
    int hidingPosition = -1;
    for (int p = 1; p <= 200 && hidingPosition < 0; ++p) {
        tc.setPosition(p);
        edit.setTextCursor(tc);
        // Horizontal scrolling moves the cursor rectangle, which the button's visibility depends
        // on.
        edit.ensureCursorVisible();
        if (!button->isVisible())
            hidingPosition = p;
    }
    // At least one position must have hidden the button, and going back to position 0 must show it
    // again.
    QVERIFY(hidingPosition > 0);
    tc.setPosition(0);
    edit.setTextCursor(tc);
    QVERIFY(button->isVisible());
}

QTEST_MAIN(tst_CompletingEdits)
#include "tst_completingedits.moc"
