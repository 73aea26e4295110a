#include "app/kqrmainwindow.h"
#include "app/singleinstance.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

// The real program, started as a process of its own.
namespace
{
// The per-user runtime folder where the program keeps its socket; the child processes
// inherit it.
void privateRuntimeFolder(const QString &root)
{
    const QString runtime = root + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

// The settings file the programs share with this test, named once: a settings object made while
// a program holds the file's lock would wait for it.
QString settingsFile;

// Whether the process has come to a stop.
bool hasStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true; // gone
    const QByteArray line = stat.readAll();
    // The state follows the command name in parentheses.
    const int end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) == "T";
}

// Stops a program for the length of a test, as a long print or save would hold it, and lets it
// go on at the end whatever the test's outcome. It is stopped while it writes no settings: a
// program stopped with the settings file's lock, or killed with it half written, holds up every
// later writer for half a minute or more, this test's own included, which no long print does.
class Stopped
{
public:
    explicit Stopped(qint64 pid) : m_pid(pid)
    {
        // A program that ended has no process of its own: 0 would stop this test's whole group.
        if (pid <= 0)
            return;
        const QString settingsLock = settingsFile + QStringLiteral(".lock");
        for (int attempt = 0; attempt < 500; ++attempt) {
            ::kill(pid_t(pid), SIGSTOP);
            QTRY_VERIFY_WITH_TIMEOUT(hasStopped(pid), 10000);
            if (!QFileInfo::exists(settingsLock))
                return;
            ::kill(pid_t(pid), SIGCONT);
            QTest::qWait(20);
        }
    }
    ~Stopped() { resume(); }
    void resume()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGCONT);
        m_pid = 0;
    }
    // The program was killed: nothing to let go on.
    void forget() { m_pid = 0; }

private:
    qint64 m_pid;
};
} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void runningCopyTakesTheSecondCopysDocument();
    void secondStartWaitsForABusyProgram_data();
    void secondStartWaitsForABusyProgram();
    void waitingCanBeGivenUp();
    void programThatEndsMeanwhileIsTakenOver();
    void documentHandedToAProgramThatEndsIsNotLost();
    void documentHandedWhileTheProgramStartsIsNotLost();

private:
    QString program() const
    {
        return QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/src/app/werkolog";
    }
    QString copyOfSample(const QString &name) const;
    // Starts the program without a document and waits until it answers on its socket.
    bool startFirst(QProcess &first);
    // Which of the two programs holds the lock, and what the later start said, for a failure.
    static QString lockHolder(const QString &lockPath, QProcess &first, QProcess &second,
                              const QByteArray &said);
    // The recent files as the programs wrote them, parsed afresh on every call.
    QStringList recentFiles() const;
    // What the settings folder holds, and the file's own line of recent files, for a failure.
    QString settingsOnDisk() const;
    // Whether a later start says it waits for the running program, within the time a loaded
    // machine takes to start it; what it said stays readable for later diagnostics.
    bool waitsForTheRunningProgram(QProcess &later);
    QByteArray laterSaid;
    // Kills the running program and checks that the later start took over and opened handed.
    void handedDiaryIsOpenedBy(QProcess &first, QProcess &second, const QString &handed);
    QScopedPointer<TestEnv> env;
};

void TestProgram::initTestCase()
{
    env.reset(new TestEnv);
    settingsFile = QSettings().fileName();
    privateRuntimeFolder(env->path());
    QVERIFY2(QFileInfo::exists(program()), qPrintable(program()));
}

void TestProgram::init()
{
    QSettings().clear();
}

QString TestProgram::copyOfSample(const QString &name) const
{
    const QString document = env->file(name);
    QFile::remove(document);
    const QString sample =
        QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/src/Projects/Musterprojekt.wl2";
    return QFile::copy(sample, document) ? document : QString();
}

bool TestProgram::startFirst(QProcess &first)
{
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.setWorkingDirectory(env->path());
    first.start(program(), {});
    if (!first.waitForStarted())
        return false;
    // Running once it answers on its socket; a loaded machine may take long to get there.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000 && first.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::serverName());
        if (probe.waitForConnected(100))
            return true;
        QTest::qWait(100);
    }
    return false;
}

bool TestProgram::waitsForTheRunningProgram(QProcess &later)
{
    laterSaid.clear();
    const auto said = [&] {
        return (laterSaid += later.readAllStandardError()).contains("does not answer yet");
    };
    // A later start that ended has said all it will.
    if (!QTest::qWaitFor([&] { return said() || later.state() != QProcess::Running; }, 120000))
        return false;
    return said();
}

QStringList TestProgram::recentFiles() const
{
    // A settings object of this process goes on answering from what it read while the file's
    // size and time look unchanged; each reading here is of its own copy of the file.
    static int readings = 0;
    const QString copy = env->file(QStringLiteral("recent-%1.conf").arg(++readings));
    if (!QFile::copy(settingsFile, copy))
        return {};
    const QStringList files = QSettings(copy, QSettings::IniFormat).value("recentFileList").toStringList();
    QFile::remove(copy);
    return files;
}

QString TestProgram::lockHolder(const QString &lockPath, QProcess &first, QProcess &second,
                                const QByteArray &said)
{
    qint64 holder = 0;
    QString host, application;
    QLockFile(lockPath).getLockInfo(&holder, &host, &application);
    const QString firstState = first.state() == QProcess::Running
                                   ? QStringLiteral("running as %1").arg(first.processId())
                                   : QStringLiteral("ended (%1, code %2)")
                                         .arg(first.exitStatus() == QProcess::CrashExit ? "crashed" : "exit")
                                         .arg(first.exitCode());
    return QStringLiteral(
               "held by process %1 (first %2, later start %3); the first said: %4; the later start "
               "said: %5")
        .arg(holder)
        .arg(firstState)
        .arg(second.processId())
        .arg(QString::fromLocal8Bit(first.readAllStandardError()),
             QString::fromLocal8Bit(said + second.readAllStandardError()));
}

QString TestProgram::settingsOnDisk() const
{
    const QFileInfo file(settingsFile);
    QString line;
    QFile conf(file.filePath());
    if (conf.open(QIODevice::ReadOnly)) {
        while (!conf.atEnd()) {
            const QByteArray read = conf.readLine();
            if (read.startsWith("recentFileList="))
                line = QString::fromLatin1(read.trimmed());
        }
    }
    return QStringLiteral("settings folder: %1; %2")
        .arg(file.dir().entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(',')), line);
}

void TestProgram::runningCopyTakesTheSecondCopysDocument()
{
    const QString document = copyOfSample("Baustelle Nord.wl2");
    QVERIFY(!document.isEmpty());

    QProcess first;
    QVERIFY2(startFirst(first), first.readAllStandardError().constData());

    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.setWorkingDirectory(env->path());
    second.start(program(), {QFileInfo(document).fileName()}); // relative to its folder
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // The running copy opened it: the file heads its recent files, and it runs on.
    QTRY_VERIFY2_WITH_TIMEOUT(recentFiles() == QStringList({document}),
                              qPrintable(recentFiles().join(';') + " / " + first.readAllStandardError()),
                              60000);
    QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());

    first.terminate();
    QVERIFY(first.waitForFinished(60000));
}

void TestProgram::secondStartWaitsForABusyProgram_data()
{
    QTest::addColumn<bool>("withDocument");
    QTest::newRow("with a document") << true;
    QTest::newRow("without a document") << false;
}

void TestProgram::secondStartWaitsForABusyProgram()
{
    QFETCH(bool, withDocument);
    const QString document = copyOfSample(QStringLiteral("Halle Süd %1.wl2").arg(QTest::currentDataTag()));
    QVERIFY(!document.isEmpty());
    const QString workingCopyLock = document + ".workingcopy.lock";

    QProcess first;
    QVERIFY2(startFirst(first), first.readAllStandardError().constData());
    Stopped busy(first.processId());

    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.setWorkingDirectory(env->path());
    second.start(program(), withDocument ? QStringList{document} : QStringList{});
    QVERIFY(second.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("does not answer yet"), 60000);

    // It goes on waiting well past the moment earlier versions gave up, and meanwhile never
    // becomes a program of its own: it does not touch the document.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        QVERIFY2(second.state() == QProcess::Running, said.constData());
        // Asked only on failure: the question reads what the programs said.
        if (QFileInfo::exists(workingCopyLock))
            QFAIL(qPrintable(lockHolder(workingCopyLock, first, second, said)));
        QTest::qWait(100);
    }

    busy.resume();
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    if (withDocument) {
        QTRY_VERIFY2_WITH_TIMEOUT(recentFiles() == QStringList({document}),
                                  qPrintable(recentFiles().join(';') + " / " + first.readAllStandardError()),
                                  60000);
        // The first program holds the document.
        QLockFile lock(workingCopyLock);
        qint64 holder = 0;
        QString host, application;
        QVERIFY(lock.getLockInfo(&holder, &host, &application));
        QCOMPARE(holder, first.processId());
    }
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(60000));
}

void TestProgram::waitingCanBeGivenUp()
{
    // This test process is the later start; the real program is the busy one.
    QProcess first;
    QVERIFY2(startFirst(first), first.readAllStandardError().constData());
    Stopped busy(first.processId());

    ScriptedPrompter prompter;
    SingleInstance later;
    QVERIFY(!later.acquire());
    // The wait dialog comes at once here; the user stops waiting.
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, this, [&cancel] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(w);
            if (dialog && dialog->objectName() == "handOverDialog" && dialog->isVisible()) {
                cancel.stop();
                QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
            }
        }
    });
    cancel.start(50);
    QCOMPARE(later.handOver(env->file("Halle Süd.wl2"), 0), SingleInstance::GaveUp);
    QCOMPARE(prompter.count(Prompter::Warning), 1);
    QVERIFY2(prompter.hasText("antwortet aber nicht"), qPrintable(prompter.dump()));
    QVERIFY2(prompter.hasText("Halle Süd.wl2"), qPrintable(prompter.dump()));
    QVERIFY(!later.isListening());

    busy.resume();
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(60000));
}

void TestProgram::programThatEndsMeanwhileIsTakenOver()
{
    QProcess first;
    QVERIFY2(startFirst(first), first.readAllStandardError().constData());
    Stopped busy(first.processId());

    SingleInstance later;
    QVERIFY(!later.acquire());
    // The busy program dies while the later start waits for it.
    QTimer::singleShot(500, &first, [&first, &busy] {
        busy.forget();
        first.kill();
    });
    QCOMPARE(later.handOver(QString(), 60000), SingleInstance::Acquired);
    QVERIFY(later.isListening());
    QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(60000));
}

void TestProgram::documentHandedToAProgramThatEndsIsNotLost()
{
    // The running program is in the middle of opening a large diary: its size warning is up.
    const QString large = copyOfSample("Baustelle groß.wl2");
    QVERIFY(!large.isEmpty());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pad");
        db.setDatabaseName(large);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE pad (x)"));
        QVERIFY(q.exec("INSERT INTO pad VALUES (zeroblob(2200000))"));
    }
    QSqlDatabase::removeDatabase("pad");
    QSettings().setValue("file/FileSize", 1);
    const QString handed = copyOfSample("Halle Süd übergeben.wl2");
    QVERIFY(!handed.isEmpty());

    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.setWorkingDirectory(env->path());
    first.start(program(), {large});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(recentFiles().contains(large), first.readAllStandardError().constData(),
                              120000);

    // A later start hands over its diary while the warning waits for an answer.
    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.setWorkingDirectory(env->path());
    second.start(program(), {handed});
    QVERIFY(second.waitForStarted());
    // It has sent the diary and waits for an answer that does not come.
    QVERIFY2(waitsForTheRunningProgram(second), laterSaid.constData());

    // The running program ends before it gets to the handed diary (killed here; a user's quit
    // after the warning comes to the same). The diary is not lost: it is opened all the same.
    handedDiaryIsOpenedBy(first, second, handed);
}

void TestProgram::handedDiaryIsOpenedBy(QProcess &first, QProcess &second, const QString &handed)
{
    // Killed at a moment it writes no settings: a half-written lock on them would hold up the
    // later start's settings for half a minute, which is not what this test is about.
    {
        Stopped atRest(first.processId());
        atRest.forget();
    }
    first.kill();
    QVERIFY(first.waitForFinished(60000));
    // The lock file is made empty and written a moment later: its holder is read once written.
    QLockFile lock(handed + ".workingcopy.lock");
    qint64 holder = 0;
    QString host, application;
    QTRY_VERIFY2_WITH_TIMEOUT(lock.getLockInfo(&holder, &host, &application),
                              qPrintable(QString("second start: %1, exit code %2")
                                             .arg(second.state() == QProcess::Running ? "running" : "ended")
                                             .arg(second.exitCode())),
                              120000);
    QCOMPARE(holder, second.processId());
    // The open after the lock makes the working copy and builds every list: on a loaded machine
    // that takes as long as the start did.
    QTRY_VERIFY2_WITH_TIMEOUT(
        recentFiles().contains(handed),
        qPrintable(QString("second start %1; working copy %2; %3; %4")
                       .arg(second.state() == QProcess::Running ? "running" : "ended")
                       .arg(QFileInfo::exists(handed + ".workingcopy") ? "made" : "missing")
                       .arg(settingsOnDisk())
                       .arg(QString::fromLocal8Bit(laterSaid + second.readAllStandardError()))),
        120000);

    second.terminate();
    QVERIFY(second.waitForFinished(60000));
}

void TestProgram::documentHandedWhileTheProgramStartsIsNotLost()
{
    // A synchronised diary while no Dropbox folder is found: the window asks about it while it
    // is being built, before the program takes documents.
    {
        QSettings settings;
        settings.beginGroup("syncFileList");
        settings.beginWriteArray("syncFiles", 1);
        settings.setArrayIndex(0);
        settings.setValue("filePath", env->file("Synchron.wl2"));
        settings.endArray();
        settings.endGroup();
    }
    const QString handed = copyOfSample("Halle Süd beim Start.wl2");
    QVERIFY(!handed.isEmpty());

    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.setWorkingDirectory(env->path());
    first.start(program(), {});
    QVERIFY(first.waitForStarted());
    // The question is up once the program answers a plain start from inside it.
    const auto answers = [] {
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::serverName());
        if (!probe.waitForConnected(1000))
            return false;
        QByteArray request;
        {
            QDataStream out(&request, QIODevice::WriteOnly);
            out << QString();
        }
        probe.write(request);
        probe.flush();
        return probe.waitForReadyRead(1000) && probe.read(1) == "1";
    };
    QTRY_VERIFY2_WITH_TIMEOUT(answers(), first.readAllStandardError().constData(), 120000);
    // The later start that takes over finds no such diary and asks nothing.
    QSettings().remove("syncFileList");

    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.setWorkingDirectory(env->path());
    second.start(program(), {handed});
    QVERIFY(second.waitForStarted());
    QVERIFY2(waitsForTheRunningProgram(second), laterSaid.constData());
    handedDiaryIsOpenedBy(first, second, handed);
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
