/*
 * Tests the print preview panel on its own and, through a full main window, the commands that feed
 * it or run scripts. Every test shares the base's environment, scripted prompter and scripts
 * folder: initTestCase sets them up once and init empties the folder, drops any document and
 * clears the recorded messages before each test. Window tests first build a document with
 * openFullReport, take its path, release the base's document, then open that path in a fresh
 * KQRMainWindow. Outcomes are read from the prompter's log, from grabbed widget images, or from
 * the saved file.
 */
#include "app/kqrmainwindow.h"
#include "script/kqrprintpreviewwidget.h"
#include "scripttestbase.h"

#include "document/documenthost.h"
#include "document/kqrsqltablemodel.h"
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTreeWidget>

// The preview panel and the main window's search-hit slot that fills it.
class TestPrintPreview : public QObject, ScriptTestBase
{
    Q_OBJECT

    // A picture file with a black box at the given x (1/100 mm).
    QString pictureFile(int x)
    {
        // Records the painting into a QPicture rather than onto a device; the file name carries x,
        // so each distinct x gives its own file and a repeated x overwrites the earlier one.
        // Example: pictureFile(5000) writes p5000.pic, whose box spans x 5000 to 8000.
        QPicture pic;
        QPainter p(&pic);
        p.fillRect(QRect(x, 1000, 3000, 3000), Qt::black);
        p.end();
        const QString path = env->file(QString("p%1.pic").arg(x));
        pic.save(path);
        return path;
    }

    // The label is rich text, so comparisons include the bold tags, as in "<b>Seite 1/3</b>".
    static QString label(KQRPrintPreviewWidget &w) { return w.pageLabel()->text(); }
    static void click(KQRPrintPreviewWidget &w, const char *name)
    {
        // The name is the button's object name, which findChild matches exactly.
        w.findChild<QPushButton *>(name)->click();
    }

    static bool isWhite(QWidget *sheet)
    {
        // Samples every third pixel in each direction, about one pixel in nine, so any mark many
        // pixels across still shows.
        const QImage img = sheet->grab().toImage();
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }

private slots:
    void initTestCase() { setUp(); }
    void init() { reset(); }

    void labelFollowsTheButtons()
    {
        KQRPrintPreviewWidget w;
        // With no files the label shows page 0 of 0 and the sheet has nothing drawn.
        QCOMPARE(label(w), QString("<b>Seite 0/0</b>"));
        QVERIFY(isWhite(w.sheet()));
        const QList<QString> three{pictureFile(1000), pictureFile(5000), pictureFile(9000)};
        w.setPreviewFiles(three);
        QStringList seen{label(w)};
        // Traced: the list starts on 1/3, Next gives 2/3 and then 3/3, Next on the last page stays
        // at 3/3, and Prev returns to 2/3.
        for (const char *b : {"pushButtonNext", "pushButtonNext", "pushButtonNext", "pushButtonPrev"}) {
            click(w, b);
            seen << label(w);
        }
        QCOMPARE(seen, QStringList({"<b>Seite 1/3</b>", "<b>Seite 2/3</b>", "<b>Seite 3/3</b>",
                                    "<b>Seite 3/3</b>", "<b>Seite 2/3</b>"}));
        QVERIFY(!isWhite(w.sheet()));

        // A new list starts on its first page; one page lets both buttons do nothing.
        click(w, "pushButtonNext");
        // The Next before this moved from page 2 to page 3; the new one-file list still starts on
        // page 1.
        w.setPreviewFiles({three.first()});
        QCOMPARE(label(w), QString("<b>Seite 1/1</b>"));
        click(w, "pushButtonNext");
        click(w, "pushButtonPrev");
        // currentPageIndex counts from zero, so page 1 of 1 is index 0 even after both clicks.
        QCOMPARE(w.currentPageIndex(), 0);

        // An empty list clears the sheet and keeps the label.
        w.setPreviewFiles(three);
        click(w, "pushButtonNext");
        // Page 2 was shown; an empty list blanks the sheet but leaves the label at 2/3, and Next
        // then leaves the index at -1, meaning no page.
        w.setPreviewFiles({});
        QCOMPARE(label(w), QString("<b>Seite 2/3</b>"));
        QVERIFY(isWhite(w.sheet()));
        click(w, "pushButtonNext");
        QCOMPARE(w.currentPageIndex(), -1);
    }

    void arrowsPointTheWayTheyGo()
    {
        // The same arrows as the window's previous and next report.
        KQRPrintPreviewWidget w;
        // Icons are compared as images rendered at 32x32.
        const auto arrow = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage(); };
        const QImage previous = arrow(QIcon(":/KQRMainWindow/Resources/icon-navigation-vor.png"));
        const QImage next = arrow(QIcon(":/KQRMainWindow/Resources/icon-navigation-zurueck.png"));
        // The two resources must differ, or the button checks below could not tell the arrows
        // apart.
        QVERIFY(!previous.isNull() && previous != next);
        QCOMPARE(arrow(w.findChild<QPushButton *>("pushButtonPrev")->icon()), previous);
        QCOMPARE(arrow(w.findChild<QPushButton *>("pushButtonNext")->icon()), next);
    }

    void unreadablePictureIsAWhitePageStillCounted()
    {
        KQRPrintPreviewWidget w;
        // These bytes are not a QPicture, yet the file still counts as the second of two pages.
        const QString bad = env->file("kaputt.pic");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kein Bild");
        f.close();
        w.setPreviewFiles({pictureFile(1000), bad});
        click(w, "pushButtonNext");
        QCOMPARE(label(w), QString("<b>Seite 2/2</b>"));
        QVERIFY(isWhite(w.sheet()));
    }

    void sheetKeepsItsSizeInASmallPanel()
    {
        KQRPrintPreviewWidget w;
        // At its minimum size the panel is 680x600, but the sheet keeps 630x891, taller than the
        // panel, so the scroll area must show a vertical scroll bar.
        QCOMPARE(w.minimumSize(), QSize(680, 600));
        w.resize(680, 600);
        w.show();
        // The sheet size and scroll bar state are read only after the window is exposed, once the
        // layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.sheet()->size(), QSize(630, 891));
        QVERIFY(w.findChild<QScrollArea *>("scrollArea")->verticalScrollBar()->isVisible());
    }

    void searchHitDoubleClickShowsTheReportMarked()
    {
        useShippedScripts();
        // The full report is expected to contain the search word used below.
        const int id = openFullReport();
        QVERIFY(id > 0);
        const QString path = doc->getFilepath();
        doc.reset();
        KQRMainWindow window;
        QCOMPARE(window.openDocument(path, false, true), 0);
        auto *dock = window.findChild<QDockWidget *>("dockWidgetPrintPreview");
        QVERIFY(dock && dock->isHidden());
        QCOMPARE(dock->windowTitle(), QString("Druck-Ansicht"));
        auto *panel = qobject_cast<KQRPrintPreviewWidget *>(dock->widget());
        QVERIFY(panel);

        // Search in the panel and double-click the first hit.
        QVERIFY(window.searchPanel());
        auto *edit = window.findChild<QLineEdit *>("lineEditSearchText");
        auto *tree = window.findChild<QTreeWidget *>("treeWidgetResult");
        QVERIFY(edit && tree);
        edit->setText("Bewehrung");
        window.findChild<QPushButton *>("pushButtonSearch")->click();
        QVERIFY(tree->topLevelItemCount() > 0);
        // The double-click signal is emitted directly, with no mouse event.
        emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
        QVERIFY(dock->isVisible());
        QVERIFY(dock->isFloating());
        QVERIFY(label(*panel).startsWith("<b>Seite 1/"));
        QVERIFY(!label(*panel).endsWith("/0</b>"));
        const QImage page = panel->sheet()->grab().toImage();
        // Counts pure yellow pixels, the marking of the hit on the rendered page; more than 20 are
        // required.
        int marked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                marked += page.pixel(x, y) == qRgb(255, 255, 0);
        QVERIFY2(marked > 20, qPrintable(QString::number(marked)));
        QCOMPARE(prompter->count(Prompter::Critical), 0);
    }

    void scriptErrorsAreShownWithFileAndLine()
    {
        writeScript("common.js", "\nthrow new Error('kaputt');");
        const int id = openFullReport();
        const QString path = doc->getFilepath();
        doc.reset();
        KQRMainWindow window;
        QCOMPARE(window.openDocument(path, false, true), 0);
        // Cleared after opening so the first logged entry comes from the slot call.
        prompter->clear();
        // The slot is called by name through the meta-object with a report id, a search text and
        // two false flags.
        QMetaObject::invokeMethod(&window, "slot_dockWidgetSearch_entryClicked", Q_ARG(int, id),
                                  Q_ARG(QString, "x"), Q_ARG(bool, false), Q_ARG(bool, false));
        QVERIFY(prompter->count(Prompter::Critical) >= 1);
        const auto first = prompter->log().first();
        QCOMPARE(first.title, QString("Fehler"));
        QVERIFY2(
            first.text.startsWith(
                QString("Fehler in Datei %1/common.js Zeile 2!\n\nNachricht:\nError: kaputt").arg(scripts)),
            qPrintable(first.text));
    }

    void pocketPcCommands()
    {
        useShippedScripts();
        // Replaces the shipped company-list export with a script that only reports "script ran",
        // so whether it ran shows in the prompter's messages.
        writeScript("export-pocketpc-companylist.js",
                    "gui.api.information('t', 'script ran', gui.flags.Ok);");
        const int id = openFullReport();
        const QString path = doc->getFilepath();
        doc.reset();
        KQRMainWindow window;
        QCOMPARE(window.openDocument(path, false, true), 0);
        auto trigger = [&](const char *name) { window.findChild<QAction *>(name)->trigger(); };

        // Import and export each carry their own direction's icon.
        for (const auto &[action, icon] : {std::pair{"actionEntryExportPocketPC", "export"},
                                           std::pair{"actionEntryImportPocketPC", "import"}}) {
            const QImage expected =
                QIcon(QString(":/KQRMainWindow/Resources/icon-baubericht-%1-ppc.png").arg(icon))
                    .pixmap(16)
                    .toImage();
            QVERIFY(!expected.isNull());
            QCOMPARE(window.findChild<QAction *>(action)->icon().pixmap(16).toImage(), expected);
        }

        // No report chosen: the warning, and no question.
        if (window.getCurrentWidgetEntryRow() < 0) {
            prompter->clear();
            trigger("actionEntryExportPocketPC");
            QCOMPARE(prompter->count(Prompter::Warning), 1);
            QCOMPARE(prompter->log().first().text, QString("Sie haben keinen Bautagesbericht ausgewählt!"));
            QCOMPARE(prompter->count(Prompter::Question), 0);
        }

        // The question closed with Escape (no button) ends the company export; no script runs for it.
        prompter->clear();
        // A NoButton answer stands for the question closed with Escape: only that one question,
        // titled Export, is logged.
        prompter->answer(QMessageBox::NoButton);
        trigger("actionEntryExportPocketPCCompany");
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().title, QString("Export"));
        prompter->clear();
        // Yes followed by an empty text answer still ends with no "script ran" message.
        prompter->answer(QMessageBox::Yes);
        prompter->answerText(QString());
        trigger("actionEntryExportPocketPCCompany");
        QVERIFY(!messages().contains("script ran"));

        // The import: its scripts ask for the file; a cancelled dialog adds no report.
        const int before = window.getDocument()->modelEntryAll()->rowCount();
        prompter->clear();
        prompter->answerText(QString());
        trigger("actionEntryImportPocketPC");
        QCOMPARE(prompter->count(Prompter::Critical), 0);
        QCOMPARE(window.getDocument()->modelEntryAll()->rowCount(), before);
        Q_UNUSED(id);
    }

    // A report imported with the mouse alone (no key pressed) is a change of the diary:
    // closing asks to save it, and Save keeps it in the file.
    void importedReportIsKeptAtClose()
    {
        useShippedScripts();
        QVERIFY(openFullReport() > 0);
        const QString path = doc->getFilepath();
        doc.reset();
        const QString file = env->file("vom-geraet.wlb");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A small import file in the format's header, @entry, @entry_concern and @end lines;
            // the escaped bytes are UTF-8, so the progress text matches the query below.
            f.write("WERKOLOG-BERICHT 1\n@entry\ninspection_date=2014-03-04\nprogress=vom Ger\xc3\xa4t\n"
                    "@entry_concern 9\ndescription=Statik\n@end\n");
        }
        KQRMainWindow window;
        QCOMPARE(window.openDocument(path, false, true), 0);
        // Cleared after opening, so a save question at close can only come from the import.
        doc_modified = false; // as just saved
        prompter->clear();
        prompter->answerText(file);
        window.findChild<QAction *>("actionEntryImportPocketPC")->trigger();
        QCOMPARE(prompter->count(Prompter::Critical), 0);

        // Save is queued before closing so the close's question gets that answer.
        prompter->answer(QMessageBox::Save);
        QVERIFY(window.closeDocument(true));
        QVERIFY2(prompter->hasText("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"),
                 qPrintable(prompter->dump()));
        {
            // A separately named connection reads the saved file on disk, so the check does not
            // rely on the window's own model.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "importcheck");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT count(*) FROM entry_concern c JOIN entry e ON e.id = c.entry_id "
                           "WHERE e.progress = 'vom Gerät' AND c.description = 'Statik'") &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        // The inner block ends first so the database and query objects are gone before the
        // connection is removed.
        QSqlDatabase::removeDatabase("importcheck");
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
