// The document-level models over whole tables.
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/models/reportindexes.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtDebug>

#include <sqlite3.h>

namespace
{
// One column's settings for applyColumns: the SQL field name, the QVariant type the model is told
// to use for it, and an untranslated header title marked for translation.
struct Column {
    const char *field;
    QVariant::Type type;
    const char *title; // nullptr: no title
};

// Sets a translated horizontal header for each column with a title, looked up at run time in the
// KQRDocument context where QT_TRANSLATE_NOOP marked it, then gives every listed column its type,
// titled or not.
void applyColumns(KQRSqlTableModel *model, std::initializer_list<Column> columns)
{
    for (const Column &c : columns) {
        if (c.title)
            model->setHeaderData(QString::fromLatin1(c.field), Qt::Horizontal,
                                 QCoreApplication::translate("KQRDocument", c.title), Qt::EditRole);
    }
    for (const Column &c : columns)
        model->setType(QString::fromLatin1(c.field), c.type);
}

// Both company models read the same table and share these columns; only the title of the type
// column differs between them.
void applyCompanyColumns(KQRSqlTableModel *model, const char *typeTitle)
{
    applyColumns(model, {{"id", QVariant::Int, nullptr},
                         {"category", QVariant::Int, nullptr},
                         {"type", QVariant::String, typeTitle},
                         {"firstname", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Vorname")},
                         {"lastname", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Nachname")},
                         {"company", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Firma")},
                         {"street", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Straße")},
                         {"plz", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "PLZ")},
                         {"city", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Stadt")},
                         {"telephone", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Telefon")},
                         {"telefax", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Fax")},
                         {"mobile", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Handy")},
                         {"email", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "E-Mail")}});
}
} // namespace

// Every model is made with the document as parent and on its connection, and keeps edits in memory
// until they are submitted, since OnManualSubmit is set. With withIds, each row the model is about
// to insert goes first through sqlTableIdGenerator via primeInsert.
KQRSqlTableModel *KQRDocument::newModel(int table, const QString &sqlTable, bool withIds)
{
    // Only the ENTRY_ALL kind gets the KQRAllEntryTableModel subclass; createModels relies on this
    // when it casts the result back.
    const auto kind = KQRSqlTableModel::TABLE_NAMES(table);
    KQRSqlTableModel *model = kind == KQRSqlTableModel::ENTRY_ALL ? new KQRAllEntryTableModel(kind, this, db)
                                                                  : new KQRSqlTableModel(kind, this, db);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(sqlTable);
    if (withIds)
        connect(model, &QSqlTableModel::primeInsert, this, &KQRDocument::sqlTableIdGenerator);
    return model;
}

// Builds only the models that are still null, so a second call keeps the existing ones and their
// unsubmitted edits; destroyModels sets them back to null. Each model is selected as soon as it is
// set up, the meta model first.
void KQRDocument::createModels(const std::function<const QList<int> *()> &numbersToMend, bool indexesSeenTo)
{
    // Before the first report's models read their rows. Without them the program still works,
    // only slower, so a file we may not write to opens all the same.
    QString indexError;
    // With indexesSeenTo the caller has already dealt with the report indexes and this step is
    // skipped; a failure only logs a warning and the models are built anyway.
    if (!indexesSeenTo && !ReportIndexes::ensure(db, &indexError))
        qWarning() << "report indexes:" << indexError;
    if (!model_meta) {
        model_meta = newModel(KQRSqlTableModel::META, QStringLiteral("meta"), false);
        applyColumns(model_meta, {{"key", QVariant::String, nullptr}, {"value", QVariant::String, nullptr}});
        model_meta->select();
    }
    if (!model_kqr) {
        model_kqr = newModel(KQRSqlTableModel::KQR, QStringLiteral("kqr"), true);
        applyColumns(model_kqr, {{"id", QVariant::Int, nullptr},
                                 {"name", QVariant::String, nullptr},
                                 {"logo_image_id", QVariant::Int, nullptr},
                                 {"logo_align", QVariant::Int, nullptr},
                                 {"headline_left", QVariant::String, nullptr},
                                 {"headline_center", QVariant::String, nullptr},
                                 {"headline_right", QVariant::String, nullptr},
                                 {"footer_left", QVariant::String, nullptr},
                                 {"footer_center", QVariant::String, nullptr},
                                 {"footer_right", QVariant::String, nullptr},
                                 {"createdate", QVariant::DateTime, nullptr},
                                 {"entrycounter", QVariant::Int, nullptr},
                                 {"display_empty_categories", QVariant::Bool, nullptr}});
        model_kqr->select();
    }
    if (!model_addresslist) {
        model_addresslist = newModel(KQRSqlTableModel::ADDRESSLIST, QStringLiteral("addresslist"), true);
        applyColumns(model_addresslist,
                     {{"id", QVariant::Int, nullptr},
                      {"name", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Adressenliste")}});
        model_addresslist->select();
    }
    if (!model_company1) {
        model_company1 = newModel(KQRSqlTableModel::COMPANY1, QStringLiteral("company"), true);
        // The two company models split one table by category: 1 and -1 go to the first, 2 and -2
        // to the second, each sorted by pos.
        model_company1->setFilter(QStringLiteral("category = '1' OR category = '-1'"));
        model_company1->setSort(model_company1->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
        applyCompanyColumns(model_company1, QT_TRANSLATE_NOOP("KQRDocument", "Typ"));
        model_company1->select();
    }
    if (!model_company2) {
        model_company2 = newModel(KQRSqlTableModel::COMPANY2, QStringLiteral("company"), true);
        model_company2->setFilter(QStringLiteral("category = '2' OR category = '-2'"));
        model_company2->setSort(model_company2->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
        applyCompanyColumns(model_company2, QT_TRANSLATE_NOOP("KQRDocument", "Gewerk"));
        model_company2->select();
    }
    if (!model_entry_all) {
        // The cast holds because newModel makes a KQRAllEntryTableModel for the ENTRY_ALL kind.
        model_entry_all = static_cast<KQRAllEntryTableModel *>(
            newModel(KQRSqlTableModel::ENTRY_ALL, QStringLiteral("entry"), true));
        applyColumns(model_entry_all,
                     {{"id", QVariant::Int, nullptr},
                      {"locked", QVariant::Int, nullptr},
                      {"persistent_document", QVariant::ByteArray, nullptr},
                      {"persistent_document_ct", QVariant::String, nullptr},
                      {"number", QVariant::String, QT_TRANSLATE_NOOP("KQRDocument", "Baubericht")},
                      {"inspection_date", QVariant::Date, QT_TRANSLATE_NOOP("KQRDocument", "Datum")},
                      {"inspection_time_from", QVariant::Time, nullptr},
                      {"inspection_time_to", QVariant::Time, nullptr},
                      {"env_time", QVariant::Time, nullptr},
                      {"env_weather1", QVariant::String, nullptr},
                      {"env_weather2", QVariant::String, nullptr},
                      {"env_weather3", QVariant::String, nullptr},
                      {"env_temperature", QVariant::String, nullptr},
                      {"env_humidity", QVariant::String, nullptr},
                      {"progress", QVariant::String, nullptr},
                      {"deficiencies", QVariant::String, nullptr},
                      {"tests", QVariant::String, nullptr},
                      {"interventions", QVariant::String, nullptr},
                      {"special_incidents", QVariant::String, nullptr},
                      {"construction_material_sample", QVariant::Bool, nullptr},
                      {"notice", QVariant::String, nullptr},
                      {"print_notice", QVariant::Bool, nullptr},
                      {"print_telephone_notice", QVariant::Bool, nullptr}});
        model_entry_all->select();
        // Bring every number's draft suffix in line with its lock state; left pending. Only the
        // reports whose number disagrees are looked up in the model, so an open of a diary in
        // order reads no more than the rows the list shows first.
        QList<int> ids;
        // A list the caller already has is used as it is; when the callback is empty or returns
        // null, the ids are read from the database instead.
        if (const QList<int> *known = numbersToMend ? numbersToMend() : nullptr)
            ids = *known;
        else
            reportsWithNumberToMend(TrackedDatabase::handle(db), &ids);
        // An id the model cannot find, with rowById below zero, is skipped.
        for (const int id : qAsConst(ids)) {
            const int row = model_entry_all->rowById(id);
            if (row >= 0)
                entrySetNumberText(row);
        }
    }
    if (!model_external_entry_number) {
        // Built with the META kind and without the id generator, like the meta model.
        model_external_entry_number =
            newModel(KQRSqlTableModel::META, QStringLiteral("external_entry_number"), false);
        // Numbers taken over from the predecessor are written as they are entered.
        model_external_entry_number->setEditStrategy(QSqlTableModel::OnRowChange);
        applyColumns(model_external_entry_number,
                     {{"number", QVariant::String, nullptr}, {"filepath", QVariant::String, nullptr}});
        model_external_entry_number->select();
    }
}

namespace
{
// Whether an ASCII number disagrees with the lock state, decided on its bytes: a locked
// number that starts with digits and has more than one character after them, or a draft's
// number with at most one. False in *decided for anything else.
bool asciiNumberToMend(sqlite3_stmt *statement, int column, bool locked, bool *decided)
{
    *decided = false;
    // NULL, numbers and blobs are left undecided, for the slower check in numberToMend.
    if (sqlite3_column_type(statement, column) != SQLITE_TEXT)
        return false;
    const auto *text = sqlite3_column_text(statement, column);
    const int length = sqlite3_column_bytes(statement, column);
    int digits = 0;
    // digits only grows while every earlier byte was a digit, so it counts the leading run: for
    // "1a2" it stops at 1. Any byte of 0x80 or above means non-ASCII text and leaves the case
    // undecided.
    for (int i = 0; i < length; ++i) {
        if (text[i] >= 0x80)
            return false;
        if (digits == i && text[i] >= '0' && text[i] <= '9')
            ++digits;
    }
    *decided = true;
    // Worked cases: locked "12" gives digits 2 and length 2, no mend; locked "12ab" has 4 > 3,
    // mend. A draft "12a" has 3 <= 3, mend; a draft "12ab" does not. A locked number without
    // leading digits is decided as not to mend.
    return locked ? digits > 0 && length > digits + 1 : length <= digits + 1;
}
} // namespace

// Ids are appended to *ids without clearing it first, and the result is whatever eachRow reports.
bool KQRDocument::reportsWithNumberToMend(sqlite3 *connection, QList<int> *ids)
{
    // Straight from SQLite: asked of every report at every open, and a diary of years holds
    // tens of thousands of them.
    return TrackedDatabase::eachRow(connection, "SELECT id, number, locked FROM entry",
                                    [&](sqlite3_stmt *row) {
                                        // Columns 1 and 2 of the query are number and locked, as
                                        // numberToMend is told.
                                        if (numberToMend(row, 1, 2))
                                            *ids << TrackedDatabase::columnValue(row, 0).toInt();
                                    });
}

// Takes the byte-level answer when asciiNumberToMend can give one; otherwise converts the number
// to a QString and reports a mend whenever numberForLockState would change it.
bool KQRDocument::numberToMend(sqlite3_stmt *row, int numberColumn, int lockedColumn)
{
    // An integer lock column counts as locked when non-zero; any other storage class is judged by
    // KQRDocumentSchema::reportLocked.
    const bool locked =
        sqlite3_column_type(row, lockedColumn) == SQLITE_INTEGER
            ? sqlite3_column_int64(row, lockedColumn) != 0
            : KQRDocumentSchema::reportLocked(TrackedDatabase::columnValue(row, lockedColumn));
    bool decided = false;
    const bool mend = asciiNumberToMend(row, numberColumn, locked, &decided);
    if (decided)
        return mend;
    const QString number = TrackedDatabase::columnValue(row, numberColumn).toString();
    return numberForLockState(number, locked) != number;
}

KQRSqlTableModel *KQRDocument::modelEntryAll() const
{
    return model_entry_all;
}

// Pointers to the per-report model caches, each keyed by an int, so callers such as destroyModels
// can empty them all in one loop; a cache left out here would not be freed there.
QList<QMap<int, KQRSqlTableModel *> *> KQRDocument::entryModelCaches()
{
    return {&model_entry_attendee,
            &model_entry_workforce,
            &model_entry_time_recording,
            &model_entry_delay,
            &model_entry_obstruction,
            &model_entry_dfcy,
            &model_entry_acceptance,
            &model_entry_photo1,
            &model_entry_photo2,
            &model_entry_photo3,
            &model_entry_photo4,
            &model_entry_photo5,
            &model_entry_directive,
            &model_entry_auxiliaryservice,
            &model_entry_constructionmeasure,
            &model_entry_constructionmaterial,
            &model_entry_scheduleddelivery,
            &model_entry_telephone_notice,
            &model_entry_concern,
            &model_entry_equipment};
}

// Deletes every model and sets each pointer to null so that createModels builds fresh ones on its
// next call; whatever a model still held unsubmitted goes with it.
void KQRDocument::destroyModels()
{
    for (KQRSqlTableModel **model : {&model_meta, &model_kqr, &model_addresslist, &model_company1,
                                     &model_company2, &model_external_entry_number}) {
        delete *model;
        *model = nullptr;
    }
    // Deleted apart from the loop above because its pointer is a KQRAllEntryTableModel *, which
    // the KQRSqlTableModel ** list cannot hold.
    delete model_entry_all;
    model_entry_all = nullptr;
    // qDeleteAll frees the models the container points to; clear then drops the dangling pointers.
    qDeleteAll(model_addresslist_item);
    model_addresslist_item.clear();
    for (QMap<int, KQRSqlTableModel *> *cache : entryModelCaches()) {
        qDeleteAll(*cache);
        cache->clear();
    }
}
