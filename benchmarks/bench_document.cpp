// Times opening, saving and closing a large document against a plain copy of its file,
// and reports peak memory. Usage: bench_document [folder]   (default: a new temp folder)
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/documentopenhooks.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

constexpr int Reports = 1000;
constexpr int Photos = 3000;
constexpr int PhotoBytes = 100 * 1024;

bool exec(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

int build(const QString &path)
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
    exec(q, "BEGIN");
    exec(q, "INSERT INTO meta VALUES('fileversion','0.3')");
    exec(
        q,
        "INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, footer_left, "
        "footer_center, footer_right, createdate, entrycounter, email_subject, email_body, "
        "display_empty_categories) VALUES (1, 'Groß', 2, '', '', '', '', '', '', '2014-05-21T07:30:00', "
        "1000, "
        "'', '', 0)");
    q.prepare(
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, construction_material_sample, print_notice, print_telephone_notice) VALUES "
        "(:id, 1, :number, '2015-03-02', '07:30:00', '16:00:00', '08:00:00', 'sonnig', '', '', '12', '', "
        ":progress, '', 0, 1, 1)");
    for (int i = 1; i <= Reports; ++i) {
        q.bindValue(":id", i);
        q.bindValue(":number", QString::number(i).rightJustified(4, '0'));
        q.bindValue(":progress", QString("Leistungsstand des Tages %1. ").repeated(20).arg(i));
        if (!q.exec())
            return 1;
    }
    QByteArray bytes(PhotoBytes, Qt::Uninitialized);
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
    for (int i = 1; i <= Photos; ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        random.fillRange(reinterpret_cast<quint32 *>(thumb.data()), thumb.size() / 4);
        image.bindValue(":image", bytes);
        image.bindValue(":thumb", thumb);
        if (!image.exec())
            return 1;
        photo.bindValue(":id", i);
        photo.bindValue(":entry", (i - 1) % Reports + 1);
        photo.bindValue(":pos", (i - 1) / Reports + 1);
        photo.bindValue(":image", image.lastInsertId());
        if (!photo.exec())
            return 1;
    }
    exec(q, QString("INSERT INTO id_generator VALUES ('entry', %1), ('entry_photo', %2), ('kqr', 1)")
                .arg(Reports)
                .arg(Photos));
    exec(q, "COMMIT");
    db.close();
    return 0;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Bytes this process read through read()/pread() so far.
qint64 bytesRead()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double plainCopy(const QString &from, const QString &to, bool flush)
{
    QFile::remove(to);
    QElapsedTimer t;
    t.start();
    if (!QFile::copy(from, to))
        return -1;
    if (flush) {
        const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    const double s = seconds(t);
    QFile::remove(to);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "build") {
        QCoreApplication app(argc, argv);
        return build(QString::fromLocal8Bit(argv[2]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);
    const QString path = folder + "/Gross.wl2";
    QFile::remove(path);
    for (const QString &name : QDir(folder).entryList({"Gross.wl2*"}, QDir::Files | QDir::Hidden))
        QFile::remove(folder + '/' + name);

    // Built by a child process, so the peak memory below belongs to open, save and close.
    QElapsedTimer t;
    t.start();
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {"build", path}) != 0) {
        std::fprintf(stderr, "building the document failed\n");
        return 1;
    }
    const qint64 size = QFileInfo(path).size();
    std::printf("document: %d reports, %d photos of %d KB, %.1f MB, built in %.1f s\n", Reports, Photos,
                PhotoBytes / 1024, double(size) / 1e6, seconds(t));

    // Warm the page cache the same way for every measurement.
    plainCopy(path, path + ".warm", false);
    const double copy = plainCopy(path, path + ".copy", false);
    const double copyFlushed = plainCopy(path, path + ".copy", true);
    std::printf("plain copy: %.3f s (with fsync %.3f s)\n", copy, copyFlushed);

    ScriptedPrompter prompter;
    // First the file lifecycle alone, then with the data migrations that every open runs
    // (they build the per-report models of all reports). Peak memory only grows, so the
    // lighter run goes first.
    for (const bool migrations : {false, true}) {
        if (migrations)
            DocumentOpenHooks::setMigrations(nullptr);
        else
            DocumentOpenHooks::setMigrations([](KQRDocument *, bool) {});
        std::printf("\n%s\n",
                    migrations ? "with the data migrations after opening:" : "file lifecycle alone:");
        KQRDocument doc;
        const long peakBefore = peakKilobytes();
        const qint64 readBefore = bytesRead();
        t.restart();
        if (doc.openDocument(path) != 0) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        const double open = seconds(t);
        const qint64 readByOpen = bytesRead() - readBefore;

        doc.modelKqr()->setData(0, "name", "Groß 2", Qt::EditRole);
        t.restart();
        const int saved = doc.saveDocument();
        const double save = seconds(t);
        if (saved != 0) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(prompter.dump()));
            return 1;
        }
        t.restart();
        const bool closed = doc.closeDocument();
        const double close = seconds(t);

        // The kernel counts the working-copy copy as read too; the rest is what SQLite read.
        std::printf("open:  %.3f s = %.2f x plain copy (read besides the copy: %.2f MB)\n", open, open / copy,
                    double(readByOpen - size) / 1e6);
        std::printf("save:  %.3f s = %.2f x plain copy, %.2f x plain copy with fsync\n", save, save / copy,
                    save / copyFlushed);
        std::printf("close: %.3f s = %.2f x plain copy%s\n", close, close / copy, closed ? "" : " (failed)");
        std::printf("peak memory: %.1f MB (%.1f MB before opening)\n", double(peakKilobytes()) / 1024.0,
                    double(peakBefore) / 1024.0);
    }
    return 0;
}
