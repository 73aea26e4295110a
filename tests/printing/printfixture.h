/*
 * Builds a project document as a real SQLite file for printing tests and reads back the PDFs those
 * tests produce. open() recreates the file on the CWkPrintout document connection, lays down the
 * schema, stores the frame's two logos and writes the single kqr row from a Frame. addPhotos()
 * then adds entry_photo rows through CWkPrintout::database(). The PDF helpers run poppler-utils
 * tools through PdfTools::run and parse their text output. SQL failures are reported with qWarning
 * and a false or zero return, not as a test failure.
 */
#pragma once

#include "document/kqrdocumentschema.h"
#include "printing/cwkprintout.h"

#include "pdftools.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtTest>

// A project document as a real SQLite file, opened on the document connection.
namespace PrintFixture
{

inline QByteArray encoded(const QImage &image, const char *format)
{
    // The image is saved into an in-memory buffer in the given format, such as "PNG" or "JPEG";
    // the save result is not checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage picture(int w, int h, const QColor &color)
{
    // A black 3-pixel border inset by 2 and a corner-to-corner diagonal give the picture edges and
    // lines, not only a flat fill.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(2, 2, w - 5, h - 5);
    p.drawLine(0, 0, w, h);
    return image;
}

inline QString notNull(const QString &s)
{
    // A null QString binds as SQL NULL, while an empty one binds as ''. So a header list shorter
    // than three, whose value(i) is null past its end, still stores '' in every column.
    return s.isNull() ? QString(QLatin1String("")) : s;
}

inline bool exec(QSqlQuery &q)
{
    if (q.exec())
        return true;
    qWarning("fixture SQL failed: %s", qPrintable(q.lastError().text()));
    return false;
}

// The document's own schema.
inline bool createTables(QSqlDatabase db)
{
    QString error;
    if (KQRDocumentSchema::createSchema(db, &error))
        return true;
    qWarning("fixture schema failed: %s", qPrintable(error));
    return false;
}

// The image content type follows the format, so "PNG" gives "image/png", but the thumbnail's is
// always 'image/jpeg'. A null thumbnail stores the bytes "not a picture" with width and height 0.
// Returns the new row id, or 0 when the insert fails.
inline int insertImage(QSqlDatabase db, const QImage &image, const QImage &thumbnail,
                       const char *format = "JPEG")
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
        "thumbnail_width, thumbnail_height) VALUES (:i, :ict, :iw, :ih, :t, 'image/jpeg', :tw, "
        ":th)"));
    q.bindValue(QStringLiteral(":i"), encoded(image, format));
    q.bindValue(QStringLiteral(":ict"),
                QStringLiteral("image/%1").arg(QString::fromLatin1(format).toLower()));
    q.bindValue(QStringLiteral(":iw"), image.width());
    q.bindValue(QStringLiteral(":ih"), image.height());
    q.bindValue(QStringLiteral(":t"),
                thumbnail.isNull() ? QByteArray("not a picture") : encoded(thumbnail, "JPEG"));
    q.bindValue(QStringLiteral(":tw"), thumbnail.width());
    q.bindValue(QStringLiteral(":th"), thumbnail.height());
    if (!exec(q))
        return 0;
    return q.lastInsertId().toInt();
}

// Defaults: three header lines, three footer lines, a 600x200 red logo and a 300x300 blue one; the
// alignments go to logo_align and logo2_align.
struct Frame {
    QStringList header = {QStringLiteral("Neubau Kita Sonnenschein"),
                          QStringLiteral("Bauherr: Stadt Musterstadt"), QStringLiteral("Bauleitung: Weber")};
    QStringList footer = {QStringLiteral("Fusszeile links"), QStringLiteral("Fusszeile Mitte"),
                          QStringLiteral("Fusszeile rechts")};
    QImage logo1 = picture(600, 200, QColor(200, 40, 40));
    QImage logo2 = picture(300, 300, QColor(40, 40, 200));
    int align1 = 1;
    int align2 = 3;
};

// Creates the document file at path with the given frame and opens it as the document.
inline bool open(const QString &path, const Frame &frame = Frame())
{
    {
        // The named connection is reused without being opened (the false argument) if it exists,
        // else a QSQLITE one is added under that name.
        QSqlDatabase db =
            QSqlDatabase::contains(CWkPrintout::DocumentConnection)
                ? QSqlDatabase::database(CWkPrintout::DocumentConnection, false)
                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CWkPrintout::DocumentConnection);
        // Closing before removing keeps the old file from being held open, so each call starts
        // from a fresh, empty document.
        db.close();
        QFile::remove(path);
        db.setDatabaseName(path);
        if (!db.open() || !createTables(db))
            return false;
        // logo1 is stored as PNG and logo2 as JPEG, each as its own thumbnail; a null logo gives
        // image id 0.
        const int logo1 = frame.logo1.isNull() ? 0 : insertImage(db, frame.logo1, frame.logo1, "PNG");
        const int logo2 = frame.logo2.isNull() ? 0 : insertImage(db, frame.logo2, frame.logo2);
        QSqlQuery q(db);
        // The single project row has id 1, a fixed creation date, entry counter 0 and empty mail
        // subject and body.
        q.prepare(QStringLiteral(
            "INSERT INTO kqr (id, name, logo_image_id, logo_align, logo2_image_id, logo2_align, "
            "headline_left, headline_center, headline_right, footer_left, footer_center, "
            "footer_right, createdate, entrycounter, email_subject, email_body, display_empty_categories) "
            "VALUES (1, 'Kita', :l1, :a1, :l2, :a2, :hl, :hc, :hr, :fl, :fc, :fr, '2026-03-02T08:00:00', 0, "
            "'', "
            "'', 1)"));
        q.bindValue(QStringLiteral(":l1"), logo1);
        q.bindValue(QStringLiteral(":a1"), frame.align1);
        q.bindValue(QStringLiteral(":l2"), logo2);
        q.bindValue(QStringLiteral(":a2"), frame.align2);
        q.bindValue(QStringLiteral(":hl"), notNull(frame.header.value(0)));
        q.bindValue(QStringLiteral(":hc"), notNull(frame.header.value(1)));
        q.bindValue(QStringLiteral(":hr"), notNull(frame.header.value(2)));
        q.bindValue(QStringLiteral(":fl"), notNull(frame.footer.value(0)));
        q.bindValue(QStringLiteral(":fc"), notNull(frame.footer.value(1)));
        q.bindValue(QStringLiteral(":fr"), notNull(frame.footer.value(2)));
        return exec(q);
    }
}

// Photos of one record, in the given order of pos.
inline bool addPhotos(int relationId, const QList<QImage> &thumbnails, int firstId)
{
    QSqlDatabase db = CWkPrintout::database();
    int id = firstId;
    int pos = 0;
    for (const QImage &t : thumbnails) {
        // A null thumbnail gets an 8x8 gray full image while its thumbnail stays null, so the
        // stored thumbnail bytes are not a picture.
        const int imageId = insertImage(db, t.isNull() ? picture(8, 8, Qt::gray) : t, t);
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, "
                           "comment, company_id, date, relation_id) VALUES (:id, 1, :pos, 2, :img, '', '', "
                           "NULL, '2026-03-02', :rel)"));
        // Ids run up from firstId and pos from 0 in list order; entry_id is always 1 and type
        // always 2.
        q.bindValue(QStringLiteral(":id"), id++);
        q.bindValue(QStringLiteral(":pos"), pos++);
        q.bindValue(QStringLiteral(":img"), imageId);
        q.bindValue(QStringLiteral(":rel"), relationId);
        // The first failed insert stops the loop and leaves the rows already written.
        if (!exec(q))
            return false;
    }
    return true;
}

// --- PDF inspection with poppler-utils ---

using PdfTools::pdfPages;
using PdfTools::run;

inline QString pdfPageText(const QString &pdf, int page)
{
    // Equal -f and -l extract just that page; "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), pdf, QStringLiteral("-")});
}

using PdfTools::pdfTexts;

// Number of images on each page, from pdfimages -list.
inline QMap<int, int> pdfImagesPerPage(const QString &pdf)
{
    QMap<int, int> perPage;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    // The first two lines of pdfimages -list are its header and dashed rule. Only rows of type
    // "image" count, so "1 0 image 600 200 ..." adds one to page 1.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines.at(i).simplified().split(QLatin1Char(' '));
        if (cols.size() > 3 && cols.at(2) == QLatin1String("image"))
            perPage[cols.at(0).toInt()] += 1;
    }
    return perPage;
}

// The last non-empty line of a page's text: the bottom line.
inline QString lastLine(const QString &pageText)
{
    QStringList lines = pageText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops only empty lines; lines of blanks alone are stripped here. "  Seite   1
    // " comes back as "Seite 1".
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last().simplified();
}

} // namespace PrintFixture
