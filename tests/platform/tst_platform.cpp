#include "platform/busycursor.h"
#include "platform/childenvironment.h"
#include "platform/clock.h"
#include "platform/endpoints.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "testenv.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void scriptedPrompterAnswersAndLogs();
    void tempFolderIsPrivateAndUnique();
    void clockCanBeFixed();
    void openerUsesFileUrls();
    void endpointOverride();
    void childrenGetNoSecrets();
    void desktopOpenerGetsNoSecrets();
    void busyCursorRunsEventsOnlyWhenItShows();
};

void TestPlatform::scriptedPrompterAnswersAndLogs()
{
    ScriptedPrompter p;
    QCOMPARE(Prompter::instance(), static_cast<Prompter *>(&p));
    p.answer(QMessageBox::No);
    QCOMPARE(Prompter::question(nullptr, "T", "Frage?"), QMessageBox::No);
    // Unscripted: the default button, else the first accepting button.
    QCOMPARE(Prompter::question(nullptr, "T", "Zwei?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             QMessageBox::No);
    QCOMPARE(Prompter::warning(nullptr, "W", "Achtung"), QMessageBox::Ok);
    QVERIFY(Prompter::instance()->getSaveFileName(nullptr, "S", "", "").isEmpty());
    p.answerText("/x/y.wl2");
    QCOMPARE(Prompter::instance()->getOpenFileName(nullptr, "O", "", ""), QString("/x/y.wl2"));
    QCOMPARE(p.log().size(), 5);
    QCOMPARE(p.count(Prompter::Question), 2);
    QCOMPARE(p.log().at(2).text, QString("Achtung"));
    QVERIFY(p.hasText("Zwei?"));

    // Own button wording: the scripted index, else the default one.
    p.answerChoice(1);
    QCOMPARE(Prompter::instance()->choose(Prompter::Question, nullptr, "T", "Neu?", "Info",
                                          {"Jetzt", "Später"}, 0),
             1);
    QCOMPARE(Prompter::instance()->choose(Prompter::Question, nullptr, "T", "Neu?", "Info",
                                          {"Jetzt", "Später"}, 0),
             0);
    QCOMPARE(p.log().last().buttons, QStringList({"Jetzt", "Später"}));
    QCOMPARE(p.log().last().informativeText, QString("Info"));
    {
        auto notice = Prompter::instance()->showNotice(nullptr, "Bitte warten", "Läuft");
        QVERIFY(notice);
    }
    QCOMPARE(p.count(Prompter::Notice), 1);
}

void TestPlatform::tempFolderIsPrivateAndUnique()
{
    TestEnv env;
    const QString dir = TempFolder::path();
    QVERIFY(!dir.isEmpty());
    QFileInfo fi(dir);
    QVERIFY(fi.isDir());
    QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    const QString a = TempFolder::createFile("doc", ".wl2");
    const QString b = TempFolder::createFile("doc", ".wl2");
    QVERIFY(QFileInfo::exists(a));
    QVERIFY(a != b);
    QVERIFY(a.startsWith(dir + "/doc") && a.endsWith(".wl2"));
    const QString d = TempFolder::createDir("img");
    QVERIFY(QFileInfo(d).isDir());
}

void TestPlatform::clockCanBeFixed()
{
    const QDateTime fixed(QDate(2014, 5, 21), QTime(7, 30));
    Clock::setFixed(fixed);
    QCOMPARE(Clock::now(), fixed);
    QCOMPARE(Clock::today(), QDate(2014, 5, 21));
    Clock::setFixed(QDateTime());
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestPlatform::openerUsesFileUrls()
{
    RecordingOpener rec;
    QVERIFY(Opener::openLocalFile("/tmp/a b/ä.pdf"));
    QCOMPARE(rec.opened.size(), 1);
    QVERIFY(rec.opened.first().isLocalFile());
    QCOMPARE(rec.opened.first().toLocalFile(), QString("/tmp/a b/ä.pdf"));
}

void TestPlatform::endpointOverride()
{
    QCOMPARE(Endpoints::url("update", "http://example.invalid/v"), QString("http://example.invalid/v"));
    qputenv("WERKOLOG_ENDPOINT_UPDATE", "http://127.0.0.1:1/v");
    QCOMPARE(Endpoints::url("update", "http://example.invalid/v"), QString("http://127.0.0.1:1/v"));
    qunsetenv("WERKOLOG_ENDPOINT_UPDATE");
}

namespace
{
// Shell words that write the environment to the file named by $0, whole or not at all.
const char *const writeEnvironment = "env > \"$0.part\" && mv \"$0.part\" \"$0\"";

// The environment a child wrote to seen; empty when none came within the budget.
QByteArray environmentSeen(const QString &seen)
{
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(seen); }, 30000))
        return QByteArray();
    QFile file(seen);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Children get an environment without the deployment secrets; the program itself keeps
// them, and so does its own restart.
void TestPlatform::childrenGetNoSecrets()
{
    qputenv("WERKOLOG_CLOUD_KEY", "schluessel-123");
    qputenv("WERKOLOG_CLOUD_SECRET", "geheimnis-456");
    ChildEnvironment::withholdSecrets();
    QCOMPARE(ChildEnvironment::secret("WERKOLOG_CLOUD_KEY"), QByteArray("schluessel-123"));
    QCOMPARE(ChildEnvironment::secret("WERKOLOG_CLOUD_SECRET"), QByteArray("geheimnis-456"));
    const QProcessEnvironment restart = ChildEnvironment::restartEnvironment();
    QCOMPARE(restart.value("WERKOLOG_CLOUD_SECRET"), QString("geheimnis-456"));

    // Started and detached, as the mail program is.
    TestEnv env;
    const QString seen = env.file("seen-by-child.txt");
    QVERIFY(QProcess::startDetached("/bin/sh", {"-c", writeEnvironment, seen}));
    const QByteArray childEnv = environmentSeen(seen);
    QVERIFY(childEnv.contains("PATH="));
    QVERIFY(!childEnv.contains("WERKOLOG_CLOUD"));
    QVERIFY(!childEnv.contains("schluessel-123"));
}

// The desktop's opener (xdg-open, and the browser or program it starts) too. Needs a
// platform that opens documents: the run under a real X server.
void TestPlatform::desktopOpenerGetsNoSecrets()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("opening documents needs a desktop platform; see tst_platform_xvfb");
    qputenv("WERKOLOG_CLOUD_KEY", "schluessel-123");
    ChildEnvironment::withholdSecrets();
    TestEnv env;
    // A stand-in xdg-open first on the PATH writes down the environment it was given.
    const QString bin = env.file("bin");
    QVERIFY(QDir().mkpath(bin));
    const QString seen = env.file("seen-by-xdg-open.txt");
    {
        QFile script(bin + "/xdg-open");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\nexec /bin/sh -c '") + writeEnvironment + "' \"" +
                     QFile::encodeName(seen) + "\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + path);
    Opener::setInstance(nullptr);
    const bool opened = Opener::openLocalFile(env.file("bericht.pdf"));
    qputenv("PATH", path);
    QVERIFY(opened);
    const QByteArray childEnv = environmentSeen(seen);
    QVERIFY(childEnv.contains("PATH="));
    QVERIFY(!childEnv.contains("WERKOLOG_CLOUD"));
}

// Work under the wait cursor must not have events run in its middle: a queued answer there
// (a damaged file closing its document) would pull the data from under it.
void TestPlatform::busyCursorRunsEventsOnlyWhenItShows()
{
    QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
    int ran = 0;
    auto post = [&ran] {
        QMetaObject::invokeMethod(
            qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
    };
    post();
    BusyCursor::set();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(ran, 1); // shown: events ran so it appears
    post();
    {
        KQROverrideCursor nested;
        QCOMPARE(ran, 1);
    }
    BusyCursor::set();
    BusyCursor::restore();
    QCOMPARE(ran, 1);
    QVERIFY(QApplication::overrideCursor());
    BusyCursor::restore();
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(ran, 1);
    QCoreApplication::processEvents();
    QCOMPARE(ran, 2);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
