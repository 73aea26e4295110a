// The twenty models of one report's sub-tables and the models of the address-list entries.
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"

#include <QCoreApplication>

namespace
{
using M = KQRSqlTableModel;

// One column's setup for applyColumns: the field name, the value type set on the model, the header
// title as source text in the KQRDocument translation context, and the display kind passed to
// setDisplayroleType. A null title, an Invalid type or a kind of 0 each skips that part.
struct Column {
    const char *field;
    QVariant::Type type; // QVariant::Invalid: no type
    const char *title;   // nullptr: no title
    int kind = 0;        // display kind, 0: none
};

// applyColumns compares titles with this pointer, not by text, so a column must use this very
// constant to get the untranslated sign.
const char *const Sigma = "\u03A3"; // fixed title, not translated

// Only marks the text for translation extraction and leaves it a plain char pointer; applyColumns
// translates it at run time in the same context.
#define TR(text) QT_TRANSLATE_NOOP("KQRDocument", text)

// id and entry_id get a type but no header title.
const QList<Column> attendeeColumns{{"id", QVariant::Int, nullptr},
                                    {"entry_id", QVariant::Int, nullptr},
                                    {"company_id", QVariant::Int, TR("Anwesende Person"), M::DISPLAY_PERSON},
                                    {"comment", QVariant::String, TR("Kommentar")}};

const QList<Column> workforceColumns{{"id", QVariant::Int, nullptr},
                                     {"entry_id", QVariant::Int, nullptr},
                                     {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_COMPANY},
                                     {"comment", QVariant::String, TR("Tagewerk")},
                                     {"person_count", QVariant::Int, Sigma},
                                     {"person_type", QVariant::String, TR("Personen")},
                                     {"man_hours", QVariant::Double, TR("Mannstunden")}};

const QList<Column> timeRecordingColumns{{"id", QVariant::Int, nullptr},
                                         {"entry_id", QVariant::Int, nullptr},
                                         {"workforce_id", QVariant::Int, nullptr},
                                         {"person_count", QVariant::Int, Sigma},
                                         {"person_type", QVariant::String, TR("Personen")},
                                         {"time_from", QVariant::Time, TR("von")},
                                         {"time_to", QVariant::Time, TR("bis")},
                                         {"breaks", QVariant::Int, TR("Pausen"), M::DISPLAY_MINUTES},
                                         {"hours", QVariant::Double, TR("Mannstunden")}};

// The four progress kinds share one table and differ only in these columns. Deficiencies get room
// name, room book number and image count titles and their own company display kind. The date
// column is titled by kind, and acceptance gives it neither type nor title. Example: ENTRY_DELAY
// gives a Date column titled "Aufarbeitung" and typed but untitled room columns.
QList<Column> progressColumns(int table)
{
    const bool dfcy = table == M::ENTRY_DFCY;
    const char *dateTitle = table == M::ENTRY_DELAY        ? TR("Aufarbeitung")
                            : table == M::ENTRY_ACCEPTANCE ? nullptr
                                                           : TR("Beseitigung");
    return {{"id", QVariant::Int, nullptr},
            {"entry_id", QVariant::Int, nullptr},
            {"type", QVariant::Int, nullptr},
            {"description", QVariant::String, TR("Beschreibung")},
            {"company_id", QVariant::Int, TR("Firma"), dfcy ? M::DISPLAY_DFCY_COMPANY : M::DISPLAY_COMPANY},
            {"date", table == M::ENTRY_ACCEPTANCE ? QVariant::Invalid : QVariant::Date, dateTitle},
            {"roomname", QVariant::String, dfcy ? TR("Raumname") : nullptr},
            {"roombook_number", QVariant::String, dfcy ? TR("Raumbuch-Nr.") : nullptr},
            {"image_cnt", QVariant::Int, dfcy ? TR("Bilder") : nullptr}};
}

// company_id and relation_id are not listed; applyPhotoLinkColumns sets them only where the table
// has them.
const QList<Column> photoColumns{{"id", QVariant::Int, nullptr},
                                 {"entry_id", QVariant::Int, nullptr},
                                 {"pos", QVariant::Int, TR("Position")},
                                 {"type", QVariant::Int, nullptr},
                                 {"photo_image_id", QVariant::Int, nullptr},
                                 {"caption", QVariant::String, TR("Titel")},
                                 {"comment", QVariant::String, TR("Kommentar")},
                                 {"date", QVariant::Date, TR("Datum")}};

const QList<Column> taskColumns{{"id", QVariant::Int, nullptr},
                                {"entry_id", QVariant::Int, nullptr},
                                {"type", QVariant::Int, nullptr},
                                {"description", QVariant::String, TR("Beschreibung")},
                                {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_COMPANY_FORMAT2}};

const QList<Column> telephoneColumns{{"id", QVariant::Int, nullptr},
                                     {"entry_id", QVariant::Int, nullptr},
                                     {"description", QVariant::String, TR("Beschreibung")},
                                     {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_PERSON_OR_COMPANY},
                                     {"time", QVariant::Time, TR("Uhrzeit")}};

const QList<Column> concernColumns{{"id", QVariant::Int, nullptr},
                                   {"entry_id", QVariant::Int, nullptr},
                                   {"description", QVariant::String, TR("Beschreibung")},
                                   {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_COMPANY}};

const QList<Column> measureColumns{{"id", QVariant::Int, nullptr},
                                   {"entry_id", QVariant::Int, nullptr},
                                   {"description", QVariant::String, TR("Beschreibung")},
                                   {"timefrom", QVariant::Time, TR("Von (Uhrzeit)")},
                                   {"timeto", QVariant::Time, TR("Bis (Uhrzeit)")},
                                   {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_COMPANY},
                                   {"location", QVariant::String, TR("Ort"), M::DISPLAY_LOCATION},
                                   {"kks", QVariant::String, TR("Notiz"), M::DISPLAY_KKS}};

const QList<Column> materialColumns{{"id", QVariant::Int, nullptr},
                                    {"entry_id", QVariant::Int, nullptr},
                                    {"material", QVariant::String, TR("Baustoff")},
                                    {"quantity", QVariant::Double, TR("Menge")},
                                    {"unit", QVariant::String, TR("Einheit")},
                                    {"process", QVariant::String, TR("Vorgang")},
                                    {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_COMPANY},
                                    {"material_temperature", QVariant::Int, TR("°C")},
                                    {"conditions", QVariant::String, TR("Verarbeitung")},
                                    {"workflow", QVariant::String, TR("Arbeitsablauf")},
                                    {"note", QVariant::String, TR("Memo")},
                                    {"document", QVariant::String, TR("Dokument")}};

const QList<Column> deliveryColumns{
    {"id", QVariant::Int, nullptr},
    {"entry_id", QVariant::Int, nullptr},
    {"deliverynumber", QVariant::String, TR("Nummer")},
    {"deliveryindex", QVariant::String, TR("Index")},
    {"deliverydate", QVariant::Date, TR("Datum")},
    {"company_id", QVariant::Int, TR("Eingegangen bei"), M::DISPLAY_PERSON_OR_COMPANY},
    {"comment", QVariant::String, TR("Kommentar")},
    {"document", QVariant::String, TR("Dokument")}};

const QList<Column> equipmentColumns{{"id", QVariant::Int, nullptr},
                                     {"entry_id", QVariant::Int, nullptr},
                                     {"equipment", QVariant::String, TR("Gerät")},
                                     {"operating_zone", QVariant::String, TR("Einsatzbereich")},
                                     {"company_id", QVariant::Int, TR("Firma"), M::DISPLAY_COMPANY},
                                     {"entry_time", QVariant::Time, TR("Zugang")},
                                     {"exit_time", QVariant::Time, TR("Abgang")},
                                     {"operating_time", QVariant::Int, TR("Einsatzzeit")},
                                     {"downtime", QVariant::Int, TR("Stillstand")},
                                     {"downtime_reasons", QVariant::String, TR("Stillstandsgründe")},
                                     {"comment", QVariant::String, TR("Notiz")}};

const QList<Column> addresslistItemColumns{{"id", QVariant::Int, nullptr},
                                           {"addresslist_id", QVariant::Int, nullptr},
                                           {"active", QVariant::Bool, TR("AN"), M::DISPLAY_EMPTY},
                                           {"bcc", QVariant::Bool, TR("BCC"), M::DISPLAY_EMPTY},
                                           {"type", QVariant::String, TR("Typ/Gewerk")},
                                           {"lastname", QVariant::String, TR("Nachname")},
                                           {"company", QVariant::String, TR("Firma")},
                                           {"email", QVariant::String, TR("E-Mail")}};
#undef TR

// Three passes over the same list: header titles, then value types, then display kinds; each pass
// skips columns that leave that part unset.
void applyColumns(KQRSqlTableModel *model, const QList<Column> &columns)
{
    for (const Column &c : columns) {
        if (!c.title)
            continue;
        const QString title =
            c.title == Sigma ? QString(QChar(0x03A3)) : QCoreApplication::translate("KQRDocument", c.title);
        model->setHeaderData(QString::fromLatin1(c.field), Qt::Horizontal, title, Qt::EditRole);
    }
    for (const Column &c : columns) {
        if (c.type != QVariant::Invalid)
            model->setType(QString::fromLatin1(c.field), c.type);
    }
    for (const Column &c : columns) {
        if (c.kind)
            model->setDisplayroleType(QString::fromLatin1(c.field), M::DISPLAYROLE_TYPE(c.kind));
    }
}

// The photo models' company and deficiency-link columns: only where the table has them
// (files from before the photo links lack company_id).
void applyPhotoLinkColumns(KQRSqlTableModel *model, bool deficiencyPhotos)
{
    // fieldIndex is negative when the table lacks the column, so the model's table must already be
    // set when this runs.
    const bool hasCompany = model->fieldIndex(QStringLiteral("company_id")) >= 0;
    if (hasCompany) {
        model->setHeaderData(QStringLiteral("company_id"), Qt::Horizontal, KQRDocument::tr("Firma"),
                             Qt::EditRole);
        model->setType(QStringLiteral("company_id"), QVariant::Int);
        if (!deficiencyPhotos)
            model->setDisplayroleType(QStringLiteral("company_id"), M::DISPLAY_COMPANY);
    }
    // Only the deficiency photos, kind 2, have the deficiency link below.
    if (!deficiencyPhotos)
        return;
    if (hasCompany) {
        model->setHeaderData(QStringLiteral("relation_id"), Qt::Horizontal,
                             KQRDocument::tr("Mängelbeschreibung"), Qt::EditRole);
        model->setType(QStringLiteral("relation_id"), QVariant::Int);
        model->setDisplayroleType(QStringLiteral("relation_id"), M::DISPLAY_DFCY_DESCRIPTION);
    }
    // Set even when company_id is missing. Example: an older file, deficiency photos: no company
    // header or type and no relation_id setup, but company_id still gets this display kind.
    model->setDisplayroleType(QStringLiteral("company_id"), M::DISPLAY_DFCY_PHOTO_COMPANY);
}

// One row of initEntryModels' table: the member map that caches this kind of model, the table id,
// the SQL table, the text appended to the entry id filter, the sub-table kind copied onto the
// model, and the photo kind.
struct EntryModel {
    QMap<int, KQRSqlTableModel *> KQRDocument::*cache;
    M::TABLE_NAMES table;
    const char *sqlTable;
    // Starts by closing the quote around the entry id. Example: entry 17 with "' AND type = '4'"
    // gives entry_id = '17' AND type = '4'.
    const char *filterTail;
    int subTableKind;
    int photoKind; // 1..5 for photo models, else 0
};
} // namespace

// Creates, for one report, each of its twenty models that is not cached yet, and stores it in its
// member map under the report id. Models already there are skipped, so a second call for the same
// report creates nothing.
void KQRDocument::initEntryModels(int entryId)
{
    // Several kinds share a table and are told apart by type: in entry_progress delay is 1,
    // obstruction 2, acceptance 3 and deficiency 4; entry_task holds directives and auxiliary
    // services; entry_photo holds kinds 1 to 5.
    static const EntryModel models[] = {
        {&KQRDocument::model_entry_attendee, M::ENTRY_ATTENDEE, "entry_attendee", "'", 7, 0},
        {&KQRDocument::model_entry_workforce, M::ENTRY_WORKFORCE, "entry_workforce", "'", 8, 0},
        {&KQRDocument::model_entry_time_recording, M::ENTRY_TIME_RECORDING, "entry_time_recording", "'", 0,
         0},
        {&KQRDocument::model_entry_delay, M::ENTRY_DELAY, "entry_progress", "' AND type = '1'", 3, 0},
        {&KQRDocument::model_entry_obstruction, M::ENTRY_OBSTRUCTION, "entry_progress", "' AND type = '2'", 1,
         0},
        {&KQRDocument::model_entry_dfcy, M::ENTRY_DFCY, "entry_progress", "' AND type = '4'", 2, 0},
        {&KQRDocument::model_entry_acceptance, M::ENTRY_ACCEPTANCE, "entry_progress", "' AND type = '3'", 4,
         0},
        {&KQRDocument::model_entry_photo1, M::ENTRY_PHOTO1, "entry_photo", "' AND type = '1'", 0, 1},
        {&KQRDocument::model_entry_photo2, M::ENTRY_PHOTO2, "entry_photo", "' AND type = '2'", 0, 2},
        {&KQRDocument::model_entry_photo3, M::ENTRY_PHOTO3, "entry_photo", "' AND type = '3'", 0, 3},
        {&KQRDocument::model_entry_photo4, M::ENTRY_PHOTO4, "entry_photo", "' AND type = '4'", 0, 4},
        {&KQRDocument::model_entry_photo5, M::ENTRY_PHOTO5, "entry_photo", "' AND type = '5'", 0, 5},
        {&KQRDocument::model_entry_directive, M::ENTRY_DIRECTIVE, "entry_task", "' AND type = '1'", 6, 0},
        {&KQRDocument::model_entry_auxiliaryservice, M::ENTRY_AUXILIARYSERVICE, "entry_task",
         "' AND type = '2'", 5, 0},
        {&KQRDocument::model_entry_telephone_notice, M::ENTRY_TELEPHONE_NOTICE, "entry_telephone_notice", "'",
         9, 0},
        {&KQRDocument::model_entry_concern, M::ENTRY_CONCERN, "entry_concern", "'", 10, 0},
        {&KQRDocument::model_entry_constructionmeasure, M::ENTRY_CONSTRUCTIONMEASURE,
         "entry_constructionmeasure", "'", 0, 0},
        {&KQRDocument::model_entry_constructionmaterial, M::ENTRY_CONSTRUCTIONMATERIAL,
         "entry_constructionmaterial", "'", 0, 0},
        {&KQRDocument::model_entry_scheduleddelivery, M::ENTRY_SCHEDULEDDELIVERY, "entry_scheduleddelivery",
         "'", 0, 0},
        {&KQRDocument::model_entry_equipment, M::ENTRY_EQUIPMENT, "entry_equipment", "'", 0, 0},
    };

    for (const EntryModel &def : models) {
        QMap<int, KQRSqlTableModel *> &cache = this->*(def.cache);
        if (cache.contains(entryId))
            continue;
        auto *model = new KQRSqlTableModel(def.table, this, db);
        model->subTableKind = def.subTableKind;
        // Edits stay in the model until submitAll, which lets the copy and remove functions write
        // several models inside one transaction.
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setTable(QString::fromLatin1(def.sqlTable));
        // The id is an int, so the filter text cannot carry anything else.
        model->setFilter(QStringLiteral("entry_id = '%1%2").arg(entryId).arg(QLatin1String(def.filterTail)));
        model->setSort(model->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
        // Every table not listed falls to default, which here means the five photo tables; photo
        // kind 2 gets the deficiency link columns.
        switch (def.table) {
        case M::ENTRY_ATTENDEE:
            applyColumns(model, attendeeColumns);
            break;
        case M::ENTRY_WORKFORCE:
            applyColumns(model, workforceColumns);
            break;
        case M::ENTRY_TIME_RECORDING:
            applyColumns(model, timeRecordingColumns);
            break;
        case M::ENTRY_DELAY:
        case M::ENTRY_OBSTRUCTION:
        case M::ENTRY_DFCY:
        case M::ENTRY_ACCEPTANCE:
            applyColumns(model, progressColumns(def.table));
            break;
        case M::ENTRY_DIRECTIVE:
        case M::ENTRY_AUXILIARYSERVICE:
            applyColumns(model, taskColumns);
            break;
        case M::ENTRY_TELEPHONE_NOTICE:
            applyColumns(model, telephoneColumns);
            break;
        case M::ENTRY_CONCERN:
            applyColumns(model, concernColumns);
            break;
        case M::ENTRY_CONSTRUCTIONMEASURE:
            applyColumns(model, measureColumns);
            break;
        case M::ENTRY_CONSTRUCTIONMATERIAL:
            applyColumns(model, materialColumns);
            break;
        case M::ENTRY_SCHEDULEDDELIVERY:
            applyColumns(model, deliveryColumns);
            break;
        case M::ENTRY_EQUIPMENT:
            applyColumns(model, equipmentColumns);
            break;
        default:
            applyColumns(model, photoColumns);
            applyPhotoLinkColumns(model, def.photoKind == 2);
            break;
        }
        // The rows are read before the model is cached and before it is connected for new rows.
        model->select();
        cache.insert(entryId, model);
        // New rows get their id through sqlTableIdGenerator when they are inserted, which is why
        // copyWorkforce can read a new workforce id before any submit.
        connect(model, &QSqlTableModel::primeInsert, this, &KQRDocument::sqlTableIdGenerator);
    }
}

// Deletes all of one report's models, but only if none of them has unsubmitted changes; otherwise
// it deletes nothing and returns false. Kinds with no model for the id take nothing, and deleting
// the null result does nothing.
bool KQRDocument::releaseEntryModels(int entryId)
{
    const QList<QMap<int, KQRSqlTableModel *> *> caches = entryModelCaches();
    for (const QMap<int, KQRSqlTableModel *> *cache : caches) {
        const KQRSqlTableModel *model = cache->value(entryId);
        if (model && model->isDirty())
            return false;
    }
    for (QMap<int, KQRSqlTableModel *> *cache : caches)
        delete cache->take(entryId);
    return true;
}

// One item model per address list, built once and then kept by its id.
void KQRDocument::initAddresslistModels(int addresslistId)
{
    if (model_addresslist_item.contains(addresslistId))
        return;
    auto *model = new KQRSqlTableModel(M::ADDRESSLIST_ITEM, this, db);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(QStringLiteral("addresslist_item"));
    applyColumns(model, addresslistItemColumns);
    model->setFilter(QStringLiteral("addresslist_id = '%1'").arg(addresslistId));
    model->select();
    model_addresslist_item.insert(addresslistId, model);
    connect(model, &QSqlTableModel::primeInsert, this, &KQRDocument::sqlTableIdGenerator);
}

// Each getter builds all of the report's missing models, not just its own, and then returns its
// cached one, which exists after that call.
#define ENTRY_GETTER(name, cache)                                                                            \
    KQRSqlTableModel *KQRDocument::name(int entryId)                                                         \
    {                                                                                                        \
        initEntryModels(entryId);                                                                            \
        return cache.value(entryId);                                                                         \
    }

ENTRY_GETTER(modelEntryAttendee, model_entry_attendee)
ENTRY_GETTER(modelEntryWorkforce, model_entry_workforce)
ENTRY_GETTER(modelEntryTimeRecording, model_entry_time_recording)
ENTRY_GETTER(modelEntryDelay, model_entry_delay)
ENTRY_GETTER(modelEntryObstruction, model_entry_obstruction)
ENTRY_GETTER(modelEntryDfcy, model_entry_dfcy)
ENTRY_GETTER(modelEntryAcceptance, model_entry_acceptance)
ENTRY_GETTER(modelEntryPhoto1, model_entry_photo1)
ENTRY_GETTER(modelEntryPhoto2, model_entry_photo2)
ENTRY_GETTER(modelEntryPhoto3, model_entry_photo3)
ENTRY_GETTER(modelEntryPhoto4, model_entry_photo4)
ENTRY_GETTER(modelEntryPhoto5, model_entry_photo5)
ENTRY_GETTER(modelEntryDirective, model_entry_directive)
ENTRY_GETTER(modelEntryAuxiliaryservice, model_entry_auxiliaryservice)
ENTRY_GETTER(modelEntryTelephoneNotice, model_entry_telephone_notice)
ENTRY_GETTER(modelEntryConcern, model_entry_concern)
ENTRY_GETTER(modelEntryConstructionmeasure, model_entry_constructionmeasure)
ENTRY_GETTER(modelEntryConstructionmaterial, model_entry_constructionmaterial)
ENTRY_GETTER(modelEntryScheduleddelivery, model_entry_scheduleddelivery)
ENTRY_GETTER(modelEntryEquipment, model_entry_equipment)
#undef ENTRY_GETTER

KQRSqlTableModel *KQRDocument::modelEntryPhoto(int entryId, int photoKind)
{
    // Maps photo kinds 1 to 5 onto their getters; any other kind gives nullptr.
    switch (photoKind) {
    case 1:
        return modelEntryPhoto1(entryId);
    case 2:
        return modelEntryPhoto2(entryId);
    case 3:
        return modelEntryPhoto3(entryId);
    case 4:
        return modelEntryPhoto4(entryId);
    case 5:
        return modelEntryPhoto5(entryId);
    default:
        return nullptr;
    }
}

// Builds the address list's model on first use, then returns the cached one.
KQRSqlTableModel *KQRDocument::modelAddresslistItem(int addresslistId)
{
    initAddresslistModels(addresslistId);
    return model_addresslist_item.value(addresslistId);
}
