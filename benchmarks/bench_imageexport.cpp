// Exports the stored photos of a document as PNG and as JPEG through the export loop and prints
// milliseconds per photo and peak memory, each against the fair floor of the same work: for PNG
// reading the same stored bytes, decoding and encoding them with Qt alone and writing the files;
// for JPEG, which is written as stored, reading the stored bytes and writing them. Every
// measurement runs in a child process of its own, so its peak is its own; figures are
// min / median / max over the runs, for 50, 100 and 200 photos.
// Usage: bench_imageexport [runs]   (default 3)
#include "../tests/common/reportfixture.h"
#include "../tests/common/testenv.h"
#include "benchcommon.h"
#include "document/kqrdocument.h"
#include "photos/export/imageexportrun.h"
#include "photos/export/reportimageexport.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QBitArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

using BenchCommon::peakKiB;
using BenchCommon::spread;

constexpr int Photos = 200;
constexpr int PhotosPerReport = 5;

// Creates a fresh document, empties the entry table and adds Photos / PhotosPerReport reports (40
// at 200) of five photos each through the fixture, then saves to path and closes; false when the
// fixture reports an error or the save does not return 0.
bool buildDocument(const QString &path)
{
    KQRDocument doc;
    if (!doc.createDocument())
        return false;
    {
        QSqlDatabase db = *KQRDocument::database();
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM entry"));
        // All reports and photos go in between this and the commit below, so they are committed
        // together.
        db.transaction();
        ReportFixture fixture(db);
        for (int r = 0; r < Photos / PhotosPerReport; ++r) {
            const int entry = fixture.report({{"number", QString::number(r + 1)}});
            for (int i = 0; i < PhotosPerReport; ++i) {
                const int n = r * PhotosPerReport + i;
                // Every fourth photo (n = 0, 4, 8, ...) is portrait and stored as 750x1000; the
                // rest are 1000x750, matching the orientation given to photoJpeg.
                const bool portrait = n % 4 == 0;
                fixture.photo(entry, i + 1, 1, BenchCommon::photoJpeg(n, portrait), portrait ? 750 : 1000,
                              portrait ? 1000 : 750);
            }
        }
        db.commit();
        if (!fixture.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(fixture.error()));
            return false;
        }
    }
    // The document is closed whether or not the save worked, so each child opens the saved file on
    // its own.
    const bool saved = doc.saveDocument(path) == 0;
    doc.closeDocument();
    return saved;
}

// Child: one export of count photos; prints "<ms> <peak KiB> <baseline KiB> <files>".
int runChild(const QString &mode, int format, int count, const QString &documentPath)
{
    // Runs in its own process: opens the saved document, gathers every report id in id order,
    // takes the first count photos, then times either the export ("export") or the hand-written
    // loop ("floor" or "reencode"). It exits 0 only when the folder ends up holding exactly count
    // files.
    TestEnv env;
    ScriptedPrompter prompter;
    KQRDocument doc;
    if (doc.openDocument(documentPath) != 0)
        return 1;
    const QString folder = env.file(QStringLiteral("out"));
    QDir().mkpath(folder);

    QList<int> reports;
    QSqlQuery ids(*KQRDocument::database());
    ids.exec(QStringLiteral("SELECT id FROM entry ORDER BY id"));
    while (ids.next())
        reports << ids.value(0).toInt();
    QBitArray kinds(5, true);
    bool ok = false;
    // Only the first count items in the order photosOfReports returns are kept; fewer than count,
    // or ok left false, exits 1, which measure reports as a failed child.
    const QList<ImageExportItem> items =
        ReportImageExport::photosOfReports(reports, kinds, &ok).mid(0, count);
    if (!ok || items.size() != count)
        return 1;
    QStringList imageIds;
    for (const ImageExportItem &item : items)
        imageIds << QString::number(item.imageId);

    // The baseline is taken after the document is open and the items gathered, so peak minus
    // baseline is what the timed part alone added.
    const long baseline = peakKiB();
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("export")) {
        ImageExportRun run(&doc, nullptr);
        run.run(items, folder, format);
    } else {
        QSqlQuery query(*KQRDocument::database());
        query.prepare(QStringLiteral("SELECT image FROM image WHERE id = :id"));
        // Format 2 is the JPEG case (main prints "JPEG" for 2); any other value writes PNG.
        const QByteArray codec = format == 2 ? "jpg" : "png";
        // The floor of a JPEG export writes the stored bytes as they are; that of a PNG export
        // (and "reencode", what the JPEG export did before) decodes, encodes and writes them.
        const bool asStored = format == 2 && mode == QLatin1String("floor");
        int n = 0;
        for (const QString &id : imageIds) {
            query.bindValue(QStringLiteral(":id"), id.toInt());
            if (!query.exec() || !query.next())
                return 1;
            // Files are named by sequence (1.png, 2.png, ...), not by image id, so each photo gets
            // its own file.
            const QString path = folder + QStringLiteral("/%1.").arg(++n) + QString::fromLatin1(codec);
            const QByteArray bytes = query.value(0).toByteArray();
            if (asStored) {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    return 1;
                continue;
            }
            // A decode that fails gives a null image; writing it then fails and the child exits 1.
            const QImage image = QImage::fromData(bytes);
            QImageWriter writer(path, codec);
            if (!writer.write(image))
                return 1;
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    // Only plain files directly in the folder are counted.
    const int files = QDir(folder).entryList(QDir::Files).size();
    // The four space-separated fields measure parses: milliseconds, peak KiB, baseline KiB, files.
    std::printf("%.1f %ld %ld %d\n", ms, peakKiB(), baseline, files);
    doc.closeDocument();
    return files == count ? 0 : 1;
}

// One value per run; aboveMiB is peak minus baseline, converted to MiB.
struct Figures {
    QList<double> msPerPhoto;
    QList<double> peakMiB;
    QList<double> aboveMiB;
};

// Starts this program with args and waits up to ten minutes; a timeout or nonzero exit prints the
// child's stderr and gives false. Milliseconds become per photo (1200.0 ms for 200 photos is 6.0)
// and KiB become MiB (51200 KiB is 50.0).
bool measure(const QString &self, const QStringList &args, int count, Figures &figures)
{
    QProcess child;
    child.start(self, args);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::printf("child %s failed: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                    child.readAllStandardError().constData());
        return false;
    }
    const QStringList f =
        QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    // Fewer than four fields gives false without a message.
    if (f.size() < 4)
        return false;
    figures.msPerPhoto << f.at(0).toDouble() / count;
    figures.peakMiB << f.at(1).toLong() / 1024.0;
    figures.aboveMiB << (f.at(1).toLong() - f.at(2).toLong()) / 1024.0;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly six arguments: the program, "child", mode, format, count and document path, as built
    // below from the mode and the three common values.
    if (args.size() == 6 && args.at(1) == QLatin1String("child"))
        return runChild(args.at(2), args.at(3).toInt(), args.at(4).toInt(), args.at(5));
    // A zero or unreadable run count becomes 1.
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 3;

    QTemporaryDir work;
    const QString documentPath = work.filePath(QStringLiteral("bench.wl2"));
    {
        TestEnv env;
        ScriptedPrompter prompter;
        std::printf("storing %d photos (1000 px JPEGs) in %d reports ...\n", Photos,
                    Photos / PhotosPerReport);
        if (!buildDocument(documentPath))
            return 1;
    }
    std::printf("runs: %d; figures are min / median / max\n\n", runs);
    std::printf("%-6s %6s  %-8s %-24s %-24s %-24s\n", "format", "photos", "", "ms per photo", "peak MiB",
                "above start MiB");
    const QString self = app.applicationFilePath();
    for (const int format : {1, 2}) {
        for (const int count : {50, 100, Photos}) {
            Figures ours, floor, reencoded;
            // Each run is paired: the export, then its floor, and for JPEG a re-encode as well.
            for (int r = 0; r < runs; ++r) {
                // Paired: the export and its floor one after the other, under the same load.
                const QStringList common{QString::number(format), QString::number(count), documentPath};
                if (!measure(self, QStringList{QStringLiteral("child"), QStringLiteral("export")} + common,
                             count, ours) ||
                    !measure(self, QStringList{QStringLiteral("child"), QStringLiteral("floor")} + common,
                             count, floor))
                    return 1;
                if (format == 2 &&
                    !measure(self, QStringList{QStringLiteral("child"), QStringLiteral("reencode")} + common,
                             count, reencoded))
                    return 1;
            }
            const char *name = format == 1 ? "PNG" : "JPEG";
            std::printf("%-6s %6d  %-8s %-24s %-24s %-24s\n", name, count, "export",
                        qPrintable(spread(ours.msPerPhoto, 2)), qPrintable(spread(ours.peakMiB, 1)),
                        qPrintable(spread(ours.aboveMiB, 1)));
            std::printf("%-6s %6d  %-8s %-24s %-24s %-24s\n", "", count, "Qt alone",
                        qPrintable(spread(floor.msPerPhoto, 2)), qPrintable(spread(floor.peakMiB, 1)),
                        qPrintable(spread(floor.aboveMiB, 1)));
            if (!reencoded.msPerPhoto.isEmpty())
                std::printf("%-6s %6d  %-8s %-24s %-24s %-24s\n", "", count, "re-encode",
                            qPrintable(spread(reencoded.msPerPhoto, 2)),
                            qPrintable(spread(reencoded.peakMiB, 1)),
                            qPrintable(spread(reencoded.aboveMiB, 1)));
            // Ratio per paired run: export 6.0 ms per photo against a floor of 4.0 gives 1.50.
            QList<double> ratios;
            for (int r = 0; r < ours.msPerPhoto.size() && r < floor.msPerPhoto.size(); ++r)
                ratios << ours.msPerPhoto[r] / floor.msPerPhoto[r];
            std::printf("%-6s %6d  %-8s %-24s\n", "", count, "ratio", qPrintable(spread(ratios, 2)));
        }
    }
    std::printf("\nQt alone: for PNG the same stored bytes read, decoded with QImage and written with "
                "QImageWriter;\nfor JPEG the stored bytes read and written to files as they are; re-encode: "
                "decoded and\n"
                "encoded again as the export did before. Ratio: export / Qt alone, per paired run.\n"
                "Above start: what the export added to the child's peak after the document was open.\n");
    return 0;
}
