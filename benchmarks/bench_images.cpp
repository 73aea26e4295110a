// Stores pictures from outside through the image store and prints time and peak memory per
// kind, each against the fair floor of the same work: storing an ordinary picture of the
// stored size. Every measurement runs in a child process of its own, so its peak is its own.
// Usage: bench_images [runs]   (default 5)
#include "../tests/common/testenv.h"
#include "../tests/images/imagefixture.h"
#include "../tests/images/progressivejpeg.h"
#include "document/images/kqrimagecodec.h"
#include "document/kqrdocument.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace ImageFixture;

namespace
{

// name is the printed first column; bytes builds the file's content and is called once per case.
struct Case {
    const char *name;
    std::function<QByteArray()> bytes;
};

// Built on the first call and kept; each case is written as pictureN.jpg whatever its content, so
// the store also sees SVG, PNG, TIFF and empty files under a .jpg name.
const QList<Case> &cases()
{
    static const QList<Case> list{
        {"floor: JPEG 1000x1000", [] { return encoded(marked(1000, 1000), "JPEG"); }},
        {"photo: JPEG 4000x3000", [] { return encoded(marked(4000, 3000), "JPEG"); }},
        {"JPEG header 8000x8000", [] { return jpegDeclaring(QSize(8000, 8000)); }},
        {"JPEG header 16000x16000", [] { return jpegDeclaring(QSize(16000, 16000)); }},
        {"JPEG header 30000x30000", [] { return jpegDeclaring(QSize(30000, 30000)); }},
        {"JPEG header 45000x45000", [] { return jpegDeclaring(QSize(45000, 45000)); }},
        {"JPEG header 65500x65500", [] { return jpegDeclaring(QSize(65500, 65500)); }},
        {"progressive JPEG 8000x8000", [] { return jpegDeclaring(QSize(8000, 8000), true); }},
        {"progressive JPEG 30000x30000", [] { return jpegDeclaring(QSize(30000, 30000), true); }},
        {"1-bit PNG 30000x30000", [] { return monoPng(30000, 30000); }},
        {"SVG named .jpg",
         [] {
             return QByteArray(
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"65500\" height=\"65500\"/>");
         }},
        {"zero bytes", [] { return QByteArray(); }},
        {"TIFF 300 pages 640x480", [] { return multiPageTiff(300, QSize(640, 480)); }},
        // Within the pixel budget, yet costly to decode.
        {"progressive JPEG 8000x6000",
         [] {
             // A pattern from x, y and x xor y, so the picture is not flat, written as a
             // progressive JPEG.
             QImage image(8000, 6000, QImage::Format_RGB32);
             for (int y = 0; y < image.height(); ++y) {
                 QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                 for (int x = 0; x < image.width(); ++x)
                     line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
             }
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             QImageWriter writer(&buffer, "JPEG");
             writer.setProgressiveScanWrite(true);
             writer.write(image);
             return bytes;
         }},
#ifdef WERKOLOG_HAVE_LIBJPEG
        {"progressive 1000x800 569 scans", [] { return ProgressiveJpeg::manyScans(QSize(1000, 800), 2); }},
        {"progressive 2000x1500 1325 scans", [] { return ProgressiveJpeg::manyScans(QSize(2000, 1500), 6); }},
        {"progressive 3000x2000 1325 scans", [] { return ProgressiveJpeg::manyScans(QSize(3000, 2000), 6); }},
#endif
        {"16-bit PNG 5000x5000", [] { return png(5000, 5000, 16, 6); }},
        {"16-bit PNG 7000x7000", [] { return png(7000, 7000, 16, 6); }},
        {"1-bit PNG 8000x8000", [] { return monoPng(8000, 8000); }},
        {"1-bit TIFF 8000x8000", [] { return monoTiff(8000, 8000); }},
    };
    return list;
}

long peakKiB()
{
    // ru_maxrss is read as KiB, as Linux reports it; main divides by 1024 for MiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child: one store of one picture file; prints "<ms> <peak KiB> <baseline KiB> <result>".
int runChild(const QString &path)
{
    TestEnv env;
    ScriptedPrompter prompter;
    // The stored image size is set to its default, so every child stores under the same setting.
    QSettings().setValue(KQRImageCodec::ImageSizeSettingsKey, KQRImageCodec::DefaultImageSize);
    KQRDocument doc;
    if (!doc.createDocument())
        return 1;
    // Taken after the empty document exists, so peak minus baseline is what storing added.
    const long baseline = peakKiB();
    QElapsedTimer timer;
    timer.start();
    QString refusal;
    // An id above 0 means stored; otherwise refusal holds the reason.
    const int id = doc.createImage(path, &refusal);
    const double ms = timer.nsecsElapsed() / 1e6;
    // The reason without the file's name.
    const QString reason = refusal.section(path, 1).trimmed();
    std::printf("%.1f %ld %ld %s\n", ms, peakKiB(), baseline,
                id > 0 ? "stored" : qPrintable(QStringLiteral("refused: ") + reason));
    doc.closeDocument();
    // A refusal still returns 0: it is a result to print, not a failed child.
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("child"))
        return runChild(args.at(2));
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    QTemporaryDir pictures;

    std::printf("%-34s %8s %8s %8s %11s %11s  %s\n", "picture", "min ms", "med ms", "max ms", "peak MiB",
                "above MiB", "result");
    // Each case's file is written once, then stored in runs separate children; peak and above are
    // maxima over the runs, the result comes from the last one.
    for (int i = 0; i < cases().size(); ++i) {
        QList<double> times;
        long peak = 0, above = 0;
        QString result;
        const QString path = pictures.filePath(QStringLiteral("picture%1.jpg").arg(i));
        if (!writeFile(path, cases().at(i).bytes()))
            return 1;
        for (int r = 0; r < runs; ++r) {
            QProcess child;
            child.start(app.applicationFilePath(), {QStringLiteral("child"), path});
            // A failed child ends this case's runs but keeps the times already taken; a case with
            // none is skipped.
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::printf("%-34s failed: %s\n", cases().at(i).name,
                            child.readAllStandardError().constData());
                break;
            }
            const QStringList f = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
            if (f.size() < 4)
                break;
            times << f.at(0).toDouble();
            peak = qMax(peak, f.at(1).toLong());
            above = qMax(above, f.at(1).toLong() - f.at(2).toLong());
            // Everything from the fourth field on, since a refusal reason can hold spaces.
            result = QStringList(f.mid(3)).join(QLatin1Char(' ')).trimmed();
        }
        if (times.isEmpty())
            continue;
        std::sort(times.begin(), times.end());
        // The median is the element at size / 2: with 5 runs the third smallest, with an even
        // count the upper of the middle two.
        std::printf("%-34s %8.1f %8.1f %8.1f %11.1f %11.1f  %s\n", cases().at(i).name, times.first(),
                    times.at(times.size() / 2), times.last(), peak / 1024.0, above / 1024.0,
                    qPrintable(result));
    }
    std::printf("Peak MiB is the child's whole peak; above MiB is what storing added to it.\n");
    return 0;
}
