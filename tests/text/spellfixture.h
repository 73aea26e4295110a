#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Writes a tiny hunspell dictionary pair base.aff/base.dic with raw bytes.
inline QString writeDictionary(const QString &folder, const QString &name, const QByteArray &aff,
                               const QByteArray &dic)
{
    QDir().mkpath(folder);
    const QString base = folder + QLatin1Char('/') + name;
    for (const auto &[suffix, bytes] : {std::pair<QString, QByteArray>{QStringLiteral(".aff"), aff},
                                        std::pair<QString, QByteArray>{QStringLiteral(".dic"), dic}}) {
        QFile f(base + suffix);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return base;
}

// The Debian dictionaries linked beside the program by the build.
inline QString installedDictionary(const QString &code)
{
    return QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + QStringLiteral("/src/Dictionaries/kqr_") +
           code;
}
