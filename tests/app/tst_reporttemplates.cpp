/*
 * Tests the project data sheet and the user's own report templates from start to finish. Each test
 * writes the open document's project row through SQL, triggers a main-window action and reads the
 * text of the PDF that results. A ScriptedPrompter answers the message boxes and file dialogs from
 * queued texts and logs every prompt, so the tests can check both what was asked and what was
 * printed. init clears QSettings and builds a new prompter, opener and window for every test, and
 * cleanup destroys them in reverse order. The "Reports/..." settings decide which folder the
 * template is looked up in.
 */
#include "app/kqrmainwindow.h"
#include "app/reports/kqrreporttemplate.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "modaldriver.h"
#include "pdftools.h"
#include "platform/opener.h"
#include "platform/printdialogprovider.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkprintout.h"
#include "projectdata/kqrprojectdatawidget.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// The project data sheet and the user's own report templates, printed through the main window's
// commands and read back from their PDFs.
class TestReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sheetShowsTheTickedData();
    void longTextGoesOnToTheNextPage();
    void projectDataDialogPrintsTheSheet();
    void missingTemplate_data();
    void missingTemplate();
    void ownReport();
    void refusedTemplates_data();
    void refusedTemplates();
    void nothingTicked();

private:
    // The project of the open document: name, number, a two-line address and a description;
    // the participant 1 is a company. Ticks name, number, address and participant 1.
    void fillProject(const QString &description = QStringLiteral("Nur intern"));
    // Runs one statement on the printout connection. On failure it logs the statement with the
    // driver's error text and returns false, so a failing QVERIFY shows what went wrong.
    static bool sql(const QString &statement);
    // Report templates in the source tree, found through WERKOLOG_SOURCE_DIR, so tests can point
    // "Reports/stdReportDir" at them and skip the missing-template prompt.
    static QString shippedTemplates();
    // Pages are joined with form feeds, so a search can still tell which page the text came from.
    QString text(const QString &pdf) const { return PdfTools::pdfTexts(pdf).join(QLatin1Char('\f')); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<RecordingOpener> opener;
    // Recreated for every test by init; cleanup resets it before the opener and prompter.
    std::unique_ptr<KQRMainWindow> window;
};

void TestReportTemplates::initTestCase()
{
    // Created once and shared by all tests as the source of file paths.
    env = std::make_unique<TestEnv>();
}

void TestReportTemplates::init()
{
    // Stored template folders from an earlier test, for example the one missingTemplate saves,
    // would otherwise change where the template is looked up.
    QSettings().clear();
    // The prompter and opener exist before the window is built, so they are in place whenever it
    // prompts or opens something.
    prompter = std::make_unique<ScriptedPrompter>();
    opener = std::make_unique<RecordingOpener>();
    window = std::make_unique<KQRMainWindow>();
    // Each test writes into this document, so it must be usable from the start.
    QVERIFY(window->getDocument()->isStateValid());
}

void TestReportTemplates::cleanup()
{
    // Teardown runs in reverse order of creation.
    window.reset();
    opener.reset();
    prompter.reset();
}

bool TestReportTemplates::sql(const QString &statement)
{
    QSqlQuery q(CWkPrintout::database());
    if (q.exec(statement))
        return true;
    qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    return false;
}

QString TestReportTemplates::shippedTemplates()
{
    return qEnvironmentVariable("WERKOLOG_SOURCE_DIR") + "/src/app/reports";
}

void TestReportTemplates::fillProject(const QString &description)
{
    // Company 77 has an empty telefax and mobile number; sheetShowsTheTickedData checks that the
    // empty telefax line and its label stay off the sheet.
    QVERIFY(sql("INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
                "telephone, telefax, mobile, email, pos) VALUES (77, 2, 'Statik', 'Eva', 'Kern', "
                "'Ingenieurbüro Kern', 'Am Hang 3', '54321', 'Bergdorf', '0711 123', '', '', "
                "'kern@example.org', 1)"));
    QSqlQuery q(CWkPrintout::database());
    // address1 and address2 both point at company 77, but only address1 and the name, number and
    // address are ticked. The description stays unticked, so ownReport can show that entries
    // without a show column print regardless.
    q.prepare("UPDATE kqr SET name = 'Neubau Schule', projectnumber = 'P-2026-07', "
              "projectaddress = ?, projectdescription = ?, show_projectname = 1, show_projectnumber = 1, "
              "show_projectaddress = 1, show_projectdescription = 0, show_address1 = 1, address1 = 77, "
              "show_address2 = 0, address2 = 77 WHERE id = 1");
    // Bound values keep the newline in the two-line address and the umlauts out of the SQL text.
    q.addBindValue(QStringLiteral("Hauptstraße 5\n12345 Musterstadt"));
    q.addBindValue(description);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // The row was changed behind the model's back, so the model is reselected for the window to
    // see the new values.
    window->getDocument()->modelKqr()->select();
}

void TestReportTemplates::sheetShowsTheTickedData()
{
    fillProject();
    // With the shipped folder stored, the template is found without a warning, and the single
    // queued answer goes to the save dialog as the PDF path.
    QSettings().setValue("Reports/stdReportDir", shippedTemplates());
    const QString pdf = env->file("blatt.pdf");
    prompter->answerText(pdf);
    window->ui.actionProjektdatenblatt2PDF->trigger();

    QVERIFY2(prompter->count(Prompter::SaveFile) == 1, qPrintable(prompter->dump()));
    // The save dialog's suggested name is the project name plus the sheet title.
    QVERIFY(prompter->log().constLast().text.endsWith("Neubau Schule - Projektdatenblatt.pdf"));
    const QString sheet = text(pdf);
    QVERIFY(sheet.contains("Projektdatenblatt"));
    // Label and value on one line, in the template's order; both address lines.
    const QStringList expected{"Projektname\\s+Neubau Schule",
                               "Projektnummer\\s+P-2026-07",
                               "Projektanschrift\\s+Hauptstraße 5",
                               "\\n\\s+12345 Musterstadt",
                               "Adresse 1\\s+Ingenieurbüro Kern",
                               "Eva Kern",
                               "54321 Bergdorf",
                               "Telefon: 0711 123",
                               "E-mail: kern@example.org"};
    // Each search starts where the previous match ended, so the patterns must appear in this
    // order. "\n\s+12345" requires the second address line to start a new line, indented under the
    // values.
    int at = 0;
    for (const QString &pattern : expected) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(sheet, at);
        QVERIFY2(m.hasMatch(), qPrintable(pattern + "\n" + sheet));
        at = m.capturedEnd();
    }
    // What is not ticked stays off the paper.
    QVERIFY(!sheet.contains("Projektbeschreibung"));
    QVERIFY(!sheet.contains("Nur intern"));
    QVERIFY(!sheet.contains("Adresse 2"));
    QVERIFY(!sheet.contains("Telefax:"));
}

void TestReportTemplates::longTextGoesOnToTheNextPage()
{
    // 150 description lines are enough to need at least two pages, which is checked below.
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Bauabschnitt %1 fertig").arg(i);
    fillProject(lines.join('\n'));
    // fillProject leaves the description unticked; only this long text is switched on.
    QVERIFY(sql("UPDATE kqr SET show_projectdescription = 1 WHERE id = 1"));
    QSettings().setValue("Reports/stdReportDir", shippedTemplates());
    const QString pdf = env->file("lang.pdf");
    prompter->answerText(pdf);
    window->ui.actionProjektdatenblatt2PDF->trigger();

    const QStringList pages = PdfTools::pdfTexts(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(prompter->dump()));
    QVERIFY(pages.first().contains("Bauabschnitt 1 fertig"));
    QVERIFY(pages.last().contains("Bauabschnitt 150 fertig"));
    // Every line once, in order, the participant after the description.
    const QString all = pages.join('\f');
    int at = 0;
    for (const QString &line : lines + QStringList{"Ingenieurbüro Kern"}) {
        // Searching from at forces the original order: after "Bauabschnitt 1 fertig" is found at
        // position p, the next line must start at or after p plus 21. The trailing \b stops a
        // match inside a longer word.
        const int found = all.indexOf(QRegularExpression(QRegularExpression::escape(line) + "\\b"), at);
        QVERIFY2(found >= 0, qPrintable(line));
        at = found + line.size();
    }
}

void TestReportTemplates::projectDataDialogPrintsTheSheet()
{
    // The user types the project's name, ticks it for the sheet and presses "Drucken": what
    // the dialog holds is stored first, then printed.
    QSettings().setValue("Reports/stdReportDir", shippedTemplates());
    // printer.shown counts the print dialogs and printer.files lists the PDFs written under this
    // name.
    PdfPrintDialogProvider printer(env->file("printed"));
    bool enabled = false;
    // Runs when the project data dialog opens modally. The print button is clicked while the typed
    // name and the changed ticks are still unsaved, then reject closes the dialog so trigger can
    // return.
    onModalDialog<KQRProjectDataWidget>(this, [&enabled](KQRProjectDataWidget *dialog) {
        auto *name = dialog->findChild<QLineEdit *>("lineEditProjectname");
        name->setText("Turnhalle Ost");
        dialog->findChild<QCheckBox *>("cb_projectname")->setChecked(true);
        dialog->findChild<QCheckBox *>("cb_projectnumber")->setChecked(false);
        auto *print = dialog->findChild<QPushButton *>("pbPrint");
        enabled = print->isEnabled();
        QTest::mouseClick(print, Qt::LeftButton);
        dialog->reject();
    });
    window->ui.actionSettingsProjectData->trigger();
    QVERIFY(enabled);
    // Exactly one print dialog and one printed file, even though the dialog was cancelled
    // afterwards.
    QVERIFY2(printer.shown == 1, qPrintable(prompter->dump()));
    QCOMPARE(printer.files.size(), 1);
    const QString sheet = text(printer.files.first());
    QVERIFY2(sheet.contains(QRegularExpression("Projektname\\s+Turnhalle Ost")), qPrintable(sheet));
    // Unticked in the dialog, so the label is missing although the sheet template names it.
    QVERIFY(!sheet.contains("Projektnummer"));
}

void TestReportTemplates::missingTemplate_data()
{
    // Whether the user picks a template in the open dialog after the warning.
    QTest::addColumn<bool>("choose");
    QTest::newRow("cancelled") << false;
    QTest::newRow("chosen in another folder") << true;
}

void TestReportTemplates::missingTemplate()
{
    QFETCH(bool, choose);
    fillProject();
    const QString folder = env->file("vorlagen");
    QDir().mkpath(folder);
    // Only the folder is stored: the next run looks there for the template's usual name.
    const QString chosen = folder + "/ProjectDataReport.xml";
    // QFile::copy does not overwrite, and both data rows use the same folder, so the copy left by
    // the first row must go.
    QFile::remove(chosen);
    QVERIFY(QFile::copy(shippedTemplates() + "/ProjectDataReport.xml", chosen));
    const QString pdf = env->file(QStringLiteral("gewählt-%1.pdf").arg(choose));
    // The first answer goes to the open dialog, the second to the save dialog. With nothing
    // queued, the open dialog returns empty and the action stops.
    if (choose) {
        prompter->answerText(chosen);
        prompter->answerText(pdf);
    }
    window->ui.actionProjektdatenblatt2PDF->trigger();

    // No folder is stored after init, so the lookup falls back to "reports" under the application
    // directory.
    const QString missing = QCoreApplication::applicationDirPath() + "/reports/ProjectDataReport.xml";
    QVERIFY2(prompter->log().size() >= 2, qPrintable(prompter->dump()));
    const ScriptedPrompter::Entry warning = prompter->log().at(0);
    QCOMPARE(warning.kind, Prompter::Warning);
    QCOMPARE(warning.title, QStringLiteral("Fehler beim Öffnen der Berichtsvorlage"));
    QCOMPARE(warning.text,
             QStringLiteral("Konnte die Berichtsvorlage %1 nicht öffnen, bitte Berichtsdatei auswählen.")
                 .arg(missing));
    const ScriptedPrompter::Entry open = prompter->log().at(1);
    QCOMPARE(open.kind, Prompter::OpenFile);
    QCOMPARE(open.title, QStringLiteral("Berichtsvorlage auswählen"));
    // The open dialog starts in the application directory itself.
    QCOMPARE(open.text, QCoreApplication::applicationDirPath());

    QSettings settings;
    // The chosen file's full path is never stored, only its folder.
    QVERIFY(!settings.contains("Reports/stdProjectDataRep"));
    if (!choose) {
        QCOMPARE(prompter->log().size(), 2);
        QVERIFY(!settings.contains("Reports/stdReportDir"));
        return;
    }
    // Only a template that was really chosen stores its folder.
    QCOMPARE(settings.value("Reports/stdReportDir").toString(), folder);
    QVERIFY(text(pdf).contains("Neubau Schule"));
    // The next run finds the template where it was chosen, without asking.
    prompter->clear();
    const QString again = env->file("wieder.pdf");
    prompter->answerText(again);
    window->ui.actionProjektdatenblatt2PDF->trigger();
    // The second run asks only for the save file.
    QCOMPARE(prompter->log().size(), 1);
    QVERIFY(QFile::exists(again));
}

void TestReportTemplates::ownReport()
{
    fillProject();
    const QString folder = env->file("eigene");
    QDir().mkpath(folder);
    const QString own = folder + "/Kurzinfo.xml";
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A template holds a report title, field entries that map a label to a project column, and
    // company entries whose column holds a participant id. None of them has a show attribute.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<report title=\"Kurzinfo\">\n"
               "  <field label=\"Nummer\" column=\"projectnumber\"/>\n"
               "  <field label=\"Beschreibung\" column=\"projectdescription\"/>\n"
               "  <company label=\"Statik\" column=\"address2\"/>\n"
               "</report>\n");
    file.close();

    // Cancelled: nothing, and the folder is not stored.
    window->ui.actionReport2PDF->trigger();
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().at(0).title, QStringLiteral("Berichtsvorlage auswählen"));
    QCOMPARE(prompter->log().at(0).text, QCoreApplication::applicationDirPath() + "/reports");
    QVERIFY(!QSettings().contains("Reports/userReportDir"));

    prompter->clear();
    const QString pdf = env->file("kurz.pdf");
    prompter->answerText(own);
    prompter->answerText(pdf);
    window->ui.actionReport2PDF->trigger();
    // Own reports remember their folder under a separate key from the shipped templates.
    QCOMPARE(QSettings().value("Reports/userReportDir").toString(), folder);
    QVERIFY(prompter->log().constLast().text.endsWith("Neubau Schule - Kurzinfo.pdf"));
    // Items without a show column always print.
    const QString report = text(pdf);
    QVERIFY2(report.contains(QRegularExpression("Nummer\\s+P-2026-07")), qPrintable(report));
    QVERIFY(report.contains(QRegularExpression("Beschreibung\\s+Nur intern")));
    // Shown even though show_address2 is 0, because the entry has no show column.
    QVERIFY(report.contains(QRegularExpression("Statik\\s+Ingenieurbüro Kern")));

    // The paper command starts in the stored folder and prints through the print dialog.
    prompter->clear();
    // Only the template is queued: this command prints on paper through the print dialog instead
    // of asking for a PDF path.
    PdfPrintDialogProvider printer(env->file("printed-own"));
    prompter->answerText(own);
    window->ui.actionEigene_Berichte->trigger();
    // The open dialog starts in the folder stored for own reports by the previous run.
    QCOMPARE(prompter->log().at(0).text, folder);
    QCOMPARE(printer.files.size(), 1);
    QVERIFY(text(printer.files.first()).contains("Kurzinfo"));
}

void TestReportTemplates::refusedTemplates_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no XML") << QByteArray("Projekt: {{name}}") << "";
    QTest::newRow("another program's template")
        << QByteArray("<?xml version=\"1.0\"?><NCReport name=\"x\"><field/></NCReport>")
        << "keine Berichtsvorlage von Werkolog";
    // SQL-looking text is refused as an unknown element or an unknown column name, and the check
    // below confirms the project row is untouched.
    QTest::newRow("unknown element") << QByteArray("<report><query>DROP TABLE kqr</query></report>")
                                     << "Das Element \"query\" in Zeile 1 kennt Werkolog nicht.";
    QTest::newRow("column the project lacks")
        << QByteArray("<report><field label=\"x\" column=\"name FROM kqr; --\"/></report>")
        << "Das Feld \"name FROM kqr; --\" gibt es in den Projektdaten nicht.";
    QTest::newRow("show column the project lacks")
        << QByteArray("<report><field label=\"x\" column=\"name\" show=\"show_all\"/></report>")
        << "Das Feld \"show_all\" gibt es in den Projektdaten nicht.";
    QTest::newRow("entry without column")
        << QByteArray("<report><field label=\"x\"/></report>") << "fehlt das Feld";
    QTest::newRow("broken XML") << QByteArray("<report><field label=\"x\" column=\"name\"></report>")
                                << "Zeile 1";
    // A little over 2 MiB of padding triggers the size refusal.
    QTest::newRow("far too large") << QByteArray("<report>") + QByteArray(2 * 1024 * 1024, ' ') + "</report>"
                                   << "zu groß";
}

void TestReportTemplates::refusedTemplates()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    fillProject();
    const QString path = env->file("schlecht.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    prompter->answerText(path);
    // The only queued answer is the template for the open dialog; nothing is queued for a save
    // dialog.
    window->ui.actionReport2PDF->trigger();
    // Refused before the save dialog: one message naming the file and why.
    QCOMPARE(prompter->count(Prompter::SaveFile), 0);
    QCOMPARE(prompter->count(Prompter::Warning), 1);
    const QString message = prompter->log().constLast().text;
    QVERIFY2(
        message.startsWith(QStringLiteral("Die Berichtsvorlage %1 kann nicht gedruckt werden.\n").arg(path)),
        qPrintable(message));
    // Something must follow the first line, so every refusal gives a reason.
    QVERIFY2(message.section('\n', 1).trimmed().size() > 0, qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QSqlQuery q(CWkPrintout::database());
    // The project name must be unchanged after the refused template, whatever SQL text that
    // template held.
    QVERIFY(q.exec("SELECT name FROM kqr WHERE id = 1") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Neubau Schule"));
}

void TestReportTemplates::nothingTicked()
{
    fillProject();
    // Together with the description left at 0 by fillProject, no project item is ticked.
    QVERIFY(sql("UPDATE kqr SET show_projectname = 0, show_projectnumber = 0, show_projectaddress = 0, "
                "show_address1 = 0 WHERE id = 1"));
    QSettings().setValue("Reports/stdReportDir", shippedTemplates());
    window->ui.actionProjektdatenblatt2PDF->trigger();
    // With nothing to print, the action shows one information message instead of the save dialog.
    QCOMPARE(prompter->count(Prompter::SaveFile), 0);
    QCOMPARE(prompter->count(Prompter::Information), 1);
    QVERIFY(prompter->hasText("Daten für Projektdatenblatt wählen"));
}

QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
