/*
 * Tests how completion lists are kept in QSettings. writeEntry stores each list under a language
 * group named after the stored language number, then a table group and a field group, with
 * "simple" used when the field title is empty. Each list has a regIdx and a values array of centry
 * entries, and writing sets the completer_modified flag. CompletionDefaults::writeMissing adds
 * default lists only where none exist yet. init clears the settings, stores 42 as the language,
 * and resets the flag before each test, so every group here starts with "completer_42".
 */
#include "document/completerstore.h"
#include "document/completiondefaults.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

class TestCompletionLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void writeEntryLayout();
    void writeEntryReplacesLongerList();
    void defaultsOnlyWhereMissing();

private:
    // Reads the values array of whatever group the caller has begun; the caller must enter the
    // list's group first.
    static QStringList readValues(QSettings &settings);
    std::unique_ptr<TestEnv> env;
};

void TestCompletionLists::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestCompletionLists::init()
{
    // Clears all settings, so lists written by one test never make writeMissing skip a list in
    // another.
    QSettings().clear();
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    // The flag is global, so it must be reset here for each test's check to reflect only its own
    // writes.
    completer_modified = false;
}

QStringList TestCompletionLists::readValues(QSettings &settings)
{
    QStringList values;
    const int size = settings.beginReadArray(QStringLiteral("values"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        values << settings.value(QStringLiteral("centry")).toString();
    }
    settings.endArray();
    return values;
}

void TestCompletionLists::writeEntryLayout()
{
    QCOMPARE(CompleterStore::languageGroup(), QStringLiteral("completer_42"));
    CompleterStore::writeEntry(5, QStringLiteral("Baustoffe"), QStringLiteral("Einheit"),
                               {QStringLiteral("m"), QString::fromUtf8("m²")});
    CompleterStore::writeEntry(3, QStringLiteral("Notizen"), QString(), {QStringLiteral("x")});
    QVERIFY(completer_modified);

    QSettings settings;
    // The two values are stored as an array, and QSettings records their count under values/size.
    QCOMPARE(settings.value("completer_42/Baustoffe/Einheit/regIdx").toInt(), 5);
    QCOMPARE(settings.value("completer_42/Baustoffe/Einheit/values/size").toInt(), 2);
    settings.beginGroup("completer_42/Baustoffe/Einheit");
    QCOMPARE(readValues(settings), QStringList({"m", QString::fromUtf8("m²")}));
    settings.endGroup();
    // A list without field title lives under "simple".
    QCOMPARE(settings.value("completer_42/Notizen/simple/regIdx").toInt(), 3);
}

void TestCompletionLists::writeEntryReplacesLongerList()
{
    CompleterStore::writeEntry(2, "T", "F", {"a", "b", "c"});
    // QSettings numbers array entries from 1, so the first write left "values/3/centry" holding
    // "c". The shorter second write must remove it.
    CompleterStore::writeEntry(2, "T", "F", {"z"});
    QSettings settings;
    settings.beginGroup("completer_42/T/F");
    QCOMPARE(readValues(settings), QStringList({"z"}));
    QVERIFY(!settings.contains("values/3/centry"));
}

void TestCompletionLists::defaultsOnlyWhereMissing()
{
    // The user's own room list exists; the other two are missing.
    CompleterStore::writeEntry(2, QString::fromUtf8("Mängel"), "Raumname", {"Keller"});
    // Reset after the test's own write, so the flag afterwards shows only what writeMissing wrote.
    completer_modified = false;
    CompletionDefaults::writeMissing();
    QVERIFY(completer_modified);

    QSettings settings;
    settings.beginGroup("completer_42");
    settings.beginGroup(QString::fromUtf8("Mängel"));
    // Only the user's list and one added default sit under this table.
    QCOMPARE(settings.childGroups().size(), 2);
    settings.beginGroup("Raumname");
    // The existing list stays as the user wrote it.
    QCOMPARE(readValues(settings), QStringList({"Keller"}));
    settings.endGroup();
    settings.beginGroup("Raumbuch-Nr.");
    QCOMPARE(settings.value("regIdx").toInt(), 2);
    QCOMPARE(readValues(settings), QStringList({"UG-001", "EG-001", "OG-001", "DG-001"}));
    settings.endGroup();
    settings.endGroup();
    settings.beginGroup("Baustoffe/Einheit");
    QCOMPARE(settings.value("regIdx").toInt(), 5);
    QCOMPARE(readValues(settings),
             QStringList({"m", QString::fromUtf8("m²"), QString::fromUtf8("m³"), "kg", "t"}));
    settings.endGroup();
    settings.endGroup();

    // A second run finds every list and writes nothing.
    completer_modified = false;
    CompletionDefaults::writeMissing();
    // Nothing is missing anymore, so the flag must stay false.
    QVERIFY(!completer_modified);
}

QTEST_MAIN(TestCompletionLists)
#include "tst_completionlists.moc"
