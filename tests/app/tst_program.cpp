#include "app/kqrmainwindow.h"
#include "app/singleinstance.h"
#include "testenv.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QtTest>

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
} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runningCopyTakesTheSecondCopysDocument();

private:
    QString program() const
    {
        return QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/src/app/werkolog";
    }
    QScopedPointer<TestEnv> env;
};

void TestProgram::initTestCase()
{
    env.reset(new TestEnv);
    privateRuntimeFolder(env->path());
    QVERIFY2(QFileInfo::exists(program()), qPrintable(program()));
}

void TestProgram::runningCopyTakesTheSecondCopysDocument()
{
    const QString document = env->file("Baustelle Nord.wl2");
    const QString sample =
        QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/src/Projects/Musterprojekt.wl2";
    QVERIFY(QFile::copy(sample, document));

    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.setWorkingDirectory(env->path());
    first.start(program(), {});
    QVERIFY(first.waitForStarted());
    // Running once it answers on its socket.
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::serverName());
        listening = probe.waitForConnected(100);
        if (!listening)
            QTest::qWait(100);
    }
    QVERIFY2(listening, first.readAllStandardError().constData());

    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.setWorkingDirectory(env->path());
    second.start(program(), {QFileInfo(document).fileName()}); // relative to its folder
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // The running copy opened it: the file heads its recent files, and it runs on.
    QSettings settings;
    QTRY_VERIFY_WITH_TIMEOUT(
        (settings.sync(), settings.value("recentFileList").toStringList() == QStringList({document})), 10000);
    QTest::qWait(300);
    QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());

    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
