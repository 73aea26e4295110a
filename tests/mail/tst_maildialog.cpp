// The mail dialog: stored texts and defaults, address lists, importing companies, saving
// and reverting, and refused writes.
#include "maildialogfixture.h"

#include "document/documenthost.h"
#include "printing/wkeventscontroller.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Tests the mail dialog against a fresh project document for each test, opened and closed through
// the document's signals. The scripted prompter is made once and cleared in each init.
class TestMailDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Shared by all tests; init clears its log and any leftover answers.
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    // Reset before the document in cleanup, so the dialog is gone before the document whose models
    // it shows is discarded.
    std::unique_ptr<KQRMailDialog> dialog;

    QLineEdit *subject() { return dialog->findChild<QLineEdit *>("lineEditMailSubject"); }
    QTextEdit *body() { return dialog->findChild<QTextEdit *>("textEditMailContent"); }
    // Writes subject and body into kqr row 1 and submits, so the dialog finds them when the
    // document is opened.
    void storeTexts(const QString &s, const QString &b)
    {
        KQRSqlTableModel *kqr = doc->modelKqr();
        kqr->setDataById(1, "email_subject", s);
        kqr->setDataById(1, "email_body", b);
        QVERIFY(kqr->submitAll());
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        prompter = std::make_unique<ScriptedPrompter>();
    }
    void init()
    {
        doc = ProjectDataFixture::create();
        QVERIFY(doc);
        dialog = std::make_unique<KQRMailDialog>();
        connect(doc.get(), &KQRDocument::documentOpened, dialog.get(), &KQRMailDialog::slotDocumentOpened);
        connect(doc.get(), &KQRDocument::documentClosed, dialog.get(), &KQRMailDialog::slotDocumentClosed);
        prompter->clear();
        // Reset so tests can check whether the dialog marked the document as modified.
        doc_modified = false;
    }
    void cleanup()
    {
        dialog.reset();
        DocFixture::discard(*doc);
        doc.reset();
    }

    void boundAndReleased();
    void storedTexts_data();
    void storedTexts();
    void untouchedTextsKeptAsStored_data();
    void untouchedTextsKeptAsStored();
    void revertButtonAsksFirst();
    void importAddsEachPersonOnce();
    void cancelDropsCloseKeeps_data();
    void cancelDropsCloseKeeps();
    void refusedSubmitKeepsDialogOpen();
    void lockedReportLeavesTablesEditable();
    void form();
};

void TestMailDialog::boundAndReleased()
{
    // Until a document is opened, the dialog is disabled.
    QVERIFY(!dialog->isEnabled());
    dialog->slotDocumentOpened(doc.get());
    QVERIFY(dialog->isEnabled());
    QCOMPARE(MailFixture::lists(*dialog)->model(), doc->modelAddresslist());
    QVERIFY(MailFixture::lists(*dialog)->isColumnHidden(doc->modelAddresslist()->fieldIndex("id")));
    // Entries and company import stay disabled until a list is chosen.
    QVERIFY(!MailFixture::items(*dialog)->isEnabled());
    QVERIFY(!MailFixture::button(*dialog, "pushButtonImportCompanies")->isEnabled());
    QCOMPARE(subject()->text(), KQRMailDialog::defaultSubject());

    const int id = MailFixture::storedList(*doc, "Rohbau", {"1|0|Bauherr|Weidner||w@example.org"});
    MailFixture::chooseList(*dialog, *doc, id);
    QCOMPARE(dialog->currentAddresslistId(), id);
    QCOMPARE(MailFixture::items(*dialog)->model(), doc->modelAddresslistItem(id));
    QVERIFY(MailFixture::items(*dialog)->isEnabled());
    // The link column back to the list is hidden in the entry table.
    QVERIFY(MailFixture::items(*dialog)->isColumnHidden(
        doc->modelAddresslistItem(id)->fieldIndex("addresslist_id")));
    QVERIFY(MailFixture::button(*dialog, "pushButtonImportCompanies")->isEnabled());

    // Closing the document releases everything: no list chosen, no models, empty texts.
    dialog->slotDocumentClosed(doc.get());
    QVERIFY(!dialog->isEnabled());
    QCOMPARE(dialog->currentAddresslistId(), -1);
    QVERIFY(!MailFixture::lists(*dialog)->model());
    QVERIFY(!MailFixture::items(*dialog)->model());
    QVERIFY(subject()->text().isEmpty());
    QVERIFY(body()->toPlainText().isEmpty());
}

void TestMailDialog::storedTexts_data()
{
    QTest::addColumn<QString>("storedSubject");
    QTest::addColumn<QString>("storedBody");
    QTest::addColumn<bool>("defaults");
    // Only when both texts are empty are the defaults shown for both.
    QTest::newRow("both empty: defaults") << ""
                                          << "" << true;
    // A stored body alone keeps the empty subject; the default is not filled in for it.
    QTest::newRow("empty subject stays empty") << ""
                                               << "Hallo" << false;
    QTest::newRow("empty body stays empty") << "Bericht $Nummer"
                                            << "" << false;
    // toPlainText must return the tags literally, so the body is not read as rich text.
    QTest::newRow("HTML in the first line is plain text") << "Betreff"
                                                          << "<b>fett</b> & <i>Müller</i>\nZeile 2" << false;
}

void TestMailDialog::storedTexts()
{
    QFETCH(QString, storedSubject);
    QFETCH(QString, storedBody);
    QFETCH(bool, defaults);
    storeTexts(storedSubject, storedBody);
    dialog->slotDocumentOpened(doc.get());
    QCOMPARE(subject()->text(), defaults ? KQRMailDialog::defaultSubject() : storedSubject);
    QCOMPARE(body()->toPlainText(), defaults ? KQRMailDialog::defaultBody() : storedBody);

    // Closing stores what is shown; the placeholders stay in the stored texts.
    MailFixture::button(*dialog, "pushButtonClose")->click();
    QCOMPARE(DocFixture::rows("SELECT email_subject, email_body FROM kqr WHERE id = 1"),
             QStringList{(defaults ? KQRMailDialog::defaultSubject() : storedSubject) + "|" +
                         (defaults ? KQRMailDialog::defaultBody() : storedBody)});
    // Closing after an unchanged session asks nothing.
    QVERIFY(prompter->log().isEmpty());
}

void TestMailDialog::untouchedTextsKeptAsStored_data()
{
    QTest::addColumn<QString>("storedSubject");
    QTest::addColumn<QString>("storedBody");
    // What the fields cannot hold or read back in their own form, from an older or synced file.
    QTest::newRow("body with Windows line ends") << "Bericht $Nummer"
                                                 << "Guten Tag,\r\nanbei der Bericht.\r\n";
    // No-break spaces must not come back as ordinary blanks.
    QTest::newRow("body with no-break spaces")
        << "Bericht $Nummer" << QStringLiteral("Bauteil\u00A0B, Achse\u00A012");
    // 35 characters times 1000 is 35000, more than the 32767 a QLineEdit holds by default.
    QTest::newRow("subject longer than a line edit")
        << QStringLiteral("Bericht $Nummer, Neubau Halle Süd. ").repeated(1000) << "Hallo";
}

void TestMailDialog::untouchedTextsKeptAsStored()
{
    QFETCH(QString, storedSubject);
    QFETCH(QString, storedBody);
    storeTexts(storedSubject, storedBody);
    dialog->slotDocumentOpened(doc.get());
    // Closing an untouched dialog must write back the stored texts unchanged, even those the
    // fields could not hold.
    MailFixture::button(*dialog, "pushButtonClose")->click();
    QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr WHERE id = 1").toString(), storedSubject);
    QCOMPARE(DocFixture::value("SELECT email_body FROM kqr WHERE id = 1").toString(), storedBody);
    // An untouched session must not mark the document as modified.
    QVERIFY(!doc_modified);

    // Typed at the end, the subject keeps all that comes before.
    dialog->slotDocumentOpened(doc.get());
    // end(false) puts the cursor at the end without selecting, so the typed key is appended.
    subject()->end(false);
    QTest::keyClick(subject(), Qt::Key_X);
    MailFixture::button(*dialog, "pushButtonClose")->click();
    // The whole stored subject plus the typed x is stored, not just what the line edit could hold.
    QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr WHERE id = 1").toString(), storedSubject + "x");
}

void TestMailDialog::revertButtonAsksFirst()
{
    storeTexts("Eigener Betreff", "Eigener Text");
    dialog->slotDocumentOpened(doc.get());
    // No keeps the custom texts; Yes then brings back the defaults.
    prompter->answer(QMessageBox::No);
    MailFixture::button(*dialog, "pushButtonRevertMailContent")->click();
    QCOMPARE(subject()->text(), QString("Eigener Betreff"));
    prompter->answer(QMessageBox::Yes);
    MailFixture::button(*dialog, "pushButtonRevertMailContent")->click();
    QCOMPARE(subject()->text(), KQRMailDialog::defaultSubject());
    QCOMPARE(body()->toPlainText(), KQRMailDialog::defaultBody());
    QCOMPARE(prompter->log().size(), 2);
    // The first prompt's title identifies it as the revert question.
    QCOMPARE(prompter->log().first().title, QString("E-Mail zurücksetzen"));
    // Nothing is stored until the dialog is closed.
    QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr WHERE id = 1").toString(),
             QString("Eigener Betreff"));
}

void TestMailDialog::importAddsEachPersonOnce()
{
    // The copy a locked report keeps differs from the company it was taken from.
    QVERIFY(DocFixture::exec("UPDATE company SET company = 'Stein GmbH (alt)' WHERE category < 0"));
    doc->modelCompany2()->select();
    dialog->slotDocumentOpened(doc.get());
    // Answering true accepts the question about filling the new list with company entries.
    const int id = MailFixture::addList(*dialog, *prompter, true);
    QVERIFY(id > 0);
    QCOMPARE(prompter->log().first().text,
             QString("Soll die neue Adressliste mit Firmeneinträgen vorausgefüllt werden?"));
    KQRSqlTableModel *items = doc->modelAddresslistItem(id);
    // Persons first, then companies; the copy kept for a locked report (category -2) is left out.
    const int people = DocFixture::value("SELECT count(*) FROM company WHERE category >= 0").toInt();
    QCOMPARE(items->rowCount(), people);
    // The last entry is a company, since persons are added first.
    QCOMPARE(items->data(items->rowCount() - 1, "company", Qt::EditRole).toString(), QString("Stein GmbH"));
    for (int row = 0; row < items->rowCount(); ++row) {
        QVERIFY(!items->data(row, "company", Qt::EditRole).toString().contains("alt"));
        // Imported entries start active and with bcc set.
        QVERIFY(items->data(row, "active", Qt::EditRole).toBool());
        QVERIFY(items->data(row, "bcc", Qt::EditRole).toBool());
    }

    // A person differing only in first name counts as present; one differing in case does not.
    const int same = doc->appendCompany1(QStringLiteral("Statiker"));
    doc->modelCompany1()->setData(same, "lastname", QStringLiteral("Kraft"));
    doc->modelCompany1()->setData(same, "firstname", QStringLiteral("Erika"));
    const int other = doc->appendCompany2();
    // STEIN GmbH differs from Stein GmbH only in case and therefore counts as a new entry.
    doc->modelCompany2()->setData(other, "company", QStringLiteral("STEIN GmbH"));
    doc->modelCompany2()->setData(other, "type", QStringLiteral("Maurer"));
    QVERIFY(doc->modelCompany1()->submitAll() && doc->modelCompany2()->submitAll());

    MailFixture::button(*dialog, "pushButtonImportCompanies")->click();
    // The first import adds only STEIN GmbH, appended at row people.
    QCOMPARE(items->rowCount(), people + 1);
    QCOMPARE(items->data(people, "company", Qt::EditRole).toString(), QString("STEIN GmbH"));
    MailFixture::button(*dialog, "pushButtonImportCompanies")->click();
    // A second import finds everyone present and adds nothing.
    QCOMPARE(items->rowCount(), people + 1);
}

void TestMailDialog::cancelDropsCloseKeeps_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Abbrechen") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "closebox" << false;
    QTest::newRow("Speichern & Schließen") << "close" << true;
}

void TestMailDialog::cancelDropsCloseKeeps()
{
    QFETCH(QString, how);
    QFETCH(bool, kept);
    // The old list with two stored entries, which a dropped session must bring back unchanged.
    const int old = MailFixture::storedList(
        *doc, "Alt", {"1|0|Bauherr|Weidner||w@example.org", "0|1|||Putz AG|p@example.org"});
    dialog->slotDocumentOpened(doc.get());
    dialog->show();
    // The window must be exposed so the Escape key and close() reach the shown dialog.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // A new list with imported and added entries, an edited subject and the old list deleted.
    const int added = MailFixture::addList(*dialog, *prompter, true);
    MailFixture::items(*dialog)->buttonAdd()->click();
    subject()->setText("Neu");
    MailFixture::chooseList(*dialog, *doc, old);
    // Selects the old list's row in column 1 so the delete button acts on it.
    MailFixture::lists(*dialog)->selectionModel()->setCurrentIndex(
        doc->modelAddresslist()->index(doc->modelAddresslist()->rowById(old), 1),
        QItemSelectionModel::ClearAndSelect);
    prompter->answer(QMessageBox::Yes);
    MailFixture::lists(*dialog)->buttonDelete()->click();
    // Deleting the chosen list leaves no list chosen and the entry table disabled.
    QCOMPARE(dialog->currentAddresslistId(), -1);
    QVERIFY(!MailFixture::items(*dialog)->isEnabled());

    if (how == "cancel")
        MailFixture::button(*dialog, "pushButtonCancel")->click();
    else if (how == "escape")
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else if (how == "closebox")
        dialog->close();
    else
        MailFixture::button(*dialog, "pushButtonClose")->click();
    // Each of the four ways hides the dialog.
    QVERIFY(dialog->isHidden());

    const QStringList lists = DocFixture::rows("SELECT id FROM addresslist ORDER BY id");
    const int people = DocFixture::value("SELECT count(*) FROM company WHERE category >= 0").toInt();
    // Save & close keeps all changes: only the new list, with the imported people plus the one
    // added entry, and the subject Neu.
    if (kept) {
        QCOMPARE(lists, QStringList{QString::number(added)});
        QCOMPARE(MailFixture::storedEntries(QString("addresslist_id = %1").arg(old)), QStringList());
        QCOMPARE(MailFixture::storedEntries(QString("addresslist_id = %1").arg(added)).size(), people + 1);
        QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr").toString(), QString("Neu"));
        QVERIFY(doc_modified);
    } else {
        QCOMPARE(lists, QStringList{QString::number(old)});
        QCOMPARE(MailFixture::storedEntries(),
                 (QStringList{QString("%1|1|0|Bauherr|Weidner||w@example.org").arg(old),
                              QString("%1|0|1|||Putz AG|p@example.org").arg(old)}));
        QCOMPARE(doc->modelAddresslist()->rowCount(), 1);
        QCOMPARE(doc->modelAddresslistItem(added)->rowCount(), 0);
        QCOMPARE(doc->modelAddresslistItem(old)->rowCount(), 2);
        // The shown texts are those stored again.
        QCOMPARE(subject()->text(), KQRMailDialog::defaultSubject());
    }
}

void TestMailDialog::refusedSubmitKeepsDialogOpen()
{
    // The trigger makes every insert into the entry table fail with the given message, so saving
    // the lists fails.
    QVERIFY(DocFixture::exec("CREATE TRIGGER refuse BEFORE INSERT ON addresslist_item "
                             "BEGIN SELECT RAISE(ABORT, 'no entries today'); END"));
    dialog->slotDocumentOpened(doc.get());
    dialog->show();
    // false declines prefilling, so the list starts empty.
    const int id = MailFixture::addList(*dialog, *prompter, false);
    MailFixture::items(*dialog)->buttonAdd()->click();
    subject()->setText("Wird erst später gespeichert");
    prompter->clear();

    // The failed save keeps the dialog open and shows the database message in one Critical prompt.
    MailFixture::button(*dialog, "pushButtonClose")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QVERIFY2(prompter->hasText("no entries today"), qPrintable(prompter->dump()));
    // Nothing was lost: the list stays chosen with its pending entry, the texts are not stored.
    QCOMPARE(dialog->currentAddresslistId(), id);
    QCOMPARE(doc->modelAddresslistItem(id)->rowCount(), 1);
    QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr").toString(), QString());

    // Send does not go on either.
    prompter->clear();
    // One active, non-bcc entry with an address, so Send has a recipient before it tries to save.
    doc->modelAddresslistItem(id)->setData(0, "active", true);
    doc->modelAddresslistItem(id)->setData(0, "bcc", false);
    doc->modelAddresslistItem(id)->setData(0, "email", QStringLiteral("a@example.org"));
    MailFixture::button(*dialog, "pushButtonSend")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    // Send stops at the failed save, before any save-file prompt.
    QCOMPARE(prompter->count(Prompter::SaveFile), 0);

    // With the trigger gone, close succeeds silently and stores the pending entry and subject.
    QVERIFY(DocFixture::exec("DROP TRIGGER refuse"));
    prompter->clear();
    MailFixture::button(*dialog, "pushButtonClose")->click();
    QVERIFY(dialog->isHidden());
    QVERIFY(prompter->log().isEmpty());
    QCOMPARE(MailFixture::storedEntries(), QStringList{QString("%1|1|0||||a@example.org").arg(id)});
    QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr").toString(),
             QString("Wird erst später gespeichert"));
}

void TestMailDialog::lockedReportLeavesTablesEditable()
{
    dialog->slotDocumentOpened(doc.get());
    const int id = MailFixture::storedList(*doc, "Rohbau", {});
    MailFixture::chooseList(*dialog, *doc, id);
    // A table view outside the dialog shows that the event does take effect elsewhere.
    KQRTableView other;
    other.setModel(doc->modelCompany2());
    // What the report editor sends when a locked report is shown.
    WkEventsController::instance()->send_event(WkEventsController::DisableEditors, false);
    QCoreApplication::processEvents();
    QVERIFY(!other.buttonAdd()->isEnabled());
    // The dialog's own tables keep their add and delete buttons enabled.
    QVERIFY(MailFixture::lists(*dialog)->buttonAdd()->isEnabled());
    QVERIFY(MailFixture::items(*dialog)->buttonAdd()->isEnabled());
    QVERIFY(MailFixture::items(*dialog)->buttonDelete()->isEnabled());
}

void TestMailDialog::form()
{
    QCOMPARE(dialog->windowTitle(), QString("E-Mail senden"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    // && escapes the mnemonic ampersand, so the button shows a literal &.
    QCOMPARE(MailFixture::button(*dialog, "pushButtonSend")->text(), QString("Speichern && Senden"));
    // A focused cancel button does not become the default, so Enter does not cancel by accident.
    QVERIFY(!MailFixture::button(*dialog, "pushButtonCancel")->autoDefault());
    QVERIFY(MailFixture::lists(*dialog)->flagAutodelete() == false);
    QVERIFY(MailFixture::items(*dialog)->flagAutodelete());
    // Every field can be reached by its label or has a name.
    QCOMPARE(dialog->findChild<QLabel *>("label_3")->buddy(), subject());
    QCOMPARE(dialog->findChild<QLabel *>("label_4")->buddy(), body());
    QVERIFY(!MailFixture::lists(*dialog)->accessibleName().isEmpty());
    QVERIFY(!MailFixture::items(*dialog)->accessibleName().isEmpty());
}

QTEST_MAIN(TestMailDialog)
#include "tst_maildialog.moc"
