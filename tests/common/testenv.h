#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME, the XDG folders, the temp folder and QSettings into one fresh
// temporary folder, so a test never reads or writes the user's own files.
// Call before the QApplication is created is not needed; call in initTestCase.
class TestEnv
{
public:
    TestEnv()
    {
        const QString root = m_dir.path();
        for (const char *sub : {"home", "config", "data", "cache", "tmp"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        qputenv("HOME", QFile::encodeName(root + "/home"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/cache"));
        qputenv("TMPDIR", QFile::encodeName(root + "/tmp"));
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
        QCoreApplication::setApplicationName(QStringLiteral("Werkolog"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
        QSettings().clear();
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
};
