#pragma once

#include "printing/lists/cwklistprintout.h"

// Obstructions (entry_progress type 2) across the chosen reports.
class CWkPrintoutObstructions : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutObstructions(QObject *parent, int currentReportId);
};
