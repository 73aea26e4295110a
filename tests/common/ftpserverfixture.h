#pragma once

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
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(15000))
            m_port = m_process.readLine().trimmed().toInt();
        if (m_port > 0)
            qputenv("WERKOLOG_ENDPOINT_FTP_PORT", QByteArray::number(m_port));
    }
    ~FtpServerFixture()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    QString path(const QString &relative) const { return m_root.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
};
