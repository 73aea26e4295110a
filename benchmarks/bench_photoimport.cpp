// Imports generated camera photos (4000 x 3000 JPEG, every second one tagged with Exif
// orientation 6) through a photo window's import, and against it, in the same run, the fair
// floor: decoding the same files with Qt's image reader (turned by their orientation) and
// scaling them to the stored size, once decoding the whole picture and once letting the
// decoder reduce it. Every measurement runs in a child process of its own, so
// its peak memory is its own; import and floor take turns. The peak must not grow with the
// number of photos: one photo at a time is held.
// Usage: bench_photoimport [runs]   (default 3)
#include "../tests/common/testenv.h"
#include "../tests/images/imagefixture.h"
#include "document/images/kqrimagecodec.h"
#include "document/kqrdocument.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace ImageFixture;

namespace
{

const int Sizes[] = {10, 25, 50};
const int PhotoCount = 50;

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A picture with the detail of a photo: gradients, shapes and noise, so the JPEG is of a
// camera's size and decodes at a camera picture's cost.
QImage cameraPicture(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x / 16 + noise + seed * 7) & 0xFF, (y / 12 + noise) & 0xFF,
                           ((x + y) / 28 + noise) & 0xFF);
        }
    }
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.drawEllipse(int(random.bounded(3600)), int(random.bounded(2600)),
                            50 + int(random.bounded(400)), 50 + int(random.bounded(400)));
    }
    return image;
}

QStringList photoPaths(const QString &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
    return paths;
}

// Child: the import of the first n photos into a new document's report.
// Prints "<ms> <peak KiB> <baseline KiB> <rows added>".
int importChild(const QString &folder, int n)
{
    TestEnv env;
    ScriptedPrompter prompter;
    QSettings().setValue(KQRImageCodec::ImageSizeSettingsKey, KQRImageCodec::DefaultImageSize);
    KQRDocument doc;
    if (!doc.createDocument())
        return 1;
    QSqlQuery query(KQRDocument::db);
    if (!query.exec(QStringLiteral("SELECT min(id) FROM entry")) || !query.next())
        return 1;
    const int reportId = query.value(0).toInt();
    {
        KQRImageManagerWidget window(1);
        window.resize(1000, 600);
        window.slotDocumentOpened(&doc);
        window.setModel(1, reportId);
        const long baseline = peakKiB();
        QElapsedTimer timer;
        timer.start();
        const int added = window.importFiles(photoPaths(folder, n));
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("%.1f %ld %ld %d\n", ms, peakKiB(), baseline, added);
    }
    doc.closeDocument();
    return 0;
}

// Child: Qt alone decodes, turns and scales the same photos to the stored size; with
// scaledRead the decoder itself reduces the picture, as the import's loader does.
int floorChild(const QString &folder, int n, bool scaledRead)
{
    const int box = KQRImageCodec::DefaultImageSize;
    const long baseline = peakKiB();
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    for (const QString &path : photoPaths(folder, n)) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        if (scaledRead)
            reader.setScaledSize(reader.size().scaled(box, box, Qt::KeepAspectRatio));
        const QImage scaled = reader.read().scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!scaled.isNull())
            ++done;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f %ld %ld %d\n", ms, peakKiB(), baseline, done);
    return 0;
}

struct Figures {
    QList<double> msPerPhoto;
    long peak = 0;
    long above = 0;
    int photos = 0;
};

bool runChild(const QString &program, const QString &mode, const QString &folder, int n, Figures *into)
{
    QProcess child;
    child.start(program, {mode, folder, QString::number(n)});
    if (!child.waitForFinished(1800000) || child.exitCode() != 0) {
        std::printf("%s %d failed: %s\n", qPrintable(mode), n, child.readAllStandardError().constData());
        return false;
    }
    const QStringList f =
        QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (f.size() < 4)
        return false;
    into->msPerPhoto << f.at(0).toDouble() / n;
    into->peak = qMax(into->peak, f.at(1).toLong());
    into->above = qMax(into->above, f.at(1).toLong() - f.at(2).toLong());
    into->photos = f.at(3).toInt();
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("import"))
        return importChild(args.at(2), args.at(3).toInt());
    if (args.size() == 4 && args.at(1) == QLatin1String("full"))
        return floorChild(args.at(2), args.at(3).toInt(), false);
    if (args.size() == 4 && args.at(1) == QLatin1String("scaled"))
        return floorChild(args.at(2), args.at(3).toInt(), true);
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 3;

    QTemporaryDir folder;
    qint64 bytes = 0;
    const QStringList paths = photoPaths(folder.path(), PhotoCount);
    for (int i = 0; i < PhotoCount; ++i) {
        const QByteArray jpeg = cameraJpeg(cameraPicture(i), i % 2 ? 6 : 1, "2026:12:12 10:15:00");
        if (!writeFile(paths.at(i), jpeg))
            return 1;
        bytes += jpeg.size();
    }
    std::printf("%d photos 4000x3000, every second one with orientation 6, %.1f MiB of JPEG; %d runs each\n",
                PhotoCount, bytes / 1048576.0, runs);
    std::printf("%6s %-7s %9s %9s %9s %9s %10s %10s\n", "photos", "path", "min ms", "med ms", "max ms",
                "ratio", "peak MiB", "above MiB");
    const QStringList modes{QStringLiteral("import"), QStringLiteral("full"), QStringLiteral("scaled")};
    for (int n : Sizes) {
        QList<Figures> figures{Figures(), Figures(), Figures()};
        for (int r = 0; r < runs; ++r) {
            for (int m = 0; m < modes.size(); ++m) {
                if (!runChild(app.applicationFilePath(), modes.at(m), folder.path(), n, &figures[m]))
                    return 1;
            }
        }
        for (int m = 0; m < modes.size(); ++m) {
            const Figures &f = figures.at(m);
            if (f.photos != n) {
                std::printf("%d photos: %s managed only %d\n", n, qPrintable(modes.at(m)), f.photos);
                return 1;
            }
            const double ratio = median(figures.at(0).msPerPhoto) / median(f.msPerPhoto);
            std::printf("%6d %-7s %9.1f %9.1f %9.1f %9.2f %10.1f %10.1f\n", n, qPrintable(modes.at(m)),
                        *std::min_element(f.msPerPhoto.begin(), f.msPerPhoto.end()), median(f.msPerPhoto),
                        *std::max_element(f.msPerPhoto.begin(), f.msPerPhoto.end()), ratio, f.peak / 1024.0,
                        f.above / 1024.0);
        }
    }
    std::printf("ms are per photo. import: the photo window's import (decoding, turning, scaling, JPEG\n"
                "encoding of photo and thumbnail, rows written); full: Qt decodes the whole picture and\n"
                "scales it; scaled: Qt's decoder reduces it while reading, then it is scaled. ratio: the\n"
                "import's median over the row's. Peak MiB is the child's whole peak; above MiB is what the\n"
                "work added to the peak before it.\n");
    return 0;
}
