/*
 * Drives CWkMangelListeDialog against the fixture database. Checks cover defaults per list type,
 * the company list and the ids read from it, the choices stored in QSettings, widget enabling, and
 * printing to PDF. Before each test, init clears the settings and rewrites the database, so every
 * test starts from first use. Prompts, printing, file opening and modal dialogs go through
 * ScriptedPrompter, PdfPrintDialogProvider, RecordingOpener and onModalDialog, whose records the
 * tests inspect. List types used are 0 deficiencies, 1 obstructions, 2 delays, 7 plans, 8 working
 * hours and 9 equipment.
 */
#include "listfixture.h"
#include "testenv.h"

#include "../app/modaldriver.h"
#include "app/kqrmainwindow.h"
#include "app/lists/cwklistcommands.h"
#include "app/lists/cwkmangellistedialog.h"
#include "document/documenthost.h"
#include "editor/inputs/kqrdateedit.h"
#include "platform/clock.h"
#include "platform/opener.h"
#include "platform/printdialogprovider.h"
#include "platform/scriptedprompter.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace
{
// Looks a widget up by object name. A missing name aborts the whole run through qFatal, so a
// renamed widget fails loudly instead of yielding a null pointer.
template <class W> W *child(QObject *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

QListWidget *companies(QObject *d)
{
    return child<QListWidget>(d, "listWidgetCompanies");
}

// Finds the item whose Qt::UserRole holds the company id, or nullptr when none does, as for 13,
// 14, 17 or 18, which the list leaves out.
QListWidgetItem *itemOf(QObject *d, int id)
{
    QListWidget *list = companies(d);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id)
            return list->item(i);
    return nullptr;
}

// Visible item texts in list order.
QStringList labels(QObject *d)
{
    QStringList out;
    for (int i = 0; i < companies(d)->count(); ++i)
        out << companies(d)->item(i)->text();
    return out;
}

// Keys the dialog wrote under its settings group, sorted so comparisons do not depend on write
// order.
QStringList storedKeys()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MangelPrintDialog"));
    QStringList keys = settings.childKeys();
    keys.sort();
    return keys;
}
} // namespace

class TestListDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void firstUseDefaults_data();
    void firstUseDefaults();
    void companyItems();
    void readIds_data();
    void readIds();
    void noCompanyChosen();
    void settingsRoundTrip();
    void enabling();
    void openingLeavesDocumentUnmodified();
    void showingAgainAddsNothing();
    void deficiencyRunFlags();
    void listCommands();

private:
    // Created once in initTestCase and kept for the whole class; file() supplies the database and
    // PDF paths.
    std::unique_ptr<TestEnv> m_env;
};

void TestListDialog::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // German locale, so dates typed as 01.03.2026 read as day.month.year, as the later date checks
    // expect.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestListDialog::init()
{
    // Clearing settings gives each test first-use defaults, and the fixture is rewritten at the
    // same file.
    QSettings().clear();
    QVERIFY(ListFixture::open(m_env->file(QStringLiteral("dialog.wl2"))));
}

void TestListDialog::firstUseDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("companyList");
    QTest::addColumn<bool>("images");
    // Type 0, the deficiency list, is the only type with image options, all checked by default.
    QTest::newRow("deficiencies") << 0 << "Mängelliste drucken" << true << true;
    QTest::newRow("obstructions") << 1 << "Liste der Behinderungen drucken" << false << false;
    QTest::newRow("plans") << 7 << "Liste der Pläne und Dokumente drucken" << false << false;
    QTest::newRow("working hours") << 8 << "Baubesetzung und Stundenlisten" << true << false;
    QTest::newRow("equipment") << 9 << "Geräteeinsatz" << true << false;
}

void TestListDialog::firstUseDefaults()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(bool, companyList);
    QFETCH(bool, images);
    // Settings were cleared in init, so every control must show its first-use state.
    CWkMangelListeDialog d(nullptr, 1, type, false);
    d.show();
    QCOMPARE(d.windowTitle(), title);
    QVERIFY(child<QRadioButton>(&d, "radioButtonCurrent")->isChecked());
    QVERIFY(!child<QCheckBox>(&d, "checkBoxFirma")->isChecked());
    QVERIFY(!child<QCheckBox>(&d, "checkBoxAnonymous")->isChecked());
    QVERIFY(!child<QCheckBox>(&d, "checkBoxDate")->isChecked());
    QVERIFY(!child<KQRDateEdit>(&d, "dateEditFrom")->isEnabled());
    QVERIFY(child<QRadioButton>(&d, "radioButtonAscending")->isChecked());
    // Sort by date shows for types below 8. The company list box shows only for 8 and up, and the
    // image boxes only for type 0.
    QCOMPARE(child<QRadioButton>(&d, "radioButtonSortByDate")->isVisible(), type < 8);
    QVERIFY(child<QRadioButton>(&d, "radioButtonSortByDate")->isChecked());
    QVERIFY(!companies(&d)->isEnabled());
    QCOMPARE(child<QCheckBox>(&d, "checkBoxCompanyList")->isChecked(), companyList);
    QCOMPARE(child<QCheckBox>(&d, "checkBoxCompanyList")->isVisible(), type >= 8);
    for (const char *name : {"checkBoxImagesInList", "checkBoxImagesAsAnnex", "checkBoxUnrelatedImages"}) {
        QCOMPARE(child<QCheckBox>(&d, name)->isChecked(), images);
        QCOMPARE(child<QCheckBox>(&d, name)->isVisible(), type == 0);
    }
    QCOMPARE(child<QPushButton>(&d, "pushButtonPrint")->isEnabled(), true);
}

void TestListDialog::companyItems()
{
    CWkMangelListeDialog d(nullptr, 1, 1, false);
    d.show();
    // Companies list only; a company without name is listed under its type; none without both.
    QCOMPARE(labels(&d), (QStringList{"Alpha Bau (Rohbau)", "alpha bau (Rohbau)", "Zeta GmbH",
                                      "O'Brien Bau (Dach)", "Elektro", "Sanitär"}));
}

void TestListDialog::readIds_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QList<int>>("expected");
    // Checking 10 also yields 13 (same name, hidden) and 14 (person of that name), but not the
    // case twin 11.
    QTest::newRow("same name, hidden copy and person") << QList<int>{10} << QList<int>{10, 13, 14};
    QTest::newRow("name differing in case only") << QList<int>{11} << QList<int>{11};
    QTest::newRow("name with a quote") << QList<int>{15} << QList<int>{15};
    QTest::newRow("empty name stands for itself") << QList<int>{16} << QList<int>{16};
    // Checked as 12 then 10, returned as 10, 13, 14, 12: list order decides, with 10's matches
    // following it directly.
    QTest::newRow("several, in list order") << QList<int>{12, 10} << QList<int>{10, 13, 14, 12};
    QTest::newRow("none") << QList<int>() << QList<int>();
}

void TestListDialog::readIds()
{
    QFETCH(QList<int>, checked);
    QFETCH(QList<int>, expected);
    CWkMangelListeDialog d(nullptr, 1, 0, false);
    d.show();
    d.select_ids(checked);
    // Pre-filled with 99 to show read_ids replaces the list rather than appending; with nothing
    // checked it returns false and leaves the list empty.
    QList<int> ids{99};
    QCOMPARE(d.read_ids(ids), !expected.isEmpty());
    QCOMPARE(ids, expected);
}

void TestListDialog::noCompanyChosen()
{
    ScriptedPrompter prompter;
    // Type 2 is the delay list, as the prompt title shows.
    CWkMangelListeDialog d(nullptr, 1, 2, false);
    d.show();
    child<QCheckBox>(&d, "checkBoxFirma")->setChecked(true);
    child<QPushButton>(&d, "pushButtonPrint")->click();
    // Restricting to companies with none checked gives exactly one information prompt and stores
    // no settings. The dialog stays open with result 0.
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().at(0).kind, Prompter::Information);
    QCOMPARE(prompter.log().at(0).title, QStringLiteral("Liste der Verzüge drucken"));
    QCOMPARE(prompter.log().at(0).text, QStringLiteral("Sie haben keine Firma gewählt!"));
    QVERIFY(storedKeys().isEmpty());
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
}

void TestListDialog::settingsRoundTrip()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Verzüge.pdf"));
    {
        // With the last argument true, printing asks the prompter for a file name, answered here
        // with pdf. The scope closes the dialog before its file and settings are checked.
        CWkMangelListeDialog d(nullptr, 1, 2, true);
        d.projectName = QStringLiteral("Kita");
        d.show();
        child<QRadioButton>(&d, "radioButtonAll")->setChecked(true);
        child<QCheckBox>(&d, "checkBoxFirma")->setChecked(true);
        itemOf(&d, 10)->setCheckState(Qt::Checked);
        child<QCheckBox>(&d, "checkBoxAnonymous")->setChecked(true);
        child<QRadioButton>(&d, "radioButtonSortByCompany")->setChecked(true);
        child<QRadioButton>(&d, "radioButtonDescending")->setChecked(true);
        child<QCheckBox>(&d, "checkBoxDate")->setChecked(true);
        child<KQRDateEdit>(&d, "dateEditFrom")->setText(QStringLiteral("01.03.2026"));
        child<KQRDateEdit>(&d, "dateEditTo")->setText(QStringLiteral("31.03.2026"));
        prompter.answerText(pdf);
        child<QPushButton>(&d, "pushButtonPrint")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY2(prompter.log().size() == 1, qPrintable(prompter.dump()));
        // The proposed name ends with the project name, a dash with two spaces after it, and the
        // list name.
        QVERIFY(prompter.log().at(0).text.endsWith(QStringLiteral("Kita -  Verzüge.pdf")));
    }
    QVERIFY(QFile::exists(pdf));
    QVERIFY(PrintFixture::pdfTexts(pdf).join(QString()).contains(QStringLiteral("Verzug A")));
    QCOMPARE(storedKeys(),
             (QStringList{"Anonymous", "Current Report", "Firms", "Selected Firma", "Sort Ascending",
                          "Sort By Date", "companyOutput", "dateFilter", "fromDate", "toDate"}));
    QSettings settings;
    // The stored selection is expanded: checking 10 saves 10, 13 and 14.
    QCOMPARE(settings.value(CWkMangelListeDialog::SelectedFirmsSettingsKey).toStringList(),
             (QStringList{"10", "13", "14"}));
    QCOMPARE(settings.value(CWkMangelListeDialog::fromDateSettingsKey).toDate(), QDate(2026, 3, 1));
    QCOMPARE(settings.value(CWkMangelListeDialog::companyOutputSettingsKey).toBool(), false);

    // Another list type takes up the shared choices.
    CWkMangelListeDialog d(nullptr, 1, 0, false);
    // The deficiency list reads the same shared keys: report range, company restriction and
    // checks, anonymity, sorting and date range.
    d.show();
    QVERIFY(child<QRadioButton>(&d, "radioButtonAll")->isChecked());
    QVERIFY(child<QCheckBox>(&d, "checkBoxFirma")->isChecked());
    QVERIFY(companies(&d)->isEnabled());
    QCOMPARE(itemOf(&d, 10)->checkState(), Qt::Checked);
    QCOMPARE(itemOf(&d, 12)->checkState(), Qt::Unchecked);
    QVERIFY(child<QCheckBox>(&d, "checkBoxAnonymous")->isChecked());
    QVERIFY(child<QRadioButton>(&d, "radioButtonSortByCompany")->isChecked());
    QVERIFY(child<QRadioButton>(&d, "radioButtonDescending")->isChecked());
    QVERIFY(child<QCheckBox>(&d, "checkBoxDate")->isChecked());
    QVERIFY(child<KQRDateEdit>(&d, "dateEditTo")->isEnabled());
    QCOMPARE(child<KQRDateEdit>(&d, "dateEditTo")->date(), QDate(2026, 3, 31));
    // The company list box has its own key, companyOutput, which was saved as false.
    QVERIFY(!child<QCheckBox>(&d, "checkBoxCompanyList")->isChecked());

    // Printing without the company restriction leaves the stored companies alone; the
    // deficiency list stores its image choices.
    child<QCheckBox>(&d, "checkBoxFirma")->setChecked(false);
    // With the last argument false, printing goes through the print dialog provider, which writes
    // into the given path.
    PdfPrintDialogProvider printer(m_env->file(QStringLiteral("printed")));
    child<QPushButton>(&d, "pushButtonPrint")->click();
    QCOMPARE(printer.files.size(), 1);
    // Unchecking the restriction stores false but keeps the earlier company ids.
    QCOMPARE(settings.value(CWkMangelListeDialog::SelectedFirmaSettingsKey).toBool(), false);
    QCOMPARE(settings.value(CWkMangelListeDialog::SelectedFirmsSettingsKey).toStringList(),
             (QStringList{"10", "13", "14"}));
    QVERIFY(storedKeys().contains(QStringLiteral("imagesAsAnnexOutput")));
    // Across both prints the opener recorded a single file.
    QVERIFY(opener.opened.size() == 1);
}

void TestListDialog::enabling()
{
    {
        CWkMangelListeDialog d(nullptr, 1, 0, false);
        d.show();
        auto *firma = child<QCheckBox>(&d, "checkBoxFirma");
        // Turning the restriction off disables the list and the reverse button but keeps item 12
        // checked.
        firma->setChecked(true);
        itemOf(&d, 12)->setCheckState(Qt::Checked);
        firma->setChecked(false);
        QVERIFY(!companies(&d)->isEnabled());
        QVERIFY(!child<QPushButton>(&d, "pushButtonReverse")->isEnabled());
        QCOMPARE(itemOf(&d, 12)->checkState(), Qt::Checked);
        // With the annex off, the unrelated-images box is disabled yet stays checked.
        child<QCheckBox>(&d, "checkBoxImagesAsAnnex")->setChecked(false);
        QVERIFY(!child<QCheckBox>(&d, "checkBoxUnrelatedImages")->isEnabled());
        QVERIFY(child<QCheckBox>(&d, "checkBoxUnrelatedImages")->isChecked());
        child<QCheckBox>(&d, "checkBoxDate")->setChecked(true);
        QVERIFY(child<KQRDateEdit>(&d, "dateEditFrom")->isEnabled());
    }
    // Working hours and equipment: only-company excludes rows without a company.
    QSettings().setValue(CWkMangelListeDialog::SelectedFirmaSettingsKey, true);
    QSettings().setValue(CWkMangelListeDialog::AnonymousSettingsKey, true);
    // Restriction and anonymity are both stored as true. For type 9, anonymity comes up unchecked
    // and disabled while the restriction is on. Unchecking the restriction enables it without
    // checking it.
    CWkMangelListeDialog d(nullptr, 1, 9, false);
    d.show();
    auto *anonymous = child<QCheckBox>(&d, "checkBoxAnonymous");
    QVERIFY(!anonymous->isChecked());
    QVERIFY(!anonymous->isEnabled());
    child<QCheckBox>(&d, "checkBoxFirma")->setChecked(false);
    QVERIFY(anonymous->isEnabled());
    QVERIFY(!anonymous->isChecked());
    QCOMPARE(child<QCheckBox>(&d, "checkBoxCompanyList")->text(),
             QStringLiteral("&Zusätzliche Firmenliste mit Gesamtleistungszeiten"));
}

void TestListDialog::openingLeavesDocumentUnmodified()
{
    // Two dates are seeded before the dialog reads them.
    QSettings().setValue(CWkMangelListeDialog::fromDateSettingsKey, QDate(2026, 1, 1));
    QSettings().setValue(CWkMangelListeDialog::toDateSettingsKey, QDate(2026, 2, 1));
    // Reset the global flag so any change the dialog marks would show.
    doc_modified = false;
    CWkMangelListeDialog d(nullptr, 1, 1, false);
    d.show();
    QCOMPARE(child<KQRDateEdit>(&d, "dateEditFrom")->text(), QStringLiteral("01.01.2026"));
    child<QPushButton>(&d, "pushButtonCancel")->click();
    QVERIFY(!doc_modified);
    // Cancel writes no keys, so only the two seeded ones remain.
    QVERIFY(storedKeys().size() == 2);

    // Printing reads the dates; an unreadable one becomes today without marking it either.
    ScriptedPrompter prompter;
    PdfPrintDialogProvider printer(m_env->file(QStringLiteral("printed")));
    // The print dialog declines; the from-date is still stored, as the check below shows.
    printer.accept = false;
    CWkMangelListeDialog e(nullptr, 1, 1, false);
    e.show();
    child<QCheckBox>(&e, "checkBoxDate")->setChecked(true);
    child<KQRDateEdit>(&e, "dateEditFrom")->setText(QStringLiteral("kein Datum"));
    child<QPushButton>(&e, "pushButtonPrint")->click();
    // The unreadable from-date is stored as Clock::today().
    QCOMPARE(QSettings().value(CWkMangelListeDialog::fromDateSettingsKey).toDate(), Clock::today());
    QVERIFY(!doc_modified);
}

void TestListDialog::showingAgainAddsNothing()
{
    CWkMangelListeDialog d(nullptr, 1, 1, false);
    d.show();
    const int count = companies(&d)->count();
    child<QRadioButton>(&d, "radioButtonAll")->setChecked(true);
    // Minimizing, hiding and showing again must neither refill the company list nor reset the
    // chosen radio button.
    d.showMinimized();
    d.hide();
    d.showNormal();
    QCOMPARE(companies(&d)->count(), count);
    QVERIFY(child<QRadioButton>(&d, "radioButtonAll")->isChecked());
}

void TestListDialog::deficiencyRunFlags()
{
    // Annex off while "without a deficiency" keeps its mark: no photo reference in the
    // rows, but the unlinked photos still form their album.
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Mängel.pdf"));
    prompter.answerText(pdf);
    // All reports and anonymous, with images neither in the rows nor as annex; the
    // unrelated-images box keeps its default check.
    CWkMangelListeDialog d(nullptr, 1, 0, true);
    d.show();
    child<QRadioButton>(&d, "radioButtonAll")->setChecked(true);
    child<QCheckBox>(&d, "checkBoxAnonymous")->setChecked(true);
    child<QCheckBox>(&d, "checkBoxImagesInList")->setChecked(false);
    child<QCheckBox>(&d, "checkBoxImagesAsAnnex")->setChecked(false);
    child<QPushButton>(&d, "pushButtonPrint")->click();
    QVERIFY2(prompter.log().size() == 1, qPrintable(prompter.dump()));
    // projectName is empty here, so the name starts with a space before the dash.
    QVERIFY(prompter.log().at(0).text.endsWith(QStringLiteral(" -  Mängelliste.pdf")));
    const QString text = PrintFixture::pdfTexts(pdf).join(QString());
    QVERIFY(text.contains(QStringLiteral("Freitext Mangel C")));
    QVERIFY(!text.contains(QStringLiteral("im Anhang")));
    QVERIFY(!text.contains(QStringLiteral("Bilder mit Mangelzuordnung")));
    // The album holds the two photos linked to no deficiency, 505 and 506, hence "Bild 2 von 2".
    QVERIFY(text.contains(QStringLiteral("Bilder ohne Mangelzuordnung")));
    QVERIFY(text.contains(QStringLiteral("Bild 2 von 2 von Mängel")));
}

void TestListDialog::listCommands()
{
    KQRMainWindow w;
    // Every list action must be enabled once the main window exists.
    for (QAction *a : {w.ui.actionMangelListe, w.ui.actionMangelListePDF, w.ui.actionObstructionList,
                       w.ui.actionObstructionListPDF, w.ui.actionDelayList, w.ui.actionDelayListPDF,
                       w.ui.actionDirectiveList, w.ui.actionDeliveryListPDF, w.ui.actionEquipmentPDF,
                       w.ui.actionTimeRecording, w.ui.actionTimeRecordingPDF})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));

    // No report in the editor: nothing opens.
    w.ui.widgetEntry->actionGoto(-1, -1);
    // actionGoto(-1, -1) leaves no report in the editor, so triggering opens no modal dialog.
    w.ui.actionObstructionListPDF->trigger();
    QVERIFY(!QApplication::activeModalWidget());

    // A callback returning 7 becomes the current report for the list commands. It is reset at the
    // end so later tests start without it.
    CWkListCommands::setCurrentReport([] { return 7; });
    QString title;
    QString project;
    // The handler records the title and project name of the next modal list dialog, then rejects
    // it so trigger returns.
    onModalDialog<CWkMangelListeDialog>(&w, [&](CWkMangelListeDialog *d) {
        title = d->windowTitle();
        project = d->projectName;
        d->reject();
    });
    w.ui.actionObstructionListPDF->trigger();
    QCOMPARE(title, QStringLiteral("Liste der Behinderungen drucken"));
    // The PDF command passes the project name shown in the main window.
    QCOMPARE(project, w.ui.projectdataName->text());
    QVERIFY(!project.isEmpty());

    onModalDialog<CWkMangelListeDialog>(&w, [&](CWkMangelListeDialog *d) {
        title = d->windowTitle();
        project = d->projectName;
        d->reject();
    });
    w.ui.actionMangelListe->trigger();
    QCOMPARE(title, QStringLiteral("Mängelliste drucken"));
    // The plain deficiency command leaves projectName empty.
    QVERIFY(project.isEmpty());
    CWkListCommands::setCurrentReport({});
}

QTEST_MAIN(TestListDialog)
#include "tst_listdialog.moc"
