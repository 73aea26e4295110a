#pragma once

#include "printing/report/cwkprintoutreport.h"

// The flags a cell's text is measured with: aligned at the top. Centred in a rectangle of no
// height, the box's edges round outwards to a pixel more than the line, and a column of
// centred lines drifts below the lines beside it.
inline int measuringFlags(int flags)
{
    return (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
}

// What a flow of one cell or row did, for the widow rules: per cell, its lines in all, on
// the last page and before the last page change, and the line count of every paragraph
// placed, newest first.
struct CWkPrintoutReport::CellFlow {
    int total = 0;
    int lastPage = 0;
    int parasLast = 0;
    int totalAtChange = 0;
    QList<int> paraLines;

    void placed(int lines)
    {
        total += lines;
        lastPage += lines;
        ++parasLast;
        paraLines.prepend(lines);
    }
    void pageChanged()
    {
        totalAtChange = total;
        lastPage = 0;
        parasLast = 0;
    }
};

struct CWkPrintoutReport::RowFlow {
    QList<CellFlow> cells;
};
