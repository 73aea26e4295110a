/*
 * Checks the code the program runs while starting, mostly by calling Startup's static functions
 * with explicit settings, locales and argument lists, so no real start is needed. init clears the
 * settings before every test, so no stored language or group leaks from one test into another.
 * initTestCase sets a private runtime folder in the environment, and child processes inherit it,
 * so this process and the spawned program look for the single-instance socket in the same
 * owner-only folder. The tests run under the program's own KQRApplication, built in main, so
 * file-open events, the global doc_modified flag and application-wide event filters behave as they
 * do in the program.
 */
#include "app/keypresseater.h"
#include "app/kqrapplication.h"
#include "app/restarter.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "document/completerstore.h"
#include "document/documenthost.h"
#include "testenv.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace
{
// The per-user runtime folder where the program keeps its socket; the child processes
// inherit it.
void privateRuntimeFolder(const QString &root)
{
    // The folder is made owner-only (read, write and execute for the owner alone), as a per-user
    // runtime folder is expected to be.
    const QString runtime = root + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before any SingleInstance is created, so the server name is built under this folder, as
    // secondProcessForwardsItsFile checks.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        env.reset(new TestEnv);
        // Done once, before any child process starts, so the spawned program inherits the same
        // runtime folder.
        privateRuntimeFolder(env->path());
    }
    // Every test starts from empty settings, so a stored language or group from an earlier test
    // cannot change its result.
    void init() { QSettings().clear(); }

    void languageTable_data();
    void languageTable();
    void firstStartMapsTheSystemLanguage_data();
    void firstStartMapsTheSystemLanguage();
    void misfiledLanguageGroupsMove_data();
    void misfiledLanguageGroupsMove();
    void dictionaryProblems();
    void qtCatalogueSpeaksTheInterfaceLanguage();
    void startDocuments_data();
    void startDocuments();
    void restartOnlyForTheRestartCode();
    void keyPressMarksTheDocumentModified();
    void fileOpenEventIsRecorded();
    void completerMigration();
    void workAfterTheFirstPaint();
    void handedOverWorkWaitsForDialogs_data();
    void handedOverWorkWaitsForDialogs();
    void secondProcessForwardsItsFile();

private:
    QScopedPointer<TestEnv> env;
};

void TestStartup::languageTable_data()
{
    // Each row gives a language value and the expected locale name, translation code, catalogue
    // suffix and dictionary code. The user variants 53, 55 and 54 use a short translation code
    // with the _user suffix and share the base language's dictionary. An empty dictionary code
    // means no spell checker is made.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("dictionary");
    QTest::newRow("42 German") << 42 << "de_DE"
                               << "de_DE"
                               << ""
                               << "DE";
    QTest::newRow("53 German user") << 53 << "de_DE"
                                    << "de"
                                    << "_user"
                                    << "DE";
    QTest::newRow("31 English") << 31 << "en_GB"
                                << "en_GB"
                                << ""
                                << "EN";
    QTest::newRow("55 English user") << 55 << "en_GB"
                                     << "en"
                                     << "_user"
                                     << "EN";
    QTest::newRow("51 American") << 51 << "en_US"
                                 << "usa"
                                 << ""
                                 << "USA";
    QTest::newRow("111 Spanish") << 111 << "es_ES"
                                 << "es_ES"
                                 << ""
                                 << "ES";
    QTest::newRow("54 Spanish user") << 54 << "es_ES"
                                     << "es"
                                     << "_user"
                                     << "ES";
    QTest::newRow("43 Greek") << 43 << "el_GR"
                              << "gr"
                              << ""
                              << "GR";
    QTest::newRow("95 Romanian") << 95 << "ro_RO"
                                 << "rm"
                                 << ""
                                 << "RM";
    QTest::newRow("96 Russian") << 96 << "ru_RU"
                                << "ru"
                                << ""
                                << "RU";
    QTest::newRow("36 Finnish") << 36 << "fi_FI"
                                << "fi"
                                << ""
                                << "";
    // A value missing from the table takes its locale from Qt's language of the same number, falls
    // back to usa with _user, and gets no dictionary.
    QTest::newRow("52 not offered") << 52 << QLocale(QLocale::Language(52)).name() << "usa"
                                    << "_user"
                                    << "";
    // A plain Qt language value outside the table keeps its locale, uses the locale name as its
    // translation code, and has no dictionary.
    QTest::newRow("French") << int(QLocale::French) << "fr_FR"
                            << "fr_FR"
                            << ""
                            << "";
}

void TestStartup::languageTable()
{
    QFETCH(int, value);
    QFETCH(QString, locale);
    QFETCH(QString, code);
    QFETCH(QString, suffix);
    QFETCH(QString, dictionary);
    const LanguageSetup s = Startup::languageSetup(value);
    QCOMPARE(s.locale.name(), locale);
    QCOMPARE(s.translationCode, code);
    QCOMPARE(s.catalogueSuffix, suffix);
    QCOMPARE(s.dictionaryCode, dictionary);
}

void TestStartup::firstStartMapsTheSystemLanguage_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<int>("expected");
    // German from Austria still yields 42, because the country matters only for English: United
    // Kingdom gives 31 and United States gives 51. French and the colliding languages fall back to
    // 42.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Austria) << 42;
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << 31;
    QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates) << 51;
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish) << 36;
    // Language values that collide with the program's own codes never get through.
    QTest::newRow("Indonesian (52)") << QLocale(QLocale::Indonesian) << 42;
    QTest::newRow("Icelandic (51)") << QLocale(QLocale::Icelandic) << 42;
    QTest::newRow("French") << QLocale(QLocale::French) << 42;
}

void TestStartup::firstStartMapsTheSystemLanguage()
{
    QFETCH(QLocale, system);
    QFETCH(int, expected);
    QSettings settings;
    // With no stored language, the system locale alone decides.
    QCOMPARE(Startup::languageValue(settings, system), expected);
    // Whatever the mapping yields must be a language the completer store offers.
    QVERIFY(CompleterStore::offeredLanguages().contains(expected));
    settings.setValue("language", 53); // a stored choice wins
    QCOMPARE(Startup::languageValue(settings, system), 53);
}

void TestStartup::misfiledLanguageGroupsMove_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QVariant>("chosen");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    const QLocale c(QLocale::C);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    // Rows give the system locale, an optional stored choice, and the completer groups before and
    // after the move. For example, with the C locale and no choice, completer_1 becomes
    // completer_42 while completer_111 stays put.
    QTest::newRow("C, German lists under C's number")
        << c << QVariant() << QList<int>{1, 111} << QList<int>{42, 111};
    QTest::newRow("American, lists under British English")
        << american << QVariant() << QList<int>{31} << QList<int>{51};
    QTest::newRow("American who chose British English")
        << american << QVariant(31) << QList<int>{31} << QList<int>{31};
    // The first days ran in German; a later choice leaves them there, not lost in 37.
    QTest::newRow("French who chose English later")
        << french << QVariant(31) << QList<int>{37, 31} << QList<int>{31, 42};
    QTest::newRow("a stored system number is the running one")
        << french << QVariant(37) << QList<int>{37} << QList<int>{37};
}

void TestStartup::misfiledLanguageGroupsMove()
{
    QFETCH(QLocale, system);
    QFETCH(QVariant, chosen);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QSettings settings;
    // An invalid QVariant stands for a first start with no stored choice, so nothing is written.
    if (chosen.isValid())
        settings.setValue(CompleterStore::LanguageSettingsKey, chosen);
    // Each group gets one entry under Notizen, so counting entries afterwards shows that none were
    // dropped or overwritten by a merge.
    for (int language : before)
        CompleterStore::writeEntry(settings, QStringLiteral("completer_%1").arg(language), 0, "Notizen",
                                   QString(), {QStringLiteral("aus %1").arg(language)});
    Startup::moveMisfiledLanguageGroups(settings, system);

    QStringList expected;
    for (int language : after)
        expected << QStringLiteral("completer_%1").arg(language);
    // Both lists are sorted so the comparison does not depend on the order childGroups returns.
    QStringList groups = settings.childGroups().filter("completer_");
    groups.sort();
    expected.sort();
    QCOMPARE(groups, expected);
    // Whatever moved kept its entry.
    int entries = 0;
    for (const QString &group : groups)
        entries += settings.value(group + "/Notizen/simple/values/size").toInt();
    QCOMPARE(entries, before.size());
}

void TestStartup::dictionaryProblems()
{
    // base is the path without an extension. The .dic is checked before the .aff, and each message
    // names the first missing file in full.
    const QString base = env->file("kqr_DE");
    QCOMPARE(Startup::dictionaryProblem("DE", base),
             QString("Wörterbuch-Datei %1.dic existiert nicht.").arg(base));
    QFile dic(base + ".dic");
    QVERIFY(dic.open(QIODevice::WriteOnly));
    dic.close();
    QCOMPARE(Startup::dictionaryProblem("DE", base),
             QString("Wörterbuch-Datei %1.aff existiert nicht.").arg(base));
    QFile aff(base + ".aff");
    QVERIFY(aff.open(QIODevice::WriteOnly));
    aff.close();
    // Even empty files pass, so only their existence is checked here.
    QCOMPARE(Startup::dictionaryProblem("DE", base), QString());
    // A language without dictionary (Finnish, French...) warns about nothing.
    QCOMPARE(Startup::dictionaryProblem(QString(), env->path()), QString());
}

void TestStartup::qtCatalogueSpeaksTheInterfaceLanguage()
{
    // Standard buttons are Qt's own texts: without its catalogue they stay English.
    QTranslator translator;
    // If the system lacks Qt's German catalogue, the failure message names the package to install.
    QVERIFY2(Startup::loadQtCatalogue(translator, QLocale(QLocale::German, QLocale::Germany)),
             "Qt's German catalogue is not installed (qttranslations5-l10n)");
    // The QPlatformTheme context holds the texts of Qt's standard buttons.
    QCOMPARE(translator.translate("QPlatformTheme", "&Yes"), QString("&Ja"));
    QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
    // A folder of our own comes first; a language without a catalogue loads nothing.
    QTranslator none;
    // Given a folder list starting with the test binary's folder, a language with no catalogue
    // anywhere makes the function return false.
    QVERIFY(!Startup::loadQtCatalogue(none, QLocale(QLocale::Romansh, QLocale::Switzerland),
                                      {QCoreApplication::applicationDirPath()}));
}

void TestStartup::startDocuments_data()
{
    // Columns: the path from a file-open event, whether a reopen path exists and its value, the
    // command line, and the expected documents. The rows fix the rules. A single plain argument is
    // a path; otherwise the argument after the first -file is used. A -file with nothing after it,
    // or two plain arguments, yields nothing. A reopen path replaces the argument. A file-open
    // event path comes first, followed by the reopen or argument path. An empty reopen path yields
    // nothing and still suppresses the argument.
    QTest::addColumn<QString>("fileOpen");
    QTest::addColumn<bool>("haveReopen");
    QTest::addColumn<QString>("reopen");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("single path") << "" << false << "" << QStringList{"/a/Halle 3.wl2"}
                                 << QStringList{"/a/Halle 3.wl2"};
    QTest::newRow("-file among others")
        << "" << false << "" << QStringList{"-x", "-file", "/p.wl2", "-y"} << QStringList{"/p.wl2"};
    QTest::newRow("first -file wins")
        << "" << false << "" << QStringList{"-file", "/a.wl2", "-file", "/b.wl2"} << QStringList{"/a.wl2"};
    QTest::newRow("lone -file") << "" << false << "" << QStringList{"-file"} << QStringList{};
    QTest::newRow("trailing -file") << "" << false << "" << QStringList{"-x", "-file"} << QStringList{};
    QTest::newRow("two plain args") << "" << false << "" << QStringList{"/a.wl2", "/b.wl2"} << QStringList{};
    QTest::newRow("nothing") << "" << false << "" << QStringList{} << QStringList{};
    QTest::newRow("reopen beats argument")
        << "" << true << "/r.wl2" << QStringList{"/a.wl2"} << QStringList{"/r.wl2"};
    QTest::newRow("file-open event and reopen")
        << "/e.wl2" << true << "/r.wl2" << QStringList{} << QStringList{"/e.wl2", "/r.wl2"};
    QTest::newRow("file-open event and argument")
        << "/e.wl2" << false << "" << QStringList{"/a.wl2"} << QStringList{"/e.wl2", "/a.wl2"};
    QTest::newRow("empty reopen path") << "" << true << "" << QStringList{"/a.wl2"} << QStringList{};
}

void TestStartup::startDocuments()
{
    QFETCH(QString, fileOpen);
    QFETCH(bool, haveReopen);
    QFETCH(QString, reopen);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QCOMPARE(Startup::startDocuments(fileOpen, haveReopen, reopen, args), expected);
}

void TestStartup::restartOnlyForTheRestartCode()
{
    // Records each program and argument list it is asked to start, so the test can inspect what a
    // restart would launch.
    RecordingRestarter restarter;
    // Only exit code 1000 restarts; codes 0 and 1 return false and start nothing.
    QVERIFY(!Restarter::finish(0, {"/opt/w/werkolog", "-file", "/x.wl2"}, "/opt/w/werkolog"));
    QVERIFY(!Restarter::finish(1, {"/opt/w/werkolog"}, "/opt/w/werkolog"));
    QVERIFY(restarter.programs.isEmpty());
    // When arguments exist, the program is taken from the first argument and the rest are passed
    // along, so the third parameter goes unused.
    QVERIFY(Restarter::finish(1000, {"/opt/w/werkolog", "-file", "/x.wl2"}, "/ignored"));
    QCOMPARE(restarter.programs, QStringList({"/opt/w/werkolog"}));
    QCOMPARE(restarter.argumentLists.first(), QStringList({"-file", "/x.wl2"}));
    // With an empty argument list, the third parameter supplies the program and the restart gets
    // no arguments.
    QVERIFY(Restarter::finish(1000, {}, "/opt/w/werkolog"));
    QCOMPARE(restarter.programs.last(), QString("/opt/w/werkolog"));
    QVERIFY(restarter.argumentLists.last().isEmpty());
}

void TestStartup::keyPressMarksTheDocumentModified()
{
    KeyPressEater eater;
    // Installed on the whole application, so it sees key events aimed at any widget.
    qApp->installEventFilter(&eater);
    QLineEdit edit;
    // Read-only, so the key press alone must set the flag, with no text change behind it.
    edit.setReadOnly(true);
    edit.show();
    doc_modified = false;
    QTest::mouseMove(&edit); // other events leave the flag alone
    QVERIFY(!doc_modified);
    QTest::keyClick(&edit, Qt::Key_A);
    QVERIFY(doc_modified);
    // Removes the filter and resets the global flag, so later tests start clean.
    qApp->removeEventFilter(&eater);
    doc_modified = false;
}

void TestStartup::fileOpenEventIsRecorded()
{
    // qApp is the KQRApplication built in main, so the cast succeeds.
    auto *app = qobject_cast<KQRApplication *>(qApp);
    QVERIFY(app);
    QVERIFY(app->fileToOpen.isEmpty());
    QFileOpenEvent ev(QStringLiteral("/x/y/Halle.wl2"));
    // sendEvent delivers the event synchronously and returns the handler's result; true means the
    // event was taken.
    QVERIFY(QCoreApplication::sendEvent(app, &ev));
    QCOMPARE(app->fileToOpen, QString("/x/y/Halle.wl2"));
    // Cleared so that no pending file remains for later tests.
    app->fileToOpen.clear();
}

void TestStartup::workAfterTheFirstPaint()
{
    QWidget window;
    int runs = 0;
    Startup::afterFirstPaint(&window, [&runs]() { ++runs; });
    // Processing events before the window is shown must not run the work.
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0); // not before the window is painted
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY polls because the first paint arrives asynchronously after the window is exposed.
    QTRY_COMPARE(runs, 1);
    // A forced second paint must not run the work again.
    window.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1); // once only
}

void TestStartup::handedOverWorkWaitsForDialogs_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("holdsNoDocument");
    QTest::newRow("modal dialog") << false << false;
    QTest::newRow("open menu") << true << false;
    // The welcome page and the tips: the document opens beneath them.
    QTest::newRow("dialog without a document") << false << true;
}

void TestStartup::handedOverWorkWaitsForDialogs()
{
    // A document handed over while a dialog or menu runs its own event loop would close the
    // window's document under it: the work waits until the loop has ended.
    QFETCH(bool, menu);
    QFETCH(bool, holdsNoDocument);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    // Marks the dialog as one that may stay open while handed-over work runs.
    if (holdsNoDocument)
        Startup::holdsNoDocument(&dialog);
    QMenu popup(&window);
    popup.addAction(QStringLiteral("Eintrag"));
    int runs = 0;
    bool ranWhileOpen = true;
    // A zero-delay timer fires inside the exec loop below, so whenNoDialog is called while the
    // dialog or menu is already open.
    QTimer::singleShot(0, &window, [&] {
        Startup::whenNoDialog(&window, [] { return false; }, [&runs] { ++runs; });
        // Several rounds of the inner loop pass, timers of whenFree's interval among them.
        QTimer::singleShot(400, &window, [&] {
            // Records whether the work ran while the inner loop was still open; this is expected
            // only for the row whose dialog holds no document.
            ranWhileOpen = runs > 0;
            if (menu)
                popup.close();
            else
                dialog.reject();
        });
    });
    if (menu)
        popup.exec(window.mapToGlobal(QPoint(10, 10)));
    else
        dialog.exec();
    // In every row the work runs exactly once, after the loop has ended if it had not already run.
    QCOMPARE(ranWhileOpen, holdsNoDocument);
    QTRY_COMPARE(runs, 1);
}

void TestStartup::completerMigration()
{
    QSettings settings;
    // Neither list: the six defaults.
    Startup::migrateCompleterList(settings, 42);
    settings.beginGroup("completer_42/Zeiterfassung/Personen");
    // The defaults are enabled 1, regIdx 1 and six values, with Helfer as the last.
    QCOMPARE(settings.value("enabled").toInt(), 1);
    QCOMPARE(settings.value("regIdx").toInt(), 1);
    int n = settings.beginReadArray("values");
    QCOMPARE(n, 6);
    settings.setArrayIndex(5);
    QCOMPARE(settings.value("centry").toString(), QString("Helfer"));
    settings.endArray();
    settings.endGroup();

    // An existing new list is left alone.
    Startup::migrateCompleterList(settings, 42);
    QCOMPARE(settings.value("completer_42/Zeiterfassung/Personen/values/size").toInt(), 6);

    // An old list of three, one blank: moved, blanks dropped, old group gone.
    settings.clear();
    settings.beginGroup("completer_53/Bau-Besetzung/Personen");
    // The old layout stores enabled as a bool and regIdx as -1.
    settings.setValue("enabled", false);
    settings.setValue("regIdx", -1);
    settings.beginWriteArray("values");
    const QStringList old{"Maurer", "  ", " Zimmerer"};
    for (int i = 0; i < old.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue("centry", old.at(i));
    }
    settings.endArray();
    settings.endGroup();
    Startup::migrateCompleterList(settings, 53);
    settings.beginGroup("completer_53/Zeiterfassung/Personen");
    // enabled reads back as the string 0, and regIdx is not carried over.
    QCOMPARE(settings.value("enabled").toString(), QString("0"));
    QVERIFY(!settings.contains("regIdx"));
    n = settings.beginReadArray("values");
    // Of the three old values, the whitespace-only one is dropped and the other two are kept.
    QCOMPARE(n, 2);
    settings.setArrayIndex(1);
    QCOMPARE(settings.value("centry").toString(), QString(" Zimmerer")); // kept as read
    settings.endArray();
    settings.endGroup();
    // Other groups survive; only the old Personen group leaves Bau-Besetzung.
    QVERIFY(!settings.childGroups().isEmpty());
    settings.beginGroup("completer_53/Bau-Besetzung");
    QVERIFY(!settings.childGroups().contains("Personen"));
    settings.endGroup();
}

void TestStartup::secondProcessForwardsItsFile()
{
    // This process plays the running copy; the real program, started with a document,
    // must hand the document over and end at once.
    // The socket lies in the private runtime folder, not in the shared temp folder.
    QVERIFY(SingleInstance::serverName().startsWith(env->path() + "/runtime/werkolog-"));
    SingleInstance running;
    QVERIFY(running.acquire());
    QSignalSpy received(&running, &SingleInstance::fileReceived);

    // WERKOLOG_BINARY_DIR must name the build folder; if the program is missing, the test fails
    // with the path it tried.
    const QString program = QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/src/app/werkolog";
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));
    QProcess second;
    // Passes the current environment, including XDG_RUNTIME_DIR, so the child finds the same
    // socket.
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The relative document name is resolved against the child's working directory before it is
    // handed over, so the received path is the environment folder plus the name.
    second.setWorkingDirectory(env->path());
    second.start(program, {"-file", "Halle 3.wl2"});
    QVERIFY(second.waitForStarted());
    // Allows up to ten seconds for the handover.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    QCOMPARE(received.first().first().toString(), env->path() + "/Halle 3.wl2");
    // The child may already have ended; if not, the test waits for it to finish.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The profile is refused to a second taker while the first one runs.
    SingleInstance another;
    QVERIFY(!another.acquire());
}

// The application object is the program's own, so file-open requests reach its handler.
int main(int argc, char **argv)
{
    KQRApplication app(argc, argv);
    // A fixed 96 DPI keeps widget sizes independent of the machine's screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
