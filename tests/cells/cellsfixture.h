/*
 * Supplies the database rows, host and document that the cell-editor tests share. rows() extends
 * DocumentFixture::rows() with workforce, time records, deficiencies, photos, equipment and a
 * delivery, all on entry 1, and build() writes a document from them. Host is the DocumentHost
 * instance for as long as it lives, and Document builds a new numbered working copy and attaches
 * it only when the build succeeded.
 */
#pragma once

#include "../document/documentfixture.h"
#include "attacheddocument.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

// The document fixture with the rows the cell editors work on: two workforce rows with their
// time records, deficiencies with linked photos, equipment and a delivery with an attachment.
// Deficiency 5 "Fleck" has photos 1 and 2; photo 3 is linked to none.
namespace CellsFixture
{

inline QStringList rows()
{
    // The base rows come first because the inserts below refer to entry 1 and company 3, which are
    // not inserted here.
    QStringList statements = DocumentFixture::rows();
    // Values the tests read back: time record 3 has 7.5 hours, equipment 1 has 480 and 45 minutes,
    // equipment 2 has no entry time and 0 operating minutes, and delivery 1 names plan_00001.pdf.
    // The last statement sets each id_generator counter to the highest id inserted here for its
    // table, replacing any earlier counter.
    statements
        << "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
           "telephone, telefax, mobile, email, pos) VALUES "
           "(5, 2, 'Elektro', '', 'Volt', 'Strom AG', '', '', '', '', '', '', '', 2), "
           "(6, -2, 'Maurer', '', '', 'Stein GmbH', '', '', '', '', '', '', '', 3), "
           "(7, 2, '', '', '', '', '', '', '', '', '', '', '', 4)"
        << "INSERT INTO entry_workforce (id, entry_id, company_id, comment, person_count, person_type, "
           "man_hours, pos) VALUES (1, 1, 3, 'Mauern', 2, 'Maurer', 18, 1), "
           "(2, 1, 5, 'Kabel', 1, 'Elektriker', NULL, 2)"
        << "INSERT INTO entry_time_recording (id, entry_id, workforce_id, person_count, person_type, "
           "time_from, time_to, breaks, hours, pos) VALUES "
           "(2, 1, 2, 1, 'Elektriker', '08:00:00', '12:00:00', NULL, 4, 2), "
           "(3, 1, 1, 1, 'Helfer', '07:00:00', '12:00:00', NULL, 7.5, 3)"
        << "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
           "roombook_number, pos, image_cnt) VALUES (5, 1, 4, 'Fleck', 3, NULL, '', '', 2, 2)"
        << "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, "
           "company_id, date, relation_id) VALUES "
           "(1, 1, 1, 2, NULL, 'a', '', 3, '2015-03-02', 5), "
           "(2, 1, 2, 2, NULL, 'b', '', 3, '2015-03-02', 5), "
           "(3, 1, 3, 2, NULL, 'c', '', 5, '2015-03-02', -1)"
        << "INSERT INTO entry_equipment (id, entry_id, equipment, operating_zone, company_id, "
           "entry_time, exit_time, operating_time, downtime, downtime_reasons, comment, pos) VALUES "
           "(1, 1, 'Bagger', '', 3, '22:00:00', '06:00:00', 480, 45, '', '', 1), "
           "(2, 1, 'Kran', '', 3, NULL, NULL, 0, 0, '', '', 2)"
        << "INSERT INTO entry_scheduleddelivery (id, entry_id, deliverynumber, deliveryindex, "
           "deliverydate, company_id, comment, document, pos) VALUES "
           "(1, 1, 'L1', 'A', '2015-03-02', 3, '', 'plan_00001.pdf', 1)"
        << "INSERT OR REPLACE INTO id_generator (id_table, id_counter) VALUES ('company', 7), "
           "('entry_progress', 5), ('entry_photo', 3), ('entry_workforce', 2), "
           "('entry_time_recording', 3), ('entry_equipment', 2), ('entry_scheduleddelivery', 1)";
    return statements;
}

inline bool build(const QString &path)
{
    // Returns false when the document could not be built; callers check this before using the
    // file.
    return SchemaDocumentFixture::build(path, rows());
}

// A host whose deficiency-photo window shows a chosen report.
class Host : public DocumentHost
{
public:
    // The constructor installs the object as the DocumentHost instance and the destructor clears
    // it to null, so the registration lasts exactly as long as the object.
    Host() { DocumentHost::setInstance(this); }
    ~Host() override { DocumentHost::setInstance(nullptr); }
    // Only kind 2 gets the chosen entry; any other kind answers 0. Tests change photoEntry to
    // point the window at another report.
    int photoWindowEntryId(int kind) override { return kind == 2 ? photoEntry : 0; }
    int photoEntry = 1;
};

// One fresh document per test on a working copy of the fixture.
class Document : public AttachedDocument
{
public:
    explicit Document(const TestEnv &env)
    {
        // The static counter gives each Document its own file (cells1, cells2 and so on), so no
        // test builds over an earlier copy.
        static int count = 0;
        const QString path = env.file(QStringLiteral("cells%1.wl2.workingcopy").arg(++count));
        // When the build fails nothing is attached and the document stays unattached.
        if (build(path))
            attach(path);
    }
};

inline QVariant raw(const QString &sql)
{
    return DocumentFixture::rawValue(sql);
}

} // namespace CellsFixture
