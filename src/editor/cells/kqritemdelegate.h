#pragma once

#include "document/models/kqreditorkinds.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTime>

class KQRDocument;
class KQRSqlTableModel;
class CWkCompanyComboBox;
class KQRTextEditComboBox;
#include <QAbstractItemView>

// The cell editors of every document table view: for each column an editor kind, from which
// the editor widget, its filling, the write-back (with the rules that tie cells together) and
// the painting of the cell follow.
class KQRItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using EDITOR = KQREditorKinds::EDITOR;

    KQRItemDelegate(int registerIndex, QObject *parent);
    ~KQRItemDelegate() override;

    // The delegate of a view on a document model: kinds from the model, its signals wired to the
    // model's slots, the model as parent.
    static KQRItemDelegate *createItemDelegate(KQRSqlTableModel *model, QAbstractItemView *view,
                                               int registerIndex, bool readOnly);

    void setEditorType(int column, EDITOR kind);
    void setEditorType(KQRSqlTableModel *model, const QString &fieldName, EDITOR kind);
    // -1 when the column has no kind.
    int editorType(int column) const { return kinds.contains(column) ? int(kinds.value(column)) : -1; }
    int registerIndex() const { return register_index; }
    void setView(QAbstractItemView *v) { view = v; }
    QAbstractItemView *getView() const { return view; }

    bool editorsEnabled = true;

    // The document model behind an item model: itself, or the source of a proxy.
    static KQRSqlTableModel *kqrModel(const QAbstractItemModel *model);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // The text the cell shows, as paint() draws it; a blank for a cell drawn empty, so a
    // screen reader never falls back to the stored value.
    QString shownText(const QModelIndex &index) const;

    // Runs of blanks become one blank; an empty text becomes one blank.
    static QString check_text(const QString &text);
    bool checkDfcyDescription(const QString &text, KQRSqlTableModel *model) const;
    void set_company_data(KQRDocument *document, CWkCompanyComboBox *combo, int kind) const;
    void setDeficiencyData(KQRDocument *document, KQRTextEditComboBox *chooser) const;

    // The main window asks every spell-checking field to underline again after a dictionary
    // change; this library cannot name the window, so it finds it by that signal.
    static void connectRehighlight(QObject *edit);
    // The kinds edited in a multi-line text editor.
    static bool isMultiLineKind(int kind);
    // Minutes as "h:mm" ("-h:mm" below zero); empty for 0.
    static QString minutesText(int minutes);
    // A decimal number as its editor shows it: two decimals, empty for no value.
    static QString numberText(const QVariant &value);
    // "h:mm" read back as minutes; false for anything else or hours that do not fit.
    static bool parseDuration(const QString &text, int *minutes);

    // The deficiency description reopened after a duplicate was typed, with the text it had
    // before; empty when none is reopened.
    static QString reopenedDescription() { return origDescription; }
    static void clearReopenedDescription();

signals:
    void hoursChangedByUser(const QModelIndex &index);
    void timeRecordingTimeChangedByUser(const QModelIndex &index, bool timeCleared);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // What a text editor read back right after it was filled: one that still reads so was not
    // touched, even where it cannot hold the stored text exactly (Windows line ends, a no-break
    // space, runs of blanks), and is not written back.
    static constexpr const char *ShownText = "kqrShownText";
    // The same for the plain editors the base class makes and fills: a line edit holds a text
    // only up to its length, a spin box whole numbers only.
    static constexpr const char *ShownValue = "kqrShownValue";
    void fillPlainEditor(QWidget *editor, const QModelIndex &index) const;
    void writePlainEditor(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const;
    QWidget *createKindEditor(QWidget *parent, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const;
    QWidget *createPicker(QWidget *parent, KQRSqlTableModel *model, int kind) const;
    QWidget *createChooser(QWidget *parent, KQRSqlTableModel *model, const QModelIndex &index) const;
    struct CompleterData {
        QString tableTitle;
        int tableId = -1;
        QString fieldTitle;
        int columnId = -1;
    };
    CompleterData completerData(KQRSqlTableModel *model, int column) const;
    QWidget *createEditorLine(const CompleterData &data, QWidget *parent) const;
    QWidget *createSpellCheckEditorText(const CompleterData &data, const QModelIndex &index,
                                        QWidget *parent) const;
    // The default editor of a cell learns the column's texts.
    void addDefaultCompleter(QWidget *editor, KQRSqlTableModel *model, int column) const;
    static void addDeficiencies(KQRSqlTableModel *dfcy, KQRTextEditComboBox *chooser);
    // The editors of text, time and date cells (kqritemdelegate_inputs.cpp); null where the
    // kind has none of its own.
    QWidget *createTextKindEditor(QWidget *parent, KQRSqlTableModel *model, const QModelIndex &index,
                                  int kind) const;
    bool setTextKindEditorData(QWidget *editor, const QVariant &value, int kind) const;
    // Text, time and date kinds written back; false when the kind is none of them.
    bool setTextKindModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                              KQRSqlTableModel *table, int kind) const;
    // A time or date editor whose picker or calendar is open keeps its cell editor open.
    static bool editorKeepsOpen(QObject *object, QEvent *event);
    void writeDescription(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                          KQRSqlTableModel *table) const;
    void writeEquipmentTime(const QTime &time, QAbstractItemModel *model, const QModelIndex &index,
                            KQRSqlTableModel *table, int kind) const;
    // Opens the deficiency description of the cell again once its editor has gone, whatever
    // ended the edit.
    void reopenWhenClosed(QWidget *editor, const QModelIndex &index) const;
    static void reopen(QAbstractItemView *view, const QPersistentModelIndex &cell);
    // The completer of a completing editor learns the written text.
    void learnText(QWidget *editor, const QString &text) const;
    void writeDuration(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                       KQRSqlTableModel *table, int kind) const;
    void writeCompany(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                      KQRSqlTableModel *table, int kind) const;
    void writeChooser(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                      KQRSqlTableModel *table) const;
    void writeDocument(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                       KQRSqlTableModel *table) const;
    bool writeNumber(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const;
    // The deficiency model of the report whose deficiency photos are shown; the photo's own
    // report when no photo window says otherwise.
    static KQRSqlTableModel *deficiencyModel(KQRDocument *document, KQRSqlTableModel *photoTable,
                                             int photoRow);

    KQREditorKinds::Map kinds;
    int register_index = 0;
    QPointer<QAbstractItemView> view;
    // The editor whose duplicate description is to be reopened after it closes; its Tab then
    // moves nowhere.
    mutable QPointer<QWidget> reopenAfterClose;

    // Shared by every delegate: one reopened description at a time, tied to its own cell so
    // Escape elsewhere never writes into another deficiency.
    static QString origDescription;
    static QPersistentModelIndex reopenedCell;
    static QPointer<QAbstractItemModel> reopenedModel;
};

// Combo-box item lists by title; nothing fills them.
using cb_list = QList<QByteArray>;
extern QMap<QByteArray, cb_list> cb_map;
extern bool has_cb_map;
int ReadCbMap();
void ClearCbMap();
