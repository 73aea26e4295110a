// The report selector and the main window's preview, print and PDF commands for daily reports.
#include "../app/modaldriver.h"
#include "pdftools.h"
#include "reportfixture.h"
#include "testenv.h"

#include "app/kqrmainwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "editor/report/kqrentrywidget.h"
#include "editor/selector/kqrentryselectorwidget.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestReportCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Report rows: number and locked flag, by id.
    struct Row {
        const char *number;
        int locked;
    };
    const QMap<int, Row> rows = {
        {1, {"001", 1}}, {2, {"002", 1}}, {3, {"002a", 0}}, {4, {"004", 0}}, {5, {"99999", 0}}};

    // A document file with the given reports, opened in the window.
    void openWithReports(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &name,
                         const QMap<int, Row> &reports)
    {
        static int files = 0;
        const QString path = env->file(QString::number(++files) + name);
        prompter.answerText(path);
        QCOMPARE(w.saveDocument(true, true), 0);
        w.closeDocument(false);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Only the test's reports: a new document starts with one of its own.
            QVERIFY(QSqlQuery(db).exec("DELETE FROM entry"));
            ReportFixture f(db);
            for (auto it = reports.constBegin(); it != reports.constEnd(); ++it)
                f.report({{"id", it.key()}, {"number", it->number}, {"locked", it->locked}});
            QVERIFY2(f.ok(), qPrintable(f.error()));
            db.close();
        }
        QSqlDatabase::removeDatabase("fill");
        QCOMPARE(w.openDocument(path, false, false), 0);
        prompter.clear();
    }

    static QList<int> modelOrder(KQRDocument *d)
    {
        QList<int> ids;
        d->modelEntryAll()->fetch_all();
        for (int row = 0; row < d->modelEntryAll()->rowCount(); ++row)
            ids << d->modelEntryAll()->data(row, "id", Qt::EditRole).toInt();
        return ids;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void selectorDialog();
    void selectorKeyboardStartsAtThePresetMode();
    void selectorModes_data();
    void selectorModes();
    void selectorRange();
    void noReportShown();
    void severalReportsToPdf();
    void severalReportsPrintedAndCancelled();
    void currentReportPdfName();
    void listCommandsKeepToTheChosenReport();
};

void TestReportCommands::selectorDialog()
{
    KQREntrySelectorWidget d;
    QCOMPARE(d.windowTitle(), QString("Bautagesberichte auswählen"));
    QCOMPARE(d.getSelectedMode(), 0); // nothing checked before a mode is set
    d.setSelectedMode(9);
    QCOMPARE(d.getSelectedMode(), 0);
    d.setSelectedMode(3);
    QVERIFY(d.findChild<QRadioButton *>("radioButtonEntry3")->isChecked());
    d.setSelectedMode(5);
    QCOMPARE(d.getSelectedMode(), 5);
    QVERIFY(!d.findChild<QRadioButton *>("radioButtonEntry3")->isChecked());
    d.setLabelText("Bitte wählen");
    QCOMPARE(d.findChild<QLabel *>("label")->text(), QString("Bitte wählen"));

    d.setSelectionMode5From(7);
    QCOMPARE(d.findChild<QLineEdit *>("lineEditEntry5From")->text(), QString("7"));
    d.findChild<QLineEdit *>("lineEditEntry5From")->setText("abc");
    d.findChild<QLineEdit *>("lineEditEntry5To")->setText(" 12 ");
    QCOMPARE(d.getSelectionMode5From(), 0);
    QCOMPARE(d.getSelectionMode5To(), 12);
    QCOMPARE(d.findChild<QLabel *>("label_2")->buddy(), d.findChild<QLineEdit *>("lineEditEntry5From"));
    QCOMPARE(d.findChild<QLabel *>("label_3")->buddy(), d.findChild<QLineEdit *>("lineEditEntry5To"));

    // Return takes the choice, Escape leaves it, also from a range field.
    for (const auto &[key, result] : {std::pair<int, int>{Qt::Key_Return, QDialog::Accepted},
                                      std::pair<int, int>{Qt::Key_Escape, QDialog::Rejected}}) {
        KQREntrySelectorWidget dialog;
        dialog.setSelectedMode(4);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit *to = dialog.findChild<QLineEdit *>("lineEditEntry5To");
        to->setFocus();
        QTest::keyClick(to, Qt::Key(key));
        QCOMPARE(dialog.result(), result);
        QVERIFY(dialog.isHidden());
    }
}

// Tab enters the modes at the checked one, so a keyboard or screen reader user meets the
// preset mode first and Space does not pick "all reports" instead of it.
void TestReportCommands::selectorKeyboardStartsAtThePresetMode()
{
    for (int mode : {4, 2}) {
        KQREntrySelectorWidget d;
        d.setSelectedMode(mode);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QApplication::setActiveWindow(&d);
        QTRY_VERIFY(d.isActiveWindow());
        const QString checked = QString("radioButtonEntry%1").arg(mode);
        QCOMPARE(QApplication::focusWidget()->objectName(), checked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(d.getSelectedMode(), mode);
        // Around the dialog and back: From, To, OK, Cancel, then the modes again.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), checked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(d.getSelectedMode(), mode + 1);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("radioButtonEntry%1").arg(mode + 1));
    }
}

void TestReportCommands::selectorModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QList<int>>("expected"); // ids, put in model order by the test
    QTest::newRow("all") << 1 << 0 << 0 << -1 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("completed") << 2 << 0 << 0 << -1 << QList<int>{1, 2};
    QTest::newRow("drafts") << 3 << 0 << 0 << -1 << QList<int>{3, 4, 5};
    QTest::newRow("current, none shown") << 4 << 0 << 0 << -1 << QList<int>{};
    QTest::newRow("numbers 2 to 2, letter index included") << 5 << 2 << 2 << -1 << QList<int>{2, 3};
    QTest::newRow("non-numeric From reads 0") << 5 << 0 << 3 << -1 << QList<int>{1, 2, 3};
    QTest::newRow("From above To") << 5 << 4 << 2 << -1 << QList<int>{};
    QTest::newRow("no mode") << 0 << 1 << 5 << -1 << QList<int>{};
}

void TestReportCommands::selectorModes()
{
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, currentRow);
    QFETCH(QList<int>, expected);
    ScriptedPrompter prompter;
    KQRMainWindow w;
    openWithReports(w, prompter, "modes.wl2", rows);
    KQRDocument *d = w.getDocument();
    QList<int> ordered;
    for (int id : modelOrder(d)) {
        if (expected.contains(id))
            ordered << id;
    }
    QCOMPARE(KQREntrySelectorWidget::chosenIds(d, mode, from, to, currentRow), ordered);

    // The current report is the row's, wherever it stands.
    const QList<int> order = modelOrder(d);
    QCOMPARE(KQREntrySelectorWidget::chosenIds(d, 4, 0, 0, 2), QList<int>{order.at(2)});
}

void TestReportCommands::selectorRange()
{
    ScriptedPrompter prompter;
    int smallest = 0, largest = 0;
    {
        KQRMainWindow w;
        openWithReports(w, prompter, "range.wl2", rows);
        QVERIFY(KQREntrySelectorWidget::numberRange(w.getDocument(), smallest, largest));
        QCOMPARE(smallest, 1);
        QCOMPARE(largest, 99999);
    }
    // Numbers of 99999 and more are never the smallest: no range, no dialog.
    KQRMainWindow high;
    openWithReports(high, prompter, "high.wl2", {{1, {"99999", 0}}});
    QVERIFY(!KQREntrySelectorWidget::numberRange(high.getDocument(), smallest, largest));
}

void TestReportCommands::noReportShown()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow w;
    openWithReports(w, prompter, "leer.wl2", {});
    bool dialogShown = false;
    QObject guard;
    onModalDialog<QDialog>(&guard, [&dialogShown](QDialog *d) {
        dialogShown = true;
        d->reject();
    });

    // Printing and PDF of the current report stay silent; the preview warns.
    w.ui.actionFilePrintCurEntry->trigger();
    w.ui.actionFilePDFCurEntry->trigger();
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    w.ui.actionFilePreviewEntry->trigger();
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().kind, Prompter::Warning);
    QCOMPARE(prompter.log().first().title, QString("Hinweis"));
    QCOMPARE(prompter.log().first().text, QString("Sie haben keinen Bautagesbericht ausgewählt!"));

    // Several reports of a document without any: no selector, the same warning.
    prompter.clear();
    w.ui.actionFilePDFEntries->trigger();
    QCoreApplication::processEvents();
    QVERIFY(!dialogShown);
    QCOMPARE(prompter.count(Prompter::Warning), 1);
    QVERIFY(prompter.hasText("Sie haben keinen Bautagesbericht ausgewählt!"));
    QVERIFY(opener.opened.isEmpty());
}

void TestReportCommands::severalReportsToPdf()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow w;
    openWithReports(w, prompter, "mehrere.wl2", rows);
    QSqlDatabase::database("WKBDOC").exec("UPDATE kqr SET name='Neubau/Schule'");
    w.getDocument()->modelKqr()->select();

    // Reports 001 to 002: ids 1, 2 and 3 ("002a"), each from page 1, in ascending id.
    const QString pdf = env->file("mehrere.pdf");
    prompter.answerText(pdf);
    int preset = 0;
    QString from, to;
    onModalDialog<KQREntrySelectorWidget>(&w, [&](KQREntrySelectorWidget *d) {
        preset = d->getSelectedMode();
        from = d->findChild<QLineEdit *>("lineEditEntry5From")->text();
        to = d->findChild<QLineEdit *>("lineEditEntry5To")->text();
        d->setSelectedMode(5);
        d->setSelectionMode5From(1);
        d->setSelectionMode5To(2);
        d->accept();
    });
    w.ui.actionFilePDFEntries->trigger();
    QCOMPARE(preset, 4);
    QCOMPARE(from, QString("1"));
    QCOMPARE(to, QString("99999"));
    QCOMPARE(prompter.count(Prompter::SaveFile), 1);
    // The proposal names the project without its folder separator, in the report PDF folder.
    QVERIFY2(prompter.log().first().text.endsWith("Neubau_Schule -  Berichte.pdf"),
             qPrintable(prompter.log().first().text));
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    const QStringList pages = PdfTools::pdfTexts(pdf);
    QCOMPARE(pages.size(), 3);
    const QStringList numbers = {"001", "002", "002a"};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(pages[i].contains("Nr.: " + numbers[i]), qPrintable(pages[i]));
        QVERIFY(pages[i].contains("Seite 1/1"));
    }

    // Cancelling the selector warns and writes nothing.
    prompter.clear();
    opener.opened.clear();
    onModalDialog<KQREntrySelectorWidget>(&w, [](KQREntrySelectorWidget *d) { d->reject(); });
    w.ui.actionFilePDFEntries->trigger();
    QCOMPARE(prompter.count(Prompter::SaveFile), 0);
    QCOMPARE(prompter.count(Prompter::Warning), 1);
    QVERIFY(opener.opened.isEmpty());
}

void TestReportCommands::severalReportsPrintedAndCancelled()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow w;
    openWithReports(w, prompter, "druck.wl2", rows);

    // Print: no dialog but the selector, one PDF opened in the viewer.
    onModalDialog<KQREntrySelectorWidget>(&w, [](KQREntrySelectorWidget *d) {
        d->setSelectedMode(2);
        d->accept();
    });
    w.ui.actionFilePrintEntries->trigger();
    // The viewer is started by a timer after the run; a busy machine may take its time.
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), 1, 10000);
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    const QString printed = opener.opened.first().toLocalFile();
    QVERIFY(QFileInfo(printed).fileName().startsWith("Werkolog-"));
    QCOMPARE(PdfTools::pdfPages(printed), 2);

    // Every report chosen, the run stopped through its progress window: nothing opened.
    opener.opened.clear();
    onModalDialog<KQREntrySelectorWidget>(&w, [&w](KQREntrySelectorWidget *d) {
        d->setSelectedMode(1);
        d->accept();
        // The progress window is up as soon as the run starts.
        auto *timer = new QTimer(&w);
        QObject::connect(timer, &QTimer::timeout, timer, [&w, timer] {
            if (auto *progress = w.findChild<QProgressDialog *>("reportRunProgress")) {
                progress->cancel();
                timer->stop();
            }
        });
        timer->start(0);
    });
    w.ui.actionFilePrintEntries->trigger();
    QTest::qWait(250);
    QVERIFY(opener.opened.isEmpty());
}

void TestReportCommands::currentReportPdfName()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow w;
    // A draft keeps its suffix in the proposal; an empty project name leaves " - " in front.
    openWithReports(w, prompter, "entwurf.wl2", {{1, {"012 (Entwurf)", 0}}});
    QSqlDatabase::database("WKBDOC").exec("UPDATE kqr SET name=''");
    w.getDocument()->modelKqr()->select();
    QCOMPARE(w.getCurrentWidgetEntryRow(), 0);
    const QString pdf = env->file("aktuell.pdf");
    prompter.answerText(pdf);
    w.ui.actionFilePDFCurEntry->trigger();
    QCOMPARE(prompter.count(Prompter::SaveFile), 1);
    QVERIFY2(prompter.log().first().text.endsWith("/ - Bericht 012 (Entwurf).pdf"),
             qPrintable(prompter.log().first().text));
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    QCOMPARE(PdfTools::pdfPages(pdf), 1);
}

// The list sorted by date: storing the shown report's new date before a command of the list's
// menu moves it and the report chosen; the command acts on the report chosen.
void TestReportCommands::listCommandsKeepToTheChosenReport()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRMainWindow w;
    openWithReports(w, prompter, "sortiert.wl2", {{1, {"001", 0}}, {2, {"002", 0}}, {3, {"003", 0}}});
    QSqlQuery q(KQRDocument::db);
    QVERIFY(q.exec("UPDATE entry SET inspection_date = '2015-03-0' || id"));
    QVERIFY(q.exec("INSERT OR REPLACE INTO id_generator (id_table, id_counter) VALUES ('entry', 3)"));
    KQRSqlTableModel *all = w.getDocument()->modelEntryAll();
    all->setSort(all->fieldIndex("inspection_date"), Qt::DescendingOrder);
    QVERIFY(all->select());
    auto *list = w.findChild<KQREntryListWidget *>();
    QVERIFY(list);
    KQREntryWidget *editor = w.ui.widgetEntry;
    const auto showThird = [&] {
        editor->actionGoto(all->rowById(3), -1);
        editor->form.entrydataInspectionDate->setDate(QDate(2015, 2, 1)); // goes to the end
        editor->dataMapper()->submit();
    };

    showThird();
    const QString pdf = env->file("zwei.pdf");
    prompter.answerText(pdf);
    emit list->doEntryAllPdf(all->rowById(2));
    QCOMPARE(prompter.count(Prompter::SaveFile), 1);
    QVERIFY2(prompter.log().first().text.contains("Bericht 002"), qPrintable(prompter.log().first().text));
    QVERIFY(PdfTools::pdfTexts(pdf).value(0).contains("Nr.: 002"));
    QCOMPARE(all->dataById(3, "inspection_date", Qt::EditRole).toDate(), QDate(2015, 2, 1));

    // The copy is one of the report chosen.
    QVERIFY(q.exec("UPDATE entry SET inspection_date = '2015-03-0' || id, "
                   "env_weather1 = CASE id WHEN 2 THEN 'Nebel' ELSE '' END"));
    QVERIFY(all->select());
    showThird();
    emit list->doEntryAllCopy(all->rowById(2));
    QCOMPARE(all->rowCount(), 4);
    QCOMPARE(editor->form.entrydataEnvWeather1->text(), QString("Nebel"));
}

QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
