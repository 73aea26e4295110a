/*
 * Drives KQRScriptEnv::processPrinting and make_font_js against the report that the shared
 * ScriptTestBase fixture opens. It then checks what each run leaves behind: the generated font
 * script, proposed PDF names, one QPicture file per page in the temp folder, the words of a
 * produced PDF, yellow search highlights, and the error signal and untouched target file when a
 * layout stops early. Most tests first change the scripts folder with writeScript or
 * useShippedScripts and only then open the report. Failures are read from scriptErrorOccured, with
 * the script path at argument 0 and the message at argument 2, and from the recording prompter's
 * log.
 */
#include "../lifecycle/tinymount.h"
#include "pdftools.h"
#include "platform/tempfolder.h"
#include "script/kqrprintpreviewwidget.h"
#include "scripttestbase.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QSet>

// Print runs of the scripts: devices, PDF names, page pictures, fonts and the shipped report script.
class TestPrintRuns : public QObject, ScriptTestBase
{
    Q_OBJECT

    // A layout script that makes n pages through fixed output pages.
    static QByteArray pagesScript(int n)
    {
        // The count is spliced into the loop bound with arg, so each pass adds one output page
        // carrying a 'Seite k' text; with n = 0 the script still creates its font and colour but
        // no page at all.
        return QString("print.manager.createFont('f', 'Arial', [4, 37], false, false);"
                       "print.manager.createColor('black', [0, 0, 0]);"
                       "for (var i = 0; i < %1; ++i) print.manager.createOutputPage('').createText("
                       "[3, 20, 20, 190, 40], 'f', 'black', 0, 0, 'Seite ' + (i + 1));")
            .arg(n)
            .toUtf8();
    }

    // Yellow pixels of a picture played onto a white A4 image.
    static int markedPixels(const QString &picFile)
    {
        QPicture pic;
        if (!pic.load(picFile))
            return -1;
        // The image keeps the A4 ratio at 3 pixels per millimetre: 630 = 210 × 3 and 891 = 297 ×
        // 3.
        QImage img(630, 891, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // The window maps 21000 × 29700 logical units onto the 630 × 891 pixels, so one pixel
        // covers about 33.3 units on each axis.
        p.setWindow(0, 0, 21000, 29700);
        p.drawPicture(0, 0, pic);
        p.end();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(255, 255, 0);
        return n;
    }

private slots:
    void initTestCase() { setUp(); }
    void init() { reset(); }

    void fontListBecomesOneScriptLinePerFont()
    {
        const QString fonts = scripts + "/fonts.txt";
        // Without a list: the default fonts.
        const QString def = make_font_js(fonts);
        // Without a list the output wraps one createFont line per default font in a createFonts
        // function, six calls in all.
        QVERIFY(def.startsWith("function createFonts()\n {\n"));
        QVERIFY(def.contains(
            "print.manager.createFont(\"f1\", \"Arial\", [print.flags.UNIT_LOMETRIC, 70], true,  false);\n"));
        QCOMPARE(def.count("createFont("), 6);

        // The list skips ';' comment lines and blank lines, drops f9 because it has only four
        // fields, ignores fields past the fifth and keeps the spaces around ' Arial '. It reads
        // fields four and five as bold and italic, so '0,1' becomes false, true.
        writeScript("fonts.txt", "; Kommentar\n\nf9,Times,40,0\nf1, Arial ,70,0,1,extra\n");
        QCOMPARE(make_font_js(fonts), QString(" function createFonts() { \n"
                                              "  print.manager.createFont(\"f1\", \" Arial \", "
                                              "[print.flags.UNIT_LOMETRIC, 70], false, true);\n"
                                              "}\n"));

        // Pins how a bold field is read: '00' and '0x' give false, while ' 0' with its leading
        // space, 'no' and '1' give true; the italic field is '0' each time.
        const struct {
            const char *bold;
            const char *expected;
        } flags[] = {{"00", "false"}, {"0x", "false"}, {"no", "true"}, {" 0", "true"}, {"1", "true"}};
        for (const auto &f : flags) {
            writeScript("fonts.txt", QByteArray("a,B,10,") + f.bold + ",0\n");
            QVERIFY2(make_font_js(fonts).contains(QString("10], %1, false);").arg(f.expected)), f.bold);
        }

        // Quotes and backslashes cannot leave the string; a size that is no number is not taken.
        writeScript("fonts.txt", "x\",A\\\",10,0,0\ny,A,10); evil(,0,0\n");
        const QString esc = make_font_js(fonts);
        // Read as JavaScript, the expected text is createFont("x\"", "A\\\"", ...: the quote is
        // escaped and the backslash doubled, so neither value closes its string early.
        QVERIFY(esc.contains("createFont(\"x\\\"\", \"A\\\\\\\"\", [print.flags.UNIT_LOMETRIC, 10]"));
        QVERIFY(!esc.contains("evil"));
        // The engine has no print object, so evaluation stays free of exceptions only if the text
        // parses and calls nothing at top level.
        QScriptEngine engine;
        engine.evaluate(esc);
        QVERIFY(!engine.hasUncaughtException());
    }

    void defaultPdfNames()
    {
        const int id = openFullReport();
        QVERIFY(id > 0);
        // With mode 0 and a known entry id, the name adds that entry's ' - Bericht …' label after
        // the shared prefix; an unknown id such as 9999 falls back to the prefix alone.
        QCOMPARE(KQRScriptEnv::defaultPdfName(0, doc.get(), {id}),
                 QString("Wohnhaus Lindenweg - Bericht 017a (Entwurf).pdf"));
        QCOMPARE(KQRScriptEnv::defaultPdfName(0, doc.get(), {9999}), QString("Wohnhaus Lindenweg.pdf"));
        // Mode 2 adds ' - Formular' even without ids, while mode 3 gives only the prefix even with
        // a known id.
        QCOMPARE(KQRScriptEnv::defaultPdfName(2, doc.get(), {}),
                 QString("Wohnhaus Lindenweg - Formular.pdf"));
        QCOMPARE(KQRScriptEnv::defaultPdfName(3, doc.get(), {id}), QString("Wohnhaus Lindenweg.pdf"));

        // Asking for the path proposes that name; a cancelled dialog runs nothing.
        writeScript("common.js", "syntax error here");
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        prompter->answerText(QString());
        // A null target path makes the run ask for one, and the cancelled answer makes it return
        // false.
        QVERIFY(!host.processPrinting(2, 0, doc.get(), {id}, QString(), nullptr, QString(), false, false));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().title, QString("PDF erzeugen"));
        // An empty but non-null path must also fail without loading any script.
        QVERIFY(!host.processPrinting(1, 0, doc.get(), {id}, "", nullptr, QString(), false, false));
        QCOMPARE(spy.count(), 0);
    }

    void picturesOnePerPageAndOneWithoutPages()
    {
        QVERIFY(openFullReport() > 0);
        // Pairs of page count and expected picture count: three pages give three pictures, and
        // zero pages still give one picture, so the preview is never empty.
        for (const auto &c : {std::make_pair(3, 3), std::make_pair(0, 1)}) {
            writeScript("print-entries.js", pagesScript(c.first));
            KQRScriptEnv host;
            QList<QString> pictures;
            QVERIFY(host.processPrinting(3, 0, doc.get(), {}, QString(), &pictures, QString(), false, false));
            QCOMPARE(pictures.size(), c.second);
            // The set removes duplicate paths, so each page must get a file of its own.
            QCOMPARE(QSet<QString>(pictures.begin(), pictures.end()).size(), c.second);
            for (const QString &p : pictures) {
                QVERIFY(p.startsWith(QFileInfo(TempFolder::path()).canonicalFilePath()) ||
                        p.startsWith(TempFolder::path()));
                QVERIFY(p.endsWith(".pic"));
                QPicture pic;
                QVERIFY(pic.load(p));
            }
        }
    }

    void reportScriptPrintsEveryField()
    {
        useShippedScripts();
        const int id = openFullReport();
        QVERIFY(id > 0);
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        const QString pdf = env->file("bericht.pdf");
        QVERIFY(host.processPrinting(1, 0, doc.get(), {id}, pdf, nullptr, QString(), false, false));
        // The first script error is reported through its first three signal arguments; otherwise a
        // failure would only show up as missing words further down.
        if (!spy.isEmpty())
            QFAIL(qPrintable(spy.first().at(0).toString() + ":" + spy.first().at(1).toString() + " " +
                             spy.first().at(2).toString()));
        QVERIFY(PdfTools::pdfPages(pdf) >= 1);
        QString all = PdfTools::pdfTexts(pdf).join('\n');
        // Collapsing every whitespace run to one space lets multi-word values match across the
        // line breaks of the extracted text.
        all.replace(QRegularExpression("\\s+"), " ");
        const char *values[] = {"017a (Entwurf)",
                                "04.03.2014",
                                "08:00 - 12:30",
                                "bewölkt",
                                "windig",
                                "Decke über EG betoniert.",
                                "Treppenhaus geschalt.",
                                "Gerüstbelag",
                                "Verdichtungsprüfung",
                                "Durchbruch in Wand W12",
                                "Anlieferung Bewehrung",
                                "Baustellenschild erneuern.",
                                "Rohbau Keller GmbH",
                                "Elektro Brandt",
                                "Polier",
                                "Bauherr Weidner",
                                "Kolonne 1",
                                "Facharbeiter",
                                "Elektriker",
                                "Bewehrung Decke EG abgenommen.",
                                "Leerrohr in Decke fehlt.",
                                "Küche",
                                "1.04",
                                "Schalung Treppenhaus",
                                "Kran wegen Sturm gesperrt.",
                                "Baustraße täglich",
                                "Zusätzliche Baustromverteilung.",
                                "Bedenken gegen Betongüte",
                                "Termin Hausanschluss",
                                "Achse B/3",
                                "Stütze S4",
                                "Transportbeton",
                                "gepumpt",
                                "Lieferschein_17.pdf",
                                "Bewehrungsplan Decke EG",
                                "Bewehrung_EG_3.pdf",
                                "Turmdrehkran",
                                "Baufeld Nord",
                                "Wind",
                                "Wartung fällig",
                                "Wohnhaus Lindenweg",
                                "Seite 1/"};
        // Table cells wrap, and pdftotext puts neighbouring cells between a cell's lines: check words.
        const QStringList words = all.split(' ', Qt::SkipEmptyParts);
        // Each word of each value must appear as a whole word or as a substring; for 'Seite 1/'
        // the word '1/' only matches as a substring, because the page total follows it, as in
        // '1/2'.
        for (const char *v : values)
            for (const QString &w : QString::fromUtf8(v).split(' '))
                QVERIFY2(words.contains(w) || all.contains(w), v);
    }

    void searchTermIsMarkedOnThePictures()
    {
        useShippedScripts();
        const int id = openFullReport();
        QVERIFY(id > 0);
        int withTerm = 0, without = 0;
        // The same report is rendered twice, once with a term and once without; the run without a
        // term gives the baseline of zero yellow pixels.
        for (const QString &term : {QString("Bewehrung"), QString()}) {
            KQRScriptEnv host;
            QList<QString> pictures;
            QVERIFY(host.processPrinting(3, 0, doc.get(), {id}, QString(), &pictures,
                                         term.isEmpty() ? QString() : term, false, false));
            QVERIFY(!pictures.isEmpty());
            int marked = 0;
            for (const QString &p : pictures)
                marked += markedPixels(p);
            (term.isEmpty() ? without : withTerm) = marked;
        }
        QCOMPARE(without, 0);
        // More than 200 yellow pixels are required, so a few stray pixels cannot pass as
        // highlighting; the count is shown on failure.
        QVERIFY2(withTerm > 200, qPrintable(QString::number(withTerm)));
    }

    void layoutThatCannotBeSetIsNoSuccess()
    {
        // fonts.txt without the body font: the report's texts in it find no font, and the flow
        // stops there with the rest of the report unset.
        useShippedScripts();
        // Only f1, f2b, f3 and f5 are defined, so every text that asks for another font id finds
        // none.
        writeScript("fonts.txt", "f1,Arial,70,1,0\nf2b,Arial,37,1,0\nf3,Arial,41,1,0\nf5,Arial,30,0,0\n");
        const int id = openFullReport();
        QVERIFY(id > 0);
        const QString pdf = env->file("unvollstaendig.pdf");
        {
            // A file already at the target path must come through the failed run unchanged.
            QFile earlier(pdf);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("frueher");
        }
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QVERIFY(!host.processPrinting(1, 0, doc.get(), {id}, pdf, nullptr, QString(), false, false));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toString(), scripts + "/print-entries.js");
        QVERIFY(spy.first().at(2).toString().contains("nicht vollständig gesetzt"));
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("frueher"));
        // Only the original name matches the pattern, so the run left no partial or temporary file
        // beside it.
        QCOMPARE(QDir(QFileInfo(pdf).path()).entryList({"unvollstaendig*"}, QDir::Files),
                 QStringList{"unvollstaendig.pdf"});

        // The preview still shows how far the layout got, with the same message.
        KQRScriptEnv preview;
        // A fresh host for the preview, so its spy counts only this run's errors.
        QSignalSpy previewSpy(&preview, &KQRScriptEnv::scriptErrorOccured);
        QList<QString> pictures;
        QVERIFY(
            !preview.processPrinting(3, 0, doc.get(), {id}, QString(), &pictures, QString(), false, false));
        QCOMPARE(previewSpy.count(), 1);
        QVERIFY(!pictures.isEmpty());
    }

    void pagePicturesOnAFullDiskAreReported()
    {
        writeScript("print-entries.js", pagesScript(3));
        QVERIFY(openFullReport() > 0);
        // The page pictures go to the private temp folder; a small file system there fills up.
        TinyMount disk(TempFolder::path(), "12k");
        if (!disk.ok())
            QSKIP("a full disk is simulated with a small tmpfs, which needs root");
        {
            QFile spacer(TempFolder::filePath("spacer"));
            QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // The spacer is written unbuffered in 1 KiB blocks until one write comes back short,
            // so the file system is full before the run starts; the file is closed when the block
            // ends.
            const QByteArray block(1024, 's');
            while (spacer.write(block) == block.size()) {
            }
        }
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QList<QString> pictures;
        QVERIFY(!host.processPrinting(3, 0, doc.get(), {}, QString(), &pictures, QString(), false, false));
        QStringList saveErrors; // once, not once a page
        // Only messages about saving the preview are counted; other errors the full disk may cause
        // are not checked.
        for (const auto &signal : spy)
            if (signal.at(2).toString().contains("Vorschau konnte nicht gespeichert werden"))
                saveErrors << signal.at(2).toString();
        QCOMPARE(saveErrors.size(), 1);
        QVERIFY2(saveErrors.first().contains("No space left on device"), qPrintable(saveErrors.first()));
        // Every page keeps its place in the preview, the unwritten ones as white pages.
        QCOMPARE(pictures.size(), 3);
    }

    void emptyFormAndCompanyList()
    {
        useShippedScripts();
        QVERIFY(openFullReport() > 0);
        // Each mode runs with an empty id list and must yield a PDF that contains one text
        // belonging to that output; the file name carries the mode number, so the two runs write
        // separate files.
        const struct {
            int mode;
            const char *expected;
        } cases[] = {{KQRScriptEnv::MODE_EMPTYFORM, "Baufortschritt"},
                     {KQRScriptEnv::MODE_COMPANYLIST, "Elektro Brandt"}};
        for (const auto &c : cases) {
            KQRScriptEnv host;
            QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
            const QString pdf = env->file(QString("mode%1.pdf").arg(c.mode));
            QVERIFY(host.processPrinting(1, c.mode, doc.get(), {}, pdf, nullptr, QString(), false, false));
            QCOMPARE(spy.count(), 0);
            QVERIFY2(PdfTools::pdfTexts(pdf).join('\n').contains(QString::fromUtf8(c.expected)), c.expected);
        }
    }
};

// QTEST_MAIN supplies main and runs every private slot in order; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPrintRuns)
#include "tst_printruns.moc"
