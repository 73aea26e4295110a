#pragma once

#include "printing/lists/cwklistprintout.h"

// The task, measure, plans-and-documents and material lists. Each is a description of its
// source and cells on the family frame; the classes exist for their names and the
// contexts their texts are translated in.

// Directives (entry_task type 1).
class CWkPrintoutDirectives : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutDirectives(QObject *parent, int currentReportId);
};

// Additional services (entry_task type 2).
class CWkPrintoutAuxiliaryServices : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutAuxiliaryServices(QObject *parent, int currentReportId);
};

// Important construction measures with location, kks and time span.
class CWkPrintoutMeasures : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutMeasures(QObject *parent, int currentReportId);
    // "08:00 - 10:30 Uhr"; either end alone; "" without a time.
    static QString timeText(const QString &from, const QString &to);
    // Description, location and kks, each on a line of its own when not empty.
    static QString measureText(const QString &description, const QString &location, const QString &kks);
};

// Plans and documents handed over on site; rows with all texts empty are listed too.
class CWkPrintoutDeliveries : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutDeliveries(QObject *parent, int currentReportId);
    // "N B" and, on a second line, the attached document's display name.
    static QString numberText(const QString &number, const QString &index, const QString &document);
    // The handover to the company, then the comment; the comment alone without company.
    static QString handoverText(bool companyRow, const QString &company, const QString &comment);
};

// Construction materials as one sentence per row.
class CWkPrintoutMaterials : public CWkListPrintout
{
    Q_OBJECT
public:
    CWkPrintoutMaterials(QObject *parent, int currentReportId);

    struct Material {
        QString material, quantity, unit, process, temperature, conditions, workflow, note, document;
        double quantityValue = 0;
    };
    // company is "" for rows without company.
    static QString materialText(const Material &m, const QString &company);
};
