#include "printing/report/cwkprintoutreport.h"

#include "platform/prompter.h"
#include "printing/cwktexts.h"

#include <QPainter>
#include <algorithm>

CWkPrintoutReport::CWkPrintoutReport(QObject *parent, const QList<int> &ids)
    : CWkPrintout(parent, QString()), reportIds(ids)
{
    std::sort(reportIds.begin(), reportIds.end());
    printRightBottomText = true;
    headlineFont = contentsFont;
    headlineFont.setWeight(QFont::Bold);
    smallFont = contentsFont;
    smallFont.setPointSize(qMax(1, contentsFont.pointSize() - 2));
}

bool CWkPrintoutReport::init(Output o, const QString &path, bool ask)
{
    setOutput(o);
    if (!init_printer())
        return false;
    if (o == OutputPdf)
        return setOutput4PDF(path, ask, 3);
    return set_output(path, ask);
}

void CWkPrintoutReport::measure_metrics(QPainter &painter)
{
    painter.save();
    painter.setFont(contentsFont);
    const QRect r = text_area_sl(painter, TestText);
    painter.restore();
    gapWidth = r.width();
    halfGapWidth = gapWidth >> 1;
    lineHeight = r.height();
    halfLineHeight = lineHeight >> 1;
    headlineWidth = int(textWidth * 0.2);
}

bool CWkPrintoutReport::print(Output o, const QString &path, bool ask)
{
    if (reportIds.isEmpty())
        return false;
    if (!init(o, path, ask)) {
        discard_printer();
        return false;
    }
    QPainter painter;
    if (!painter.begin(paintDevice())) {
        abandon_print(painter);
        Prompter::critical(nullptr, tr("Dateifehler"), tr("Datei konnte nicht geschrieben werden"));
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    before_print(painter);
    measure_metrics(painter);
    for (int i = 0; i < reportIds.size(); ++i) {
        currentReportId = reportIds.at(i);
        drawing = false;
        print_document(painter);
        pageCount = currentPage;
        drawing = true;
        print_document(painter);
        if (i + 1 < reportIds.size())
            new_page(painter);
    }
    painter.end();
    after_print();
    return true;
}

void CWkPrintoutReport::print_document(QPainter &painter)
{
    const CWkTexts *texts = CWkTexts::self();
    const int id = currentReportId;
    const auto headline = [texts](int text) { return CCell{CText(texts->text(text))}; };
    const auto drawn = [this](bool result) {
        if (result)
            groupPrinted = true;
    };
    const auto separator = [this, &painter]() {
        if (groupPrinted && drawing)
            draw_separator(painter);
        groupPrinted = false;
    };
    const auto oneColumn = [&](int text, void (CWkPrintoutReport::*get)(int, CColumn &) const) {
        CColumn column;
        (this->*get)(id, column);
        drawn(draw_table(painter, headline(text), column));
    };
    const auto twoColumns = [&](int text, Alignment alignment,
                                void (CWkPrintoutReport::*get)(int, CColumn &, CColumn &) const) {
        CColumn c1, c2;
        (this->*get)(id, c1, c2);
        drawn(draw_table(painter, headline(text), c1, c2, alignment));
    };
    const auto tasks = [&](int text, int type) {
        CColumn c1, c2;
        get_tasks(id, type, c1, c2);
        drawn(draw_table(painter, headline(text), c1, c2, AlignEqual));
    };

    first_page(painter);
    groupPrinted = false;

    oneColumn(0, &CWkPrintoutReport::get_weather);
    separator();
    twoColumns(6, AlignEqual, &CWkPrintoutReport::get_attendee);
    separator();
    oneColumn(9, &CWkPrintoutReport::get_progress);
    twoColumns(13, AlignEqual, &CWkPrintoutReport::get_acceptance);
    oneColumn(24, &CWkPrintoutReport::get_incidents);
    separator();
    tasks(18, 1);
    oneColumn(23, &CWkPrintoutReport::get_interventions);
    separator();
    oneColumn(16, &CWkPrintoutReport::get_anonymous_defects);
    twoColumns(48, AlignFitLeft, &CWkPrintoutReport::get_concerns);
    separator();
    tasks(19, 2);
    oneColumn(22, &CWkPrintoutReport::get_tests);
    if (get_printStatus4Notice(id))
        oneColumn(46, &CWkPrintoutReport::get_notice);
    separator();
    oneColumn(30, &CWkPrintoutReport::get_sample);
    separator();

    if (drawing)
        after_print_page(painter);
}
