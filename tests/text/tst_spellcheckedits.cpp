/*
 * Tests the spell-checking text edits against a small Hunspell dictionary that is written fresh
 * for each test: the tokenizer, which words get spell-check underlines, the context menu for a
 * word under the mouse, the word-by-word check run with its closing message, and the check
 * dialog's buttons and saved position. The edits consult the global spellChecker pointer; init
 * points it at a new KQRSpellChecker with an emptied user dictionary, and tests that set it to
 * null or to another checker rely on the next init to restore it. checkRun swaps the dialog for
 * ScriptedAsker through KQRSpellCheckerDialog::setFactory, and ScriptedPrompter records the final
 * message instead of showing it.
 */
#include "platform/scriptedprompter.h"
#include "spellfixture.h"
#include "testenv.h"
#include "text/kqrcompleter.h"
#include "text/kqrspellchecker.h"
#include "text/kqrspellcheckercompletertextedit.h"
#include "text/kqrspellcheckerdialog.h"
#include "text/kqrspellcheckerhighlighter.h"
#include "text/kqrspellcheckertextedit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QQueue>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <memory>

namespace
{
// Answers the word-by-word check from a script and does what the dialog does itself.
class ScriptedAsker : public SpellCheckWordAsker
{
public:
    struct Answer {
        SpellCheckAction action;
        QString replacement;
    };
    QQueue<Answer> answers;
    QStringList *asked = nullptr; // outlives the run, unlike the asker
    QString current;

    // asked must be set before the first call; the factory in checkRun points it at a list that
    // outlives the asker.
    SpellCheckAction checkWord(const QString &word) override
    {
        *asked << word;
        // When the script runs out, each further word is answered with IgnoreOnce, so longer texts
        // still finish.
        const Answer a = answers.isEmpty() ? Answer{IgnoreOnce, QString()} : answers.dequeue();
        // Kept for the replacement() call that follows each answer.
        current = a.replacement;
        // Like the dialog, IgnoreAll and Add2Dictionary reach the checker before the answer
        // returns, so later copies of the word are no longer asked about.
        if (a.action == IgnoreAll)
            spellChecker->ignoreWord(word);
        if (a.action == Add2Dictionary)
            spellChecker->add2UserDictionary(word);
        return a.action;
    }
    QString replacement() const override { return current; }
};

// Underlined ranges of a one-paragraph edit as "start+length".
QStringList underlined(QTextEdit &edit)
{
    QStringList result;
    // Only the first paragraph is read, so marks in later paragraphs never show up in the result.
    const QTextBlock block = edit.document()->firstBlock();
    // The highlighter's formats are filtered by underline style, so other formatting is not
    // counted; start is an offset within the block.
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            result << QStringLiteral("%1+%2").arg(r.start).arg(r.length);
    return result;
}

QPoint pointAt(QTextEdit &edit, int position)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(position);
    // One pixel right of the cursor rectangle's centre lands on the character after position
    // rather than on the boundary before it.
    return edit.cursorRect(c).center() + QPoint(1, 0);
}

QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}
} // namespace

Q_DECLARE_METATYPE(QList<ScriptedAsker::Answer>)

class tst_SpellCheckEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tokens();
    void underlines_data();
    void underlines();
    void switchedOffUnderlinesNothing();
    void mouseEntryCatchesUpWithOtherEdits();
    void mouseEntryCatchesUpWithSharpS();

    void menuForUnknownWord();
    void menuWithoutSuggestionsOrChecker();
    void addToDictionaryFromMenu();

    void checkRun_data();
    void checkRun();

    void dialogButtons();
    void dialogPosition();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<KQRSpellChecker> m_checker;
    QString m_userDictionary;
};

void tst_SpellCheckEdits::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QSettings().setValue(QStringLiteral("language"), 42);
}

void tst_SpellCheckEdits::init()
{
    // The word count header "8" matches the eight words; "Hauses" is in the dictionary so that it
    // can appear as a suggestion for "Hauss".
    const QString base = writeDictionary(m_env->file("dict"), "kqr_T", "SET UTF-8\nTRY sea\n",
                                         "8\nHaus\nBeton\nist\nda\nund\nWort\nKüche\nHauses\n");
    m_userDictionary = m_env->file("user/kqr_userDict_T.txt");
    // Removed so that dictionary additions can be checked against the file's exact contents.
    QFile::remove(m_userDictionary);
    // Cleared before the old checker is destroyed by the reset below, so the global never points
    // at a deleted checker.
    spellChecker = nullptr;
    m_checker = std::make_unique<KQRSpellChecker>(m_userDictionary);
    QVERIFY(m_checker->initHunspell(base));
    spellChecker = m_checker.get();
    // An empty factory restores the real dialog after checkRun installed its scripted one.
    KQRSpellCheckerDialog::setFactory({});
}

void tst_SpellCheckEdits::cleanupTestCase()
{
    // m_checker is destroyed with the test object, so the global must not point at it any longer.
    spellChecker = nullptr;
}

void tst_SpellCheckEdits::tokens()
{
    // Tokens split only at blanks: "Küche,3,5" stays one token, and a backslash starts a new one,
    // so "\\Befehl\\x" gives "\\Befehl" and "\\x".
    QCOMPARE(KQRSpellCheckerHighlighter::tokens(QStringLiteral("  Größe  der Küche,3,5 \\Befehl\\x ^a")),
             QStringList({"Größe", "der", "Küche,3,5", "\\Befehl", "\\x", "^a"}));
}

void tst_SpellCheckEdits::underlines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marks");
    // Marks are "start+length" within the paragraph. For example "Hauss und Hauss da Hauss" marks
    // the three unknown words at offsets 0, 10 and 19, five characters each.
    QTest::newRow("known words") << "Haus und Beton" << QStringList();
    QTest::newRow("single letter") << "x Haus" << QStringList();
    QTest::newRow("after backslash") << "\\Befehl Haus" << QStringList();
    QTest::newRow("comma then blank") << "Hauss, da" << QStringList();
    // Without a blank after the comma, the whole "Hauss,da" is one token and is marked as eight
    // characters.
    QTest::newRow("comma then letter") << "Hauss,da" << QStringList({"0+8"});
    QTest::newRow("decimal number") << "3,5 Haus" << QStringList();
    QTest::newRow("three times") << "Hauss und Hauss da Hauss" << QStringList({"0+5", "10+5", "19+5"});
    QTest::newRow("umlaut inside") << "Küchee da" << QStringList({"0+6"});
    QTest::newRow("blank runs") << "Haus    Hauss" << QStringList({"8+5"});
    QTest::newRow("part of a longer word") << "Hauss Haussegen" << QStringList({"0+5", "6+9"});
}

void tst_SpellCheckEdits::underlines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, marks);
    // Both edit classes must underline exactly the same ranges.
    KQRSpellCheckerTextEdit edit;
    edit.setPlainText(text);
    QCOMPARE(underlined(edit), marks);
    KQRSpellCheckerCompleterTextEdit completing;
    completing.setPlainText(text);
    QCOMPARE(underlined(completing), marks);
}

void tst_SpellCheckEdits::switchedOffUnderlinesNothing()
{
    KQRSpellCheckerTextEdit edit;
    edit.setPlainText(QStringLiteral("Hauss"));
    QCOMPARE(underlined(edit).size(), 1);
    // A switched-off checker and a null checker both leave the text without marks after a
    // rehighlight.
    spellChecker->setActive(false);
    edit.slot_rehighlight();
    QCOMPARE(underlined(edit), QStringList());
    spellChecker->setActive(true);
    spellChecker = nullptr;
    edit.slot_rehighlight();
    QCOMPARE(underlined(edit), QStringList());
}

void tst_SpellCheckEdits::mouseEntryCatchesUpWithOtherEdits()
{
    KQRSpellCheckerTextEdit a, b;
    a.setPlainText(QStringLiteral("Hauss"));
    b.setPlainText(QStringLiteral("Hauss"));
    // Ignoring a word does not repaint b at once; its old mark stays until the mouse enters the
    // widget.
    spellChecker->ignoreWord(QStringLiteral("Hauss"));
    QCOMPARE(underlined(b).size(), 1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&b, &enter);
    QCOMPARE(underlined(b), QStringList());
    // The switch flipped elsewhere: marks go and come back on entry.
    b.setPlainText(QStringLiteral("Hauss Betonn\nHaus"));
    // Only "Betonn" at offset 6 is marked; "Hauss" is ignored and the second paragraph is not read
    // by underlined().
    QCOMPARE(underlined(b), QStringList({"6+6"}));
    spellChecker->setActive(false);
    QApplication::sendEvent(&b, &enter);
    QCOMPARE(underlined(b), QStringList());
    spellChecker->setActive(true);
    QApplication::sendEvent(&b, &enter);
    QCOMPARE(underlined(b), QStringList({"6+6"}));
}

void tst_SpellCheckEdits::mouseEntryCatchesUpWithSharpS()
{
    // German dictionaries accept a word with ß written in capitals with SS.
    const QString base = writeDictionary(m_env->file("sharps"), "kqr_S", "SET UTF-8\nCHECKSHARPS\n",
                                         "1\nHaus\n");
    // A checker without a user dictionary, swapped in for this test only.
    KQRSpellChecker checker{QString()};
    QVERIFY(checker.initHunspell(base));
    spellChecker = &checker;
    // The guard restores the shared checker even when a QCOMPARE returns early.
    const auto restore = qScopeGuard([this] { spellChecker = m_checker.get(); });
    KQRSpellCheckerTextEdit edit;
    edit.setPlainText(QStringLiteral("STRASSENBAU Haus"));
    QCOMPARE(underlined(edit), QStringList({"0+11"}));
    // Ignoring the spelling with ß is expected to make the capitalised spelling with SS pass too.
    checker.ignoreWord(QStringLiteral("Straßenbau"));
    QVERIFY(checker.spell(QStringLiteral("STRASSENBAU")));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&edit, &enter);
    QCOMPARE(underlined(edit), QStringList());
}

void tst_SpellCheckEdits::menuForUnknownWord()
{
    KQRSpellCheckerTextEdit edit;
    edit.resize(400, 200);
    edit.show();
    // "Hauss" spans offsets 4 to 9. The cursor sits elsewhere, at 15, so the menu must go by the
    // mouse point at offset 6 and not by the cursor.
    edit.setPlainText(QStringLiteral("Das Hauss ist da"));
    QTextCursor c = edit.textCursor();
    c.setPosition(15);
    edit.setTextCursor(c);
    std::unique_ptr<QMenu> menu(edit.createSpellCheckMenu(pointAt(edit, 6)));
    const QStringList texts = actionTexts(menu.get());
    QVERIFY2(texts.contains(QStringLiteral("Haus")), qPrintable(texts.join('|')));
    // Suggestions come first, the first one in bold, and the menu ends with a separator and the
    // dictionary entry.
    QCOMPARE(texts.mid(texts.size() - 2), QStringList({"-", "Zum Wörterbuch hinzufügen"}));
    QVERIFY(menu->actions().first()->font().bold());
    QVERIFY(!texts.contains(QStringLiteral("Rechtschreibung prüfen")));

    // Choosing a suggestion replaces the word and keeps the cursor on its text.
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("Hauses"))
            a->trigger();
    QCOMPARE(edit.toPlainText(), QStringLiteral("Das Hauses ist da"));
    // "Hauses" is one letter longer than "Hauss" and lies before the cursor, so the cursor moves
    // from 15 to 16.
    QCOMPARE(edit.textCursor().position(), 16);

    // A selection or a switched-off checker: the standard menu with the check.
    edit.selectAll();
    menu.reset(edit.createSpellCheckMenu(pointAt(edit, 6)));
    QCOMPARE(actionTexts(menu.get()).last(), QStringLiteral("Rechtschreibung prüfen"));
    c.clearSelection();
    edit.setTextCursor(c);
    edit.setPlainText(QStringLiteral("Das Hauss"));
    // Switched off, the menu offers the check but not the dictionary entry.
    spellChecker->setActive(false);
    menu.reset(edit.createSpellCheckMenu(pointAt(edit, 6)));
    QCOMPARE(actionTexts(menu.get()).last(), QStringLiteral("Rechtschreibung prüfen"));
    QVERIFY(!actionTexts(menu.get()).contains(QStringLiteral("Zum Wörterbuch hinzufügen")));
}

void tst_SpellCheckEdits::menuWithoutSuggestionsOrChecker()
{
    KQRSpellCheckerCompleterTextEdit edit;
    edit.resize(400, 200);
    edit.show();
    edit.setPlainText(QStringLiteral("Qqqqzz"));
    std::unique_ptr<QMenu> menu(edit.createSpellCheckMenu(pointAt(edit, 2)));
    // An unknown word without suggestions gives only the dictionary entry, with no separator.
    QCOMPARE(actionTexts(menu.get()), QStringList({"Zum Wörterbuch hinzufügen"}));

    // Without a checker neither edit offers the check.
    spellChecker = nullptr;
    menu.reset(edit.createSpellCheckMenu(pointAt(edit, 2)));
    QVERIFY(!actionTexts(menu.get()).contains(QStringLiteral("Rechtschreibung prüfen")));
    KQRSpellCheckerTextEdit plain;
    plain.resize(400, 200);
    plain.show();
    plain.setPlainText(QStringLiteral("Qqqqzz"));
    menu.reset(plain.createSpellCheckMenu(pointAt(plain, 2)));
    QVERIFY(!actionTexts(menu.get()).isEmpty());
    QVERIFY(!actionTexts(menu.get()).contains(QStringLiteral("Rechtschreibung prüfen")));
    menu.reset(); // a child of the edit
    ScriptedPrompter prompter;
    // With no checker the check run shows no message at all.
    plain.slot_checkSpelling();
    QCOMPARE(prompter.log().size(), 0);
}

void tst_SpellCheckEdits::addToDictionaryFromMenu()
{
    KQRSpellCheckerCompleterTextEdit edit;
    edit.resize(400, 200);
    edit.show();
    edit.setPlainText(QStringLiteral("Haus Gerüstbau"));
    // "Gerüstbau" starts at offset 5 and is nine characters long.
    QCOMPARE(underlined(edit), QStringList({"5+9"}));
    std::unique_ptr<QMenu> menu(edit.createSpellCheckMenu(pointAt(edit, 6)));
    menu->findChild<QAction *>(QStringLiteral("actionAdd2Dictionary"))->trigger();
    QCOMPARE(underlined(edit), QStringList({}));
    QFile f(m_userDictionary);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The user dictionary holds the word followed by a newline, in UTF-8.
    QCOMPARE(f.readAll(), QStringLiteral("Gerüstbau\n").toUtf8());

    // Known after a restart.
    KQRSpellChecker again(m_userDictionary);
    // Built from the same dictionary base, the new checker must also read the user dictionary; the
    // result of initHunspell is not checked here.
    again.initHunspell(m_env->file("dict/kqr_T"));
    QVERIFY(again.spell(QStringLiteral("Gerüstbau")));
}

void tst_SpellCheckEdits::checkRun_data()
{
    using A = ScriptedAsker::Answer;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<A>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    const QString done = QStringLiteral("Die Rechtschreibprüfung ist beendet.");
    const QString none = QStringLiteral("Die Rechtschreibprüfung konnte keinen Fehler finden.");
    // Texts with nothing to ask end with the "no error" message, while every run that asked
    // something, a cancelled one included, ends with the "done" message.
    QTest::newRow("empty") << "" << QList<A>{} << QStringList() << "" << none;
    QTest::newRow("all known") << "Haus und Beton." << QList<A>{} << QStringList() << "Haus und Beton."
                               << none;
    // An empty replacement deletes the word but keeps the blank after it.
    QTest::newRow("replace with empty deletes")
        << "Hauss ist da" << QList<A>{{SpellCheckWordAsker::ReplaceOnce, ""}} << QStringList({"Hauss"})
        << " ist da" << done;
    QTest::newRow("replace once") << "Hauss und Hauss"
                                  << QList<A>{{SpellCheckWordAsker::ReplaceOnce, "Haus"},
                                              {SpellCheckWordAsker::IgnoreOnce, ""}}
                                  << QStringList({"Hauss", "Hauss"}) << "Haus und Hauss" << done;
    QTest::newRow("ignore all skips later ones")
        << "Hauss da Hauss, Hauss" << QList<A>{{SpellCheckWordAsker::IgnoreAll, ""}} << QStringList({"Hauss"})
        << "Hauss da Hauss, Hauss" << done;
    QTest::newRow("add skips later ones")
        << "Betong und Betong" << QList<A>{{SpellCheckWordAsker::Add2Dictionary, ""}}
        << QStringList({"Betong"}) << "Betong und Betong" << done;
    // ReplaceAll also catches "hauss", so the only other question is about "Beto".
    QTest::newRow("replace all, any case")
        << "Hauss und hauss da Hauss Beto"
        << QList<A>{{SpellCheckWordAsker::ReplaceAll, "Haus"}, {SpellCheckWordAsker::IgnoreOnce, ""}}
        << QStringList({"Hauss", "Beto"}) << "Haus und Haus da Haus Beto" << done;
    // Each replacement adds three characters, and the second "Hau" is still found at its shifted
    // place.
    QTest::newRow("replace all, longer replacement")
        << "Hau Beto Hau"
        << QList<A>{{SpellCheckWordAsker::ReplaceAll, "Hauses"}, {SpellCheckWordAsker::IgnoreOnce, ""}}
        << QStringList({"Hau", "Beto"}) << "Hauses Beto Hauses" << done;
    // The leading digit is not part of the word asked about, and the text stays unchanged.
    QTest::newRow("digits dropped") << "2te Haus" << QList<A>{} << QStringList({"te"}) << "2te Haus" << done;
    QTest::newRow("cancel stops") << "Hauss Beto" << QList<A>{{SpellCheckWordAsker::Cancel, ""}}
                                  << QStringList({"Hauss"}) << "Hauss Beto" << done;
    QTest::newRow("umlauts whole") << "Küchee da" << QList<A>{} << QStringList({"Küchee"}) << "Küchee da"
                                   << done;
}

void tst_SpellCheckEdits::checkRun()
{
    QFETCH(QString, text);
    QFETCH(QList<ScriptedAsker::Answer>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, result);
    QFETCH(QString, message);

    QStringList askedWords;
    int runs = 0;
    // The factory is called once per run, and runs counts those calls.
    KQRSpellCheckerDialog::setFactory([&](KQRSpellChecker *, QWidget *) {
        auto a = std::make_unique<ScriptedAsker>();
        for (const auto &x : answers)
            a->answers.enqueue(x);
        a->asked = &askedWords;
        ++runs;
        return a;
    });
    ScriptedPrompter prompter;
    KQRSpellCheckerCompleterTextEdit edit;
    edit.setPlainText(text);
    QTextCursor c = edit.textCursor();
    // The cursor starts at 2, or at the end of a shorter text, and must be back at 2, or at the
    // end of a shorter result, after the run; for "Hauss ist da" the result " ist da" still has
    // the cursor at 2.
    c.setPosition(qMin(2, text.size()));
    edit.setTextCursor(c);
    edit.slot_checkSpelling();
    QCOMPARE(runs, 1); // one dialog serves the whole run
    QCOMPARE(askedWords, asked);
    QCOMPARE(edit.toPlainText(), result);
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().title, QStringLiteral("Rechtschreibprüfung"));
    QCOMPARE(prompter.log().first().text, message);
    QCOMPARE(edit.textCursor().position(), qMin(2, result.size()));
    // No highlight of the current word may remain after the run.
    QVERIFY(edit.extraSelections().isEmpty());
}

void tst_SpellCheckEdits::dialogButtons()
{
    KQRSpellCheckerDialog dialog(spellChecker);
    // checkWord runs a modal loop, so the click is queued on a zero timer and fires inside that
    // loop; the name is captured by value because the lambda outlives the call to click.
    auto click = [&](const char *name) {
        QTimer::singleShot(0, [&dialog, name] {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        });
    };
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *replaceWith = dialog.findChild<QLineEdit *>(QStringLiteral("ledtReplaceWith"));

    // No suggestions: empty list and field; "Ändern" replaces with nothing.
    click("btnReplaceOnce");
    // "Qqqqzz" has no suggestions, so the list and the field stay empty.
    QCOMPARE(dialog.checkWord(QStringLiteral("Qqqqzz")), SpellCheckWordAsker::ReplaceOnce);
    QCOMPARE(list->count(), 0);
    QCOMPARE(dialog.replacement(), QString());

    // The first suggestion is offered; typing wins.
    QTimer::singleShot(0, [&] {
        // Checked inside the modal loop: the field starts with the first suggestion, and the text
        // typed over it becomes the replacement.
        QCOMPARE(replaceWith->text(), list->item(0)->text());
        replaceWith->setText(QStringLiteral("Häuschen"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnReplaceAll")), Qt::LeftButton);
    });
    QCOMPARE(dialog.checkWord(QStringLiteral("Hauss")), SpellCheckWordAsker::ReplaceAll);
    QCOMPARE(dialog.replacement(), QStringLiteral("Häuschen"));

    // Escape ends the dialog the same way the Cancel button does.
    QTimer::singleShot(0, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.checkWord(QStringLiteral("Hauss")), SpellCheckWordAsker::Cancel);
    click("btnCancel");
    QCOMPARE(dialog.checkWord(QStringLiteral("Hauss")), SpellCheckWordAsker::Cancel);
    click("btnIgnoreOnce");
    QCOMPARE(dialog.checkWord(QStringLiteral("Hauss")), SpellCheckWordAsker::IgnoreOnce);
    // IgnoreOnce leaves the checker unchanged.
    QVERIFY(!spellChecker->spell(QStringLiteral("Hauss")));

    // These two reach the checker before the dialog closes.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnIgnoreAll")), Qt::LeftButton);
        QVERIFY(spellChecker->spell(QStringLiteral("Hauss")));
    });
    QCOMPARE(dialog.checkWord(QStringLiteral("Hauss")), SpellCheckWordAsker::IgnoreAll);
    click("btnAdd2Dictionary");
    QCOMPARE(dialog.checkWord(QStringLiteral("Polier")), SpellCheckWordAsker::Add2Dictionary);
    QVERIFY(spellChecker->spell(QStringLiteral("Polier")));
    QFile f(m_userDictionary);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds only the new word, because init removed it beforehand.
    QCOMPARE(f.readAll(), QByteArray("Polier\n"));
}

void tst_SpellCheckEdits::dialogPosition()
{
    QSettings().setValue(QStringLiteral("spellCheckerDialogX"), 200);
    QSettings().setValue(QStringLiteral("spellCheckerDialogY"), 0);
    KQRSpellCheckerDialog dialog(spellChecker);
    QTimer::singleShot(0, [&] {
        // Checked while the dialog is open: it appears at the stored position.
        QCOMPARE(dialog.pos(), QPoint(200, 0));
        dialog.move(300, 120);
        // Ends checkWord's loop the way the button does; the new position is then expected to be
        // stored.
        dialog.ignoreOnce();
    });
    dialog.checkWord(QStringLiteral("Hauss"));
    QCOMPARE(QSettings().value(QStringLiteral("spellCheckerDialogX")).toInt(), 300);
    QCOMPARE(QSettings().value(QStringLiteral("spellCheckerDialogY")).toInt(), 120);
}

QTEST_MAIN(tst_SpellCheckEdits)
#include "tst_spellcheckedits.moc"
