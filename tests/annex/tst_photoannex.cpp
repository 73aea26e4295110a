/*
 * Checks CWkPhotoAnnex, which numbers and captions photos from the fixture database and lays them
 * out as a related and an unrelated album, and CWkTablePrintout, which appends both albums to a
 * printed list. The tests fill the album fields directly (photo lists, counts, photoCounter) and
 * plug in texts, page frames and page hooks. They then read photoCounter, lastRelationId and
 * pageDrawn, or inspect the written PDF through pdftotext, pdfimages and pdfinfo. printAlbum runs
 * in two passes: with its last argument true it only counts pages, and with false it draws.
 * Footers showing a page total therefore need every counting pass to finish before the first
 * drawing pass. init gives each test function a fresh database and an attached KQRDocument, and
 * cleanup detaches it.
 */
#include "../images/imagefixture.h"
#include "../images/progressivejpeg.h"
#include "annexfixture.h"
#include "document/kqrcompanyformat.h"
#include "document/kqrdocument.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkphotoannex.h"
#include "printing/cwktableprintout.h"
#include "testenv.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace
{
// Text hook for the annex. Ids 83, 35 and 37 return caption templates whose %1 and %2 the annex
// fills; any other id returns an empty string.
QString texts(int n)
{
    switch (n) {
    case 83:
        return QStringLiteral("Bild %1 von %2 zu Mangel:");
    case 35:
        return QStringLiteral("Bild %1 von %2 von Mängel");
    case 37:
        return QStringLiteral("Datum: %1");
    }
    return QString();
}

// A failed start, a run longer than 30 seconds or a nonzero exit code all yield an empty string.
// Callers then see missing text or a page count of -1 rather than an error.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // -f and -l limit the output to one page, -layout keeps the columns apart, and "-" sends the
    // text to standard output.
    return run("pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"});
}

struct PdfImage {
    int page;
    int width;
    int height;
};
QList<PdfImage> pdfImages(const QString &pdf)
{
    QList<PdfImage> list;
    // pdfimages -list prints two header lines, which mid(2) skips, and then one row per image with
    // page, number, type, width and height as its first five columns.
    const QStringList lines = run("pdfimages", {"-list", pdf}).split('\n');
    for (const QString &line : lines.mid(2)) {
        // simplified() collapses runs of blanks, so split(' ') yields exactly those columns. Only
        // rows of type "image" are kept, which leaves out masks.
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 4 && f[2] == "image")
            list << PdfImage{f[0].toInt(), f[3].toInt(), f[4].toInt()};
    }
    return list;
}

// Caption lines carry no font of their own.
QStringList strings(const QList<CText> &texts)
{
    QStringList list;
    // A line that carries a font shows up as "<font>", so a comparison with plain captions fails
    // visibly if such a line appears.
    for (const CText &t : texts)
        list << (t.hasFont ? QString("<font>") : t.text);
    return list;
}

int pdfPages(const QString &pdf)
{
    // Reads the "Pages:" line of pdfinfo; -1 means the line was missing or the tool failed.
    const QString info = run("pdfinfo", {pdf});
    for (const QString &line : info.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}
} // namespace

// The annex photos of the fixture; the list shows deficiency 10 in row 0 and 11 in row 1.
template <class T> void fillAlbums(T &target)
{
    // Sizes set orientation: 300x400 and 240x480 are portrait, and the others are landscape. The
    // counts must match the list lengths, since captions print "of" the total: 3 + 3 gives the
    // "von 6" of the unrelated album.
    target.relatedPhotos[1] = {CPhoto(3, 2, 480, 240)};
    target.relatedPhotos[0] = {CPhoto(1, 2, 300, 400), CPhoto(2, 2, 400, 300)};
    // A template, so that both CWkPhotoAnnex and CWkTablePrintout, which have fields with these
    // names, receive the same photos.
    target.relatedPhotoCount = 3;
    target.unrelatedPhotos[2] = {CPhoto(4, 2, 400, 300), CPhoto(5, 2, 400, 300), CPhoto(6, 2, 240, 480)};
    target.unrelatedPhotoCount = 3;
}

class TestPhotoAnnex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numberingAndCaptions();
    void unrelatedNumbersContinueTheRelatedAlbum();
    void missingPictureTakesNoNumber();
    void countingRunsNoQuery();
    void emptyAlbumsPrintNothing();
    void printsAlbumsByOrientation();
    void otherPhotoKindsStayEmpty();
    void tablePrintoutAppendsTheAlbums_data();
    void tablePrintoutAppendsTheAlbums();
    void albumPagesReportProgress();
    void costlyPicturesAreNotDecoded_data();
    void costlyPicturesAreNotDecoded();

private:
    void setUpAlbums(CWkPhotoAnnex &annex);
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<KQRDocument> m_doc;
    // Numbers the database files, so each test function gets its own new file.
    int m_count = 0;
};

void TestPhotoAnnex::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestPhotoAnnex::init()
{
    // The pre-increment makes the first file annex1.wl2.
    const QString path = m_env->file(QString("annex%1.wl2").arg(++m_count));
    QVERIFY(AnnexFixture::build(path));
    m_doc = std::make_unique<KQRDocument>();
    QVERIFY(m_doc->attachConnection(path));
    // The company line in the captions uses format 1, so its defaults are set again before each
    // test.
    KQRCompanyFormat::setFormat1Defaults();
}

void TestPhotoAnnex::cleanup()
{
    m_doc->detachConnection();
    m_doc.reset();
}

void TestPhotoAnnex::setUpAlbums(CWkPhotoAnnex &annex)
{
    fillAlbums(annex);
    // Without this hook the captions would have no templates to fill.
    annex.hooks.text = texts;
}

void TestPhotoAnnex::numberingAndCaptions()
{
    // The prompter records every message shown during the test; the last line checks that none
    // appeared.
    ScriptedPrompter prompter;
    CWkPhotoAnnex annex;
    setUpAlbums(annex);
    CWkPrintPicture image;
    QList<CText> t;
    // Photo 1 is the first of two photos for its deficiency. Its caption has a number line, two
    // description lines from the fixture, a date line and the company line in the multi-line
    // format 1 form.
    QVERIFY(annex.getDfcyImage(1, image, t, CWkPhotoAnnex::RelatedAlbum));
    QCOMPARE(image.size(), QSize(300, 400));
    QCOMPARE(strings(t), (QStringList{"Bild 1 von 2 zu Mangel:", "Riss in der Wand", "Riss oben",
                                      "Datum: 01.03.2015", "Stein GmbH\n(Maurer)"}));
    t.clear();
    QVERIFY(annex.getDfcyImage(2, image, t, CWkPhotoAnnex::RelatedAlbum));
    QCOMPARE(t.value(0).text, QString("Bild 2 von 2 zu Mangel:"));
    // The next deficiency restarts at 1; without company there is no company line.
    t.clear();
    QVERIFY(annex.getDfcyImage(3, image, t, CWkPhotoAnnex::RelatedAlbum));
    QCOMPARE(strings(t),
             (QStringList{"Bild 1 von 1 zu Mangel:", "Fliese lose", "Fliese Bad", "Datum: 03.03.2015"}));
    // lastRelationId holds the deficiency of the last related photo captioned, which is 11 from
    // the list's second row.
    QCOMPARE(annex.lastRelationId, 11);
    // A photo whose company was deleted is captioned without a company line.
    t.clear();
    QVERIFY(annex.getDfcyImage(6, image, t, CWkPhotoAnnex::UnrelatedAlbum));
    QCOMPARE(strings(t),
             (QStringList{"Bild 5 von 6 von Mängel", "", "Firma geloescht", "Datum: 06.03.2015"}));
    QCOMPARE(prompter.log().size(), 0);
}

void TestPhotoAnnex::unrelatedNumbersContinueTheRelatedAlbum()
{
    CWkPhotoAnnex annex;
    annex.hooks.text = texts;
    // A related album of 12 and five unrelated photos give a total of 17.
    annex.relatedPhotoCount = 12;
    annex.unrelatedPhotoCount = 5;
    annex.unrelatedPhotos[2] = {CPhoto(4, 2, 400, 300), CPhoto(5, 2, 400, 300)};
    // This counter value must not affect the numbers; only the counting pass below resets it.
    annex.photoCounter = 7;
    QPdfWriter writer(m_env->file("count.pdf"));
    QPainter painter(&writer);
    // The counting pass of the unrelated album resets the counter too.
    QCOMPARE(annex.printAlbum(painter, "x", CWkPhotoAnnex::UnrelatedAlbum, true), 1);
    QCOMPARE(annex.photoCounter, 0);
    QStringList numbers;
    for (int id : {4, 5}) {
        CWkPrintPicture image;
        QList<CText> t;
        QVERIFY(annex.getDfcyImage(id, image, t, CWkPhotoAnnex::UnrelatedAlbum));
        numbers << t.value(0).text;
    }
    // After the reset, numbering continues after the related album: 12 + 1 = 13, then 14, each out
    // of 12 + 5 = 17.
    QCOMPARE(numbers, (QStringList{"Bild 13 von 17 von Mängel", "Bild 14 von 17 von Mängel"}));
}

void TestPhotoAnnex::missingPictureTakesNoNumber()
{
    ScriptedPrompter prompter;
    CWkPhotoAnnex annex;
    annex.hooks.text = texts;
    CWkPrintPicture image;
    QList<CText> t;
    // Both calls fail and leave the caption list empty and the counter at 0, so a failed photo
    // uses up no number. No critical message is shown for either id.
    QVERIFY(!annex.getDfcyImage(7, image, t, CWkPhotoAnnex::UnrelatedAlbum));
    QVERIFY(!annex.getDfcyImage(999, image, t, CWkPhotoAnnex::UnrelatedAlbum));
    QVERIFY(t.isEmpty());
    QCOMPARE(annex.photoCounter, 0);
    QCOMPARE(prompter.count(Prompter::Critical), 0);
}

void TestPhotoAnnex::countingRunsNoQuery()
{
    CWkPhotoAnnex annex;
    setUpAlbums(annex);
    // Without a database every query would fail and show a message.
    m_doc->detachConnection();
    ScriptedPrompter prompter;
    QPdfWriter writer(m_env->file("dry.pdf"));
    QPainter painter(&writer);
    // The related album gives two pages, portrait then landscape on one and the single landscape
    // on the next. The unrelated album gives two landscapes on one page, then the portrait.
    // lastRelationId and pageDrawn confirm that nothing was captioned or drawn.
    QCOMPARE(annex.printAlbum(painter, "t", CWkPhotoAnnex::RelatedAlbum, true), 2);   // PL, L
    QCOMPARE(annex.printAlbum(painter, "t", CWkPhotoAnnex::UnrelatedAlbum, true), 2); // LL, P
    QCOMPARE(prompter.log().size(), 0);
    QCOMPARE(annex.lastRelationId, 0);
    QVERIFY(!annex.pageDrawn);
}

void TestPhotoAnnex::emptyAlbumsPrintNothing()
{
    CWkPhotoAnnex annex;
    int pagesBegun = 0;
    annex.hooks.beginPage = [&](QPainter &) { ++pagesBegun; };
    QPdfWriter writer(m_env->file("empty.pdf"));
    QPainter painter(&writer);
    // Empty albums return 0 pages in both passes. Album 3, which is neither the 1 nor the 2 used
    // by the other tests, prints nothing even with photos present. beginPage is never called.
    QCOMPARE(annex.printAlbum(painter, "t", CWkPhotoAnnex::RelatedAlbum, false), 0);
    QCOMPARE(annex.printAlbum(painter, "t", CWkPhotoAnnex::UnrelatedAlbum, false), 0);
    annex.relatedPhotos[0] = {CPhoto(1, 2, 300, 400)};
    QCOMPARE(annex.printAlbum(painter, "t", 3, false), 0);
    QCOMPARE(pagesBegun, 0);
}

// Both albums into a PDF through a small page frame of the test.
void TestPhotoAnnex::printsAlbumsByOrientation()
{
    ScriptedPrompter prompter;
    const QString pdf = m_env->file("annex.pdf");
    QPdfWriter writer(pdf);
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // The page rectangle is in device pixels at 150 dpi, since the margins are zero.
    const QRect page(0, 0, writer.width(), writer.height());

    CWkPhotoAnnex annex;
    setUpAlbums(annex);
    // A margin of 100 pixels on each side, and a body from 150 pixels to 150 pixels short of the
    // bottom. bodyBottom is the last row inside the body, hence the - 1.
    annex.frame.marginLeft = 100;
    annex.frame.textWidth = page.width() - 200;
    annex.frame.bodyTop = 150;
    annex.frame.bodyHeight = page.height() - 300;
    annex.frame.bodyBottom = annex.frame.bodyTop + annex.frame.bodyHeight - 1;
    annex.frame.contentsFont = QFont("Liberation Sans", 10);
    int currentPage = 0;
    int pageCount = 0;
    // Only later pages need newPage, because QPdfWriter starts with one page already open; the
    // check for exactly four pages depends on this.
    annex.hooks.newPage = [&] { writer.newPage(); };
    annex.hooks.beginPage = [&](QPainter &p) {
        ++currentPage;
        p.setClipping(false);
        p.setFont(QFont("Liberation Sans", 8));
        p.drawText(QRect(100, 40, 800, 60), Qt::AlignLeft, "Kopfzeile");
    };
    // The footer reads pageCount, which is complete only because both counting passes run before
    // the drawing passes.
    annex.hooks.endPage = [&](QPainter &p) {
        p.setClipping(false);
        p.setFont(QFont("Liberation Sans", 8));
        p.drawText(QRect(100, page.height() - 100, 800, 60), Qt::AlignLeft,
                   QString("Seite %1/%2").arg(currentPage).arg(pageCount));
    };
    // drawCell clips each caption to its cell, so long text cannot spill over a photo.
    // resetClipping restores the whole page afterwards.
    annex.hooks.resetClipping = [&](QPainter &p) { p.setClipRect(page); };
    annex.hooks.drawCell = [](QPainter &p, const QRect &cell, const QString &text) {
        p.setClipRect(cell);
        p.drawText(cell, CWkPhotoAnnex::CaptionFlags, text);
    };

    // Counting passes: 2 + 2 pages.
    pageCount += annex.printAlbum(painter, "Bilder mit Mangelzuordnung", 1, true);
    pageCount += annex.printAlbum(painter, "Bilder ohne Mangelzuordnung", 2, true);
    QCOMPARE(pageCount, 4);
    QCOMPARE(annex.printAlbum(painter, "Bilder mit Mangelzuordnung", 1, false), 2);
    QCOMPARE(annex.printAlbum(painter, "Bilder ohne Mangelzuordnung", 2, false), 2);
    // Ending the painter finishes the file, so the external tools can read it.
    painter.end();
    QCOMPARE(prompter.log().size(), 0);
    // To look at the pages: WERKOLOG_KEEP_PDF=<folder>.
    if (qEnvironmentVariableIsSet("WERKOLOG_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("WERKOLOG_KEEP_PDF") + "/annex.pdf");

    // No blank first page: the annex is all there is in this run.
    QCOMPARE(pdfPages(pdf), 4);
    // Each page is checked for its titles, captions, company lines and footer, so a photo moved to
    // another page changes the text found.
    const QString p1 = pageText(pdf, 1), p2 = pageText(pdf, 2), p3 = pageText(pdf, 3), p4 = pageText(pdf, 4);
    QVERIFY2(p1.contains("Bilder mit Mangelzuordnung") && p1.contains("Bild 1 von 2 zu Mangel:") &&
                 p1.contains("Bild 2 von 2 zu Mangel:") && p1.contains("Riss in der Wand") &&
                 p1.contains("Stein GmbH") && p1.contains("Seite 1/4"),
             qPrintable(p1));
    QVERIFY2(!p2.contains("Mangelzuordnung") && p2.contains("Bild 1 von 1 zu Mangel:") &&
                 p2.contains("Fliese lose") && !p2.contains("Stein GmbH") && p2.contains("Seite 2/4"),
             qPrintable(p2));
    QVERIFY2(p3.contains("Bilder ohne Mangelzuordnung") && p3.contains("Bild 4 von 6 von Mängel") &&
                 p3.contains("Bild 5 von 6 von Mängel") && p3.contains("Putz") && p3.contains("Ohne Firma"),
             qPrintable(p3));
    QVERIFY2(p4.contains("Bild 6 von 6 von Mängel") && p4.contains("Firma geloescht") &&
                 !p4.contains("Maurer") && p4.contains("Seite 4/4"),
             qPrintable(p4));

    // Pages by orientation: P L, then L; L L, then P.
    const QList<PdfImage> images = pdfImages(pdf);
    // The pages and orientations follow from fillAlbums: related P L, then L; unrelated L L, then
    // P.
    QCOMPARE(images.size(), 6);
    const QList<int> pages = {1, 1, 2, 3, 3, 4};
    const QList<bool> portrait = {true, false, false, false, false, true};
    for (int i = 0; i < images.size(); ++i) {
        QCOMPARE(images[i].page, pages[i]);
        QCOMPARE(images[i].height > images[i].width, portrait[i]);
    }
}

void TestPhotoAnnex::otherPhotoKindsStayEmpty()
{
    const QString pdf = m_env->file("kind.pdf");
    QPdfWriter writer(pdf);
    writer.setResolution(150);
    QPainter painter(&writer);
    CWkPhotoAnnex annex;
    annex.hooks.text = texts;
    // Aggregate order: marginLeft, textWidth, bodyTop, bodyHeight, bodyBottom and font, with 150 +
    // 1200 - 1 = 1349.
    annex.frame = {100, 1000, 150, 1200, 1349, QFont("Liberation Sans", 10)};
    int begun = 0;
    annex.hooks.beginPage = [&](QPainter &p) {
        ++begun;
        p.drawText(QRect(100, 40, 800, 60), Qt::AlignLeft, "Kopfzeile");
    };
    // A page whose last photo is not a deficiency photo shows no photos.
    annex.unrelatedPhotos[2] = {CPhoto(8, 1, 300, 300)};
    // The page and its title are still drawn, but no image is placed and no number is used up.
    QCOMPARE(annex.printAlbum(painter, "Titel", 2, false), 1);
    painter.end();
    QCOMPARE(begun, 1);
    QCOMPARE(pdfImages(pdf).size(), 0);
    QVERIFY(pageText(pdf, 1).contains("Titel"));
    QCOMPARE(annex.photoCounter, 0);
}

void TestPhotoAnnex::tablePrintoutAppendsTheAlbums_data()
{
    QTest::addColumn<int>("listRows");
    QTest::addColumn<int>("listPages");
    // Two rows fill one list page; with none, no list page is written at all.
    QTest::newRow("after a list page") << 2 << 1;
    // Only unrelated photos and no list rows: the PDF starts with the annex, not a blank page.
    QTest::newRow("without list rows") << 0 << 0;
}

// The real four-column table printout writes the list, then both albums, into one PDF.
void TestPhotoAnnex::tablePrintoutAppendsTheAlbums()
{
    QFETCH(int, listRows);
    QFETCH(int, listPages);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QString("liste%1.pdf").arg(listRows));
    {
        CWkTablePrintout printout(nullptr, 1, "Mängelliste");
        for (int i = 0; i < listRows; ++i)
            printout.rows << QVector<QString>{QString("Zeile %1").arg(i + 1), "Riss", "Stein GmbH",
                                              "10.03.2015"};
        fillAlbums(printout);
        printout.print(CWkPrintout::OutputPdf, pdf, false, {0.25, 0.25, 0.25, 0.25});
    }
    QVERIFY2(prompter.count(Prompter::Critical) == 0, qPrintable(prompter.dump()));
    if (qEnvironmentVariableIsSet("WERKOLOG_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("WERKOLOG_KEEP_PDF") + "/" + QFileInfo(pdf).fileName());
    // The four album pages follow the list pages, so the first album page is listPages + 1.
    const int total = listPages + 4;
    QCOMPARE(pdfPages(pdf), total);
    const int first = listPages + 1;
    const QString a1 = pageText(pdf, first);
    // The header and the "page/total" footer come from the printout's own page frame, which shows
    // that the albums use it.
    QVERIFY2(a1.contains("Bilder mit Mangelzuordnung") && a1.contains("Bild 1 von 2 zu Mangel:") &&
                 a1.contains("Kopf links") && a1.contains(QString("%1/%2").arg(first).arg(total)),
             qPrintable(a1));
    const QString a3 = pageText(pdf, first + 2);
    QVERIFY2(a3.contains("Bilder ohne Mangelzuordnung") && a3.contains("Bild 4 von 6 von Mängel"),
             qPrintable(a3));
    if (listPages)
        QVERIFY(pageText(pdf, 1).contains("Zeile 2"));
    QList<int> perPage;
    for (const PdfImage &img : pdfImages(pdf))
        if (img.width > 100) // the photos, not thumbnails or logos
            perPage << img.page - listPages;
    QCOMPARE(perPage, (QList<int>{1, 1, 2, 3, 3, 4}));
    // The photos go in as stored: nothing decoded and encoded a second time.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Rebuilds the fixture JPEG for the same size and colour; it must appear byte for byte in the
    // PDF.
    for (const int id : {1, 3, 6}) {
        const QSize size = id == 1 ? QSize(300, 400) : id == 3 ? QSize(480, 240) : QSize(240, 480);
        QVERIFY2(bytes.contains(
                     AnnexFixture::jpeg(size.width(), size.height(), QColor::fromHsv(id * 40, 200, 230))),
                 qPrintable(QString::number(id)));
    }
}

// Decoding the annex photos is the long part of a list with many of them: the run's progress
// goes on through the album pages, so the window stays painted until the last page.
void TestPhotoAnnex::albumPagesReportProgress()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    struct Step {
        int done, total, page;
    };
    QList<Step> steps;
    {
        CWkTablePrintout printout(nullptr, 1, "Mängelliste");
        printout.rows << QVector<QString>{"Zeile 1", "Riss", "Stein GmbH", "10.03.2015"};
        fillAlbums(printout);
        // Records the page that is current at each progress step, so the test can tell which album
        // pages reported.
        printout.runProgress = [&](int done, int total) { steps << Step{done, total, printout.currentPage}; };
        printout.print(CWkPrintout::OutputPdf, m_env->file("progress.pdf"), false, {0.25, 0.25, 0.25, 0.25});
    }
    QVERIFY2(prompter.count(Prompter::Critical) == 0, qPrintable(prompter.dump()));
    QVERIFY(!steps.isEmpty());
    QList<int> albumPages;
    for (int i = 0; i < steps.size(); ++i) {
        // The total stays fixed for the whole run, and done never goes down.
        QCOMPARE(steps[i].total, steps.first().total);
        if (i > 0)
            QVERIFY(steps[i].done >= steps[i - 1].done);
        if (steps[i].page > 1 && !albumPages.contains(steps[i].page))
            albumPages << steps[i].page;
    }
    // One list page, then four album pages, each followed by a step; the last one ends the run.
    QCOMPARE(albumPages, (QList<int>{2, 3, 4, 5}));
    // The run ends with done equal to total.
    QCOMPARE(steps.last().done, steps.last().total);
}

void TestPhotoAnnex::costlyPicturesAreNotDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("decoded");
    // Its coefficients alone would take 278 MB.
    QTest::newRow("progressive header of 8000 x 6000, full colour")
        << ImageFixture::jpegDeclaring(QSize(8000, 6000), true, true) << QSize(8000, 6000) << false;
    // The same progressive kind with subsampled colour and a smaller size is still decoded.
    QTest::newRow("progressive, subsampled colour")
        << ImageFixture::jpegDeclaring(QSize(4000, 3000), true) << QSize(4000, 3000) << true;
    // A drawing would draw the picture file of this disk it names into the printout.
    QTest::newRow("drawing naming a picture file")
        << QByteArray(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"60\" height=\"40\"><image xlink:href=\"" +
               qgetenv("WERKOLOG_SOURCE_DIR") +
               "/tests/data/exif/exiftool-mm.jpg\" width=\"60\" height=\"40\"/></svg>")
        << QSize() << false;
#ifdef WERKOLOG_HAVE_LIBJPEG
    // Seconds of decoding for a few megabytes, minutes for a larger one.
    QTest::newRow("progressive in 1325 scans")
        << ProgressiveJpeg::manyScans(QSize(3000, 2000), 6) << QSize(3000, 2000) << false;
    QTest::newRow("progressive in 569 scans")
        << ProgressiveJpeg::manyScans(QSize(1000, 800), 2) << QSize(1000, 800) << true;
#endif
}

// A diary comes from anywhere: a stored photo that no picture taken in may cost is printed as
// an unreadable one, and no other reader decodes it instead.
void TestPhotoAnnex::costlyPicturesAreNotDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, decoded);
    QVERIFY(!bytes.isEmpty());
    const CWkPrintPicture picture(bytes);
    // The declared size comes from the header even when the picture is never decoded; the drawing
    // has no size at all.
    QCOMPARE(picture.size(), size);
    std::vector<uchar> scratch;
    const QImage image = picture.forPlace(QSize(600, 600), Qt::KeepAspectRatio, &scratch);
    // decoded states whether forPlace yields an image for a 600x600 place.
    QCOMPARE(!image.isNull(), decoded);
}

// This test paints text into PDFs and so uses the full test main with a GUI application object.
QTEST_MAIN(TestPhotoAnnex)
#include "tst_photoannex.moc"
