/*
 * Drives CWkPrintout, the base of the printouts, through FramePrintout, which draws only the page
 * frame and one body line a page, to a PDF file, the printer and the preview. FramePrintout::run
 * follows the order a printout needs: setup through init, or through init_printer and
 * setOutput4PDF for a PDF kind; then before_print; then before_print_page, drawing,
 * after_print_page and new_page for each page; then painter.end and after_print. Message boxes,
 * file dialogs, the file opener and the print dialog are replaced by ScriptedPrompter,
 * RecordingOpener and PdfPrintDialogProvider, whose logs the tests read. Other tests cover PDF
 * name completion and replacement, margin, frame and logo geometry, text helpers, the preview
 * dialog, and CWkPdfFile, which replaces a target only with a whole file.
 */
#include "../lifecycle/tinymount.h"
#include "printfixture.h"
#include "testenv.h"

#include "platform/opener.h"
#include "platform/printdialogprovider.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "printing/cwkconfig.h"
#include "printing/cwkpdffile.h"
#include "printing/cwkprintout.h"
#include "printing/cwkprintpreview.h"
#include "printing/cwktexts.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/file.h>
#include <sys/stat.h>

namespace
{
// Draws the page frame and one body line on each of pages pages.
class FramePrintout : public CWkPrintout
{
public:
    using CWkPrintout::CWkPrintout;

    // Kind 0 with a PDF goes through init like the other outputs; a nonzero kind picks the
    // per-kind folder through setOutput4PDF. && binds before ?:, so the condition is the whole (o
    // == OutputPdf && kind). On failure discard_printer drops the printer, which tests check
    // through !printer.
    bool run(Output o, const QString &path, bool ask, int pages, int kind = 0)
    {
        setOutput(o);
        const bool ok =
            o == OutputPdf && kind ? init_printer() && setOutput4PDF(path, ask, kind) : init(o, path, ask);
        if (!ok) {
            discard_printer();
            return false;
        }
        QPainter painter(paintDevice());
        before_print(painter);
        // pageCount must be set before the first page's frame so the footer can print "Seite i/n".
        // new_page runs only between pages, so no blank page follows the last.
        pageCount = pages;
        for (int i = 1; i <= pages; ++i) {
            currentPage = i;
            before_print_page(painter);
            reset_clipping(painter);
            painter.setFont(contentsFont);
            painter.drawText(QRect(marginLeft, bodyTop, textWidth, 100), WrapFlags,
                             QStringLiteral("Inhalt der Seite %1").arg(i));
            after_print_page(painter);
            if (i < pages)
                new_page(painter);
        }
        painter.end();
        after_print();
        return true;
    }
};

// Collected while the modal preview is open, because the files are gone once it closes. existing
// holds the files that were there at that moment, and sizes holds the decoded picture sizes, with
// an empty size for any picture that would not read.
struct PreviewSeen {
    QStringList files;
    QStringList existing;
    QStringList labels;
    QList<QSize> sizes;
};

// Looks at the modal preview when it shows, pages through it and closes it.
void inspectPreview(PreviewSeen *seen)
{
    // The preview is modal, so run() does not return until it closes. A timer firing every 10 ms
    // from the dialog's event loop finds the preview, then stops and deletes itself.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [seen, timer] {
        auto *preview = qobject_cast<CWkPrintPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return; // not shown yet
        timer->stop();
        timer->deleteLater();
        seen->files = preview->files;
        // Setting WERKOLOG_KEEP_OUTPUT to a folder keeps copies of the page pictures there to look
        // at by hand.
        const QString keep = qEnvironmentVariable("WERKOLOG_KEEP_OUTPUT");
        for (const QString &f : preview->files) {
            if (!keep.isEmpty())
                QFile::copy(f, QDir(keep).filePath(QFileInfo(f).fileName()));
            if (QFile::exists(f))
                seen->existing << f;
            seen->sizes << QImage(f).size();
        }
        // Three labels: the first page, after next, and after two previous steps. On three pages
        // that is page 1, page 2, then back past page 1 to page 3, so wrapping backwards is seen
        // too.
        seen->labels << preview->pageLabel->text();
        preview->next();
        seen->labels << preview->pageLabel->text();
        preview->previous();
        preview->previous();
        seen->labels << preview->pageLabel->text();
        preview->accept();
    });
    timer->start(10);
}
} // namespace

class TestPrintout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pdfNameCompletion_data();
    void pdfNameCompletion();
    void pdfDialogPerKindFolder();
    void lockedPdfAsksAgain();
    void completedNameIsAskedAbout();
    void marginsFromMillimetres();
    void frameGeometry();
    void logoScalingAndAlignment();
    void pageText();
    void textHelpers();
    void pdfFrameOnEveryPage();
    void rightBottomTextWhenAsked();
    void noBlankPageInFront();
    void pdfOpenedOnlyWhenChosen();
    void printerOutputThroughDialogSeam();
    void previewPicturesAndCleanup();
    void previewPagesOnAFullDiskAreReported();
    void previewDialogNavigation();
    void abandonedRunLeavesNothing();
    void pdfTakesItsNameOnlyWhole();
    void missingFrameTableReportsOnce();

private:
    std::unique_ptr<TestEnv> env;
    QString doc;
};

void TestPrintout::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // German locale, so dates come out with German weekday names as textHelpers expects.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    doc = env->file(QStringLiteral("projekt.wl2"));
    // The document opened here supplies the frame's header and footer texts and logos; tests that
    // reopen it with another frame reopen it plain before they end.
    QVERIFY(PrintFixture::open(doc));
}

void TestPrintout::init()
{
    // Runs before each test: some tests change margins on the singleton, and the frame tests
    // assume 20, 15, 10 and 15 mm.
    CWkConfig *c = CWkConfig::self();
    c->leftMargin = 20;
    c->rightMargin = 15;
    c->topMargin = 10;
    c->bottomMargin = 15;
}

void TestPrintout::pdfNameCompletion_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // ".pdf" is added unless the name already ends in it, in any letter case; "a.txt" keeps its
    // suffix and gets ".pdf" after it.
    QTest::newRow("no suffix") << "/a/x"
                               << "/a/x.pdf";
    QTest::newRow("upper case stays") << "/a/a.PDF"
                                      << "/a/a.PDF";
    QTest::newRow("other suffix") << "/a/a.txt"
                                  << "/a/a.txt.pdf";
    QTest::newRow("already pdf") << "/a/b.pdf"
                                 << "/a/b.pdf";
}

void TestPrintout::pdfNameCompletion()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(CWkPrintout::complete_pdf_name(in), out);
}

void TestPrintout::pdfDialogPerKindFolder()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString chosenDir = env->file(QStringLiteral("ausgabe"));
    QDir().mkpath(chosenDir);
    prompter.answerText(chosenDir + QStringLiteral("/x"));
    FramePrintout p(nullptr, QStringLiteral("Liste"));
    // Kind 2 first proposes the reports folder under the application directory. The answer ".../x"
    // is completed to x.pdf, and the chosen folder is stored under the key checked below.
    QVERIFY(p.run(CWkPrintout::OutputPdf, QStringLiteral("Liste.pdf"), true, 1, 2));
    QCOMPARE(prompter.log().first().kind, Prompter::SaveFile);
    QCOMPARE(prompter.log().first().title, QStringLiteral("Speichern als PDF-Dokument"));
    QCOMPARE(prompter.log().first().text,
             QCoreApplication::applicationDirPath() + QStringLiteral("/reports/Liste.pdf"));
    QCOMPARE(p.pdfPath, chosenDir + QStringLiteral("/x.pdf"));
    QVERIFY(QFile::exists(chosenDir + QStringLiteral("/x.pdf")));
    QCOMPARE(QSettings().value(QStringLiteral("PDFExport/stdDeficiencyListPDFDir")).toString(), chosenDir);

    // The next dialog of that kind starts there; without the dialog nothing is stored.
    prompter.clear();
    // An empty answer cancels the dialog; the run fails and leaves no printer behind.
    prompter.answerText(QString()); // cancel
    FramePrintout again(nullptr, QStringLiteral("Liste"));
    QVERIFY(!again.run(CWkPrintout::OutputPdf, QStringLiteral("Liste.pdf"), true, 1, 2));
    QCOMPARE(prompter.log().first().text, chosenDir + QStringLiteral("/Liste.pdf"));
    QVERIFY(!again.printer);

    // Without a kind a bare name is proposed in the printout's last PDF folder.
    prompter.clear();
    prompter.answerText(QString());
    FramePrintout bare(nullptr, QStringLiteral("Bericht"));
    // setDir gives the printout's own last folder, used when no kind is given.
    bare.setDir(env->file(QStringLiteral("letzte")));
    QVERIFY(!bare.run(CWkPrintout::OutputPdf, QStringLiteral("Bericht.pdf"), true, 1));
    QCOMPARE(prompter.log().first().text, env->file(QStringLiteral("letzte/Bericht.pdf")));

    const QString silent = env->file(QStringLiteral("silent/bericht"));
    QDir().mkpath(env->file(QStringLiteral("silent")));
    FramePrintout quiet(nullptr, QStringLiteral("Bericht"));
    // Without the dialog the bare name is completed and written, and the key checked below stays
    // absent, so only an answered dialog stores a folder.
    QVERIFY(quiet.run(CWkPrintout::OutputPdf, silent, false, 1, 3));
    QVERIFY(QFile::exists(silent + QStringLiteral(".pdf")));
    QVERIFY(!QSettings().contains(QStringLiteral("PDFExport/stdEntryPDFDir")));
}

void TestPrintout::lockedPdfAsksAgain()
{
    // A name that is taken by a folder cannot be replaced: "Dateifehler", then the dialog again.
    const QString blocked = env->file(QStringLiteral("blocked.pdf"));
    // A folder with content under the PDF's name cannot be replaced by a file.
    QDir().mkpath(blocked + QStringLiteral("/inner"));
    ScriptedPrompter prompter;
    RecordingOpener opener;
    prompter.answerText(blocked);
    prompter.answerText(env->file(QStringLiteral("frei.pdf")));
    FramePrintout p(nullptr, QStringLiteral("Liste"));
    QVERIFY(p.run(CWkPrintout::OutputPdf, QStringLiteral("Liste.pdf"), true, 1, 2));
    // Log order is dialog, error, dialog, so entry 2 is the second save dialog; it opens at the
    // refused path so the user can change just the name.
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QCOMPARE(prompter.count(Prompter::SaveFile), 2);
    QVERIFY(prompter.hasText(QStringLiteral("existiert bereits und kann nicht überschrieben werden")));
    QCOMPARE(prompter.log().at(2).text, blocked); // the second dialog starts at the refused file
    QCOMPARE(p.pdfPath, env->file(QStringLiteral("frei.pdf")));

    // Without the dialog the run just fails.
    prompter.clear();
    FramePrintout q(nullptr, QStringLiteral("Liste"));
    // Asked for nothing, the same path gives one error and a failed run, with no second dialog.
    QVERIFY(!q.run(CWkPrintout::OutputPdf, blocked, false, 1, 2));
    QCOMPARE(prompter.count(Prompter::Critical), 1);
}

void TestPrintout::completedNameIsAskedAbout()
{
    // The dialog asked about "x" only; the PDF goes to "x.pdf", which is someone's file.
    const QString dir = env->file(QStringLiteral("vorhanden"));
    // A file the user made, which the PDF run must not overwrite without a yes.
    QDir().mkpath(dir);
    const QString kept = dir + QStringLiteral("/x.pdf");
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const auto keptBytes = [&kept] {
        QFile file(kept);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // With the per-kind folder a "no" goes back to the dialog, as the dialog's own question does.
    prompter.answerText(dir + QStringLiteral("/x"));
    // Answers are taken in order: the name "x" for the dialog, No for the overwrite warning, then
    // an empty name that cancels the second dialog.
    prompter.answer(QMessageBox::No);
    prompter.answerText(QString());
    FramePrintout listed(nullptr, QStringLiteral("Liste"));
    QVERIFY(!listed.run(CWkPrintout::OutputPdf, QStringLiteral("Liste.pdf"), true, 1, 2));
    // Entry 0 is the first dialog and entry 1 the warning. Entry 2 is the second dialog, which
    // starts at the name as typed, in native separators, not at the completed x.pdf.
    QCOMPARE(prompter.count(Prompter::SaveFile), 2);
    QCOMPARE(prompter.log().at(1).kind, Prompter::Warning);
    QVERIFY2(prompter.hasText(QStringLiteral("x.pdf already exists.")), qPrintable(prompter.dump()));
    QCOMPARE(prompter.log().at(2).text, QDir::toNativeSeparators(dir + QStringLiteral("/x")));
    QCOMPARE(keptBytes(), QByteArray("mine"));

    // Without a kind a "no" ends the run.
    prompter.clear();
    prompter.answerText(dir + QStringLiteral("/x"));
    prompter.answer(QMessageBox::No);
    FramePrintout plain(nullptr, QStringLiteral("Bericht"));
    // Without a kind, No ends the run after one dialog, and the file keeps its bytes.
    QVERIFY(!plain.run(CWkPrintout::OutputPdf, QStringLiteral("Bericht.pdf"), true, 1));
    QCOMPARE(prompter.count(Prompter::SaveFile), 1);
    QCOMPARE(keptBytes(), QByteArray("mine"));

    // A "yes" replaces it; a name given whole is not asked about again.
    prompter.clear();
    prompter.answerText(dir + QStringLiteral("/x"));
    prompter.answer(QMessageBox::Yes);
    FramePrintout replaced(nullptr, QStringLiteral("Bericht"));
    // Yes lets the PDF replace the file, which then starts with "%PDF".
    QVERIFY(replaced.run(CWkPrintout::OutputPdf, QStringLiteral("Bericht.pdf"), true, 1));
    QVERIFY(keptBytes().startsWith("%PDF"));
    prompter.clear();
    prompter.answerText(kept);
    FramePrintout whole(nullptr, QStringLiteral("Bericht"));
    QVERIFY(whole.run(CWkPrintout::OutputPdf, QStringLiteral("Bericht.pdf"), true, 1, 2));
    // The answer already ends in .pdf, so completion changes nothing and no extra question is
    // asked.
    QCOMPARE(prompter.count(Prompter::Warning), 0);
}

void TestPrintout::marginsFromMillimetres()
{
    FramePrintout p(nullptr, QString());
    p.setOutput(CWkPrintout::OutputPdf);
    QVERIFY(p.init_printer());
    QVERIFY(p.setOutput4PDF(env->file(QStringLiteral("m.pdf")), false, 0));
    // Half the difference between the paper and printable widths is the unprintable border on each
    // side, in mm. The configured margin counts from the paper edge, so the device margin is (20 -
    // border) mm at 150 dpi: with no border, 20 * 150 / 25.4 gives 118 pixels.
    const QRectF paper = p.printer->paperRect(QPrinter::Millimeter);
    const QRectF page = p.printer->pageRect(QPrinter::Millimeter);
    const double border = (paper.width() - page.width()) / 2;
    QCOMPARE(p.marginLeft, int(qMax(0.0, 20 - border) * 150 / 25.4));
    QCOMPARE(p.logoBoxHeight, 147);

    // A margin inside the unprintable border becomes 0; hand-edited margins are clamped.
    CWkConfig::self()->leftMargin = 0;
    // 0 mm lies inside any border and gives 0. 500 mm is clamped to the 70 mm maximum before the
    // border is taken off.
    CWkConfig::self()->rightMargin = 500;
    p.update_margins();
    QCOMPARE(p.marginLeft, 0);
    QCOMPARE(p.marginRight, int(qMax(0.0, 70 - border) * 150 / 25.4));
    p.discard_printer();
}

void TestPrintout::frameGeometry()
{
    PrintFixture::Frame noHeader;
    // Three empty header texts give no header line, and the printout below gets an empty name, so
    // no title lines either.
    noHeader.header = QStringList{QString(), QString(), QString()};
    QVERIFY(PrintFixture::open(doc, noHeader));
    {
        FramePrintout p(nullptr, QString());
        QVERIFY(p.init(CWkPrintout::OutputPreview, QString(), false));
        // Preview output paints into pageImage instead of the printer.
        QImage &device = p.pageImage;
        QPainter painter(&device);
        p.before_print(painter);
        QCOMPARE(p.headerHeight, 0); // a logo adds no spacing without header texts
        QCOMPARE(p.titleHeight, 0);
        QCOMPARE(p.titleGap, 0);
        QCOMPARE(p.logoHeight, 147);
        // bodyTop adds margin, header, logo and the fixed 39 the test expects; bodyBottom is the
        // body's last row, hence the -1.
        QCOMPARE(p.bodyTop, p.marginTop + p.headerHeight + p.logoHeight + 39);
        QCOMPARE(p.bodyBottom, p.bodyTop + p.bodyHeight - 1);
        QCOMPARE(p.textWidth, p.page_size().width() - p.marginLeft - p.marginRight);
        painter.end();
        p.discard_printer();
    }
    QVERIFY(PrintFixture::open(doc));
    {
        FramePrintout p(nullptr, QStringLiteral("Mängelliste"));
        QVERIFY(p.init(CWkPrintout::OutputPreview, QString(), false));
        QPainter painter(&p.pageImage);
        p.before_print(painter);
        // frame_text_area with an empty rectangle and TestText measures the height of one line in
        // the given font.
        const auto line = [&](const QFont &font) {
            painter.setFont(font);
            return p.frame_text_area(painter, QRect(), CWkPrintout::TestText, CWkPrintout::SingleLineFlags)
                .height();
        };
        const int headerLine = line(p.headerFont);
        const int titleLine = line(p.titleFont);
        int headerTexts = 0;
        for (const CWkTextInfo &t : qAsConst(p.headerTexts))
            headerTexts = qMax(headerTexts, t.height);
        QVERIFY(qAbs(headerTexts - headerLine) <= 1); // one line each
        // The header band is the tallest header text plus three quarters of a header line before
        // the logo: with a 40 pixel line, 40 + 30 = 70. The title takes two title lines in
        // bodyTop.
        QCOMPARE(p.headerHeight,
                 int(headerTexts + 0.75 * headerLine)); // one header line plus the logo spacing
        QCOMPARE(p.titleHeight, titleLine);
        QCOMPARE(p.bodyTop, p.marginTop + p.headerHeight + p.logoHeight + 2 * titleLine + 39);
        // The first header text starts at the left margin, and the third ends at the right edge of
        // the text width.
        QCOMPARE(p.headerTexts[0].x, p.marginLeft);
        QCOMPARE(p.headerTexts[2].x + p.headerTexts[2].width, p.marginLeft + p.textWidth);
        painter.end();
        p.discard_printer();
    }
}

void TestPrintout::logoScalingAndAlignment()
{
    const QImage wide(3000, 600, QImage::Format_RGB32);
    const QImage flat(1200, 100, QImage::Format_RGB32);
    // The picture is scaled to fit inside 1000 by 147, keeping its ratio. 3000 by 600 is limited
    // by height: 147 / 600 of 3000 is 735. 1200 by 100 is limited by width: 1000 / 1200 of 100 is
    // 83.
    QCOMPARE(CWkPrintout::scale_image(1000, 147, wide).size(), QSize(735, 147));
    QCOMPARE(CWkPrintout::scale_image(1000, 147, flat).size(), QSize(1000, 83));
    // bump_alignment steps 1, 2, 3 and back to 1. When both logos have the same alignment the
    // second is bumped, so right and right gives left, and left and left gives centre.
    QCOMPARE(CWkPrintout::bump_alignment(1), 2);
    QCOMPARE(CWkPrintout::bump_alignment(2), 3);
    QCOMPARE(CWkPrintout::bump_alignment(3), 1);

    PrintFixture::Frame both;
    both.align1 = 3;
    both.align2 = 3;
    QVERIFY(PrintFixture::open(doc, both));
    FramePrintout right(nullptr, QString());
    QCOMPARE(right.logo1Align, 3);
    QCOMPARE(right.logo2Align, 1); // both right: the second goes left
    QVERIFY(!right.logo1.isNull());
    QVERIFY(!right.logo2.isNull());
    both.align1 = both.align2 = 1;
    QVERIFY(PrintFixture::open(doc, both));
    FramePrintout left(nullptr, QString());
    QCOMPARE(left.logo2Align, 2); // both left: the second is centred
    // Reopened with the plain frame for the tests after this one.
    QVERIFY(PrintFixture::open(doc));
}

void TestPrintout::pageText()
{
    const QString t = CWkTexts::self()->text(40);
    // Text number 40 is filled with the current and total pages. A text without its placeholders,
    // even one that looks like a placeholder, comes back as given.
    QCOMPARE(CWkPrintout::page_text(t, 2, 5), QStringLiteral("Seite 2/5"));
    QCOMPARE(CWkPrintout::page_text(t, 3, 7), QStringLiteral("Seite 3/7"));
    QCOMPARE(CWkPrintout::page_text(QStringLiteral("Blatt"), 3, 7), QStringLiteral("Blatt"));
    QCOMPARE(CWkPrintout::page_text(QStringLiteral("${Page.cur}"), 3, 7), QStringLiteral("${Page.cur}"));
}

void TestPrintout::textHelpers()
{
    QImage image(1000, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    FramePrintout p(nullptr, QString());
    // The width of "Alpha Beta" exactly, so "Gamma" wraps to a second line. A word wider than the
    // width is not split but gets a line of its own.
    const int width = p.text_area_sl(painter, QStringLiteral("Alpha Beta")).width();
    QCOMPARE(p.break_line(painter, width, QStringLiteral("Alpha Beta Gamma")),
             QStringList({QStringLiteral("Alpha Beta"), QStringLiteral("Gamma")}));
    const int narrow = p.text_area_sl(painter, QStringLiteral("Beta")).width();
    QCOMPARE(
        p.break_line(painter, narrow, QStringLiteral("Beta Unterschriftenfeld Beta")),
        QStringList({QStringLiteral("Beta"), QStringLiteral("Unterschriftenfeld"), QStringLiteral("Beta")}));

    // Each cell is trimmed and the cells are joined by newlines; no cells give an empty string.
    QCOMPARE(CWkPrintout::cell2str({CText(QStringLiteral(" a")), CText(QStringLiteral("b "))}),
             QStringLiteral("a\nb"));
    QCOMPARE(CWkPrintout::cell2str({}), QString());
    // An impossible date such as 30 February and an empty string both give a null string. A valid
    // date comes out with its German weekday as dd.MM.yy.
    QVERIFY(CWkPrintout::reformat_date(QStringLiteral("2010-02-30")).isNull());
    QVERIFY(CWkPrintout::reformat_date(QString()).isNull());
    QCOMPARE(CWkPrintout::reformat_date(QStringLiteral("2010-03-02")), QStringLiteral("Dienstag, 02.03.10"));
}

void TestPrintout::pdfFrameOnEveryPage()
{
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("frame.pdf"));
    FramePrintout p(nullptr, QStringLiteral("Testausdruck"));
    // Each page is checked for every frame text, its own body line and the page number on its last
    // line.
    QVERIFY(p.run(CWkPrintout::OutputPdf, pdf, false, 3));
    QCOMPARE(PrintFixture::pdfPages(pdf), 3);
    const QMap<int, int> images = PrintFixture::pdfImagesPerPage(pdf);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PrintFixture::pdfPageText(pdf, page);
        for (const QString &s :
             {QStringLiteral("Neubau Kita Sonnenschein"), QStringLiteral("Bauherr: Stadt Musterstadt"),
              QStringLiteral("Bauleitung: Weber"), QStringLiteral("Testausdruck"),
              QStringLiteral("Fusszeile links"), QStringLiteral("Fusszeile Mitte"),
              QStringLiteral("Fusszeile rechts"), QStringLiteral("Alle Rechte vorbehalten.")})
            QVERIFY2(text.contains(s), qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(s)));
        QVERIFY(text.contains(QStringLiteral("Inhalt der Seite %1").arg(page)));
        QVERIFY2(PrintFixture::lastLine(text).contains(QStringLiteral("Seite %1/3").arg(page)),
                 qPrintable(PrintFixture::lastLine(text)));
        // The right bottom text is off unless printRightBottomText is set, and each page carries
        // the two logos as images.
        QVERIFY(!text.contains(QStringLiteral("Unterschrift Bauleitung"))); // right bottom text is off
        QCOMPARE(images.value(page), 2);                                    // both logos
    }
}

void TestPrintout::rightBottomTextWhenAsked()
{
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("signatur.pdf"));
    FramePrintout p(nullptr, QStringLiteral("Bericht"));
    // With the flag set, the text shares the bottom line with the page number and comes after it.
    p.printRightBottomText = true;
    QVERIFY(p.run(CWkPrintout::OutputPdf, pdf, false, 1));
    const QString bottom = PrintFixture::lastLine(PrintFixture::pdfPageText(pdf, 1));
    QVERIFY2(bottom.contains(QStringLiteral("Unterschrift Bauleitung")), qPrintable(bottom));
    QVERIFY(bottom.indexOf(QStringLiteral("Seite 1/1")) < bottom.indexOf(QStringLiteral("Unterschrift")));
}

void TestPrintout::noBlankPageInFront()
{
    // Pages begun the way the photo albums begin them: a new page before each one.
    RecordingOpener opener;
    const QString pdf = env->file(QStringLiteral("album.pdf"));
    FramePrintout p(nullptr, QStringLiteral("Bilder"));
    QVERIFY(p.init(CWkPrintout::OutputPdf, pdf, false));
    QPainter painter(p.printer);
    p.before_print(painter);
    p.pageCount = 2;
    for (int i = 1; i <= 2; ++i) {
        // new_page is called before the first page too; the count of two pages shows that this
        // call adds no blank page in front.
        p.new_page(painter);
        p.currentPage = i;
        p.before_print_page(painter);
        p.after_print_page(painter);
    }
    painter.end();
    p.after_print();
    QCOMPARE(PrintFixture::pdfPages(pdf), 2);
    QVERIFY(PrintFixture::pdfPageText(pdf, 1).contains(QStringLiteral("Seite 1/2")));
}

void TestPrintout::pdfOpenedOnlyWhenChosen()
{
    RecordingOpener opener;
    ScriptedPrompter prompter;
    FramePrintout quiet(nullptr, QString());
    QVERIFY(quiet.run(CWkPrintout::OutputPdf, env->file(QStringLiteral("quiet.pdf")), false, 1));
    // A PDF written without the dialog is not opened.
    QCOMPARE(opener.opened.size(), 0);

    // A name with shell characters is opened as a file URL, never through a shell.
    const QString odd = env->file(QStringLiteral("Bericht \"$(touch x)\" #1.pdf"));
    prompter.answerText(odd);
    FramePrintout chosen(nullptr, QString());
    QVERIFY(chosen.run(CWkPrintout::OutputPdf, QStringLiteral("Bericht.pdf"), true, 1, 3));
    QCOMPARE(opener.opened.size(), 1);
    // The path round-trips through QUrl::fromLocalFile unchanged, quotes, "$(...)" and "#"
    // included, and the file exists under that exact name.
    QCOMPARE(opener.opened.first(), QUrl::fromLocalFile(odd));
    QCOMPARE(opener.opened.first().toLocalFile(), odd);
    QVERIFY(QFile::exists(odd));
}

void TestPrintout::printerOutputThroughDialogSeam()
{
    // The provider takes the print dialog's place and records how often it was shown and the files
    // produced, which are read as PDFs here.
    PdfPrintDialogProvider dialog(env->file(QStringLiteral("printed")));
    RecordingOpener opener;
    FramePrintout p(nullptr, QStringLiteral("Druck"));
    QVERIFY(p.run(CWkPrintout::OutputPrinter, QString(), true, 2));
    QCOMPARE(dialog.shown, 1);
    QCOMPARE(dialog.files.size(), 1);
    QCOMPARE(PrintFixture::pdfPages(dialog.files.first()), 2);
    QVERIFY(PrintFixture::pdfPageText(dialog.files.first(), 2).contains(QStringLiteral("Seite 2/2")));
    // Printing to the printer opens nothing afterwards.
    QCOMPARE(opener.opened.size(), 0);

    // A refused dialog fails the run and leaves no printer behind.
    dialog.accept = false;
    FramePrintout cancelled(nullptr, QStringLiteral("Druck"));
    QVERIFY(!cancelled.run(CWkPrintout::OutputPrinter, QString(), true, 2));
    QVERIFY(!cancelled.printer);
}

void TestPrintout::previewPicturesAndCleanup()
{
    PreviewSeen seen;
    inspectPreview(&seen);
    FramePrintout p(nullptr, QStringLiteral("Vorschau"));
    // The preview writes one JPEG per page, named picture_0001.jpeg and up, into the private temp
    // folder. Each is at least 1024 wide, with the A4 ratio 297 / 210 (about 1.414) to within
    // 0.01.
    QVERIFY(p.run(CWkPrintout::OutputPreview, QString(), false, 3));
    QCOMPARE(seen.files.size(), 3);
    QCOMPARE(seen.existing, seen.files);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(
            seen.files.at(i).endsWith(QStringLiteral("picture_%1.jpeg").arg(i + 1, 4, 10, QLatin1Char('0'))));
        QVERIFY(seen.files.at(i).startsWith(TempFolder::path())); // private folder, not the shared /tmp
        QVERIFY(seen.sizes.at(i).width() >= 1024);
        QVERIFY(qAbs(double(seen.sizes.at(i).height()) / seen.sizes.at(i).width() - 297.0 / 210.0) < 0.01);
    }
    QCOMPARE(seen.labels, QStringList({QStringLiteral("Seite 1/3"), QStringLiteral("Seite 2/3"),
                                       QStringLiteral("Seite 3/3")}));
    // After the preview closes, its files are removed, pictureFiles is cleared and the printer is
    // gone.
    for (const QString &f : seen.files)
        QVERIFY(!QFile::exists(f));
    QVERIFY(p.pictureFiles.isEmpty());
    QVERIFY(!p.printer);
}

void TestPrintout::previewPagesOnAFullDiskAreReported()
{
    // The page pictures go to the private temp folder; a small file system there fills up.
    TinyMount disk(TempFolder::path(), "12k");
    // TinyMount puts a 12 KiB tmpfs over the temp folder; the spacer then fills it with unbuffered
    // 1 KiB writes until one falls short.
    if (!disk.ok())
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    {
        QFile spacer(TempFolder::filePath(QStringLiteral("spacer")));
        QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 's');
        while (spacer.write(block) == block.size()) {
        }
    }
    ScriptedPrompter prompter;
    PreviewSeen seen;
    inspectPreview(&seen);
    FramePrintout p(nullptr, QStringLiteral("Vorschau"));
    // The run's result is not checked; only how the failure is reported.
    p.run(CWkPrintout::OutputPreview, QString(), false, 3);
    // Said once, not once a page, and every page keeps its place (unwritten ones show white).
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    // The message carries the system's error text. Each page's file is either missing, empty or a
    // readable picture, never a broken one.
    QVERIFY2(prompter.log().first().text.contains(QStringLiteral("No space left on device")),
             qPrintable(prompter.log().first().text));
    QCOMPARE(seen.files.size(), 3);
    for (const QString &file : qAsConst(seen.files))
        QVERIFY(!QFile::exists(file) || QFileInfo(file).size() == 0 || !QImage(file).isNull());
}

void TestPrintout::previewDialogNavigation()
{
    // Three white A4-shaped pictures in a folder of their own; a preview deletes the files it was
    // given when it goes.
    const QString dir = TempFolder::createDir(QStringLiteral("nav-"));
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files << dir + QStringLiteral("/p%1.jpeg").arg(i);
        QVERIFY(PrintFixture::picture(210, 297, Qt::white).save(files.last()));
    }
    {
        CWkPrintPreview one(nullptr, files.mid(0, 1));
        QCOMPARE(one.windowTitle(), QStringLiteral("Druck-Ansicht"));
        // Before display the label reads 0/0. On a single page, next stays at index 0.
        QCOMPARE(one.pageLabel->text(), QStringLiteral("Seite 0/0"));
        one.display(0);
        one.next();
        QCOMPARE(one.current, 0);
        one.previous();
        QCOMPARE(one.pageLabel->text(), QStringLiteral("Seite 1/1"));
    }
    // Destroying the preview removed the file it showed.
    QVERIFY(!QFile::exists(files.at(0)));
    {
        // The list p2, p3, p2 holds one file twice. previous on the first page wraps to 3/3, and
        // next on the last page wraps to 1/3.
        CWkPrintPreview three(nullptr, files.mid(1) << files.at(1));
        three.display(0);
        three.previous();
        QCOMPARE(three.pageLabel->text(), QStringLiteral("Seite 3/3"));
        three.next();
        QCOMPARE(three.pageLabel->text(), QStringLiteral("Seite 1/3"));
    }
    {
        // With no files, next and previous do nothing and the label stays 0/0.
        CWkPrintPreview empty(nullptr, {});
        empty.next();
        empty.previous();
        QCOMPARE(empty.pageLabel->text(), QStringLiteral("Seite 0/0"));
    }
}

void TestPrintout::abandonedRunLeavesNothing()
{
    RecordingOpener opener;
    ScriptedPrompter prompter;
    const QString pdf = env->file(QStringLiteral("abandoned.pdf"));
    prompter.answerText(pdf);
    {
        FramePrintout p(nullptr, QStringLiteral("Abbruch"));
        p.setOutput(CWkPrintout::OutputPdf);
        QVERIFY(p.init_printer());
        // Kind 2 with the dialog; the scripted answer names abandoned.pdf.
        QVERIFY(p.setOutput4PDF(QStringLiteral("x.pdf"), true, 2));
        QPainter painter(p.printer);
        p.before_print(painter);
        // before_print sets the wait cursor; the run is then left without after_print.
        QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                 Qt::WaitCursor);
        p.before_print_page(painter);
        painter.end();
        // destroyed with the run still open
    }
    // Destroying the unfinished run removes the wait cursor, leaves no PDF under the chosen name
    // and opens nothing.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(opener.opened.size(), 0);

    // A finished file is never taken away by a later run that is cancelled.
    const QString done = env->file(QStringLiteral("fertig.pdf"));
    FramePrintout p(nullptr, QStringLiteral("Zweimal"));
    QVERIFY(p.run(CWkPrintout::OutputPdf, done, false, 1));
    prompter.answerText(QString());
    // The same printout, run again and cancelled in the dialog, leaves the first run's file in
    // place.
    QVERIFY(!p.run(CWkPrintout::OutputPdf, QStringLiteral("x.pdf"), true, 1, 2));
    QVERIFY(QFile::exists(done));
}

void TestPrintout::pdfTakesItsNameOnlyWhole()
{
    const QString dir = env->file(QStringLiteral("ganz"));
    QVERIFY(QDir().mkpath(dir));
    const QString target = dir + QStringLiteral("/Liste.pdf");
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto others = [&]() {
        QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        names.removeOne(QStringLiteral("Liste.pdf"));
        return names;
    };
    const QByteArray earlier = "%PDF-1.4 earlier\n%%EOF\n";
    QVERIFY(write(target, earlier));
    // The earlier file's mode 0640 lacks other-read and group-write, and the whole file replacing
    // it must keep that.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    QString error;

    // Cut off, dropped or never ended: the earlier file stays, nothing is left beside it.
    for (const QByteArray &written : {QByteArray("%PDF-1.4 half a fi"), QByteArray()}) {
        // The temporary file lies in the target's folder. Bytes without the trailing %%EOF that
        // whole files end with are refused at commit with an error, and an empty file is
        // discarded. Either way the earlier file and the folder stay as they were.
        CWkPdfFile file;
        QVERIFY(file.start(target, &error));
        QVERIFY(QFileInfo(file.writingPath()).absolutePath() == dir);
        QVERIFY(write(file.writingPath(), written));
        if (written.isEmpty()) {
            file.discard();
        } else {
            QVERIFY(!file.commit(&error));
            QVERIFY(!error.isEmpty());
        }
        QCOMPARE(read(target), earlier);
        QCOMPARE(others(), QStringList());
    }
    {
        // Started and destroyed without commit or discard: the same outcome.
        CWkPdfFile file;
        QVERIFY(file.start(target, &error));
    } // a run that goes away unfinished
    QCOMPARE(read(target), earlier);
    QCOMPARE(others(), QStringList());

    // A whole file replaces the earlier one and keeps its permissions.
    const QByteArray whole = "%PDF-1.4 whole\n%%EOF\n";
    CWkPdfFile file;
    QVERIFY(file.start(target, &error));
    QVERIFY(write(file.writingPath(), whole));
    QVERIFY2(file.commit(&error), qPrintable(error));
    QCOMPARE(read(target), whole);
    // The earlier file's permission bits carry over to the new one.
    QCOMPARE(QFile::permissions(target) & (QFile::ReadOther | QFile::WriteGroup), QFileDevice::Permissions());
    QCOMPARE(others(), QStringList());

    // A rewrite (the photo pass) is given the bytes written so far while the file it writes is
    // the only one beside the target: a run killed meanwhile leaves one file for the next run.
    const QByteArray rewritten = "%PDF-1.4 rewritten\n%%EOF\n";
    // The callback gets the bytes written so far and writes the replacement to out; commit then
    // moves the rewritten bytes, not the first ones, to the target.
    CWkPdfFile run;
    QVERIFY(run.start(target, &error));
    QVERIFY(write(run.writingPath(), whole));
    QByteArray given;
    QStringList beside;
    QVERIFY2(run.rewrite(
                 [&](const char *data, qint64 size, QIODevice *out) {
                     given = QByteArray(data, int(size));
                     beside = others();
                     return out->write(rewritten) == rewritten.size();
                 },
                 &error),
             qPrintable(error));
    QCOMPARE(given, whole);
    QCOMPARE(beside, QStringList{QFileInfo(run.writingPath()).fileName()});
    QVERIFY2(run.commit(&error), qPrintable(error));
    QCOMPARE(read(target), rewritten);
    QCOMPARE(others(), QStringList());

    // The temporary file of a killed run goes with the next run for the name; a live run's stays.
    const QString killed = dir + QStringLiteral("/.Liste.pdf.save-abcdef.tmp");
    const QString live = dir + QStringLiteral("/.Liste.pdf.save-ghijkl.tmp");
    QVERIFY(write(killed, "%PDF-1.4 ha") && write(live, "%PDF-1.4 ha"));
    QFile holder(live);
    // The exclusive flock held here marks a live run's temporary file. The unlocked file with the
    // same naming pattern belongs to a killed run and goes when the next run for the name starts.
    QVERIFY(holder.open(QIODevice::ReadOnly) && ::flock(holder.handle(), LOCK_EX | LOCK_NB) == 0);
    CWkPdfFile next;
    QVERIFY(next.start(target, &error));
    QVERIFY(!QFile::exists(killed));
    QVERIFY(QFile::exists(live));
    next.discard();
    holder.close();
    QFile::remove(live);

    // A folder of the name is never replaced.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/Ordner.pdf")));
    // start refuses a folder under the target name.
    QVERIFY(!CWkPdfFile().start(dir + QStringLiteral("/Ordner.pdf"), &error));
}

void TestPrintout::missingFrameTableReportsOnce()
{
    ScriptedPrompter prompter;
    {
        QSqlDatabase db = CWkPrintout::database();
        QSqlQuery q(db);
        // The frame table is dropped in the document's database, so reading the frame in the
        // constructor fails.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE kqr")));
    }
    FramePrintout p(nullptr, QString());
    // One error, with an empty title, naming read_page_info. Logos, header texts, alignment and
    // displayEmptyCategories keep their empty values.
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QCOMPARE(prompter.log().first().title, QString());
    QVERIFY(prompter.log().first().text.contains(QStringLiteral("Function name: read_page_info")));
    QVERIFY(p.logo1.isNull());
    QVERIFY(p.headerTexts[0].text.isEmpty());
    QCOMPARE(p.logo1Align, 0);
    QVERIFY(!p.displayEmptyCategories);
    // Reopens the document for any test after this one.
    QVERIFY(PrintFixture::open(doc));
}

QTEST_MAIN(TestPrintout)
#include "tst_printout.moc"
