/*
 * Builds the test database that the list printout and list dialog tests share. open opens the
 * database through PrintFixture. fill then writes reports, companies and entry rows through a
 * ReportFixture bound to that database, and addPhotos adds photo rows with generated images.
 * reportDate repeats the dates fill gives reports 1 to 3, so tests can compare against them. The
 * tests check against the ids chosen here, so changing a row changes expected results elsewhere.
 */
#pragma once

#include "../printing/printfixture.h"
#include "reportfixture.h"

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
    // Ids 1 to 3 match the dates fill writes. Report 4, and any id fill never writes, falls
    // through to a null, invalid QDate.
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

// The row lambdas discard each insert's result, so this function's result is only what f.ok()
// reports once every row is written.
inline bool fill(ReportFixture &f)
{
    // A default QVariant marks an absent company id or date.
    const QVariant null;
    // Turns a null QString into an empty one, so text columns get "" instead of a null value;
    // report 4's null deficiencies therefore becomes an empty text.
    const auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    const auto report = [&](int id, const QVariant &date, const QString &deficiencies) {
        f.report({{"id", id},
                  {"number", QString::number(id)},
                  {"inspection_date", date},
                  {"deficiencies", text(deficiencies)}});
    };
    // pos copies the id, so companies keep id order; companyItems expects 10, 11, 12, 15, 16, 19
    // in exactly that order.
    const auto company = [&](int id, int category, const QString &type, const QString &last,
                             const QString &name) {
        f.insert(QStringLiteral("company"), {{"id", id},
                                             {"category", category},
                                             {"type", text(type)},
                                             {"lastname", text(last)},
                                             {"company", text(name)},
                                             {"pos", id}});
    };
    // pos copies the id. Room and room book pass through text, so an omitted room is stored as an
    // empty string, while image_cnt stays a null variant unless given.
    const auto progress = [&](int id, int entry, int type, const QString &description,
                              const QVariant &companyId, const QVariant &date,
                              const QString &room = QString(), const QString &roomBook = QString(),
                              const QVariant &imageCount = QVariant()) {
        f.insert(QStringLiteral("entry_progress"), {{"id", id},
                                                    {"entry_id", entry},
                                                    {"type", type},
                                                    {"description", description},
                                                    {"company_id", companyId},
                                                    {"date", date},
                                                    {"roomname", text(room)},
                                                    {"roombook_number", text(roomBook)},
                                                    {"pos", id},
                                                    {"image_cnt", imageCount}});
    };
    report(1, QDate(2026, 3, 2), QStringLiteral("Freitext Mangel A"));
    // Report 2's free text is only spaces, a blank case beside the filled texts of reports 1 and
    // 3.
    report(2, QDate(2026, 3, 5), QStringLiteral("   "));
    report(3, QDate(2026, 3, 10), QStringLiteral("Freitext Mangel C"));
    // An empty string as date gives the unreadable date that reportDate leaves out.
    report(4, QStringLiteral(""), QString());
    company(10, 2, QStringLiteral("Rohbau"), QString(), QStringLiteral("Alpha Bau"));
    company(11, 2, QStringLiteral("Rohbau"), QString(), QStringLiteral("alpha bau"));
    company(12, 2, QString(), QString(), QStringLiteral("Zeta GmbH"));
    // Same name and type as 10 but with category -2: the hidden copy. readIds expects checking 10
    // to yield 13 and 14 as well.
    company(13, -2, QStringLiteral("Rohbau"), QString(), QStringLiteral("Alpha Bau"));
    // The person of that name: lastname Meier, with the same company name as 10.
    company(14, 1, QString(), QStringLiteral("Meier"), QStringLiteral("Alpha Bau"));
    company(15, 2, QStringLiteral("Dach"), QString(), QStringLiteral("O'Brien Bau"));
    company(16, 2, QStringLiteral("Elektro"), QString(), QString());
    // No type and no name; companyItems shows the list leaves it out.
    company(17, 2, QString(), QString(), QString());
    // A person with no company name, also absent from the dialog's company list.
    company(18, 1, QStringLiteral("Bauleiter"), QStringLiteral("Schulz"), QString());
    company(19, 2, QStringLiteral("Sanitär"), QString(), QString());
    // obstructions
    progress(101, 1, 2, QStringLiteral("Behinderung A"), 10, QDate(2026, 3, 20));
    progress(102, 2, 2, QStringLiteral("Behinderung B"), 12, null);
    progress(103, 3, 2, QStringLiteral("   "), 10, null);
    progress(104, 3, 2, QStringLiteral("Behinderung ohne"), null, null);
    // No company row has id 999, which makes this the entry with a deleted company.
    progress(105, 1, 2, QStringLiteral("Behinderung weg"), 999, null);
    progress(106, 2, 2, QStringLiteral("Behinderung Zwei"), 11, null);
    progress(107, 3, 2, QStringLiteral("Behinderung Leer"), 16, null);
    progress(108, 1, 2, QStringLiteral("Behinderung Person"), 18, null);
    // A padded description on report 4, the report with the unreadable date.
    progress(109, 4, 2, QStringLiteral("  Behinderung X  "), 12, null);
    // a delay, an acceptance
    progress(201, 2, 1, QStringLiteral("Verzug A"), 10, QDate(2026, 4, 1));
    progress(301, 1, 3, QStringLiteral("Abnahme"), 10, null);
    // deficiencies
    progress(401, 1, 4, QStringLiteral("Riss in Wand"), 10, QDate(2026, 3, 30), QStringLiteral("Flur"),
             QStringLiteral("R12"), 2);
    // No company and no room, only a room book number and one image.
    progress(402, 3, 4, QStringLiteral("Fenster undicht"), null, null, QString(), QStringLiteral("R7"), 1);
    // Image count 0 although addPhotos links photo 504 to this deficiency.
    progress(403, 2, 4, QStringLiteral("Putz lose"), 15, null, QStringLiteral("Küche"), QString(), 0);
    // A blank deficiency with no room, room book or image count.
    progress(404, 2, 4, QStringLiteral(" "), 15, null);
    return f.ok();
}

// One deficiency photo; relation -1 links it to no deficiency.
inline bool addPhoto(ReportFixture &f, int id, int entry, int pos, int relation, const QVariant &companyId,
                     const QColor &color, const QString &caption, int width = 400, int height = 300)
{
    // The thumbnail is a quarter of the size each way: 400 by 300 gives 100 by 75, and the
    // portrait 300 by 400 gives 75 by 100.
    const QImage image = PrintFixture::picture(width, height, color);
    const int imageId =
        PrintFixture::insertImage(CWkPrintout::database(), image, image.scaled(width / 4, height / 4));
    // Success means insert returned a value above zero. Every photo gets type 2 and the date of
    // report 1.
    return f.insert(QStringLiteral("entry_photo"), {{"id", id},
                                                    {"entry_id", entry},
                                                    {"pos", pos},
                                                    {"type", 2},
                                                    {"photo_image_id", imageId},
                                                    {"caption", caption},
                                                    {"comment", QStringLiteral("")},
                                                    {"company_id", companyId},
                                                    {"date", QDate(2026, 3, 2)},
                                                    {"relation_id", relation}}) > 0;
}

// Photos: two for deficiency 401 (stored in reverse pos), one for 402, one linked to 403
// whose count is 0, two linked to none (one with a company, one without).
inline bool addPhotos(ReportFixture &f)
{
    const QVariant null;
    // The && chain stops at the first failed insert and leaves the later photos unwritten. Photos
    // 501 and 502 take pos 1 and 0, so reading by pos reverses their insertion order.
    return addPhoto(f, 501, 1, 1, 401, 10, Qt::red, QStringLiteral("Riss Detail")) &&
           addPhoto(f, 502, 1, 0, 401, 10, Qt::green, QStringLiteral("Riss Übersicht")) &&
           addPhoto(f, 503, 3, 0, 402, null, Qt::blue, QStringLiteral("Fenster"), 300, 400) &&
           addPhoto(f, 504, 2, 0, 403, 15, Qt::yellow, QStringLiteral("Putz")) &&
           addPhoto(f, 505, 2, 1, -1, 10, Qt::cyan, QStringLiteral("Ohne Bezug Firma")) &&
           addPhoto(f, 506, 1, 2, -1, null, Qt::magenta, QStringLiteral("Ohne Bezug, ohne Firma"));
}

inline bool open(const QString &path)
{
    // The database must be open before ReportFixture takes it from CWkPrintout::database().
    if (!PrintFixture::open(path))
        return false;
    ReportFixture f(CWkPrintout::database());
    // Photos are added only if fill succeeded.
    return fill(f) && addPhotos(f);
}

} // namespace ListFixture
