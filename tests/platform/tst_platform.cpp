#include "platform/clock.h"
#include "platform/endpoints.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "testenv.h"

#include <QFileInfo>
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
    QCOMPARE(Prompter::instance()->choose(Prompter::Question, nullptr, "T", "Neu?", "Info", {"Jetzt", "Später"}, 0), 1);
    QCOMPARE(Prompter::instance()->choose(Prompter::Question, nullptr, "T", "Neu?", "Info", {"Jetzt", "Später"}, 0), 0);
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

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
