/*
 * Exercises the main window as the user meets it. It covers the actions and their texts, the order
 * of the menu and tool bar entries, the docks and their stored visibility, the windows built only
 * on first use, the help addresses, settings export and import, and a language change that ends in
 * a restart. Each test clears QSettings and builds its own KQRMainWindow. ScriptedPrompter,
 * RecordingOpener and RecordingRestarter log the prompts, the opened addresses and the restarts,
 * and the tests read those logs. shownEntries flattens a menu the way Qt draws it, with "-" for a
 * separator, so menus can be compared as string lists.
 */
#include "app/kqrmainwindow.h"
#include "app/language/kqrlanguagewidget.h"
#include "app/restarter.h"
#include "app/search/kqrsearchwidget.h"
#include "app/welcome/kqrtipswidget.h"
#include "document/completerstore.h"
#include "document/kqrcompanyformat.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/models/kqrdisplayrules.h"
#include "editor/inputs/kqrtimepickerwidget.h"
#include "mail/kqrmaildialog.h"
#include "modaldriver.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "printing/cwkconfig.h"
#include "printing/cwktexts.h"
#include "printing/kqrprinttextmodel.h"
#include "projectdata/kqrprojectdatawidget.h"
#include "testenv.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace
{
// Visible entries of a menu as Qt shows them: hidden actions left out, separators that
// would start or end the menu or follow another separator collapsed.
QStringList shownEntries(const QWidget *w)
{
    QStringList out;
    // Takes the actions in the order they were added to the widget, which is the order the menu
    // shows them.
    for (QAction *a : w->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            // A separator is kept only right after a real entry, so leading and doubled separators
            // disappear. For example, [-, Neu, -, -, Öffnen] becomes [Neu, -, Öffnen].
            if (!out.isEmpty() && out.last() != QLatin1String("-"))
                out << QStringLiteral("-");
            continue;
        }
        out << a->text();
    }
    // Trailing separators can only be recognised once the whole list is known, so they are removed
    // afterwards. For example, [Neu, -] becomes [Neu].
    while (!out.isEmpty() && out.last() == QLatin1String("-"))
        out.removeLast();
    return out;
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { env.reset(new TestEnv); }
    // Cleared before every test, so dock visibility, the language or the sync list stored by one
    // test cannot reach the next.
    void init() { QSettings().clear(); }

    void newDocumentAtStart();
    void formHasAllActionsWithoutShortcuts();
    void menuBarTitles();
    void menuEntries_data();
    void menuEntries();
    void toolBarEntries();
    void synchronisedFilesMenu();
    void finnishHidesSpellCommands();
    void docksFollowTheirSettings();
    void noStrayWindowsAtStart();
    void hiddenWindowsBuiltOnFirstUse();
    void dockHintOncePerRun();
    void commandsWithoutTheirPartAreDisabled();
    void helpAddresses_data();
    void helpAddresses();
    void helpOpensThroughTheOpener();
    void settingsExchangeThroughTheHost();
    void ownedDialogsRunModally();
    void importedCompanyFormatsApplyAtOnce();
    void importedPrintSettingsApplyAtOnce();
    void importedPrintTextsApplyAtOnce();
    void languageChangeRestarts();
    void docksStartWideEnough();
    void projectHeaderShowsTextsAsWritten();
    void cameraIcon();
    void screenshot();

private:
    // Loads a settings-exchange file through the window's command, as the user does.
    void loadSettingsFile(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &path);
    QScopedPointer<TestEnv> env;
};

void TestMainWindow::newDocumentAtStart()
{
    KQRMainWindow w;
    QVERIFY(w.getDocument()->isStateValid());
    QVERIFY(w.getDocument()->isStateNew());
    QCOMPARE(w.windowTitle(), QString("Neues Dokument - Werkolog"));
    QCOMPARE(w.ui.projectdataName->text(), QString("Neues Werkolog"));
    // The window registers itself as the document host, and message boxes of the host are parented
    // to it.
    QCOMPARE(DocumentHost::instance(), static_cast<DocumentHost *>(&w));
    QCOMPARE(DocumentHost::instance()->messageParent(), static_cast<QWidget *>(&w));
}

void TestMainWindow::formHasAllActionsWithoutShortcuts()
{
    KQRMainWindow w;
    const QList<QAction *> actions =
        w.findChildren<QAction *>(QRegularExpression("^action"), Qt::FindDirectChildrenOnly);
    // Counts the actions held directly by the window whose object names start with "action";
    // adding an action to the form or removing one changes this number.
    QCOMPARE(actions.size(), 103);
    for (QAction *a : actions) {
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
        // No text carries an ampersand mnemonic, which keeps the plain-string menu comparisons
        // below valid.
        QVERIFY2(!a->text().contains('&'), qPrintable(a->objectName()));
    }
    QCOMPARE(w.objectName(), QString("KQRMainWindowClass"));
    QCOMPARE(w.minimumSize(), QSize(1220, 680));
    QCOMPARE(w.ui.actionFileOpen->toolTip(), QString("Öffnet ein bestehendes Werkolog "));
    QCOMPARE(w.ui.actionEntryInsert->iconText(), QString("Einfügen"));
    // The About role lets platforms that move this entry into an application menu find it.
    QCOMPARE(w.ui.actionHelpInfoDialog->menuRole(), QAction::AboutRole);
    QVERIFY(w.ui.actionViewSaveRevertButtons->isCheckable());
    QVERIFY(!w.ui.actionViewToolbar->isCheckable());
    for (QAction *a :
         {w.ui.actionFileNew, w.ui.actionStopDropboxSync, w.ui.actionUninstall, w.ui.actionImagesExport})
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.ui.menuSynchronisation_mit_anderen_Ger_ten->icon().isNull()); // the decomposed umlaut name
    // The completer action is expected to have no icon, unlike the four actions checked just
    // above.
    QVERIFY(w.ui.actionCompleter->icon().isNull());
}

void TestMainWindow::menuBarTitles()
{
    KQRMainWindow w;
    QStringList titles;
    for (QAction *a : w.menuBar()->actions())
        titles << a->text();
    // The titles are taken straight from the menu bar's actions, so their order is checked as
    // well.
    QCOMPARE(titles, QStringList({"Datei", "Stammdaten", "Baubericht", "Drucken", "Einstellungen", "Ansicht",
                                  "Hilfe"}));
    QCOMPARE(w.ui.menuFileRecent->font().pointSize(), 13);
    QCOMPARE(w.findChild<QToolBar *>("mainToolBar")->windowTitle(), QString("Symbolleiste"));
}

void TestMainWindow::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // Each row names a menu by its object name and lists its entries as shownEntries returns them,
    // with hidden actions left out and separators collapsed.
    QTest::newRow("Datei") << "menuFile"
                           << QStringList{"Neu",
                                          "Öffnen",
                                          "Vorherige Dateien...",
                                          "Musterprojekt öffnen",
                                          "-",
                                          "Speichern",
                                          "Speichern unter",
                                          "-",
                                          "Synchronisation mit anderen Geräten",
                                          "-",
                                          "Datenbank bereinigen",
                                          "-",
                                          "Beenden"};
    QTest::newRow("Stammdaten") << "menuStammdaten"
                                << QStringList{"Projektdaten bearbeiten", "Firmenliste bearbeiten",
                                               "Firmenliste Im-/Export", "Logo hinzufügen / bearbeiten",
                                               "Stammdaten in neue Datei kopieren"};
    QTest::newRow("Im-/Export") << "menuFirmenliste_Im_Export" << QStringList{"Import", "Export"};
    QTest::newRow("Baubericht") << "menuEntry"
                                << QStringList{"Neu",           "Kopieren", "Löschen",
                                               "Nachtragen",    "-",        "Suchen",
                                               "Nummer ändern", "-",        "Per E-Mail versenden"};
    QTest::newRow("Drucken") << "menuDrucken"
                             << QStringList{"Seitenansicht Baubericht", "Druck-Ausgabe", "PDF-Ausgabe"};
    QTest::newRow("Druck-Ausgabe") << "menuFilePrint"
                                   << QStringList{"Aktuellen Bautagesbericht",
                                                  "Mehrere Bautagesberichte",
                                                  "Leeres Formblatt",
                                                  "-",
                                                  "Firmenliste",
                                                  "-",
                                                  "Baubesetzung Stundenlisten",
                                                  "Geräteeinsatz",
                                                  "Mängelliste",
                                                  "Behinderungen",
                                                  "Verzüge",
                                                  "Weisungen",
                                                  "Zusatzleistungen",
                                                  "Baustoffe",
                                                  "Wichtige Baumaßnahmen",
                                                  "Pläne und Dokumente"};
    QTest::newRow("PDF-Ausgabe") << "menuFilePDF"
                                 << QStringList{"Aktuellen Bautagesbericht",
                                                "Mehrere Bautagesberichte",
                                                "-",
                                                "Firmenliste",
                                                "-",
                                                "Baubesetzung Stundenlisten",
                                                "Geräteeinsatz",
                                                "Mängelliste",
                                                "Behinderungen",
                                                "Verzüge",
                                                "Weisungen",
                                                "Zusatzleistungen",
                                                "Baustoffe",
                                                "Wichtige Baumaßnahmen",
                                                "Pläne und Dokumente"};
    QTest::newRow("Einstellungen") << "menuSettings"
                                   << QStringList{"Firmendaten Ausgabeformat",
                                                  "Bildgröße Fotos einstellen",
                                                  "Bildgröße Skizzen einstellen",
                                                  "Sprache wählen",
                                                  "Druckeinstellungen",
                                                  "Schriftarten ändern",
                                                  "Texte ändern - Druck",
                                                  "Texte ändern - Eingabe",
                                                  "Datensicherung Backups",
                                                  "Stammdaten Export",
                                                  "-",
                                                  "Rechtschreibprüfung ein",
                                                  "-",
                                                  "Einstellungen sichern/laden",
                                                  "-",
                                                  "Bilder exportieren"};
    QTest::newRow("Ansicht") << "menuView" << QStringList{"Symbolleiste",
                                                          "Statusleiste",
                                                          "Bautagesberichte",
                                                          "Bauberichts-Kalender",
                                                          "-",
                                                          "Fotoalbum öffnen",
                                                          "Fotoalbum hochladen"};
    QTest::newRow("Hilfe")
        << "menuHelp"
        << QStringList{"Tips und Tricks",   "Starthilfe", "-", "Hilfe", "-", "Auf Updates prüfen", "-",
                       "Info über Werkolog"};
    QTest::newRow("Synchronisation") << "menuSynchronisation_mit_anderen_Ger_ten"
                                     << QStringList{
                                            "Für geöffnetes Werkolog Dropbox-Synchronisation einschalten",
                                            "Für geöffnetes Werkolog Dropbox-Synchronisation ausschalten",
                                            "Neues Werkolog von anderem Gerät per Dropbox synchronisieren",
                                            "Liste der Dateien mit eingeschalteter Synchronisation anzeigen",
                                            "-",
                                            "Wie synchronisiere ich Werkologe mit einem Mobilgerät?",
                                            "Wie synchronisiere ich Werkologe mit einem Notebook?"};
    // Empty lists: no recent entry; the synchronised-files entry is hidden (see Datei).
    QTest::newRow("Vorherige Dateien") << "menuFileRecent" << QStringList{};
}

void TestMainWindow::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    KQRMainWindow w;
    auto *m = w.findChild<QMenu *>(menu);
    // findChild returns null for an unknown object name, and the test stops here instead of
    // comparing against a null menu.
    QVERIFY(m);
    QCOMPARE(shownEntries(m), entries);
}

void TestMainWindow::toolBarEntries()
{
    KQRMainWindow w;
    QStringList names;
    // Object names identify each action, and every separator becomes "-" without any collapsing,
    // so each separator in the tool bar is checked where it stands.
    for (QAction *a : w.ui.mainToolBar->actions())
        names << (a->isSeparator() ? QString("-") : a->objectName());
    QCOMPARE(names, QStringList({"actionFileNew",
                                 "actionFileOpen",
                                 "actionFileSave",
                                 "-",
                                 "actionSettingsProjectLogo",
                                 "actionSettingsCompanyList",
                                 "actionSettingsProjectData",
                                 "-",
                                 "actionFilePreviewEntry",
                                 "actionFilePrintEntries",
                                 "actionFilePrintCurEntry",
                                 "actionFilePrintEmptyEntry",
                                 "actionFilePDFCurEntry",
                                 "actionFilePrintCompanyList",
                                 "-",
                                 "actionEntrySendAsEmail",
                                 "actionUploadPhotoAlbum",
                                 "actionViewPhotoAlbum",
                                 "actionImagesExport",
                                 "-",
                                 "actionEntryNew",
                                 "actionEntryCopy",
                                 "actionEntryDelete",
                                 "actionEntryInsert",
                                 "-",
                                 "actionSettingsSearch",
                                 "-",
                                 "actionStartSpellCheckerDialog",
                                 "actionHelpShowHelp"}));
}

void TestMainWindow::synchronisedFilesMenu()
{
    // Stores one synchronised document before the window is built, in the syncFileList/syncFiles
    // array with a filePath key.
    QSettings settings;
    settings.beginGroup("syncFileList");
    settings.beginWriteArray("syncFiles");
    settings.setArrayIndex(0);
    settings.setValue("filePath", "/home/a/Bau/Halle 3.wl2");
    settings.endArray();
    settings.endGroup();
    // The window synchronises listed documents at start; without a Dropbox folder it asks.
    ScriptedPrompter prompter;
    KQRMainWindow w;
    // The prompter's dump is printed on failure, to show which texts were asked instead.
    QVERIFY2(prompter.hasText("Es wurde kein Dropbox-Ordner auf Ihrem System gefunden!"),
             qPrintable(prompter.dump()));
    QVERIFY(shownEntries(w.ui.menuFile).contains("Synchronisierte Dateien..."));
    const QList<QAction *> entries = w.ui.menuSyncFiles->actions();
    QCOMPARE(entries.size(), 1);
    // The menu entry shows only the file name, while the action's data keeps the full path that is
    // used to open it.
    QCOMPARE(entries.first()->text(), QString("Halle 3.wl2"));
    QCOMPARE(entries.first()->data().toString(), QString("/home/a/Bau/Halle 3.wl2"));
    QVERIFY(w.isInSyncFilelist("/home/a/Bau/Halle 3.wl2"));
    // Another file in the same folder is not in the list: the check uses the full path.
    QVERIFY(!w.isInSyncFilelist("/home/a/Bau/Halle 4.wl2"));
}

void TestMainWindow::finnishHidesSpellCommands()
{
    {
        // Built with the default settings and destroyed at the end of the block, before the
        // language value is stored.
        KQRMainWindow w;
        QVERIFY(w.ui.actionStartSpellChecking->isVisible());
        QVERIFY(w.ui.actionStartSpellCheckerDialog->isVisible());
    }
    // With the stored language value 36, both spell actions are hidden, and so is every entry in
    // the settings menu containing "Rechtschreib".
    QSettings().setValue("language", 36);
    KQRMainWindow w;
    QVERIFY(!w.ui.actionStartSpellChecking->isVisible());
    QVERIFY(!w.ui.actionStartSpellCheckerDialog->isVisible());
    QVERIFY(!shownEntries(w.ui.menuSettings).join('|').contains("Rechtschreib"));
}

void TestMainWindow::noStrayWindowsAtStart()
{
    // Every window that is shown, even for a moment, while the main window is built and shown.
    struct ShownWindows : QObject {
        QStringList names;
        // Records the object name of each top-level widget as it is shown; returning false lets
        // the event pass on unchanged.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::Show && widget && widget->isWindow())
                names << widget->objectName();
            return false;
        }
    } shown;
    // Installed on the application, so it also sees windows that are shown and hidden again while
    // the main window is being built.
    qApp->installEventFilter(&shown);
    {
        KQRMainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window itself must be the only entry: any dialog or popup that flashed up during
        // start-up would appear in this list.
        QCOMPARE(shown.names, QStringList{w.objectName()});
    }
    // Removed again so that the later tests run without the filter.
    qApp->removeEventFilter(&shown);
}

void TestMainWindow::hiddenWindowsBuiltOnFirstUse()
{
    KQRMainWindow w;
    QVERIFY(w.getDocument()->isStateValid());
    // Nothing the first sight of the window does not show is built with it.
    for (const char *name : {"tipsWidget", "welcomeWidget", "languageWidget", "projectDataWidget",
                             "searchWidget", "calendarPopup"})
        QVERIFY2(!w.findChild<QWidget *>(name), name);
    QVERIFY(!w.findChild<KQRMailDialog *>());
    QVERIFY(!w.findChild<KQRImageManagerWidget *>());
    QVERIFY(!w.findChild<KQRTimePickerWidget *>());

    // Built later, each is bound to the open document at once, kept, and follows the documents
    // closed and opened after it; the photo window shows the report in the editor.
    const QList<QWidget *> followers{w.projectDataDialog(), w.mailDialog(), w.searchPanel(),
                                     w.photoWindow(2)};
    // With a document open, every follower must be enabled, and the photo window must show the id
    // of the entry at the current editor row, which has to be positive. With no document, every
    // follower must be disabled and the report id must be 0.
    const auto boundTo = [&w, &followers](bool open) {
        for (QWidget *f : followers) {
            if (f->isEnabled() != open)
                return false;
        }
        const int row = w.getCurrentWidgetEntryRow();
        const int shown = open ? w.getDocument()->modelEntryAll()->data(row, "id", Qt::EditRole).toInt() : 0;
        return w.photoWindow(2)->reportId() == shown && (!open || shown > 0);
    };
    QVERIFY(boundTo(true));
    // Calling the accessors a second time returns the same objects, so each window is built once
    // and then kept.
    QCOMPARE((QList<QWidget *>{w.projectDataDialog(), w.mailDialog(), w.searchPanel(), w.photoWindow(2)}),
             followers);
    // Closing the document and creating a new one must switch these same objects off and on again,
    // without rebuilding them.
    QVERIFY(w.closeDocument(false));
    QVERIFY(boundTo(false));
    QVERIFY(w.createDocument());
    QVERIFY(boundTo(true));
    // photoWindow(0) and photoWindow(6) were never requested here and return null.
    QVERIFY(!w.photoWindow(0) && !w.photoWindow(6));
}

void TestMainWindow::docksFollowTheirSettings()
{
    // Stored before the window is built, so the list dock starts hidden while the calendar dock
    // keeps its default of visible.
    QSettings().setValue("MainWindow/showDockWidgetEntryList", false);
    KQRMainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QDockWidget *>("dockWidgetEntryList");
    auto *calendar = w.findChild<QDockWidget *>("dockWidgetEntryDate");
    QVERIFY(list && calendar);
    QVERIFY(!list->isVisible());
    QVERIFY(calendar->isVisible());
    QCOMPARE(list->windowTitle(), QString("Bautagesberichte"));
    // The calendar dock can only be closed, neither moved nor floated.
    QCOMPARE(calendar->features(), QDockWidget::DockWidgetClosable);
    QVERIFY(!w.findChild<QDockWidget *>("dockWidgetSearch")->isVisible());
    QVERIFY(!w.findChild<QDockWidget *>("dockWidgetPrintPreview")->isVisible());

    // The view command shows the dock and remembers it for the next start.
    w.ui.actionViewEntryList->trigger();
    QVERIFY(list->isVisible());
    QCOMPARE(QSettings().value("MainWindow/showDockWidgetEntryList").toBool(), true);
    // This command toggles the calendar dock, here from shown to hidden, and stores false.
    w.ui.actionEntrySearchByDate->trigger();
    QVERIFY(!calendar->isVisible());
    QCOMPARE(QSettings().value("MainWindow/showDockWidgetEntryDate").toBool(), false);
}

void TestMainWindow::dockHintOncePerRun()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.show();
    auto *list = w.findChild<QDockWidget *>("dockWidgetEntryList");
    auto *calendar = w.findChild<QDockWidget *>("dockWidgetEntryDate");
    // Closing a dock through its own toggle action shows the hint on how to show it again, once.
    list->toggleViewAction()->trigger(); // closes it
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().title, QString("Bautagesberichte wieder einschalten"));
    QCOMPARE(QSettings().value("MainWindow/showDockWidgetEntryList").toBool(), false);
    calendar->toggleViewAction()->trigger();
    // Closing the second dock in the same run brings no second hint, but its hidden state is still
    // stored.
    QCOMPARE(prompter.log().size(), 1); // once per run, whichever dock comes first
    QCOMPARE(QSettings().value("MainWindow/showDockWidgetEntryDate").toBool(), false);
    // Toggling the list again shows it and stores true, with no further prompt.
    list->toggleViewAction()->trigger(); // shown again
    QCOMPARE(QSettings().value("MainWindow/showDockWidgetEntryList").toBool(), true);
}

void TestMainWindow::commandsWithoutTheirPartAreDisabled()
{
    KQRMainWindow w;
    // Commands this window carries out are enabled...
    for (QAction *a : {w.ui.actionFileExit,
                       w.ui.actionHelpShowHelp,
                       w.ui.actionHelpHints,
                       w.ui.actionShowWelcomePage,
                       w.ui.actionSettingsLanguage,
                       w.ui.actionExportImportSettings,
                       w.ui.actionViewToolbar,
                       w.ui.actionViewStatusbar,
                       w.ui.actionViewEntryList,
                       w.ui.actionEntrySearchByDate,
                       w.ui.actionCompactDB,
                       w.ui.actionExportMasterData,
                       w.ui.actionFileSizeWarning,
                       w.ui.actionNumberOfBackups,
                       w.ui.actionMangelListePDF,
                       w.ui.actionSettingsProjectData,
                       w.ui.actionEntryImportTextCompany,
                       w.ui.actionEntryNew,
                       w.ui.actionFilePrintCurEntry,
                       w.ui.actionDirectiveListPDF,
                       w.ui.actionFilePrintCompanyList,
                       w.ui.actionFotos_verkleinern,
                       w.ui.actionSettingsSketchSize,
                       w.ui.actionEntrySendAsEmail})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    // ...those of parts not in this build stay disabled.
    for (QAction *a : {w.ui.actionUninstall})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // The synchronisation pair follows the document: a new one can only be switched on.
    QVERIFY(w.ui.actionStartDropboxSync->isEnabled());
    // A new document is not synchronised, so only switching synchronisation on is offered.
    QVERIFY(!w.ui.actionStopDropboxSync->isEnabled());
    // setSyncActions(true) swaps the pair: start is disabled and stop is enabled.
    w.setSyncActions(true);
    QVERIFY(!w.ui.actionStartDropboxSync->isEnabled());
    QVERIFY(w.ui.actionStopDropboxSync->isEnabled());

    // Each trigger flips the tool bar between hidden and shown, even though the action is not
    // checkable.
    w.ui.actionViewToolbar->trigger();
    QVERIFY(w.ui.mainToolBar->isHidden());
    w.ui.actionViewToolbar->trigger();
    QVERIFY(!w.ui.mainToolBar->isHidden());
    w.ui.actionViewStatusbar->trigger();
    QVERIFY(w.statusBar()->isHidden());
}

void TestMainWindow::helpAddresses_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // The base address for each language; every page is appended to the base as given.
    const QString de = "https://www.quelmar.de/help";
    const QString es = "https://es.quelmar.de/help";
    const QString en = "https://en.quelmar.de/help";
    QTest::newRow("German start page") << QLocale(QLocale::German) << "/WKBHilfe.htm" << de + "/WKBHilfe.htm";
    QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "/x.htm" << es + "/x.htm";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "/x.htm" << en + "/x.htm";
    // A language without its own site, Greek here, falls back to the English base.
    QTest::newRow("Greek") << QLocale(QLocale::Greek) << "/x.htm" << en + "/x.htm";
    // helpPage(5) resolves to the page name given in the expected column.
    QTest::newRow("page 5") << QLocale(QLocale::German) << KQRMainWindow::helpPage(5)
                            << de + "/Ausfhrung.htm";
    // Page numbers 0 and 9 both resolve to index.htm.
    QTest::newRow("page 0: index") << QLocale(QLocale::German) << KQRMainWindow::helpPage(0)
                                   << de + "/index.htm";
    QTest::newRow("page 9: index") << QLocale(QLocale::German) << KQRMainWindow::helpPage(9)
                                   << de + "/index.htm";
    // An empty page gives the bare base address, without a trailing slash.
    QTest::newRow("empty page: base") << QLocale(QLocale::German) << QString("") << de;
}

void TestMainWindow::helpAddresses()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QCOMPARE(KQRMainWindow::helpAddress(locale, page), expected);
}

void TestMainWindow::helpOpensThroughTheOpener()
{
    RecordingOpener opener;
    // The environment variable replaces the German help base, and the German default locale
    // selects that base; the address recorded below proves both were used.
    qputenv("WERKOLOG_ENDPOINT_HELP_DE", "http://127.0.0.1:9/help");
    QLocale::setDefault(QLocale(QLocale::German));
    KQRMainWindow w;
    QVERIFY(w.ui.actionHelpShowHelp->isEnabled());
    w.ui.actionHelpShowHelp->trigger();
    // RecordingOpener records the address, so exactly one open of the start page is expected.
    QCOMPARE(opener.opened, QList<QUrl>({QUrl("http://127.0.0.1:9/help/WKBHilfe.htm")}));
    // Unset right away so later tests see the default base again.
    qunsetenv("WERKOLOG_ENDPOINT_HELP_DE");

    // Created after the help command, so its log holds only what the info command shows.
    ScriptedPrompter prompter;
    w.ui.actionHelpInfoDialog->trigger();
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().title, QString("Werkolog"));
    // The info text starts with the program name and a line naming the platform and the version.
    QVERIFY(prompter.log().first().text.startsWith("Werkolog\nVersion Linux 20"));
}

void TestMainWindow::settingsExchangeThroughTheHost()
{
    KQRMainWindow w;
    QVERIFY(w.ui.actionExportImportSettings->isEnabled());
    // A stored value, so the export has settings to write.
    QSettings().setValue("file/NumberOfBackups", 7);
    const QString path = TempFolder::filePath("export.sxf");
    QVERIFY(DocumentHost::instance()->exportSettings(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.size() > 0);
    // Exporting into a folder that does not exist returns false.
    QVERIFY(!DocumentHost::instance()->exportSettings(TempFolder::filePath("no/such/folder/x.sxf")));
}

void TestMainWindow::ownedDialogsRunModally()
{
    KQRMainWindow w;
    w.show();
    // Built on their first use, kept for the run.
    for (const char *name : {"tipsWidget", "welcomeWidget"}) {
        // Neither dialog exists before its command is first triggered.
        QVERIFY(!w.findChild<QDialog *>(name));
        QDialog *dialog = nullptr;
        bool shown = false;
        // The zero-delay timer is queued before the trigger. If the command opens a modal dialog,
        // the timer fires inside that dialog's event loop, records it and rejects it, so trigger
        // returns. If no modal dialog opens, the timer fires later, finds no modal widget, and
        // shown stays false.
        QTimer::singleShot(0, &w, [&dialog, &shown] {
            dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            shown = dialog && dialog->isVisible() && dialog->isModal();
            if (dialog)
                dialog->reject();
        });
        if (QByteArray(name) == "tipsWidget")
            w.ui.actionHelpHints->trigger();
        else
            w.ui.actionShowWelcomePage->trigger();
        QVERIFY2(shown, name);
        // The dialog that appeared is the window's own child with that name, so the next trigger
        // will find it again.
        QCOMPARE(dialog, w.findChild<QDialog *>(name));
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(&w));
    }
    QCOMPARE(w.tipsDialog(), w.findChild<QDialog *>("tipsWidget"));
    // The language dialog is built by its accessor alone, without any command being triggered.
    QDialog *language = w.languageDialog();
    QCOMPARE(language, w.findChild<QDialog *>("languageWidget"));
    QCOMPARE(language->parentWidget(), static_cast<QWidget *>(&w));

    // Dialogs made for one command: shown modally with the window as parent.
    for (QAction *a : {w.ui.actionSchriftarten, w.ui.actionDrucktexte, w.ui.actionPrintoutSettings,
                       w.ui.actionSettingsProjectLogo, w.ui.actionExportImportSettings,
                       w.ui.actionFileSizeWarning, w.ui.actionNumberOfBackups}) {
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QString shown;
        // Records the object name of the modal dialog, adding " (no parent)" when its parent is
        // not the widget held in mainWindow; an empty result means no modal dialog appeared.
        QTimer::singleShot(0, &w, [&shown] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->objectName() + (dialog->parentWidget() == mainWindow ? "" : " (no parent)");
            dialog->reject();
        });
        // mainWindow points at this window only while the action runs, and is reset to nullptr
        // afterwards.
        mainWindow = &w;
        a->trigger();
        mainWindow = nullptr;
        QVERIFY2(!shown.isEmpty() && !shown.contains("no parent"),
                 qPrintable(a->objectName() + ": " + shown));
    }
}

void TestMainWindow::loadSettingsFile(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &path)
{
    // Queues the answers before the command runs: Ok for the confirmation, then the path for the
    // open-file prompt.
    prompter.answer(QMessageBox::Ok);
    prompter.answerText(path);
    // Chooses Load and presses OK; if the dialog is still visible afterwards, it is rejected, so
    // the trigger cannot block the test.
    onModalDialog<QDialog>(&w, [](QDialog *dialog) {
        dialog->findChild<QRadioButton *>("radioButtonLoad")->setChecked(true);
        dialog->findChild<QPushButton *>("okButton")->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    w.ui.actionExportImportSettings->trigger();
}

void TestMainWindow::importedCompanyFormatsApplyAtOnce()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    QSettings().setValue("CompanyOutputFormats/format1Field1", "lastname");
    const QString path = TempFolder::filePath("formate.sxf");
    QVERIFY(DocumentHost::instance()->exportSettings(path));
    // Removing the group and re-reading brings the default back, so only the import can make the
    // lastname field appear again.
    QSettings().remove("CompanyOutputFormats");
    KQRCompanyFormat::readSettings();
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx1(),
             KQRCompanyFormat::CompanyOutputFormat1FieldIdx1DefaultValue);

    loadSettingsFile(w, prompter, path);
    QCOMPARE(prompter.count(Prompter::OpenFile), 1);
    // The import must take effect without a separate readSettings call: the index matches the
    // exported lastname field straight after loading.
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx1(),
             KQRCompanyFormat::getListIdxByCompanyField("lastname"));
}

// The running printout configuration writes its values back at the end: imported fonts and
// margins that it did not take over were lost then.
void TestMainWindow::importedPrintSettingsApplyAtOnce()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    CWkConfig *config = CWkConfig::self();
    QSettings().setValue("Printout/Top Margin", 33);
    QSettings().setValue("Printout/Normaltext", "DejaVu Serif,11,-1,5,50,1,0,0,0,0");
    const QString path = TempFolder::filePath("druck.sxf");
    QVERIFY(DocumentHost::instance()->exportSettings(path));
    // The in-memory configuration is reset to its defaults and saved, so the export file is the
    // only place the value 33 and the italic DejaVu Serif font remain.
    config->topMargin = CWkConfig::DefaultMarginT;
    config->contentsFont = config->printout_default_contents_font();
    config->save();

    loadSettingsFile(w, prompter, path);
    QCOMPARE(prompter.count(Prompter::OpenFile), 1);
    QCOMPARE(config->topMargin, 33);
    QCOMPARE(config->contentsFont.family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(config->contentsFont.italic());
    // save writes the in-memory values back; had the import not reached the configuration, the
    // default margin would overwrite the imported 33 here.
    config->save(); // as at the end of the program
    QCOMPARE(QSettings().value("Printout/Top Margin").toInt(), 33);
}

// The print texts editor shows the texts in memory, and its OK stores all of them: texts
// loaded from a settings-exchange file and not taken over were lost there.
void TestMainWindow::importedPrintTextsApplyAtOnce()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    KQRPrintTextModel *texts = CWkTexts::self()->model;
    // Starts from the default texts and changes the first one, so the export carries Witterung.
    texts->initSettings(CWkTexts::TextList);
    QVERIFY(texts->setData(texts->index(0, 1), QStringLiteral("Witterung:")));
    texts->writeSettings();
    const QString path = TempFolder::filePath("texte.sxf");
    QVERIFY(DocumentHost::instance()->exportSettings(path));
    QSettings().remove(KQRPrintTextModel::settingsGroup());
    // After the group is removed, initSettings restores the default, which the next comparison
    // confirms.
    texts->initSettings(CWkTexts::TextList);
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Wetter:"));

    loadSettingsFile(w, prompter, path);
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Witterung:"));
    // The editor's OK is pressed without any change, and it stores every text in memory, including
    // the imported one.
    onModalDialog<QDialog>(
        &w, [](QDialog *dialog) { dialog->findChild<QPushButton *>("pushButtonOk")->click(); });
    w.ui.actionDrucktexte->trigger();
    // QSettings numbers array entries from 1, so values/1 is the first text.
    QCOMPARE(QSettings().value(KQRPrintTextModel::settingsGroup() + "/values/1/transEntry").toString(),
             QStringLiteral("Witterung:"));
}

void TestMainWindow::languageChangeRestarts()
{
    ScriptedPrompter prompter;
    RecordingRestarter restarter;
    // A language stored before the window is built; the dialog below switches it to English, which
    // is then stored as 31.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    KQRMainWindow w;
    // Marks the document as changed, so closing it for the restart asks whether to save.
    doc_modified = true;
    const QString path = TempFolder::filePath("Sprache.wl2");
    prompter.answerChoice(0);           // restart now
    prompter.answer(QMessageBox::Save); // save the changed document
    prompter.answerText(path);          // under this name
    // The guard owns the timers and the dialog handler, so all of them are gone when the test
    // function returns.
    QObject guard;
    onModalDialog<QDialog>(&guard, [](QDialog *dialog) {
        dialog->findChild<QRadioButton *>("radioButtonLangEnglish")->setChecked(true);
        dialog->findChild<QPushButton *>("pushButtonOk")->click();
    });
    QTimer::singleShot(0, &guard, [&w] { w.ui.actionSettingsLanguage->trigger(); });
    // After 20 seconds the loop is ended with -1, so a dialog that never closes fails the test
    // instead of hanging it.
    QTimer::singleShot(20000, &guard, [] { QCoreApplication::exit(-1); }); // never hang
    // The language change ends this event loop itself, and exec returns the exit code the window
    // passes on.
    const int code = QApplication::exec();
    doc_modified = false;

    // 1000 is the code that Restarter::finish below accepts as a request for a restart.
    QCOMPARE(code, 1000);
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 31);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QSettings().value(KQRLanguageWidget::reopenFilenameKey).toString(), path);
    // The document was saved under the given path and closed before the restart, and its name is
    // stored so the next start can reopen it.
    QVERIFY(!w.getDocument()->isStateValid());
    // Two questions are asked, restart and then save, and the file prompt comes once.
    QCOMPARE(prompter.count(Prompter::Question), 2); // restart?, then the save question
    QCOMPARE(prompter.count(Prompter::SaveFile), 1);

    // What start-up does with that code: a new copy with the same arguments.
    QVERIFY(Restarter::finish(code, {"/opt/werkolog/werkolog", "-file", path}, "/x"));
    QCOMPARE(restarter.programs, QStringList({"/opt/werkolog/werkolog"}));
    QCOMPARE(restarter.argumentLists, QList<QStringList>({{"-file", path}}));
}

void TestMainWindow::docksStartWideEnough()
{
    KQRMainWindow w;
    w.resize(1200, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QDockWidget *>("dockWidgetEntryList");
    QVERIFY(list->isVisible());
    // The width is printed on failure, to show how narrow the dock started.
    QVERIFY2(list->width() >= 200, qPrintable(QString::number(list->width())));
}

void TestMainWindow::projectHeaderShowsTextsAsWritten()
{
    // The project texts come from the diary, which may come from another device: markup in them
    // is text, never a picture or a link, and cannot blow the window up.
    KQRMainWindow w;
    w.resize(1220, 680);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    KQRSqlTableModel *kqr = w.getDocument()->modelKqr();
    // Markup with very large widths: if shown as rich text, it would widen the labels and with
    // them the window.
    const QString name = "<img width=\"6000\" height=\"50\">Halle <b>3</b>";
    const QString owner = "Stadt <a href=\"https://example.org\">Nord</a>";
    const QString management = "<table><tr><td width=\"5000\">Bauleitung</td></tr></table>";
    // Written into the project row with id 1, the row the header labels read from.
    QVERIFY(kqr->setDataById(1, "name", name, Qt::EditRole));
    QVERIFY(kqr->setDataById(1, "headline_center", owner, Qt::EditRole));
    QVERIFY(kqr->setDataById(1, "headline_right", management, Qt::EditRole));
    // updateGui refreshes the labels, and processEvents lets the layout settle before any sizes
    // are measured.
    w.updateGui();
    QCoreApplication::processEvents();
    const QList<QPair<QLabel *, QString>> labels = {{w.ui.projectdataName, name},
                                                    {w.ui.projectdataBuldingOwner, owner},
                                                    {w.ui.projectdataConstructionManagement, management}};
    for (const auto &l : labels) {
        // The label holds the markup unchanged, as characters.
        QCOMPARE(l.first->text(), l.second);
        // Shown as written: the label's lines hold the markup's characters.
        QVERIFY2(
            l.first->minimumSizeHint().width() < 1000,
            qPrintable(l.first->objectName() + ": " + QString::number(l.first->minimumSizeHint().width())));
        QCOMPARE(l.first->textFormat(), Qt::PlainText);
    }
    // The window's minimum width stays within 1220, so it keeps the width it was given.
    QVERIFY2(w.minimumSizeHint().width() <= 1220, qPrintable(QString::number(w.minimumSizeHint().width())));
    QCOMPARE(w.width(), 1220);
}

void TestMainWindow::cameraIcon()
{
    KQRMainWindow w; // registers the icons
    // The camera icon path is expected to load once the window has registered the icons, at the
    // same size as the file-open icon.
    const QImage icon(KQRDisplayRules::CameraIconPath);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QImage(":/KQRMainWindow/Resources/icon-datei-oeffnen.png").size());
}

void TestMainWindow::screenshot()
{
    KQRMainWindow w;
    w.resize(1220, 680);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // grab renders the exposed window into an image of the window's own size.
    const QImage shot = w.grab().toImage();
    QCOMPARE(shot.size(), w.size());
    const QString path = TempFolder::filePath("mainwindow.png");
    QVERIFY(shot.save(path));
    // Kept for a look by hand when WERKOLOG_SCREENSHOT_DIR is set.
    const QByteArray keep = qgetenv("WERKOLOG_SCREENSHOT_DIR");
    // A second copy is saved only when the variable names a folder; its save result is not
    // checked.
    if (!keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep) + "/mainwindow.png");
    // The menu bar and tool bar are drawn: the top rows are not one flat colour.
    QSet<QRgb> colours;
    // Samples every third pixel in row 40, inside the menu bar and tool bar area. More than three
    // distinct colours show that something was drawn there.
    for (int x = 0; x < shot.width(); x += 3)
        colours.insert(shot.pixel(x, 40));
    QVERIFY(colours.size() > 3);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
