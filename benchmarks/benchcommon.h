#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

// What several benchmarks share: a stored-size photo, the process's peak memory, a spread of runs.
namespace BenchCommon
{

// The image as JPEG bytes of the quality.
inline QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A photo of the size the import stores (1000 px on the long side) as JPEG, numbered n.
inline QByteArray photoJpeg(int n, bool portrait)
{
    const int w = portrait ? 750 : 1000, h = portrait ? 1000 : 750;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n * 37 % 360, 120, 220));
    QPainter p(&image);
    for (int i = 0; i < 40; ++i) // some detail, so the JPEG is not trivially small
        p.drawLine(0, i * h / 40, w, h - i * h / 40);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QString::number(n));
    p.end();
    return jpegBytes(image, 85);
}

// A measuring child keeps the program's settings, backups and temporary files in folder:
// its own home, data, configuration, temporary and runtime folders, and the offscreen
// platform unless another was asked for.
inline void privateHome(const QString &folder)
{
    const QByteArray home = QFile::encodeName(folder);
    for (const char *sub : {"home", "data", "config", "tmp", "runtime"})
        QDir().mkpath(QFile::decodeName(home + "/" + sub));
    QFile::setPermissions(QFile::decodeName(home + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home + "/home");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    qputenv("TMPDIR", home + "/tmp");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// "min / median / max" of the values, or "-" when there are none.
inline QString spread(QList<double> values, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.first(), 0, 'f', decimals)
        .arg(values.at(values.size() / 2), 0, 'f', decimals)
        .arg(values.last(), 0, 'f', decimals);
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// One line "name value value ..." on standard output, as a measuring child hands its figures to
// the parent.
template <typename Values> void printSeries(const char *name, const Values &values)
{
    std::printf("%s", name);
    for (double v : values)
        std::printf(" %.6f", v);
    std::printf("\n");
}

// Until nothing posted is left: a change in the window travels list -> editor -> tables in
// posted events.
inline void settle(int rounds = 4)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// How long the window's event loop did not run: a timer ticks at the interval, and the longest
// time between two ticks, or from the last tick to stop(), is the longest gap.
class LoopGaps
{
public:
    explicit LoopGaps(int intervalMs)
    {
        m_ticker.setInterval(intervalMs);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { note(); });
    }
    LoopGaps(const LoopGaps &) = delete;
    LoopGaps &operator=(const LoopGaps &) = delete;
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_ticker.start();
    }
    // Stops the ticks; the longest gap in nanoseconds.
    qint64 stop()
    {
        m_ticker.stop();
        note();
        return m_longest;
    }

private:
    void note()
    {
        m_longest = qMax(m_longest, m_since.nsecsElapsed());
        m_since.restart();
    }
    QTimer m_ticker;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// In a measuring child the figures are the output; the widgets' own complaints are not.
inline void quietWidgetMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// This program run again with the arguments; its printed series, or false when it failed.
inline bool runSelf(const QStringList &arguments, QMap<QString, QList<double>> *series)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "measuring failed: %s\n", qPrintable(arguments.join(' ')));
        return false;
    }
    for (const QByteArray &raw : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = raw.trimmed().split(' ');
        if (words.size() < 2)
            continue;
        QList<double> values;
        for (int i = 1; i < words.size(); ++i)
            values << words.at(i).toDouble();
        (*series)[QString::fromLatin1(words.first())] += values;
    }
    return true;
}

} // namespace BenchCommon
