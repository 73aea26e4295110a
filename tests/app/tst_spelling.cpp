/*
 * Exercises spell checking through the startup factory and through the main window's switch and
 * check commands. Each test runs in a TestEnv folder, and a ScriptedPrompter records the prompts
 * the code raises. The shared state is the global spellChecker pointer. installActiveChecker
 * points it at a checker built over the one-word dictionary from writeDictionary, and the test
 * keeps the owning unique_ptr for its own scope. A window sees a checker only if the pointer is
 * set before the window is built or if spellCheckerChanged is called afterwards. cleanup sets the
 * pointer back to null after every test.
 */
#include "app/kqrmainwindow.h"
#include "app/startup.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"
#include "text/kqrspellchecker.h"
#include "text/kqrspellcheckercompletertextedit.h"
#include "text/kqrspellcheckerdialog.h"
#include "text/kqrspellcheckertextedit.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

// Spell checking as the program starts it and the main window's two commands.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void checkerAtStart();
    void switchCommand();
    void switchStartsOffWhenStoredOff();
    void switchReachesEveryField();
    void checkCommandNeedsASpellCheckingField();

private:
    QString writeDictionary();
    // A German checker, switched on, as the program's one checker.
    std::unique_ptr<KQRSpellChecker> installActiveChecker();
    std::unique_ptr<TestEnv> env;
};

void TestSpelling::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // Stores language 42 before any test runs. The startup code prefers a stored choice over the
    // system language, so every checker here is set up for the same dictionary code, DE.
    QSettings().setValue("language", 42);
}

void TestSpelling::cleanup()
{
    // By the time cleanup runs, the checker this points at has already been destroyed with the
    // test's unique_ptr. Without this reset, a window in the next test would reach a freed object.
    spellChecker = nullptr;
    // Clears any dialog factory a test installed, so it does not carry over into the next test.
    KQRSpellCheckerDialog::setFactory({});
}

// Writes a minimal Hunspell pair into the Dictionaries folder. The .aff holds only the encoding
// line. The .dic starts with the entry count 1, followed by the single word Haus, so only Haus is
// known and a word such as Hauss is flagged. The function returns the folder, which the factory
// joins with kqr_DE.
QString TestSpelling::writeDictionary()
{
    QDir().mkpath(env->file("Dictionaries"));
    QFile aff(env->file("Dictionaries/kqr_DE.aff"));
    aff.open(QIODevice::WriteOnly);
    aff.write("SET UTF-8\n");
    aff.close();
    QFile dic(env->file("Dictionaries/kqr_DE.dic"));
    dic.open(QIODevice::WriteOnly);
    dic.write("1\nHaus\n");
    dic.close();
    return env->file("Dictionaries");
}

std::unique_ptr<KQRSpellChecker> TestSpelling::installActiveChecker()
{
    QString problem;
    // Passing true makes the checker start switched on. The problem text is not read, because the
    // dictionary written above is complete.
    auto checker = Startup::createSpellChecker(Startup::languageSetup(42), writeDictionary(), true, &problem);
    // The global gets a raw pointer while the caller keeps ownership, so the returned checker must
    // outlive every window that uses it.
    spellChecker = checker.get();
    return checker;
}

void TestSpelling::checkerAtStart()
{
    // The message starts out non-empty, so the next check proves that the factory clears it rather
    // than merely leaving it untouched.
    QString problem = "x";
    // Finnish: no checker and nothing to warn about.
    QVERIFY(!Startup::createSpellChecker(Startup::languageSetup(36), env->path(), true, &problem));
    QVERIFY(problem.isEmpty());
    // Missing files are named.
    QVERIFY(!Startup::createSpellChecker(Startup::languageSetup(42), env->file("none"), true, &problem));
    // The message names the missing .dic: the given folder, then kqr_ plus the dictionary code DE,
    // then .dic.
    QCOMPARE(problem, QString("Wörterbuch-Datei %1 existiert nicht.").arg(env->file("none/kqr_DE.dic")));

    // With both files present and false as the active flag, the dictionary loads but the checker
    // starts switched off. spell() still answers, so switching only affects marking.
    auto checker =
        Startup::createSpellChecker(Startup::languageSetup(42), writeDictionary(), false, &problem);
    QVERIFY(checker);
    QVERIFY(problem.isEmpty());
    QVERIFY(checker->dictionaryLoaded());
    QVERIFY(!checker->active());
    QVERIFY(checker->spell("Haus"));
    // The user's words live in the per-user data folder.
    QVERIFY(QFile::exists(KQRSpellChecker::userDictionaryPath("DE")));
    QVERIFY(KQRSpellChecker::userDictionaryPath("DE").endsWith("/Dictionaries/kqr_userDict_DE.txt"));
}

void TestSpelling::switchCommand()
{
    // Prompts raised while this object lives are recorded, so the test can count them and read
    // their texts.
    ScriptedPrompter prompter;
    {
        // This window is built while no checker is installed. The switch offers to turn checking
        // on, and triggering it only raises a single critical prompt.
        KQRMainWindow w;
        QCOMPARE(w.ui.actionStartSpellChecking->text(), QString("Rechtschreibprüfung ein"));
        w.ui.actionStartSpellChecking->trigger();
        QCOMPARE(prompter.count(Prompter::Critical), 1);
        QCOMPARE(prompter.log().first().text, QString("Das Modul Rechtschreibprüfung ist nicht geladen!"));
    }
    // From here on the active checker is installed before the window exists, so the command starts
    // out as the off command.
    auto checker = installActiveChecker();
    KQRMainWindow w;
    QVERIFY(w.ui.actionStartSpellChecking->isEnabled());
    QCOMPARE(w.ui.actionStartSpellChecking->text(), QString("Rechtschreibprüfung aus"));
    // Every switch must ask all spell-checking widgets to rehighlight, so one trigger must emit
    // exactly one signal.
    QSignalSpy rehighlight(&w, &KQRMainWindow::rehighlightAllSpellCheckerWidgets);
    w.ui.actionStartSpellChecking->trigger();
    QVERIFY(!checker->active());
    QCOMPARE(w.ui.actionStartSpellChecking->text(), QString("Rechtschreibprüfung ein"));
    // The new state is stored under ActiveSettingsKey, where the startup code reads it on the next
    // run.
    QCOMPARE(QSettings().value(KQRSpellChecker::ActiveSettingsKey).toBool(), false);
    QCOMPARE(rehighlight.count(), 1);
    w.ui.actionStartSpellChecking->trigger();
    QVERIFY(checker->active());
    QCOMPARE(QSettings().value(KQRSpellChecker::ActiveSettingsKey).toBool(), true);
}

void TestSpelling::switchStartsOffWhenStoredOff()
{
    // A loaded checker that the user switched off: the command offers to switch it on, whether
    // the checker exists before the window or arrives after the first paint, as at the start.
    QSettings().setValue(KQRSpellChecker::ActiveSettingsKey, false);
    ScriptedPrompter prompter;
    QString problem;
    // The start hands the stored value to the checker.
    auto checker =
        Startup::createSpellChecker(Startup::languageSetup(42), writeDictionary(), false, &problem);
    QVERIFY(checker && checker->dictionaryLoaded());
    {
        // First case: the checker is set before the window is built.
        spellChecker = checker.get();
        KQRMainWindow w;
        QCOMPARE(w.ui.actionStartSpellChecking->text(), QString("Rechtschreibprüfung ein"));
    }
    // Second case: the window is built with the pointer null, and spellCheckerChanged then picks
    // up the checker. The command must still follow the checker's off state.
    spellChecker = nullptr;
    KQRMainWindow w;
    spellChecker = checker.get();
    w.spellCheckerChanged();
    QCOMPARE(w.ui.actionStartSpellChecking->text(), QString("Rechtschreibprüfung ein"));
    w.ui.actionStartSpellChecking->trigger();
    QVERIFY(checker->active());
    QCOMPARE(w.ui.actionStartSpellChecking->text(), QString("Rechtschreibprüfung aus"));
    QCOMPARE(QSettings().value(KQRSpellChecker::ActiveSettingsKey).toBool(), true);
    // Neither case may raise any prompt; if one does, the dump lists it.
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
}

void TestSpelling::switchReachesEveryField()
{
    auto checker = installActiveChecker();
    ScriptedPrompter prompter;
    KQRMainWindow w;
    QVERIFY(w.projectDataDialog()); // built on first use; its description checks spelling too
    QList<QTextEdit *> fields;
    // Only the two spell-checking edit classes are collected; plain QTextEdits are left out.
    for (QTextEdit *e : w.findChildren<QTextEdit *>())
        if (qobject_cast<KQRSpellCheckerTextEdit *>(e) || qobject_cast<KQRSpellCheckerCompleterTextEdit *>(e))
            fields << e;
    QVERIFY(fields.size() >= 6); // the report's five texts and the project description
    const auto marked = [](QTextEdit *e) {
        // A field counts as marked when the first block's layout carries any extra format range,
        // which is where the highlighter puts its mark for an unknown word.
        return !e->document()->firstBlock().layout()->formats().isEmpty();
    };
    for (QTextEdit *e : fields) {
        // One known word and one unknown word, so an active checker must mark every field.
        e->setPlainText("Haus Hauss");
        QVERIFY2(marked(e), qPrintable(e->objectName()));
    }
    // Switched off, no field keeps its marks; switched on, every field has them again.
    for (const bool on : {false, true}) {
        // The checker starts switched on, so the first trigger turns it off and the second turns
        // it on again, matching the loop's false-then-true order.
        w.ui.actionStartSpellChecking->trigger();
        for (QTextEdit *e : fields)
            QVERIFY2(marked(e) == on, qPrintable(e->objectName()));
    }
}

void TestSpelling::checkCommandNeedsASpellCheckingField()
{
    auto checker = installActiveChecker();
    ScriptedPrompter prompter;
    KQRMainWindow w;
    // The dock holds a plain line edit and a spell-checking field. The window is shown and
    // activated so that setFocus really moves focus and the check command can tell which field has
    // it.
    auto *dock = new QDockWidget(&w);
    auto *panel = new QWidget(dock);
    auto *line = new QLineEdit(panel);
    auto *field = new KQRSpellCheckerTextEdit(panel);
    // Places the field below the line edit so the two widgets do not overlap.
    field->move(0, 40);
    dock->setWidget(panel);
    w.addDockWidget(Qt::LeftDockWidgetArea, dock);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    line->setFocus();
    // With focus in the plain line edit, the command finds nothing it can check and only raises an
    // information prompt.
    w.ui.actionStartSpellCheckerDialog->trigger();
    QCOMPARE(prompter.count(Prompter::Information), 1);
    QCOMPARE(prompter.log().last().text,
             QString("keine Rechtschreibprüfung für das aktive Eingabefeld möglich!"));

    // Haus is in the dictionary, so checking this field ends with the no-error information prompt,
    // which is the second one counted.
    field->setPlainText("Haus");
    field->setFocus();
    w.ui.actionStartSpellCheckerDialog->trigger();
    QCOMPARE(prompter.count(Prompter::Information), 2);
    QCOMPARE(prompter.log().last().text, QString("Die Rechtschreibprüfung konnte keinen Fehler finden."));
}

QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
