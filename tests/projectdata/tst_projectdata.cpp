/*
 * Qt Test suite for the project-data dialog. Each test gets a fresh widget bound to a fixture
 * document and drives it through its line edits, text edits, check boxes, company pickers and
 * company table views. It then checks what reached the kqr and company tables, the
 * QSettings-stored output formats and the global doc_modified flag. init must run before every
 * test: it clears QSettings, builds the widget and document, and wires
 * documentOpened/documentClosed so that a save, which closes and reopens the document, refreshes
 * the widget. Tests that need a running dialog go through run, which does its work inside the
 * modal loop and then ends it by OK, Cancel, Escape or close; other tests click OK on the widget
 * directly.
 */
#include "../app/modaldriver.h"
#include "document/kqrcompanyformat.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "projectdata/allcompanymodel.h"
#include "projectdata/kqrcompanytableview.h"
#include "projectdata/kqrprojectdatawidget.h"
#include "projectdatafixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

using F = KQRCompanyFormat;

namespace
{
// The project tab's line edits and their kqr columns.
const QList<QPair<const char *, const char *>> projectLines = {{"lineEditProjectname", "name"},
                                                               {"lineEditProjectNumber", "projectnumber"},
                                                               {"lineEditHeadlineLeft", "headline_left"},
                                                               {"lineEditHeadlineCenter", "headline_center"},
                                                               {"lineEditHeadlineRight", "headline_right"},
                                                               {"lineEditFooterLeft", "footer_left"},
                                                               {"lineEditFooterCenter", "footer_center"},
                                                               {"lineEditFooterRight", "footer_right"}};
} // namespace

// Each X_data slot fills QTest rows that QFETCH/QTEST read in the matching X slot, so a data table
// and its test must keep the same column names and types.
class TestProjectData : public QObject
{
    Q_OBJECT

private slots:
    // Builds the shared TestEnv and ScriptedPrompter once for the whole run; the prompter's
    // answers and log are cleared per test in init.
    void initTestCase();
    // Gives every test its own widget and document, so no test sees rows, settings or flags left
    // by another.
    void init();
    // Tears down in the reverse order of init: widget first, then the document is discarded and
    // released.
    void cleanup();

    void projectTabRoundTrip_data();
    void projectTabRoundTrip();
    void longStoredTextKeptWhenTyping_data();
    void longStoredTextKeptWhenTyping();
    void untouchedTextsKeptAsStored_data();
    void untouchedTextsKeptAsStored();
    void modifiedFlag_data();
    void modifiedFlag();
    void snapshotRowsOnlyWhileClosed_data();
    void snapshotRowsOnlyWhileClosed();
    void addedRowsAndCancel();
    void pickersFollowTheLists_data();
    void pickersFollowTheLists();
    void fieldsFilledWithoutPrinting();
    void fixedPersonsTypeLocked_data();
    void fixedPersonsTypeLocked();
    void deleteRules_data();
    void deleteRules();
    void composedText_data();
    void composedText();
    void columnWidths();
    void formatExamples_data();
    void formatExamples();
    void formatsStoredByName();
    void formatsRestoredOnEveryCancel_data();
    void formatsRestoredOnEveryCancel();
    void printButtonOnlyWithReceiver();
    void writtenThenClosedStaysModified_data();
    void writtenThenClosedStaysModified();
    void headerReminder();

private:
    // Runs the dialog; work is done inside the running dialog, then it is closed by how.
    void run(const std::function<void()> &work, const QString &how);
    // Looks the check box up among the widget's children by object name; gives null if no child
    // has that name.
    QCheckBox *box(const char *name) { return widget->findChild<QCheckBox *>(name); }

    // Lives for all tests; supplies file paths such as the target of saveDocument.
    std::unique_ptr<TestEnv> env;
    // Stands in for message boxes: answers queued with answer() are handed out in order, and every
    // prompt is logged for count, hasText and dump.
    std::unique_ptr<ScriptedPrompter> prompter;
    // Reset before doc in cleanup, so the widget never outlives the document it was handed.
    std::unique_ptr<KQRProjectDataWidget> widget;
    std::unique_ptr<KQRDocument> doc;
};

// Runs once before the first test, unlike init, which runs before each one.
void TestProjectData::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestProjectData::init()
{
    // Stored column widths and company output formats would otherwise carry over from an earlier
    // test and change what the widget shows.
    QSettings().clear();
    widget = std::make_unique<KQRProjectDataWidget>();
    doc = ProjectDataFixture::create();
    QVERIFY(doc);
    // These connections let saveDocument's close-and-reopen reach the widget, which
    // projectTabRoundTrip relies on to see stored values again.
    connect(doc.get(), &KQRDocument::documentOpened, widget.get(), &KQRProjectDataWidget::slotDocumentOpened);
    connect(doc.get(), &KQRDocument::documentClosed, widget.get(), &KQRProjectDataWidget::slotDocumentClosed);
    // The document is already open by the time the connections exist, so the slot is called
    // directly to fill the widget from it.
    widget->slotDocumentOpened(doc.get());
    prompter->clear();
    // Several tests assert the flag's final value, so it must start false; modifiedFlag seeds it
    // itself.
    doc_modified = false;
}

void TestProjectData::cleanup()
{
    // Destroying the widget before discarding the document keeps it from holding the document's
    // models after they are gone.
    widget.reset();
    if (doc)
        DocFixture::discard(*doc);
    doc.reset();
}

// onModalDialog runs the lambda once the widget is up as a modal dialog; capturing work by
// reference holds because exec below does not return until the dialog is closed.
void TestProjectData::run(const std::function<void()> &work, const QString &how)
{
    onModalDialog<KQRProjectDataWidget>(this, [&work, how](KQRProjectDataWidget *dialog) {
        work();
        // Any how other than "ok", "cancel" or "escape" falls through to close(), which the tests
        // pass as "close" to mean the window's close box.
        if (how == QLatin1String("ok"))
            dialog->findChild<QPushButton *>("pushButtonOk")->click();
        else if (how == QLatin1String("cancel"))
            dialog->findChild<QPushButton *>("pushButtonCancel")->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    // Blocks until the lambda has ended the dialog; work that throws or fails a QVERIFY inside
    // still reaches the closing step only if it returns normally.
    widget->exec();
}

// Each row names a widget, its kqr column, the value put into the widget and the text expected in
// the database afterwards.
void TestProjectData::projectTabRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    // A QVariant because the same column carries a string for edits, a bool for check boxes and a
    // company id for pickers.
    QTest::addColumn<QVariant>("value"); // a text, a tick, or a company id for a picker
    QTest::addColumn<QString>("stored");
    for (const auto &l : projectLines)
        QTest::newRow(l.first) << l.first << l.second << QVariant("Text; \"ä\"") << "Text; \"ä\"";
    QTest::newRow("te_projectaddress") << "te_projectaddress"
                                       << "projectaddress" << QVariant("Weg 1\nOrt") << "Weg 1\nOrt";
    // Stored as plain text, so it comes back as typed, tags included.
    QTest::newRow("te_projectdescription")
        << "te_projectdescription"
        << "projectdescription" << QVariant("<b>kein</b> HTML") << "<b>kein</b> HTML";
    // Ticked boxes are expected to be stored as the text "1".
    QTest::newRow("checkBoxEmptyCategories") << "checkBoxEmptyCategories"
                                             << "display_empty_categories" << QVariant(true) << "1";
    const QList<QPair<const char *, const char *>> boxes = {
        {"cb_projectname", "show_projectname"},
        {"cb_projectnumber", "show_projectnumber"},
        {"cb_headleft", "show_headleft"},
        {"cb_headcenter", "show_headcenter"},
        {"cb_headright", "show_headright"},
        {"cb_footleft", "show_footerleft"},
        {"cb_footcenter", "show_footercenter"},
        {"cb_footright", "show_footerright"},
        {"cb_projectaddress", "show_projectaddress"},
        {"cb_projectdescription", "show_projectdescription"},
        {"cb_address1", "show_address1"},
        {"cb_address2", "show_address2"},
        {"cb_address3", "show_address3"}};
    for (const auto &b : boxes)
        QTest::newRow(b.first) << b.first << b.second << QVariant(true) << "1";
    // Picker values are company ids: 5 is a regular row, 6 a snapshot row, and 0 leaves the
    // address empty and is stored as "0".
    QTest::newRow("combo_address1") << "combo_address1"
                                    << "address1" << QVariant(5) << "5";
    QTest::newRow("combo_address2 snapshot row") << "combo_address2"
                                                 << "address2" << QVariant(6) << "6";
    QTest::newRow("combo_address3 left empty") << "combo_address3"
                                               << "address3" << QVariant(0) << "0";
}

// Sets one widget, confirms with OK, reads the kqr row with id 1, then saves the document and
// checks the widget shows the same value after the reopen.
void TestProjectData::projectTabRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // Looked up by object name across all tabs; the test fails at once if the name is absent.
    QWidget *w = widget->findChild<QWidget *>(name);
    QVERIFY(w);
    // The picker cast is made up front because the same branch order is used twice, once to set
    // and once to compare.
    auto *picker = qobject_cast<CWkCompanyComboBox4ProjectData *>(w);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value.toString());
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->setPlainText(value.toString());
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        check->setChecked(value.toBool());
    else if (picker)
        picker->setCurrentIndex(
            widget->findChild<AllCompanyModel *>("allCompanyModel")->getIndexForId(value.toInt()));
    // Clicking OK without exec still runs the dialog's store step, which writes to the kqr row
    // with id 1.
    widget->findChild<QPushButton *>("pushButtonOk")->click();
    QTEST(DocFixture::value(QStringLiteral("SELECT %1 FROM kqr WHERE id = 1").arg(column)).toString(),
          "stored");

    // A save closes and reopens the document: the widget shows the stored value again.
    QCOMPARE(doc->saveDocument(env->file(QStringLiteral("round.wl2"))), 0);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        QCOMPARE(edit->text(), value.toString());
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        QCOMPARE(text->toPlainText(), value.toString());
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        QCOMPARE(check->isChecked(), value.toBool());
    else if (picker)
        QCOMPARE(
            widget->findChild<AllCompanyModel *>("allCompanyModel")->getIdForIndex(picker->currentIndex()),
            value.toInt());
}

// Runs once per project line edit, with the same names and columns as the round trip.
void TestProjectData::longStoredTextKeptWhenTyping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    for (const auto &l : projectLines)
        QTest::newRow(l.first) << l.first << l.second;
}

void TestProjectData::longStoredTextKeptWhenTyping()
{
    QFETCH(QString, name);
    QFETCH(QString, column);
    // A text from the mobile app or an import, longer than a line edit holds by default.
    const QString stored = QStringLiteral("Neubau Halle Süd, Bauabschnitt 2. ").repeated(1000);
    QVERIFY(stored.size() > 32767);
    // The text goes straight into the SQL string; it holds no single quote, so the literal stays
    // well formed.
    QVERIFY(DocFixture::exec(QStringLiteral("UPDATE kqr SET %1 = '%2' WHERE id = 1").arg(column, stored)));
    // Reloads the kqr model from the database, then refills the widget as if the document had just
    // been opened.
    doc->modelKqr()->select();
    widget->slotDocumentOpened(doc.get());
    auto *edit = widget->findChild<QLineEdit *>(name);
    QVERIFY(edit);
    // The full length shows the edit was not cut down to its default maximum when filled.
    QCOMPARE(edit->text().size(), stored.size());
    // The last character replaced: the rest of the text stays.
    edit->end(false);
    // Backspace then x replaces only the last character, so the expected value is
    // stored.chopped(1) plus "x": 33999 original characters and the new one.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_X);
    widget->findChild<QPushButton *>("pushButtonOk")->click();
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT %1 FROM kqr WHERE id = 1").arg(column)).toString(),
             stored.chopped(1) + "x");
}

// Each column gets a Windows line-end row and a no-break-space row, four rows in all.
void TestProjectData::untouchedTextsKeptAsStored_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    // Texts a text field reads back in its own form: Windows line ends, no-break spaces.
    for (const char *column : {"projectaddress", "projectdescription"}) {
        const QByteArray c(column);
        QTest::newRow(c + ", Windows line ends") << column << "Am Hafen 3\r\n20457 Hamburg";
        QTest::newRow(c + ", no-break space") << column << QStringLiteral("Halle\u00A07, Bauteil\u00A0B");
    }
}

// An untouched text field must be written back exactly as stored, even when its edit would read it
// back in another form; once the user edits it, the edit's own plain text is what is stored.
void TestProjectData::untouchedTextsKeptAsStored()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    // Neither test value holds a single quote, so inserting it into the SQL string stays well
    // formed.
    QVERIFY(DocFixture::exec(QStringLiteral("UPDATE kqr SET %1 = '%2' WHERE id = 1").arg(column, stored)));
    doc->modelKqr()->select();
    widget->slotDocumentOpened(doc.get());
    // Another field changed, this one left alone.
    widget->findChild<QLineEdit *>("lineEditProjectname")->setText(QStringLiteral("Neubau Halle 7"));
    widget->findChild<QPushButton *>("pushButtonOk")->click();
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT %1 FROM kqr WHERE id = 1").arg(column)).toString(),
             stored);
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT name FROM kqr WHERE id = 1")).toString(),
             QStringLiteral("Neubau Halle 7"));

    // Edited at its end, the text is the user's as typed.
    auto *text = widget->findChild<QTextEdit *>(
        column == QLatin1String("projectaddress") ? "te_projectaddress" : "te_projectdescription");
    QVERIFY(text);
    // Typing at the end makes the field edited, and from then on the expected value is whatever
    // toPlainText gives, not the raw stored text.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" Nord"));
    widget->findChild<QPushButton *>("pushButtonOk")->click();
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT %1 FROM kqr WHERE id = 1").arg(column)).toString(),
             text->toPlainText());
}

// Each row gives the change made inside the running dialog, how it is ended, the flag's value
// before, and the value expected afterwards.
void TestProjectData::modifiedFlag_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("unchanged OK") << ""
                                  << "ok" << false << false;
    // OK without a change must not clear a flag that was already set.
    QTest::newRow("unchanged OK keeps a set flag") << ""
                                                   << "ok" << true << true;
    QTest::newRow("show box toggled") << "box"
                                      << "ok" << false << true;
    QTest::newRow("parenthesis box toggled") << "bracket"
                                             << "ok" << false << true;
    QTest::newRow("address chosen by mouse") << "address"
                                             << "ok" << false << true;
    QTest::newRow("text pasted") << "paste"
                                 << "ok" << false << true;
    // Typing sets the flag, yet every ending other than OK must leave the document unchanged and
    // the flag back at false.
    QTest::newRow("typed, then Cancel") << "type"
                                        << "cancel" << false << false;
    QTest::newRow("typed, then Escape") << "type"
                                        << "escape" << false << false;
    QTest::newRow("typed, then close box") << "type"
                                           << "close" << false << false;
}

void TestProjectData::modifiedFlag()
{
    QFETCH(QString, change);
    QFETCH(QString, how);
    QFETCH(bool, before);
    // Seeds the flag so a row can check that OK keeps an already set flag.
    doc_modified = before;
    // Read before the dialog runs, to compare against after a non-OK ending.
    const QString name = DocFixture::value(QStringLiteral("SELECT name FROM kqr WHERE id = 1")).toString();
    run(
        [&] {
            if (change == QLatin1String("box"))
                box("cb_headleft")->click();
            else if (change == QLatin1String("bracket"))
                box("chbxFormat1Field2InBrackets")->click();
            else if (change == QLatin1String("address"))
                widget->findChild<QComboBox *>("combo_address1")->setCurrentIndex(2);
            else if (change == QLatin1String("paste"))
                widget->findChild<QTextEdit *>("te_projectaddress")->insertPlainText(QStringLiteral("Weg 1"));
            else if (change == QLatin1String("type")) {
                widget->findChild<QLineEdit *>("lineEditProjectname")->setText(QStringLiteral("Anders"));
                doc_modified = true; // what the key-press filter does
            }
        },
        how);
    // Compared against the row's after column.
    QTEST(doc_modified, "after");
    // After any non-OK ending, the line edit shows the stored name again and the database row is
    // unchanged.
    if (how != QLatin1String("ok")) {
        QCOMPARE(widget->findChild<QLineEdit *>("lineEditProjectname")->text(), name);
        QCOMPARE(DocFixture::value(QStringLiteral("SELECT name FROM kqr WHERE id = 1")).toString(), name);
    }
}

void TestProjectData::snapshotRowsOnlyWhileClosed_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"ok", "cancel", "escape", "close"})
        QTest::newRow(how) << how;
}

// Company id 6 is a snapshot row: it is hidden from list 2 while the dialog runs and present again
// after every way of ending it.
void TestProjectData::snapshotRowsOnlyWhileClosed()
{
    QFETCH(QString, how);
    // The snapshot row is visible before the dialog opens, so hiding it is the dialog's doing.
    QVERIFY(doc->modelCompany2()->rowById(6) >= 0);
    bool hidden = false;
    // Checked inside the running dialog, where id 6 must be absent and id 5 still present.
    run([&] { hidden = doc->modelCompany2()->rowById(6) < 0 && doc->modelCompany2()->rowById(5) >= 0; }, how);
    QVERIFY(hidden);
    QVERIFY(doc->modelCompany2()->rowById(6) >= 0);
    // The first list's filter must be back at the widget's constant after the dialog ends.
    QCOMPARE(doc->modelCompany1()->filter(), KQRProjectDataWidget::filterCompany1);
}

// Adds two persons in the running dialog, then cancels: the new rows got positions, but neither
// stays in the model or the database.
void TestProjectData::addedRowsAndCancel()
{
    auto *view = widget->findChild<KQRCompanyTableView *>("tableViewCompanies1");
    QStringList added;
    run(
        [&] {
            view->buttonAdd()->click();
            view->buttonAdd()->click();
            KQRSqlTableModel *m = doc->modelCompany1();
            // Reads the pos of the last two rows, which are the ones just added.
            for (int row = m->rowCount() - 2; row < m->rowCount(); ++row)
                added << m->data(row, QStringLiteral("pos"), Qt::EditRole).toString();
        },
        "cancel");
    // With four persons already in list 1, the two new rows get positions 5 and 6.
    QCOMPARE(added, (QStringList{"5", "6"}));
    // After Cancel, both the model and the company table hold the original four persons again.
    QCOMPARE(doc->modelCompany1()->rowCount(), 4);
    QCOMPARE(ProjectDataFixture::companies(QStringLiteral("category = 1")).size(), 4);
    // Adding and then cancelling leaves the document unmodified.
    QVERIFY(!doc_modified);
}

void TestProjectData::pickersFollowTheLists_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Cancel") << "cancel";
}

// Changes both lists on the list tab, then checks that the project tab's picker offers the lists
// as they are now, and what OK or Cancel leaves behind.
void TestProjectData::pickersFollowTheLists()
{
    QFETCH(QString, how);
    auto *tabs = widget->findChild<QTabWidget *>("tabWidget");
    auto *persons = widget->findChild<KQRCompanyTableView *>("tableViewCompanies1");
    auto *picker = widget->findChild<CWkCompanyComboBox4ProjectData *>("combo_address1");
    // The stored address before the dialog, which Cancel must leave in place.
    const QVariant before = DocFixture::value(QStringLiteral("SELECT address1 FROM kqr WHERE id = 1"));
    QStringList offered;
    int added = 0;
    run(
        [&] {
            // On the list tab: a new person, a renamed company, a person removed.
            tabs->setCurrentIndex(1);
            persons->buttonAdd()->click();
            KQRSqlTableModel *m = doc->modelCompany1();
            m->setData(m->rowCount() - 1, QStringLiteral("lastname"), QStringLiteral("Neumann"));
            // The new person's id, which OK must store as address1.
            added = m->data(m->rowCount() - 1, QStringLiteral("id"), Qt::EditRole).toInt();
            doc->modelCompany2()->setDataById(5, QStringLiteral("company"), QStringLiteral("Stein & Söhne"));
            // Selects the person with id 4 and queues a Yes for the removal's question.
            persons->selectRow(m->rowById(4));
            prompter->answer(QMessageBox::Yes);
            persons->buttonDelete()->click();
            // Back on the project tab the pickers offer the lists as they are now.
            tabs->setCurrentIndex(0);
            // Collects the picker's entries while still on the project tab, before the chosen
            // person is set.
            for (int i = 0; i < picker->count(); ++i)
                offered << picker->itemText(i);
            picker->setCurrentIndex(picker->findText(QStringLiteral("Neumann"), Qt::MatchStartsWith));
        },
        how);
    // Exactly one entry for the new person, and the renamed company shown with its type in
    // parentheses.
    QCOMPARE(offered.filter(QStringLiteral("Neumann")).size(), 1);
    QVERIFY2(offered.contains(QStringLiteral("Stein & Söhne (Maurer)")), qPrintable(offered.join(" | ")));
    // The removed person is no longer offered.
    QVERIFY2(offered.filter(QStringLiteral("Kraft")).isEmpty(), qPrintable(offered.join(" | ")));
    const QVariant stored = DocFixture::value(QStringLiteral("SELECT address1 FROM kqr WHERE id = 1"));
    if (how == QLatin1String("ok")) {
        // The new person is stored with the address that names it, without any message.
        QVERIFY2(prompter->log().size() == 1, qPrintable(prompter->dump())); // the removal's question
        QCOMPARE(stored.toInt(), added);
        QCOMPARE(DocFixture::value(QStringLiteral("SELECT lastname FROM company WHERE id = %1").arg(added))
                     .toString(),
                 QStringLiteral("Neumann"));
    } else {
        // Cancel leaves the stored address as it was, and the picker drops the new person and
        // offers the removed one again.
        QCOMPARE(stored, before);
        // What was dropped is offered no more; the removed person is back.
        QVERIFY(picker->findText(QStringLiteral("Neumann"), Qt::MatchStartsWith) < 0);
        QVERIFY(picker->findText(QStringLiteral("Kraft"), Qt::MatchContains) >= 0);
    }
}

// Unticking a print box only stops that field from printing; its input stays enabled and is still
// stored on OK.
void TestProjectData::fieldsFilledWithoutPrinting()
{
    auto *address = widget->findChild<QTextEdit *>("te_projectaddress");
    auto *description = widget->findChild<QTextEdit *>("te_projectdescription");
    bool editable = false;
    run(
        [&] {
            for (const char *name : {"cb_projectaddress", "cb_projectdescription", "cb_address1"})
                box(name)->setChecked(false);
            // Read inside the running dialog, right after the boxes are unticked.
            editable = address->isEnabled() && description->isEnabled() &&
                       widget->findChild<QComboBox *>("combo_address1")->isEnabled();
            QTest::keyClicks(address, QStringLiteral("Hauptstraße 1"));
            QTest::keyClicks(description, QStringLiteral("Neubau Kita"));
        },
        "ok");
    QVERIFY(editable);
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT projectaddress FROM kqr WHERE id = 1")).toString(),
             QStringLiteral("Hauptstraße 1"));
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT projectdescription FROM kqr WHERE id = 1")).toString(),
             QStringLiteral("Neubau Kita"));
    // What prints still follows the boxes.
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT show_projectaddress FROM kqr WHERE id = 1")).toInt(),
             0);
    QCOMPARE(
        DocFixture::value(QStringLiteral("SELECT show_projectdescription FROM kqr WHERE id = 1")).toInt(), 0);
}

// Rows give a person id, a field, and whether an editor may open there; the type of persons 1 and
// 3 is locked.
void TestProjectData::fixedPersonsTypeLocked_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("opens");
    QTest::newRow("id 1 type") << 1 << "type" << false;
    QTest::newRow("id 3 type") << 3 << "type" << false;
    QTest::newRow("id 1 lastname") << 1 << "lastname" << true;
    // Id 4 with the type text Bauherr stays editable, so the lock follows the row, not the type
    // value.
    QTest::newRow("id 4 typed Bauherr") << 4 << "type" << true;
}

void TestProjectData::fixedPersonsTypeLocked()
{
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(bool, opens);
    KQRSqlTableModel *m = doc->modelCompany1();
    // Gives person 4 the same type text as a fixed person and writes it to the database before the
    // view is used.
    m->setData(m->rowById(4), QStringLiteral("type"), QStringLiteral("Bauherr"));
    QVERIFY(m->submitAll());
    auto *view = widget->findChild<KQRCompanyTableView *>("tableViewCompanies1");
    // The view must be visible and in an active window for key clicks and cell editors to work.
    widget->activateTab(KQRProjectDataWidget::COMPANYLIST);
    widget->show();
    QApplication::setActiveWindow(widget.get());
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    // Builds the index from the field name, so column order does not matter.
    const QModelIndex index = m->index(m->rowById(id), field);
    // Every way of asking for an editor: the slot, the edit key and (refused) a double click.
    auto closeEditor = [&] {
        if (QWidget *editor = view->indexWidget(index))
            QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!view->indexWidget(index));
    };
    if (!opens)
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    // The cast reaches the public edit(index) of QAbstractItemView, which asks for an editor the
    // same way the view itself does.
    static_cast<QAbstractItemView *>(view)->edit(index);
    QCOMPARE(view->indexWidget(index) != nullptr, opens);
    closeEditor();
    view->setCurrentIndex(index);
    // F2 is the item view's edit key.
    QTest::keyClick(view, Qt::Key_F2);
    QCOMPARE(view->indexWidget(index) != nullptr, opens);
    closeEditor();
    if (!opens) {
        // A double click on a locked cell must not open an editor either.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QVERIFY(!view->indexWidget(index));
    }
    // Only an opened editor sets the flag; refused requests leave it false.
    QCOMPARE(doc_modified, opens);
    widget->hide();
}

// Rows give the list, the selected person or company, the answer queued for the question, whether
// the row is removed, the expected flag, and a text the prompt must contain.
void TestProjectData::deleteRules_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("id"); // 0: nothing selected
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("message");
    // With nothing selected, list 1 still sets the flag while list 2 does not; neither removes a
    // row or shows a prompt.
    QTest::newRow("list 1, no selection") << "1" << 0 << 0 << false << true << "";
    QTest::newRow("list 2, no selection") << "2" << 0 << 0 << false << false << "";
    // A fixed person is refused with a message and no question.
    QTest::newRow("fixed person") << "1" << 2 << 0 << false << false << "können nicht entfernt werden";
    QTest::newRow("answer No") << "1" << 4 << int(QMessageBox::No) << false << false
                               << "tatsächlich entfernt";
    QTest::newRow("answer Yes") << "1" << 4 << int(QMessageBox::Yes) << true << true
                                << "tatsächlich entfernt";
    // A company used by an unfinished report can still be removed after Yes, with that report
    // named in the prompt.
    QTest::newRow("used by a draft report")
        << "2" << 5 << int(QMessageBox::Yes) << true << true << "noch nicht abgeschlossenen Berichten";
}

void TestProjectData::deleteRules()
{
    QFETCH(QString, list);
    QFETCH(int, id);
    QFETCH(int, answer);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    // A draft report that lists company 5 among its attendees.
    QVERIFY(DocFixture::exec(QStringLiteral(
        "INSERT INTO entry (id, locked, number, inspection_date, inspection_time_from, inspection_time_to, "
        "env_time, env_weather1, env_weather2, env_weather3, env_temperature, env_humidity, progress, "
        "deficiencies, construction_material_sample, print_notice, print_telephone_notice) VALUES "
        "(99, 0, '099', '2015-03-05', '07:00:00', '15:00:00', '08:00:00', '', '', '', '', '', '', '', 0, '', "
        "'')")));
    // Links company 5 to the draft as an attendee, which the removal must mention.
    QVERIFY(DocFixture::exec(QStringLiteral(
        "INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) VALUES (99, 99, 5, '', 1)")));
    KQRSqlTableModel *m = list == QLatin1String("1") ? doc->modelCompany1() : doc->modelCompany2();
    auto *view = widget->findChild<KQRCompanyTableView *>(list == QLatin1String("1") ? "tableViewCompanies1"
                                                                                     : "tableViewCompanies2");
    // The row count before the delete button, compared after it.
    const int rows = m->rowCount();
    if (id)
        view->selectRow(m->rowById(id));
    // An answer is queued only where a question is expected; 0 queues none.
    if (answer)
        prompter->answer(QMessageBox::StandardButton(answer));
    view->buttonDelete()->click();
    QCOMPARE(m->rowCount() - (m->isDirty() && removed ? 0 : 0), rows);
    // A removal keeps the row count and instead leaves the model dirty until it is submitted.
    QCOMPARE(m->isDirty(), removed);
    // The key-press filter is not there; only the dialog's own rules set the flag.
    QTEST(doc_modified, "modified");
    // No expected text means no prompt of any kind may have been shown.
    if (message.isEmpty())
        QCOMPARE(prompter->log().size(), 0);
    else
        QVERIFY2(prompter->hasText(message), qPrintable(prompter->dump()));
}

// Rows give first name, last name, company and type, and the picker text built from them.
void TestProjectData::composedText_data()
{
    QTest::addColumn<QStringList>("fields"); // first name, last name, company, type
    QTest::addColumn<QString>("text");
    QTest::newRow("all") << QStringList{"Karl", "Muster", "Bau AG", "Bauherr"}
                         << "Karl Muster, Bau AG (Bauherr)";
    QTest::newRow("company only") << QStringList{"", "", "Bau AG", ""} << "Bau AG";
    // A first name alone keeps its trailing space, because the space that would separate it from
    // the last name is still added.
    QTest::newRow("first name only") << QStringList{"Karl", "", "", ""} << "Karl ";
    QTest::newRow("company and type") << QStringList{"", "", "Bau AG", "Elektro"} << "Bau AG (Elektro)";
    // Without a company, the type in parentheses follows the last name directly.
    QTest::newRow("last name and type") << QStringList{"", "Muster", "", "Bauherr"} << "Muster (Bauherr)";
}

// composedText is static, so it is tested without the widget.
void TestProjectData::composedText()
{
    QFETCH(QStringList, fields);
    QTEST(AllCompanyModel::composedText(fields.at(0), fields.at(1), fields.at(2), fields.at(3)), "text");
}

// Checks the picker model's lookups, then how column widths are stored to and read back from
// QSettings.
void TestProjectData::columnWidths()
{
    auto *model = widget->findChild<AllCompanyModel *>("allCompanyModel");
    // Column 1 of the picker model holds the composed text of company 5.
    QCOMPARE(model->data(model->index(model->getIndexForId(5), 1)).toString(),
             QStringLiteral("Stein GmbH (Maurer)"));
    // Unknown ids, -1 and 99 alike, give row -1, and row -1 gives id 0.
    QCOMPARE(model->getIndexForId(-1), -1);
    QCOMPARE(model->getIndexForId(99), -1);
    QCOMPARE(model->getIdForIndex(-1), 0);

    auto *view = widget->findChild<KQRCompanyTableView *>("tableViewCompanies1");
    const int type = doc->modelCompany1()->fieldIndex(QStringLiteral("type"));
    // By default the type column's width is a percentage.
    QCOMPARE(view->columnWidthRules().value(type).first, KQRTableView::COLUMNWIDTH_PERCENT);
    widget->storeCompanyColumnWidths();
    const QStringList stored = QSettings().value(KQRProjectDataWidget::Company1ColumnsKey).toStringList();
    // The stored list has 12 entries and ends in "0".
    QCOMPARE(stored.size(), 12);
    QCOMPARE(stored.last(), QStringLiteral("0"));

    // A full 12-entry list is applied when the widget is shown, after which the type column is a
    // fixed 71 pixels wide.
    QSettings().setValue(KQRProjectDataWidget::Company1ColumnsKey,
                         QStringList{"71", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "0"});
    // A two-entry list with a non-number is not applied, so list 2 keeps its default widths.
    QSettings().setValue(KQRProjectDataWidget::Company2ColumnsKey, QStringList{"50", "x"});
    // Showing the widget consumes the flag, which is why it is false again right after show.
    importedSettings = true;
    widget->show();
    QVERIFY(!importedSettings);
    QCOMPARE(view->columnWidthRules().value(type),
             KQRTableView::COLUMNWIDTH(KQRTableView::COLUMNWIDTH_PIXEL, 71));
    // A short list keeps the defaults.
    auto *view2 = widget->findChild<KQRCompanyTableView *>("tableViewCompanies2");
    QCOMPARE(view2->columnWidthRules().value(type).first, KQRTableView::COLUMNWIDTH_PERCENT);
    widget->hide();
}

// Fields are indices into the field list, with 0 meaning empty; first and last put the
// next-to-last and the last field in parentheses.
void TestProjectData::formatExamples_data()
{
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("text");
    // For {0, 4, 1} the empty field is skipped, the rest joined by two spaces, and the last one
    // bracketed: "Mustermann & Söhne  (Architekt)".
    QTest::newRow("format 1 defaults")
        << QList<int>{0, 4, 1} << false << true << "Mustermann & Söhne  (Architekt)";
    QTest::newRow("format 2 defaults")
        << QList<int>{0, 3, 4, 1} << false << true << "Mustermann  Mustermann & Söhne  (Architekt)";
    // With both flags the two fields share one pair of parentheses, separated by a comma.
    QTest::newRow("both in parentheses")
        << QList<int>{0, 4, 1} << true << true << "(Mustermann & Söhne,  Architekt)";
    QTest::newRow("last one empty") << QList<int>{0, 4, 0} << true << true << "(Mustermann & Söhne)";
    QTest::newRow("only the first") << QList<int>{0, 4, 1} << true << false
                                    << "(Mustermann & Söhne)  Architekt";
    // The bracket flag on an empty field adds nothing, so "Karl  Mustermann" shows no parentheses.
    QTest::newRow("bracket beside empty field") << QList<int>{2, 0, 3} << true << false << "Karl  Mustermann";
    QTest::newRow("repeated field") << QList<int>{3, 3, 3, 3} << false << false
                                    << "Mustermann  Mustermann  Mustermann  Mustermann";
    // All fields empty give an empty example even with both flags set.
    QTest::newRow("all empty") << QList<int>{0, 0, 0} << true << true << "";
}

void TestProjectData::formatExamples()
{
    QFETCH(QList<int>, fields);
    QFETCH(bool, first);
    QFETCH(bool, last);
    // formatExample is static, so no widget state is involved.
    QTEST(KQRProjectDataWidget::formatExample(fields, first, last), "text");
}

// Output formats are stored in QSettings by field name, not by index.
void TestProjectData::formatsStoredByName()
{
    // Missing keys give the factory defaults; a label in place of a field name gives "empty".
    QSettings().setValue(QStringLiteral("CompanyOutputFormats/format2Field2"), QStringLiteral("Firma"));
    widget->restoreCompanyOutputFormat1Settings();
    widget->restoreCompanyOutputFormat2Settings();
    // Keys not set give the defaults: {0, 4, 1} for format 1, and {0, 0, 4, 1} for format 2 with
    // its second field emptied by the label.
    QCOMPARE((QList<int>{F::companyOutputFormat1FieldIdx1(), F::companyOutputFormat1FieldIdx2(),
                         F::companyOutputFormat1FieldIdx3()}),
             (QList<int>{0, 4, 1}));
    QCOMPARE((QList<int>{F::companyOutputFormat2FieldIdx1(), F::companyOutputFormat2FieldIdx2(),
                         F::companyOutputFormat2FieldIdx3(), F::companyOutputFormat2FieldIdx4()}),
             (QList<int>{0, 0, 4, 1}));
    QVERIFY(!F::companyOutputFormat1Field2InBrackets() && F::companyOutputFormat1Field3InBrackets());
    QVERIFY(!F::companyOutputFormat2Field3InBrackets() && F::companyOutputFormat2Field4InBrackets());

    run(
        [&] {
            // Index 7 is the city field; the example line updates while the dialog is still
            // running.
            widget->findChild<QComboBox *>("cbxFormat1Field2")->setCurrentIndex(7);
            QCOMPARE(widget->findChild<QLineEdit *>("ldtFormat1Example")->text(),
                     QStringLiteral("Musterstadt  (Architekt)"));
        },
        "ok");
    // OK stores the field's name, "city", and an empty field as "empty".
    QCOMPARE(QSettings().value(QStringLiteral("CompanyOutputFormats/format1Field2")).toString(),
             QStringLiteral("city"));
    QCOMPARE(QSettings().value(QStringLiteral("CompanyOutputFormats/format2Field1")).toString(),
             QStringLiteral("empty"));
}

void TestProjectData::formatsRestoredOnEveryCancel_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"cancel", "escape", "close"})
        QTest::newRow(how) << how;
}

// After any non-OK ending, the output formats, their widgets and the example line must be back
// where they stood when the dialog opened.
void TestProjectData::formatsRestoredOnEveryCancel()
{
    QFETCH(QString, how);
    // Writes the current formats to QSettings as the baseline the dialog restores to.
    widget->saveCompanyOutputFormat1Settings();
    widget->saveCompanyOutputFormat2Settings();
    run(
        [&] {
            widget->findChild<QComboBox *>("cbxFormat2Field4")->setCurrentIndex(11);
            box("chbxFormat1Field2InBrackets")->click();
            // Changes take effect on the shared format at once, before the dialog is confirmed.
            QCOMPARE(F::companyOutputFormat2FieldIdx4(), 11);
            QVERIFY(F::companyOutputFormat1Field2InBrackets());
            // The defaults button clears the bracket flag; ticking it again afterwards gives
            // Cancel one more change to undo.
            widget->findChild<QPushButton *>("pbFormat1Defaults")->click();
            QVERIFY(!F::companyOutputFormat1Field2InBrackets());
            box("chbxFormat1Field2InBrackets")->click();
        },
        how);
    // Field 4 of format 2 is back at its default index 1, and the bracket box is unticked again.
    QCOMPARE(F::companyOutputFormat2FieldIdx4(), 1);
    QVERIFY(!F::companyOutputFormat1Field2InBrackets());
    QCOMPARE(widget->findChild<QComboBox *>("cbxFormat2Field4")->currentIndex(), 1);
    QVERIFY(!box("chbxFormat1Field2InBrackets")->isChecked());
    QCOMPARE(widget->findChild<QLineEdit *>("ldtFormat2Example")->text(),
             QStringLiteral("Mustermann  Mustermann & Söhne  (Architekt)"));
}

// The print button is enabled only on the list tab and only while the print signal has a receiver.
void TestProjectData::printButtonOnlyWithReceiver()
{
    auto *tabs = widget->findChild<QTabWidget *>("tabWidget");
    auto *print = widget->findChild<QPushButton *>("pbPrint");
    // With no receiver connected, none of the three tabs enables it.
    for (int tab = 0; tab < 3; ++tab) {
        tabs->setCurrentIndex(tab);
        QVERIFY(!print->isEnabled());
    }
    int requests = 0;
    // Connecting gives the signal a receiver; the lambda checks that the typed name is already
    // stored when the signal arrives.
    connect(widget.get(), &KQRProjectDataWidget::si_printCompanyList, this, [&] {
        ++requests;
        // Everything entered so far is stored before the printout is asked for.
        QCOMPARE(DocFixture::value(QStringLiteral("SELECT name FROM kqr WHERE id = 1")).toString(),
                 QStringLiteral("Druck"));
    });
    run(
        [&] {
            // Tab 2 keeps the button disabled even with a receiver; tab 1 enables it.
            tabs->setCurrentIndex(2);
            QVERIFY(!print->isEnabled());
            tabs->setCurrentIndex(1);
            QVERIFY(print->isEnabled());
            widget->findChild<QLineEdit *>("lineEditProjectname")->setText(QStringLiteral("Druck"));
            print->click();
            // Still running: the snapshot rows stay hidden.
            QVERIFY(doc->modelCompany2()->rowById(6) < 0);
        },
        "cancel");
    // Exactly one print request despite the Cancel that follows.
    QCOMPARE(requests, 1);
}

// Three write kinds times three endings, nine rows in all.
void TestProjectData::writtenThenClosedStaysModified_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("how");
    for (const char *how : {"cancel", "escape", "close"})
        for (const char *write : {"print project data", "print company list", "row moved"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(write, how))) << write << how;
}

void TestProjectData::writtenThenClosedStaysModified()
{
    // Print stores what was entered and a moved row is written at once: that is in the working
    // copy, so closing the dialog must not make the document look unchanged, or closing the
    // diary would drop it without asking.
    QFETCH(QString, write);
    QFETCH(QString, how);
    // Empty receivers only serve to enable the print button.
    connect(widget.get(), &KQRProjectDataWidget::si_printProjectdata, this, [] {});
    connect(widget.get(), &KQRProjectDataWidget::si_printCompanyList, this, [] {});
    KQRSqlTableModel *persons = doc->modelCompany1();
    run(
        [&] {
            auto *tabs = widget->findChild<QTabWidget *>("tabWidget");
            if (write == QLatin1String("print project data")) {
                tabs->setCurrentIndex(0);
                widget->findChild<QLineEdit *>("lineEditProjectname")->setText(QStringLiteral("Druck"));
                widget->findChild<QPushButton *>("pbPrint")->click();
            } else if (write == QLatin1String("print company list")) {
                tabs->setCurrentIndex(1);
                // Writes through the model, as a cell editor would.
                persons->setData(persons->rowById(4), QStringLiteral("lastname"), QStringLiteral("Druck"));
                doc_modified = true; // what opening the cell editor does
                widget->findChild<QPushButton *>("pbPrint")->click();
            } else {
                tabs->setCurrentIndex(1);
                const int column = persons->fieldIndex(QStringLiteral("lastname"));
                // Mime data for one cell of person 4, dropped as a move onto person 1's row,
                // places person 4 at position 1.
                std::unique_ptr<QMimeData> mime(
                    persons->mimeData({persons->index(persons->rowById(4), column)}));
                QVERIFY(persons->dropMimeData(mime.get(), Qt::MoveAction, -1, -1,
                                              persons->index(persons->rowById(1), column)));
            }
        },
        how);
    // The written value survives the non-OK ending in every case, and the flag stays set.
    if (write == QLatin1String("print project data"))
        QCOMPARE(DocFixture::value(QStringLiteral("SELECT name FROM kqr WHERE id = 1")).toString(),
                 QStringLiteral("Druck"));
    else if (write == QLatin1String("print company list"))
        QCOMPARE(DocFixture::value(QStringLiteral("SELECT lastname FROM company WHERE id = 4")).toString(),
                 QStringLiteral("Druck"));
    else
        QCOMPARE(DocFixture::value(QStringLiteral("SELECT pos FROM company WHERE id = 4")).toInt(), 1);
    QVERIFY(doc_modified);
}

// Leaving the left headline while it differs from the project name shows one reminder titled
// Projektname; once it matches, no further reminder is shown.
void TestProjectData::headerReminder()
{
    auto *name = widget->findChild<QLineEdit *>("lineEditProjectname");
    auto *left = widget->findChild<QLineEdit *>("lineEditHeadlineLeft");
    name->setText(QStringLiteral("Neubau"));
    left->setText(QStringLiteral("Bauherr"));
    // Emitting the signal stands in for leaving the field, without any focus changes.
    emit left->editingFinished();
    QCOMPARE(prompter->count(Prompter::Information), 1);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Projektname"));
    left->setText(QStringLiteral("Neubau"));
    emit left->editingFinished();
    // Still one reminder: the matching headline added none.
    QCOMPARE(prompter->count(Prompter::Information), 1);
}

// Creates the test application and runs every private slot in order.
QTEST_MAIN(TestProjectData)
#include "tst_projectdata.moc"
