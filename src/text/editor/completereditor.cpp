/*
 * Lets the user switch stored completion lists on and off and edit their texts, working on
 * QSettings under CompleterStore's language group. initCompleters reads every table/field group
 * into a CompleterInfo owned by the dialog and wraps them in a CompleterModel, which the table
 * shows through a proxy sorted by register index. Selecting a row builds that list's
 * CompleterStringListModel once, as a child of the model, and shows it in the list view. Edits
 * only set the modified flags of infos and value models. OK writes just the flagged lists, syncs
 * the file, runs initCompleters4SyncHook and accepts, while Cancel, Escape and closing ask before
 * dropping everything.
 */
#include "text/editor/completereditor.h"

#include "document/completerstore.h"
#include "document/completiondefaults.h"
#include "platform/keychords.h"
#include "platform/prompter.h"
#include "platform/settingsfile.h"
#include "text/kqrcompleter.h"
#include "text/registernames.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace
{
// Lowest pixel height of a text editor, so a row shorter than this still gets a usable edit box;
// see updateEditorGeometry.
const int MinimumEditorHeight = 24;

// Reads the current group's "values" array, taking its length from KQRCompleter::storedArraySize
// rather than from beginReadArray. It skips texts that are blank after simplified(), so "  " or a
// lone newline never reaches the list.
QStringList readValues(QSettings &settings)
{
    QStringList values;
    const int n = KQRCompleter::storedArraySize(settings);
    settings.beginReadArray(QStringLiteral("values"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        const QString text = settings.value(QStringLiteral("centry")).toString();
        if (!text.simplified().isEmpty())
            values << text;
    }
    settings.endArray();
    return values;
}
} // namespace

// ---------------------------------------------------------------- CompleterInfo

CompleterInfo::CompleterInfo(int registerIndex, const QString &tableTitle, const QString &fieldTitle,
                             bool enabled, const QStringList &values, QObject *parent)
    : QObject(parent), registerIndex(registerIndex), tableTitle(tableTitle), fieldTitle(fieldTitle),
      enabled(enabled), simple(fieldTitle == CompleterStore::SimpleFieldTitle), values(values)
{
}

// ---------------------------------------------------------------- CompleterStringListModel

CompleterStringListModel::CompleterStringListModel(const QStringList &strings, QObject *parent)
    : QStringListModel(strings, parent)
{
    // Every change through the view, whether an edited text or an inserted, removed or moved row,
    // sets modified. Nothing resets it, so a list stays marked for saving even when edited back to
    // its old texts.
    connect(this, &QAbstractItemModel::dataChanged, this, &CompleterStringListModel::sl_dataChanged);
    // Dragging a text moves it by inserting and removing rows.
    connect(this, &QAbstractItemModel::rowsMoved, this, &CompleterStringListModel::sl_dataChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &CompleterStringListModel::sl_dataChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CompleterStringListModel::sl_dataChanged);
}

void CompleterStringListModel::sl_dataChanged()
{
    modified = true;
}

// ---------------------------------------------------------------- CompleterModel

CompleterModel::CompleterModel(const QList<CompleterInfo *> &infos, QObject *parent)
    : QAbstractTableModel(parent), infos(infos)
{
}

// Rows are the model's own rows; callers holding a proxy index map it to the source first. A row
// out of range gives nullptr.
CompleterInfo *CompleterModel::info(int row) const
{
    return row >= 0 && row < infos.size() ? infos.at(row) : nullptr;
}

void CompleterModel::toggleAllCompleters(bool on)
{
    // Only rows whose switch differs are changed and flagged, so saving writes just those lists.
    // With three lists on and two off, "Keine" flags the three and leaves the two untouched.
    for (int row = 0; row < infos.size(); ++row) {
        CompleterInfo *i = infos.at(row);
        if (i->enabled == on)
            continue;
        i->enabled = on;
        i->modified = true;
        emit dataChanged(index(row, 1), index(row, 1));
    }
}

int CompleterModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : infos.size();
}

int CompleterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CompleterModel::data(const QModelIndex &index, int role) const
{
    const CompleterInfo *i = index.isValid() ? info(index.row()) : nullptr;
    if (!i)
        return QVariant();
    // The register index answers for any column; the proxy sorts on it, which groups the lists by
    // register.
    if (role == RegisterIndexRole)
        return i->registerIndex;
    if (index.column() == 0 && role == Qt::DisplayRole) {
        // An index missing from _registerNames gives an empty name through value(). A simple list
        // shows as "<register> - <table>", any other as "<register> - <table> - <field>".
        const QString reg = _registerNames.value(i->registerIndex);
        return i->simple ? QStringLiteral("%1 - %2").arg(reg, i->tableTitle)
                         : QStringLiteral("%1 - %2 - %3").arg(reg, i->tableTitle, i->fieldTitle);
    }
    if (index.column() == 1 && role == Qt::CheckStateRole)
        return i->enabled ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

QVariant CompleterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QAbstractTableModel::tr("Feld");
    if (section == 1)
        return QAbstractTableModel::tr("Aktiv");
    return QVariant();
}

// Only column 1 carries a check box and no cell is editable, so in the view the switch changes
// only through that box.
Qt::ItemFlags CompleterModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The role is ignored: any value set on column 1 becomes the switch, and the row is flagged even
// when the value leaves the switch as it was.
bool CompleterModel::setData(const QModelIndex &index, const QVariant &value, int /*role*/)
{
    CompleterInfo *i = info(index.row());
    if (index.column() != 1 || !i)
        return false;
    // A check state arrives as 0 or 2: any non-zero value switches on.
    i->enabled = value.toInt() != 0 || value.toBool();
    i->modified = true;
    emit dataChanged(index, index);
    return true;
}

// ---------------------------------------------------------------- CompleterDelegate

QWidget *CompleterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &) const
{
    // Plain text only, so pasted formatting is dropped and toPlainText gives back exactly what is
    // stored.
    auto *editor = new QTextEdit(parent);
    editor->setAcceptRichText(false);
    return editor;
}

void CompleterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QTextEdit *>(editor)) {
        edit->setPlainText(index.data(Qt::EditRole).toString());
        // Selecting all lets the first key replace the text, so a new entry's "<Neuer Eintrag>"
        // placeholder disappears as soon as the user types.
        edit->selectAll();
        return;
    }
    QItemDelegate::setEditorData(editor, index);
}

void CompleterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QTextEdit *>(editor)) {
        // Line breaks typed with Return stay in the stored text.
        model->setData(index, edit->toPlainText(), Qt::EditRole);
        return;
    }
    QItemDelegate::setModelData(editor, model, index);
}

void CompleterDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    // The cell rect is first clipped to the parent's area and only then raised to
    // MinimumEditorHeight, so the minimum wins: an 18-pixel row gets a 24-pixel editor even if
    // that reaches past the bottom.
    QRect r = option.rect;
    if (QWidget *p = editor->parentWidget()) {
        r.setRight(qMin(r.right(), p->rect().right()));
        r.setBottom(qMin(r.bottom(), p->rect().bottom()));
    }
    if (qobject_cast<QTextEdit *>(editor) && r.height() < MinimumEditorHeight)
        r.setHeight(MinimumEditorHeight);
    editor->setGeometry(r);
}

bool CompleterDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return false; // the text edit makes a new line
    }
    // Escape, Tab and every other key still take QItemDelegate's handling.
    return QItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- CompleterEditor

const QString CompleterEditor::geometryGroup = QStringLiteral("Geometries/CompleterEditor");
// Empty until the main window sets it; each call site checks it before calling.
std::function<void()> CompleterEditor::initCompleters4SyncHook;

void CompleterEditor::writeEntry(int registerIndex, const QString &table, const QString &field,
                                 const QStringList &values)
{
    CompleterStore::writeEntry(registerIndex, table, field, values);
}

void CompleterEditor::resetToDefaults(bool onlyIfMissing)
{
    CompletionDefaults::resetToDefaults(onlyIfMissing);
}

CompleterEditor::CompleterEditor(QWidget *parent) : QDialog(parent)
{
    // buildForm must run first. It creates every widget and gives OK and Cancel the object names
    // that connectSlotsByName matches to on_pushButtonOk_clicked and on_pushButtonCancel_clicked.
    buildForm();
    tvFields->setSelectionMode(QAbstractItemView::SingleSelection);
    tvFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The item buttons stay disabled until a list is selected; sl_updateButtons sets them from
    // then on.
    tb_addItem->setEnabled(false);
    tb_deleteItem->setEnabled(false);
    tb_deleteAllItems->setEnabled(false);

    connect(tb_addItem, &QToolButton::clicked, this, &CompleterEditor::sl_addItem);
    connect(tb_deleteItem, &QToolButton::clicked, this, &CompleterEditor::sl_deleteItem);
    connect(tb_deleteAllItems, &QToolButton::clicked, this, &CompleterEditor::sl_deleteAllItems);
    connect(tb_resetDefaults, &QToolButton::clicked, this, &CompleterEditor::sl_resetToDefaults);
    // Both switch buttons share one slot, which tells them apart by sender().
    connect(tb_allCompletersOn, &QToolButton::clicked, this, &CompleterEditor::sl_toggleAll);
    connect(tb_allCompletersOff, &QToolButton::clicked, this, &CompleterEditor::sl_toggleAll);
    QMetaObject::connectSlotsByName(this);
    // The dialog watches the list view's keys so texts can be moved with the keyboard.
    lvValues->installEventFilter(this);

    QSettings settings;
    settings.beginGroup(geometryGroup);
    // Saved geometry is used only when its Version equals geometryVersion. A missing entry reads
    // -1, so a first start keeps buildForm's 758 by 397 size.
    if (settings.value(QStringLiteral("Version"), -1).toInt() == geometryVersion) {
        restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
        tvFields->verticalHeader()->restoreState(
            settings.value(QStringLiteral("HeaderFieldsV")).toByteArray());
    }
    settings.endGroup();

    initCompleters();
    tvFields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tvFields->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The delegate is a child of the list view and is deleted with it.
    lvValues->setItemDelegate(new CompleterDelegate(lvValues));
}

CompleterEditor::~CompleterEditor()
{
    // Runs on every close, OK or Cancel, so the size is kept either way. Storing geometryVersion
    // lets a later layout ignore older saves by raising that number.
    QSettings settings;
    settings.beginGroup(geometryGroup);
    settings.setValue(QStringLiteral("Version"), geometryVersion);
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("HeaderFieldsV"), tvFields->verticalHeader()->saveState());
}

void CompleterEditor::buildForm()
{
    setWindowTitle(tr("Autovervollständigen bearbeiten"));
    resize(758, 397);
    auto tool = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    // Row 0 holds the switch buttons, a spacer and the item buttons. Row 1 has the list table over
    // columns 0 to 3 beside the texts over columns 4 to 7, and row 2 has OK and Cancel pushed
    // right by a stretch.
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(tr("Textvorschläge aktivieren:"), this);
    tb_allCompletersOn = tool("tb_allCompletersOn", tr("Alle"), tr("Schaltet alle Completer ein"));
    tb_allCompletersOff = tool("tb_allCompletersOff", tr("Keine"), tr("Schaltet alle Completer aus"));
    tb_addItem =
        tool("tb_addItem", tr("Eintrag hinzufügen"), tr("Fügt dem aktuellen Completer einen Eintrag hinzu"));
    tb_deleteItem = tool("tb_deleteItem", tr("Eintrag löschen"),
                         tr("Entfernt den selektierten Eintrag aus dem Completer"));
    tb_deleteAllItems =
        tool("tb_deleteAllItems", tr("Alles löschen"), tr("Löscht alle Einträge des aktuellen Completers"));
    tb_resetDefaults =
        tool("tb_resetDefaults", tr("Zurücksetzen"), tr("Setzt alles auf den Auslieferzustand zurück"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(tb_allCompletersOn, 0, 1);
    grid->addWidget(tb_allCompletersOff, 0, 2);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    grid->addWidget(tb_addItem, 0, 4);
    grid->addWidget(tb_deleteItem, 0, 5);
    grid->addWidget(tb_deleteAllItems, 0, 6);
    grid->addWidget(tb_resetDefaults, 0, 7);

    tvFields = new QTableView(this);
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setSortingEnabled(false);
    tvFields->setAccessibleName(tr("Felder"));
    lvValues = new QListView(this);
    lvValues->setObjectName(QStringLiteral("lvValues"));
    lvValues->setAccessibleName(tr("Einträge"));
    // Any key starts editing a selected text; since the delegate selects all, typing replaces it.
    lvValues->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Texts are reordered by dragging, and only inside this list.
    lvValues->setDragDropMode(QAbstractItemView::InternalMove);
    lvValues->setDefaultDropAction(Qt::MoveAction);
    lvValues->setAlternatingRowColors(true);
    lvValues->setResizeMode(QListView::Adjust);
    grid->addWidget(tvFields, 1, 0, 1, 4);
    grid->addWidget(lvValues, 1, 4, 1, 4);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    pushButtonOk = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                                   tr("OK"), this);
    pushButtonOk->setObjectName(QStringLiteral("pushButtonOk"));
    pushButtonCancel = new QPushButton(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    bottom->addWidget(pushButtonOk);
    bottom->addWidget(pushButtonCancel);
    grid->addLayout(bottom, 2, 0, 1, 8);
}

void CompleterEditor::initCompleters()
{
    // The hook runs before the lists are read, so whatever it writes to the settings is already in
    // the rows built below.
    if (initCompleters4SyncHook)
        initCompleters4SyncHook();
    // The list view drops its model first: the value models are children of model and are deleted
    // with it, as is proxy, whose parent is model.
    lvValues->setModel(nullptr);
    delete model;
    model = nullptr;
    proxy = nullptr;
    // Infos of an earlier model go with it: the values models were children of that model.
    for (CompleterInfo *old : findChildren<CompleterInfo *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;

    QList<CompleterInfo *> infos;
    QSettings settings;
    settings.beginGroup(CompleterStore::languageGroup());
    // Layout read: <language group>/<table>/<field> with regIdx (default 0), enabled (default
    // true) and a values array. Each field group gives one row, so a table group without field
    // groups gives none.
    for (const QString &table : settings.childGroups()) {
        settings.beginGroup(table);
        for (const QString &field : settings.childGroups()) {
            settings.beginGroup(field);
            infos << new CompleterInfo(settings.value(QStringLiteral("regIdx"), 0).toInt(), table, field,
                                       settings.value(QStringLiteral("enabled"), true).toBool(),
                                       readValues(settings), this);
            settings.endGroup();
        }
        settings.endGroup();
    }

    model = new CompleterModel(infos, this);
    // The proxy is a child of model, so deleting model removes it too, which is why proxy is reset
    // above.
    proxy = new QSortFilterProxyModel(model);
    proxy->setSourceModel(model);
    proxy->setSortRole(CompleterModel::RegisterIndexRole);
    tvFields->setModel(proxy);
    tvFields->resizeColumnToContents(1);
    // Sorting by RegisterIndexRole ascending puts lists of register 0 before those of register 1,
    // whatever order the settings groups came in.
    proxy->sort(0, Qt::AscendingOrder);
    // setModel gave the table a new selection model, so the row signal is connected to it here on
    // each rebuild.
    connect(tvFields->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CompleterEditor::sl_activateFieldsForTable);
    sl_updateButtons();
}

void CompleterEditor::sl_activateFieldsForTable(const QModelIndex &index)
{
    // The view's index belongs to the proxy and must be mapped to the model's row.
    CompleterInfo *i = model->info(proxy->mapToSource(index).row());
    if (!i)
        return;
    // Built once per list and kept, so edits survive switching to another list and back; it starts
    // from the values read at init.
    if (!i->valuesModel)
        i->valuesModel = new CompleterStringListModel(i->values, model);
    lvValues->setModel(i->valuesModel);
    // Showing the same model again keeps its selection model, and UniqueConnection keeps that from
    // being connected twice.
    connect(lvValues->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CompleterEditor::sl_updateButtons, Qt::UniqueConnection);
    sl_updateButtons();
}

CompleterStringListModel *CompleterEditor::currentValues() const
{
    // Gives nullptr while no list is selected, which disables the item buttons and makes their
    // slots return early.
    return qobject_cast<CompleterStringListModel *>(lvValues->model());
}

bool CompleterEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Texts are reordered by dragging; Ctrl+Shift+Up/Down moves the current one without a mouse.
    // While a text is edited its keys go to the editor.
    if (watched == lvValues && event->type() == QEvent::KeyPress) {
        // A non-zero step is the row offset: negative moves the text up, positive down.
        const int step = KeyChords::rowMoveStep(static_cast<QKeyEvent *>(event));
        if (step != 0) {
            QAbstractItemModel *values = lvValues->model();
            const int row = lvValues->currentIndex().row();
            const int to = row + step;
            // moveRow's destination counts rows before the source is removed, so moving down needs
            // one more. Row 2 down gives to 3 and destination 4; row 2 up gives destination 1. A
            // move past either end does nothing, but the key is still consumed.
            if (values && row >= 0 && to >= 0 && to < values->rowCount() &&
                values->moveRow(QModelIndex(), row, QModelIndex(), step < 0 ? to : to + 1))
                lvValues->setCurrentIndex(values->index(to, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CompleterEditor::sl_updateButtons()
{
    // Adding needs only a shown list; deleting one text or all of them needs a current text as
    // well.
    const bool hasModel = currentValues() != nullptr;
    const bool hasCurrent = hasModel && lvValues->currentIndex().isValid();
    tb_addItem->setEnabled(hasModel);
    tb_deleteItem->setEnabled(hasCurrent);
    tb_deleteAllItems->setEnabled(hasCurrent);
}

void CompleterEditor::sl_addItem()
{
    CompleterStringListModel *m = currentValues();
    if (!m)
        return;
    const QModelIndex current = lvValues->currentIndex();
    // The new text goes just below the current one, or at the end when there is none: with row 1
    // current it becomes row 2.
    const int row = current.isValid() ? current.row() + 1 : m->rowCount();
    m->insertRows(row, 1);
    const QModelIndex index = m->index(row);
    m->setData(index, tr("<Neuer Eintrag>"));
    lvValues->setCurrentIndex(index);
    // Opens the delegate's editor on the new row right away.
    lvValues->edit(index);
    m->setModified();
}

void CompleterEditor::sl_deleteItem()
{
    CompleterStringListModel *m = currentValues();
    if (!m || !lvValues->currentIndex().isValid())
        return;
    // Removing may leave no current text, so the buttons are updated afterwards.
    m->removeRows(lvValues->currentIndex().row(), 1);
    m->setModified();
    sl_updateButtons();
}

void CompleterEditor::sl_deleteAllItems()
{
    CompleterStringListModel *m = currentValues();
    if (!m)
        return;
    // Marked modified even when the list was already empty, so OK stores it as an empty array.
    m->removeRows(0, m->rowCount());
    m->setModified();
    sl_updateButtons();
}

void CompleterEditor::sl_toggleAll()
{
    // Any sender other than the "Alle" button switches everything off.
    model->toggleAllCompleters(sender() == tb_allCompletersOn);
}

void CompleterEditor::sl_resetToDefaults()
{
    const auto answer =
        Prompter::question(this, tr("Alle Completer zurücksetzen"),
                           tr("Alle Completer werden auf den Auslieferungszustand zurückgesetzt.\n"
                              "Alle eingegebenen Textvorschläge werden dabei gelöscht!"),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    // Cancel is the default answer; anything but OK leaves the lists untouched.
    if (answer != QMessageBox::Ok)
        return;
    // The reset writes the stored lists at once, before OK, and initCompleters rebuilds every row
    // from them. Unsaved edits are therefore gone, and Cancel afterwards does not bring back the
    // old lists.
    resetToDefaults(false);
    initCompleters();
    sl_updateButtons();
}

void CompleterEditor::on_pushButtonOk_clicked()
{
    // Commit a text still being edited.
    if (QWidget *editor = lvValues->indexWidget(lvValues->currentIndex()))
        lvValues->itemDelegate()->setModelData(editor, lvValues->model(), lvValues->currentIndex());
    // Saving runs over the model's own row order. A list with neither its switch nor its texts
    // changed is skipped and keeps its updateTime.
    QSettings settings;
    settings.beginGroup(CompleterStore::languageGroup());
    for (int row = 0; row < model->count(); ++row) {
        CompleterInfo *i = model->info(row);
        const bool valuesChanged = i->valuesModel && i->valuesModel->isModified();
        if (!i->modified && !valuesChanged)
            continue;
        // Each changed list gets a fresh updateTime; enabled is written only when the switch was
        // touched.
        settings.beginGroup(i->tableTitle + QLatin1Char('/') + i->fieldTitle);
        settings.setValue(QStringLiteral("updateTime"), QDateTime::currentDateTime().toString(Qt::TextDate));
        if (i->modified) {
            settings.setValue(QStringLiteral("enabled"), i->enabled);
            completer_modified = true;
        }
        if (valuesChanged) {
            i->values = i->valuesModel->stringList();
            // The old array is removed before writing, so a list cut from five texts to three
            // leaves no entries 4 and 5 behind.
            settings.remove(QStringLiteral("values"));
            settings.beginWriteArray(QStringLiteral("values"), i->values.size());
            for (int v = 0; v < i->values.size(); ++v) {
                settings.setArrayIndex(v);
                settings.setValue(QStringLiteral("centry"), i->values.at(v));
            }
            settings.endArray();
            completer_modified = true;
        }
        settings.endGroup();
    }
    settings.endGroup();
    // The dialog stays open on a failed write: nothing entered is lost, and OK tries again.
    if (!SettingsFile::syncedWhole(settings)) {
        Prompter::critical(this, tr("Fehler"),
                           tr("Die Einstellungen konnten nicht gespeichert werden:\n%1")
                               .arg(QDir::toNativeSeparators(settings.fileName())));
        return;
    }
    // Runs only after the file was synced, as it does before the lists are read in initCompleters.
    if (initCompleters4SyncHook)
        initCompleters4SyncHook();
    accept();
}

void CompleterEditor::on_pushButtonCancel_clicked()
{
    reject();
}

// Cancel, Escape and closing the window ask alike before the edits are dropped.
void CompleterEditor::reject()
{
    if (allowClose())
        QDialog::reject();
}

bool CompleterEditor::allowClose()
{
    // Asked every time, whether or not anything changed; only OK closes, and any other answer
    // keeps the dialog open.
    return Prompter::question(nullptr, tr("Änderungen verwerfen"),
                              tr("Sollen die Änderungen verworfen werden?"),
                              QMessageBox::Ok | QMessageBox::Abort, QMessageBox::NoButton) == QMessageBox::Ok;
}
