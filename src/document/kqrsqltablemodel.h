#pragma once

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class KQRDocument;

// The editable model of one document table. Only KQRDocument creates these; everybody else
// gets them from the document's getters. Columns are addressed by field name, rows by id.
class KQRSqlTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum TABLE_NAMES {
        ENTRY_WORKFORCE = 0,
        ENTRY_DELAY = 1,
        ENTRY_OBSTRUCTION = 2,
        ENTRY_DFCY = 3,
        ENTRY_ACCEPTANCE = 4,
        ENTRY_PHOTO1 = 5,
        ENTRY_PHOTO2 = 6,
        ENTRY_PHOTO3 = 7,
        ENTRY_DIRECTIVE = 8,
        ENTRY_AUXILIARYSERVICE = 9,
        ENTRY_CONSTRUCTIONMEASURE = 10,
        ENTRY_CONSTRUCTIONMATERIAL = 11,
        ENTRY_SCHEDULEDDELIVERY = 12,
        META = 13,
        KQR = 14,
        ADDRESSLIST = 15,
        COMPANY1 = 16,
        COMPANY2 = 17,
        ADDRESSLIST_ITEM = 18,
        ENTRY_ATTENDEE = 19,
        ENTRY_TELEPHONE_NOTICE = 20,
        ENTRY_CONCERN = 21,
        ENTRY_ALL = 22,
        ENTRY_TIME_RECORDING = 23,
        ENTRY_EQUIPMENT = 24,
        ENTRY_PHOTO4 = 25,
        ENTRY_PHOTO5 = 26
    };
    Q_ENUM(TABLE_NAMES)

    // How the display role renders a column.
    enum DISPLAYROLE_TYPE {
        DISPLAY_PERSON = 1,
        DISPLAY_COMPANY = 2,
        DISPLAY_COMPANY_FORMAT2 = 3,
        DISPLAY_EMPTY = 4,
        DISPLAY_PERSON_OR_COMPANY = 5,
        DISPLAY_LOCATION = 6,
        DISPLAY_KKS = 7,
        DISPLAY_MINUTES = 8,
        DISPLAY_DFCY_DESCRIPTION = 9,
        DISPLAY_DFCY_PHOTO_COMPANY = 10,
        DISPLAY_DFCY_COMPANY = 11
    };
    Q_ENUM(DISPLAYROLE_TYPE)

    KQRSqlTableModel(TABLE_NAMES table, KQRDocument *document, QSqlDatabase db);
    ~KQRSqlTableModel() override;

    // The translated display name of a table kind; empty for ENTRY_ALL and unknown values.
    static QString resolveTableName(TABLE_NAMES table);
    // The tables whose rows can be copied onto each other and moved one at a time.
    static bool isRowDropTable(const QString &table);
    KQRDocument *getDocument() const { return document; }
    TABLE_NAMES getTableType() const { return tableType; }

    // What a view shows in a cell, for screen readers (Qt::AccessibleTextRole): the cells are
    // formatted where they are drawn, in the editor library, which sets this. Unset, or for a
    // cell it returns a null string for, the role has no value.
    static std::function<QString(const KQRSqlTableModel *model, const QModelIndex &index)> shownText;

    // Set by the document on report sub-table models; read by editors and drops.
    int subTableKind = 0;
    // Set when a view creates its delegate; makes Bool columns user-checkable.
    bool editorsEnabled = false;

    // Column settings, made once by the document right after construction.
    void setType(int column, QVariant::Type type);
    void setType(const QString &field, QVariant::Type type);
    void setDisplayroleType(int column, DISPLAYROLE_TYPE kind);
    void setDisplayroleType(const QString &field, DISPLAYROLE_TYPE kind);
    // QVariant::Invalid when the column has no type.
    QVariant::Type columnType(int column) const { return columnTypes.value(column, QVariant::Invalid); }
    // 0 when the column has no display kind.
    int displayroleType(int column) const { return displayRoleTypes.value(column, DISPLAYROLE_TYPE(0)); }
    // The field name given with setType(QString, ...), else the column number as text.
    QString fieldName(int column) const;

    using QSqlTableModel::setHeaderData;
    bool setHeaderData(const QString &field, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole);

    // Cell access by field name; goes through data()/setData() below, so the column rules apply.
    using QSqlTableModel::index;
    QModelIndex index(int row, const QString &field) const;
    using QSqlTableModel::data;
    QVariant data(int row, const QString &field, int role = Qt::DisplayRole) const;
    using QSqlTableModel::setData;
    bool setData(int row, const QString &field, const QVariant &value, int role = Qt::EditRole);
    // The stored value of a cell (pending edits included), before the column rules apply.
    QVariant storedValue(int row, const QString &field) const;
    // Puts such a value back as it was read, without the column rules.
    bool setStoredValue(int row, const QString &field, const QVariant &value);

    // Cell access by record id (column "id"); every lookup fetches the whole table first. Ids are
    // looked up in an index kept with the model, rebuilt after a select, an insertion, a removal
    // or a changed id.
    int rowById(int id);
    QModelIndex indexById(int id, const QString &field);
    QVariant dataById(int id, const QString &field, int role = Qt::DisplayRole);
    bool setDataById(int id, const QString &field, const QVariant &value, int role = Qt::EditRole);
    // Row whose first field equals id; -1 when none.
    int record_position(int id);

    // Largest pos (0 for an empty model or one without pos) and largest id (0 when empty).
    int maxPos();
    int last_id();

    // Inserts a row and sets the values by field name in the edit role. A new row draws its id
    // from the document's id generator before the values are set.
    using QSqlTableModel::insertRow;
    bool insertRow(int row, const QHash<QString, QVariant> &values);
    // Inserts at the end; the new row number, or -1.
    int appendRow(const QHash<QString, QVariant> &values);
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Writes the pending changes; on failure they stay pending and false is returned.
    bool submitAll();
    // submitAll; a failure is also shown to the user with the database's error text.
    bool submitAllReported();

    void fetch_all();
    // Whether the model has the row, reading no further than to it.
    bool hasRow(int row);
    // Whether any cell of the row holds an edit not yet written.
    bool isRowDirty(int row) const;
    // Marked for removal: the row stays in the model until the removal is written.
    bool isRowRemoved(int row) const { return headerData(row, Qt::Vertical).toString() == QLatin1String("!"); }
    void block_on() { blockSignals(true); }
    void block_off() { blockSignals(false); }

    // Company ids of the rows (> 0) into the map, mapped to -1 where not present yet.
    void getCompanyIds(QMap<int, int> *ids);
    // Points company ids at the mapped ids (skipping -1) and submits.
    void updateCompanyIds(QMap<int, int> *ids);
    // Photo models: unlink every photo from the deficiency.
    void removeRelationsFromPhotoModel(int dfcyId);
    // Photo models: give every photo of the deficiency the company, except the one in skipRow.
    void updateCompany4PhotoModel(int dfcyId, int companyId, int skipRow);

    // Called by the id generator while this model inserts a row: the id could not be drawn,
    // so the insertion is undone.
    void markInsertFailed() { insertFailed = true; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool select() override;
    bool selectRow(int row) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    void revertRow(int row) override;
    void clear() override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Drag and drop of rows (models/kqrsqltablemodel_dnd.cpp): reordering by pos and copying a
    // row's contents onto another. The payload names the process, the table kind, the report
    // and the row ids; a drop that does not match this model is refused.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The value a typed column keeps for a written value: date-times narrowed to the column's
    // date or time, conversion to the column type, times and date-times as stored text.
    static QVariant convertForColumn(const QVariant &value, QVariant::Type columnType);
    // A stored value as a column of that type gives it for the edit role.
    static QVariant typedValue(const QVariant &value, QVariant::Type type);

signals:
    void update_header();
    void setItemFocus(int row, int column);
    void setItemFocus(const QModelIndex &index);
    void reselectRows(int row, int count);
    void timeRecordingTimeChangedByUser(const QModelIndex &index, bool fromChanged);
    void hoursChangedByUser(const QModelIndex &index);
    void calculateHours4TimeRecording();

public slots:
    void slotHoursChangedByUser(const QModelIndex &index) { emit hoursChangedByUser(index); }
    void slotTimeRecordingTimeChangedByUser(const QModelIndex &index, bool fromChanged)
    {
        emit timeRecordingTimeChangedByUser(index, fromChanged);
    }

protected:
    // The stored value of a cell (pending edits included) in the edit or display role, before
    // the column rules apply; and writing one. A model that reads some columns on demand
    // replaces both.
    virtual QVariant storedData(const QModelIndex &index, int role) const;
    virtual bool setStoredData(const QModelIndex &index, const QVariant &value, int role);
    QModelIndex indexInQuery(const QModelIndex &item) const override;
    // The display-role rendering of a column with a display kind (kinds 1 to 11 except 6, 7).
    // Sets *handled when the kind decided the result.
    QVariant displayKindData(const QModelIndex &index, int kind, const QVariant &value, bool *handled) const;
    // Value of the general rule for typed columns in the edit and display roles.
    QVariant typedData(const QModelIndex &index, const QVariant &value) const;
    // After the rows were replaced other than through select().
    void invalidateIdIndex() { idIndexRows = -1; }
    // Pairs of each row's stored id (as an int) and the row, in row order, where the model
    // has them at hand without reading its rows one by one; false otherwise.
    virtual bool storedIds(int idColumn, std::vector<std::pair<int, int>> *ids) const
    {
        Q_UNUSED(idColumn)
        Q_UNUSED(ids)
        return false;
    }

private:
    // The largest value of an integer column over all rows; 0 when empty or without it.
    int maxOfColumn(const QString &field);

    KQRDocument *document = nullptr;
    QMap<int, QVariant::Type> columnTypes;
    QMap<int, DISPLAYROLE_TYPE> displayRoleTypes;
    QMap<int, QString> columnNames;
    TABLE_NAMES tableType = TABLE_NAMES(-1);
    bool insertFailed = false;

    // First row of each id; valid while idIndexRows equals the row count (-1: to be rebuilt).
    // Pairs of id and row, sorted: made at every re-read of years of reports, where a hash's
    // node per report cost more than the reading.
    void rebuildIdIndex(int idColumn);
    int indexedRow(int id) const;
    std::vector<std::pair<int, int>> idIndex;
    int idIndexRows = -1;
    // False while no row was inserted since the last select. The base class then walks all
    // pending changes on every row count and cell read only to count inserted rows, which
    // makes loops over a model with many pending edits quadratic.
    bool mayHoldInsertedRows = false;
};
