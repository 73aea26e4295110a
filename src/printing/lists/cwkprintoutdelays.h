#pragma once

#include "printing/lists/cwklistprintout.h"

// Delays (entry_progress type 1) across the chosen reports.
class CWkPrintoutDelays : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutDelays(QObject *parent, int currentReportId);
};
