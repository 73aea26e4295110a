#pragma once

#include "editor/tableview/kqrtableview.h"

// The tables of the mail dialog. They stay editable whatever report the editor shows, so
// the request to lock editing that comes with a locked report is ignored here.
class KQRAdressTableView : public KQRTableView
{
    Q_OBJECT

public:
    explicit KQRAdressTableView(QWidget *parent = nullptr);

protected:
    void customEvent(QEvent *event) override;
};
