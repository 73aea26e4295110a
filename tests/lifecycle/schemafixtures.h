#pragma once

// Document databases of the older formats, built by SQL in a test folder.

#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace fixtures
{

using Columns = QList<QPair<QString, QString>>; // name, declaration, in order

// The tables of the current format, each with its columns in order.
inline QList<QPair<QString, Columns>> currentTables()
{
    auto cols = [](std::initializer_list<const char *> list) {
        Columns c;
        for (const char *def : list) {
            const QString s = QString::fromUtf8(def);
            const int blank = s.indexOf(' ');
            c.append({s.left(blank), s.mid(blank + 1)});
        }
        return c;
    };
    const char *id = "id INTEGER NOT NULL PRIMARY KEY";
    const char *eid = "entry_id INTEGER NOT NULL";
    const char *pos = "pos INTEGER NOT NULL";
    return {
        {"id_generator", cols({"id_table TEXT PRIMARY KEY", "id_counter INTEGER NOT NULL"})},
        {"meta", cols({"key TEXT PRIMARY KEY", "value TEXT NOT NULL"})},
        {"image", cols({"id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "image BLOB NOT NULL",
                        "image_ct TEXT NOT NULL", "image_width INT NOT NULL", "image_height INT NOT NULL",
                        "thumbnail BLOB NOT NULL", "thumbnail_ct TEXT NOT NULL",
                        "thumbnail_width INT NOT NULL", "thumbnail_height INT NOT NULL"})},
        {"kqr", cols({id,
                      "name VARCHAR (64) NOT NULL",
                      "logo_image_id INTEGER",
                      "logo_align INTEGER NOT NULL",
                      "logo2_image_id INTEGER NOT NULL DEFAULT 0",
                      "logo2_align INTEGER NOT NULL DEFAULT 0",
                      "headline_left TEXT NOT NULL",
                      "headline_center TEXT NOT NULL",
                      "headline_right TEXT NOT NULL",
                      "footer_left TEXT NOT NULL",
                      "footer_center TEXT NOT NULL",
                      "footer_right TEXT NOT NULL",
                      "createdate DATETIME NOT NULL",
                      "entrycounter INTEGER NOT NULL",
                      "email_subject TEXT NOT NULL",
                      "email_body TEXT NOT NULL",
                      "display_empty_categories INTEGER NOT NULL",
                      "projectnumber TEXT",
                      "projectaddress TEXT",
                      "projectdescription TEXT",
                      "show_projectname INTEGER NOT NULL DEFAULT 0",
                      "show_projectnumber INTEGER NOT NULL DEFAULT 0",
                      "show_headleft INTEGER NOT NULL DEFAULT 0",
                      "show_headcenter INTEGER NOT NULL DEFAULT 0",
                      "show_headright INTEGER NOT NULL DEFAULT 0",
                      "show_footerleft INTEGER NOT NULL DEFAULT 0",
                      "show_footercenter INTEGER NOT NULL DEFAULT 0",
                      "show_footerright INTEGER NOT NULL DEFAULT 0",
                      "show_projectaddress INTEGER NOT NULL DEFAULT 0",
                      "show_projectdescription INTEGER NOT NULL DEFAULT 0",
                      "show_address1 INTEGER DEFAULT 0",
                      "show_address2 INTEGER DEFAULT 0",
                      "show_address3 INTEGER DEFAULT 0",
                      "address1 INTEGER DEFAULT -1",
                      "address2 INTEGER DEFAULT -1",
                      "address3 INTEGER DEFAULT -1"})},
        {"company", cols({id, "category INTEGER NOT NULL", "type VARCHAR (64) NOT NULL",
                          "firstname VARCHAR (64) NOT NULL", "lastname VARCHAR (64) NOT NULL",
                          "company VARCHAR (128) NOT NULL", "street VARCHAR (128) NOT NULL",
                          "plz VARCHAR (16) NOT NULL", "city VARCHAR (64) NOT NULL",
                          "telephone VARCHAR (64) NOT NULL", "telefax VARCHAR (64) NOT NULL",
                          "mobile VARCHAR (64) NOT NULL", "email VARCHAR (128) NOT NULL", pos})},
        {"entry", cols({id,
                        "locked INTEGER NOT NULL",
                        "persistent_document BLOB",
                        "persistent_document_ct TEXT",
                        "number TEXT NOT NULL",
                        "inspection_date DATE NOT NULL",
                        "inspection_time_from TIME NOT NULL",
                        "inspection_time_to TIME NOT NULL",
                        "env_time TIME NOT NULL",
                        "env_weather1 TEXT NOT NULL",
                        "env_weather2 TEXT NOT NULL",
                        "env_weather3 TEXT NOT NULL",
                        "env_temperature TEXT NOT NULL",
                        "env_humidity TEXT NOT NULL",
                        "progress TEXT NOT NULL",
                        "deficiencies TEXT NOT NULL",
                        "tests TEXT",
                        "interventions TEXT",
                        "special_incidents TEXT",
                        "construction_material_sample INTEGER NOT NULL",
                        "notice TEXT",
                        "print_notice INTEGER NOT NULL",
                        "print_telephone_notice INTEGER NOT NULL"})},
        {"entry_attendee", cols({id, eid, "company_id INTEGER", "comment TEXT NOT NULL", pos})},
        {"entry_workforce",
         cols({id, eid, "company_id INTEGER", "comment TEXT NOT NULL", "person_count INTEGER NOT NULL",
               "person_type TEXT NOT NULL", "man_hours REAL", pos})},
        {"entry_time_recording",
         cols({id, eid, "workforce_id INTEGER NOT NULL", "person_count INTEGER NOT NULL",
               "person_type TEXT NOT NULL", "time_from TIME", "time_to TIME", "breaks INTEGER", "hours REAL",
               pos})},
        {"entry_progress", cols({id, eid, "type INTEGER NOT NULL", "description TEXT NOT NULL",
                                 "company_id INTEGER", "date DATE", "roomname TEXT NOT NULL",
                                 "roombook_number TEXT NOT NULL", pos, "image_cnt INTEGER"})},
        {"entry_photo",
         cols({id, eid, pos, "type INTEGER NOT NULL", "photo_image_id INTEGER", "caption TEXT NOT NULL",
               "comment TEXT NOT NULL", "company_id INTEGER", "date DATE NOT NULL", "relation_id INTEGER"})},
        {"entry_task",
         cols({id, eid, "type INTEGER NOT NULL", "description TEXT NOT NULL", "company_id INTEGER", pos})},
        {"entry_constructionmeasure",
         cols({id, eid, "description TEXT NOT NULL", "timefrom TIME NOT NULL", "timeto TIME NOT NULL",
               "company_id INTEGER", "location TEXT", "kks TEXT", pos})},
        {"entry_constructionmaterial",
         cols({id, eid, "material TEXT NOT NULL", "quantity REAL", "unit TEXT", "process TEXT NOT NULL",
               "company_id INTEGER", "material_temperature INTEGER NOT NULL", "conditions TEXT NOT NULL",
               "workflow TEXT NOT NULL", "note TEXT NOT NULL", "document TEXT", pos})},
        {"entry_scheduleddelivery",
         cols({id, eid, "deliverynumber TEXT NOT NULL", "deliveryindex TEXT NOT NULL",
               "deliverydate DATE NOT NULL", "company_id INTEGER", "comment TEXT NOT NULL", "document TEXT",
               pos})},
        {"addresslist", cols({id, "name TEXT NOT NULL"})},
        {"addresslist_item",
         cols({id, "addresslist_id INTEGER NOT NULL", "active INTEGER NOT NULL", "bcc INTEGER NOT NULL",
               "type VARCHAR (64) NOT NULL", "lastname VARCHAR (64) NOT NULL",
               "company VARCHAR (128) NOT NULL", "email VARCHAR (128) NOT NULL"})},
        {"external_entry_number", cols({"number TEXT NOT NULL", "filepath TEXT NOT NULL"})},
        {"entry_telephone_notice",
         cols({id, eid, "description TEXT NOT NULL", "company_id INTEGER", "time TIME NOT NULL", pos})},
        {"entry_concern", cols({id, eid, "description TEXT NOT NULL", "company_id INTEGER", pos})},
        {"entry_equipment",
         cols({id, eid, "equipment TEXT NOT NULL", "operating_zone TEXT NOT NULL", "company_id INTEGER",
               "entry_time TIME", "exit_time TIME", "operating_time INTEGER", "downtime INTEGER",
               "downtime_reasons TEXT NOT NULL", "comment TEXT NOT NULL", pos})},
    };
}

// A format described as changes to the current one.
struct Format {
    QStringList droppedTables;
    QStringList droppedColumns;      // "table.column"
    QMap<QString, Columns> replaced; // table -> its old layout
    QStringList rows;                // INSERT statements
};

inline QString createStatement(const QString &table, const Columns &columns)
{
    QStringList defs;
    for (const auto &c : columns)
        defs.append(c.first + ' ' + c.second);
    return QStringLiteral("CREATE TABLE %1(%2)").arg(table, defs.join(','));
}

// Writes the format into a new database file at path; returns the first SQL error text.
inline QString build(const QString &path, const Format &format)
{
    const QString name = QUuid::createUuid().toString();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery q(db);
        QStringList statements;
        for (const auto &t : currentTables()) {
            if (format.droppedTables.contains(t.first))
                continue;
            Columns columns = format.replaced.value(t.first, t.second);
            Columns kept;
            for (const auto &c : columns)
                if (!format.droppedColumns.contains(t.first + '.' + c.first))
                    kept.append(c);
            statements.append(createStatement(t.first, kept));
        }
        statements += format.rows;
        for (const QString &sql : statements) {
            if (!q.exec(sql)) {
                error = sql + ": " + q.lastError().text();
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

inline Columns columns(std::initializer_list<const char *> list)
{
    Columns c;
    for (const char *def : list) {
        const QString s = QString::fromUtf8(def);
        const int blank = s.indexOf(' ');
        c.append({s.left(blank), s.mid(blank + 1)});
    }
    return c;
}

// The oldest layout the upgrade knows: three crews per workforce row, materials with
// check boxes, a NOT NULL progress date, no positions, no photo links.
inline Format oldest()
{
    Format f;
    f.droppedTables = QStringList{"external_entry_number", "entry_telephone_notice", "entry_concern",
                                  "entry_time_recording", "entry_equipment"};
    f.droppedColumns = QStringList{"entry_photo.company_id",
                                   "entry_photo.relation_id",
                                   "entry_scheduleddelivery.document",
                                   "entry_scheduleddelivery.pos",
                                   "company.pos",
                                   "entry_attendee.pos",
                                   "entry_task.pos",
                                   "entry_constructionmeasure.location",
                                   "entry_constructionmeasure.kks",
                                   "entry_constructionmeasure.pos",
                                   "entry.notice",
                                   "entry.print_notice",
                                   "entry.print_telephone_notice"};
    for (const char *c : {"projectnumber",
                          "projectaddress",
                          "projectdescription",
                          "show_projectname",
                          "show_projectnumber",
                          "show_headleft",
                          "show_headcenter",
                          "show_headright",
                          "show_footerleft",
                          "show_footercenter",
                          "show_footerright",
                          "show_projectaddress",
                          "show_projectdescription",
                          "show_address1",
                          "show_address2",
                          "show_address3",
                          "address1",
                          "address2",
                          "address3",
                          "logo2_image_id",
                          "logo2_align"})
        f.droppedColumns.append(QStringLiteral("kqr.") + c);
    f.replaced["entry_workforce"] =
        columns({"id INTEGER NOT NULL PRIMARY KEY", "entry_id INTEGER NOT NULL", "company_id INTEGER",
                 "comment TEXT NOT NULL", "count1 INTEGER", "type1 TEXT", "count2 INTEGER", "type2 TEXT",
                 "count3 INTEGER", "type3 TEXT"});
    f.replaced["entry_progress"] =
        columns({"id INTEGER NOT NULL PRIMARY KEY", "entry_id INTEGER NOT NULL", "type INTEGER NOT NULL",
                 "description TEXT NOT NULL", "company_id INTEGER", "date DATE NOT NULL"});
    f.replaced["entry_constructionmaterial"] =
        columns({"id INTEGER NOT NULL PRIMARY KEY", "entry_id INTEGER NOT NULL", "material TEXT NOT NULL",
                 "process TEXT NOT NULL", "company_id INTEGER", "material_temperature INTEGER NOT NULL",
                 "conditions TEXT NOT NULL", "conditions_ok INTEGER", "workflow TEXT NOT NULL",
                 "workflow_ok INTEGER", "note TEXT NOT NULL"});
    f.rows = QStringList{
        "INSERT INTO meta VALUES('fileversion','0.0')",
        "INSERT INTO kqr (id,name,logo_image_id,logo_align,headline_left,headline_center,headline_right,"
        "footer_left,footer_center,footer_right,createdate,entrycounter,email_subject,email_body,"
        "display_empty_categories) VALUES (1,'Altbau',0,2,'','','','','','','2009-04-01T00:00:00',1,'','',0)",
        "INSERT INTO company (id,category,type,firstname,lastname,company,street,plz,city,telephone,telefax,"
        "mobile,email) VALUES (7,2,'Rohbau','','','Bau GmbH','','','','','','','')",
        "INSERT INTO entry_attendee VALUES (4,1,7,'')",
        "INSERT INTO entry_workforce VALUES (10,1,7,'Mauern',1,'A',2,'B',0,'C')",
        "INSERT INTO entry_workforce VALUES (11,1,NULL,'Putz',2,'A',0,'',1,'A')",
        "INSERT INTO entry_workforce VALUES (12,1,7,'leer',0,'',0,'',0,'')",
        "INSERT INTO entry_progress VALUES (20,1,4,'Riss',7,'2009-05-01')",
        "INSERT INTO entry_constructionmaterial VALUES (30,1,'Beton','Guss',NULL,12,'',1,'zügig',0,'m')",
        "INSERT INTO entry_constructionmaterial VALUES (31,1,'Mörtel','Fugen',7,8,'trocken',0,'',1,'')",
    };
    return f;
}

} // namespace fixtures

#include "schemadocumentfixture.h"

namespace fixtures
{

// A document of the current format from the built-in schema, with a meta table holding
// the given version (none when empty), the project row and a counter.
inline QString buildCurrent(const QString &path, const QString &version = QStringLiteral("0.3"),
                            const QStringList &extraRows = QStringList(),
                            const std::function<bool(QSqlDatabase)> &fill = {})
{
    QStringList rows{"INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, "
                     "headline_right, footer_left, "
                     "footer_center, footer_right, createdate, entrycounter, email_subject, email_body, "
                     "display_empty_categories) VALUES (1, 'Neubau', 2, '', '', '', '', '', '', "
                     "'2014-05-21T07:30:00', 0, "
                     "'', '', 0)",
                     "INSERT INTO meta (key, value) VALUES ('counter', '0')"};
    if (!version.isNull())
        rows.append(
            QStringLiteral("INSERT INTO meta (key, value) VALUES ('fileversion', '%1')").arg(version));
    rows += extraRows;
    QString error;
    SchemaDocumentFixture::build(path, rows, fill, &error);
    return error;
}

} // namespace fixtures
