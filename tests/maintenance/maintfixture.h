/*
 * Helpers for the maintenance tests that build SQLite document files from fixed base rows plus
 * extra statements and a callback, fill them with generated PNG image rows, and read results back.
 * Reads go either through the open document's own connection or through a short-lived read-only
 * connection of their own. TestHost plays the shell: it records each call as a string in calls and
 * passes save, close and open to the real KQRDocument. It registers itself as the DocumentHost
 * instance on construction and clears it on destruction, so only one should be alive at a time.
 */
#pragma once

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "platform/scriptedprompter.h"
#include "schemadocumentfixture.h"

#include <QBuffer>

#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QSqlRecord>
#include <QStringList>
#include <QtTest>
#include <functional>

// Document files built in code for the maintenance tests, a shell stand-in that really saves,
// closes and opens through the document, and readers for the prompter log.
namespace MaintFixture
{

// A JPEG-sized blob of noise, so that images make a file noticeably bigger.
inline QByteArray imageBytes(int seed, int side = 300)
{
    QImage image(side, side, QImage::Format_RGB32);
    // For seed 0 the state starts at 1 rather than 0; a zero state would make the xorshift steps
    // below produce only zeros.
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < side; ++y) {
        for (int c = 0; c < side; ++c) {
            // One xorshift step per pixel, and the whole 32-bit state becomes that pixel's colour,
            // so neighbouring pixels are unrelated.
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            image.setPixel(c, y, x);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Random pixels barely compress, so the PNG's size grows with side squared: a side of 300
    // gives a far bigger blob than 40.
    image.save(&buffer, "PNG");
    return bytes;
}

// Prepares, binds and runs one statement. A failure in either prepare or exec is logged with the
// statement and the driver's error text, and the function returns false.
inline bool exec(QSqlDatabase db, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        qWarning() << statement << query.lastError().text();
        return false;
    }
    // Values bind by position in list order, so they must match the ? placeholders from left to
    // right.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec()) {
        qWarning() << statement << query.lastError().text();
        return false;
    }
    return true;
}

// The thumbnail is drawn from seed id + 1000 at 24 pixels (id 3 gives seed 1003), so it never
// repeats the full image's bytes. The width and height columns record side, and 24 for the
// thumbnail.
inline bool addImage(QSqlDatabase db, int id, int side = 300)
{
    return exec(db,
                "INSERT INTO image (id, image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
                "thumbnail_width, thumbnail_height) VALUES (?, ?, 'image/png', ?, ?, ?, 'image/png', 24, 24)",
                {id, imageBytes(id, side), side, side, imageBytes(id + 1000, 24)});
}

// Project "Neubau", companies of both lists and two snapshots, two reports.
inline const QStringList &baseRows()
{
    // Built once on first call and shared by every later call. Each id_generator counter for kqr,
    // company and entry equals the highest id inserted here (1, 5 and 2).
    static const QStringList statements{
        "INSERT INTO meta (key, value) VALUES ('fileversion', '0.2')",
        "INSERT INTO kqr (id, name, logo_image_id, logo_align, logo2_image_id, logo2_align, headline_left, "
        "headline_center, headline_right, footer_left, footer_center, footer_right, createdate, "
        "entrycounter, "
        "email_subject, email_body, display_empty_categories, projectnumber) VALUES (1, 'Neubau O''Brien', "
        "0, "
        "2, 0, 2, 'links', '', '', '', '', '', '2014-05-21T07:30:00', 2, '', '', 0, NULL)",
        "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
        "telephone, "
        "telefax, mobile, email, pos) VALUES "
        "(1, 1, 'Bauherr', 'Anna', 'Berg', '', '', '', '', '', '', '', '', 1), "
        "(2, 1, 'Bauleitung', 'Bernd', 'Cramer', '', '', '', '', '', '', '', '', 2), "
        "(3, 2, 'Maurer', '', '', 'Stein \"&\" Söhne''s GmbH', '', '', '', '', '', '', '', 1), "
        "(4, -1, 'Bauherr', 'Anna', 'Berg', '', '', '', '', '', '', '', '', 3), "
        "(5, -2, 'Maurer', '', '', 'Alt GmbH', '', '', '', '', '', '', '', 2)",
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, construction_material_sample, print_notice, print_telephone_notice) VALUES "
        "(1, 1, '001', '2015-03-02', '07:30:00', '16:00:00', '08:00:00', 'sonnig', '', '', '12', '', '', '', "
        "0, "
        "0, 0), "
        "(2, 0, '041 (Entwurf)', '2015-03-05', '07:00:00', '15:00:00', '08:00:00', 'Regen', '', '', '8', '', "
        "'', '', 1, 0, 0)",
        "INSERT INTO id_generator (id_table, id_counter) VALUES ('kqr', 1), ('company', 5), ('entry', 2), "
        "('entry_photo', 20), ('entry_progress', 20), ('entry_workforce', 20), ('entry_attendee', 20)"};
    return statements;
}

// Builds a document file at path from the base rows and extra statements.
inline bool build(const QString &path, const QStringList &extra = {},
                  const std::function<bool(QSqlDatabase)> &more = {})
{
    // The base rows come first in the combined list, so extra statements can update or add to
    // them.
    return SchemaDocumentFixture::build(path, baseRows() + extra, more);
}

// What the open document's file holds, read on the document's own connection (it holds the
// file exclusively).
inline QList<QVariantList> stored(const QString &sql)
{
    QList<QVariantList> result;
    QSqlQuery query(*KQRDocument::database());
    // A failing query only logs a warning, and the result is then an empty list.
    if (!query.exec(sql))
        qWarning() << sql << query.lastError().text();
    while (query.next()) {
        QVariantList row;
        // The column count is read from each row's record, so any SELECT's width works.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

// Runs a query on a file of its own connection; the rows as lists of values.
inline QList<QVariantList> rows(const QString &path, const QString &sql)
{
    QList<QVariantList> result;
    // A fixed connection name is used, so the connection is removed again before the function
    // returns.
    const QString name = QStringLiteral("maint-inspect");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opened read-only so that inspecting a file can never change it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                qWarning() << sql << query.lastError().text();
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row.append(query.value(i));
                result.append(row);
            }
            // Releases the statement before closing, so close does not leave it active.
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

inline QVariant value(const QString &path, const QString &sql)
{
    const auto result = rows(path, sql);
    // Takes the first column of the first row. With no rows or no columns the result is an invalid
    // QVariant.
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

// The shell stand-in: saves, closes and opens through the real document.
class TestHost : public DocumentHost
{
public:
    explicit TestHost(KQRDocument *document) : document(document) { DocumentHost::setInstance(this); }
    ~TestHost() override { DocumentHost::setInstance(nullptr); }

    // Reports only what startDropboxSync and stopDropboxSync put into syncList.
    bool isInSyncFilelist(const QString &path) override { return syncList.contains(path); }

    bool startDropboxSync() override
    {
        calls << "start " + document->getFilepath();
        syncList << document->getFilepath();
        return true;
    }
    bool stopDropboxSync() override
    {
        calls << "stop " + document->getFilepath();
        syncList.removeAll(document->getFilepath());
        return true;
    }
    void setSyncActions(bool synchronised) override
    {
        calls << QStringLiteral("actions %1").arg(synchronised);
    }
    int saveDocument(bool saveAs, bool noAsk) override
    {
        calls << QStringLiteral("save %1 %2").arg(saveAs).arg(noAsk);
        // With failSave set, the result is 2 without touching the document. Otherwise the
        // document's own result is returned, and doc_modified is cleared only when it is 0.
        if (failSave)
            return 2;
        const int result = document->saveDocument();
        if (result == 0)
            doc_modified = false;
        return result;
    }
    bool closeDocument(bool save) override
    {
        calls << QStringLiteral("close %1").arg(save);
        // The save flag is only logged; the document is closed as it stands.
        return document->closeDocument();
    }
    int openDocument(const QString &path, bool noRecent, bool noAskSave) override
    {
        calls << QStringLiteral("open %1 %2 %3").arg(path).arg(noRecent).arg(noAskSave);
        // Any nonzero result from the document becomes 2. noRecent and noAskSave are only logged.
        return document->openDocument(path) == 0 ? 0 : 2;
    }
    void askForSubmit() override
    {
        calls << QStringLiteral("submit");
        // An empty onSubmit leaves the call logged and nothing else.
        if (onSubmit)
            onSubmit();
    }

    KQRDocument *document;
    QStringList calls;
    QStringList syncList;
    bool failSave = false;
    // What the editor commits when asked, as the window's editor would.
    std::function<void()> onSubmit;
};

// Entries of the prompter's log of one kind, as "title: text".
inline QStringList entries(const ScriptedPrompter &prompter, Prompter::Kind kind)
{
    QStringList result;
    // Keeps the log's order, so the first and last entries match the order in which they were
    // shown.
    for (const ScriptedPrompter::Entry &entry : prompter.log()) {
        if (entry.kind == kind)
            result << entry.title + ": " + entry.text;
    }
    return result;
}

// Entries of the prompter's log that ask or tell the user something (no notices, no dialogs).
inline QList<ScriptedPrompter::Entry> messages(const ScriptedPrompter &prompter)
{
    QList<ScriptedPrompter::Entry> result;
    for (const ScriptedPrompter::Entry &entry : prompter.log()) {
        // Relies on the order of Prompter::Kind: every kind numbered up to Question counts as a
        // message.
        if (entry.kind <= Prompter::Question)
            result << entry;
    }
    return result;
}

} // namespace MaintFixture
