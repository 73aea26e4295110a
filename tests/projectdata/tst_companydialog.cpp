/*
 * Checks the dialog that adds a person or a company. The layout passed to the constructor sets the
 * window title, the type label, the starting mode and whether the radio-button group for switching
 * kinds shows. Clicking OK or cancel decides the accepted state and what the getters return. A
 * picker combo box, wired to a fixture document through the item delegate, opens the dialog
 * modally and stores the new entry as a row. The picker tests build their own document, install
 * the dialog and queue the scripted answers with onModalDialog before selecting the combo's first
 * entry.
 */
#include "../app/modaldriver.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "editor/cells/kqritemdelegate.h"
#include "projectdata/kqrcompanydialog.h"
#include "projectdatafixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using K = KQREditorKinds;

class TestCompanyDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void okOutcomes_data();
    void okOutcomes();
    void newEntryThroughPicker_data();
    void newEntryThroughPicker();

private:
    // Created once in initTestCase and shared by every test of the class.
    std::unique_ptr<TestEnv> env;
};

void TestCompanyDialog::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestCompanyDialog::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("group");
    QTest::newRow("company") << int(KQRCompanyDialog::companyLayout) << "Gewerk / Baufirma anlegen"
                             << "Gewerk:" << int(KQRCompanyDialog::addCompany) << false;
    QTest::newRow("person") << int(KQRCompanyDialog::personLayout) << "Am Bau beteiligte Person anlegen"
                            << "Typ:" << int(KQRCompanyDialog::addPerson) << false;
    QTest::newRow("both") << int(KQRCompanyDialog::bothLayout)
                          << "Am Bau beteiligte Person / Baufirma anlegen"
                          << "Gewerk:" << int(KQRCompanyDialog::addCompany) << true;
}

void TestCompanyDialog::kinds()
{
    QFETCH(int, kind);
    QFETCH(bool, group);
    KQRCompanyDialog dialog(kind);
    QTEST(dialog.windowTitle(), "title");
    QTEST(dialog.findChild<QLabel *>("lbl_type")->text(), "label");
    QTEST(dialog.mode(), "mode");
    // isHidden is used because the dialog is never shown, so isVisible would be false for every
    // row, group or not.
    QCOMPARE(!dialog.findChild<QGroupBox *>("gBx_changeType")->isHidden(), group);
    if (!group)
        return;
    // Switching to person and back to company checks that label and mode follow the radio buttons
    // in both directions.
    dialog.findChild<QRadioButton *>("rdBt_addPerson")->setChecked(true);
    QCOMPARE(dialog.findChild<QLabel *>("lbl_type")->text(), QStringLiteral("Typ:"));
    QCOMPARE(dialog.mode(), int(KQRCompanyDialog::addPerson));
    dialog.findChild<QRadioButton *>("rdBt_addCompany")->setChecked(true);
    QCOMPARE(dialog.findChild<QLabel *>("lbl_type")->text(), QStringLiteral("Gewerk:"));
    QCOMPARE(dialog.mode(), int(KQRCompanyDialog::addCompany));
}

void TestCompanyDialog::okOutcomes_data()
{
    QTest::addColumn<QStringList>("typed"); // company, name, type
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("results");
    // OK is refused only when all three fields are empty. A lone blank counts as content and comes
    // back untrimmed. Cancel leaves every getter empty even after typing.
    QTest::newRow("all empty") << QStringList{"", "", ""} << "pBt_ok" << false << QStringList{"", "", ""};
    QTest::newRow("name only") << QStringList{"", "Lang", ""} << "pBt_ok" << true
                               << QStringList{"", "Lang", ""};
    QTest::newRow("blank counts, untrimmed")
        << QStringList{" ", "", ""} << "pBt_ok" << true << QStringList{" ", "", ""};
    QTest::newRow("cancel after typing")
        << QStringList{"Bau AG", "Lang", "Maurer"} << "pBt_cancel" << false << QStringList{"", "", ""};
}

void TestCompanyDialog::okOutcomes()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, button);
    QFETCH(bool, accepted);
    QFETCH(QStringList, results);
    KQRCompanyDialog dialog(KQRCompanyDialog::bothLayout);
    dialog.findChild<QLineEdit *>("le_company")->setText(typed.at(0));
    dialog.findChild<QLineEdit *>("le_name")->setText(typed.at(1));
    dialog.findChild<QLineEdit *>("le_type")->setText(typed.at(2));
    // The dialog is never executed; the click calls accept or reject directly, so result() can be
    // read right away.
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // The extra parentheses keep the commas inside the braces from splitting the QCOMPARE macro
    // arguments.
    QCOMPARE((QStringList{dialog.company(), dialog.name(), dialog.type()}), results);
}

void TestCompanyDialog::newEntryThroughPicker_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("person");
    QTest::addColumn<QString>("row");
    // Row format is id|category|type|firstname|lastname|company|plz|pos. The fixture's id_counter
    // of 6 makes the new id 7, and the person's pos 5 follows the four persons of the fixture.
    QTest::newRow("person picker") << int(K::PERSON_PICKER) << true << "7|1|Statiker||Lang|Neubau KG||5";
    // The companies list's highest pos is the snapshot copy's 7.
    QTest::newRow("both, company chosen")
        << int(K::PERSON_OR_COMPANY_PICKER) << false << "7|2|Statiker||Lang|Neubau KG||8";
}

void TestCompanyDialog::newEntryThroughPicker()
{
    QFETCH(int, kind);
    QFETCH(bool, person);
    auto doc = ProjectDataFixture::create();
    QVERIFY(doc);
    KQRCompanyDialog::install();
    KQRItemDelegate delegate(0, nullptr);
    CWkCompanyComboBox combo;
    combo.setDocument(doc.get());
    combo.setKind(kind);
    delegate.set_company_data(doc.get(), &combo, kind);
    // The callback runs once the dialog is open. The company radio button is only visible in the
    // layout with both kinds, so the person picker keeps its default mode.
    onModalDialog<KQRCompanyDialog>(this, [person](KQRCompanyDialog *dialog) {
        if (!person && dialog->findChild<QRadioButton *>("rdBt_addCompany")->isVisible())
            dialog->findChild<QRadioButton *>("rdBt_addCompany")->setChecked(true);
        dialog->findChild<QLineEdit *>("le_company")->setText(QStringLiteral("Neubau KG"));
        dialog->findChild<QLineEdit *>("le_name")->setText(QStringLiteral("Lang"));
        dialog->findChild<QLineEdit *>("le_type")->setText(QStringLiteral("Statiker"));
        dialog->findChild<QPushButton *>("pBt_ok")->click();
    });
    // Index 0 is where the dialog opens from here. Each picker kind has its own slot, which the
    // test calls by hand because it is not triggered automatically here.
    combo.setCurrentIndex(0);
    if (kind == K::PERSON_PICKER)
        combo.slot_selectedPersonChanged(0);
    else
        combo.slot_selectedEntryChanged(0);
    // The expected plz is empty rather than NULL, and the company and lastname come from the
    // dialog's fields.
    QTEST(ProjectDataFixture::companies(QStringLiteral("id = 7")).value(0), "row");
    QCOMPARE(combo.currentData().toInt(), 7);
    // This static pointer outlives the test function, so it is cleared to keep later rows from
    // reaching this run's dialog setup.
    CWkCompanyComboBox::companyDialog = nullptr;
    DocFixture::discard(*doc);
}

QTEST_MAIN(TestCompanyDialog)
#include "tst_companydialog.moc"
