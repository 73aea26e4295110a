// Writes PDFs of 10, 50 and 100 daily reports with 5 photos each through the program's own
// PDF path and pairs every run with img2pdf embedding the same JPEGs, the floor of putting
// those photos into a PDF. Photos come as the import stores them (1000 px on the long side,
// JPEG at quality 100) and at full camera size (4000 x 3000). Each measurement runs in a child
// process of its own; figures are CPU time (user + system) of the whole process, wall time,
// pages and peak memory, min / median / max over the runs, the paired CPU ratio per size
// (growth), and the size of both PDFs.
// Run: ./bench_reportrun [runs]   (the comparison needs img2pdf: apt-get install img2pdf)
// For a profiler: ./bench_reportrun build <folder> stored|camera, then ./bench_reportrun print <reports>
// <folder>
#include "benchcommon.h"
#include "document/images/kqrimagecodec.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/models/reportindexes.h"
#include "platform/memoryreuse.h"
#include "printing/report/cwkprintoutreport.h"
#include "reportfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace
{
using BenchCommon::spread;
constexpr int PhotosPerReport = 5;
const QList<int> Counts = {10, 50, 100};
constexpr int MaxReports = 100;
// Distinct camera pictures; the reports use them in turn, each photo stored on its own.
constexpr int CameraPictures = 20;

double cpuMs(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// A camera-sized photo with some detail, numbered n.
QByteArray cameraJpeg(int n, bool portrait)
{
    const int w = portrait ? 3000 : 4000, h = portrait ? 4000 : 3000;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(n * 37 % 360, 90, 230));
    g.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 160, 120));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 200; ++i)
        p.drawLine(0, i * h / 200, w, h - i * h / 200);
    p.end();
    return BenchCommon::jpegBytes(image, 90);
}

bool build(const QString &dir, bool camera)
{
    QSqlDatabase db = QSqlDatabase::database(CWkPrintout::DocumentConnection);
    QString error;
    if (!KQRDocumentSchema::createSchema(db, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    db.transaction();
    ReportFixture f(db);
    const QString e = QStringLiteral("");
    f.insert(QStringLiteral("kqr"), {{"name", QStringLiteral("Bench")},
                                     {"logo_align", 0},
                                     {"headline_left", e},
                                     {"headline_center", e},
                                     {"headline_right", e},
                                     {"footer_left", e},
                                     {"footer_center", e},
                                     {"footer_right", e},
                                     {"createdate", QStringLiteral("2026-01-01T00:00:00")},
                                     {"entrycounter", 0},
                                     {"email_subject", e},
                                     {"email_body", e},
                                     {"display_empty_categories", 0}});
    QDir().mkpath(dir + QStringLiteral("/jpeg"));
    QList<QByteArray> cameraShots;
    if (camera) {
        for (int i = 0; i < CameraPictures; ++i)
            cameraShots << cameraJpeg(i, i % 2 == 1);
    }
    int n = 0;
    for (int r = 1; r <= MaxReports; ++r) {
        const int id =
            f.report({{"number", QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'))},
                      {"progress", QStringLiteral("Decke über EG betoniert, Treppenhaus geschalt.")}});
        for (int k = 0; k < PhotosPerReport; ++k) {
            ++n;
            const bool portrait = (camera ? (n - 1) % CameraPictures : k) % 2 == 1;
            const QByteArray bytes =
                camera ? cameraShots.at((n - 1) % CameraPictures)
                       : KQRImageCodec::jpeg(QImage::fromData(BenchCommon::photoJpeg(n, portrait)));
            const int longSide = camera ? 4000 : 1000, shortSide = camera ? 3000 : 750;
            f.photo(id, k % 5 + 1, k + 1, bytes, portrait ? shortSide : longSide,
                    portrait ? longSide : shortSide, QStringLiteral("Foto %1").arg(n));
            QFile file(dir + QStringLiteral("/jpeg/%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
        }
    }
    db.commit();
    if (!f.ok())
        std::fprintf(stderr, "fixture: %s\n", qPrintable(f.error()));
    // As the program's open leaves every diary it works on.
    if (f.ok() && !ReportIndexes::ensure(db, &error)) {
        std::fprintf(stderr, "indexes: %s\n", qPrintable(error));
        return false;
    }
    return f.ok();
}

int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// Child: one run of the printout over the first count reports. The pages are counted after the
// figures are taken, so pdfinfo is not in them.
int printChild(int count, const QString &dir)
{
    QList<int> ids;
    for (int i = 1; i <= count; ++i)
        ids << i;
    CWkPrintoutReport report(nullptr, ids);
    QElapsedTimer timer;
    timer.start();
    const QString pdf = dir + QStringLiteral("/reports.pdf");
    const bool ok = report.print(CWkPrintout::OutputPdf, pdf, false);
    const qint64 ms = timer.elapsed();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("%lld %.1f %d %ld %lld\n", static_cast<long long>(ms), cpuMs(self), pdfPages(pdf),
                self.ru_maxrss, QFileInfo(pdf).size());
    return ok ? 0 : 1;
}

// Child: img2pdf over the same JPEGs; the figures are those of the img2pdf process.
int img2pdfChild(int count, const QString &dir)
{
    QStringList args;
    for (int n = 1; n <= count * PhotosPerReport; ++n)
        args << dir + QStringLiteral("/jpeg/%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
    args << QStringLiteral("-o") << dir + QStringLiteral("/img2pdf.pdf");
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("img2pdf"), args);
    if (!p.waitForFinished(1800000) || p.exitCode() != 0)
        return 1;
    const qint64 ms = timer.elapsed();
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("%lld %.1f %d %ld %lld\n", static_cast<long long>(ms), cpuMs(children),
                count * PhotosPerReport, children.ru_maxrss,
                QFileInfo(dir + QStringLiteral("/img2pdf.pdf")).size());
    return 0;
}

struct Figures {
    QList<double> ms, cpu, pages, peak, fileMb;
};

bool measure(const QString &self, const QStringList &args, Figures &figures)
{
    QProcess p;
    p.start(self, args);
    if (!p.waitForFinished(3600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    const QStringList words =
        QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (words.size() < 5)
        return false;
    figures.ms << words[0].toDouble();
    figures.cpu << words[1].toDouble();
    figures.pages << words[2].toDouble();
    figures.peak << words[3].toDouble() / 1024.0;
    figures.fileMb << words[4].toDouble() / 1e6;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (args.size() == 3 && args[0] == QLatin1String("img2pdf")) {
        QCoreApplication app(argc, argv);
        return img2pdfChild(args[1].toInt(), args[2]);
    }

    const bool child = args.size() == 3 && args[0] == QLatin1String("print");
    const bool buildOnly = args.size() == 3 && args[0] == QLatin1String("build");
    QTemporaryDir tmp;
    const QString root = child ? args[2] : buildOnly ? args[1] : tmp.path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (child) {
        // The document's own connection, as the program prints through it.
        KQRDocument document;
        return document.attachConnection(root + QStringLiteral("/bench.wl2"))
                   ? printChild(args[1].toInt(), root)
                   : 1;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CWkPrintout::DocumentConnection);
    if (buildOnly) {
        db.setDatabaseName(root + QStringLiteral("/bench.wl2"));
        if (!db.open())
            return 1;
        return build(root, args[2] == QLatin1String("camera")) ? 0 : 1;
    }

    const int runs = args.isEmpty() ? 3 : qMax(1, args[0].toInt());
    const QString self = QCoreApplication::applicationFilePath();
    const bool haveImg2pdf = !QStandardPaths::findExecutable(QStringLiteral("img2pdf")).isEmpty();
    std::printf("runs: %d; figures are min / median / max; CPU is user + system time of the whole process\n",
                runs);
    if (!haveImg2pdf)
        std::printf("img2pdf not installed: no comparison\n");
    for (const bool camera : {false, true}) {
        const QString dir = root + (camera ? QStringLiteral("/camera") : QStringLiteral("/stored"));
        QDir().mkpath(dir);
        std::printf("\n%s: building %d reports with %d photos each ...\n",
                    camera ? "full camera photos (4000 x 3000)" : "stored photos (1000 x 750)", MaxReports,
                    PhotosPerReport);
        db.setDatabaseName(dir + QStringLiteral("/bench.wl2"));
        if (!db.open() || !build(dir, camera))
            return 1;
        db.close();
        std::printf("%8s %8s  %-26s %-26s %-26s %-20s %s\n", "reports", "photos", "report PDF CPU ms",
                    "img2pdf CPU ms", "CPU ratio", "PDF MB / img2pdf's",
                    "report PDF wall ms / pages / peak MB");
        for (const int count : Counts) {
            Figures ours, theirs;
            QList<double> ratios;
            for (int r = 0; r < runs; ++r) {
                // Paired: our run and the floor of the same work, one right after the other.
                if (!measure(self, {QStringLiteral("print"), QString::number(count), dir}, ours))
                    return 1;
                if (haveImg2pdf &&
                    measure(self, {QStringLiteral("img2pdf"), QString::number(count), dir}, theirs))
                    ratios << ours.cpu.last() / qMax(1.0, theirs.cpu.last());
            }
            const QString sizes = QStringLiteral("%1 / %2")
                                      .arg(ours.fileMb.value(0), 0, 'f', 1)
                                      .arg(theirs.fileMb.value(0), 0, 'f', 1);
            std::printf("%8d %8d  %-26s %-26s %-26s %-20s %s / %.0f / %s\n", count, count * PhotosPerReport,
                        qPrintable(spread(ours.cpu, 0)), qPrintable(spread(theirs.cpu, 0)),
                        qPrintable(spread(ratios, 2)), qPrintable(sizes), qPrintable(spread(ours.ms, 0)),
                        ours.pages.value(0), qPrintable(spread(ours.peak, 1)));
        }
    }
    return 0;
}
