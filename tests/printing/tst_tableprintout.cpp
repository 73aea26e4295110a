/*
 * Tests CWkTablePrintout by printing small generated lists to PDF, preview pages or a substituted
 * print dialog, then reading the resulting PDFs back through PrintFixture for page counts, page
 * texts and images per page. ListPrintout is a minimal subclass whose rows put the printed cells
 * first, followed by a record id and a photo count. The helpers fill and print such lists, and
 * verifyFrame checks the header, footer and page numbering on every page. initTestCase opens the
 * shared document once, and init resets the CWkConfig singleton before each test, so every layout
 * starts from the same margins and fonts. Some tests call the static layout helpers directly, and
 * others drive the whole print run.
 */
#include "printfixture.h"
#include "testenv.h"

#include "platform/opener.h"
#include "platform/printdialogprovider.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkconfig.h"
#include "printing/cwkprintpreview.h"
#include "printing/cwktableprintout.h"

#include <QApplication>
#include <QPrinter>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
// Fixed vocabulary for generated cell text; words() picks from it by formula only, so every run
// lays out identical rows and page counts stay reproducible.
const QStringList Words = {
    QStringLiteral("Beton"),      QStringLiteral("Schalung"),    QStringLiteral("Bewehrung"),
    QStringLiteral("Estrich"),    QStringLiteral("Fenster"),     QStringLiteral("Dach"),
    QStringLiteral("Abdichtung"), QStringLiteral("Putz"),        QStringLiteral("Treppe"),
    QStringLiteral("Stütze"),     QStringLiteral("Decke"),       QStringLiteral("Wand"),
    QStringLiteral("Mangel"),     QStringLiteral("beseitigt"),   QStringLiteral("Fugen"),
    QStringLiteral("Riss"),       QStringLiteral("Nachbessern"), QStringLiteral("Gewerk"),
    QStringLiteral("Frist"),      QStringLiteral("Termin")};

// Index is (seed*7 + i*13 + i*i) mod 20; e.g. seed 1, count 3 gives indexes 7, 1, 17, i.e. "Putz
// Schalung Nachbessern". Seeds are never negative here, so the index stays in range.
QString words(int seed, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << Words.at((seed * 7 + i * 13 + i * i) % Words.size());
    return out.join(QLatin1Char(' '));
}

// A list as the derived list printouts make one: printed cells, then the record id and
// its photo count at the class-wide indexes.
class ListPrintout : public CWkTablePrintout
{
public:
    // Every row gets two trailing slots for id and photo count, because addRow always appends
    // them. Only with thumbnails are the class-wide indexes pointed at those slots and images
    // switched on; otherwise they keep whatever the base class set.
    ListPrintout(const QString &title, int columns, bool thumbnails) : CWkTablePrintout(nullptr, 1, title)
    {
        rowSize = columns + 2;
        if (thumbnails) {
            idIdx_ = columns;
            imageCntIdx_ = columns + 1;
            imagesInList = true;
        }
    }
    // cells must hold exactly the column count, so that id and photo count land at indexes columns
    // and columns + 1 and each row has rowSize entries.
    void addRow(const QStringList &cells, int id = 0, int photos = 0)
    {
        QVector<QString> row = cells.toVector();
        row << QString::number(id) << QString::number(photos);
        rows.append(row);
    }
};

// The first cell is "Zeile n", counting from 1, so tests can find each row in the PDF text. The
// others get 3 to 19 words; e.g. r=2, c=1 gives words(3, 5). Rows with r % 5 == 2 gain two extra
// line-feed-separated paragraphs.
void fillRows(ListPrintout &list, int columns, int count)
{
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        cells << QStringLiteral("Zeile %1").arg(r + 1);
        for (int c = 1; c < columns; ++c) {
            QString text = words(r + c, 3 + (r * c) % 17);
            if (r % 5 == 2) // some rows with several paragraphs
                text += QLatin1Char('\n') + words(r, 20) + QLatin1Char('\n') + words(r + 3, 12);
            cells << text;
        }
        list.addRow(cells);
    }
}

// Width shares per column; each set sums to 1.0. Any count other than 2 or 3 gets the four-entry
// set, so only 2 to 4 columns are meaningful.
QVector<double> fractionsFor(int columns)
{
    if (columns == 2)
        return {0.3, 0.7};
    if (columns == 3)
        return {0.2, 0.5, 0.3};
    return {0.15, 0.4, 0.25, 0.2};
}

// Chooses the fixed-arity print overload that matches the column count. The first argument true
// selects output to a file, as opposed to false in printerOutputThroughDialogSeam; the path passed
// here is only a suggested name, because the tests expect the file at the prompter's scripted
// answer.
void print(ListPrintout &list, int columns, const QString &path)
{
    const QVector<double> f = fractionsFor(columns);
    if (columns == 2)
        list.print(true, QBitArray(), {}, path, f[0], f[1]);
    else if (columns == 3)
        list.print(true, QBitArray(), {}, path, f[0], f[1], f[2]);
    else
        list.print(true, QBitArray(), {}, path, f[0], f[1], f[2], f[3]);
}

// Every page carries the frame and "Seite i/N" with N the PDF's page count.
// With a narrow text area the header texts wrap, so only the unbroken parts are checked then.
void verifyFrame(const QString &pdf, const QString &title, int *pages, QStringList *texts = nullptr,
                 bool narrow = false)
{
    // pages is written before any check, so the caller still sees the count. A failing QVERIFY
    // here returns only from this helper, though the test is still marked failed.
    const int n = PrintFixture::pdfPages(pdf);
    *pages = n;
    QVERIFY(n > 0);
    const QStringList all = PrintFixture::pdfTexts(pdf);
    // One extracted text per page is required, since pages are indexed into this list below.
    QCOMPARE(all.size(), n);
    if (texts)
        *texts = all;
    QStringList expected = {title, QStringLiteral("Fusszeile links"), QStringLiteral("Fusszeile Mitte"),
                            QStringLiteral("Fusszeile rechts")};
    // In narrow mode only fragments that are assumed not to wrap are required.
    if (!narrow)
        expected << QStringLiteral("Neubau Kita Sonnenschein") << QStringLiteral("Bauherr: Stadt Musterstadt")
                 << QStringLiteral("Bauleitung: Weber");
    else
        expected << QStringLiteral("Sonnenschein") << QStringLiteral("Weber");
    for (int page = 1; page <= n; ++page) {
        const QString text = all.at(page - 1);
        for (const QString &s : qAsConst(expected))
            QVERIFY2(text.contains(s), qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(s)));
        // The page number sits in the last text line; "Seite i/N" with N from the PDF checks that
        // the printout knew its total page count while drawing each page.
        const QString bottom = PrintFixture::lastLine(text);
        QVERIFY2(bottom.contains(QStringLiteral("Seite %1/%2").arg(page).arg(n)), qPrintable(bottom));
        QVERIFY(bottom.contains(QStringLiteral("Alle Rechte vorbehalten.")));
    }
}

// Pages of the modal preview, which is closed at once.
void countPreview(int *pages)
{
    // Must be armed before the print call, because the preview is modal and blocks until closed.
    // The timer polls every 10 ms inside that modal loop until a CWkPrintPreview is active, stores
    // its file count, stops and deletes itself, then accepts the dialog so print returns. If no
    // preview appears, *pages keeps the caller's -1.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [pages, timer] {
        auto *preview = qobject_cast<CWkPrintPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        timer->stop();
        timer->deleteLater();
        *pages = preview->files.size();
        preview->accept();
    });
    timer->start(10);
}
} // namespace

class TestTablePrintout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void columnWidths_data();
    void columnWidths();
    void cellFormats();
    void thumbnailLines();
    void listInColumns_data();
    void listInColumns();
    void longRowSplitsByParagraphs();
    void paragraphTallerThanPageContinues_data();
    void paragraphTallerThanPageContinues();
    void thumbnailsUnderRows();
    void dryRunPlacesLikeDrawing();
    void fontShrinksOnce();
    void tooWideAtSixPointsAbandons();
    void oversizedContentStillEnds();
    void printerOutputThroughDialogSeam();
    void drawCellCutsWithMarker();

private:
    // Created once in initTestCase; file() and path() give locations for the documents and PDFs
    // written by the tests.
    std::unique_ptr<TestEnv> env;
    QString doc;
};

// German locale as default for the whole run, matching the German texts and date formats the tests
// expect. If opening the document fails here, Qt runs none of the tests.
void TestTablePrintout::initTestCase()
{
    env = std::make_unique<TestEnv>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    doc = env->file(QStringLiteral("liste.wl2"));
    QVERIFY(PrintFixture::open(doc));
}

// Runs before every test function. Some tests change the config's font size or margins, so
// resetting defaults and then fixing the margins keeps page layout and page counts independent of
// test order.
void TestTablePrintout::init()
{
    CWkConfig *c = CWkConfig::self();
    c->set_default_values();
    c->leftMargin = 20;
    c->rightMargin = 15;
    c->topMargin = 10;
    c->bottomMargin = 15;
}

// Expected rule, traced on "three, first short": shares of 1000 give 400/400/200; the first needs
// 500, so it gets that, and the remaining 500 is split 0.4:0.2 into 333.3 and 166.7, truncated to
// 333 and 166 (sum 999). "all short" keeps each minimum of 300, and "too narrow" fails because the
// minimums sum to 600 > 500.
void TestTablePrintout::columnWidths_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<QVector<int>>("minimums");
    QTest::addColumn<QVector<double>>("fractions");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QVector<int>>("widths");
    QTest::newRow("two, second short")
        << 1000 << QVector<int>{100, 600} << QVector<double>{.5, .5} << true << QVector<int>{400, 600};
    QTest::newRow("three, none short") << 1000 << QVector<int>{100, 100, 100} << QVector<double>{.4, .4, .2}
                                       << true << QVector<int>{400, 400, 200};
    QTest::newRow("three, first short") << 1000 << QVector<int>{500, 100, 100} << QVector<double>{.4, .4, .2}
                                        << true << QVector<int>{500, 333, 166};
    QTest::newRow("all short") << 1000 << QVector<int>{300, 300, 300} << QVector<double>{.1, .1, .1} << true
                               << QVector<int>{300, 300, 300};
    QTest::newRow("four, one short") << 1000 << QVector<int>{400, 50, 50, 50}
                                     << QVector<double>{.25, .25, .25, .25} << true
                                     << QVector<int>{400, 200, 200, 200};
    QTest::newRow("four, two short") << 1000 << QVector<int>{300, 300, 50, 50}
                                     << QVector<double>{.25, .25, .25, .25} << true
                                     << QVector<int>{300, 300, 200, 200};
    QTest::newRow("too narrow") << 500 << QVector<int>{300, 300} << QVector<double>{.5, .5} << false
                                << QVector<int>{};
}

// Besides the exact widths, checks the invariants that every column gets at least its minimum and
// the total never exceeds the available width. For two columns, the fixed-arity overload must give
// the same pair. w is compared only when the columns fit.
void TestTablePrintout::columnWidths()
{
    QFETCH(int, available);
    QFETCH(QVector<int>, minimums);
    QFETCH(QVector<double>, fractions);
    QFETCH(bool, fits);
    QFETCH(QVector<int>, widths);
    QVector<int> w;
    QCOMPARE(CWkTablePrintout::calcColumnWidths(available, minimums, fractions, w), fits);
    if (!fits)
        return;
    QCOMPARE(w, widths);
    int sum = 0;
    for (int k = 0; k < w.size(); ++k) {
        QVERIFY(w[k] >= minimums[k]);
        sum += w[k];
    }
    QVERIFY(sum <= available);
    if (w.size() == 2) { // the fixed-arity form gives the same
        int a = 0, b = 0;
        QVERIFY(CWkTablePrintout::calcColumnWidths(available, minimums[0], minimums[1], fractions[0],
                                                   fractions[1], a, b));
        QCOMPARE(QVector<int>({a, b}), w);
    }
}

// Expected: midnight and unparsable times become empty, ISO dates become dd.MM.yyyy, an impossible
// date like Feb 30 becomes empty, and reformat_date2 ends in a space plus that date. firms_cmd
// builds an SQL IN clause for the given table and returns empty for no ids.
void TestTablePrintout::cellFormats()
{
    QCOMPARE(CWkTablePrintout::reformat_time(QStringLiteral("00:00:00")), QString());
    QCOMPARE(CWkTablePrintout::reformat_time(QStringLiteral("07:30:00")), QStringLiteral("07:30"));
    QCOMPARE(CWkTablePrintout::reformat_time(QStringLiteral("kaputt")), QString());
    QCOMPARE(CWkTablePrintout::reformat_date(QStringLiteral("2014-03-05")), QStringLiteral("05.03.2014"));
    QCOMPARE(CWkTablePrintout::reformat_date(QStringLiteral("2014-02-30")), QString());
    QVERIFY(CWkTablePrintout::reformat_date2(QStringLiteral("2014-03-05"))
                .endsWith(QStringLiteral(" 05.03.2014")));
    QCOMPARE(CWkTablePrintout::firms_cmd(QStringLiteral("entry_progress"), {3, 7}),
             QStringLiteral(" AND entry_progress.company_id IN (3,7)"));
    QCOMPARE(CWkTablePrintout::firms_cmd(QStringLiteral("entry_progress"), {}), QString());
}

// The expectations show a 240-pixel bound on the longer side with aspect kept: 180x320 scales by
// 0.75 to 135x240, and 1200x900 by 0.2 to 240x180. The width is also capped at the text width.
void TestTablePrintout::thumbnailLines()
{
    const QSize landscape = CWkTablePrintout::thumbnailSize(QSize(240, 180), 1100);
    const QSize portrait = CWkTablePrintout::thumbnailSize(QSize(180, 320), 1100);
    QCOMPARE(landscape, QSize(240, 180));
    QCOMPARE(portrait, QSize(135, 240));
    QCOMPARE(CWkTablePrintout::thumbnailSize(QSize(1200, 900), 1100), QSize(240, 180));
    QCOMPARE(CWkTablePrintout::thumbnailSize(QSize(240, 180), 100).width(), 100); // never wider than the text

    // Five landscape thumbnails would need 5 x 240 + 4 x 30 = 1320 > 1100, so one of them has to
    // go to a second line.
    const QVector<QSize> five(5, landscape);
    int h = 0;
    QCOMPARE(CWkTablePrintout::thumbnailLine(five, 0, 1100, 30, &h), 4); // 4 x 240 + 3 x 30 = 1050
    QCOMPARE(h, 180);
    // Starting at index 4 leaves one thumbnail; h reports the tallest thumbnail in the line.
    QCOMPARE(CWkTablePrintout::thumbnailLine(five, 4, 1100, 30, &h), 1);
    QCOMPARE(h, 180);
    // 240 + 135 + 240 + 2 x 30 = 675 fits, and the portrait one sets the height to 240.
    QCOMPARE(CWkTablePrintout::thumbnailLine({landscape, portrait, landscape}, 0, 1100, 30, &h), 3);
    QCOMPARE(h, 240);
    // A line always takes at least one thumbnail.
    QCOMPARE(CWkTablePrintout::thumbnailLine({QSize(500, 100)}, 0, 300, 30, &h), 1);
}

void TestTablePrintout::listInColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
    QTest::newRow("four") << 4;
}

// Prints 70 rows and expects the file at the prompter's path, no warning, and exactly one open of
// that file. Every page must carry exactly the two logo images.
void TestTablePrintout::listInColumns()
{
    QFETCH(int, columns);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("liste-%1.pdf").arg(columns));
    const QString title = QStringLiteral("Mängelliste");
    prompter.answerText(pdf);
    ListPrintout list(title, columns, false);
    fillRows(list, columns, 70);
    print(list, columns, QStringLiteral("Liste.pdf"));
    QVERIFY2(QFile::exists(pdf), qPrintable(prompter.dump()));
    QCOMPARE(prompter.count(Prompter::Warning), 0);
    QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(pdf)}));

    int pages = 0;
    QStringList texts;
    verifyFrame(pdf, title, &pages, &texts);
    QVERIFY(pages >= 2);
    QCOMPARE(list.pageCount, pages);
    const QMap<int, int> images = PrintFixture::pdfImagesPerPage(pdf);
    for (int page = 1; page <= pages; ++page)
        QCOMPARE(images.value(page), 2); // the two logos

    // Every row is printed once, in order.
    const QString all = texts.join(QLatin1Char('\n'));
    int at = 0;
    for (int r = 1; r <= 70; ++r) {
        // Searching from the previous match enforces the order, and \b keeps "Zeile 1" from
        // matching "Zeile 10".
        const int found = all.indexOf(QRegularExpression(QStringLiteral("Zeile %1\\b").arg(r)), at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("Zeile %1").arg(r)));
        at = found;
    }

    // The same list as preview pages gives the same page count.
    ListPrintout again(title, columns, false);
    fillRows(again, columns, 70);
    int previewPages = -1;
    countPreview(&previewPages);
    again.print(CWkPrintout::OutputPreview, QString(), false, fractionsFor(columns));
    QCOMPARE(previewPages, pages);
}

// One cell holds 60 line-feed-separated paragraphs. The trailing space in "AbsatzN " keeps Absatz1
// from matching Absatz10. The first page a paragraph appears on must never decrease, and a
// paragraph that is not found leaves onPage at 0, which fails against lastPage ≥ 1.
void TestTablePrintout::longRowSplitsByParagraphs()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("split.pdf"));
    prompter.answerText(pdf);
    ListPrintout list(QStringLiteral("Verzüge:"), 2, false);
    list.addRow({QStringLiteral("Kurz"), words(1, 5)});
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i)
        paragraphs << QStringLiteral("Absatz%1 ").arg(i) + words(i, 12);
    list.addRow({QStringLiteral("Lang"), paragraphs.join(QLatin1Char('\n'))});
    list.addRow({QStringLiteral("Danach"), words(2, 5)});
    print(list, 2, QStringLiteral("Liste.pdf"));

    int pages = 0;
    QStringList texts;
    verifyFrame(pdf, QStringLiteral("Verzüge:"), &pages, &texts);
    QVERIFY(pages >= 2);
    // Paragraphs are never divided and keep their order over the page break.
    int lastPage = 1;
    for (int i = 1; i <= 60; ++i) {
        int onPage = 0;
        for (int page = 1; page <= pages && !onPage; ++page) {
            if (texts.at(page - 1).contains(QStringLiteral("Absatz%1 ").arg(i)))
                onPage = page;
        }
        QVERIFY2(onPage >= lastPage, qPrintable(QStringLiteral("Absatz%1").arg(i)));
        lastPage = onPage;
    }
    // The last paragraph lies beyond page 1, so the long row really crossed a page break, and the
    // row after it is on the last page.
    QVERIFY(lastPage > 1);
    QVERIFY(texts.last().contains(QStringLiteral("Danach")));
}

void TestTablePrintout::paragraphTallerThanPageContinues_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("tallColumn");
    QTest::newRow("second of two") << 2 << 1;
    QTest::newRow("first of three") << 3 << 0;
}

// 900 zero-padded tokens T0001 to T0900 form one line-feed-free paragraph, so the \bT\d{4}\b
// pattern matches each token exactly. The extracted sequence must equal the input, which catches
// tokens that are lost or repeated at page breaks.
void TestTablePrintout::paragraphTallerThanPageContinues()
{
    // One paragraph of several pages (no line feed in it): every word is printed once, in order,
    // and the rows after it follow.
    QFETCH(int, columns);
    QFETCH(int, tallColumn);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("absatz%1.pdf").arg(columns));
    prompter.answerText(pdf);
    ListPrintout list(QStringLiteral("Behinderungen:"), columns, false);
    QStringList tokens;
    for (int i = 1; i <= 900; ++i)
        tokens << QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList cells;
    for (int k = 0; k < columns; ++k)
        cells << (k == tallColumn ? tokens.join(QLatin1Char(' ')) : QStringLiteral("Erste"));
    // mid trims the three sample cells to the column count.
    list.addRow(QStringList({QStringLiteral("Vorher"), words(1, 4), words(2, 3)}).mid(0, columns));
    list.addRow(cells);
    list.addRow(QStringList({QStringLiteral("Danach"), words(2, 5), words(3, 2)}).mid(0, columns));
    print(list, columns, QStringLiteral("Liste.pdf"));

    int pages = 0;
    QStringList texts;
    verifyFrame(pdf, QStringLiteral("Behinderungen:"), &pages, &texts);
    QVERIFY(pages >= 2);
    QStringList printed;
    const QRegularExpression token(QStringLiteral("\\bT\\d{4}\\b"));
    for (const QString &text : qAsConst(texts)) {
        // Reading order of -layout output is line by line, and only one column holds tokens.
        for (auto it = token.globalMatch(text); it.hasNext();)
            printed << it.next().captured(0);
    }
    QCOMPARE(printed.size(), tokens.size());
    QCOMPARE(printed, tokens);
    QVERIFY(texts.last().contains(QStringLiteral("Danach")));
}

// Rows with r % 4 == 1 (ten rows) carry photos: r % 8 == 1 gives record 10 five times, the rest
// record 11 five times. Each claims 6 photos, but record 10 has 5 readable images and record 11
// only 3, so 5 x 5 + 5 x 3 = 40 thumbnails are expected.
void TestTablePrintout::thumbnailsUnderRows()
{
    // Record 10: 6 thumbnails (two lines), one of them unreadable; record 11: 3 portrait ones.
    QList<QImage> ten;
    for (int i = 0; i < 6; ++i)
        ten << (i == 3 ? QImage() : PrintFixture::picture(240, 180, QColor(20 * i, 120, 60)));
    QList<QImage> eleven;
    for (int i = 0; i < 3; ++i)
        eleven << PrintFixture::picture(180, 240, QColor(200, 20 * i, 90));
    QVERIFY(PrintFixture::addPhotos(10, ten, 100));
    QVERIFY(PrintFixture::addPhotos(11, eleven, 200));

    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("fotos.pdf"));
    prompter.answerText(pdf);
    ListPrintout list(QStringLiteral("Mängelliste"), 4, true);
    int expected = 0;
    for (int r = 0; r < 40; ++r) {
        const bool withPhotos = r % 4 == 1;
        const int id = withPhotos ? (r % 8 == 1 ? 10 : 11) : 50 + r;
        if (withPhotos)
            expected += id == 10 ? 5 : 3;
        list.addRow(
            {QStringLiteral("M%1").arg(r + 1), words(r, 9), words(r + 2, 4), QStringLiteral("05.03.2014")},
            id, withPhotos ? 6 : 0);
    }
    print(list, 4, QStringLiteral("Liste.pdf"));
    QCOMPARE(prompter.count(Prompter::Critical), 0);

    int pages = 0;
    QStringList texts;
    verifyFrame(pdf, QStringLiteral("Mängelliste"), &pages, &texts);
    const QMap<int, int> images = PrintFixture::pdfImagesPerPage(pdf);
    int thumbnails = 0;
    for (int page = 1; page <= pages; ++page) {
        // Each page has the two logos; anything above that counts as thumbnails.
        QVERIFY(images.value(page) >= 2);
        thumbnails += images.value(page) - 2;
    }
    QCOMPARE(thumbnails, expected);

    // The thumbnails sit under their row: on the page of row M2 there are photos.
    for (int page = 1; page <= pages; ++page) {
        // M2 is row r=1, which belongs to record 10.
        if (texts.at(page - 1).contains(QRegularExpression(QStringLiteral("\\bM2\\b"))))
            QVERIFY(images.value(page) > 2);
    }

    // As preview pages the list has as many pages.
    ListPrintout preview(QStringLiteral("Mängelliste"), 4, true);
    // The preview list reuses the same rows, so the only difference is the output mode.
    preview.rows = list.rows;
    int previewPages = -1;
    countPreview(&previewPages);
    preview.print(CWkPrintout::OutputPreview, QString(), false, fractionsFor(4));
    QCOMPARE(previewPages, pages);

    // Without the option the same list has no thumbnails.
    prompter.answerText(env->file(QStringLiteral("ohnefotos.pdf")));
    // The constructor still sets the id and photo indexes; only imagesInList is switched off, so
    // every page must show just the two logos.
    ListPrintout plain(QStringLiteral("Mängelliste"), 4, true);
    plain.imagesInList = false;
    plain.rows = list.rows;
    print(plain, 4, QStringLiteral("Liste.pdf"));
    const QMap<int, int> none = PrintFixture::pdfImagesPerPage(env->file(QStringLiteral("ohnefotos.pdf")));
    for (int count : none)
        QCOMPARE(count, 2);
}

// Every third row (r % 3 == 0, ten rows) points to record 20 with 28 photos. The layout metrics
// are set by hand after before_print, so the page loop uses fixed widths.
void TestTablePrintout::dryRunPlacesLikeDrawing()
{
    // Record 20: more thumbnail lines than a page holds, so they carry over a page end.
    QList<QImage> photos;
    for (int i = 0; i < 28; ++i)
        photos << PrintFixture::picture(i % 3 ? 240 : 150, i % 3 ? 180 : 240, QColor(10, 20 * i, 200));
    QVERIFY(PrintFixture::addPhotos(20, photos, 400));

    ListPrintout list(QStringLiteral("Mängelliste"), 3, true);
    for (int r = 0; r < 30; ++r)
        list.addRow({QStringLiteral("M%1").arg(r), words(r, 10 + r % 30), words(r + 1, 4)},
                    r % 3 ? 90 + r : 20, r % 3 ? 0 : 28);
    QVERIFY(list.init(CWkPrintout::OutputPreview, QString(), false));
    QPainter painter(&list.pageImage);
    list.before_print(painter);
    list.columnWidths[0] = 150;
    list.columnWidths[1] = list.textWidth / 2;
    list.columnWidths[2] = list.textWidth - 150 - list.textWidth / 2 - 60;
    list.lineHeight = 20;
    list.gapWidth = 20;

    int row = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    QVector<QImage> carry;
    int pages = 0;
    bool carried = false;
    // Each page runs first as a dry run on copies of the state, then for real, and both must end
    // at the same row, cell positions and carried-over thumbnail count. The limit of 200 pages
    // ends the loop if layout stops advancing.
    while (row < list.rows.size() && pages < 200) {
        int dRow = row, d1 = p1, d2 = p2, d3 = p3, d4 = p4;
        QVector<QImage> dCarry = carry;
        const bool dryMore = list.print_page(painter, 3, dRow, d1, d2, d3, d4, true, dCarry);
        const bool more = list.print_page(painter, 3, row, p1, p2, p3, p4, false, carry);
        QCOMPARE(dryMore, more);
        QCOMPARE(dRow, row);
        QCOMPARE(QVector<int>({d1, d2, d3}), QVector<int>({p1, p2, p3}));
        QCOMPARE(dCarry.size(), carry.size());
        carried = carried || !carry.isEmpty();
        ++pages;
    }
    QCOMPARE(row, list.rows.size());
    QVERIFY(carried); // some thumbnails did wait for the next page
    QVERIFY(carry.isEmpty());
    // The run ends with discard_printer instead of after_print, so no output is produced.
    painter.end();
    list.discard_printer();
}

// At 5905 dots per metre (about 150 dpi), A4's 210 mm minus 35 mm of margins gives int(1033.46) =
// 1033 pixels, minus 90. The word grows until four copies at 9 pt need at least 1.25 times that
// width, so 9 pt overflows while about 7.2 pt would fit.
void TestTablePrintout::fontShrinksOnce()
{
    // Four columns of one long word each: too wide at 9 pt, narrow enough well above 6 pt.
    QImage probe(10, 10, QImage::Format_RGB32);
    probe.setDotsPerMeterX(5905);
    probe.setDotsPerMeterY(5905);
    QPainter painter(&probe);
    QFont nine(QStringLiteral("Arial"), 9);
    painter.setFont(nine);
    const int available = int((210 - 35) * 150 / 25.4) - 90;
    QString word = QStringLiteral("Bauwerksabdichtung");
    while (4 * painter.boundingRect(QRect(), 0, word).width() < available * 1.25)
        word += QLatin1Char('x');
    painter.end();

    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("klein.pdf"));
    prompter.answerText(pdf);
    ListPrintout list(QStringLiteral("Baustoffe:"), 4, false);
    for (int r = 0; r < 5; ++r)
        list.addRow({word, word, word, word});
    print(list, 4, QStringLiteral("Liste.pdf"));
    // Exactly one shrink warning with this title and text is expected, and no error. Afterwards
    // the list's contentsFont must still read 9 pt, and page 1 must contain the unbroken word.
    QCOMPARE(prompter.count(Prompter::Warning), 1);
    QCOMPARE(prompter.count(Prompter::Critical), 0);
    QCOMPARE(prompter.log().last().title, QStringLiteral("Warnung"));
    QCOMPARE(
        prompter.log().last().text,
        QStringLiteral("Die Tabelle konnte nicht formatiert werden.\n Die Schriftgröße wurde herabgesetzt."));
    QCOMPARE(list.contentsFont.pointSize(), 9);
    QVERIFY(PrintFixture::pdfPageText(pdf, 1).contains(word));
}

// The config starts at 6 pt, and two cells of 400 'W' cannot fit. The expected result is one
// error, no shrink warning, a released printer and no override cursor left behind.
void TestTablePrintout::tooWideAtSixPointsAbandons()
{
    CWkConfig::self()->contentsFont.setPointSize(6);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("zubreit.pdf"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    prompter.answerText(pdf);
    {
        ListPrintout list(QStringLiteral("Baustoffe:"), 2, false);
        const QString huge = QString(400, QLatin1Char('W'));
        list.addRow({huge, huge});
        print(list, 2, QStringLiteral("Liste.pdf"));
        QCOMPARE(prompter.count(Prompter::Warning), 0);
        QCOMPARE(prompter.count(Prompter::Critical), 1);
        QCOMPARE(prompter.log().last().title, QStringLiteral("Fehler"));
        QVERIFY(!list.printer);
        QVERIFY(!QApplication::overrideCursor());
    }
    // The abandoned run leaves the earlier file as it was, no partial file, and opens nothing.
    QFile kept(pdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older file"));
    // Hidden files are listed too, so a leftover temporary file whose name contains "zubreit"
    // would show up here.
    QCOMPARE(QDir(env->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("zubreit")),
             QStringList{QStringLiteral("zubreit.pdf")});
    QCOMPARE(opener.opened.size(), 0);
}

// With 70/60 margins the text area is narrow, which is why verifyFrame runs in narrow mode. The
// 1500-word paragraph is taller than the body, and the second row adds nine photos of record 12
// under its text.
void TestTablePrintout::oversizedContentStillEnds()
{
    // Wide margins, a paragraph taller than the body, and a row whose text and first
    // thumbnail line together exceed an empty page: every row still gets printed.
    CWkConfig *c = CWkConfig::self();
    c->leftMargin = 70;
    c->rightMargin = 70;
    c->topMargin = 60;
    c->bottomMargin = 60;
    QList<QImage> photos;
    for (int i = 0; i < 9; ++i)
        photos << PrintFixture::picture(240, 180, QColor(90, 20 * i, 20));
    QVERIFY(PrintFixture::addPhotos(12, photos, 300));

    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("uebergross.pdf"));
    prompter.answerText(pdf);
    ListPrintout list(QStringLiteral("Behinderungen:"), 2, true);
    list.addRow({QStringLiteral("Erste"), words(3, 1500)});
    list.addRow({QStringLiteral("Zweite"), words(4, 120)}, 12, 9);
    list.addRow({QStringLiteral("Dritte"), words(5, 3)});
    print(list, 2, QStringLiteral("Liste.pdf"));

    int pages = 0;
    QStringList texts;
    verifyFrame(pdf, QStringLiteral("Behinderungen:"), &pages, &texts, true);
    const QString all = texts.join(QLatin1Char('\n'));
    for (const QString &s : {QStringLiteral("Erste"), QStringLiteral("Zweite"), QStringLiteral("Dritte")})
        QVERIFY(all.contains(s));
    int thumbnails = 0;
    for (int count : PrintFixture::pdfImagesPerPage(pdf))
        thumbnails += count - 2;
    // Every one of the nine photos must appear exactly once as a thumbnail across all pages.
    QCOMPARE(thumbnails, 9);
}

// PdfPrintDialogProvider stands in for the print dialog and writes below "drucker". Printer output
// must show the dialog once, give a frame-complete PDF with list.pageCount pages, and open
// nothing.
void TestTablePrintout::printerOutputThroughDialogSeam()
{
    PdfPrintDialogProvider dialog(env->file(QStringLiteral("drucker")));
    RecordingOpener opener;
    ListPrintout list(QStringLiteral("Weisungen:"), 3, false);
    fillRows(list, 3, 30);
    const QVector<double> f = fractionsFor(3);
    list.print(false, QBitArray(), {}, QString(), f[0], f[1], f[2]);
    QCOMPARE(dialog.shown, 1);
    int pages = 0;
    verifyFrame(dialog.files.first(), QStringLiteral("Weisungen:"), &pages);
    QCOMPARE(pages, list.pageCount);
    QCOMPARE(opener.opened.size(), 0);
}

// Draws cells directly on the PDF printer. Each cell is 4.5 lines tall: ten lines must show only
// Zeile1 to Zeile3 and one "usw..." marker, while the two-line cell 400 units lower fits without a
// marker.
void TestTablePrintout::drawCellCutsWithMarker()
{
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("zelle.pdf"));
    ListPrintout list(QString(), 2, false);
    QVERIFY(list.init(CWkPrintout::OutputPdf, pdf, false));
    QPainter painter(list.printer);
    list.before_print(painter);
    painter.setFont(list.contentsFont);
    const int line = list.text_area_sl(painter, QStringLiteral("Zeile")).height();
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("Zeile%1").arg(i);
    list.draw_cell(painter, QRect(list.marginLeft, list.bodyTop, 600, 4 * line + line / 2),
                   ten.join(QLatin1Char('\n')));
    list.draw_cell(painter, QRect(list.marginLeft, list.bodyTop + 400, 600, 4 * line + line / 2),
                   QStringLiteral("Eins\nZwei"));
    painter.end();
    list.after_print();
    const QString text = PrintFixture::pdfPageText(pdf, 1);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(text.contains(QStringLiteral("Zeile%1").arg(i)));
    QVERIFY(!text.contains(QStringLiteral("Zeile4")));
    QCOMPARE(text.count(QStringLiteral("usw...")), 1);
    QVERIFY(text.contains(QStringLiteral("Eins")));
    QVERIFY(text.contains(QStringLiteral("Zwei")));
}

// QTEST_MAIN creates the application object that the modal preview and widgets need. The moc
// include is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestTablePrintout)
#include "tst_tableprintout.moc"
