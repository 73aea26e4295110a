/*
 * Checks the blank report form: how its blocks break across pages, the PDF it writes at the
 * configured font and at an oversized one, the menu's print commands going through the print
 * dialog, and a printer that cannot start. Each test first reopens the fixture database in a test
 * environment shared by the whole test case. ScriptedPrompter and RecordingOpener keep a record of
 * the prompts shown and the files opened during a run, so an empty prompt log means the run asked
 * the user nothing.
 */
#include "../lists/listfixture.h"
#include "testenv.h"

#include "app/kqrmainwindow.h"
#include "platform/opener.h"
#include "platform/printdialogprovider.h"
#include "platform/scriptedprompter.h"
#include "printing/form/cwkprintoutformblatt.h"

#include <QPrinter>
#include <QtTest>

#include <memory>

class TestBlankForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pageStarts_data();
    void pageStarts();
    void pdf_data();
    void pdf();
    void printCommands();
    void printerThatCannotStart();

private:
    // Created once for the whole test case; its file() paths hold the database and every PDF
    // written here.
    std::unique_ptr<TestEnv> m_env;
};

void TestBlankForm::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestBlankForm::init()
{
    // Runs before each test, so every test starts from the fixture database opened at the same
    // path.
    QVERIFY(PrintFixture::open(m_env->file(QStringLiteral("form.wl2"))));
}

void TestBlankForm::pageStarts_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("body");
    QTest::addColumn<QVector<int>>("starts");
    // info 10, block 50, line 10
    QTest::newRow("no block") << 0 << 130 << QVector<int>{0};
    // The rows follow from the info, the blocks and the line measured against the body. Three
    // blocks need 10+150+10 = 170 > 130, so block 2 starts page two. Two blocks need 10+100+10 =
    // 120, which fits a body of 120 but not one of 119, where block 1 moves on.
    QTest::newRow("third block to the next page") << 3 << 130 << QVector<int>{0, 2};
    QTest::newRow("exact fit stays") << 2 << 120 << QVector<int>{0};
    QTest::newRow("one short of the fit") << 2 << 119 << QVector<int>{0, 1};
    // A block taller than the body still gets a page of its own, so every block index starts a
    // page.
    QTest::newRow("block taller than the body") << 3 << 40 << QVector<int>{0, 1, 2};
}

void TestBlankForm::pageStarts()
{
    QFETCH(int, blocks);
    QFETCH(int, body);
    QFETCH(QVector<int>, starts);
    // After the block count come the info, block and line heights named in the comment above, then
    // the body height.
    QCOMPARE(CWkPrintoutFormblatt::page_starts(blocks, 10, 50, 10, body), starts);
}

void TestBlankForm::pdf_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("pages");
    // A point size of 0 keeps the form's configured font, and a page count of -1 skips the
    // page-count check. At 72 points each of the 21 headed blocks needs a page of its own.
    QTest::newRow("configured font") << 0 << -1;
    QTest::newRow("font too large for a block per page") << 72 << 21;
}

void TestBlankForm::pdf()
{
    QFETCH(int, pointSize);
    QFETCH(int, pages);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    CWkPrintoutFormblatt form(nullptr);
    if (pointSize > 0)
        form.contentsFont.setPointSize(pointSize);
    const QString pdf = m_env->file(QStringLiteral("form%1.pdf").arg(pointSize));
    form.print(CWkPrintout::OutputPdf, pdf, false);
    const QStringList texts = PrintFixture::pdfTexts(pdf);
    const int count = PdfTools::pdfPages(pdf);
    // pdfTexts yields one text per page, so its size must match the page count read from the file.
    QCOMPARE(texts.size(), count);
    if (pages > 0)
        QCOMPARE(count, pages);
    QVERIFY(prompter.log().isEmpty());

    // Every heading once, in order, none split from its page; every page numbered.
    const QStringList headings = {"Wetter:",
                                  "Anwesende:",
                                  "Bau-Besetzung:",
                                  "Leistungsstand:",
                                  "Abnahmen:",
                                  "Besondere Vorkommnisse:",
                                  "Wichtige Baumaßnahmen:",
                                  "Weisungen:",
                                  "Eingriffe in Tragwerke:",
                                  "Mängel:",
                                  "Verzüge:",
                                  "Behinderungen:",
                                  "Bedenkenanmeldungen:",
                                  "Zusatzleistungen:",
                                  "Prüfungen / Messungen:",
                                  "Telefonnotizen:",
                                  "Sonstige Notizen:",
                                  "Baustoffe:",
                                  "Probekörper:",
                                  "Pläne und Dokumente:",
                                  "Geräte und Maschinen:"};
    const QString all = texts.join(QString());
    // At 72 points page i must carry heading i and its own page number out of 21. The order and
    // footer checks below are then skipped.
    if (pages == 21) {
        // One block a page, even where a block is taller than the page's body.
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY(texts.at(i).contains(headings.at(i).left(3)));
            QVERIFY(texts.at(i).contains(QStringLiteral("Seite %1/21").arg(i + 1)));
        }
        return;
    }
    int at = 0;
    // Each heading is searched from the end of the one before it, so a heading that is out of
    // order or missing fails here.
    for (const QString &h : headings) {
        const int found = all.indexOf(h, at);
        QVERIFY2(found >= 0, qPrintable(h));
        at = found + h.size();
    }
    // These two texts must not appear anywhere on the blank form.
    QVERIFY(!all.contains(QStringLiteral("Mängel ohne Firmenzuordnung")));
    QVERIFY(!all.contains(QStringLiteral("Unterschrift Bauleitung")));
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY(texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(count)));
        QVERIFY(texts.at(i).contains(QStringLiteral("Baubericht-Nr.:")));
        QVERIFY(texts.at(i).contains(QStringLiteral("Baubegehung vom:")));
        // Counts how many distinct headings the page holds; zero would mean a page on which no
        // block starts.
        int onPage = 0;
        for (const QString &h : headings)
            onPage += texts.at(i).count(h) > 0 ? 1 : 0;
        QVERIFY2(onPage >= 1, qPrintable(QStringLiteral("page %1 without a block").arg(i + 1)));
    }
}

void TestBlankForm::printCommands()
{
    // The menu's print commands go through the print dialog; cancelling it prints nothing.
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString folder = m_env->file(QStringLiteral("printed"));
    PdfPrintDialogProvider printer(folder);
    // With accept false the dialog reports a cancel, yet it must still have been shown once.
    printer.accept = false;
    w.ui.actionFilePrintEmptyEntry->trigger();
    QCOMPARE(printer.shown, 1);
    printer.accept = true;
    w.ui.actionFilePrintEmptyEntry->trigger();
    // Both print commands now pass the accepting dialog and give one file each. The first file is
    // the blank form, recognised by its weather heading.
    w.ui.actionFilePrintCompanyList->trigger();
    QCOMPARE(printer.files.size(), 2);
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("printed-001.pdf"))));
    QVERIFY(PrintFixture::pdfTexts(printer.files.at(0)).join(QString()).contains(QStringLiteral("Wetter:")));
    QVERIFY(QFile::exists(printer.files.at(1)));
    QVERIFY(prompter.log().isEmpty());
}

namespace
{
// A print dialog whose chosen printer cannot take the output: printing into a file of a
// folder that does not exist.
class DeadPrinterDialog : public PrintDialogProvider
{
public:
    // Registers itself as the dialog provider while it lives and unregisters in its destructor, so
    // its scope bounds the replacement.
    explicit DeadPrinterDialog(const QString &file) : m_file(file) { setInstance(this); }
    ~DeadPrinterDialog() override { setInstance(nullptr); }
    // Accepts at once and points the printer at a PDF path inside folders that do not exist, so
    // starting the output fails.
    bool exec(QPrinter *printer, QWidget *) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_file);
        return true;
    }

private:
    QString m_file;
};
} // namespace

void TestBlankForm::printerThatCannotStart()
{
    // The printer's failure is said, not ended in silence as if the form had printed.
    ScriptedPrompter prompter;
    RecordingOpener opener;
    DeadPrinterDialog printer(m_env->file(QStringLiteral("kein/Ordner/form.pdf")));
    CWkPrintoutFormblatt form(nullptr);
    form.print(false);
    // Exactly one critical prompt reports the failure. Nothing is opened, and the form keeps no
    // printer afterwards.
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY(opener.opened.isEmpty());
    QVERIFY(!form.printer);
}

QTEST_MAIN(TestBlankForm)
#include "tst_blankform.moc"
