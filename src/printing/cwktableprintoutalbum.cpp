// The photo annex after a four-column list: the albums are laid out and numbered by
// CWkPhotoAnnex on this printout's page frame; the numbering carries over between albums.
#include "printing/cwkphotoannex.h"
#include "printing/cwktableprintout.h"
#include "printing/cwktexts.h"

// Runs one album through a local CWkPhotoAnnex that works on copies of this printout's photo maps,
// counters, line metrics and page frame, and returns the page count the annex gives back;
// countOnly is passed on unchanged.
int CWkTablePrintout::printAlbum(QPainter &painter, QString title, int kind, bool countOnly)
{
    CWkPhotoAnnex annex;
    annex.relatedPhotos = relatedPhotos;
    annex.relatedPhotoCount = relatedPhotoCount;
    annex.unrelatedPhotos = unrelatedPhotos;
    annex.unrelatedPhotoCount = unrelatedPhotoCount;
    annex.photoCounter = photoCounter;
    annex.lastRelationId = lastRelationId;
    annex.lineHeight = lineHeight;
    annex.halfLineHeight = halfLineHeight;
    annex.gapWidth = gapWidth;
    annex.halfGapWidth = halfGapWidth;
    annex.frame.marginLeft = marginLeft;
    annex.frame.textWidth = textWidth;
    annex.frame.bodyTop = bodyTop;
    annex.frame.bodyHeight = bodyHeight;
    annex.frame.bodyBottom = bodyBottom;
    annex.frame.contentsFont = contentsFont;
    annex.photoPass = photoPass();
    // new_page() itself leaves no blank page in front when nothing was drawn yet.
    annex.pageDrawn = true;
    // The hooks send page breaks, page starts and ends, clipping, cell drawing, texts, progress
    // and the stop check back to this printout; they capture this and painter by reference, which
    // holds because the annex is local and is gone when this call returns.
    annex.hooks.newPage = [this, &painter] { new_page(painter); };
    annex.hooks.beginPage = [this](QPainter &p) {
        // The page number is raised before before_print_page runs for the new page.
        ++currentPage;
        before_print_page(p);
    };
    annex.hooks.endPage = [this](QPainter &p) { after_print_page(p); };
    annex.hooks.resetClipping = [this](QPainter &p) { reset_clipping(p); };
    annex.hooks.drawCell = [this](QPainter &p, const QRect &cell, const QString &text) {
        draw_cell(p, cell, text);
    };
    annex.hooks.text = [](int n) { return CWkTexts::self()->text(n); };
    annex.hooks.pageDone = [this](int photos) {
        // Progress counts every table step as done, (m_columns + 2) per row, plus all annex photos
        // drawn so far; m_annexPhotosDrawn is not reset here, so it keeps growing across albums.
        // Example: 4 columns, 10 rows, 5 photos gives 65.
        m_annexPhotosDrawn += photos;
        reportRunProgress((m_columns + 2) * rows.size() + m_annexPhotosDrawn, runSteps());
    };
    annex.hooks.stopped = [this] { return runStopped(); };

    const int pages = annex.printAlbum(painter, title, kind, countOnly);

    // Only the counters and line metrics are copied back, not the photo maps or their counts;
    // bringing back photoCounter and lastRelationId lets the next album go on with the same
    // numbering.
    photoCounter = annex.photoCounter;
    lastRelationId = annex.lastRelationId;
    lineHeight = annex.lineHeight;
    halfLineHeight = annex.halfLineHeight;
    gapWidth = annex.gapWidth;
    halfGapWidth = annex.halfGapWidth;
    return pages;
}
