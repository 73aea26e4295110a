/*
 * A table view for the company lists that refuses to open an editor on the type column of the
 * fixed persons (ids 1 to 3), marks the document modified when an editor does open, and drops the
 * DisableEditors event so the report editor's locking of table editors leaves it editable.
 */
#include "projectdata/kqrcompanytableview.h"

#include "document/documenthost.h"
#include "document/kqrsqltablemodel.h"
#include "printing/wkeventscontroller.h"

#include <QEvent>

KQRCompanyTableView::KQRCompanyTableView(QWidget *parent) : KQRTableView(parent)
{
}

bool KQRCompanyTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid()) {
        if (KQRSqlTableModel *m = kqrModel()) {
            // The row's id comes from its "id" column, so the check holds whatever column is being
            // edited or however the rows are sorted.
            const int id = m->data(index.row(), QStringLiteral("id"), Qt::EditRole).toInt();
            if (isFixedPerson(id) && m->fieldName(index.column()) == QLatin1String("type"))
                return false;
        }
    }
    const bool opened = KQRTableView::edit(index, trigger, event);
    // Only an editor that really opened is a change in the making.
    if (opened)
        doc_modified = true;
    return opened;
}

void KQRCompanyTableView::customEvent(QEvent *event)
{
    if (int(event->type()) == WkEventsController::DisableEditors)
        return;
    KQRTableView::customEvent(event);
}
