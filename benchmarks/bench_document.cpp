// Times opening, saving and closing a document against the plain file work each has to do at
// least, pair by pair, and reports peak memory: first on realistic diaries of 1,000, 8,000 and
// 32,000 reports (the document's open, of bytes opened before and of bytes the program has not
// yet found whole, the main window's open until it is idle, and how much later than a plain
// start the window answers), then on a diary of many photos, then a growth
// table over the number of reports, with and without free deficiency texts to convert.
//
// Usage: bench_document [folder] [repeats] [realistic [reports,...]]
//        (default: a new temp folder, 7 repeats; "realistic" runs the first part only, for the
//        sizes given or 1000,8000,32000)
// Each measurement runs in a child process of its own, so its peak memory is its own; the
// document is built by another child first.
#include "app/kqrmainwindow.h"
#include "benchcommon.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/filedigest.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "document/models/reportindexes.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

struct Shape {
    int reports = 0;
    int photos = 0;
    int photoKilobytes = 0;
    bool texts = false;
};

bool exec(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// A diary built straight from the schema: reports with a day's progress text, some with a
// deficiency row, and photos with random (incompressible) image bytes.
int build(const QString &path, const Shape &shape)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "build");
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    QString error;
    if (!KQRDocumentSchema::createSchema(db, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSqlQuery q(db);
    exec(q, "PRAGMA synchronous = OFF");
    exec(q, "BEGIN");
    exec(q, "INSERT INTO meta VALUES('fileversion','0.3')");
    exec(q, QString("INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, "
                    "footer_left, footer_center, footer_right, createdate, entrycounter, email_subject, "
                    "email_body, display_empty_categories) VALUES (1, 'Groß', 2, '', '', '', '', '', '', "
                    "'2014-05-21T07:30:00', %1, '', '', 0)")
                .arg(shape.reports));
    q.prepare(
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, construction_material_sample, print_notice, print_telephone_notice) VALUES "
        "(:id, :locked, :number, :date, '07:30:00', '16:00:00', '08:00:00', 'sonnig', '', '', '12', '', "
        ":progress, :deficiencies, 0, 1, 1)");
    QSqlQuery deficiency(db);
    deficiency.prepare(
        "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
        "roombook_number, pos, image_cnt) VALUES (:id, :id, 4, 'Riss im Putz', NULL, NULL, '', "
        "'', 1, 0)");
    const QDate first(2004, 1, 5);
    for (int i = 1; i <= shape.reports; ++i) {
        q.bindValue(":id", i);
        // Every tenth report is a draft, numbered as the program stores drafts.
        q.bindValue(":locked", i % 10 ? 1 : 0);
        q.bindValue(":number", QString::number(i).rightJustified(4, '0') + (i % 10 ? "" : " (Entwurf)"));
        q.bindValue(":date", first.addDays(i).toString(Qt::ISODate));
        q.bindValue(":progress", QString("Leistungsstand des Tages %1. ").repeated(20).arg(i));
        q.bindValue(":deficiencies", shape.texts
                                         ? QString("Mängel am Tag %1:\nRiss im Putz, Fenster klemmt").arg(i)
                                         : QString(""));
        if (!q.exec())
            return 1;
        if (i % 4 == 0) {
            deficiency.bindValue(":id", i);
            if (!deficiency.exec())
                return 1;
        }
    }
    QByteArray bytes(shape.photoKilobytes * 1024, Qt::Uninitialized);
    QByteArray thumb(6 * 1024, Qt::Uninitialized);
    QRandomGenerator random(42);
    QSqlQuery image(db);
    image.prepare("INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
                  "thumbnail_width, thumbnail_height) VALUES (:image, 'image/jpeg', 1000, 750, :thumb, "
                  "'image/jpeg', 240, 180)");
    QSqlQuery photo(db);
    photo.prepare(
        "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, company_id, "
        "date, relation_id) VALUES (:id, :entry, :pos, 1, :image, 'Foto', '', NULL, '2015-03-02', -1)");
    for (int i = 1; i <= shape.photos; ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        random.fillRange(reinterpret_cast<quint32 *>(thumb.data()), thumb.size() / 4);
        image.bindValue(":image", bytes);
        image.bindValue(":thumb", thumb);
        if (!image.exec())
            return 1;
        photo.bindValue(":id", i);
        photo.bindValue(":entry", (i - 1) % shape.reports + 1);
        photo.bindValue(":pos", (i - 1) / shape.reports + 1);
        photo.bindValue(":image", image.lastInsertId());
        if (!photo.exec())
            return 1;
    }
    exec(q, QString(
                "INSERT INTO id_generator VALUES ('entry', %1), ('entry_photo', %2), ('entry_progress', %1), "
                "('kqr', 1)")
                .arg(shape.reports)
                .arg(shape.photos));
    exec(q, "COMMIT");
    // A diary the program has saved holds its indexes; one with texts to convert comes from an
    // earlier version, which made none (the realistic part times that first open on its own).
    if (!shape.texts && !ReportIndexes::ensure(db))
        return 1;
    db.close();
    return 0;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A plain copy the fastest way the kernel offers (in-kernel copy, else a 1 MB buffer); with
// flush, fsync of the copy and its folder, as a durable write needs.
bool plainCopy(const QString &from, const QString &to, bool flush)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ssize_t copied = 0;
    do
        copied = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, 1 << 30, 0);
    while (copied > 0);
    if (copied < 0) {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n)
                return false;
        }
        out.flush();
    }
    if (flush) {
        ::fsync(out.handle());
        const int folder = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Every timed step starts with no dirty pages of earlier steps left for the kernel to write.
void settle()
{
    ::sync();
}

double timedCopy(const QString &from, const QString &to, bool flush)
{
    QFile::remove(to);
    settle();
    QElapsedTimer t;
    t.start();
    const bool ok = plainCopy(from, to, flush);
    const double s = seconds(t);
    return ok ? s : -1;
}

double timedRemove(const QString &path)
{
    settle();
    QElapsedTimer t;
    t.start();
    QFile::remove(path);
    return seconds(t);
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? 0 : (n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}

QString spread(const QVector<double> &values, const char *format)
{
    if (values.isEmpty())
        return QString();
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QString::asprintf(format, *low) + " / " + QString::asprintf(format, median(values)) + " / " +
           QString::asprintf(format, *high);
}

// The child that measures: each repeat starts from the built file with a full backup chain,
// times the open, an edit's save and the close, and beside each the file work it must do at
// least. Prints one line per figure as "name value value ...".
int measure(const QString &pristine, int repeats, bool unknownBytes)
{
    const QString folder = QFileInfo(pristine).absolutePath();
    const QString path = folder + "/Diary.wl2";
    const QString scratch = folder + "/scratch.bin";
    ScriptedPrompter prompter;
    const long peakBefore = peakKilobytes();
    QVector<double> open, openRatio, openBeyond, whole, wholeRatio, save, saveRatio, close, closeRatio, copies,
        indexesBehind;
    for (int r = 0; r < repeats; ++r) {
        // Not timed: the file as built, and the backups a long-used diary has.
        QFile::remove(path);
        if (!plainCopy(pristine, path, false))
            return 1;
        // Backups are hard links of earlier versions; the oldest, which the save removes, is
        // a file of its own.
        const int backups = BackupRotation::numberOfBackups();
        for (int g = 0; g < backups; ++g) {
            const QString backup = BackupRotation::backupName(path, g);
            QFile::remove(backup);
            if (g == backups - 1)
                plainCopy(pristine, backup, false);
            else
                ::link(QFile::encodeName(pristine).constData(), QFile::encodeName(backup).constData());
        }

        // Open: it copies the file to the working copy without flushing and reads what it needs.
        const double copy = timedCopy(path, scratch, false);
        QFile::remove(scratch);
        KQRDocument doc;
        // Bytes the program has not found whole before: their open waits for the damage check.
        if (unknownBytes)
            QSettings().remove(FileDigest::KnownWholeKey);
        settle();
        QElapsedTimer t;
        t.start();
        if (doc.openDocument(path) != 0) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        const double opened = seconds(t);
        copies << copy;
        open << opened;
        openRatio << opened / copy;
        openBeyond << opened - copy;
        // A large file's working copy may still be copied: a write waits for it.
        if (!doc.awaitWorkingCopy()) {
            std::fprintf(stderr, "no working copy: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        whole << seconds(t);
        wholeRatio << whole.last() / copy;
        // A diary without the program's indexes gets them behind the window; the user's first
        // key or mouse press waits for what is left of them.
        if (doc.indexesPending()) {
            t.restart();
            doc.finishIndexes();
            indexesBehind << seconds(t);
        }

        // Save: the working copy written durably beside the file, and the oldest backup removed.
        doc.modelKqr()->setData(0, "name", QString("Groß %1").arg(r), Qt::EditRole);
        const QString workingCopy = doc.getFilepathWorkingCopy();
        plainCopy(pristine, scratch + ".old", false);
        const double saveFloor = timedCopy(workingCopy, scratch, true) + timedRemove(scratch + ".old");
        QFile::remove(scratch);
        settle();
        t.restart();
        if (doc.saveDocument() != 0) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        const double saved = seconds(t);
        save << saved;
        saveRatio << saved / saveFloor;

        // Close: the working copy is removed.
        plainCopy(workingCopy, scratch, false);
        const double closeFloor = timedRemove(scratch);
        settle();
        t.restart();
        if (!doc.closeDocument()) {
            std::fprintf(stderr, "close failed\n");
            return 1;
        }
        const double closed = seconds(t);
        close << closed;
        closeRatio << closed / closeFloor;
    }
    BenchCommon::printSeries("copy", copies);
    BenchCommon::printSeries("open", open);
    BenchCommon::printSeries("open/copy", openRatio);
    BenchCommon::printSeries("open-copy", openBeyond);
    BenchCommon::printSeries("whole", whole);
    BenchCommon::printSeries("whole/copy", wholeRatio);
    if (!indexesBehind.isEmpty())
        BenchCommon::printSeries("indexes-behind", indexesBehind);
    BenchCommon::printSeries("save", save);
    BenchCommon::printSeries("save/floor", saveRatio);
    BenchCommon::printSeries("close", close);
    BenchCommon::printSeries("close/floor", closeRatio);
    std::printf("peak %.1f %.1f\n", double(peakKilobytes()) / 1024.0, double(peakBefore) / 1024.0);
    for (const QString &name :
         QDir(folder).entryList({"Diary.wl2*", "scratch.bin*"}, QDir::Files | QDir::Hidden))
        QFile::remove(folder + '/' + name);
    return 0;
}

struct Figures {
    QMap<QString, QVector<double>> series;
    double peakMegabytes = 0;
    double startMegabytes = 0;
    qint64 bytes = 0;
};

// Runs this program with the arguments and takes its figures.
bool runChild(const QStringList &arguments, Figures *figures)
{
    QMap<QString, QList<double>> series;
    if (!BenchCommon::runSelf(arguments, &series))
        return false;
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        if (it.key() == QLatin1String("peak")) {
            figures->peakMegabytes = it->value(0);
            figures->startMegabytes = it->value(1);
        } else {
            figures->series[it.key()] += it->toVector();
        }
    }
    return true;
}

// Builds the diary and measures it, each in a child process of this program.
bool run(const QString &folder, const Shape &shape, int repeats, Figures *figures)
{
    const QString pristine = folder + "/Built.wl2";
    QFile::remove(pristine);
    const QString self = QCoreApplication::applicationFilePath();
    if (QProcess::execute(self,
                          {"build", pristine, QString::number(shape.reports), QString::number(shape.photos),
                           QString::number(shape.photoKilobytes), shape.texts ? "1" : "0"}) != 0) {
        std::fprintf(stderr, "building the document failed\n");
        return false;
    }
    figures->bytes = QFileInfo(pristine).size();
    const bool measured = runChild({"measure", pristine, QString::number(repeats)}, figures);
    QFile::remove(pristine);
    return measured;
}

// The window's settings as the program keeps them; the size warning is set above the diaries,
// as their users have long since done.
void windowSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Werkolog"));
    QSettings().setValue(QLatin1String(KQRFileSizeCheck::FileSizeSettingsKey), KQRFileSizeCheck::MaxFileSize);
}

// Children find the benchmark's own settings and data folders.
void privateHome(const QString &folder)
{
    const QByteArray home = QFile::encodeName(folder);
    qputenv("HOME", home + "/home");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    QDir().mkpath(QFile::decodeName(home + "/runtime"));
    QFile::setPermissions(QFile::decodeName(home + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
}

// The child of the main window's open: each repeat a fresh copy of the diary, its plain copy
// timed beside it, then the window's open until nothing is left to do. Prints "copy", "window"
// and "window/copy" lines and the peak memory.
int measureWindow(const QString &pristine, int repeats)
{
    windowSettings();
    const QString folder = QFileInfo(pristine).absolutePath();
    const QString path = folder + "/Diary.wl2";
    const QString scratch = folder + "/scratch.bin";
    ScriptedPrompter prompter;
    const long peakBefore = peakKilobytes();
    KQRMainWindow w;
    w.resize(1400, 900);
    w.show();
    QCoreApplication::processEvents();
    QVector<double> copies, window, ratio, wholeRatio;
    for (int r = 0; r < repeats; ++r) {
        QFile::remove(path);
        if (!plainCopy(pristine, path, false))
            return 1;
        const double copy = timedCopy(path, scratch, false);
        QFile::remove(scratch);
        settle();
        QElapsedTimer t;
        t.start();
        if (w.openDocument(path, true, true) != 0) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        const double opened = seconds(t);
        copies << copy;
        window << opened;
        ratio << opened / copy;
        if (!KQRDocument::theDocument || !KQRDocument::theDocument->awaitWorkingCopy()) {
            std::fprintf(stderr, "no working copy: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        wholeRatio << seconds(t) / copy;
        w.closeDocument(false);
        // The next open starts from an idle window, as the user's does: the close's last
        // painting, and the layout the window finishes a frame later, are the close's.
        QEventLoop idle;
        QTimer::singleShot(50, &idle, &QEventLoop::quit);
        idle.exec();
    }
    BenchCommon::printSeries("copy", copies);
    BenchCommon::printSeries("window", window);
    BenchCommon::printSeries("window/copy", ratio);
    BenchCommon::printSeries("whole/copy", wholeRatio);
    std::printf("peak %.1f %.1f\n", double(peakKilobytes()) / 1024.0, double(peakBefore) / 1024.0);
    QFile::remove(path);
    return 0;
}

// A start of the program's window as main() makes it, with the diary or (path "-") with a new
// document, timed from the child's start to the first event the window's loop answers.
int measureStart(const QString &path, const QElapsedTimer &sinceStart)
{
    windowSettings();
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.resize(1400, 900);
    w.show();
    if (path == "-" ? !w.createDocument() : w.openDocument(path, true, true) != 0) {
        std::fprintf(stderr, "start failed: %s\n", qPrintable(prompter.dump()));
        return 1;
    }
    double answered = -1;
    QTimer::singleShot(0, &w, [&] {
        answered = seconds(sinceStart);
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // The next start must find no working copy to take up.
    w.closeDocument(false);
    std::printf("%s %.6f\n", path == "-" ? "plain" : "document", answered);
    std::printf("peak %.1f\n", double(peakKilobytes()) / 1024.0);
    return 0;
}

// The realistic diaries: the document's open against a copy, the window's open until it is
// idle against a copy, and the window's start with the diary against a plain start.
bool realistic(const QString &folder, int repeats, const QList<int> &sizes)
{
    std::printf(
        "realistic diaries (about 80 words per text field, about 30 section rows per report), %d paired "
        "runs, min / median / max:\n",
        repeats);
    std::printf("%8s %8s  %-22s  %-22s  %-22s  %-22s  %-18s  %8s %8s  %s\n", "reports", "file MB",
                "open/copy", "open/copy, bytes new", "window open/copy", "answers later s", "copy s",
                "peak MB", "window", "first open/copy (no indexes yet)");
    QMap<int, double> openMedians, windowMedians;
    for (const int reports : sizes) {
        RealisticDiary::Shape shape;
        shape.reports = reports;
        // As the program saves a diary, with its indexes; and once as an earlier version left it.
        RealisticDiary::Shape earlierShape = shape;
        earlierShape.withIndexes = false;
        QString error;
        const QString pristine = folder + "/Realistic.wl2";
        const QString earlier = folder + "/Earlier.wl2";
        if (!RealisticDiary::copy(shape, pristine, &error) ||
            !RealisticDiary::copy(earlierShape, earlier, &error)) {
            std::fprintf(stderr, "no diary of %d reports: %s\n", reports, qPrintable(error));
            return false;
        }
        Figures document, unknown, window, first;
        if (!runChild({"measure", pristine, QString::number(repeats)}, &document) ||
            !runChild({"measure", pristine, QString::number(repeats), "unknown"}, &unknown) ||
            !runChild({"window", pristine, QString::number(repeats)}, &window) ||
            !runChild({"measure", earlier, QString::number(qMax(1, repeats / 2))}, &first))
            return false;
        QFile::remove(earlier);
        // The open's whole-file damage check alone, paired with a copy of the same file.
        QVector<double> checkRatio;
        for (int r = 0; r < repeats; ++r) {
            const double copy = timedCopy(pristine, folder + "/scratch.bin", false);
            QFile::remove(folder + "/scratch.bin");
            settle();
            QElapsedTimer t;
            t.start();
            QString reason;
            DatabaseCheck::quickCheck(pristine, &reason);
            checkRatio << seconds(t) / copy;
        }
        // Alternating starts, so a busy moment of the machine meets both kinds alike.
        const QString opened = folder + "/Start.wl2";
        QVector<double> later, starts;
        double startPeak = 0;
        for (int r = 0; r < repeats; ++r) {
            QFile::remove(opened);
            plainCopy(pristine, opened, false);
            Figures plain, withDiary;
            if (!runChild({"start", "-"}, &plain) || !runChild({"start", opened}, &withDiary))
                return false;
            later << withDiary.series["document"].value(0) - plain.series["plain"].value(0);
            starts << withDiary.series["document"].value(0);
            startPeak = qMax(startPeak, withDiary.peakMegabytes);
            QFile::remove(opened);
        }
        std::printf("%8d %8.1f  %-22s  %-22s  %-22s  %-22s  %-18s  %8.1f %8.1f  %s\n", reports,
                    double(QFileInfo(pristine).size()) / 1e6,
                    qPrintable(spread(document.series["open/copy"], "%.2f")),
                    qPrintable(spread(unknown.series["open/copy"], "%.2f")),
                    qPrintable(spread(window.series["window/copy"], "%.2f")),
                    qPrintable(spread(later, "%.3f")), qPrintable(spread(document.series["copy"], "%.3f")),
                    document.peakMegabytes, qMax(window.peakMegabytes, startPeak),
                    qPrintable(spread(first.series["open/copy"], "%.2f")));
        std::printf("%8s %8s  of the open: the whole-file damage check alone %s x copy\n", "", "",
                    qPrintable(spread(checkRatio, "%.2f")));
        std::printf("%8s %8s  until the working copy is whole (a write waits for it): document %s, "
                    "window %s x copy\n",
                    "", "", qPrintable(spread(document.series["whole/copy"], "%.2f")),
                    qPrintable(spread(window.series["whole/copy"], "%.2f")));
        std::printf("%8s %8s  of the first open: the indexes made behind the window afterwards %s s\n", "",
                    "", qPrintable(spread(first.series["indexes-behind"], "%.3f")));
        std::fflush(stdout);
        openMedians.insert(reports, median(document.series["open"]));
        windowMedians.insert(reports, median(window.series["window"]));
        QFile::remove(pristine);
    }
    std::printf("growth of the medians against %s reports: open",
                qPrintable(QLocale(QLocale::English).toString(openMedians.firstKey())));
    for (auto it = openMedians.cbegin(); it != openMedians.cend(); ++it)
        std::printf(" %d: %.2fx", it.key(), it.value() / openMedians.first());
    std::printf("; window open");
    for (auto it = windowMedians.cbegin(); it != windowMedians.cend(); ++it)
        std::printf(" %d: %.2fx", it.key(), it.value() / windowMedians.first());
    std::printf("\n\n");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (argc == 7 && QByteArray(argv[1]) == "build") {
        QCoreApplication app(argc, argv);
        Shape shape{QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt(),
                    QByteArray(argv[6]) == "1"};
        return build(QString::fromLocal8Bit(argv[2]), shape);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc == 4 && QByteArray(argv[1]) == "window") {
        QApplication app(argc, argv);
        return measureWindow(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 3 && QByteArray(argv[1]) == "start") {
        QApplication app(argc, argv);
        return measureStart(QString::fromLocal8Bit(argv[2]), sinceStart);
    }
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "measure") {
        // Saving writes a settings backup; it goes to the benchmark's folder, not the user's.
        privateHome(QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath());
        QApplication app(argc, argv);
        return measure(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                       argc == 5 && QByteArray(argv[4]) == "unknown");
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int repeats = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 7;
    QDir().mkpath(folder);
    privateHome(folder);
    QList<int> sizes;
    if (argc > 4) {
        for (const QByteArray &size : QByteArray(argv[4]).split(','))
            if (size.toInt() > 0)
                sizes << size.toInt();
    }
    if (sizes.isEmpty())
        sizes = {1000, 8000, 32000};
    if (!realistic(folder, repeats, sizes))
        return 1;
    if (argc > 3 && QByteArray(argv[3]) == "realistic")
        return 0;

    // The large diary: years of reports and 300 MB of photos.
    for (const bool texts : {false, true}) {
        const Shape shape{8000, 3000, 100, texts};
        Figures f;
        if (!run(folder, shape, repeats, &f))
            return 1;
        std::printf("%d reports, %d photos of %d KB, %.1f MB, %s; %d paired runs, min / median / max:\n",
                    shape.reports, shape.photos, shape.photoKilobytes, double(f.bytes) / 1e6,
                    texts ? "every report with a deficiency text to convert" : "nothing to convert", repeats);
        std::printf("  open:  %s x copy without flush (copy %s s; open beyond the copy %s s)\n",
                    qPrintable(spread(f.series["open/copy"], "%.2f")),
                    qPrintable(spread(f.series["copy"], "%.3f")),
                    qPrintable(spread(f.series["open-copy"], "%.3f")));
        std::printf("  save:  %s x copy with fsync plus removing one backup (save %s s)\n",
                    qPrintable(spread(f.series["save/floor"], "%.2f")),
                    qPrintable(spread(f.series["save"], "%.3f")));
        std::printf("  close: %s x removing the file (close %s s)\n",
                    qPrintable(spread(f.series["close/floor"], "%.2f")),
                    qPrintable(spread(f.series["close"], "%.4f")));
        std::printf("  peak memory: %.1f MB (%.1f MB before the first open)\n\n", f.peakMegabytes,
                    f.startMegabytes);
    }

    // Growth: medians over the repeats; the photos stay few, so memory shows what reports cost.
    const int growthRepeats = qMax(1, qMin(repeats, 3));
    std::printf("growth, %d runs each, medians (one 20 KB photo per ten reports):\n", growthRepeats);
    std::printf("%8s %6s %8s %9s %9s %10s %9s %10s %11s %9s\n", "reports", "texts", "file MB", "copy s",
                "open s", "open-copy", "open/copy", "save/floor", "close/floor", "peak MB");
    for (const int reports : {100, 400, 1000, 2000, 4000, 8000}) {
        for (const bool texts : {false, true}) {
            const Shape shape{reports, reports / 10, 20, texts};
            Figures f;
            if (!run(folder, shape, growthRepeats, &f))
                return 1;
            std::printf("%8d %6s %8.1f %9.4f %9.3f %10.3f %9.1f %10.2f %11.2f %9.1f\n", reports,
                        texts ? "yes" : "no", double(f.bytes) / 1e6, median(f.series["copy"]),
                        median(f.series["open"]), median(f.series["open-copy"]),
                        median(f.series["open/copy"]), median(f.series["save/floor"]),
                        median(f.series["close/floor"]), f.peakMegabytes);
            std::fflush(stdout);
        }
    }
    return 0;
}
