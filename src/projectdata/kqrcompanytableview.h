#pragma once

#include "editor/tableview/kqrtableview.h"

// A company list of the project data dialog: the type of the three fixed persons cannot be
// edited, and the report editor's locking of table editors does not reach it.
class KQRCompanyTableView : public KQRTableView
{
    Q_OBJECT

public:
    explicit KQRCompanyTableView(QWidget *parent = nullptr);

    // The persons every document starts with; their role is fixed.
    static bool isFixedPerson(int id) { return id >= 1 && id <= 3; }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void customEvent(QEvent *event) override;
};
