/*
 * Checks how the factory completion lists are seeded into QSettings and how
 * CompleterEditor::writeEntry and resetToDefaults change them, reading results back with
 * storedLists and storedValues under groups named "completer_" plus the language setting. init
 * clears every setting and completer_modified, so each test starts from an empty store and can
 * tell whether any call wrote something.
 */
#include "document/completerstore.h"
#include "document/completiondefaults.h"
#include "testenv.h"
#include "text/editor/completereditor.h"
#include "textfixture.h"

#include <QTest>

#include <memory>

class tst_FactoryLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStartSeedsAllEleven();
    void existingGroupBlocksSeeding();
    void resetRemovesOtherListsAndReenables();
    void writeEntryCases();

private:
    std::unique_ptr<TestEnv> m_env;
};

void tst_FactoryLists::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_FactoryLists::init()
{
    // Clears every group, other languages included, so seeding always starts from nothing.
    QSettings().clear();
    completer_modified = false;
}

void tst_FactoryLists::firstStartSeedsAllEleven()
{
    // No "language" setting: the system's language decides; force German for the test.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    // A first start creates its new document before any field exists.
    CompletionDefaults::writeMissing();
    const QStringList lists = storedLists(QStringLiteral("completer_42"));
    // Eleven lists, each named "list/field", with "simple" standing for a list without a field.
    QCOMPARE(lists.size(), 11);
    QVERIFY(lists.contains(QStringLiteral("Witterung Bewölkung/simple")));
    QVERIFY(lists.contains(QStringLiteral("Mängel/Raumbuch-Nr.")));
    QCOMPARE(storedValues(QStringLiteral("completer_42/Witterung Bewölkung/simple")),
             QStringList({"wolkenlos", "heiter", "wolkig", "stark bewölkt", "bedeckt"}));
    QCOMPARE(storedValues(QStringLiteral("completer_42/Baumaßnahmen/Beschreibung")).at(5),
             QStringLiteral("Frischbetonuntersuchung..., "));
    QCOMPARE(storedValues(QStringLiteral("completer_42/Baustoffe/Baustoff")).first(),
             QStringLiteral("Beispiel \"Beton\":"));
    QCOMPARE(QSettings().value(QStringLiteral("completer_42/Zeiterfassung/Personen/regIdx")).toInt(), 1);

    // Further runs (another document, the first completer) write nothing.
    completer_modified = false;
    CompletionDefaults::writeMissing();
    // Once the lists exist, neither a second seeding nor resetToDefaults(true) writes anything, so
    // completer_modified stays false.
    CompleterEditor::resetToDefaults(true);
    QVERIFY(!completer_modified);
    QCOMPARE(storedLists(QStringLiteral("completer_42")).size(), 11);
}

void tst_FactoryLists::existingGroupBlocksSeeding()
{
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 31);
    // An empty field is stored as "simple". Because this language's group already exists,
    // resetToDefaults(true) is expected to seed nothing and leave only this list.
    CompleterEditor::writeEntry(4, QStringLiteral("Kommentar"), QString(), {QStringLiteral("x")});
    completer_modified = false;
    CompleterEditor::resetToDefaults(true);
    QVERIFY(!completer_modified);
    QCOMPARE(storedLists(QStringLiteral("completer_31")), QStringList({"Kommentar/simple"}));
}

void tst_FactoryLists::resetRemovesOtherListsAndReenables()
{
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    CompleterEditor::resetToDefaults(true);
    QSettings s;
    // Prepares what resetToDefaults(false) must undo: a switched-off factory list, a non-factory
    // list, and a group of another language.
    s.setValue(QStringLiteral("completer_42/Witterung Wind/simple/enabled"), false);
    s.setValue(QStringLiteral("completer_42/Notiz/Text/tableID"), 14);
    s.setValue(QStringLiteral("completer_42/Notiz/Text/columnID"), 3);
    s.setValue(QStringLiteral("completer_31/Other/simple/regIdx"), 0);
    // The changes are written out before resetToDefaults runs.
    s.sync();
    CompleterEditor::resetToDefaults(false);
    QSettings after;
    QCOMPARE(storedLists(QStringLiteral("completer_42")).size(), 11);
    QVERIFY(!after.contains(QStringLiteral("completer_42/Notiz/Text/tableID")));
    // The "enabled" flag is either removed or set back to true; the default of true covers both.
    QVERIFY(after.value(QStringLiteral("completer_42/Witterung Wind/simple/enabled"), true).toBool());
    // Other languages are left alone.
    QVERIFY(after.contains(QStringLiteral("completer_31/Other/simple/regIdx")));
}

void tst_FactoryLists::writeEntryCases()
{
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    // Even an empty list creates its group, with a size of 0 and regIdx taken from the first
    // argument, 3.
    CompleterEditor::writeEntry(3, QStringLiteral("T"), QString(), {});
    QVERIFY(completer_modified);
    QSettings s;
    QCOMPARE(s.value(QStringLiteral("completer_42/T/simple/values/size")).toInt(), 0);
    QCOMPARE(s.value(QStringLiteral("completer_42/T/simple/regIdx")).toInt(), 3);
    CompleterEditor::writeEntry(3, QStringLiteral("T"), QStringLiteral("F"), {"1", "2", "3", "4", "5", "6"});
    // The second write replaces the first: six values, then three, leave exactly "a", "b" and "c"
    // with nothing left over from the first write.
    CompleterEditor::writeEntry(3, QStringLiteral("T"), QStringLiteral("F"), {"a", "b", "c"});
    QCOMPARE(storedValues(QStringLiteral("completer_42/T/F")), QStringList({"a", "b", "c"}));
}

QTEST_MAIN(tst_FactoryLists)
#include "tst_factorylists.moc"
