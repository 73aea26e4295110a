/*
 * Tests the language-selection dialog against QSettings, a ScriptedPrompter and a fake main
 * window. The dialog checks the radio button for the stored language number and on OK stores the
 * chosen one. Only when the choice changed and a document and host were handed over does it ask
 * whether to restart now. Restarting now goes through closeForRestart, which saves and then closes
 * via the DocumentHost and stores the path to reopen. changeLanguageAndRestart runs the dialog
 * modally and reports whether a restart was agreed.
 */
#include "app/language/kqrlanguagewidget.h"
#include "document/completerstore.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{
// Records what the dialog asks of the main window.
class FakeHost : public DocumentHost
{
public:
    // Returned by saveDocument; the rows use 0 for saved, 1 for a cancelled save question and 2
    // for a failed save.
    int saveResult = 0;
    bool closeResult = true;
    QString pathAfterSave; // what the document's path becomes once saved
    // Points at the test's own path variable, so a successful save can change what the path getter
    // of closeForRestart reads afterwards.
    QString *documentPath = nullptr;
    // Each call is logged as text with its bools printed as numbers, so saveDocument(false, false)
    // appears as "save(0,0)".
    QStringList calls;

    // Only a result of 0, with a path pointer and a non-empty pathAfterSave, overwrites the path,
    // in the way a new document gets its path from the save question.
    int saveDocument(bool saveAs, bool noAsk) override
    {
        calls << QStringLiteral("save(%1,%2)").arg(saveAs).arg(noAsk);
        if (saveResult == 0 && documentPath && !pathAfterSave.isEmpty())
            *documentPath = pathAfterSave;
        return saveResult;
    }
    bool closeDocument(bool save) override
    {
        calls << QStringLiteral("close(%1)").arg(save);
        return closeResult;
    }
};

} // namespace

class tst_LanguageWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void loadChecksTheStoredLanguage_data();
    void loadChecksTheStoredLanguage();
    void okAndCancelWithoutRestart_data();
    void okAndCancelWithoutRestart();
    void laterRestartAsksOnlyOnce();
    void laterRestartKeepsTheRunningLanguagesLists();
    void restartNeedsSavedAndClosedDocument_data();
    void restartNeedsSavedAndClosedDocument();
    void reopenPathIsReadAfterTheSave();
    void languageCommandReportsTheRestart();

private:
    // Created once in initTestCase; the settings themselves are cleared before every case by init.
    std::unique_ptr<TestEnv> m_env;
};

void tst_LanguageWidget::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // Pins both constants, so any change to their values fails here.
    QCOMPARE(KQRLanguageWidget::RESTART_CODE, 1000);
    QCOMPARE(KQRLanguageWidget::reopenFilenameKey, QStringLiteral("file/reopenFilename"));
}

void tst_LanguageWidget::init()
{
    // Runs before every row, so no stored language or reopen key leaks from one case into the
    // next.
    QSettings().clear();
}

// Joins the object names of all checked radio buttons with commas: empty when none is checked, and
// both names listed if two were ever checked at once.
static QString checkedButton(const KQRLanguageWidget &w)
{
    QStringList checked;
    for (QRadioButton *b : w.findChildren<QRadioButton *>())
        if (b->isChecked())
            checked << b->objectName();
    return checked.join(QLatin1Char(','));
}

void tst_LanguageWidget::loadChecksTheStoredLanguage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("button");
    // CTest runs this on a French system: the program runs in German, and the dialog says so.
    QTest::newRow("no setting") << QVariant() << "radioButtonLangGerman";
    QTest::newRow("German") << QVariant(42) << "radioButtonLangGerman";
    QTest::newRow("German user") << QVariant(53) << "radioButtonLangGerman_2";
    QTest::newRow("Spanish") << QVariant(111) << "radioButtonLangSpanish";
    QTest::newRow("Spanish user") << QVariant(54) << "radioButtonLangSpanish_2";
    QTest::newRow("English") << QVariant(31) << "radioButtonLangEnglish";
    QTest::newRow("English user") << QVariant(55) << "radioButtonLangEnglish_2";
    QTest::newRow("English USA") << QVariant(51) << "radioButtonLangEnglishUS";
    QTest::newRow("Russian") << QVariant(96) << "radioButtonLangEnglishUS_2";
    QTest::newRow("Greek") << QVariant(43) << "radioButtonLangGriechisch";
    QTest::newRow("Romanian") << QVariant(95) << "radioButtonLangRumaenisch";
    QTest::newRow("Finnish") << QVariant(36) << "radioButtonLangFinnish";
    // A number with no button leaves every button unchecked, so the expected name is empty.
    QTest::newRow("unknown number") << QVariant(44) << QString();
    // INI settings give numbers back as text.
    QTest::newRow("as text") << QVariant(QStringLiteral("111")) << "radioButtonLangSpanish";
}

void tst_LanguageWidget::loadChecksTheStoredLanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, button);
    if (stored.isValid())
        QSettings().setValue(CompleterStore::LanguageSettingsKey, stored);
    KQRLanguageWidget w;
    QCOMPARE(checkedButton(w), button);
    // Eleven buttons, one for each distinct name in the data rows.
    QCOMPARE(w.findChildren<QRadioButton *>().size(), 11);
    QCOMPARE(w.findChild<QRadioButton *>("radioButtonLangRumaenisch")->text(), QStringLiteral("Rumänisch"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Sprachauswahl"));

    // After a choice, loading a number without a button must clear it again.
    w.findChild<QRadioButton *>("radioButtonLangGerman")->setChecked(true);
    // Stored before show, so the dialog must re-read the setting on show or on Cancel; either way
    // none stays checked.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 44);
    w.show();
    QTest::mouseClick(w.findChild<QPushButton *>("pushButtonCancel"), Qt::LeftButton);
    QCOMPARE(checkedButton(w), QString());
}

// Columns: the stored value, the button to click (empty for none), OK or Cancel, whether document
// and host are handed over, and the expected setting and checked button afterwards.
void tst_LanguageWidget::okAndCancelWithoutRestart_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QVariant>("expectedStored");
    QTest::addColumn<QString>("expectedChecked");

    // With nothing stored and no click, OK leaves the setting absent even though German is shown
    // as checked.
    QTest::newRow("no setting, OK on the running language stores nothing")
        << QVariant() << QString() << true << true << QVariant() << "radioButtonLangGerman";
    QTest::newRow("no setting, another choice is stored")
        << QVariant() << "radioButtonLangFinnish" << true << false << QVariant(36)
        << "radioButtonLangFinnish";
    QTest::newRow("OK with the stored language stores it again")
        << QVariant(42) << QString() << true << true << QVariant(42) << "radioButtonLangGerman";
    // Cancel puts the checked button back to the stored language and stores nothing.
    QTest::newRow("new choice then Cancel stores nothing")
        << QVariant(42) << "radioButtonLangFinnish" << false << true << QVariant(42)
        << "radioButtonLangGerman";
    // Without a host the dialog has no one to ask, so the new number is stored directly.
    QTest::newRow("no main window yet: stored without question")
        << QVariant(42) << "radioButtonLangRumaenisch" << true << false << QVariant(95)
        << "radioButtonLangRumaenisch";
}

// In every row nothing is prompted, the host is never called and no restart is requested: the
// choice is unchanged, cancelled or made without a host.
void tst_LanguageWidget::okAndCancelWithoutRestart()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, choose);
    QFETCH(bool, ok);
    QFETCH(bool, handedOver);
    QFETCH(QVariant, expectedStored);
    QFETCH(QString, expectedChecked);

    if (stored.isValid())
        QSettings().setValue(CompleterStore::LanguageSettingsKey, stored);
    ScriptedPrompter prompter;
    FakeHost host;
    KQRDocument document;
    KQRLanguageWidget w;
    if (handedOver) {
        w.setDocument(&document);
        w.setMainWindow(&host);
    }
    w.show();
    if (!choose.isEmpty())
        QTest::mouseClick(w.findChild<QRadioButton *>(choose), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton *>(ok ? "pushButtonOk" : "pushButtonCancel"), Qt::LeftButton);

    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    const QVariant now = QSettings().value(CompleterStore::LanguageSettingsKey);
    QCOMPARE(now.isValid(), expectedStored.isValid());
    if (expectedStored.isValid())
        QCOMPARE(now.toInt(), expectedStored.toInt());
    QCOMPARE(checkedButton(w), expectedChecked);
    // dump() puts the whole prompt log into the failure message.
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    QVERIFY(host.calls.isEmpty());
    QVERIFY(!w.restartRequested());
}

// Answering the second button defers the restart: the new number is stored, no reopen key is
// written and the host is left alone. Showing again and pressing OK without a change asks nothing.
void tst_LanguageWidget::laterRestartAsksOnlyOnce()
{
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    ScriptedPrompter prompter;
    FakeHost host;
    KQRDocument document;
    KQRLanguageWidget w;
    w.setDocument(&document);
    w.setMainWindow(&host);
    w.show();
    QTest::mouseClick(w.findChild<QRadioButton *>("radioButtonLangEnglish"), Qt::LeftButton);
    // The answer is queued before the click, since the question comes up inside the OK handling.
    prompter.answerChoice(1); // "Später neu starten"
    QTest::mouseClick(w.findChild<QPushButton *>("pushButtonOk"), Qt::LeftButton);

    QCOMPARE(prompter.count(Prompter::Question), 1);
    QCOMPARE(prompter.log().at(0).title, QStringLiteral("Sprache wurde geändert"));
    // Button order matters: index 0 restarts now, index 1 defers.
    QCOMPARE(prompter.log().at(0).buttons,
             QStringList({QStringLiteral("Jetzt neu starten"), QStringLiteral("Später neu starten")}));
    QVERIFY(prompter.hasText(QStringLiteral("Soll das Programm jetzt neu gestartet werden?")));
    QVERIFY(
        prompter.hasText(QStringLiteral("(Die neue Spracheinstellung erfordert einen Programm-Neustart)")));
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 31);
    QVERIFY(!QSettings().contains(KQRLanguageWidget::reopenFilenameKey));
    QVERIFY(host.calls.isEmpty());
    QVERIFY(!w.restartRequested());

    // The same dialog again, OK without a change: nothing to ask.
    w.show();
    QCOMPARE(checkedButton(w), QStringLiteral("radioButtonLangEnglish"));
    QTest::mouseClick(w.findChild<QPushButton *>("pushButtonOk"), Qt::LeftButton);
    QCOMPARE(prompter.count(Prompter::Question), 1);
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 31);
}

void tst_LanguageWidget::laterRestartKeepsTheRunningLanguagesLists()
{
    // The program runs in German; Spanish is chosen for the next start.
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    // The running language stays apart from the stored one, and the completer lists follow the
    // running language.
    CompleterStore::setRunningLanguage(42);
    ScriptedPrompter prompter;
    FakeHost host;
    KQRDocument document;
    KQRLanguageWidget w;
    w.setDocument(&document);
    w.setMainWindow(&host);
    w.show();
    QTest::mouseClick(w.findChild<QRadioButton *>("radioButtonLangSpanish"), Qt::LeftButton);
    prompter.answerChoice(1); // "Später neu starten"
    QTest::mouseClick(w.findChild<QPushButton *>("pushButtonOk"), Qt::LeftButton);
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 111);

    // Until the restart the German lists stay in use: a word added now joins them, not a
    // Spanish group under German titles that no language would ever show.
    QCOMPARE(CompleterStore::interfaceLanguage(), 42);
    // After 111 is stored for the next start, the group name is still built from the running 42.
    QCOMPARE(CompleterStore::languageGroup(QSettings()), QStringLiteral("completer_42"));
    CompleterStore::writeEntry(2, QStringLiteral("Mängel"), QStringLiteral("Raumname"),
                               {QStringLiteral("Küche")});
    QSettings settings;
    QCOMPARE(settings.value("completer_42/Mängel/Raumname/values/1/centry").toString(),
             QStringLiteral("Küche"));
    // No group for the newly chosen language is created before the restart.
    QVERIFY(!settings.childGroups().contains("completer_111"));

    // The dialog shows the choice for the next start.
    w.show();
    QCOMPARE(checkedButton(w), QStringLiteral("radioButtonLangSpanish"));
    w.reject();
    // Reset here because init clears only the settings, not the running language.
    CompleterStore::setRunningLanguage(0);
}

// Close is attempted only after a save that returned 0, and a restart needs both to succeed; save
// is always called with saveAs and noAsk false.
void tst_LanguageWidget::restartNeedsSavedAndClosedDocument_data()
{
    QTest::addColumn<int>("saveResult");
    QTest::addColumn<bool>("closeResult");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("calls");

    const QStringList both{QStringLiteral("save(0,0)"), QStringLiteral("close(0)")};
    QTest::newRow("saved and closed") << 0 << true << true << both;
    QTest::newRow("save question cancelled")
        << 1 << true << false << QStringList{QStringLiteral("save(0,0)")};
    QTest::newRow("save failed") << 2 << true << false << QStringList{QStringLiteral("save(0,0)")};
    QTest::newRow("close failed") << 0 << false << false << both;
}

void tst_LanguageWidget::restartNeedsSavedAndClosedDocument()
{
    QFETCH(int, saveResult);
    QFETCH(bool, closeResult);
    QFETCH(bool, restart);
    QFETCH(QStringList, calls);

    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    ScriptedPrompter prompter;
    FakeHost host;
    host.saveResult = saveResult;
    host.closeResult = closeResult;
    // The host gets no path pointer, so the reopen path stays empty.
    KQRDocument document; // new and never saved: no path
    KQRLanguageWidget w;
    w.setDocument(&document);
    w.setMainWindow(&host);
    w.show();
    QTest::mouseClick(w.findChild<QRadioButton *>("radioButtonLangGriechisch"), Qt::LeftButton);
    prompter.answerChoice(0); // "Jetzt neu starten"
    QTest::mouseClick(w.findChild<QPushButton *>("pushButtonOk"), Qt::LeftButton);

    QCOMPARE(host.calls, calls);
    QCOMPARE(w.restartRequested(), restart);
    // The language is stored either way; it applies at the next start.
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 43);
    // The reopen key is written only when the restart goes ahead.
    QCOMPARE(QSettings().contains(KQRLanguageWidget::reopenFilenameKey), restart);
    if (restart)
        QCOMPARE(QSettings().value(KQRLanguageWidget::reopenFilenameKey).toString(), QString());

    // Staying in the program: a second OK does not ask again.
    if (!restart) {
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>("pushButtonOk"), Qt::LeftButton);
        QCOMPARE(prompter.count(Prompter::Question), 1);
        QCOMPARE(host.calls, calls);
    }
}

// closeForRestart is static and takes the host and a getter for the path. The getter is read after
// the save, so a path the save assigned is the one stored, and a refused save removes any key left
// from before.
void tst_LanguageWidget::reopenPathIsReadAfterTheSave()
{
    // A new document gets its path in the save question; that is the one to reopen.
    FakeHost host;
    QString path;
    host.documentPath = &path;
    host.pathAfterSave = QStringLiteral("/projects/Neubau.wl2");
    // The lambda captures path by reference, so it sees the value saveDocument wrote.
    QVERIFY(KQRLanguageWidget::closeForRestart(&host, [&path] { return path; }));
    QCOMPARE(QSettings().value(KQRLanguageWidget::reopenFilenameKey).toString(), host.pathAfterSave);

    // A stale key from before does not survive a refused restart.
    host.saveResult = 1;
    QVERIFY(!KQRLanguageWidget::closeForRestart(&host, [&path] { return path; }));
    QVERIFY(!QSettings().contains(KQRLanguageWidget::reopenFilenameKey));
    // A null host is refused at once.
    QVERIFY(!KQRLanguageWidget::closeForRestart(nullptr, [&path] { return path; }));
}

// changeLanguageAndRestart enters a modal loop, so the clicks are scheduled with a zero-delay
// timer and run from inside that loop.
void tst_LanguageWidget::languageCommandReportsTheRestart()
{
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    ScriptedPrompter prompter;
    FakeHost host;
    KQRDocument document;
    KQRLanguageWidget w;

    // The command runs the dialog modally; the user picks Russian and restarts now.
    prompter.answerChoice(0);
    // The timer uses w as its context, so the lambda is dropped if the widget goes away before it
    // fires.
    QTimer::singleShot(0, &w, [&w] {
        QTest::mouseClick(w.findChild<QRadioButton *>("radioButtonLangEnglishUS_2"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton *>("pushButtonOk"), Qt::LeftButton);
    });
    QVERIFY(w.changeLanguageAndRestart(&document, &host));
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 96);

    // Cancelled in the dialog: no restart.
    QTimer::singleShot(0, &w, [&w] {
        QTest::mouseClick(w.findChild<QRadioButton *>("radioButtonLangGerman"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton *>("pushButtonCancel"), Qt::LeftButton);
    });
    QVERIFY(!w.changeLanguageAndRestart(&document, &host));
    // Cancel stores nothing, so the number from the first run stays.
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), 96);
    // Only the first run asked; the cancelled one never reached the question.
    QCOMPARE(prompter.count(Prompter::Question), 1);
}

// QTEST_MAIN supplies main and runs the slots; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(tst_LanguageWidget)
#include "tst_languagewidget.moc"
