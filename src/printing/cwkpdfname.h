#pragma once

#include <QCoreApplication>
#include <QString>

// Proposed file names of the PDF outputs. The project name and the report number are
// document text: they are cleaned so that the proposal always names a file in the folder
// the save dialog starts in.
class CWkPdfName
{
    Q_DECLARE_TR_FUNCTIONS(CWkPdfName)
public:
    // The list types 0 to 9 of the list dialog, then the two printouts outside it.
    enum Kind {
        DeficiencyList = 0,
        ObstructionList = 1,
        DelayList = 2,
        DirectiveList = 3,
        AuxiliaryServiceList = 4,
        MaterialList = 5,
        MeasureList = 6,
        DeliveryList = 7,
        TimeRecording = 8,
        Equipment = 9,
        CompanyList = 10,
        Report = 11,
        Reports = 12 // several daily reports in one file
    };

    // "<project> - <suffix>"; the list suffixes start with a blank of their own, so two
    // blanks follow the dash. For Report the suffix is "Bericht <number>.pdf".
    static QString proposed(Kind kind, const QString &projectName, const QString &reportNumber = QString());
    // The part after "<project> - "; "" for an unknown kind.
    static QString suffix(Kind kind, const QString &reportNumber = QString());
    // Document text made fit for a file name: no folder separators, NUL or control
    // characters, and no dots or blanks at its ends (no hidden files, no "..").
    static QString component(const QString &text);
};
