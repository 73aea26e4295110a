/*
 * Prints a run of daily reports: each report id is laid out twice by print_document, first with
 * drawing off to count its pages, then for real. The section tables stream one after another, so
 * that a page ends wherever the content does. Printer output makes no printer dialog: print calls
 * itself with PDF output into a temporary file, and a self-deleting PDFReaderTimer opens that file
 * afterwards. print_document fetches each section's columns through const member-function pointers
 * and hands them to the table drawers. The shared groupPrinted flag lets separator draw a rule
 * only after a group that actually printed something.
 */
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

#include "platform/prompter.h"
#include "platform/tempfolder.h"
#include "printing/cwktexts.h"
#include "printing/pdfreadertimer.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <algorithm>

CWkPrintoutReport::CWkPrintoutReport(QObject *parent, const QList<int> &ids)
    : CWkPrintout(parent, QString()), reportIds(ids)
{
    // Reports print in ascending id order; a duplicated id stays in the list and is printed once
    // per occurrence.
    std::sort(reportIds.begin(), reportIds.end());
    printRightBottomText = true;
    headlineFont = contentsFont;
    headlineFont.setWeight(QFont::Bold);
    smallFont = contentsFont;
    // Two points below the contents font, never below 1: 10 gives 8, 2 gives 1.
    smallFont.setPointSize(qMax(1, contentsFont.pointSize() - 2));
}

bool CWkPrintoutReport::init(Output o, const QString &path, bool ask)
{
    return initWithPdfKind(o, path, ask, 3);
}

void CWkPrintoutReport::measure_metrics(QPainter &painter)
{
    // save/restore keeps the measuring font from leaking into the painter's state for the caller.
    painter.save();
    painter.setFont(contentsFont);
    const QRect r = text_area_sl(painter, TestText);
    painter.restore();
    gapWidth = r.width();
    // Halves by shifting, rounding down: a 13-pixel gap gives 6.
    halfGapWidth = gapWidth >> 1;
    lineHeight = r.height();
    halfLineHeight = lineHeight >> 1;
    // The headline column takes a fifth of the text width: 1000 gives 200.
    headlineWidth = int(textWidth * 0.2);
}

bool CWkPrintoutReport::print(Output o, const QString &path, bool ask)
{
    // Reset on every call, so a cancel in an earlier run is not reported again.
    cancelled = false;
    if (reportIds.isEmpty())
        return false;
    if (o == OutputPrinter) {
        // No printer dialog: a PDF of our own, opened in the viewer once it is written. Each
        // run gets its own file in the private temporary folder, so runs never clash.
        const QString pdf = TempFolder::createFile(QStringLiteral("Werkolog-"), QStringLiteral(".pdf"));
        if (pdf.isEmpty()) {
            Prompter::critical(nullptr, tr("Dateifehler"), tr("Datei konnte nicht geschrieben werden"));
            return false;
        }
        // The nested call writes the PDF without asking; on failure the partial file is removed,
        // so nothing is opened.
        if (!print(OutputPdf, pdf, false)) {
            QFile::remove(pdf);
            return false;
        }
        (new PDFReaderTimer(pdf))->start(100);
        return true;
    }
    QPainter painter;
    if (!start_print(o, path, ask, painter))
        return false;
    measure_metrics(painter);
    unreadablePhotos = 0;
    // -1 matches no report, so the info block is read afresh for the first report of this run.
    infoReportId = -1;
    {
        // Gone before the output is shown: a preview's window must find no statement held, and
        // no photo's memory is kept past the run.
        SectionStatements statements;
        // Its destructor runs on every exit from the block, including the cancel return. The swap
        // with an empty vector releases the scratch capacity, which clear alone would keep.
        struct PhotoMemory {
            CWkPrintoutReport *report;
            ~PhotoMemory()
            {
                report->photoBytes.clear();
                std::vector<uchar>().swap(report->pictureScratch);
            }
        } photoMemory{this};
        for (int i = 0; i < reportIds.size(); ++i) {
            // progress is optional; returning false abandons the painter and leaves print with
            // false and cancelled set.
            if (progress && !progress(i, reportIds.size())) {
                cancelled = true;
                abandon_print(painter);
                return false;
            }
            currentReportId = reportIds.at(i);
            drawing = false;
            print_document(painter);
            // The counting pass leaves currentPage at the report's page count, which the drawing
            // pass then has available as pageCount.
            pageCount = currentPage;
            drawing = true;
            print_document(painter);
            // Each report starts on a fresh page; no empty page follows the last one.
            if (i + 1 < reportIds.size())
                new_page(painter);
        }
    }
    // A final call with done equal to total; its result is ignored, as the output is already
    // complete.
    if (progress)
        progress(reportIds.size(), reportIds.size());
    painter.end();
    if (!after_print())
        return false;
    // The warning comes only after the output has been finished successfully.
    if (unreadablePhotos > 0)
        Prompter::warning(nullptr, tr("Fotos"),
                          tr("%n Foto(s) konnten nicht gelesen werden und sind als leerer Rahmen gedruckt.",
                             nullptr, unreadablePhotos));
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
    // A rule is drawn only if some table printed since the previous separator, and only in the
    // drawing pass; the flag is cleared either way, so adjacent empty groups produce no double
    // rule.
    const auto separator = [this, &painter]() {
        if (groupPrinted && drawing)
            draw_separator(painter);
        groupPrinted = false;
    };
    // Indexed by photo kind minus one, for kinds 1 to 5.
    CPhotoMap photos[5];
    get_photos_info(id, photos[0], photos[1], photos[2], photos[3], photos[4]);
    const auto note = [&photos](int kind) { return getImagesCountText(photos[kind - 1], kind); };
    // A photo note stands after the headline in the small font.
    const auto noted = [&](int text, int kind) {
        CCell head = headline(text);
        // Kind 0 means no photo note for the section.
        const QString n = kind > 0 ? note(kind) : QString();
        if (!n.isEmpty())
            head << CText(n, smallFont);
        return head;
    };
    const auto oneColumn = [&](int text, void (CWkPrintoutReport::*get)(int, CColumn &) const, int kind = 0) {
        CColumn column;
        (this->*get)(id, column);
        drawn(draw_table(painter, noted(text, kind), column));
    };
    const auto twoColumns = [&](int text, Alignment alignment,
                                void (CWkPrintoutReport::*get)(int, CColumn &, CColumn &) const,
                                int kind = 0) {
        CColumn c1, c2;
        (this->*get)(id, c1, c2);
        drawn(draw_table(painter, noted(text, kind), c1, c2, alignment));
    };
    const auto tasks = [&](int text, int type) {
        CColumn c1, c2;
        get_tasks(id, type, c1, c2);
        drawn(draw_table(painter, headline(text), c1, c2, AlignEqual));
    };

    const auto threeColumns = [&](int text,
                                  void (CWkPrintoutReport::*get)(int, CColumn &, CColumn &, CColumn &) const,
                                  double f1, double f2, double f3, int kind = 0) {
        CColumn c1, c2, c3;
        (this->*get)(id, c1, c2, c3);
        const QString n = kind > 0 ? note(kind) : QString();
        // The three-column drawer returns a count; anything above zero counts as printed.
        drawn(drawTable4ThreeColumns(painter, texts->text(text), n, c1, c2, c3, f1, f2, f3) > 0);
    };

    first_page(painter);
    groupPrinted = false;

    oneColumn(0, &CWkPrintoutReport::get_weather);
    separator();
    twoColumns(6, AlignEqual, &CWkPrintoutReport::get_attendee);
    {
        CColumn company, persons, types, times, breaks, hours;
        double manHours = 0;
        const int count = get_workforce(id, company, persons, types, times, breaks, hours, manHours);
        CCell head = headline(7);
        if (count > 0)
            head << CText(texts->text(8).arg(count), smallFont);
        // Man-hours use two decimals in the current locale, e.g. 12.5 in a German locale gives
        // "12,50".
        if (manHours > 0)
            head << CText(texts->text(49).arg(QLocale().toString(manHours, 'f', 2)), smallFont);
        drawn(draw_table4Workforce(painter, head, company, persons, types, times, breaks, hours));
    }
    separator();
    oneColumn(9, &CWkPrintoutReport::get_progress, 1);
    twoColumns(13, AlignEqual, &CWkPrintoutReport::get_acceptance);
    oneColumn(24, &CWkPrintoutReport::get_incidents);
    separator();
    twoColumns(21, AlignFitRight, &CWkPrintoutReport::get_measures, 4);
    tasks(18, 1);
    oneColumn(23, &CWkPrintoutReport::get_interventions);
    separator();
    threeColumns(15, &CWkPrintoutReport::get_defects, 0.2, 0.6, 0.2, 2);
    {
        CColumn column;
        get_anonymous_defects(id, column);
        CCell head = headline(16);
        if (!photos[1].isEmpty())
            head << CText(texts->text(17).replace(QStringLiteral("%1"), QStringLiteral("1")), smallFont);
        drawn(draw_table(painter, head, column));
    }
    threeColumns(11, &CWkPrintoutReport::get_advantage, 0.2, 0.6, 0.2);
    threeColumns(12, &CWkPrintoutReport::get_invalidities, 0.2, 0.6, 0.2, 3);
    twoColumns(48, AlignFitLeft, &CWkPrintoutReport::get_concerns);
    separator();
    tasks(19, 2);
    oneColumn(22, &CWkPrintoutReport::get_tests);
    // These two sections appear only when the report's flag asks for them.
    if (get_printStatus4TelephoneNotice(id))
        threeColumns(47, &CWkPrintoutReport::get_telephone_notice, 0.42, 0.42, 0.16);
    if (get_printStatus4Notice(id))
        oneColumn(46, &CWkPrintoutReport::get_notice);
    separator();
    oneColumn(25, &CWkPrintoutReport::get_materials, 5);
    oneColumn(30, &CWkPrintoutReport::get_sample);
    separator();
    {
        CColumn c1, c2, c3;
        get_documents(id, c1, c2, c3);
        drawn(drawTable4ThreeColumns(painter, texts->text(32), QString(), c1, c2, c3, 0.15, 0.15, 0.7) > 0);
    }
    separator();
    {
        CColumn equipment, times, remarks;
        int operating = 0, down = 0;
        get_equipment(id, equipment, times, remarks, operating, down);
        CCell head = headline(58);
        const QString sums = equipment_sums(operating, down);
        if (!sums.isEmpty())
            head << CText(sums, smallFont);
        drawn(draw_table4Equipment(painter, head, equipment, times, remarks));
    }

    // One album per photo kind, titled with texts 76 to 80.
    for (int kind = 1; kind <= 5; ++kind)
        drawAlbum(painter, photos[kind - 1], texts->text(75 + kind));

    // The page's closing steps run only in the drawing pass, so the counting pass draws nothing.
    if (drawing)
        after_print_page(painter);
}

QString CWkPrintoutReport::equipment_sums(int operating, int down)
{
    const CWkTexts *texts = CWkTexts::self();
    const QString hours = QLatin1Char(' ') + tr("Stunden");
    QString text;
    // A sum appears only for a positive number of minutes: operating 90 gives text 64 followed by
    // duration(90) and " Stunden".
    if (operating > 0)
        text = texts->text(64) + duration(operating) + hours;
    if (down > 0) {
        // With both sums present they go on two lines; with neither the text is empty and the
        // headline gets no note.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += texts->text(65) + duration(down) + hours;
    }
    return text;
}
