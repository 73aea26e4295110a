#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class KQRSqlTableModel;

// Which cell editor each column of a document table gets. The model knows its tables and
// columns, so the choice is made here, without widgets; the table views' item delegate
// builds the editors from the map (the delegate takes EDITOR as its own kind enumeration).
class KQREditorKinds
{
public:
    enum EDITOR {
        DEFAULT_EDITOR = 0,
        PERSON_PICKER = 1,
        COMPANY_PICKER = 2,
        COMPANY_PICKER_FORMAT2 = 3,
        BOOL_EDITOR = 4,
        TIME_RECORDING_PERSON_TYPE = 5,
        CONSTRUCTIONMEASURE_DESCRIPTION = 6,
        CONSTRUCTIONMATERIAL_MATERIAL = 7,
        CONSTRUCTIONMATERIAL_PROCESS = 8,
        CONSTRUCTIONMATERIAL_NOTE = 9,
        CONSTRUCTIONMATERIAL_CONDITIONS = 10,
        CONSTRUCTIONMATERIAL_WORKFLOW = 11,
        PROGRESS_TEXT = 12,
        DATE_EDITOR = 13,
        TIME_EDITOR = 14,
        PERSON_COUNT = 15,
        NO_EDITOR = 16,
        PERSON_OR_COMPANY_PICKER = 17,
        OBSTRUCTION_TEXT = 18,
        DFCY_TEXT = 19,
        DELAY_TEXT = 20,
        ACCEPTANCE_TEXT = 21,
        AUXILIARYSERVICE_DESCRIPTION = 22,
        DIRECTIVE_DESCRIPTION = 23,
        ATTENDEE_COMMENT = 24,
        WORKFORCE_COMMENT = 25,
        DELIVERY_NUMBER = 26,
        DELIVERY_INDEX = 27,
        DELIVERY_COMMENT = 28,
        LINE_EDITOR = 29,
        PHOTO_COMMENT = 30,
        DOCUMENT_PATH = 31,
        DOCUMENT_PATH_READONLY = 32,
        CONSTRUCTIONMEASURE_LOCATION = 33,
        CONSTRUCTIONMEASURE_KKS = 34,
        PROGRESS_DATE = 35,
        TELEPHONE_NOTICE_DESCRIPTION = 36,
        CONCERN_DESCRIPTION = 37,
        READONLY_LINE_EDITOR = 38,
        MATERIAL_QUANTITY = 39,
        TIME2_EDITOR = 40,
        READONLY_DECIMAL_EDITOR = 41,
        BREAKS_MINUTES = 42,
        TIME_RECORDING_HOURS = 43,
        TIME_RECORDING_TIME = 44,
        CONSTRUCTIONMATERIAL_UNIT = 45,
        EQUIPMENT_TEXT = 46,
        EQUIPMENT_ENTRY_TIME = 47,
        EQUIPMENT_EXIT_TIME = 48,
        EQUIPMENT_OPERATING_TIME = 49,
        EQUIPMENT_DOWNTIME = 50,
        IMAGE_COUNT = 51,
        DFCY_CHOOSER = 52,
        DFCY_PHOTO_COMPANY_PICKER = 53,
        DFCY_DESCRIPTION = 54,
        DFCY_COMPANY_PICKER = 55
    };
    using Map = QMap<int, EDITOR>;

    // What the choice depends on: the model's SQL table, its sub-table kind, the column types
    // and display kinds by column index, and the column of a field name (-1 when missing).
    struct Columns {
        QString table;
        int subTableKind = 0;
        QMap<int, QVariant::Type> types;
        QMap<int, int> displayKinds;
        std::function<int(const QString &)> fieldIndex;
    };
    static Columns columnsOf(const KQRSqlTableModel *model);

    // The kinds for an editable view: by column type, then display kind, then table and field,
    // a later pass replacing an earlier one.
    static Map editorKinds(const Columns &columns);
    // The kinds for a locked view: nothing can be edited but the attached documents opened.
    static Map lockedEditorKinds(const Columns &columns);

    // What a delegate for a view on the model starts from; also records on the model whether its
    // editors are enabled (its check boxes follow that).
    static Map prepareDelegate(KQRSqlTableModel *model, bool locked);
};
