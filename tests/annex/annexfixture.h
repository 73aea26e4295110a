/*
 * Builds a test document database for the photo annex. jpeg makes plain-colour JPEG pictures, and
 * addPhotos stores eight photos as image and entry_photo rows. build passes fixed rows to
 * SchemaDocumentFixture::build, along with addPhotos as a callback: one project, one company, one
 * entry, and the two deficiency rows 10 and 11 that photos 1 to 3 point at through relation_id.
 * Each photo's image id is its own id plus 100.
 */
#pragma once

#include "schemadocumentfixture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QtTest>

// A document with deficiencies and deficiency photos for the photo annex:
//   deficiency 10 "Riss in der Wand" (2 photos): photo 1 portrait, photo 2 landscape
//   deficiency 11 "Fliese lose" (1 photo): photo 3 landscape
//   unrelated: photo 4 landscape (company 1), photo 5 landscape (no company),
//              photo 6 portrait (company 99, deleted), photo 7 (picture row missing),
//              photo 8 square, kind 1 (progress photo)
// Company 1 is "Stein GmbH", trade "Maurer".
namespace AnnexFixture
{

inline QByteArray jpeg(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    // Integer division sizes the block: a 300x400 picture gets a 100x133 block, so a test can tell
    // portrait from landscape and see a rotation.
    p.fillRect(0, 0, w / 3, h / 3, Qt::black); // orientation marker
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 80);
    return bytes;
}

// Prints the failing statement and the driver's error as a warning, so a broken fixture shows its
// cause.
inline bool exec(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

inline bool addPhotos(QSqlDatabase db)
{
    QSqlQuery q(db);
    // relation and company of 0 are stored as NULL. Photo 4's relation of -1 is stored as -1, so
    // it points at no deficiency.
    const struct {
        int id, type, w, h, relation, company;
        const char *caption;
    } photos[] = {{1, 2, 300, 400, 10, 1, "Riss oben"},  {2, 2, 400, 300, 10, 1, "Riss unten"},
                  {3, 2, 480, 240, 11, 0, "Fliese Bad"}, {4, 2, 400, 300, -1, 1, "Putz"},
                  {5, 2, 400, 300, 0, 0, "Ohne Firma"},  {6, 2, 240, 480, 0, 99, "Firma geloescht"},
                  {7, 2, 400, 300, 0, 0, "Bild fehlt"},  {8, 1, 300, 300, 0, 1, "Fortschritt"}};
    bool ok = true;
    for (const auto &p : photos) {
        if (!ok)
            break;
        // Photo 7 gets no image row, so its photo_image_id 107 points at nothing.
        if (p.id != 7) {
            q.prepare("INSERT INTO image (id, image, image_ct, image_width, image_height, thumbnail, "
                      "thumbnail_ct, thumbnail_width, thumbnail_height) VALUES (?, ?, 'image/jpeg', ?, ?, "
                      "x'00', 'image/jpeg', 1, 1)");
            q.addBindValue(100 + p.id);
            // The hue steps by 40 per id, so each photo has its own colour (photo 3 gets hue 120).
            q.addBindValue(jpeg(p.w, p.h, QColor::fromHsv(p.id * 40, 200, 230)));
            q.addBindValue(p.w);
            q.addBindValue(p.h);
            // If an image insert fails, ok stays false. The entry_photo insert is then skipped by
            // the ok && check, and the loop stops on the next pass.
            ok = q.exec();
        }
        q.prepare("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, "
                  "company_id, date, relation_id) VALUES (?, 1, ?, ?, ?, ?, '', ?, '2015-03-0' || ?, ?)");
        q.addBindValue(p.id);
        q.addBindValue(p.id);
        q.addBindValue(p.type);
        q.addBindValue(100 + p.id);
        q.addBindValue(QString::fromLatin1(p.caption));
        // An empty QVariant binds as NULL.
        q.addBindValue(p.company ? QVariant(p.company) : QVariant());
        q.addBindValue(p.id);
        q.addBindValue(p.relation ? QVariant(p.relation) : QVariant());
        ok = ok && q.exec();
        if (!ok)
            qWarning() << q.lastError().text();
    }
    // Releases the prepared statement before the caller goes on with the database.
    q.finish();
    return ok;
}

inline bool build(const QString &path)
{
    return SchemaDocumentFixture::build(
        path,
        {"INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, "
         "footer_left, footer_center, footer_right, createdate, entrycounter, email_subject, "
         "email_body, display_empty_categories) VALUES (1, 'Neubau', 0, 'Kopf links', '', '', '', "
         "'', '', '2014-05-21T07:30:00', 1, '', '', 0)",
         "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
         "telephone, telefax, mobile, email, pos) VALUES (1, 2, 'Maurer', '', 'Stein', "
         "'Stein GmbH', '', '', '', '', '', '', '', 1)",
         "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
         "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, env_temperature, "
         "env_humidity, progress, deficiencies, construction_material_sample, print_notice, "
         "print_telephone_notice) VALUES (1, 0, '001', '2015-03-02', '07:30:00', '16:00:00', "
         "'08:00:00', '', '', '', '', '', '', '', 0, 0, 0)",
         "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
         "roombook_number, pos, image_cnt) VALUES "
         "(10, 1, 4, 'Riss in der Wand', 1, NULL, '', '', 1, 2), "
         "(11, 1, 4, 'Fliese lose', NULL, NULL, '', '', 2, 1)"},
        addPhotos);
}

} // namespace AnnexFixture
