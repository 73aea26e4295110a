// "Kurzlehrgang starten" and the other help pages on a desktop with and without a browser: the
// desktop's opener runs, and when it gives up the user is told instead of left waiting.
#include "app/kqrmainwindow.h"
#include "app/welcome/kqrtipswidget.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QTextBrowser>
#include <QtTest>

class TestHelpBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void shortCourse_data();
    void shortCourse();

private:
    std::unique_ptr<TestEnv> env;
    QByteArray path;
};

void TestHelpBrowser::initTestCase()
{
    env = std::make_unique<TestEnv>();
    path = qgetenv("PATH");
}

void TestHelpBrowser::cleanup()
{
    qputenv("PATH", path);
}

void TestHelpBrowser::shortCourse_data()
{
    QTest::addColumn<QString>("opener"); // the desktop's xdg-open; empty: none installed
    QTest::addColumn<bool>("told");
    // What xdg-open says when it finds no browser: exit code 3.
    QTest::newRow("browser starts") << "exit 0" << false;
    QTest::newRow("no browser") << "exit 3" << true;
    QTest::newRow("no opener at all") << "" << true;
}

void TestHelpBrowser::shortCourse()
{
    QFETCH(QString, opener);
    QFETCH(bool, told);
    // A desktop of its own: only this folder's programs exist.
    const QString bin = env->file(QStringLiteral("bin%1").arg(QTest::currentDataTag()).remove(' '));
    QVERIFY(QDir().mkpath(bin));
    if (!opener.isEmpty()) {
        QFile script(bin + "/xdg-open");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1/opened'\n%2\n").arg(bin, opener).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    ScriptedPrompter prompter;
    KQRMainWindow w;
    KQRTipsWidget *welcome = w.welcomeDialog();
    QVERIFY(welcome);
    emit welcome->findChild<QTextBrowser *>()->anchorClicked(QUrl("startHelp"));

    // The desktop's opener has run and is done.
    if (!opener.isEmpty())
        QTRY_VERIFY(QFile::exists(bin + "/opened"));
    QTRY_VERIFY(qApp->findChildren<QProcess *>("desktopOpener").isEmpty());
    if (told) {
        QTRY_COMPARE(prompter.count(Prompter::Warning), 1);
        const ScriptedPrompter::Entry &message = prompter.log().first();
        QCOMPARE(message.title, QString("Hilfe"));
        QVERIFY2(message.text.startsWith("Es konnte kein Browser gestartet werden"),
                 qPrintable(message.text));
        QVERIFY2(message.text.contains("/Kurzlehrgang.htm"), qPrintable(message.text));
    } else {
        QCOMPARE(prompter.count(Prompter::Warning), 0);
    }
    if (!opener.isEmpty()) {
        QFile opened(bin + "/opened");
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QVERIFY(opened.readAll().trimmed().endsWith("/Kurzlehrgang.htm"));
    }
}

QTEST_MAIN(TestHelpBrowser)
#include "tst_helpbrowser.moc"
