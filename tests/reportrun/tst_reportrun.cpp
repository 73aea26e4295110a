// The daily report run: several reports in one file, printing through a private temporary
// PDF, the PDF paths, cancelling, and the photo notes and albums, read back from the PDFs.
#include "../report/reporttestbase.h"

#include "platform/opener.h"
#include "platform/tempfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <limits>

class TestReportRun : public ReportTestBase
{
    Q_OBJECT

    static QByteArray jpeg(int w, int h)
    {
        return PrintFixture::encoded(PrintFixture::picture(w, h, QColor(120, 160, 200)), "JPEG");
    }
    // A photo of the orientation: 'L' landscape, 'P' portrait.
    void addPhoto(int report, int type, int pos, QChar orientation, const QString &caption = QString())
    {
        const bool portrait = orientation == QLatin1Char('P');
        fixture->photo(report, type, pos, jpeg(portrait ? 120 : 160, portrait ? 160 : 120),
                       portrait ? 120 : 160, portrait ? 160 : 120, caption);
    }
    // Waits long enough for the viewer to have been asked.
    static void settle() { QTest::qWait(250); }

private slots:
    void initTestCase() { setUpEnvironment(); }
    void init() { newDocument(); }

    void reportsPrintAscendingEachFromPageOne();
    void printerOutputGoesThroughAPrivatePdf();
    void printerOutputWithoutTemporaryFolder();
    void printerOutputWithoutViewer();
    void pdfOutputPaths();
    void cancelledRunLeavesNothing();
    void killedRunsLeaveTheEarlierFileWhole();
    void photoNotesAndAlbums();
    void photosAtPrintResolution();
    void anonymousDeficiencyNoteNeedsTheSection();
    void albumPagePatterns_data();
    void albumPagePatterns();
};

void TestReportRun::reportsPrintAscendingEachFromPageOne()
{
    fixture->report({{"id", 7}, {"number", "007"}});
    for (int i = 1; i <= 5; ++i) // one body page and the pages 4 + 1 of the album
        addPhoto(7, 1, i, QLatin1Char('L'));
    fixture->report({{"id", 3}, {"number", "003"}});
    addPhoto(3, 1, 1, QLatin1Char('P'));
    fixture->report({{"id", 5}, {"number", "005"}});
    QVERIFY2(fixture->ok(), qPrintable(fixture->error()));

    const QString pdf = printPdf({7, 3, 5, 3});
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = PdfTools::pdfTexts(pdf);
    const QList<QPair<QString, QString>> expected = {
        {"003", "Seite 1/2"}, {"003", "Seite 2/2"}, {"003", "Seite 1/2"}, {"003", "Seite 2/2"},
        {"005", "Seite 1/1"}, {"007", "Seite 1/3"}, {"007", "Seite 2/3"}, {"007", "Seite 3/3"}};
    QCOMPARE(pages.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(pages[i].contains(expected[i].first) && pages[i].contains(expected[i].second),
                 qPrintable(QString("page %1: %2").arg(i + 1).arg(pages[i])));
    }
}

void TestReportRun::printerOutputGoesThroughAPrivatePdf()
{
    const int id = fixture->report({{"number", "012"}});
    RecordingOpener opener;
    QStringList opened;
    for (int run = 0; run < 2; ++run) {
        CWkPrintoutReport report(nullptr, {id});
        QVERIFY(report.print(CWkPrintout::OutputPrinter, QString(), true));
        QVERIFY(opener.opened.isEmpty() || opener.opened.size() == run); // not before the timer
        QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), run + 1, 10000);
        opened << opener.opened.last().toLocalFile();
    }
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump())); // no dialog at all
    QVERIFY(opened[0] != opened[1]);                                       // two runs never share a file
    for (const QString &file : opened) {
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(TempFolder::path()).absoluteFilePath());
        QVERIFY(QFileInfo(file).fileName().startsWith("Werkolog-"));
        QCOMPARE(PdfTools::pdfPages(file), 1);
    }
    QCOMPARE(QFileInfo(TempFolder::path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());
}

void TestReportRun::printerOutputWithoutTemporaryFolder()
{
    const int id = fixture->report();
    const QString folder = TempFolder::path();
    QVERIFY(QDir().rename(folder, folder + "-away"));
    RecordingOpener opener;
    bool printed = true;
    {
        CWkPrintoutReport report(nullptr, {id});
        printed = report.print(CWkPrintout::OutputPrinter, QString(), true);
    }
    settle();
    QVERIFY(QDir().rename(folder + "-away", folder));
    QVERIFY(!printed);
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(m_prompter->count(Prompter::Critical), 1);
    QVERIFY(m_prompter->hasText("Datei konnte nicht geschrieben werden"));
}

void TestReportRun::printerOutputWithoutViewer()
{
    // A desktop with no program for PDF files: the user learns that nothing opened, and where
    // the printout lies.
    struct NoViewer : RecordingOpener {
        bool openUrl(const QUrl &url) override
        {
            RecordingOpener::openUrl(url);
            return false;
        }
    } opener;
    const int id = fixture->report({{"number", "012"}});
    CWkPrintoutReport report(nullptr, {id});
    QVERIFY(report.print(CWkPrintout::OutputPrinter, QString(), true));
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter->count(Prompter::Warning), 1, 10000);
    const QString file = opener.opened.first().toLocalFile();
    QVERIFY(QFile::exists(file));
    QVERIFY2(m_prompter->hasText(QDir::toNativeSeparators(file)), qPrintable(m_prompter->dump()));
}

void TestReportRun::pdfOutputPaths()
{
    const int id = fixture->report();
    RecordingOpener opener;

    // No reports: nothing at all.
    QVERIFY(!CWkPrintoutReport(nullptr, {}).print(CWkPrintout::OutputPdf, m_env->file("none.pdf"), true));
    QVERIFY(m_prompter->log().isEmpty());

    // Save dialog cancelled: nothing written or opened.
    const QString proposed = m_env->file("Bau - Bericht 1.pdf");
    QVERIFY(!CWkPrintoutReport(nullptr, {id}).print(CWkPrintout::OutputPdf, proposed, true));
    QVERIFY(!QFileInfo::exists(proposed));

    // The chosen file is written and opened once.
    const QString chosen = m_env->file("gewählt #1.pdf");
    m_prompter->answerText(chosen);
    QVERIFY(CWkPrintoutReport(nullptr, {id}).print(CWkPrintout::OutputPdf, proposed, true));
    QCOMPARE(PdfTools::pdfPages(chosen), 1);
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(chosen)});

    // A fixed path without asking (the mail attachment) is written and not opened.
    const QString attachment = m_env->file("anhang.pdf");
    QVERIFY(CWkPrintoutReport(nullptr, {id}).print(CWkPrintout::OutputPdf, attachment, false));
    settle();
    QCOMPARE(PdfTools::pdfPages(attachment), 1);
    QCOMPARE(opener.opened.size(), 1);
}

void TestReportRun::cancelledRunLeavesNothing()
{
    const int a = fixture->report({{"number", "001"}});
    const int b = fixture->report({{"number", "002"}});
    const int c = fixture->report({{"number", "003"}});
    RecordingOpener opener;
    const QString pdf = m_env->file("abgebrochen.pdf");
    m_prompter->answerText(pdf);
    CWkPrintoutReport report(nullptr, {a, b, c});
    QList<QPair<int, int>> calls;
    report.progress = [&calls](int done, int total) {
        calls << qMakePair(done, total);
        return done < 2;
    };
    QVERIFY(!report.print(CWkPrintout::OutputPdf, pdf, true));
    QVERIFY(report.cancelled);
    QCOMPARE(calls, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    settle();
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(opener.opened.isEmpty());

    // The same through the printer path: no temporary PDF is left and the viewer stays shut.
    const QStringList before = QDir(TempFolder::path()).entryList({"Werkolog-*"}, QDir::Files);
    CWkPrintoutReport printed(nullptr, {a, b});
    printed.progress = [](int done, int) { return done < 1; };
    QVERIFY(!printed.print(CWkPrintout::OutputPrinter, QString(), true));
    settle();
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(QDir(TempFolder::path()).entryList({"Werkolog-*"}, QDir::Files), before);

    // A cancelled run leaves an earlier PDF of the name as it was, and nothing beside it.
    QVERIFY(CWkPrintoutReport(nullptr, {a}).print(CWkPrintout::OutputPdf, pdf, false));
    QFile earlier(pdf);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray bytes = earlier.readAll();
    earlier.close();
    CWkPrintoutReport again(nullptr, {a, b, c});
    again.progress = [](int done, int) { return done < 2; };
    QVERIFY(!again.print(CWkPrintout::OutputPdf, pdf, false));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), bytes);
    QCOMPARE(QDir(m_env->path()).entryList(QDir::Files | QDir::Hidden).filter("abgebrochen"),
             QStringList{"abgebrochen.pdf"});
}

void TestReportRun::killedRunsLeaveTheEarlierFileWhole()
{
    const QString child = QCoreApplication::applicationDirPath() + "/reportrun_child";
    QVERIFY2(QFile::exists(child), qPrintable(child));
    // Reports with photos enough that a run takes a while to be killed in.
    QStringList ids;
    const QByteArray photo =
        PrintFixture::encoded(PrintFixture::picture(1000, 750, QColor(90, 140, 60)), "JPEG");
    for (int r = 0; r < 12; ++r) {
        const int id =
            fixture->report({{"number", QString::number(r + 1)}, {"progress", "Decke betoniert."}});
        for (int k = 0; k < 5; ++k)
            fixture->photo(id, k % 5 + 1, k + 1, photo, 1000, 750, QStringLiteral("Foto %1").arg(k));
        ids << QString::number(id);
    }
    QVERIFY(fixture->ok());
    const QString document = m_env->file("report.wl2");
    const auto pagesOf = [](const QString &pdf) { return PdfTools::pdfPages(pdf); };
    const auto leftovers = [&](const QString &name) {
        return QDir(m_env->path()).entryList(QDir::Files | QDir::Hidden).filter("." + name + ".save-").size();
    };
    // Starts a child and returns once it has begun its first run.
    const auto start = [&](QProcess &p, const QString &pdf) {
        p.start(child, QStringList{"print", document, pdf} + ids);
        if (!p.waitForStarted(60000))
            return false;
        QByteArray out;
        while (!out.contains("printing 1") && p.waitForReadyRead(60000))
            out += p.readAllStandardOutput();
        return out.contains("printing 1");
    };
    const auto kill = [](QProcess &p) {
        p.kill();
        return p.waitForFinished(60000);
    };

    // Two whole runs first: the earlier file, its page count and how long a run takes. The
    // shorter one counts: a first run on a fresh machine reads everything cold, and kills timed
    // by it would mostly come after the later runs had ended.
    const QString pdf = m_env->file("Berichte.pdf");
    qint64 runMs = std::numeric_limits<qint64>::max();
    for (int whole = 0; whole < 2; ++whole) {
        QProcess p;
        QVERIFY(start(p, pdf));
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (!out.contains("printed 1") && p.waitForReadyRead(120000))
            out += p.readAllStandardOutput();
        runMs = qMin(runMs, timer.elapsed());
        QVERIFY(kill(p));
        QVERIFY2(out.contains("printed 1"), out.constData());
    }
    const int pages = pagesOf(pdf);
    QVERIFY(pages > 12);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int earlierKept = 0;
    for (int i = 0; i < 16; ++i) {
        // A new name until a run completes: absent; the earlier file's name: always whole.
        const bool fresh = i % 4 == 3;
        const QString target = fresh ? m_env->file(QStringLiteral("neu%1.pdf").arg(i)) : pdf;
        QFile before(pdf);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray earlier = QCryptographicHash::hash(before.readAll(), QCryptographicHash::Md5);
        before.close();
        QProcess p;
        QVERIFY(start(p, target));
        // Every other kill within the first half of a run, so some land before its end however
        // the machine's load changes meanwhile.
        const qint64 range = i % 2 == 0 ? runMs / 2 : runMs * 3 / 2;
        QTest::qWait(int(random.bounded(quint32(qMax<qint64>(2, range)))));
        QVERIFY(kill(p));
        const QString where = QStringLiteral("kill %1, seed %2, run %3 ms").arg(i).arg(seed).arg(runMs);
        if (fresh) {
            QVERIFY2(!QFile::exists(target) || pagesOf(target) == pages, qPrintable(where));
            continue;
        }
        QVERIFY2(pagesOf(pdf) == pages, qPrintable(where));
        QFile after(pdf);
        QVERIFY(after.open(QIODevice::ReadOnly));
        earlierKept += QCryptographicHash::hash(after.readAll(), QCryptographicHash::Md5) == earlier ? 1 : 0;
        // A killed run's temporary file goes with the next run for the name.
        QVERIFY2(leftovers(QStringLiteral("Berichte.pdf")) <= 1, qPrintable(where));
    }
    qInfo("%d of 12 kills left the earlier file itself; a run takes %lld ms", earlierKept, runMs);
    QVERIFY(earlierKept > 0);
}

void TestReportRun::photosAtPrintResolution()
{
    // A camera photo, one smaller than its place, a PNG drawing; each alone on its album page.
    const int id = fixture->report({{"number", "030"}});
    const QImage camera = PrintFixture::picture(2400, 1800, QColor(30, 90, 150));
    fixture->photo(id, 1, 1, PrintFixture::encoded(camera, "JPEG"), 2400, 1800, "Kamera");
    const QByteArray small = jpeg(300, 225);
    fixture->photo(id, 2, 1, small, 300, 225, "Klein");
    fixture->photo(id, 3, 1, PrintFixture::encoded(PrintFixture::picture(1600, 1200, Qt::darkGreen), "PNG"),
                   1600, 1200, "Zeichnung");
    QVERIFY2(fixture->ok(), qPrintable(fixture->error()));
    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PdfTools::pdfPages(pdf), 4);
    QVERIFY2(m_prompter->log().isEmpty(), qPrintable(m_prompter->dump()));

    // page, width, height, x-ppi of every embedded picture
    QList<QList<int>> images;
    const QStringList lines =
        PdfTools::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 14)
            images << QList<int>{f[0].toInt(), f[3].toInt(), f[4].toInt(), f[12].toInt()};
    }
    QCOMPARE(images.size(), 3);
    // The PDF's own 150 dpi at least, without pixels to spare beyond a quarter; a photo smaller than
    // its place keeps its own pixels.
    for (const int page : {2, 4}) {
        const QList<int> &image = images.at(page == 2 ? 0 : 2);
        QCOMPARE(image.at(0), page);
        QVERIFY2(image.at(3) >= 149 && image.at(3) <= 190, qPrintable(QString::number(image.at(3))));
        QVERIFY(image.at(1) < (page == 2 ? 2400 : 1600));
    }
    QCOMPARE(images.at(1).mid(0, 3), (QList<int>{3, 300, 225}));
    QVERIFY(images.at(1).at(3) < 150);
    // That one goes in as stored, not decoded and encoded again.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(small));
}

void TestReportRun::photoNotesAndAlbums()
{
    newDocument(true);
    const int id = fixture->report({{"number", "021"}, {"progress", "Decke betoniert"}});
    addPhoto(id, 1, 1, QLatin1Char('L'), "Decke Nord");
    addPhoto(id, 1, 2, QLatin1Char('L'), "Decke Süd");
    addPhoto(id, 4, 1, QLatin1Char('P'), "Kran");
    addPhoto(id, 2, 1, QLatin1Char('L'), "Riss");
    // A stored picture that does not decode keeps its place and caption.
    fixture->photo(id, 2, 2, QByteArray("kein Bild"), 160, 120, "Putz");
    fixture->photo(id, 6, 1, jpeg(160, 120), 160, 120, "ohne Gruppe"); // in no group
    QVERIFY2(fixture->ok(), qPrintable(fixture->error()));

    const QString pdf = printPdf({id});
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = PdfTools::pdfTexts(pdf);
    QCOMPARE(pages.size(), 4);
    // Each note stands under its section's headline; sections without photos have none.
    const QString first = pages[0].simplified();
    for (const char *expected :
         {"Leistungsstand: Decke betoniert (siehe 2 Fotos) Abnahmen:",
          "Baumaßnahmen: (siehe Foto) Weisungen:", "Mängel: (siehe 2 Fotos) Mängel ohne",
          "Firmenzuordnung: (siehe Fotos) Verzüge:", "Behinderungen: Bedenkenanmeldungen:",
          "Baustoffe: Probekörper:"})
        QVERIFY2(first.contains(QString::fromUtf8(expected)), expected);

    const QStringList titles = {"Bilder zum Leistungsstand", "Bilder zur Mängelerfassung",
                                "Bilder zu Wichtige Baumaßnahmen"};
    for (int i = 0; i < titles.size(); ++i) {
        QVERIFY2(pages[i + 1].contains(titles[i]), qPrintable(pages[i + 1]));
        QCOMPARE(pdf.isEmpty() ? 0 : QStringList(pages).join('\f').count(titles[i]), 1);
        QVERIFY(pages[i + 1].contains("Bautagesbericht") || pages[i + 1].contains("021")); // info block
    }
    QVERIFY(pages[1].contains("Bild 1 von 2 von Leistungsstand") && pages[1].contains("Decke Nord"));
    QVERIFY(pages[1].contains("Bild 2 von 2 von Leistungsstand") && pages[1].contains("Decke Süd"));
    QVERIFY(pages[2].contains("Bild 1 von 2 von Mängel") && pages[2].contains("Bild 2 von 2 von Mängel"));
    QVERIFY(pages[2].contains("Putz"));
    QVERIFY(pages[3].contains("Bild 1 von 1 von Wichtige Baumaßnahmen"));
    QVERIFY(!QStringList(pages).join('\n').contains("ohne Gruppe"));

    // Four pictures decode; the fifth is an empty frame. One warning for the run.
    const QStringList images = PdfTools::run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(images.size() - 2, 4);
    QCOMPARE(m_prompter->count(Prompter::Warning), 1);
    QVERIFY(m_prompter->hasText("konnten nicht gelesen werden"));
}

void TestReportRun::anonymousDeficiencyNoteNeedsTheSection()
{
    const int id = fixture->report({{"number", "022"}});
    addPhoto(id, 2, 1, QLatin1Char('L'));
    const QString pdf = printPdf({id});
    const QStringList pages = PdfTools::pdfTexts(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY(!pages[0].contains("Mängel ohne Firmenzuordnung"));
    QVERIFY(pages[1].contains("Bilder zur Mängelerfassung"));
}

void TestReportRun::albumPagePatterns_data()
{
    QTest::addColumn<QString>("orientations");
    QTest::addColumn<int>("albumPages");
    QTest::newRow("L") << "L" << 1;
    QTest::newRow("LLLL: 3 + 1") << "LLLL" << 2;
    QTest::newRow("PPPPP: 4 + 1") << "PPPPP" << 2;
    QTest::newRow("LPL: 2 + 1") << "LPL" << 2;
    QTest::newRow("PLP: 2 + 1") << "PLP" << 2;
    QTest::newRow("LLPP: 2 + 2") << "LLPP" << 2;
    QTest::newRow("LPP") << "LPP" << 1;
    QTest::newRow("PPL") << "PPL" << 1;
}

void TestReportRun::albumPagePatterns()
{
    QFETCH(QString, orientations);
    QFETCH(int, albumPages);
    const int id = fixture->report({{"number", "030"}});
    for (int i = 0; i < orientations.size(); ++i)
        addPhoto(id, 5, i + 1, orientations[i]);
    const QString pdf = printPdf({id});
    const QStringList pages = PdfTools::pdfTexts(pdf);
    QCOMPARE(pages.size(), 1 + albumPages);
    QCOMPARE(QStringList(pages).join('\f').count("Bilder zu Baustoffen"), 1);
    for (int i = 0; i < orientations.size(); ++i)
        QVERIFY(QStringList(pages).join('\n').contains(
            QString("Bild %1 von %2 von Baustoffe").arg(i + 1).arg(orientations.size())));
    const QStringList images = PdfTools::run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(images.size() - 2, orientations.size());
}

QTEST_MAIN(TestReportRun)
#include "tst_reportrun.moc"
