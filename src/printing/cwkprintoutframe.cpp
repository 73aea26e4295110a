// The page frame: header texts, logos, title, footer and bottom line around the body.
#include "printing/cwkprintout.h"

#include "document/images/imagebytes.h"
#include "document/sqlerrorreport.h"
#include "printing/cwktexts.h"

#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

// The name under which the document's database connection is registered; database() looks the
// connection up by it.
const QString CWkPrintout::DocumentConnection = QStringLiteral("WKBDOC");

QSqlDatabase CWkPrintout::database()
{
    // With false as the second argument Qt hands back the registered connection without trying to
    // open it, so every query in the frame and in printouts runs on whatever state that connection
    // is already in.
    return QSqlDatabase::database(DocumentConnection, false);
}

// Cycles the logo places used by print_logo, 1 left to 2 centre to 3 right and back to 1; 0 and
// any other value come back unchanged. Example: both logos set to 3 gives the second logo 1.
int CWkPrintout::bump_alignment(int alignment)
{
    switch (alignment) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return alignment;
    }
}

void CWkPrintout::read_page_info()
{
    QSqlQuery query(database());
    // Only the first row of kqr is read; when prepare or exec fails or the table is empty, the
    // header, footer, logo and alignment fields keep their earlier values. The fixed indexes 0 to
    // 2 require headerTexts and footerTexts to hold at least three entries.
    if (query.prepare(QStringLiteral("SELECT * FROM kqr")) && query.exec() && query.next()) {
        const QSqlRecord r = query.record();
        const auto value = [&](const char *name) { return r.value(QLatin1String(name)); };
        const int logo1Id = value("logo_image_id").toInt();
        const int logo2Id = value("logo2_image_id").toInt();
        logo1Align = value("logo_align").toInt();
        logo2Align = value("logo2_align").toInt();
        headerTexts[0] = CWkTextInfo{value("headline_left").toString()};
        headerTexts[1] = CWkTextInfo{value("headline_center").toString()};
        headerTexts[2] = CWkTextInfo{value("headline_right").toString()};
        footerTexts[0] = value("footer_left").toString();
        footerTexts[1] = value("footer_center").toString();
        footerTexts[2] = value("footer_right").toString();
        displayEmptyCategories = value("display_empty_categories").toBool();
        // An id of 0 means no logo and skips the read, so that logo image keeps whatever it held
        // before.
        if (logo1Id != 0)
            read_image(logo1Id, logo1);
        if (logo2Id != 0)
            read_image(logo2Id, logo2);
        // Two logos at the same nonzero place would be drawn over each other, so the second moves
        // on one place, e.g. 2 and 2 become 2 and 3.
        if (logo2Align != 0 && logo2Align == logo1Align)
            logo2Align = bump_alignment(logo1Align);
    }
    // Reached on every path, so a failed prepare or exec is reported as well as a failed row read.
    SqlErrorReport::show(query.lastError(), QStringLiteral("CWkPrintout"), QStringLiteral("read_page_info"),
                         __LINE__);
}

void CWkPrintout::read_image(int id, QImage &image)
{
    // Cleared first so a missing row or failed query leaves a null image, which compute_print_area
    // and print_logo treat as no logo.
    image = QImage();
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT image FROM image WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (query.exec() && query.next()) {
        image = ImageBytes::decode(query.value(0).toByteArray());
    }
    SqlErrorReport::show(query.lastError(), QStringLiteral("CWkPrintout"), QStringLiteral("read_image"),
                         __LINE__);
}

QSize CWkPrintout::page_size() const
{
    // A preview draws onto pageImage, so its size is the page; without a printer the size is
    // empty.
    if (output == OutputPreview)
        return pageImage.size();
    if (!printer)
        return QSize();
    return printer->pageRect(QPrinter::DevicePixel).toRect().size();
}

void CWkPrintout::reset_clipping(QPainter &painter)
{
    // print_logo leaves the clip on the logo's box; this puts it back to the whole page before
    // later drawing.
    painter.setClipRect(QRect(QPoint(0, 0), page_size()));
}

int CWkPrintout::compute_print_area(QPainter &painter)
{
    const QSize page = page_size();
    textWidth = page.width() - marginLeft - marginRight;

    headerHeight = compute_text_info(painter, headerFont, headerTexts);
    // Logos get a gap of 0.75 of a header line below the header, and only when there is header
    // text to keep them apart from.
    if (headerHeight > 0 && (!logo1.isNull() || !logo2.isNull())) {
        painter.setFont(headerFont);
        headerHeight =
            int(headerHeight +
                LogoSpacingFactor * frame_text_area(painter, QRect(), TestText, SingleLineFlags).height());
    }

    // At least 1 so the scale target is never zero-sized. Logos are scaled in place only when too
    // tall or too wide, so smaller logos keep their size and a scaled logo stays scaled for later
    // calls.
    const int boxWidth = qMax(1, textWidth);
    const int boxHeight = qMax(1, logoBoxHeight);
    for (QImage *logo : {&logo1, &logo2}) {
        if (!logo->isNull() && (logo->height() > logoBoxHeight || logo->width() > textWidth))
            *logo = scale_image(boxWidth, boxHeight, *logo);
    }
    logoHeight = qMax(logo1.isNull() ? 0 : logo1.height(), logo2.isNull() ? 0 : logo2.height());

    if (!title.isEmpty()) {
        painter.setFont(titleFont);
        titleHeight = frame_text_area(painter, QRect(), TestText, SingleLineFlags).height();
    } else {
        titleHeight = 0;
    }
    // The gap above the title is one title line; both are 0 without a title.
    titleGap = titleHeight;
    painter.setFont(footerFont);
    footerHeight = frame_text_area(painter, QRect(), TestText, SingleLineFlags).height();
    painter.setFont(bottomLineFont);
    bottomLineHeight = frame_text_area(painter, QRect(), TestText, SingleLineFlags).height();

    const int head = headerHeight + logoHeight + titleGap + titleHeight + AreaVerMargin;
    bodyHeight =
        page.height() - marginTop - marginBottom - head - footerHeight - bottomLineHeight - AreaVerMargin;
    bodyTop = marginTop + head - 1;
    bodyBottom = bodyTop + bodyHeight - 1;
    return bodyBottom;
}

// The gap between the three texts is the width of the test text. The centre text may take a third
// of what remains after two gaps, and the sides share the rest. Example: textWidth 1800, gap 30
// gives third = 580; a centre 400 wide leaves each side (1800-400-60)/2 = 670. Returns the tallest
// non-empty text's height, 0 when all are empty.
int CWkPrintout::compute_text_info(QPainter &painter, const QFont &font, QVector<CWkTextInfo> &texts)
{
    painter.setFont(font);
    const int gap = frame_text_area(painter, QRect(), TestText, SingleLineFlags).width();
    const int third = (textWidth - 2 * gap) / 3;

    int centreWidth = 0;
    CWkTextInfo &centre = texts[1];
    if (!centre.text.isEmpty()) {
        const QRect r = frame_text_area(painter, QRect(0, 0, qMax(0, third), 0), centre.text, WrapFlags);
        // Wrapping can report a box wider than asked when one word is longer than the width, so
        // the width is capped at the third.
        centre.width = qMin(r.width(), third);
        centre.height = r.height();
        centre.x = (textWidth - centre.width) / 2 + marginLeft;
        centreWidth = centre.width;
    }
    const int side = (textWidth - centreWidth - 2 * gap) / 2;
    for (int i : {0, 2}) {
        CWkTextInfo &t = texts[i];
        if (t.text.isEmpty())
            continue;
        const QRect r = frame_text_area(painter, QRect(0, 0, qMax(0, side), 0), t.text, WrapFlags);
        t.width = r.width();
        t.height = r.height();
        // The left text starts at the left margin and the right text ends flush with the right
        // edge of the text area.
        t.x = i == 0 ? marginLeft : marginLeft + textWidth - t.width;
    }
    int height = 0;
    for (const CWkTextInfo &t : qAsConst(texts))
        height = qMax(height, t.text.isEmpty() ? 0 : t.height);
    return height;
}

void CWkPrintout::before_print_page(QPainter &painter)
{
    // Counts the page whose head is drawn now; new_page closes a page only once this count is
    // above zero.
    ++pagesDrawn;
    print_header(painter);
    print_logo(painter, logo1, logo1Align);
    print_logo(painter, logo2, logo2Align);
    print_title(painter);
}

void CWkPrintout::after_print_page(QPainter &painter)
{
    print_footer(painter);
    print_copyright(painter);
}

void CWkPrintout::print_header(QPainter &painter)
{
    print_text_info(painter, headerFont, headerTexts, marginTop);
}

void CWkPrintout::print_text_info(QPainter &painter, const QFont &font, const QVector<CWkTextInfo> &texts,
                                  int top)
{
    painter.setFont(font);
    for (const CWkTextInfo &t : texts) {
        if (!t.text.isEmpty())
            draw_frame_text(painter, QRect(t.x, top, t.width, t.height), t.text, WrapFlags);
    }
}

void CWkPrintout::print_logo(QPainter &painter, const QImage &image, int alignment)
{
    if (image.isNull())
        return;
    int x = 0;
    // 1 left, 2 centred, 3 right within the text width; any other value draws nothing.
    switch (alignment) {
    case 1:
        x = marginLeft;
        break;
    case 2:
        x = marginLeft + (textWidth - image.width()) / 2;
        break;
    case 3:
        x = marginLeft + textWidth - image.width();
        break;
    default:
        return;
    }
    // The logo sits right under the header block, whose height already holds the spacing added in
    // compute_print_area.
    const QRect r(x, marginTop + headerHeight, image.width(), image.height());
    painter.setClipRect(r);
    painter.drawImage(r.topLeft(), image);
}

void CWkPrintout::print_title(QPainter &painter)
{
    if (title.isEmpty())
        return;
    painter.setFont(titleFont);
    // The box is as wide as the whole title, so it is drawn in full from the left margin.
    const int width = frame_text_area(painter, QRect(), title, SingleLineFlags).width();
    draw_frame_text(painter,
                    QRect(marginLeft, marginTop + headerHeight + logoHeight + titleGap, width, titleHeight),
                    title, SingleLineFlags);
}

void CWkPrintout::print_footer(QPainter &painter)
{
    painter.setFont(footerFont);
    const int leftW = frame_text_area(painter, QRect(), footerTexts[0], SingleLineFlags).width();
    const int centreW = frame_text_area(painter, QRect(), footerTexts[1], SingleLineFlags).width();
    const int rightW = frame_text_area(painter, QRect(), footerTexts[2], SingleLineFlags).width();
    const int xx = frame_text_area(painter, QRect(), QStringLiteral("XX"), SingleLineFlags).width();
    // Each side text may take half of what the centre leaves, less the width of "XX", so it stops
    // short of the centre text. Example: textWidth 1800, centre 400, "XX" 40 gives 700-40 = 660.
    const int avail = (textWidth - centreW) / 2 - xx;
    // The footer row sits directly above the bottom line.
    const int y = page_size().height() - marginBottom - bottomLineHeight - footerHeight;

    if (!footerTexts[0].isEmpty())
        draw_frame_text(painter, QRect(marginLeft, y, qMin(leftW, avail), footerHeight), footerTexts[0],
                        SingleLineFlags);
    if (!footerTexts[1].isEmpty())
        draw_frame_text(painter, QRect(marginLeft + (textWidth - centreW) / 2, y, centreW, footerHeight),
                        footerTexts[1], SingleLineFlags);
    if (!footerTexts[2].isEmpty()) {
        const int w = qMin(rightW, avail);
        draw_frame_text(painter, QRect(marginLeft + textWidth - w, y, w, footerHeight), footerTexts[2],
                        SingleLineFlags);
    }
}

QString CWkPrintout::page_text(const QString &text, int page, int count)
{
    QString s = text;
    // Replaces every occurrence, e.g. "Page ${page.cur} of ${page.count}" with 3 and 10 becomes
    // "Page 3 of 10".
    s.replace(QStringLiteral("${page.cur}"), QString::number(page));
    s.replace(QStringLiteral("${page.count}"), QString::number(count));
    return s;
}

// The page text is centred; the left text is capped like the footer's side texts. The right text
// is drawn only when printRightBottomText is set.
void CWkPrintout::print_copyright(QPainter &painter)
{
    CWkTexts *texts = CWkTexts::self();
    const QString left = texts->text(38);
    const QString pageText = page_text(texts->text(40), currentPage, pageCount);
    const QString right = texts->text(44);

    painter.setFont(bottomLineFont);
    const int y = page_size().height() - marginBottom - bottomLineHeight;
    const int pageW = frame_text_area(painter, QRect(), pageText, SingleLineFlags).width();
    const int pageX = marginLeft + (textWidth - pageW) / 2;
    draw_frame_text(painter, QRect(pageX, y, pageW, bottomLineHeight), pageText, SingleLineFlags);

    const int xx = frame_text_area(painter, QRect(), QStringLiteral("XX"), SingleLineFlags).width();
    const int avail = (textWidth - pageW) / 2 - xx;
    const int leftW = qMin(frame_text_area(painter, QRect(), left, SingleLineFlags).width(), avail);
    draw_frame_text(painter, QRect(marginLeft, y, leftW, bottomLineHeight), left, SingleLineFlags);

    if (printRightBottomText) {
        const int rightFull = frame_text_area(painter, QRect(), right, SingleLineFlags).width();
        const int w = qMin(rightFull, avail);
        // When the right text fits, its start is pushed by avail-rightFull so that it ends at the
        // right edge of the text area, up to rounding. Otherwise it starts "XX" past the page text
        // and is cut to avail.
        const int x = pageX + pageW + xx + (rightFull < avail ? avail - rightFull : 0);
        draw_frame_text(painter, QRect(x, y, w, bottomLineHeight), right, SingleLineFlags);
    }
}
