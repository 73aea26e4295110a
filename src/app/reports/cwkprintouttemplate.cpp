/*
 * Prints a report template's entries as labelled lines over as many pages as they need. The
 * constructor stores the entries and makes a bold copy of the contents font for labels. print then
 * measures the label column, layout breaks every entry into paper lines of label and text pieces,
 * and page_starts splits those lines into pages. The page loop draws each page's slice between the
 * base class's page hooks. readProject and companyText are static helpers that read the kqr row
 * with id 1 and turn a company row into an address block, for building the entries before
 * printing.
 */
#include "app/reports/cwkprintouttemplate.h"

#include <QPainter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

CWkPrintoutTemplate::CWkPrintoutTemplate(QObject *parent, const QString &title,
                                         const QVector<KQRReportTemplate::Line> &lines)
    : CWkPrintout(parent, title), m_lines(lines)
{
    // labelFont is a separate QFont value copied from contentsFont and then made bold, so labels
    // and text share family and size.
    labelFont = contentsFont;
    labelFont.setWeight(QFont::Bold);
}

bool CWkPrintoutTemplate::init(Output o, const QString &path, bool ask)
{
    // A PDF of the project's data starts where the company list's PDFs go.
    return initWithPdfKind(o, path, ask, 1);
}

bool CWkPrintoutTemplate::readProject(QSqlRecord &project)
{
    QSqlQuery q(database());
    // Only the row with id 1 is read. A failing query and a table without that row both give false
    // and leave project untouched.
    if (!q.exec(QStringLiteral("SELECT * FROM kqr WHERE id = 1")) || !q.next())
        return false;
    project = q.record();
    return true;
}

QString CWkPrintoutTemplate::companyText(int id)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT * FROM company WHERE id = ?"));
    q.addBindValue(id);
    // A failed query or an unknown id gives an empty string.
    if (!q.exec() || !q.next())
        return QString();
    // Every value is simplified, so line breaks and runs of spaces inside a database field
    // collapse to single spaces and cannot split the block unexpectedly.
    const auto field = [&q](const char *name) {
        return q.value(QLatin1String(name)).toString().simplified();
    };
    // Keeps only the non-empty parts, so a missing first name leaves just the last name, with no
    // leading space.
    const auto joined = [](const QStringList &parts) {
        QStringList kept;
        for (const QString &p : parts)
            if (!p.isEmpty())
                kept << p;
        return kept.join(QLatin1Char(' '));
    };
    // Company, person, street, then postcode with city, in that order. Any of them may come out
    // empty here; they are removed below.
    QStringList lines{field("company"), joined({field("firstname"), field("lastname")}), field("street"),
                      joined({field("plz"), field("city")})};
    const QList<QPair<QString, QString>> contacts{{tr("Telefon:"), field("telephone")},
                                                  {tr("Telefax:"), field("telefax")},
                                                  {tr("Handy:"), field("mobile")},
                                                  {tr("E-mail:"), field("email")}};
    // A contact line appears only when its value is non-empty, as its translated label, a space,
    // then the value.
    for (const auto &c : contacts)
        if (!c.second.isEmpty())
            lines << c.first + QLatin1Char(' ') + c.second;
    // Drops the empty address lines, so the block never holds blank lines.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

QVector<int> CWkPrintoutTemplate::page_starts(const QVector<PaperLine> &lines, int lineHeight, int gap,
                                              int bodyHeight)
{
    QVector<int> starts{0};
    int y = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // The gap goes before an entry's first line only when something is already on the page; an
        // entry opening a page starts flush at the top.
        const int before = (lines.at(i).entryStart && y > 0) ? gap : 0;
        if (y > 0 && y + before + lineHeight > bodyHeight) {
            starts.append(i);
            y = 0;
        } else {
            y += before;
        }
        y += lineHeight;
    }
    return starts;
}

// Each template line becomes max(label lines, text lines) paper lines; value(k) pads the shorter
// side with empty strings, and only the first piece carries entryStart. The painter's font is
// switched before each break, so every width is measured with the font that will draw it.
QVector<CWkPrintoutTemplate::PaperLine> CWkPrintoutTemplate::layout(QPainter &painter, int labelWidth,
                                                                    int textWidth) const
{
    QVector<PaperLine> paper;
    for (const KQRReportTemplate::Line &line : m_lines) {
        painter.setFont(labelFont);
        const QStringList label = break_line(painter, labelWidth, line.label);
        painter.setFont(contentsFont);
        QStringList text;
        // Each '\n'-separated paragraph is broken on its own. A paragraph whose breaking gives no
        // lines still takes one empty line, so blank lines in the text survive on paper.
        for (const QString &paragraph : line.text.split(QLatin1Char('\n'))) {
            const QStringList broken = break_line(painter, textWidth, paragraph.simplified());
            text << (broken.isEmpty() ? QStringList{QString()} : broken);
        }
        const int count = std::max(label.size(), text.size());
        for (int k = 0; k < count; ++k)
            paper.append({label.value(k), text.value(k), k == 0});
    }
    return paper;
}

void CWkPrintoutTemplate::print(Output o, const QString &path, bool ask)
{
    QPainter painter;
    if (!start_print(o, path, ask, painter))
        return;

    // The label column is as wide as the widest label, at most a third of the page.
    painter.save();
    painter.setFont(labelFont);
    int labelWidth = 0;
    for (const KQRReportTemplate::Line &line : qAsConst(m_lines))
        labelWidth = std::max(labelWidth, text_area_sl(painter, line.label).width());
    // Example: textWidth 600 and a widest label of 250 give a column of 200; longer labels are
    // then broken onto several lines by layout.
    labelWidth = std::min(labelWidth, textWidth / 3);
    // One line height, that of TestText in labelFont, spaces both columns.
    const int lineHeight = text_area_sl(painter, TestText).height();
    painter.restore();
    const int textX = marginLeft + labelWidth + ColSpacing;
    // max(1, ...) keeps the text column's width positive even when labels and spacing fill the
    // whole width. layout likewise gets a label width of at least 1 when every label is empty.
    const int valueWidth = std::max(1, textWidth - labelWidth - ColSpacing);
    const int gap = lineHeight / 2;
    const QVector<PaperLine> paper = layout(painter, std::max(1, labelWidth), valueWidth);
    const QVector<int> starts = page_starts(paper, lineHeight, gap, bodyHeight);

    // pageCount is known before the first page is drawn, and currentPage counts from 1 as the
    // pages are drawn.
    pageCount = starts.size();
    currentPage = 0;
    for (int page = 0; page < starts.size(); ++page) {
        ++currentPage;
        new_page(painter);
        before_print_page(painter);
        // A page ends where the next one starts; the last page runs to the end of paper.
        const int end = page + 1 < starts.size() ? starts.at(page + 1) : paper.size();
        int y = bodyTop;
        for (int i = starts.at(page); i < end; ++i) {
            const PaperLine &line = paper.at(i);
            // This is the same rule as in page_starts: no gap at the top of a page. Without it the
            // drawn lines would drift from the computed page breaks.
            if (line.entryStart && i > starts.at(page))
                y += gap;
            painter.setFont(labelFont);
            // Empty pieces, which are the padding from layout, are not drawn.
            if (!line.label.isEmpty())
                draw_text_sl(painter, QRect(marginLeft, y, labelWidth, lineHeight), line.label);
            painter.setFont(contentsFont);
            if (!line.text.isEmpty())
                draw_text_sl(painter, QRect(textX, y, valueWidth, lineHeight), line.text);
            y += lineHeight;
        }
        after_print_page(painter);
    }
    // The painter is ended before after_print runs.
    painter.end();
    after_print();
}
