#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A real FTP server (pyftpdlib) on 127.0.0.1 for one test program. Its root is a
// fresh temporary folder; "werk"/"geheim" may write, "leser"/"geheim" only read,
// "blind"/"geheim" may not list.
// Sets WERKOLOG_ENDPOINT_FTP_PORT so the program's FTP client connects to it.
class FtpServerFixture
{
public:
    FtpServerFixture()
    {
        const QString script =
            QString::fromLocal8Bit(qgetenv("WERKOLOG_SOURCE_DIR")) + "/tests/common/ftpserver.py";
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter: the package python3-pyftpdlib lives there.
        m_process.start(QStringLiteral("/usr/bin/python3"), {script, m_root.path()});
        // A loaded machine may take long to start Python; wait for the port line or the
        // server's end, whichever comes first.
        const QDeadlineTimer deadline(StartBudgetMs);
        if (!m_process.waitForStarted(int(deadline.remainingTime()))) {
            m_failure =
                QStringLiteral("the FTP server could not be started: %1").arg(m_process.errorString());
            return;
        }
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (m_process.canReadLine())
            m_port = m_process.readLine().trimmed().toInt();
        if (m_port > 0)
            qputenv("WERKOLOG_ENDPOINT_FTP_PORT", QByteArray::number(m_port));
        else if (m_process.state() != QProcess::Running)
            m_failure = QStringLiteral("the FTP server ended with exit code %1 before it listened; its error "
                                       "output above says why (python3-pyftpdlib missing?)")
                            .arg(m_process.exitCode());
        else
            m_failure = QStringLiteral("the FTP server did not listen within %1 s").arg(StartBudgetMs / 1000);
    }
    ~FtpServerFixture()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isRunning() const { return m_port > 0; }
    // Why the server is not running, for the failed check.
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    QString path(const QString &relative) const { return m_root.path() + QLatin1Char('/') + relative; }

private:
    static constexpr int StartBudgetMs = 120000;
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};
