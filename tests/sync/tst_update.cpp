// The update check against a local server.
#include "httpstandin.h"
#include "testenv.h"

#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "sync/update/kqrupdatedialog.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

// Tests KQRUpdateDialog against an HttpStandIn that serves the version list, with prompts caught
// by a ScriptedPrompter created in the test.
class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void compareVersions_data();
    void compareVersions();
    void versionLines_data();
    void versionLines();
    void suppression_data();
    void suppression();
    void checkBoxSettings();
    void updateOpensTheUpdatePage();
    void endlessReply_data();
    void endlessReply();

private:
    // Runs one check; returns the update text when the dialog came up (then closed with
    // Abbrechen, or Update... when update is set), else a null string.
    QString check(bool silent, bool update = false);

    // versions and status are read by the server's answer at request time, so a test sets them
    // after init() and before check().
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<HttpStandIn> server;
    std::unique_ptr<KQRUpdateDialog> dialog;
    QByteArray versions;
    int status = 200;
    // The state of the "do not show again" box at the moment the dialog was seen by check().
    bool checkedWhenShown = false;
};

void TestUpdate::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

// Clearing the settings removes the suppression keys that an earlier test row stored.
void TestUpdate::init()
{
    QSettings().clear();
    server = std::make_unique<HttpStandIn>();
    // Only /versions.txt is served, with the current status and body. Every other target gets 404.
    server->answer = [this](const HttpStandIn::Request &r) {
        if (r.target == "/versions.txt")
            return HttpStandIn::Reply{status, versions};
        return HttpStandIn::Reply{404, ""};
    };
    qputenv("WERKOLOG_ENDPOINT_UPDATE", server->base().toUtf8());
    dialog = std::make_unique<KQRUpdateDialog>();
    // Resets the status because the "server error" row sets 500.
    status = 200;
}

// A 20 ms timer polls whenever the event loop runs, including while done.wait() spins it. If the
// dialog is visible, the timer records its text and box state and clicks one of its buttons. If
// the dialog never appears, shown stays null.
QString TestUpdate::check(bool silent, bool update)
{
    QString shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!dialog->isVisible())
            return;
        shown = dialog->ui.teUpdateText->toPlainText();
        checkedWhenShown = dialog->ui.chbxDoNotShowAgain->isChecked();
        (update ? dialog->ui.pbUpdate : dialog->ui.pbClose)->click();
    });
    closer.start(20);
    QSignalSpy done(dialog.get(), &KQRUpdateDialog::checkFinished);
    dialog->check4NewVersion(silent);
    // "<no answer>" is not null, so a missing checkFinished fails both text comparisons and the
    // null checks.
    if (!done.wait(10000))
        return QStringLiteral("<no answer>");
    return shown;
}

// Results: 1, -1 and 0 for later, earlier and equal. -2 and -3 mean the first or the second text
// is empty, and -4 and -5 mean the first or the second text is not a platform word followed by a
// year-month-day date. With both texts empty, the first is checked first and the result is -2.
void TestUpdate::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("later") << "Linux 2017-01-01"
                           << "Linux 2016-12-31" << 1;
    QTest::newRow("earlier") << "Linux 2016-12-31"
                             << "Linux 2017-01-01" << -1;
    // Extra blanks between and after the parts are ignored.
    QTest::newRow("same text") << "Linux 2016-01-02"
                               << "Linux  2016-01-02 " << 0;
    // Numbers without leading zeros compare equal to padded ones.
    QTest::newRow("same date") << "Linux 2016-1-2"
                               << "Linux 2016-01-02" << 0;
    QTest::newRow("day decides") << "Linux 2016-01-03"
                                 << "Linux 2016-01-02" << 1;
    QTest::newRow("a empty") << ""
                             << "" << -2;
    QTest::newRow("b empty") << "Linux 2016-01-02"
                             << "" << -3;
    QTest::newRow("a other platform") << "MacOS 2016-01-02"
                                      << "Linux 2016-01-02" << -4;
    QTest::newRow("b other platform") << "Linux 2016-01-02"
                                      << "2016-01-02" << -5;
    // Slashes and a two-digit year are both rejected as an unreadable first text.
    QTest::newRow("slashes") << "Linux 2016/05/10"
                             << "Linux 2016-01-02" << -4;
    QTest::newRow("two-digit year") << "Linux 16-05-10"
                                    << "Linux 2016-01-02" << -4;
    QTest::newRow("b no day") << "Linux 2016-01-02"
                              << "Linux 2016-01" << -5;
}

void TestUpdate::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    QCOMPARE(KQRUpdateDialog::compareVersions(a, b), result);
}

// The installed version is Linux 2016-01-02, as the dialog texts and the "same" row show. The
// entry key is matched with its case, and an XML header makes the whole file unreadable.
void TestUpdate::versionLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("message"); // null: the dialog shows
    QTest::addColumn<QString>("dialogText");
    QTest::newRow("newer") << QByteArray("Werkolog Mac: MacOS 2016-09-01\nWerkolog Linux: Linux 2016-05-10\n")
                           << 200 << QString()
                           << "Werkolog Linux\nInstalliert: 2016-01-02\nVerfügbar: 2016-05-10";
    QTest::newRow("same, no blank") << QByteArray("Werkolog Linux:Linux 2016-01-02") << 200
                                    << "Ihr Werkolog ist auf dem neuesten Stand." << QString();
    QTest::newRow("older") << QByteArray("Werkolog Linux: Linux 2015-12-01\n") << 200 << "Fehlercode: 100"
                           << QString();
    // Fehlercode -4 is the code compareVersions gives for a first text without its platform word,
    // so the available version is the first argument.
    QTest::newRow("no platform word")
        << QByteArray("Werkolog Linux: 2016-05-10\n") << 200 << "Fehlercode: -4" << QString();
    QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?>\nWerkolog Linux: Linux 2016-05-10\n") << 200
                         << "Fehler beim Lesen der Versionsdatei!\nBitte wenden" << QString();
    QTest::newRow("key in other case") << QByteArray("werkolog linux: Linux 2016-05-10\n") << 200
                                       << "Es wurde kein Versionseintrag für Linux gefunden." << QString();
    QTest::newRow("server error") << QByteArray() << 500 << "Der Update-Server ist nicht erreichbar."
                                  << QString();
}

// A null message means the dialog came up and nothing was prompted. Otherwise exactly one prompt
// with the update manager title must carry the message.
void TestUpdate::versionLines()
{
    QFETCH(QByteArray, file);
    QFETCH(int, httpStatus);
    QFETCH(QString, message);
    QFETCH(QString, dialogText);
    versions = file;
    status = httpStatus;
    ScriptedPrompter prompter;
    QCOMPARE(check(false), dialogText);
    if (message.isNull()) {
        QVERIFY(prompter.log().isEmpty());
    } else {
        QCOMPARE(prompter.log().size(), 1);
        QVERIFY2(prompter.log().first().text.contains(message), qPrintable(prompter.dump()));
        QCOMPARE(prompter.log().first().title, QString("Quelmar Update Manager"));
    }
    // Silent: nothing but a newer version is ever reported.
    prompter.clear();
    // The closer timer also closes a dialog that the silent check brings up for the "newer" row.
    check(true);
    QVERIFY(prompter.log().isEmpty());
}

// Suppression holds only when showDialog is 0 and the stored version equals the available one. An
// older stored version, or none, shows the dialog again.
void TestUpdate::suppression_data()
{
    QTest::addColumn<int>("showDialog");
    QTest::addColumn<QString>("lastChecked");
    QTest::addColumn<bool>("shown");
    QTest::newRow("not suppressed") << 1 << "Linux 2016-05-10" << true;
    QTest::newRow("suppressed this version") << 0 << "Linux 2016-05-10" << false;
    QTest::newRow("suppressed an older one") << 0 << "Linux 2016-03-01" << true;
    QTest::newRow("suppressed, nothing stored") << 0 << "" << true;
}

void TestUpdate::suppression()
{
    QFETCH(int, showDialog);
    QFETCH(QString, lastChecked);
    QFETCH(bool, shown);
    versions = "Werkolog Linux: Linux 2016-05-10\n";
    QSettings().setValue("updateCheck/showDialog", showDialog);
    if (!lastChecked.isEmpty())
        QSettings().setValue("updateCheck/lastCheckedVersion", lastChecked);
    {
        // Signals are blocked so that setting the box writes no settings, since toggling it writes
        // them, as checkBoxSettings shows.
        const QSignalBlocker quiet(dialog->ui.chbxDoNotShowAgain); // as left by an earlier run
        dialog->ui.chbxDoNotShowAgain->setChecked(true);
    }
    // Starts true, so the check below passes only if the shown dialog cleared the box.
    checkedWhenShown = true;
    QCOMPARE(!check(true).isNull(), shown);
    if (shown && showDialog == 0)
        QVERIFY(!checkedWhenShown); // offered again with the box cleared
}

// Toggling the box writes the settings immediately. Checked stores showDialog 0 and the available
// version, and unchecked stores 1 and removes the version key.
void TestUpdate::checkBoxSettings()
{
    versions = "Werkolog Linux: Linux 2016-05-10\n";
    check(true);
    QCOMPARE(dialog->availableVersion(), QString("Linux 2016-05-10"));
    dialog->ui.chbxDoNotShowAgain->setChecked(true);
    QCOMPARE(QSettings().value("updateCheck/showDialog").toInt(), 0);
    QCOMPARE(QSettings().value("updateCheck/lastCheckedVersion").toString(), QString("Linux 2016-05-10"));
    dialog->ui.chbxDoNotShowAgain->setChecked(false);
    QCOMPARE(QSettings().value("updateCheck/showDialog").toInt(), 1);
    QVERIFY(!QSettings().contains("updateCheck/lastCheckedVersion"));
    // The next silent check shows it again.
    QVERIFY(!check(true).isNull());
    // Interactive: the box is hidden.
    check(false);
    QVERIFY(dialog->ui.chbxDoNotShowAgain->isHidden());
}

// The update button opens base + "/update.php" through the recording opener and accepts the
// dialog.
void TestUpdate::updateOpensTheUpdatePage()
{
    versions = "Werkolog Linux: Linux 2016-05-10\n";
    RecordingOpener opener;
    QVERIFY(!check(false, true).isNull());
    QCOMPARE(opener.opened, QList<QUrl>{QUrl(server->base() + "/update.php")});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Plain http only reaches a server on this machine.
    qputenv("WERKOLOG_ENDPOINT_UPDATE", "http://updates.example.com");
    QCOMPARE(KQRUpdateDialog::serverUrl(), QString("https://updates.example.com"));
}

// A reply without end is read up to what a version list can be, then dropped; a version
// line within that is still taken.
void TestUpdate::endlessReply_data()
{
    // head is the data the endless server sends first. Each row runs once interactive and once
    // silent, each time with a fresh server and prompter.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("dialogText");
    QTest::addColumn<QString>("message");
    QTest::newRow("version first") << QByteArray("Werkolog Linux: Linux 2016-05-10\n")
                                   << "Werkolog Linux\nInstalliert: 2016-01-02\nVerfügbar: 2016-05-10"
                                   << QString();
    QTest::newRow("filler only") << QByteArray() << QString()
                                 << "Es wurde kein Versionseintrag für Linux gefunden.";
}

void TestUpdate::endlessReply()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, dialogText);
    QFETCH(QString, message);
    for (const bool silent : {false, true}) {
        EndlessServer endless;
        endless.head = head;
        qputenv("WERKOLOG_ENDPOINT_UPDATE", endless.base().toUtf8());
        ScriptedPrompter prompter;
        const QString shown = check(silent);
        QCOMPARE(shown, dialogText);
        // The client must close the connection itself, within 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(endless.clientClosed, 10000);
        // Socket buffers take some megabytes; reading everything would have reached the bound.
        QVERIFY2(endless.written < 64 * 1024 * 1024, qPrintable(QString::number(endless.written)));
        // A silent check never prompts. An interactive one prompts once, and only when no version
        // line came before the bound.
        if (silent || message.isNull()) {
            QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
        } else {
            QCOMPARE(prompter.log().size(), 1);
            QVERIFY2(prompter.log().first().text.contains(message), qPrintable(prompter.dump()));
        }
    }
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
