/*
 * Sets up the two company lists on the project data widget, each a KQRCompanyTableView bound to a
 * KQRSqlTableModel, and handles adding and deleting their rows. createCompanyTab builds the views,
 * and setupCompanyTable later attaches a model, hides the internal columns and sizes the visible
 * ones. Sizing uses pixel widths saved in QSettings when a complete list is stored, and otherwise
 * the percentage defaults from visibleColumns. storeCompanyColumnWidths writes the widths back.
 * Deleting goes through deleteCompanyRow, which refuses the fixed persons and warns when open
 * reports still use the row.
 */
#include "projectdata/kqrprojectdatawidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "platform/prompter.h"
#include "projectdata/kqrcompanytableview.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QVBoxLayout>

// Settings key for the first list's saved pixel widths; the second list has its own key, so each
// table keeps its own layout.
const QString KQRProjectDataWidget::Company1ColumnsKey =
    QStringLiteral("Geometries/ProjectData/Company1ColumnWidths");
const QString KQRProjectDataWidget::Company2ColumnsKey =
    QStringLiteral("Geometries/ProjectData/Company2ColumnWidths");

namespace
{
// The visible columns and their default share of the width, in percent.
const QList<QPair<const char *, int>> &visibleColumns()
{
    // The percentages add up to 100: ten columns at 9 and "company" at 10. The order here is the
    // order stored widths are read back in.
    static const QList<QPair<const char *, int>> columns = {
        {"type", 9}, {"firstname", 9}, {"lastname", 9}, {"company", 10}, {"street", 9}, {"plz", 9},
        {"city", 9}, {"telephone", 9}, {"telefax", 9},  {"mobile", 9},   {"email", 9}};
    return columns;
}
} // namespace

// Only builds the widgets. The views get no model here; setupCompanyTable attaches one later, once
// a document is open.
QWidget *KQRProjectDataWidget::createCompanyTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_companylist"));
    auto *group1 = new QGroupBox(tr("Am Bau beteiligte Personen"));
    group1->setObjectName(QStringLiteral("groupBox_3"));
    auto *group2 = new QGroupBox(tr("Gewerke/Baufirmen"));
    group2->setObjectName(QStringLiteral("groupBox_2"));
    tableViewCompanies1 = new KQRCompanyTableView(group1);
    tableViewCompanies1->setObjectName(QStringLiteral("tableViewCompanies1"));
    tableViewCompanies1->setAccessibleName(tr("Am Bau beteiligte Personen"));
    tableViewCompanies2 = new KQRCompanyTableView(group2);
    tableViewCompanies2->setObjectName(QStringLiteral("tableViewCompanies2"));
    tableViewCompanies2->setAccessibleName(tr("Gewerke/Baufirmen"));
    (new QVBoxLayout(group1))->addWidget(tableViewCompanies1);
    (new QVBoxLayout(group2))->addWidget(tableViewCompanies2);
    // Both lists get the same behaviour: in-place editing, no sorting, row-wise single selection,
    // and drag and drop inside the view.
    for (KQRCompanyTableView *view : {tableViewCompanies1, tableViewCompanies2}) {
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        view->setSortingEnabled(false);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDropIndicatorShown(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Deleting asks first and protects rows others depend on; the dialog does it.
        view->setFlagAutodelete(false);
    }
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(group1);
    layout->addWidget(group2);
    return tab;
}

// Returns false when nothing usable is stored, so the caller falls back to the percentage
// defaults. Stored entries that don't parse as numbers become 0, and every width is clamped to
// 0..10000 pixels. Entries beyond the visible column count are ignored.
bool KQRProjectDataWidget::applyStoredWidths(KQRCompanyTableView *view, const QString &key)
{
    QSettings settings;
    if (!settings.contains(key))
        return false;
    const QStringList stored = settings.value(key).toStringList();
    // A shorter list (hand-edited or from an old file) keeps the defaults for the whole table.
    if (stored.size() < visibleColumns().size())
        return false;
    // Entry i sets the width of visibleColumns()[i]; with a stored list {"80","120",...} "type"
    // gets 80 px and "firstname" 120 px.
    for (int i = 0; i < visibleColumns().size(); ++i)
        view->setColumnWidth(QLatin1String(visibleColumns().at(i).first), KQRTableView::COLUMNWIDTH_PIXEL,
                             qBound(0, stored.at(i).trimmed().toInt(), 10000));
    view->resizeColumns();
    return true;
}

void KQRProjectDataWidget::setupCompanyTable(KQRCompanyTableView *view, KQRSqlTableModel *model)
{
    view->setModel(model);
    if (!model)
        return;
    for (const char *hidden : {"id", "category", "pos"})
        view->setColumnHidden(QLatin1String(hidden), true);
    view->setFlagAutodelete(false);
    // The lists are master data: always editable, whatever report the editor shows.
    view->disable_editors(true);
    // The key is chosen by comparing the view with the first list, so any other view reads the
    // second list's key.
    if (!applyStoredWidths(view, view == tableViewCompanies1 ? Company1ColumnsKey : Company2ColumnsKey)) {
        for (const auto &column : visibleColumns())
            view->setColumnWidth(QLatin1String(column.first), KQRTableView::COLUMNWIDTH_PERCENT,
                                 column.second);
        view->resizeColumns();
    }
    view->setSortingEnabled(false);
}

// Also saves the widget geometry under geometrySettingsGroup. Each list's widths are written as
// strings of header section sizes.
void KQRProjectDataWidget::storeCompanyColumnWidths()
{
    QSettings settings;
    settings.beginGroup(geometrySettingsGroup);
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.endGroup();
    const QList<QPair<KQRCompanyTableView *, QString>> lists = {{tableViewCompanies1, Company1ColumnsKey},
                                                                {tableViewCompanies2, Company2ColumnsKey}};
    for (const auto &list : lists) {
        QHeaderView *header = list.first->horizontalHeader();
        // A list without a model, or with too few columns, is skipped, so its earlier saved widths
        // stay untouched.
        if (!list.first->model() || header->count() < 3)
            continue;
        QStringList widths;
        // Writing starts at header section 2, in header order, and runs to the last section,
        // hidden sections included.
        for (int section = 2; section < header->count(); ++section)
            widths << QString::number(header->sectionSize(section));
        settings.setValue(list.second, widths);
    }
}

// Does nothing without an open document; otherwise the new row comes from the document, and the
// widget only marks itself modified.
void KQRProjectDataWidget::on_tableViewCompanies1_signalButtonAddClicked()
{
    if (!document)
        return;
    // An empty type, not none: the column takes no NULL, and a person left without a type
    // would otherwise not be stored.
    document->appendCompany1(QStringLiteral(""));
    doc_modified = true;
}

void KQRProjectDataWidget::on_tableViewCompanies2_signalButtonAddClicked()
{
    if (!document)
        return;
    document->appendCompany2();
    doc_modified = true;
}

void KQRProjectDataWidget::on_tableViewCompanies1_signalButtonDeleteClicked()
{
    deleteCompanyRow(tableViewCompanies1, modelCompany1, true);
}

void KQRProjectDataWidget::on_tableViewCompanies2_signalButtonDeleteClicked()
{
    deleteCompanyRow(tableViewCompanies2, modelCompany2, false);
}

// Returns how many rows in report tables point at companyId while their entry is not locked.
// Tables that fail to list or query add 0. With two matching tables holding 2 and 1 such rows, the
// result is 3.
int KQRProjectDataWidget::openReportReferences(int companyId) const
{
    // Every report table that names a company; table names come from the file, so only our
    // own naming pattern is let into the statement.
    int count = 0;
    QSqlQuery tables(*KQRDocument::database());
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return 0;
    // Only names made of "entry_" plus lowercase letters and underscores pass, because the name is
    // pasted into SQL text and cannot be bound as a parameter.
    static const QRegularExpression reportTable(QStringLiteral("^entry_[a-z_]+$"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        if (!reportTable.match(table).hasMatch())
            continue;
        QSqlQuery columns(*KQRDocument::database());
        bool hasCompany = false;
        bool hasEntry = false;
        if (columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            while (columns.next()) {
                hasCompany |= columns.value(1).toString() == QLatin1String("company_id");
                hasEntry |= columns.value(1).toString() == QLatin1String("entry_id");
            }
        }
        if (!hasCompany || !hasEntry)
            continue;
        QSqlQuery query(*KQRDocument::database());
        // Rows of locked reports are not counted; the lock condition comes as SQL text from
        // KQRDocumentSchema and is negated here.
        query.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE company_id = :id AND entry_id IN "
                                     "(SELECT id FROM entry WHERE NOT %2)")
                          .arg(table, KQRDocumentSchema::reportLockedSql()));
        query.bindValue(QStringLiteral(":id"), companyId);
        if (query.exec() && query.next())
            count += query.value(0).toInt();
    }
    return count;
}

// Removes the selected row after a confirmation. markWithoutSelection decides whether a call with
// no selected row still sets doc_modified; the first list passes true, the second false.
void KQRProjectDataWidget::deleteCompanyRow(KQRCompanyTableView *view, KQRSqlTableModel *model,
                                            bool markWithoutSelection)
{
    if (!model)
        return;
    const QModelIndexList selected =
        view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty()) {
        if (markWithoutSelection)
            doc_modified = true;
        return;
    }
    // With single row-wise selection, every selected index is in one row, so the first index gives
    // that row.
    const int row = selected.first().row();
    const int id = model->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    if (KQRCompanyTableView::isFixedPerson(id)) {
        // Every project has these three; the import and the reports rely on their ids.
        Prompter::information(
            this, tr("Eintrag entfernen"),
            tr("Bauherr, Bauleitung und Architekt gehören zu jedem Projekt und können nicht "
               "entfernt werden."));
        return;
    }
    // The reference count only changes the wording of the question; after a Yes the row is removed
    // either way.
    const int references = openReportReferences(id);
    const QString question =
        references > 0 ? tr("Der gewählte Eintrag wird in noch nicht abgeschlossenen Berichten verwendet "
                            "(%1 Einträge). Soll er trotzdem entfernt werden?")
                             .arg(references)
                       : tr("Soll der gewählte Eintrag tatsächlich entfernt werden?");
    if (Prompter::question(this, tr("Eintrag entfernen"), question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    model->removeRows(row, 1);
    doc_modified = true;
}
