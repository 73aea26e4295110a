// The mail dialog's lists, texts, saving and reverting.
#include "mail/kqrmaildialog.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/prompter.h"
#include "platform/storedtext.h"

#include <QIcon>
#include <QItemSelectionModel>

namespace
{
// The four fields that identify an entry: importCompanies copies them and counts an entry as
// already present only when all four match as strings, and the entry view gives each of them a
// quarter of its width.
const QStringList comparedFields{QStringLiteral("type"), QStringLiteral("lastname"),
                                 QStringLiteral("company"), QStringLiteral("email")};

// Reads a field by row and field name in the edit role, the form every comparison and id lookup in
// this file uses.
QVariant edit(KQRSqlTableModel *model, int row, const QString &field)
{
    return model->data(row, field, Qt::EditRole);
}
} // namespace

KQRMailDialog::KQRMailDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    ui.setupUi(this);
    setObjectName(QStringLiteral("KQRMailDialogClass"));
    StoredText::holdAnyLength(ui.lineEditMailSubject);
    ui.pushButtonCancel->setIcon(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")));
    // Stays disabled until slotDocumentOpened finds a document with an address-list model;
    // slotDocumentClosed disables it again.
    setEnabled(false);
    ui.tableViewAddresslist->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Deleting a list takes its entries along; the dialog does that itself.
    ui.tableViewAddresslist->setFlagAutodelete(false);
    ui.tableViewAddresslistItem->setFlagAutodelete(true);
    // Saving runs before the dialog closes (Close and Send), so a refused write keeps it open.
    connect(this, &QDialog::rejected, this, &KQRMailDialog::actionRevert);
}

KQRMailDialog::~KQRMailDialog() = default;

// fillPlaceholders finds the placeholders through the same tr strings, so both translations must
// agree or the placeholders stay in the sent mail.
QString KQRMailDialog::defaultSubject()
{
    return tr("$Projektname, Bautagesbericht $Nummer vom $Datum");
}

QString KQRMailDialog::defaultBody()
{
    return tr("Sehr geehrte Damen und Herren,\n\nmit anliegender PDF-Datei erhalten Sie den Bautagesbericht "
              "$Nummer vom $Datum zur Kenntnisnahme und ggf. Erledigung der dort festgehaltenen "
              "Aufgaben.\n\nMit freundlichen Grüßen\n\nDie Bauleitung");
}

// The document is stored even when it has no address-list model; the dialog then stays disabled
// and shows nothing.
void KQRMailDialog::slotDocumentOpened(KQRDocument *doc)
{
    document = doc;
    if (!document || !document->modelAddresslist())
        return;
    ui.tableViewAddresslist->setModel(document->modelAddresslist());
    ui.tableViewAddresslist->setColumnHidden(QStringLiteral("id"), true);
    ui.tableViewAddresslist->setColumnWidth(QStringLiteral("name"), KQRTableView::COLUMNWIDTH_PERCENT, 100);
    ui.tableViewAddresslist->resizeColumns();
    // No list is chosen yet, so the entry table and the import button stay off until a list row is
    // clicked.
    ui.tableViewAddresslistItem->setModel(nullptr);
    ui.tableViewAddresslistItem->setEnabled(false);
    ui.pushButtonImportCompanies->setEnabled(false);
    // Discards unsaved edits of the lists and entries and loads the saved subject and body, or the
    // defaults when none are saved.
    actionRevert();
    setEnabled(true);
}

void KQRMailDialog::slotDocumentClosed(KQRDocument *)
{
    document = nullptr;
    current_addresslist_id = -1;
    setEnabled(false);
    ui.tableViewAddresslist->setModel(nullptr);
    ui.tableViewAddresslistItem->setModel(nullptr);
    ui.lineEditMailSubject->clear();
    ui.textEditMailContent->setPlainText(QString());
}

// Returns to the no-list state; -1 is the id that every entry handler checks before touching
// entries.
void KQRMailDialog::clearCurrentList()
{
    current_addresslist_id = -1;
    ui.tableViewAddresslistItem->setModel(nullptr);
    ui.tableViewAddresslistItem->setEnabled(false);
    ui.pushButtonImportCompanies->setEnabled(false);
}

// The list id comes from the clicked row's hidden id column, and the document returns the entry
// model for that id; the id and addresslist_id columns are hidden, the two checkbox columns get 30
// pixels each and the compared fields 25 percent each.
void KQRMailDialog::on_tableViewAddresslist_clicked(const QModelIndex &index)
{
    if (!document || !index.isValid())
        return;
    current_addresslist_id = edit(document->modelAddresslist(), index.row(), QStringLiteral("id")).toInt();
    KQRAdressTableView *items = ui.tableViewAddresslistItem;
    items->setModel(document->modelAddresslistItem(current_addresslist_id));
    items->setColumnHidden(QStringLiteral("id"), true);
    items->setColumnHidden(QStringLiteral("addresslist_id"), true);
    items->setColumnWidth(QStringLiteral("active"), KQRTableView::COLUMNWIDTH_PIXEL, 30);
    items->setColumnWidth(QStringLiteral("bcc"), KQRTableView::COLUMNWIDTH_PIXEL, 30);
    for (const QString &field : comparedFields)
        items->setColumnWidth(field, KQRTableView::COLUMNWIDTH_PERCENT, 25);
    items->resizeColumns();
    // Sorting stays off, so rows keep the model's order, which is also the order recipients()
    // walks.
    items->setSortingEnabled(false);
    items->setEnabled(true);
    ui.pushButtonImportCompanies->setEnabled(true);
}

void KQRMailDialog::on_tableViewAddresslist_signalButtonAddClicked()
{
    if (!document)
        return;
    // A negative row means the list could not be added, and nothing else happens.
    const int row = document->appendAddresslist();
    if (row < 0)
        return;
    KQRSqlTableModel *lists = document->modelAddresslist();
    const QModelIndex name = lists->index(row, lists->fieldIndex(QStringLiteral("name")));
    if (QItemSelectionModel *selection = ui.tableViewAddresslist->selectionModel())
        selection->select(name, QItemSelectionModel::ClearAndSelect);
    ui.tableViewAddresslist->setCurrentIndex(name);
    // Treated as a click, so the new list's entries are shown before the prefill question is
    // asked.
    on_tableViewAddresslist_clicked(name);
    // Only an explicit No skips the import; any other answer prefills the list.
    if (Prompter::question(this, tr("Adressliste hinzugefügt"),
                           tr("Soll die neue Adressliste mit Firmeneinträgen vorausgefüllt werden?"),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::No)
        on_pushButtonImportCompanies_clicked();
}

// Removes the first selected list after confirmation, taking its entries out first, because the
// list view does not delete them itself.
void KQRMailDialog::on_tableViewAddresslist_signalButtonDeleteClicked()
{
    QItemSelectionModel *selection = ui.tableViewAddresslist->selectionModel();
    if (!document || !selection || selection->selectedIndexes().isEmpty())
        return;
    if (Prompter::question(this, tr("Eintrag entfernen"),
                           tr("Soll der gewählte Eintrag tatsächlich entfernt werden?"),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    KQRSqlTableModel *lists = document->modelAddresslist();
    const int row = selection->selectedIndexes().first().row();
    const int id = edit(lists, row, QStringLiteral("id")).toInt();
    KQRSqlTableModel *items = document->modelAddresslistItem(id);
    // Loads every row first, so removeRows covers the whole entry list and not only the rows
    // fetched so far.
    items->fetch_all();
    items->removeRows(0, items->rowCount());
    lists->removeRows(row, 1);
    // The removed list may be the one whose entries were shown.
    clearCurrentList();
}

void KQRMailDialog::on_tableViewAddresslistItem_signalButtonAddClicked()
{
    if (document && current_addresslist_id >= 0)
        document->appendAddresslistItem(current_addresslist_id);
}

// Companies of both company models are added to the current list, the first model first.
void KQRMailDialog::on_pushButtonImportCompanies_clicked()
{
    if (!document || current_addresslist_id < 0)
        return;
    KQRSqlTableModel *items = document->modelAddresslistItem(current_addresslist_id);
    importCompanies(document->modelCompany1(), items);
    importCompanies(document->modelCompany2(), items);
}

// Adds one active entry for each company row that the list does not already hold; rows with a
// negative category are skipped. For example, two company rows with the same type, lastname,
// company and email add just one entry, because the second row finds the copy of the first.
void KQRMailDialog::importCompanies(KQRSqlTableModel *companies, KQRSqlTableModel *items)
{
    if (!companies)
        return;
    companies->fetch_all();
    const int rows = companies->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Negative categories are the copies kept for locked reports.
        if (edit(companies, row, QStringLiteral("category")).toInt() < 0)
            continue;
        QStringList values;
        for (const QString &field : comparedFields)
            values << edit(companies, row, field).toString();
        // Fetched inside the loop, so the duplicate check also sees entries added for earlier
        // company rows.
        items->fetch_all();
        bool present = false;
        // For each entry, present starts as true and turns false at the first field that differs;
        // the outer loop stops at the first entry where all four fields match.
        for (int item = 0; item < items->rowCount() && !present; ++item) {
            present = true;
            for (int i = 0; i < comparedFields.size() && present; ++i)
                present = edit(items, item, comparedFields.at(i)).toString() == values.at(i);
        }
        if (present)
            continue;
        const int added = document->appendAddresslistItem(current_addresslist_id);
        // A failed append stops the whole import; entries added before it stay in place.
        if (added < 0)
            return;
        for (int i = 0; i < comparedFields.size(); ++i)
            items->setData(added, comparedFields.at(i), values.at(i));
        items->setData(added, QStringLiteral("active"), true);
    }
}

// Writes the entries, then the lists, then the texts, and stops with false at the first refused
// write. Without a document or its models it returns true and writes nothing. doc_modified is set
// only when something was dirty or a text differs from the stored one.
bool KQRMailDialog::actionSubmit()
{
    if (!document || !document->modelAddresslist() || !document->modelKqr())
        return true;
    KQRSqlTableModel *lists = document->modelAddresslist();
    bool changed = lists->isDirty();
    // Entries first, those of deleted lists included, then the lists.
    lists->fetch_all();
    for (int row = 0; row < lists->rowCount(); ++row) {
        KQRSqlTableModel *items =
            document->modelAddresslistItem(edit(lists, row, QStringLiteral("id")).toInt());
        changed = changed || items->isDirty();
        if (!items->submitAllReported())
            return false;
    }
    if (!lists->submitAllReported())
        return false;

    KQRSqlTableModel *kqr = document->modelKqr();
    const QString subject = ui.lineEditMailSubject->text();
    const QString body = keptBody.text(ui.textEditMailContent);
    // The texts live in the kqr row with id 1 and are written only when one of them differs, so an
    // unchanged dialog does not mark the document as modified.
    if (kqr->dataById(1, QStringLiteral("email_subject"), Qt::EditRole).toString() != subject ||
        kqr->dataById(1, QStringLiteral("email_body"), Qt::EditRole).toString() != body) {
        kqr->setDataById(1, QStringLiteral("email_subject"), subject);
        kqr->setDataById(1, QStringLiteral("email_body"), body);
        changed = true;
    }
    if (!kqr->submitAllReported())
        return false;
    if (changed)
        doc_modified = true;
    // After saving, no list is current and the entry table is emptied.
    clearCurrentList();
    return true;
}

// Entries are reverted while the list model still holds the rows added since the last save, so the
// entry models of new lists are reached by id before revertAll removes those rows.
void KQRMailDialog::actionRevert()
{
    clearCurrentList();
    if (!document || !document->modelAddresslist() || !document->modelKqr())
        return;
    KQRSqlTableModel *lists = document->modelAddresslist();
    lists->fetch_all();
    for (int row = 0; row < lists->rowCount(); ++row)
        document->modelAddresslistItem(edit(lists, row, QStringLiteral("id")).toInt())->revertAll();
    lists->revertAll();

    KQRSqlTableModel *kqr = document->modelKqr();
    const QString subject = kqr->dataById(1, QStringLiteral("email_subject"), Qt::EditRole).toString();
    const QString body = kqr->dataById(1, QStringLiteral("email_body"), Qt::EditRole).toString();
    // Both texts empty means none has been saved yet, so the defaults are shown instead.
    if (subject.isEmpty() && body.isEmpty()) {
        revertMailContent();
        return;
    }
    ui.lineEditMailSubject->setText(subject);
    keptBody.fill(ui.textEditMailContent, body);
}

// Shows the default texts without saving them; they reach the document only when actionSubmit
// runs.
void KQRMailDialog::revertMailContent()
{
    keptBody.forget();
    ui.lineEditMailSubject->setText(defaultSubject());
    ui.textEditMailContent->setPlainText(defaultBody());
}

void KQRMailDialog::on_pushButtonRevertMailContent_clicked()
{
    if (Prompter::question(this, tr("E-Mail zurücksetzen"),
                           tr("Möchten Sie den Inhalt und den Betreff der E-Mail wirklich zurücksetzen?"),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        revertMailContent();
}

// A refused write keeps the dialog open, because accept is reached only after a successful save.
void KQRMailDialog::on_pushButtonClose_clicked()
{
    if (actionSubmit())
        accept();
}

// The rejected signal runs actionRevert, so cancelling discards every unsaved edit.
void KQRMailDialog::on_pushButtonCancel_clicked()
{
    reject();
}

// Reads the name from the kqr row with id 1; returns an empty string when no document is open.
QString KQRMailDialog::projectName() const
{
    if (!document || !document->modelKqr())
        return QString();
    return document->modelKqr()->dataById(1, QStringLiteral("name"), Qt::EditRole).toString();
}
