#pragma once

#include "printing/report/cwkprintoutreport.h"

#include <QPainter>

// The report's layout on a real PDF page, driven step by step: the tests place y where a
// rule or table should start and call the layout members directly.
class ReportHarness : public CWkPrintoutReport
{
public:
    explicit ReportHarness(int reportId) : CWkPrintoutReport(nullptr, {reportId})
    {
        currentReportId = reportId;
    }
    ~ReportHarness() override
    {
        if (output == OutputPreview)
            abandon_print(painter);
        else if (painter.isActive())
            finish();
    }

    // A PDF file, or with an empty path the preview page picture, which the test reads back.
    bool begin(const QString &pdf)
    {
        if (!init(pdf.isEmpty() ? OutputPreview : OutputPdf, pdf, false) || !painter.begin(paintDevice()))
            return false;
        painter.setPen(QPen(Qt::black, 2));
        before_print(painter);
        measure_metrics(painter);
        pageCount = 1;
        drawing = true;
        first_page(painter);
        return true;
    }
    void finish()
    {
        if (drawing)
            after_print_page(painter);
        painter.end();
        after_print();
    }
    int firstLine() const { return pageTop; }
    // Puts y so that exactly lines of the contents font fit above the page foot.
    void leaveLines(int lines) { y = bodyBottom - lines * lineHeight + 1; }
    // A paragraph of the given number of lines in a column one pixel wide: one word per line.
    static QString paragraph(int lines)
    {
        QStringList words;
        for (int i = 0; i < lines; ++i)
            words << QStringLiteral("w%1").arg(i);
        return words.join(QLatin1Char(' '));
    }
    static CCell cellOf(const QList<int> &paragraphLines)
    {
        QStringList paras;
        for (int n : paragraphLines)
            paras << paragraph(n);
        return {CText(paras.join(QLatin1Char('\n')))};
    }

    QPainter painter;
};
