// Prints a 500-row list with 200 thumbnails to PDF and reports time per page and peak memory.
// Run: QT_QPA_PLATFORM=offscreen ./bench_printing
#include "document/kqrdocumentschema.h"
#include "platform/memoryreuse.h"
#include "printing/cwkconfig.h"
#include "printing/cwktableprintout.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/resource.h>

#include <cstdio>

namespace
{
// Encodes a picture filled with one colour and crossed by one diagonal line as JPEG bytes in
// memory. The line gives the encoder some detail, and main stores these bytes as both the image
// and the thumbnail of a row.
QByteArray jpeg(int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.drawLine(0, 0, w, h);
    p.end();
    // The buffer writes straight into bytes, so bytes hold the finished JPEG once save returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Runs a query that was prepared beforehand and prints the driver's error text when it fails, so
// main can stop with exit code 1 and the cause is on stderr.
bool exec(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "SQL failed: %s\n", qPrintable(q.lastError().text()));
    return false;
}

// Stores one JPEG as both the full image and its thumbnail, with the same width and height for
// each. Returns the new row's id, or 0 when the insert fails.
int insertImage(QSqlDatabase db, const QByteArray &bytes, int w, int h)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
        "thumbnail_width, thumbnail_height) VALUES (:b, 'image/jpeg', :w, :h, :b2, "
        "'image/jpeg', :w2, :h2)"));
    q.bindValue(QStringLiteral(":b"), bytes);
    q.bindValue(QStringLiteral(":w"), w);
    q.bindValue(QStringLiteral(":h"), h);
    q.bindValue(QStringLiteral(":b2"), bytes);
    q.bindValue(QStringLiteral(":w2"), w);
    q.bindValue(QStringLiteral(":h2"), h);
    return exec(q) ? q.lastInsertId().toInt() : 0;
}

// A table printout whose rows carry six values. The rows built in main put the record number at
// index 4 and the photo count at index 5, and the constructor points idIdx_ and imageCntIdx_ at
// those two indexes.
class BenchList : public CWkTablePrintout
{
public:
    BenchList() : CWkTablePrintout(nullptr, 1, QStringLiteral("Mängelliste"))
    {
        rowSize = 6;
        idIdx_ = 4;
        imageCntIdx_ = 5;
        imagesInList = true;
    }
};
} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // XDG_CONFIG_HOME and test mode are set before QApplication exists, so settings and standard
    // paths resolve inside the temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    // The connection is registered under CWkPrintout's document connection name, and the schema is
    // created in a fresh SQLite file in the temporary folder.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CWkPrintout::DocumentConnection);
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.wl2")));
    QString error;
    if (!db.open() || !KQRDocumentSchema::createSchema(db, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 1;
    }
    // One transaction covers the logo, the kqr row and the 200 photos, so SQLite does not commit
    // each insert on its own.
    db.transaction();
    const int logo = insertImage(db, jpeg(900, 300, QColor(180, 30, 30)), 900, 300);
    QSqlQuery kqr(db);
    kqr.prepare(QStringLiteral(
        "INSERT INTO kqr (id, name, logo_image_id, logo_align, logo2_image_id, logo2_align, headline_left, "
        "headline_center, headline_right, footer_left, footer_center, footer_right, createdate, "
        "entrycounter, "
        "email_subject, email_body, display_empty_categories) VALUES (1, 'Bench', :logo, 1, 0, 0, 'Neubau "
        "Halle 3', "
        "'Bauherr: Stadt', 'Bauleitung', 'links', 'Mitte', 'rechts', '2026-01-01T00:00:00', 0, '', '', 0)"));
    kqr.bindValue(QStringLiteral(":logo"), logo);
    if (!exec(kqr))
        return 1;
    // 50 deficiencies with 4 photos each: 200 thumbnails.
    int photoId = 1;
    for (int record = 1; record <= 50; ++record) {
        for (int pos = 0; pos < 4; ++pos) {
            // A photo is portrait (180 x 240) where (record + pos) % 3 == 0 and landscape (240 x
            // 180) otherwise. For example, record 1 at pos 2 gives 3, so that photo is portrait.
            const bool portrait = (record + pos) % 3 == 0;
            const int image = insertImage(
                db, jpeg(portrait ? 180 : 240, portrait ? 240 : 180, QColor(20 * pos, 5 * record % 255, 120)),
                portrait ? 180 : 240, portrait ? 240 : 180);
            // Each photo row ties its image to a record through relation_id. The four positions 0
            // to 3 give every record four photos.
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, "
                "comment, company_id, date, relation_id) VALUES (:id, 1, :pos, 2, :img, '', '', "
                "NULL, '2026-01-01', :rel)"));
            q.bindValue(QStringLiteral(":id"), photoId++);
            q.bindValue(QStringLiteral(":pos"), pos);
            q.bindValue(QStringLiteral(":img"), image);
            q.bindValue(QStringLiteral(":rel"), record);
            if (!exec(q))
                return 1;
        }
    }
    db.commit();

    const QStringList words = {
        QStringLiteral("Beton"),  QStringLiteral("Schalung"),    QStringLiteral("Riss"),
        QStringLiteral("Fuge"),   QStringLiteral("Abdichtung"),  QStringLiteral("Estrich"),
        QStringLiteral("Putz"),   QStringLiteral("nachbessern"), QStringLiteral("bis"),
        QStringLiteral("Termin"), QStringLiteral("Decke"),       QStringLiteral("Wand")};
    BenchList list;
    for (int r = 0; r < 500; ++r) {
        QStringList text;
        // Row r gets 8 + r % 25 words, which is 8 to 32, so the rows differ in height and break
        // across pages at different points.
        for (int i = 0; i < 8 + r % 25; ++i)
            text << words.at((r * 5 + i * 7) % words.size());
        // Rows 0, 10, …, 490 get record r / 10 + 1, which runs from 1 to 50, the relation_id
        // values the photos were stored under, and a count of 4. Every other row gets 1000 + r,
        // which no photo uses, and a count of 0. That gives 50 × 4 = 200 thumbnails.
        const int record = r % 10 == 0 ? r / 10 + 1 : 1000 + r; // every tenth row has 4 photos
        list.rows.append({QStringLiteral("M%1").arg(r + 1), text.join(QLatin1Char(' ')),
                          QStringLiteral("Firma %1").arg(r % 17), QStringLiteral("05.03.2014"),
                          QString::number(record), QString::number(r % 10 == 0 ? 4 : 0)});
    }

    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    QElapsedTimer timer;
    timer.start();
    // Only the print call is timed. Building the schema, the images and the rows stays outside the
    // figure.
    list.print(CWkPrintout::OutputPdf, pdf, false, {0.1, 0.5, 0.25, 0.15});
    const qint64 ms = timer.elapsed();

    struct rusage usage {
    };
    // ru_maxrss is the peak of the whole process, so it also covers the setup and the image
    // inserts, not only the printing.
    getrusage(RUSAGE_SELF, &usage);
    const int pages = list.pageCount;
    std::printf("rows: 500, thumbnails: 200, pages: %d\n", pages);
    std::printf("total: %lld ms, per page: %.1f ms\n", static_cast<long long>(ms),
                pages > 0 ? double(ms) / pages : 0.0);
    std::printf("PDF size: %lld bytes\n", static_cast<long long>(QFileInfo(pdf).size()));
    std::printf("peak memory (max RSS): %ld KiB\n", usage.ru_maxrss);
    // When WERKOLOG_KEEP_OUTPUT names a folder, the PDF is copied there before the temporary
    // folder is removed on exit.
    const QString keep = qEnvironmentVariable("WERKOLOG_KEEP_OUTPUT");
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("bench.pdf")));
    // Exits with 1 when no page was produced, so a script sees an empty printout as a failure.
    return pages > 0 ? 0 : 1;
}
