/*
 * Chooses a cell editor kind for each column of a document table model. columnsOf records what the
 * choice needs: the table name, the sub-table kind, column types, display kinds and a field-name
 * lookup. editorKinds and lockedEditorKinds then work on that plain data only. Both fill one map
 * in passes, and a later insert for a column replaces an earlier one, so the order of the passes
 * decides which editor wins. prepareDelegate stores the lock state on the model and then builds
 * the map that matches it.
 */
#include "document/models/kqreditorkinds.h"

#include "document/kqrsqltablemodel.h"

namespace
{
using M = KQRSqlTableModel;
using K = KQREditorKinds;

// Sub-table kinds the document gives the report models.
enum SubTableKind {
    // These values must match the subTableKind the document gives each model; entry_task and
    // entry_progress choose their text editors from them.
    Obstructions = 1,
    Deficiencies = 2,
    Delays = 3,
    Acceptances = 4,
    AdditionalServices = 5,
    Directives = 6
};

// Pass 2. A display kind not listed sets *found false, so the editor pass 1 chose for that column
// stays. DISPLAY_EMPTY maps to NO_EDITOR, which replaces even a date or check-box editor.
K::EDITOR kindForDisplay(int display, bool *found)
{
    *found = true;
    switch (display) {
    case M::DISPLAY_PERSON:
        return K::PERSON_PICKER;
    case M::DISPLAY_COMPANY:
        return K::COMPANY_PICKER;
    case M::DISPLAY_COMPANY_FORMAT2:
        return K::COMPANY_PICKER_FORMAT2;
    case M::DISPLAY_EMPTY:
        return K::NO_EDITOR;
    case M::DISPLAY_PERSON_OR_COMPANY:
        return K::PERSON_OR_COMPANY_PICKER;
    case M::DISPLAY_LOCATION:
        return K::CONSTRUCTIONMEASURE_LOCATION;
    case M::DISPLAY_KKS:
        return K::CONSTRUCTIONMEASURE_KKS;
    case M::DISPLAY_DFCY_PHOTO_COMPANY:
        return K::DFCY_PHOTO_COMPANY_PICKER;
    case M::DISPLAY_DFCY_COMPANY:
        return K::DFCY_COMPANY_PICKER;
    default:
        *found = false;
        // The caller ignores this value because *found is false.
        return K::DEFAULT_EDITOR;
    }
}

// A field name paired with its editor kind; the name stays a Latin-1 literal until columnOf looks
// it up.
struct FieldKind {
    const char *field;
    K::EDITOR kind;
};

// Pass 3: the kinds by table and field.
QList<FieldKind> tableKinds(const QString &table, int subTableKind)
{
    if (table == QLatin1String("entry_attendee"))
        return {{"comment", K::ATTENDEE_COMMENT}};
    // The workforce counts and man hours are shown in a read-only line editor, not edited here.
    if (table == QLatin1String("entry_workforce"))
        return {{"comment", K::WORKFORCE_COMMENT},
                {"person_count", K::READONLY_LINE_EDITOR},
                {"person_type", K::READONLY_LINE_EDITOR},
                {"man_hours", K::READONLY_LINE_EDITOR}};
    if (table == QLatin1String("entry_task")) {
        // Additional services and directives have their own description editors; every other
        // sub-table kind, including 0, uses the progress text editor.
        const K::EDITOR kind = subTableKind == AdditionalServices ? K::AUXILIARYSERVICE_DESCRIPTION
                               : subTableKind == Directives       ? K::DIRECTIVE_DESCRIPTION
                                                                  : K::PROGRESS_TEXT;
        return {{"description", kind}};
    }
    if (table == QLatin1String("entry_progress")) {
        // One text editor kind covers room name, room book number and description. For example,
        // kind 3 gives DELAY_TEXT to all three; only deficiencies give description its own
        // DFCY_DESCRIPTION.
        const K::EDITOR text = subTableKind == Obstructions   ? K::OBSTRUCTION_TEXT
                               : subTableKind == Deficiencies ? K::DFCY_TEXT
                               : subTableKind == Delays       ? K::DELAY_TEXT
                               : subTableKind == Acceptances  ? K::ACCEPTANCE_TEXT
                                                              : K::PROGRESS_TEXT;
        return {{"roomname", text},
                {"roombook_number", text},
                {"description", subTableKind == Deficiencies ? K::DFCY_DESCRIPTION : text},
                {"date", K::PROGRESS_DATE},
                {"image_cnt", K::IMAGE_COUNT}};
    }
    if (table == QLatin1String("entry_constructionmeasure"))
        return {{"description", K::CONSTRUCTIONMEASURE_DESCRIPTION}};
    if (table == QLatin1String("entry_constructionmaterial"))
        return {{"material", K::CONSTRUCTIONMATERIAL_MATERIAL},
                {"quantity", K::MATERIAL_QUANTITY},
                {"unit", K::CONSTRUCTIONMATERIAL_UNIT},
                {"process", K::CONSTRUCTIONMATERIAL_PROCESS},
                {"note", K::CONSTRUCTIONMATERIAL_NOTE},
                {"conditions", K::CONSTRUCTIONMATERIAL_CONDITIONS},
                {"workflow", K::CONSTRUCTIONMATERIAL_WORKFLOW},
                {"document", K::DOCUMENT_PATH}};
    if (table == QLatin1String("entry_scheduleddelivery"))
        return {{"document", K::DOCUMENT_PATH},
                {"deliverynumber", K::DELIVERY_NUMBER},
                {"deliveryindex", K::DELIVERY_INDEX},
                {"comment", K::DELIVERY_COMMENT}};
    // The relation_id of a photo row is chosen with the deficiency chooser.
    if (table == QLatin1String("entry_photo"))
        return {{"comment", K::PHOTO_COMMENT}, {"relation_id", K::DFCY_CHOOSER}};
    if (table == QLatin1String("entry_telephone_notice"))
        return {{"description", K::TELEPHONE_NOTICE_DESCRIPTION}};
    if (table == QLatin1String("entry_concern"))
        return {{"description", K::CONCERN_DESCRIPTION}};
    if (table == QLatin1String("entry_time_recording"))
        return {{"person_count", K::PERSON_COUNT},     {"person_type", K::TIME_RECORDING_PERSON_TYPE},
                {"time_from", K::TIME_RECORDING_TIME}, {"time_to", K::TIME_RECORDING_TIME},
                {"breaks", K::BREAKS_MINUTES},         {"hours", K::TIME_RECORDING_HOURS}};
    if (table == QLatin1String("entry_equipment"))
        return {{"equipment", K::EQUIPMENT_TEXT},
                {"operating_zone", K::EQUIPMENT_TEXT},
                {"downtime_reasons", K::EQUIPMENT_TEXT},
                {"comment", K::EQUIPMENT_TEXT},
                {"entry_time", K::EQUIPMENT_ENTRY_TIME},
                {"exit_time", K::EQUIPMENT_EXIT_TIME},
                {"operating_time", K::EQUIPMENT_OPERATING_TIME},
                {"downtime", K::EQUIPMENT_DOWNTIME}};
    // Any other table adds nothing in pass 3.
    return {};
}

int columnOf(const K::Columns &columns, const char *field)
{
    // A Columns without a lookup, such as a default-constructed one, treats every field as
    // missing.
    return columns.fieldIndex ? columns.fieldIndex(QString::fromLatin1(field)) : -1;
}
} // namespace

KQREditorKinds::Columns KQREditorKinds::columnsOf(const KQRSqlTableModel *model)
{
    Columns columns;
    columns.table = model->tableName();
    columns.subTableKind = model->subTableKind;
    // Only columns with a valid type or a non-zero display kind are recorded; any other column can
    // get an editor only in pass 3.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->columnType(column) != QVariant::Invalid)
            columns.types.insert(column, model->columnType(column));
        if (model->displayroleType(column) != 0)
            columns.displayKinds.insert(column, model->displayroleType(column));
    }
    // The lookup keeps the model pointer, so the returned Columns must not be used once the model
    // is gone.
    columns.fieldIndex = [model](const QString &field) { return model->fieldIndex(field); };
    return columns;
}

KQREditorKinds::Map KQREditorKinds::editorKinds(const Columns &columns)
{
    Map map;
    // Pass 1. Only time, date and bool columns get an editor from their type; other types add no
    // entry.
    for (auto it = columns.types.cbegin(); it != columns.types.cend(); ++it) {
        if (it.value() == QVariant::Time)
            map.insert(it.key(), TIME_EDITOR);
        else if (it.value() == QVariant::Date)
            map.insert(it.key(), DATE_EDITOR);
        else if (it.value() == QVariant::Bool)
            map.insert(it.key(), BOOL_EDITOR);
    }
    // Pass 2 replaces a type-based editor for any column that also has a recognised display kind.
    for (auto it = columns.displayKinds.cbegin(); it != columns.displayKinds.cend(); ++it) {
        bool found = false;
        const EDITOR kind = kindForDisplay(it.value(), &found);
        if (found)
            map.insert(it.key(), kind);
    }
    // Pass 3 replaces both earlier passes for the fields it names.
    for (const FieldKind &entry : tableKinds(columns.table, columns.subTableKind)) {
        const int column = columnOf(columns, entry.field);
        // A field the table lacks has no column, which no cell uses.
        if (column >= 0)
            map.insert(column, entry.kind);
    }
    return map;
}

KQREditorKinds::Map KQREditorKinds::lockedEditorKinds(const Columns &columns)
{
    Map map;
    // Every typed or display-kind column is locked, including date, time and bool columns.
    for (auto it = columns.types.cbegin(); it != columns.types.cend(); ++it)
        map.insert(it.key(), NO_EDITOR);
    for (auto it = columns.displayKinds.cbegin(); it != columns.displayKinds.cend(); ++it)
        map.insert(it.key(), NO_EDITOR);
    // In these two tables the document column replaces NO_EDITOR with the read-only path editor.
    if (columns.table == QLatin1String("entry_scheduleddelivery") ||
        columns.table == QLatin1String("entry_constructionmaterial")) {
        const int column = columnOf(columns, "document");
        if (column >= 0)
            map.insert(column, DOCUMENT_PATH_READONLY);
    }
    // In the entry table, number and inspection_date get DEFAULT_EDITOR even in a locked view,
    // replacing the NO_EDITOR set above.
    if (columns.table == QLatin1String("entry")) {
        for (const char *field : {"number", "inspection_date"}) {
            const int column = columnOf(columns, field);
            if (column >= 0)
                map.insert(column, DEFAULT_EDITOR);
        }
    }
    return map;
}

KQREditorKinds::Map KQREditorKinds::prepareDelegate(KQRSqlTableModel *model, bool locked)
{
    // The flag is written on every call, so preparing an unlocked delegate turns the model's
    // editors back on.
    model->editorsEnabled = !locked;
    const Columns columns = columnsOf(model);
    return locked ? lockedEditorKinds(columns) : editorKinds(columns);
}
