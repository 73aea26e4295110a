// Writes a PDF of 10 and of 100 daily reports with 5 photos each (1000 px JPEGs) and compares
// it with img2pdf embedding the same JPEGs: pages per second and peak memory, min/median/max
// over several runs. Each measurement runs in a child process of its own, so its peak memory
// is its own.
// Run: ./bench_reportrun [runs]   (needs img2pdf for the comparison: apt-get install img2pdf)
#include "benchcommon.h"
#include "document/kqrdocumentschema.h"
#include "printing/report/cwkprintoutreport.h"
#include "reportfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace
{
using BenchCommon::spread;
constexpr int Reports = 100;
constexpr int PhotosPerReport = 5;

long peakKilobytes(int who)
{
    struct rusage usage {
    };
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

bool build(const QString &dir)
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
    int n = 0;
    for (int r = 1; r <= Reports; ++r) {
        const int id =
            f.report({{"number", QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'))},
                      {"progress", QStringLiteral("Decke über EG betoniert, Treppenhaus geschalt.")}});
        for (int k = 0; k < PhotosPerReport; ++k) {
            const bool portrait = k % 2 == 1;
            const QByteArray bytes = BenchCommon::photoJpeg(++n, portrait);
            f.photo(id, k % 5 + 1, k + 1, bytes, portrait ? 750 : 1000, portrait ? 1000 : 750,
                    QStringLiteral("Foto %1").arg(n));
            QFile file(dir + QStringLiteral("/jpeg/%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
        }
    }
    db.commit();
    if (!f.ok())
        std::fprintf(stderr, "fixture: %s\n", qPrintable(f.error()));
    return f.ok();
}

// Child: one run of the printout over the first count reports.
int printChild(int count, const QString &dir)
{
    QList<int> ids;
    for (int i = 1; i <= count; ++i)
        ids << i;
    CWkPrintoutReport report(nullptr, ids);
    QElapsedTimer timer;
    timer.start();
    const bool ok = report.print(CWkPrintout::OutputPdf, dir + QStringLiteral("/reports.pdf"), false);
    const qint64 ms = timer.elapsed();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {dir + QStringLiteral("/reports.pdf")});
    info.waitForFinished();
    int pages = 0;
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            pages = line.mid(6).trimmed().toInt();
    std::printf("%lld %d %ld\n", static_cast<long long>(ms), pages, peakKilobytes(RUSAGE_SELF));
    return ok ? 0 : 1;
}

// Child: img2pdf over the same JPEGs; its peak is that of the img2pdf process.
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
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return 1;
    std::printf("%lld %d %ld\n", static_cast<long long>(timer.elapsed()), count * PhotosPerReport,
                peakKilobytes(RUSAGE_CHILDREN));
    return 0;
}

struct Figures {
    QList<double> ms, pages, peak;
};

bool measure(const QString &self, const QStringList &args, Figures &figures)
{
    QProcess p;
    p.start(self, args);
    if (!p.waitForFinished(1800000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
    if (words.size() < 3)
        return false;
    figures.ms << words[0].toDouble();
    figures.pages << words[1].toDouble();
    figures.peak << words[2].toDouble() / 1024.0;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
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
    QTemporaryDir tmp;
    const QString dir = child ? args[2] : tmp.path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + QStringLiteral("/config")));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir + QStringLiteral("/config"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CWkPrintout::DocumentConnection);
    db.setDatabaseName(dir + QStringLiteral("/bench.wl2"));
    if (!db.open())
        return 1;
    if (child)
        return printChild(args[1].toInt(), dir);

    const int runs = args.isEmpty() ? 3 : qMax(1, args[0].toInt());
    std::printf("building %d reports with %d photos each (1000 px JPEGs) ...\n", Reports, PhotosPerReport);
    if (!build(dir))
        return 1;
    db.close();
    const QString self = QCoreApplication::applicationFilePath();
    const bool haveImg2pdf = !QStandardPaths::findExecutable(QStringLiteral("img2pdf")).isEmpty();
    std::printf("runs: %d; figures are min / median / max\n\n", runs);
    for (const int count : {10, Reports}) {
        Figures ours, theirs;
        for (int r = 0; r < runs; ++r) {
            // Paired: our run and the floor of the same work, one after the other.
            if (!measure(self, {QStringLiteral("print"), QString::number(count), dir}, ours))
                return 1;
            if (haveImg2pdf)
                measure(self, {QStringLiteral("img2pdf"), QString::number(count), dir}, theirs);
        }
        QList<double> pps;
        for (int i = 0; i < ours.ms.size(); ++i)
            pps << ours.pages[i] * 1000.0 / qMax(1.0, ours.ms[i]);
        std::printf("%d reports, %d photos:\n", count, count * PhotosPerReport);
        std::printf("  report PDF: %s ms, %.0f pages, %s pages/s, peak %s MB\n",
                    qPrintable(spread(ours.ms, 0)), ours.pages.value(0), qPrintable(spread(pps, 1)),
                    qPrintable(spread(ours.peak, 1)));
        if (haveImg2pdf) {
            QList<double> ipps;
            for (int i = 0; i < theirs.ms.size(); ++i)
                ipps << theirs.pages[i] * 1000.0 / qMax(1.0, theirs.ms[i]);
            std::printf("  img2pdf:    %s ms, %.0f pages, %s pages/s, peak %s MB\n",
                        qPrintable(spread(theirs.ms, 0)), theirs.pages.value(0), qPrintable(spread(ipps, 1)),
                        qPrintable(spread(theirs.peak, 1)));
        } else {
            std::printf("  img2pdf not installed: no comparison\n");
        }
    }
    return 0;
}
