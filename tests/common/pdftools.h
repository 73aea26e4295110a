#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

// Reading PDFs back with poppler-utils.
namespace PdfTools
{
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &pdf)
{
    // For a look at the output by eye: WERKOLOG_KEEP_OUTPUT=<folder> keeps a copy of each PDF checked.
    const QString keep = qEnvironmentVariable("WERKOLOG_KEEP_OUTPUT");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        const QString copy = QDir(keep).filePath(QFileInfo(pdf).fileName());
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The text of every page (index 0 is page 1), from one pdftotext run.
inline QStringList pdfTexts(const QString &pdf)
{
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
} // namespace PdfTools
