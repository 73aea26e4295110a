#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QItemDelegate>
#include <QList>
#include <QStringList>
#include <QStringListModel>

#include <functional>

class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

class CompleterStringListModel;

// One stored completion list as the editor shows it.
class CompleterInfo : public QObject
{
    Q_OBJECT
public:
    CompleterInfo(int registerIndex, const QString &tableTitle, const QString &fieldTitle, bool enabled,
                  const QStringList &values, QObject *parent);

    int registerIndex;
    QString tableTitle;
    QString fieldTitle;
    bool enabled;
    bool simple;
    bool modified = false;
    QStringList values;
    CompleterStringListModel *valuesModel = nullptr;
};

// The texts of one list; remembers whether the user changed them.
class CompleterStringListModel : public QStringListModel
{
    Q_OBJECT
public:
    CompleterStringListModel(const QStringList &strings, QObject *parent);
    bool isModified() const { return modified; }
    void setModified() { modified = true; }

public slots:
    void sl_dataChanged();

private:
    bool modified = false;
};

// The table of lists: name and on/off switch.
class CompleterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RegisterIndexRole = Qt::UserRole + 1;

    CompleterModel(const QList<CompleterInfo *> &infos, QObject *parent);

    CompleterInfo *info(int row) const;
    int count() const { return infos.size(); }
    void toggleAllCompleters(bool on);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    QList<CompleterInfo *> infos;
};

// Multi-line editing of one text: Return makes a new line.
class CompleterDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

// The dialog "Autovervollständigen bearbeiten": switch lists on and off, edit their texts,
// reset them to the factory lists. Also the place of the static writers of the lists.
class CompleterEditor : public QDialog
{
    Q_OBJECT
public:
    static const QString geometryGroup; // "Geometries/CompleterEditor"
    static constexpr int geometryVersion = 3;

    // Let the main window give every list its table and column ids; unset without one.
    static std::function<void()> initCompleters4SyncHook;

    explicit CompleterEditor(QWidget *parent = nullptr);
    ~CompleterEditor() override;

    // Writes one list of the current interface language; an empty field is "simple".
    static void writeEntry(int registerIndex, const QString &table, const QString &field,
                           const QStringList &values);
    // Writes the eleven factory lists, first removing every list of the language;
    // with onlyIfMissing only when the language has no lists at all.
    static void resetToDefaults(bool onlyIfMissing);

    void initCompleters();
    bool allowClose();
    CompleterModel *completerModel() const { return model; }

signals:
    void updated();

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void reject() override;
    void sl_addItem();
    void sl_deleteItem();
    void sl_deleteAllItems();
    void sl_toggleAll();
    void sl_resetToDefaults();
    void sl_activateFieldsForTable(const QModelIndex &index);
    void sl_updateButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    CompleterStringListModel *currentValues() const;

    QToolButton *tb_allCompletersOn;
    QToolButton *tb_allCompletersOff;
    QToolButton *tb_addItem;
    QToolButton *tb_deleteItem;
    QToolButton *tb_deleteAllItems;
    QToolButton *tb_resetDefaults;
    QTableView *tvFields;
    QListView *lvValues;
    QPushButton *pushButtonOk;
    QPushButton *pushButtonCancel;
    CompleterModel *model = nullptr;
    QSortFilterProxyModel *proxy = nullptr;
};
