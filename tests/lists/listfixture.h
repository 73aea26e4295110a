#pragma once

#include "../printing/printfixture.h"

#include <QDate>
#include <QSqlQuery>

// Reports, companies and entries for the list printouts and the list dialog:
// companies with the same name, a case twin, a hidden copy and a person of that name, a
// name with a quote, companies and persons with empty names; entries with and without
// company, with a deleted company, blank ones; deficiencies with rooms and photos.
namespace ListFixture
{

// Report ids and their dates; report 4 has an unreadable date.
inline QDate reportDate(int id)
{
    switch (id) {
    case 1:
        return QDate(2026, 3, 2);
    case 2:
        return QDate(2026, 3, 5);
    case 3:
        return QDate(2026, 3, 10);
    }
    return QDate();
}

inline bool fill()
{
    QSqlDatabase db = CWkPrintout::database();
    QSqlQuery q(db);
    const auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        qWarning("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    };
    const auto report = [&](int id, const QString &date, const QString &deficiencies) {
        return run(
            QStringLiteral("INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, "
                           "inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, "
                           "env_temperature, env_humidity, progress, deficiencies, "
                           "construction_material_sample, print_notice, print_telephone_notice) VALUES "
                           "(%1, 0, '%1', '%2', '08:00:00', '16:00:00', '08:00:00', '', '', '', '', '', "
                           "'', '%3', 0, 0, 0)")
                .arg(id)
                .arg(date, deficiencies));
    };
    const auto company = [&](int id, int category, const QString &type, const QString &last,
                             const QString &name) {
        q.prepare(
            QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, company, street, "
                           "plz, city, telephone, telefax, mobile, email, pos) VALUES (:id, :cat, :type, '', "
                           ":last, :name, '', '', '', '', '', '', '', :id)"));
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":cat"), category);
        q.bindValue(QStringLiteral(":type"), PrintFixture::notNull(type));
        q.bindValue(QStringLiteral(":last"), PrintFixture::notNull(last));
        q.bindValue(QStringLiteral(":name"), PrintFixture::notNull(name));
        return PrintFixture::exec(q);
    };
    const auto progress = [&](int id, int entry, int type, const QString &description,
                              const QString &companyId, const QString &date, const QString &room = QString(),
                              const QString &roomBook = QString(),
                              const QString &imageCount = QStringLiteral("NULL")) {
        return run(
            QStringLiteral("INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, "
                           "roomname, roombook_number, pos, image_cnt) VALUES (%1, %2, %3, '%4', %5, %6, "
                           "'%7', '%8', %1, %9)")
                .arg(id)
                .arg(entry)
                .arg(type)
                .arg(description, companyId, date, room, roomBook, imageCount));
    };
    return report(1, QStringLiteral("2026-03-02"), QStringLiteral("Freitext Mangel A")) &&
           report(2, QStringLiteral("2026-03-05"), QStringLiteral("   ")) &&
           report(3, QStringLiteral("2026-03-10"), QStringLiteral("Freitext Mangel C")) &&
           report(4, QString(), QString()) &&
           company(10, 2, QStringLiteral("Rohbau"), QString(), QStringLiteral("Alpha Bau")) &&
           company(11, 2, QStringLiteral("Rohbau"), QString(), QStringLiteral("alpha bau")) &&
           company(12, 2, QString(), QString(), QStringLiteral("Zeta GmbH")) &&
           company(13, -2, QStringLiteral("Rohbau"), QString(), QStringLiteral("Alpha Bau")) &&
           company(14, 1, QString(), QStringLiteral("Meier"), QStringLiteral("Alpha Bau")) &&
           company(15, 2, QStringLiteral("Dach"), QString(), QStringLiteral("O'Brien Bau")) &&
           company(16, 2, QStringLiteral("Elektro"), QString(), QString()) &&
           company(17, 2, QString(), QString(), QString()) &&
           company(18, 1, QStringLiteral("Bauleiter"), QStringLiteral("Schulz"), QString()) &&
           company(19, 2, QStringLiteral("Sanitär"), QString(), QString()) &&
           // obstructions
           progress(101, 1, 2, QStringLiteral("Behinderung A"), QStringLiteral("10"),
                    QStringLiteral("'2026-03-20'")) &&
           progress(102, 2, 2, QStringLiteral("Behinderung B"), QStringLiteral("12"),
                    QStringLiteral("NULL")) &&
           progress(103, 3, 2, QStringLiteral("   "), QStringLiteral("10"), QStringLiteral("NULL")) &&
           progress(104, 3, 2, QStringLiteral("Behinderung ohne"), QStringLiteral("NULL"),
                    QStringLiteral("NULL")) &&
           progress(105, 1, 2, QStringLiteral("Behinderung weg"), QStringLiteral("999"),
                    QStringLiteral("NULL")) &&
           progress(106, 2, 2, QStringLiteral("Behinderung Zwei"), QStringLiteral("11"),
                    QStringLiteral("NULL")) &&
           progress(107, 3, 2, QStringLiteral("Behinderung Leer"), QStringLiteral("16"),
                    QStringLiteral("NULL")) &&
           progress(108, 1, 2, QStringLiteral("Behinderung Person"), QStringLiteral("18"),
                    QStringLiteral("NULL")) &&
           progress(109, 4, 2, QStringLiteral("  Behinderung X  "), QStringLiteral("12"),
                    QStringLiteral("NULL")) &&
           // a delay, an acceptance
           progress(201, 2, 1, QStringLiteral("Verzug A"), QStringLiteral("10"),
                    QStringLiteral("'2026-04-01'")) &&
           progress(301, 1, 3, QStringLiteral("Abnahme"), QStringLiteral("10"), QStringLiteral("NULL")) &&
           // deficiencies
           progress(401, 1, 4, QStringLiteral("Riss in Wand"), QStringLiteral("10"),
                    QStringLiteral("'2026-03-30'"), QStringLiteral("Flur"), QStringLiteral("R12"),
                    QStringLiteral("2")) &&
           progress(402, 3, 4, QStringLiteral("Fenster undicht"), QStringLiteral("NULL"),
                    QStringLiteral("NULL"), QString(), QStringLiteral("R7"), QStringLiteral("1")) &&
           progress(403, 2, 4, QStringLiteral("Putz lose"), QStringLiteral("15"), QStringLiteral("NULL"),
                    QStringLiteral("Küche"), QString(), QStringLiteral("0")) &&
           progress(404, 2, 4, QStringLiteral(" "), QStringLiteral("15"), QStringLiteral("NULL"));
}

// One deficiency photo; relation -1 links it to no deficiency.
inline bool addPhoto(int id, int entry, int pos, int relation, const QString &companyId, const QColor &color,
                     const QString &caption, int width = 400, int height = 300)
{
    QSqlDatabase db = CWkPrintout::database();
    const QImage image = PrintFixture::picture(width, height, color);
    const int imageId = PrintFixture::insertImage(db, image, image.scaled(width / 4, height / 4));
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, "
                       "company_id, date, relation_id) VALUES (:id, :entry, :pos, 2, :img, :caption, '', "
                       "%1, '2026-03-02', :rel)")
            .arg(companyId));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":entry"), entry);
    q.bindValue(QStringLiteral(":pos"), pos);
    q.bindValue(QStringLiteral(":img"), imageId);
    q.bindValue(QStringLiteral(":caption"), caption);
    q.bindValue(QStringLiteral(":rel"), relation);
    return PrintFixture::exec(q);
}

// Photos: two for deficiency 401 (stored in reverse pos), one for 402, one linked to 403
// whose count is 0, two linked to none (one with a company, one without).
inline bool addPhotos()
{
    return addPhoto(501, 1, 1, 401, QStringLiteral("10"), Qt::red, QStringLiteral("Riss Detail")) &&
           addPhoto(502, 1, 0, 401, QStringLiteral("10"), Qt::green, QStringLiteral("Riss Übersicht")) &&
           addPhoto(503, 3, 0, 402, QStringLiteral("NULL"), Qt::blue, QStringLiteral("Fenster"), 300, 400) &&
           addPhoto(504, 2, 0, 403, QStringLiteral("15"), Qt::yellow, QStringLiteral("Putz")) &&
           addPhoto(505, 2, 1, -1, QStringLiteral("10"), Qt::cyan, QStringLiteral("Ohne Bezug Firma")) &&
           addPhoto(506, 1, 2, -1, QStringLiteral("NULL"), Qt::magenta,
                    QStringLiteral("Ohne Bezug, ohne Firma"));
}

inline bool open(const QString &path)
{
    return PrintFixture::open(path) && fill() && addPhotos();
}

} // namespace ListFixture
