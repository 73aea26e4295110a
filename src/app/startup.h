#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSettings;
class QWidget;
class KQRSpellChecker;
class QTranslator;

// What start-up derives from the interface language value.
struct LanguageSetup {
    QLocale locale;          // the default locale
    QString translationCode; // "de_DE", "usa", "gr", ...
    QString catalogueSuffix; // "_user" or empty
    QString dictionaryCode;  // "DE", "EN", ...; empty: no spell checking
};

// The pure decisions of program start-up, kept apart so they are tested without a window.
class Startup
{
public:
    // The keys read here are defined once where they are written: "language" in
    // CompleterStore, "file/reopenFilename" in KQRLanguageWidget.

    // The stored "language", or for a first start the system language mapped onto an
    // offered value (German when none fits).
    static int languageValue(const QSettings &settings, const QLocale &system = QLocale::system());
    // Earlier versions filed the completion lists and print texts of a first start under the
    // system's own language number while the program ran in another (with the system language
    // C, French or American English, for instance). Merges such groups into the group of the
    // language the program ran in, keeping every entry, and removes them.
    static void moveMisfiledLanguageGroups(QSettings &settings, const QLocale &system = QLocale::system());
    static LanguageSetup languageSetup(int language);

    // Loads Qt's own catalogue of the language (standard buttons and dialogs), from the
    // first of folders that has it, else from Qt's installed translations.
    static bool loadQtCatalogue(QTranslator &translator, const QLocale &locale,
                                const QStringList &folders = QStringList());

    // The documents named at start, in the order to open them: the desktop's file-open
    // request, then the restart's stored path, else the command-line path (a single
    // argument, or the one after the first "-file" that has one). arguments excludes
    // the program itself.
    static QStringList startDocuments(const QString &fileToOpen, bool haveReopenKey,
                                      const QString &reopenPath, const QStringList &arguments);
    // The document named on the command line alone; empty when none.
    static QString commandLineDocument(const QStringList &arguments);

    // Problem with the dictionary files, as the warning text; empty when none or when the
    // language has no dictionary.
    static QString dictionaryProblem(const QString &dictionaryCode, const QString &basePath);

    // The spell checker for the language from the dictionaries in dictionaryFolder; none
    // for a language without dictionary or on a problem, which is then set to the warning.
    static std::unique_ptr<KQRSpellChecker> createSpellChecker(const LanguageSetup &setup,
                                                               const QString &dictionaryFolder, bool active,
                                                               QString *problem);

    // Runs work once, in the event loop turn after widget's first paint (or a second after it
    // was asked, when no paint comes): for start-up work the first sight of the window does not
    // need.
    static void afterFirstPaint(QWidget *widget, std::function<void()> work);

    // Runs work now, or once busy() no longer holds: what arrives from outside (a document
    // handed over by a later start, start-up timers) waits while the window opens or makes a
    // document, whose busy steps let timers and sockets through.
    static void whenFree(QObject *context, std::function<bool()> busy, std::function<void()> work);
    // The same, and not while a dialog or a menu is open: work that closes the window's document
    // would pull it from under the dialog, whose own event loop lets sockets and timers through.
    static void whenNoDialog(QObject *context, std::function<bool()> busy, std::function<void()> work);
    // A dialog or a menu is open that work closing the window's document would pull it from under.
    static bool dialogOpen();
    // Marks a dialog that uses no document (the welcome page, the tips): work waits not for it.
    static void holdsNoDocument(QWidget *dialog);

    // What a run killed while it wrote the settings left: a settings lock without an owner
    // (every later write would wait half a minute for it to turn stale) and the settings
    // backup's temporary file. Before the first settings write; never touches what a
    // running copy of the program holds.
    static void removeLeftoversOfKilledRuns();

    // One-time move of the old persons list of the completion lists; see the source.
    static void migrateCompleterList(QSettings &settings, int language);
};
