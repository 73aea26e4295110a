/*
 * Tests CWkCompanyComboBox, the picker of persons and companies whose entries depend on an editor
 * kind. The entries are filled by KQRItemDelegate::set_company_data from a fresh Document that
 * init creates for each test. The static companyDialog hook replaces the quick company dialog:
 * while it is null, the "Neu..." entry is disabled, and tests that set the hook decide what the
 * dialog returns. The doc_modified flag is cleared in init, and several tests check whether a
 * choice sets it. Other tests check that the list opens when shown and that names with "&" are
 * drawn unchanged.
 */
#include "cellsfixture.h"
#include "drawntext.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/tableview/kqrtableview.h"

#include <QAbstractItemView>
#include <QStandardItemModel>
#include <QtTest>

using namespace CellsFixture;
using K = KQREditorKinds;

class TestPicker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entriesByKind_data();
    void entriesByKind();
    void newEntryStoredAtOnce_data();
    void newEntryStoredAtOnce();
    void cancelKeepsTheCell();
    void choosingMarksModified();
    void opensWhenShown();
    void namesShownAsTheyAre();

private:
    // The combo receives its document and kind before the delegate fills it, and the caller owns
    // it.
    std::unique_ptr<CWkCompanyComboBox> picker(int kind);
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Document> doc;
    std::unique_ptr<KQRItemDelegate> delegate;
};

void TestPicker::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestPicker::init()
{
    doc = std::make_unique<Document>(*env);
    QVERIFY(doc->get());
    // In this file the delegate is used only by picker() to fill entries.
    delegate = std::make_unique<KQRItemDelegate>(0, nullptr);
    // Cleared so that each test sees only the changes it makes itself.
    doc_modified = false;
}

void TestPicker::cleanup()
{
    // The hook is static and shared, so it is cleared here. Otherwise a later test would find a
    // dialog set, and entriesByKind expects "Neu..." to be disabled.
    CWkCompanyComboBox::companyDialog = nullptr;
    delegate.reset();
    doc.reset();
}

std::unique_ptr<CWkCompanyComboBox> TestPicker::picker(int kind)
{
    auto combo = std::make_unique<CWkCompanyComboBox>();
    combo->setDocument(doc->get());
    combo->setKind(kind);
    delegate->set_company_data(doc->get(), combo.get(), kind);
    return combo;
}

void TestPicker::entriesByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("ids");
    // Persons 2 and 1 (by pos), companies 3 and 5; 4 and 6 are copies of locked reports,
    // 7 has no text to show.
    QTest::newRow("persons and companies") << int(K::PERSON_OR_COMPANY_PICKER) << QList<int>{-1, 2, 1, 3, 5};
    QTest::newRow("persons") << int(K::PERSON_PICKER) << QList<int>{-1, 2, 1};
    QTest::newRow("companies format 1") << int(K::COMPANY_PICKER) << QList<int>{-1, 3, 5};
    QTest::newRow("companies format 2") << int(K::COMPANY_PICKER_FORMAT2) << QList<int>{-1, 3, 5};
    QTest::newRow("deficiency company") << int(K::DFCY_COMPANY_PICKER) << QList<int>{-1, 3, 5};
}

void TestPicker::entriesByKind()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, ids);
    auto combo = picker(kind);
    QList<int> found;
    // Collects the ids in list order, so the comparison also checks the order.
    for (int i = 0; i < combo->count(); ++i)
        found.append(combo->itemData(i).toInt());
    QCOMPARE(found, ids);
    QCOMPARE(combo->itemText(0), QStringLiteral("Neu..."));
    for (int i = 1; i < combo->count(); ++i)
        QVERIFY(!combo->itemText(i).isEmpty());
    // Without the quick company dialog "Neu..." cannot be chosen.
    auto *items = qobject_cast<QStandardItemModel *>(combo->model());
    // With companyDialog null, the "Neu..." item is disabled.
    QVERIFY(!items->item(0)->isEnabled());
}

void TestPicker::newEntryStoredAtOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("list");
    // "position" is the index the new entry is expected at after insertion. "list" is its category
    // in the company table: 1 for persons, 2 for companies. For example, a new person in the mixed
    // list lands at index 1, ahead of persons 2 and 1.
    QTest::newRow("person in both lists")
        << int(K::PERSON_OR_COMPANY_PICKER) << int(CWkCompanyComboBox::addPerson) << 1 << 1;
    QTest::newRow("company in both lists")
        << int(K::PERSON_OR_COMPANY_PICKER) << int(CWkCompanyComboBox::addCompany) << 5 << 2;
    QTest::newRow("person") << int(K::PERSON_PICKER) << int(CWkCompanyComboBox::addPerson) << 3 << 1;
    QTest::newRow("deficiency company")
        << int(K::DFCY_COMPANY_PICKER) << int(CWkCompanyComboBox::addCompany) << 3 << 2;
}

void TestPicker::newEntryStoredAtOnce()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, position);
    QFETCH(int, list);
    int layout = 0;
    // The hook records the layout number it is called with and returns an accepted result with
    // fixed names.
    CWkCompanyComboBox::companyDialog = [&](QWidget *, int l) {
        layout = l;
        CWkQuickCompany result;
        result.accepted = true;
        result.mode = mode;
        result.company = QStringLiteral("Neubau KG");
        result.name = QStringLiteral("Lang");
        result.type = QStringLiteral("Statiker");
        return result;
    };
    auto combo = picker(kind);
    auto *items = qobject_cast<QStandardItemModel *>(combo->model());
    QVERIFY(items->item(0)->isEnabled());
    // Each kind reacts through its own slot, and index 0 is the "Neu..." entry that triggers the
    // dialog.
    combo->setCurrentIndex(0);
    if (kind == K::PERSON_OR_COMPANY_PICKER)
        combo->slot_selectedEntryChanged(0);
    else if (kind == K::PERSON_PICKER)
        combo->slot_selectedPersonChanged(0);
    else
        combo->slot_selectedCompanyChanged(0);
    // The expected layout depends on the kind: mixed, person-only, or company-only.
    QCOMPARE(layout, kind == K::PERSON_OR_COMPANY_PICKER ? int(CWkCompanyComboBox::bothLayout)
                     : kind == K::PERSON_PICKER          ? int(CWkCompanyComboBox::personLayout)
                                                         : int(CWkCompanyComboBox::companyLayout));
    // The flag is expected to be cleared again once the dialog has returned.
    QVERIFY(!combo->companyDialogActive);
    QCOMPARE(combo->currentIndex(), position);
    const int id = combo->currentData().toInt();
    // The fixture's companies use ids up to 7, so a larger id means a newly added row.
    QVERIFY(id > 7);
    // In the file before any cell is committed.
    QCOMPARE(raw(QStringLiteral("SELECT category FROM company WHERE id = %1").arg(id)).toInt(), list);
    QCOMPARE(raw(QStringLiteral("SELECT lastname FROM company WHERE id = %1").arg(id)).toString(),
             QStringLiteral("Lang"));
    QCOMPARE(raw(QStringLiteral("SELECT company FROM company WHERE id = %1").arg(id)).toString(),
             QStringLiteral("Neubau KG"));
    // Only one of the two names is required in the shown text, so the display format is not fixed
    // here.
    QVERIFY(combo->currentText().contains(QStringLiteral("Neubau KG")) ||
            combo->currentText().contains(QStringLiteral("Lang")));
    QVERIFY(doc_modified);
}

void TestPicker::cancelKeepsTheCell()
{
    // Returns a default-constructed result; the test expects no company to be added and the cell
    // to stay unchanged.
    CWkCompanyComboBox::companyDialog = [](QWidget *, int) { return CWkQuickCompany(); };
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    KQRTableView view;
    view.setModel(dfcy);
    auto *cells = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    // The company cell of deficiency 5, whose stored company id is 3.
    const QModelIndex index = dfcy->index(dfcy->rowById(5), dfcy->fieldIndex(QStringLiteral("company_id")));
    std::unique_ptr<QWidget> editor(cells->createEditor(view.viewport(), QStyleOptionViewItem(), index));
    auto *combo = qobject_cast<CWkCompanyComboBox *>(editor.get());
    QVERIFY(combo);
    const int rows = raw(QStringLiteral("SELECT COUNT(*) FROM company")).toInt();
    combo->setCurrentIndex(0);
    // Emitted by hand, the way a user's choice of "Neu..." would arrive.
    emit combo->activated(0);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!combo->isEditable());
    QVERIFY(doc_modified);
    // Writing back keeps id 3, leaves the model clean, and the company count stays the same.
    cells->setModelData(combo, dfcy, index);
    QCOMPARE(index.data(Qt::EditRole).toInt(), 3);
    QVERIFY(!dfcy->isDirty());
    QCOMPARE(raw(QStringLiteral("SELECT COUNT(*) FROM company")).toInt(), rows);
}

void TestPicker::choosingMarksModified()
{
    // The cell's own picker, as the view creates it: a choice made with the keyboard goes
    // through the connection the delegate makes.
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    KQRTableView view;
    view.setModel(dfcy);
    auto *cells = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const QModelIndex index = dfcy->index(dfcy->rowById(5), dfcy->fieldIndex(QStringLiteral("company_id")));
    std::unique_ptr<QWidget> editor(cells->createEditor(view.viewport(), QStyleOptionViewItem(), index));
    auto *combo = qobject_cast<CWkCompanyComboBox *>(editor.get());
    QVERIFY(combo);
    // Setting the index in code does not mark the document; the Down key afterwards does, through
    // the delegate's connection.
    combo->setCurrentIndex(1);
    QVERIFY(!doc_modified);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(doc_modified);
}

void TestPicker::opensWhenShown()
{
    auto combo = picker(K::PERSON_OR_COMPANY_PICKER);
    combo->resize(30, 20);
    combo->show();
    // The list opens when the picker is shown, even though the picker is only 30 pixels wide.
    QTRY_VERIFY(combo->view()->isVisible());
    // As wide as the widest entry, however narrow the cell.
    QVERIFY(combo->view()->minimumWidth() >= combo->view()->sizeHintForColumn(0));
    combo->hidePopup();

    // This variant is expected to stay closed when shown. processEvents gives any deferred open a
    // chance to run before the check.
    CWkCompanyComboBox4ProjectData quiet;
    quiet.addItems({QStringLiteral("a"), QStringLiteral("b")});
    quiet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quiet));
    QCoreApplication::processEvents();
    QVERIFY(!quiet.view()->isVisible());
}

void TestPicker::namesShownAsTheyAre()
{
    // Enough companies for a scroll bar in the list, one with "&" in its name.
    KQRSqlTableModel *companies = (*doc)->modelCompany2();
    // Twelve extra companies give the list a scroll bar; the one at i == 5 has "&" in its name.
    for (int i = 0; i < 12; ++i) {
        const int row = (*doc)->appendCompany2();
        companies->setData(row, "company",
                           i == 5 ? QString("Schmid Holzbau GmbH & Co. KG") : QString("Firma %1").arg(i));
    }
    // Submitted before picker() reads the companies, so the new rows are among its entries.
    QVERIFY(companies->submitAll());
    auto combo = picker(K::COMPANY_PICKER_FORMAT2);
    const int amp = combo->findText("&", Qt::MatchContains);
    // Row 0 is "Neu...", so a real match has an index above 0.
    QVERIFY(amp > 0);
    const QString name = combo->itemText(amp);
    QVERIFY(name.contains("Schmid Holzbau GmbH & Co. KG"));

    combo->resize(40, 20); // a narrow cell
    combo->show();
    QTRY_VERIFY(combo->view()->isVisible());
    // Scrolled into view, so that the entry is actually drawn.
    combo->view()->scrollTo(combo->model()->index(amp, 0));
    // The list draws the name whole and with its "&".
    QVERIFY2(DrawnText::of(combo->view()->viewport()).contains(name),
             qPrintable(DrawnText::of(combo->view()->viewport()).join(" | ")));
    combo->hidePopup();
}

QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
