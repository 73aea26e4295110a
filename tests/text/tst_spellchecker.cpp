/*
 * Tests the spell checker against small dictionaries written into a temporary tree and, where
 * present, installed ones. Each case writes a dictionary with writeDictionary and builds a
 * KQRSpellChecker with a user-dictionary path, or an empty one for none. It calls initHunspell
 * before any lookup, then checks the reported encoding, spell, suggest, the user word file on disk
 * and warnings caught by a ScriptedPrompter. Every case uses its own subfolder of the one TestEnv,
 * so files written by one case never show up in another.
 */
#include "platform/scriptedprompter.h"
#include "spellfixture.h"
#include "testenv.h"
#include "text/kqrspellchecker.h"

#include <QTest>
#include <QTextCodec>

#include <memory>

// Qt Test driver: initTestCase runs before all other slots, and the remaining slots run in the
// order declared here.
class tst_SpellChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void encoding_data();
    void encoding();
    void unreadableAffix();
    void userDictionaryLoading();
    void userDictionaryIsUtf8UnderCLocale();
    void addWithoutPathAndIgnore();
    void addAfterLastLineWithoutLineFeed();
    void windowsLineEndings();
    void unwritableUserDictionaryWarns();
    void germanUmlautsAndSharpS();
    void greekDictionary();

private:
    // Created once in initTestCase and kept for the whole run; file() paths from it serve both as
    // dictionary base names and as user-dictionary locations.
    std::unique_ptr<TestEnv> m_env;
};

void tst_SpellChecker::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

// Each row gives the raw affix and dictionary bytes, the name encoding() must report, and a known
// word with a non-ASCII letter. The rows cover SET on the first line, SET after other lines, a
// single-byte encoding, no SET at all and an unknown name.
void tst_SpellChecker::encoding_data()
{
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("dic");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("word"); // known, holding a non-ASCII letter
    QTest::newRow("first line") << QByteArray("SET UTF-8\n") << QByteArray("1\nKüche\n") << "UTF-8"
                                << "Küche";
    // Debian's de_DE, en_GB and el_GR have comments and a blank line before SET.
    QTest::newRow("after comments and blank line")
        << QByteArray("# Kommentar\n#\n\nSET UTF-8\n") << QByteArray("2\nKüche\nHaus\n") << "UTF-8"
        << "Küche";
    // The dictionary bytes here are single-byte, not UTF-8, so the word is found only if the .dic
    // is decoded with the codec named in SET.
    QTest::newRow("ISO8859-15") << QByteArray("# c\nSET ISO8859-15\n")
                                << QByteArray("1\nK\xfc"
                                              "che\n")
                                << "ISO8859-15"
                                << "Küche";
    // Without a SET line the reported encoding is ISO8859-1, and the same single-byte dictionary
    // must still yield the word.
    QTest::newRow("no SET line") << QByteArray("TRY abc\n")
                                 << QByteArray("1\nK\xfc"
                                               "che\n")
                                 << "ISO8859-1"
                                 << "Küche";
    // Unknown to the codecs: read as Latin-1, no crash.
    QTest::newRow("unknown encoding") << QByteArray("SET KLINGON-9\n")
                                      << QByteArray("1\nK\xfc"
                                                    "che\n")
                                      << "KLINGON-9"
                                      << "Küche";
}

void tst_SpellChecker::encoding()
{
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, dic);
    QFETCH(QString, encoding);
    QFETCH(QString, word);
    // The data tag doubles as the base name, so rows sharing the "enc" folder do not overwrite
    // each other's files.
    const QString base =
        writeDictionary(m_env->file("enc"), QString::fromLatin1(QTest::currentDataTag()), aff, dic);
    // An empty user-dictionary path keeps any user word list out of play; only the written
    // dictionary decides.
    KQRSpellChecker checker{QString()};
    QVERIFY(checker.initHunspell(base));
    QVERIFY(checker.dictionaryLoaded());
    QCOMPARE(checker.encoding(), encoding);
    QVERIFY(checker.spell(word));
    // The same word without its umlaut must be unknown, so a pass shows the non-ASCII letter
    // itself was matched.
    QVERIFY(!checker.spell(QStringLiteral("Kuche")));
    // Words the dictionary's encoding cannot hold are unknown, never mangled into known ones.
    QVERIFY(!checker.spell(QStringLiteral("Кухня")));
    // The suggestion path gets the same treatment: a word the encoding cannot hold yields an empty
    // list rather than mangled guesses.
    QVERIFY(checker.suggest(QStringLiteral("Кухня")).isEmpty());
    // One letter short of the known word; the suggestion must come back converted from the
    // dictionary's encoding to the identical QString.
    QVERIFY(checker.suggest(QStringLiteral("Kche")).contains(word));
}

// The base lies in a folder that does not exist. initHunspell still returns true, nothing is
// loaded, the encoding falls back to ISO8859-1, and the user dictionary is not created.
void tst_SpellChecker::unreadableAffix()
{
    const QString base = m_env->file("missing/none");
    KQRSpellChecker checker(m_env->file("user-unread.txt"));
    QVERIFY(checker.initHunspell(base));
    QVERIFY(!checker.dictionaryLoaded());
    QCOMPARE(checker.encoding(), QStringLiteral("ISO8859-1"));
    QVERIFY(!QFile::exists(m_env->file("user-unread.txt")));
}

// Two checker lifetimes on one path: the first shows that a missing file is created empty, the
// second reads a hand-written file and appends to it.
void tst_SpellChecker::userDictionaryLoading()
{
    const QString base = writeDictionary(m_env->file("user"), "d", "SET UTF-8\n", "1\nHaus\n");
    const QString userPath = m_env->file("userdicts/a/kqr_userDict_DE.txt");
    {
        KQRSpellChecker checker(userPath);
        checker.initHunspell(base);
        // A missing user dictionary is created empty.
        QVERIFY(QFile::exists(userPath));
        QCOMPARE(QFileInfo(userPath).size(), 0);
    }
    QFile f(userPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two empty lines and two trailing blanks on purpose, to show how lines are split and kept.
    f.write("Schalung\n\n\nVerbau  \n");
    f.close();
    // The first checker left scope before the rewrite, so this one reads the hand-written content.
    KQRSpellChecker checker(userPath);
    checker.initHunspell(base);
    QVERIFY(checker.spell(QStringLiteral("Schalung")));
    // Trailing blanks are part of the stored word.
    QVERIFY(checker.spell(QStringLiteral("Verbau  ")));
    QVERIFY(!checker.spell(QStringLiteral("Verbau")));

    checker.add2UserDictionary(QStringLiteral("Bewehrung"));
    checker.add2UserDictionary(QStringLiteral("Bewehrung"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The earlier bytes stay as they were, blank lines and trailing blanks included, and each add
    // appends the word and one line feed, duplicates too.
    QCOMPARE(f.readAll(), QByteArray("Schalung\n\n\nVerbau  \nBewehrung\nBewehrung\n"));
}

// The locale codec is forced to ISO8859-1, which cannot hold Greek, yet the user file must be
// written as UTF-8 and read back as UTF-8 under another locale codec. The main dictionary is
// single-byte ISO8859-7.
void tst_SpellChecker::userDictionaryIsUtf8UnderCLocale()
{
    const QString base =
        writeDictionary(m_env->file("c"), "d", "SET ISO8859-7\n", "1\n\xea\xe1\xe9\n"); // και
    const QString userPath = m_env->file("c/kqr_userDict_GR.txt");
    // Saved here and put back at the end, since the locale codec is process-wide and later cases
    // also read files.
    QTextCodec *saved = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO8859-1"));
    {
        KQRSpellChecker checker(userPath);
        checker.initHunspell(base);
        QVERIFY(checker.spell(QStringLiteral("και")));
        QVERIFY(!checker.spell(QStringLiteral("σκυρόδεμα")));
        checker.add2UserDictionary(QStringLiteral("σκυρόδεμα"));
        // An added word is known at once in the same session, before any reload of the file.
        QVERIFY(checker.spell(QStringLiteral("σκυρόδεμα")));
    }
    QFile f(userPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared with the UTF-8 bytes, not with the bytes the ISO8859-1 locale codec would produce.
    QCOMPARE(f.readAll(), QStringLiteral("σκυρόδεμα\n").toUtf8());
    // Known again after a restart, whatever the locale then.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    KQRSpellChecker again(userPath);
    again.initHunspell(base);
    QVERIFY(again.spell(QStringLiteral("σκυρόδεμα")));
    QTextCodec::setCodecForLocale(saved);
}

// The last word without a line feed is still read, and an add must first end that line, so the new
// word does not run into the previous one.
void tst_SpellChecker::addAfterLastLineWithoutLineFeed()
{
    // A file edited by hand or cut off in a write: its last word has no line feed.
    const QString base = writeDictionary(m_env->file("nolf"), "d", "SET UTF-8\n", "1\nHaus\n");
    const QString userPath = m_env->file("nolf/kqr_userDict_DE.txt");
    QFile f(userPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Schalung\nVerbau");
    f.close();
    {
        KQRSpellChecker checker(userPath);
        checker.initHunspell(base);
        QVERIFY(checker.spell(QStringLiteral("Verbau")));
        checker.add2UserDictionary(QStringLiteral("Bewehrung"));
    }
    KQRSpellChecker again(userPath);
    again.initHunspell(base);
    for (const char *w : {"Schalung", "Verbau", "Bewehrung"})
        QVERIFY2(again.spell(QString::fromUtf8(w)), w);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Exactly one line feed is inserted before the new word, and the file then ends with one.
    QCOMPARE(f.readAll(), QByteArray("Schalung\nVerbau\nBewehrung\n"));
}

// The carriage return is stripped, so the words match without it. Blanks before it stay part of
// the word, the empty line is passed over, and the final unterminated word is read. The file holds
// UTF-8 multibyte sequences.
void tst_SpellChecker::windowsLineEndings()
{
    // A user dictionary brought along from a Windows installation.
    const QString base = writeDictionary(m_env->file("crlf"), "d", "SET UTF-8\n", "1\nHaus\n");
    const QString userPath = m_env->file("crlf/kqr_userDict_DE.txt");
    QFile f(userPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Schalung\r\nGer\xc3\xbcst\r\nVerbau  \r\n\r\nStra\xc3\x9f""e");
    f.close();
    KQRSpellChecker checker(userPath);
    checker.initHunspell(base);
    for (const char *w : {"Schalung", "Gerüst", "Verbau  ", "Straße"})
        QVERIFY2(checker.spell(QString::fromUtf8(w)), w);
}

// With no user path, add2UserDictionary and ignoreWord both work for the session only. The folder
// listing before and after must match, so nothing is written next to the dictionary.
void tst_SpellChecker::addWithoutPathAndIgnore()
{
    const QString base = writeDictionary(m_env->file("ign"), "d", "SET UTF-8\n", "1\nHaus\n");
    // Taken after writeDictionary, so any difference later can only come from the checker.
    const QStringList before = QDir(m_env->file("ign")).entryList(QDir::Files);
    KQRSpellChecker checker{QString()};
    checker.initHunspell(base);
    checker.add2UserDictionary(QStringLiteral("Polier"));
    QVERIFY(checker.spell(QStringLiteral("Polier")));
    QVERIFY(!checker.spell(QStringLiteral("Stahlbau")));
    checker.ignoreWord(QStringLiteral("Stahlbau"));
    QVERIFY(checker.spell(QStringLiteral("Stahlbau")));
    QCOMPARE(QDir(m_env->file("ign")).entryList(QDir::Files), before);
    // A nonsense word gets an empty suggestion list rather than a failure.
    QVERIFY(checker.suggest(QStringLiteral("xqzxqzxqz")).isEmpty());
}

// Opening fails because a directory sits at the user path. initHunspell raises one warning with a
// fixed German title and text, each later add raises another, and the word is still known for the
// session.
void tst_SpellChecker::unwritableUserDictionaryWarns()
{
    const QString base = writeDictionary(m_env->file("ro"), "d", "SET UTF-8\n", "1\nHaus\n");
    // A folder where the file should be: cannot be opened.
    const QString userPath = m_env->file("ro/blocked.txt");
    // mkpath makes the user path itself a directory, so opening it as a file fails.
    QDir().mkpath(userPath);
    // Constructed before the checker, since the first warning is raised during initHunspell.
    ScriptedPrompter prompter;
    KQRSpellChecker checker(userPath);
    checker.initHunspell(base);
    QCOMPARE(prompter.count(Prompter::Warning), 1);
    QCOMPARE(prompter.log().at(0).title, QStringLiteral("Dateifehler"));
    QCOMPARE(prompter.log().at(0).text,
             QStringLiteral("Anwender-Wörterbuch in %1 konnte nicht geöffnet werden").arg(userPath));
    checker.add2UserDictionary(QStringLiteral("Gerüst"));
    QCOMPARE(prompter.count(Prompter::Warning), 2);
    QVERIFY(prompter.log().at(1).text.contains(QStringLiteral("Hinzufügen des Wortes nicht möglich!")));
    QVERIFY(checker.spell(QStringLiteral("Gerüst")));
}

// Runs against the installed German dictionary and is skipped when its .dic file is absent.
void tst_SpellChecker::germanUmlautsAndSharpS()
{
    const QString base = installedDictionary(QStringLiteral("DE"));
    if (!QFile::exists(base + ".dic"))
        QSKIP("German dictionary not installed");
    KQRSpellChecker checker{QString()};
    QVERIFY(checker.initHunspell(base));
    QCOMPARE(checker.encoding(), QStringLiteral("UTF-8"));
    for (const char *w : {"Straße", "Größe", "Mängel", "Küche", "Gerüst", "Maßnahme"})
        QVERIFY2(checker.spell(QString::fromUtf8(w)), w);
    QVERIFY(!checker.spell(QStringLiteral("Strase")));
    QVERIFY(checker.suggest(QStringLiteral("Strase")).contains(QStringLiteral("Straße")));
    // Passes if either misspelling brings the word among the suggestions.
    QVERIFY(checker.suggest(QStringLiteral("Mangl")).contains(QStringLiteral("Mängel")) ||
            checker.suggest(QStringLiteral("Mengel")).contains(QStringLiteral("Mängel")));
}

// The installed Greek dictionary must report ISO8859-7, so every QString passes through that codec
// on the way in (spell) and out (suggest).
void tst_SpellChecker::greekDictionary()
{
    const QString base = installedDictionary(QStringLiteral("GR"));
    if (!QFile::exists(base + ".dic"))
        QSKIP("Greek dictionary not installed");
    KQRSpellChecker checker{QString()};
    QVERIFY(checker.initHunspell(base));
    QCOMPARE(checker.encoding(), QStringLiteral("ISO8859-7"));
    QVERIFY(checker.spell(QStringLiteral("και")));
    QVERIFY(checker.spell(QStringLiteral("σπίτι")));
    QVERIFY(!checker.spell(QStringLiteral("σπίιτι")));
    QVERIFY(checker.suggest(QStringLiteral("σπίιτι")).contains(QStringLiteral("σπίτι")));
}

// QTEST_MAIN supplies main and runs the slots; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(tst_SpellChecker)
#include "tst_spellchecker.moc"
