/*
 * Checks that on a first start, with no language stored in the settings, the language the program
 * runs in decides every language-keyed settings group: the completer lists under completer_<n> and
 * the print texts under printTexts_<n>. The expected number comes from WERKOLOG_EXPECT_LANGUAGE,
 * and each test starts from cleared QSettings. Two helpers read the settings back: one lists the
 * language groups, the other reads one list's "values" array. The tests cover the language lookups
 * and the language dialog, what a first start writes and exports, and the moving of groups filed
 * under the system's number into the running language's group.
 */
#include "app/language/kqrlanguagewidget.h"
#include "app/settingsexchange/kqrsettingsexchange.h"
#include "app/startup.h"
#include "document/completerstore.h"
#include "document/completiondefaults.h"
#include "printing/cwktexts.h"
#include "printing/kqrprinttextmodel.h"
#include "testenv.h"
#include "text/exchange/completerexchange.h"
#include "text/kqrcompleter.h"

#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// A first start on the system language of this run (CTest runs the program under C, French and
// American English): everything the user's language keeps lands in one group, the one the
// program runs in. WERKOLOG_EXPECT_LANGUAGE names that language's number.
class TestInterfaceLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void oneLanguageEverywhere();
    void firstStartFilesEverythingInOneGroup();
    void earlierMisfiledGroupsMove();

private:
    static QStringList languageGroups();
    static QStringList values(const QString &list);
    std::unique_ptr<TestEnv> env;
    int expected = 0;
};

void TestInterfaceLanguage::initTestCase()
{
    env = std::make_unique<TestEnv>();
    expected = qEnvironmentVariableIntValue("WERKOLOG_EXPECT_LANGUAGE");
    // Every test compares against this number, so a missing or non-positive value stops the whole
    // run here instead of failing each test in turn.
    QVERIFY2(expected > 0, "run through CTest, which sets the system language and the expected number");
}

void TestInterfaceLanguage::init()
{
    // Each test starts from empty settings, so groups left by one test cannot satisfy another
    // test's checks of childGroups.
    QSettings().clear();
}

QStringList TestInterfaceLanguage::languageGroups()
{
    // Matches only top-level groups named completer_ or printTexts_ followed by digits, for
    // example completer_7 but not completer_ or completer_x; the result is sorted, so comparing it
    // with a list does not depend on the order QSettings reports.
    static const QRegularExpression re(QStringLiteral("^(completer|printTexts)_\\d+$"));
    QStringList groups = QSettings().childGroups().filter(re);
    groups.sort();
    return groups;
}

QStringList TestInterfaceLanguage::values(const QString &list)
{
    QSettings settings;
    settings.beginGroup(list);
    QStringList result;
    // beginReadArray returns the stored size, or 0 when the array is absent, so a list that does
    // not exist reads back as an empty QStringList rather than failing.
    const int n = settings.beginReadArray(QStringLiteral("values"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        result << settings.value(QStringLiteral("centry")).toString();
    }
    settings.endArray();
    return result;
}

void TestInterfaceLanguage::oneLanguageEverywhere()
{
    QSettings settings;
    // No language is stored, so every value compared below must come from the running language
    // alone.
    QVERIFY(!settings.contains(CompleterStore::LanguageSettingsKey));
    QCOMPARE(Startup::languageValue(settings), expected);
    QCOMPARE(CompleterStore::interfaceLanguage(), expected);
    QCOMPARE(CompleterStore::languageGroup(), QStringLiteral("completer_%1").arg(expected));
    QCOMPARE(KQRPrintTextModel::settingsGroup(), QStringLiteral("printTexts_%1").arg(expected));

    // The language dialog shows the language the program runs in, and OK on it stores nothing.
    KQRLanguageWidget dialog;
    const QList<QRadioButton *> buttons = dialog.findChildren<QRadioButton *>();
    const auto checked =
        std::find_if(buttons.begin(), buttons.end(), [](QRadioButton *b) { return b->isChecked(); });
    QVERIFY(checked != buttons.end());
    dialog.accept();
    // Accepting without a change leaves the key absent, as it was before the dialog opened.
    QVERIFY(!QSettings().contains(CompleterStore::LanguageSettingsKey));
}

void TestInterfaceLanguage::firstStartFilesEverythingInOneGroup()
{
    const QString group = QStringLiteral("completer_%1").arg(expected);
    const QString learned = QStringLiteral("Beton C25/30 geliefert");
    const QString printText = QStringLiteral("Unser eigener Titel");
    {
        // What a first start writes: the persons list, the factory lists, a learned text and a
        // changed print text.
        QSettings settings;
        // The move and the migration run on one QSettings object that is destroyed at the end of
        // the block, before writeMissing and the completer read the settings again.
        Startup::moveMisfiledLanguageGroups(settings);
        Startup::migrateCompleterList(settings, Startup::languageValue(settings));
    }
    CompletionDefaults::writeMissing();
    {
        KQRCompleter completer(5, QStringLiteral("Baustoffe"), 7, QStringLiteral("Baustoff"), 2);
        completer.readSettings();
        completer.appendEntry(learned);
        completer.writeSettings(false);
    }
    KQRPrintTextModel *model = CWkTexts::self()->model;
    model->readSettings();
    // Changes column 1 of the first print text, which writeSettings then stores under
    // printTexts_<expected>.
    QVERIFY(model->setData(model->index(0, 1), printText));
    model->writeSettings();

    // Exactly two language groups exist, and both carry the expected number, so none of the writes
    // above landed under another language's number.
    QCOMPARE(languageGroups(), QStringList({group, QStringLiteral("printTexts_%1").arg(expected)}));
    QVERIFY(values(group + "/Baustoffe/Baustoff").contains(learned));
    // The second entry of the persons list is the default written by the first start.
    QCOMPARE(values(group + "/Zeiterfassung/Personen").value(1), QStringLiteral("Bauleiter"));

    // The settings backup and the exchange file with the mobile app both carry them.
    const QString backup = env->file("backup.sxf");
    QVERIFY(KQRSettingsExchange::exportSettings(backup));
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(learned));
    QVERIFY(text.contains(printText));
    QVERIFY(text.contains(group + "/Zeiterfassung/Personen"));

    const QString folder = env->file("exchange");
    QVERIFY(QDir().mkpath(folder));
    CompleterExchange exchange;
    QVERIFY(exchange.exportSettings2XML(folder));
    QFile xml(CompleterExchange::filePath(folder));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QString xmlText = QString::fromUtf8(xml.readAll());
    // The exchange file holds an element named after the running language; on failure the first
    // 400 characters are printed so the element actually written can be seen.
    QVERIFY2(xmlText.contains("<" + CompleterExchange::languageName(expected) + ">"),
             qPrintable(xmlText.left(400)));
    QVERIFY(xmlText.contains(learned));
}

void TestInterfaceLanguage::earlierMisfiledGroupsMove()
{
    // Earlier versions filed the lists under the system's own number while running in another.
    const int system = int(QLocale::system().language());
    // When the system language already is the running one, both group names would be equal and
    // there is nothing to move.
    if (system == expected)
        QSKIP("this system language was never misfiled");
    const QString from = QStringLiteral("completer_%1").arg(system);
    const QString to = QStringLiteral("completer_%1").arg(expected);
    // A legitimately chosen other language stays where it is.
    const QString other = QStringLiteral("completer_%1").arg(expected == QLocale::Spanish ? 43 : 111);
    CWkTexts::self(); // fills the default texts
    const QString templ = CWkTexts::TextList.at(0);
    {
        QSettings settings;
        CompleterStore::writeEntry(settings, from, 5, "Baustoffe", "Baustoff", {"Ziegel", "Kies"});
        CompleterStore::writeEntry(settings, from, 1, "Zeiterfassung", "Personen",
                                   {"Kranführer", "Personen"});
        settings.setValue(from + "/Baustoffe/tableID", 7);
        // The target group already holds a Personen list, so the move has to merge the two: the
        // existing order is kept, the new Kranführer is appended and the duplicate Personen is
        // dropped, giving Personen, Bauleiter, Kranführer.
        CompleterStore::writeEntry(settings, to, 1, "Zeiterfassung", "Personen", {"Personen", "Bauleiter"});
        CompleterStore::writeEntry(settings, other, 0, "Witterung Wind", QString(), {"windig"});
        // The print texts under the system's number are written by hand in the model's stored
        // layout (version, then a values array of template and user text), so the move finds them
        // as the model would have written them.
        settings.beginGroup(KQRPrintTextModel::GroupPattern.arg(system));
        settings.setValue(KQRPrintTextModel::VersionKey, KQRPrintTextModel::StoredVersion);
        settings.beginWriteArray(KQRPrintTextModel::ValuesKey, 1);
        settings.setArrayIndex(0);
        settings.setValue(KQRPrintTextModel::TemplateKey, templ);
        settings.setValue(KQRPrintTextModel::UserTextKey, QStringLiteral("Tagesbericht Nord"));
        settings.endArray();
        settings.endGroup();
    }
    {
        QSettings settings;
        Startup::moveMisfiledLanguageGroups(settings);
    }
    QSettings settings;
    QVERIFY(!settings.childGroups().contains(from));
    QVERIFY(!settings.childGroups().contains(KQRPrintTextModel::GroupPattern.arg(system)));
    QCOMPARE(values(to + "/Baustoffe/Baustoff"), QStringList({"Ziegel", "Kies"}));
    // Values beside the lists, such as tableID, move with their group.
    QCOMPARE(settings.value(to + "/Baustoffe/tableID").toInt(), 7);
    QCOMPARE(values(to + "/Zeiterfassung/Personen"), QStringList({"Personen", "Bauleiter", "Kranführer"}));
    QCOMPARE(values(other + "/Witterung Wind/simple"), QStringList({"windig"}));

    // A fresh model built on the default texts reads the moved group, so the user's text replaces
    // the first default.
    KQRPrintTextModel model(CWkTexts::TextList);
    QCOMPARE(model.text(0), QStringLiteral("Tagesbericht Nord"));
}

QTEST_MAIN(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
