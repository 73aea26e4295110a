/*
 * Passes every custom event to the base table view except the request to disable its editors.
 */
#include "mail/kqradresstableview.h"

#include "printing/wkeventscontroller.h"

#include <QEvent>

KQRAdressTableView::KQRAdressTableView(QWidget *parent) : KQRTableView(parent)
{
}

void KQRAdressTableView::customEvent(QEvent *event)
{
    if (int(event->type()) == WkEventsController::DisableEditors)
        return;
    KQRTableView::customEvent(event);
}
