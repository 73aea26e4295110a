#include "app/keypresseater.h"
#include "app/kqrapplication.h"
#include "app/kqrmainwindow.h"
#include "app/language/kqrlanguagewidget.h"
#include "app/restarter.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "app/welcome/welcomestart.h"
#include "document/completerstore.h"
#include "document/kqrcompanyformat.h"
#include "document/kqrdocument.h"
#include "photos/editor/editorfonts.h"
#include "platform/childenvironment.h"
#include "platform/memoryreuse.h"
#include "platform/programfolders.h"
#include "platform/prompter.h"
#include "sync/update/kqrupdatedialog.h"
#include "text/kqrspellchecker.h"

#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QSettings>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace
{
QString besideProgram(const QString &relative)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative));
}

void installTranslator(KQRApplication &app, QTranslator &translator, const QString &name,
                       const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (translator.load(name, folder)) {
            app.installTranslator(&translator);
            return;
        }
    }
}
} // namespace

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();
    // Before anything can start a program: no child inherits the deployment secrets.
    ChildEnvironment::withholdSecrets();
    // The program draws no OpenGL: its windows need no GL set-up, which on X loads and starts the
    // OpenGL driver before the first window can appear.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    KQRApplication app(argc, argv);
    QCoreApplication::addLibraryPath(besideProgram(QStringLiteral("./plugins")));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quelmar.de"));
    QCoreApplication::setApplicationName(QStringLiteral("Werkolog"));
    // The desktop matches the windows to the installed entry and shows the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.quelmar.Werkolog"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/werkolog.png")));
    installEditorFontSubstitutions();
    Startup::removeLeftoversOfKilledRuns();

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    auto settings = std::make_unique<QSettings>();
    const int language = Startup::languageValue(*settings);
    CompleterStore::setRunningLanguage(language);
    const LanguageSetup setup = Startup::languageSetup(language);
    QLocale::setDefault(setup.locale);

    QTranslator qtTranslator, kqrTranslator;
    if (Startup::loadQtCatalogue(qtTranslator, setup.locale,
                                 {ProgramFolders::folder(QStringLiteral("Translations"))}))
        app.installTranslator(&qtTranslator);
    installTranslator(app, kqrTranslator,
                      QStringLiteral("kqr_") + setup.translationCode + setup.catalogueSuffix,
                      {ProgramFolders::folder(QStringLiteral("Translations"))});

    // One program per profile: a later start hands its document (or the wish to see the
    // window) to the running one, waiting while that one is busy. The profile is taken at
    // once, so a copy started during a long start-up finds this one; what it sends is handled
    // once the event loop runs.
    SingleInstance instance;
    if (!instance.acquire()) {
        switch (instance.handOver(Startup::commandLineDocument(arguments))) {
        case SingleInstance::Delivered:
            return 0;
        case SingleInstance::GaveUp:
            return 1;
        case SingleInstance::Acquired:
            break; // the running program ended meanwhile: this one takes over
        }
    }
    // Documents handed over before the window can take them wait: the window asks its first
    // questions (the synchronised diaries) while it is being built.
    instance.setReady([] { return false; });
    Startup::moveMisfiledLanguageGroups(*settings);

    const QPixmap splashPicture(QStringLiteral(":/KQRMainWindow/Resources/splash.jpg"));
    auto splash = std::make_unique<QSplashScreen>(splashPicture, Qt::WindowStaysOnTopHint);
    splash->setObjectName(QStringLiteral("splash"));
    if (!splashPicture.isNull()) {
        splash->show();
        QTimer::singleShot(4000, splash.get(), &QWidget::close);
    }

    // Written only when they differ: an unchanged value would still cost a write to disk.
    for (const auto &position : {qMakePair(QStringLiteral("spellCheckerDialogX"), 200),
                                 qMakePair(QStringLiteral("spellCheckerDialogY"), 0)}) {
        bool isNumber = false;
        if (settings->value(position.first).toInt(&isNumber) != position.second || !isNumber)
            settings->setValue(position.first, position.second);
    }

    std::unique_ptr<KQRSpellChecker> checker;
    const bool spellCheckingActive = settings->value(KQRSpellChecker::ActiveSettingsKey, true).toBool();

    std::unique_ptr<KQRUpdateDialog> updateDialog;

    if (!QSqlDatabase::drivers().contains(QStringLiteral("QSQLITE"))) {
        Prompter::critical(nullptr, QCoreApplication::translate("Main", "Fehler"),
                           QCoreApplication::translate("Main",
                                                       "Ihre QT-Installation unterstützt SQLITE nicht. "
                                                       "Bitte kontaktieren Sie den Softwarehersteller."));
        return 0;
    }

    // Every company text built from here on uses the user's formats.
    KQRCompanyFormat::readSettings();

    const bool haveReopen = settings->contains(KQRLanguageWidget::reopenFilenameKey);
    const QString reopen = settings->value(KQRLanguageWidget::reopenFilenameKey).toString();
    settings->remove(KQRLanguageWidget::reopenFilenameKey);
    const QStringList startDocuments = Startup::startDocuments(app.fileToOpen, haveReopen, reopen, arguments);

    // The window comes up without a document; the untitled one, or the documents named at start,
    // follow once it is on the screen. A start with a document builds no untitled one to close.
    auto window = std::make_unique<KQRMainWindow>(nullptr, Qt::WindowFlags(), false);
    mainWindow = window.get();
    window->restoreGeometry(settings->value(KQRMainWindow::geometrySettingsKey).toByteArray());
    window->restoreState(settings->value(KQRMainWindow::windowStateSettingsKey).toByteArray(), 0);
    // What the first sight of the window does not need follows once it is on the screen: the
    // document (a start document's questions come over the window), the dictionary, which takes
    // long to read (until then nothing is spell-checked), and the silent update check.
    const auto windowBusy = [&window] { return window->isBusyWithDocument(); };
    const auto startWork = [&] {
        for (const QString &path : startDocuments)
            window->openDocument(path, false, true);
        // Without a start document, or when it could not be opened, the window gets a new one.
        if (!window->getDocument()->isStateValid())
            window->createDocument();
        Startup::migrateCompleterList(*settings, language);

        QString problem;
        checker = Startup::createSpellChecker(setup, ProgramFolders::folder(QStringLiteral("Dictionaries")),
                                              spellCheckingActive, &problem);
        spellChecker = checker.get();
        window->spellCheckerChanged();
        if (!problem.isEmpty())
            Prompter::warning(nullptr, QCoreApplication::translate("Main", "Fehler"), problem);

        // Silent: only a newer version is reported.
        updateDialog = std::make_unique<KQRUpdateDialog>();
        updateDialog->check4NewVersion(true);
    };
    Startup::afterFirstPaint(window.get(), [&] { Startup::whenFree(window.get(), windowBusy, startWork); });

    // Later copies hand their documents to this one.
    auto bringToFront = [&window] {
        window->showNormal();
        window->raise();
        window->activateWindow();
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, window.get(), bringToFront);
    // A handed document is taken only when the window is free for it: one the program never gets
    // to, because it ends first, stays with the later start.
    instance.setReady([windowBusy] { return !windowBusy() && !Startup::dialogOpen(); });
    QObject::connect(&instance, &SingleInstance::fileReceived, window.get(),
                     [&window, bringToFront, windowBusy](const QString &path) {
                         Startup::whenNoDialog(window.get(), windowBusy, [&window, bringToFront, path] {
                             bringToFront();
                             window->openDocument(path, false, false);
                         });
                     });

    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);

    switch (WelcomeStart::dialogAtStart(!startDocuments.isEmpty())) {
    case WelcomeStart::WelcomePage:
        QTimer::singleShot(WelcomeStart::Delay, window.get(), [&window, windowBusy] {
            Startup::whenFree(window.get(), windowBusy, [&window] { window->displayWelcomePage(); });
        });
        break;
    case WelcomeStart::Tips:
        QTimer::singleShot(WelcomeStart::Delay, window.get(), [&window, windowBusy] {
            Startup::whenFree(window.get(), windowBusy, [&window] { window->displayTip(); });
        });
        break;
    case WelcomeStart::NoDialog:
        break;
    }

    auto *eater = new KeyPressEater;
    app.installEventFilter(eater);

    // Shown last: the window reaches the screen as the event loop starts.
    window->show();
    const int result = app.exec();
    instance.stopListening();

    updateDialog.reset();
    Restarter::finish(result, QCoreApplication::arguments(), QCoreApplication::applicationFilePath());
    window.reset();
    mainWindow = nullptr;
    spellChecker = nullptr;
    checker.reset();
    splash.reset();
    settings.reset();
    return result;
}
