/*
 * Prints the company table as address blocks. read_data loads category 1 rows and then category 2
 * rows, each as the eleven Fields in order with whitespace simplified. print runs init and
 * read_data, sets up the painter, measures every row's widest texts to size three columns, derives
 * blocks per page from one fixed block height, and prints page by page with print_page. The column
 * widths and block height live in members that print sets before print_page reads them, so
 * print_page relies on that order. When init or reading fails, the printer is discarded and
 * nothing is drawn.
 */
#include "printing/lists/cwkprintfirmlist.h"

#include "printing/cwkshared.h"
#include "printing/lists/cwkcompanysort.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

const QColor CWkPrintFirmList::FillColor(235, 235, 235);

namespace
{
// The order fixes the row indices used below: 0 type, 1 first name, 2 last name, 3 company, 4
// street, 5 postcode, 6 city, 7 to 10 telephone, telefax, mobile, email.
const char *const Fields[] = {"type", "firstname", "lastname", "company", "street", "plz",
                              "city", "telephone", "telefax",  "mobile",  "email"};

int widthOf(QPainter &painter, const CWkPrintout &p, const QFont &font, const QString &text)
{
    // Changes the painter's font; print brackets these calls with save and restore.
    painter.setFont(font);
    return p.text_area_sl(painter, text).width();
}

int heightOf(QPainter &painter, const QFont &font, const QString &text)
{
    painter.setFont(font);
    return painter.boundingRect(QRect(), 0, text).height();
}
} // namespace

CWkPrintFirmList::CWkPrintFirmList(QObject *parent) : CWkPrintout(parent, tr("Firmenliste"))
{
    normalFont = contentsFont;
    boldFont = contentsFont;
    boldFont.setWeight(QFont::Bold);
}

bool CWkPrintFirmList::init(Output o, const QString &path, bool ask)
{
    return initWithPdfKind(o, path, ask, 1);
}

bool CWkPrintFirmList::read_data()
{
    QSqlQuery q(database());
    // The category is inserted as a number and the sort clause comes from CWkCompanySort. An error
    // is reported with line as its position and makes the result false.
    const auto readCategory = [&](int category, const QString &column, int order, int line) {
        if (q.exec(QStringLiteral("SELECT * FROM company WHERE category==%1").arg(category) +
                   CWkCompanySort::orderClause(column, order))) {
            while (q.next()) {
                QVector<QString> row;
                for (const char *field : Fields)
                    row.append(q.value(QLatin1String(field)).toString().simplified());
                rows.append(row);
            }
        }
        CWkShared::check_sql_error(q.lastError(), QStringLiteral("CWkPrintFirmList"),
                                   QStringLiteral("read_data"), line);
        return !q.lastError().isValid();
    };
    // The && skips category 2 when category 1 fails.
    return readCategory(1, sortColumnCompany1, sortOrderCompany1, 1) &&
           readCategory(2, sortColumnCompany2, sortOrderCompany2, 2);
}

QString CWkPrintFirmList::nameText(const QVector<QString> &row)
{
    // An empty first name gives the last name alone, with no leading space.
    return row.at(1).isEmpty() ? row.at(2) : row.at(1) + QLatin1Char(' ') + row.at(2);
}

QString CWkPrintFirmList::cityText(const QVector<QString> &row)
{
    // Postcode and city joined by a space, or the city alone when the postcode is empty.
    return row.at(5).isEmpty() ? row.at(6) : row.at(5) + QLatin1Char(' ') + row.at(6);
}

QStringList CWkPrintFirmList::contactLines(const QVector<QString> &row) const
{
    // There are always four lines, even with empty values, so every block has the same layout.
    return {tr("Telefon:") + QLatin1Char(' ') + row.at(7), tr("Telefax:") + QLatin1Char(' ') + row.at(8),
            tr("Handy:") + QLatin1Char(' ') + row.at(9), tr("E-mail:") + QLatin1Char(' ') + row.at(10)};
}

void CWkPrintFirmList::compute_block_metrics(QPainter &painter, const QList<QVector<QString>> &pageRows,
                                             int &width1, int &width2, int &boldHeight, int &normalHeight)
{
    // A line is never lower than "Xy": with empty types, companies or addresses on a page the
    // measured heights would be 0 and every block would fall onto the same spot.
    painter.save();
    painter.setFont(boldFont);
    boldHeight = text_area_sl(painter, TestText).height();
    painter.setFont(normalFont);
    normalHeight = text_area_sl(painter, TestText).height();
    // Only the head texts (type, company) and the street and city lines are measured; the name and
    // contact lines do not raise the heights.
    for (const QVector<QString> &row : pageRows) {
        boldHeight = std::max(
            {boldHeight, heightOf(painter, boldFont, row.at(0)), heightOf(painter, boldFont, row.at(3))});
        normalHeight = std::max({normalHeight, heightOf(painter, normalFont, row.at(4)),
                                 heightOf(painter, normalFont, cityText(row))});
    }
    painter.restore();
    // Widths are not measured here; they are the ones print stored before the first page.
    width1 = column1Width;
    width2 = column2Width;
}

void CWkPrintFirmList::compute_block_height(QPainter &painter)
{
    painter.save();
    painter.setFont(boldFont);
    const int h1 = text_area_sl(painter, TestText).height();
    painter.setFont(normalFont);
    const int h2 = text_area_sl(painter, TestText).height();
    painter.restore();
    // One bold line and five normal lines measured on the test text alone. Example: 14 and 12 give
    // 74. rows_per_page divides by this fixed value.
    blockHeight = h1 + 5 * h2;
}

void CWkPrintFirmList::column_widths(int width, int gap, int m1, int m2, int m3, int &w1, int &w2, int &w3)
{
    // Initial split 20 %, 40 % minus a gap, then the rest. Example: width 1000, gap 20 gives 200,
    // 380 and 380.
    w1 = int(width * 0.2);
    w2 = int(width * 0.4) - gap;
    w3 = width - w1 - w2 - 2 * gap;
    if (w1 >= m1 && w2 >= m2 && w3 >= m3)
        return;
    const int free = width - 2 * gap;
    // When the initial split is too narrow but the widest texts fit, the remainder is spread
    // evenly. Example: free 960, minima 250, 300, 200 give extra 70, so 320, 370, 270. Otherwise
    // the first two get their minima and the third takes what is left.
    if (m1 + m2 + m3 < free) {
        const int extra = (free - m1 - m2 - m3) / 3;
        w1 = m1 + extra;
        w2 = m2 + extra;
        w3 = m3 + extra;
    } else {
        w1 = m1;
        w2 = m2;
        w3 = free - m1 - m2;
    }
}

int CWkPrintFirmList::rows_per_page(int bodyHeight, int blockHeight)
{
    // Example: body 700, block 74 gives 9; a block height of 0 or less gives 1.
    return blockHeight > 0 ? std::max(1, bodyHeight / blockHeight) : 1;
}

void CWkPrintFirmList::print_page(const QList<QVector<QString>> &pageRows, QPainter &painter)
{
    int w1 = 0;
    int w2 = 0;
    int hB = 0;
    int hN = 0;
    compute_block_metrics(painter, pageRows, w1, w2, hB, hN);
    const int dB = QFontMetrics(boldFont).descent();
    const int x1 = marginLeft;
    const int x2 = x1 + w1 + ColSpacing;
    const int x3 = x2 + w2 + ColSpacing;
    const int w3 = column3Width;
    int y = bodyTop;
    for (const QVector<QString> &row : pageRows) {
        painter.setFont(boldFont);
        reset_clipping(painter);
        // The grey band spans the whole text width; the rule below it is drawn one bold descent
        // under the band.
        painter.fillRect(QRect(x1, y, textWidth, hB), FillColor);
        draw_text_sl(painter, QRect(x1, y, w1, hB), row.at(0));
        draw_text_sl(painter, QRect(x2, y, w2, hB), row.at(3));
        draw_text_sl(painter, QRect(x3, y, w3, hB), nameText(row));
        reset_clipping(painter);
        painter.drawLine(x1, y + hB + dB, x1 + textWidth, y + hB + dB);

        painter.setFont(normalFont);
        const QStringList contacts = contactLines(row);
        // Street and city go in column 2 under the band; the four contact lines start at the
        // band's bottom in column 3.
        draw_text_sl(painter, QRect(x2, y + hB, w2, hN), row.at(4));
        draw_text_sl(painter, QRect(x2, y + hB + hN, w2, hN), cityText(row));
        for (int k = 0; k < contacts.size(); ++k)
            draw_text_sl(painter, QRect(x3, y + hB + k * hN, w3, hB), contacts.at(k));
        // Steps by the measured heights of this page, which can differ from the fixed blockHeight
        // used for paging.
        y += hB + 5 * hN;
    }
}

void CWkPrintFirmList::print(bool pdf, const QString &fileName)
{
    print(pdf ? OutputPdf : OutputPrinter, fileName, true);
}

void CWkPrintFirmList::print(Output o, const QString &fileName, bool ask)
{
    if (!init(o, fileName, ask)) {
        discard_printer();
        return;
    }
    if (!read_data()) {
        discard_printer();
        return;
    }
    QPainter painter;
    if (!begin_painter(painter))
        return;

    before_print(painter);
    compute_block_height(painter);

    int m1 = 0;
    int m2 = 0;
    int m3 = 0;
    painter.save();
    // Every row is measured, not just one page's, so the columns match on all pages. Column 1
    // takes the bold type, column 2 the bold company plus street and city, column 3 the bold name
    // plus the contact lines.
    for (const QVector<QString> &row : qAsConst(rows)) {
        m1 = std::max(m1, widthOf(painter, *this, boldFont, row.at(0)));
        m2 = std::max({m2, widthOf(painter, *this, boldFont, row.at(3)),
                       widthOf(painter, *this, normalFont, row.at(4)),
                       widthOf(painter, *this, normalFont, cityText(row))});
        m3 = std::max(m3, widthOf(painter, *this, boldFont, nameText(row)));
        for (const QString &line : contactLines(row))
            m3 = std::max(m3, widthOf(painter, *this, normalFont, line));
    }
    painter.restore();
    column_widths(textWidth, ColSpacing, m1, m2, m3, column1Width, column2Width, column3Width);

    const int perPage = rows_per_page(bodyHeight, blockHeight);
    // Ceiling division: 11 rows at 5 per page give 3 pages; no rows give 0 pages and no page is
    // started.
    pageCount = (rows.size() + perPage - 1) / perPage;
    currentPage = 0;
    for (int first = 0; first < rows.size(); first += perPage) {
        ++currentPage;
        new_page(painter);
        before_print_page(painter);
        print_page(rows.mid(first, perPage), painter);
        after_print_page(painter);
    }
    painter.end();
    after_print();
}
