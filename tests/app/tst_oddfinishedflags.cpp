// A diary whose reports carry finished flags this program never writes (the mobile app's table,
// an older version, a hand edit): each report is finished or a draft, and every place a user
// meets it agrees on which.
#include "app/kqrmainwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/report/kqrentrywidget.h"
#include "editor/selector/kqrentryselectorwidget.h"
#include "editor/tableview/kqrtableview.h"
#include "editor/timerecording/kqrtimerecordingwidget.h"
#include "modaldriver.h"
#include "photos/export/kqrimageexportselectordialog.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/scriptedprompter.h"
#include "projectdata/kqrcompanytableview.h"
#include "projectdata/kqrprojectdatawidget.h"
#include "realisticdiary.h"
#include "testenv.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace
{
// Report id, the value its row stores, and whether it counts as finished.
struct Flag {
    // Row name for everyAgrees' data table; QtTest prints it with each result.
    const char *name;
    int report;
    // Pasted as-is into the UPDATE in initTestCase, so text values carry their own quotes.
    const char *stored; // SQL literal
    bool finished;
};
// Report 9 has no entry here, so it keeps whatever flag and number the copied diary gave it.
const Flag Flags[] = {
    {"NULL", 1, "NULL", false},
    {"2", 2, "2", true},
    {"-1", 3, "-1", true},
    {"'true'", 4, "'true'", true},
    {"'false'", 5, "'false'", false},
    {"empty text", 6, "''", false},
    {"'1.0'", 7, "'1.0'", true},
    {"1", 8, "1", true},
    {"0", 10, "0", false},
};
// Each report above names a company of its own, which no other report names.
int companyOf(int report)
{
    // Report 3 gets company 9003. The entry_attendee rows use 90000 + report in the same way, and
    // both ranges stay below the id_generator counter that initTestCase raises to 99999.
    return 9000 + report;
}

// On failure, logs the statement together with the driver's error text and returns false, so the
// failing QVERIFY leaves its cause in the output.
bool exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    qWarning() << sql << query.lastError().text();
    return false;
}

// Pads the id to four digits; a draft also gets the suffix. For example, numberOf(7, true) is
// "0007" and numberOf(5, false) is "0005 (Entwurf)".
QString numberOf(int report, bool finished)
{
    return QStringLiteral("%1").arg(report, 4, 10, QLatin1Char('0')) +
           (finished ? QString() : QStringLiteral(" (Entwurf)"));
}

// Reads the file's row directly rather than through a model. The result is empty when the id has
// no row.
QString storedNumber(int report)
{
    QSqlQuery query(KQRDocument::db);
    query.exec(QStringLiteral("SELECT number FROM entry WHERE id = %1").arg(report));
    return query.next() ? query.value(0).toString() : QString();
}
} // namespace

// QtTest runs these slots in the order they are declared. All of them share the one window opened
// in initTestCase, so numbersFollowTheFlag saves the document before everyPlaceAgrees inspects it.
class TestOddFinishedFlags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void numbersFollowTheFlag();
    void everyPlaceAgrees_data();
    void everyPlaceAgrees();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRMainWindow> window;
};

void TestOddFinishedFlags::initTestCase()
{
    env = std::make_unique<TestEnv>();
    QSettings().clear();
    const QString path = env->file(QStringLiteral("Fremd.wl2"));
    RealisticDiary::Shape shape;
    shape.reports = 12;
    shape.reportsPerPhoto = 1;
    QString error;
    // Copies a generated diary with 12 reports into the test's folder. Those reports supply the
    // rows that the loop below rewrites.
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    {
        // Uses its own connection name so it cannot clash with the connection the application
        // opens later.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("loose"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // The other program's table takes whatever it is given: no type, no NOT NULL.
        QSqlQuery read(db);
        QVERIFY(read.exec(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'entry'")));
        QVERIFY(read.next());
        const QString strict = read.value(0).toString();
        QString loose = strict;
        // Removes the type and NOT NULL from the locked column. With INTEGER affinity, SQLite
        // would turn '1.0' into a number, and NOT NULL would refuse report 1's NULL.
        loose.replace(QRegularExpression(QStringLiteral("\\blocked\\s+INTEGER\\s+NOT\\s+NULL")),
                      QStringLiteral("locked"));
        // Fails if the pattern did not match, since nothing below could then store the odd values.
        QVERIFY(loose != strict);
        // Ends the read statement before sqlite_master is rewritten.
        read.finish();
        // The edited schema text is read again only when the file is next opened, which is why
        // this connection closes and a second one opens.
        QVERIFY(exec(db, QStringLiteral("PRAGMA writable_schema = ON")));
        QSqlQuery write(db);
        QVERIFY(write.prepare(
            QStringLiteral("UPDATE sqlite_master SET sql = :sql WHERE type = 'table' AND name = 'entry'")));
        write.bindValue(QStringLiteral(":sql"), loose);
        QVERIFY(write.exec());
        QVERIFY(exec(db, QStringLiteral("PRAGMA writable_schema = OFF")));
        db.close();
    }
    // Called only after the block has destroyed every handle that used the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("loose"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("odd"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Each number is written in the form of the opposite state. Report 2 is finished but gets
        // "0002 (Entwurf)", while draft report 1 gets "0001". Only a correct reading of the flag
        // makes the open rewrite them right.
        for (const Flag &flag : Flags) {
            // Each number in the form of the other state, which the open sets right.
            QVERIFY(exec(db, QStringLiteral("UPDATE entry SET locked = %1, number = '%2' WHERE id = %3")
                                 .arg(QLatin1String(flag.stored), numberOf(flag.report, !flag.finished))
                                 .arg(flag.report)));
            // Adds one company per report, for example id 9002 named "Gerüst 2", with its pos
            // equal to its id.
            QVERIFY(
                exec(db, QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, "
                                        "company, street, plz, city, telephone, telefax, mobile, email, "
                                        "pos) VALUES (%1, 2, 'Gerüstbau', '', '', 'Gerüst %2', '', '', '', "
                                        "'', '', '', '', %1)")
                             .arg(companyOf(flag.report))
                             .arg(flag.report)));
            // Makes that company an attendee of its report, so deleting the company later can find
            // the report.
            QVERIFY(
                exec(db, QStringLiteral("INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) "
                                        "VALUES (%1, %2, %3, '', 99)")
                             .arg(90000 + flag.report)
                             .arg(flag.report)
                             .arg(companyOf(flag.report))));
        }
        QSqlQuery check(db);
        QVERIFY(
            check.exec(QStringLiteral("SELECT typeof(locked) FROM entry WHERE id IN (1, 7) ORDER BY id")));
        // Confirms that report 1 stored a real NULL and that report 7's '1.0' stayed text under
        // the loosened schema.
        QVERIFY(check.next() && check.value(0).toString() == QLatin1String("null"));
        QVERIFY(check.next() && check.value(0).toString() == QLatin1String("text"));
        check.finish();
        // Moves the id counters past the ids inserted above, so rows the application creates
        // cannot reuse them.
        QVERIFY(exec(db, QStringLiteral("UPDATE id_generator SET id_counter = 99999 "
                                        "WHERE id_table IN ('company', 'entry_attendee')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("odd"));

    // The prompter exists before the window, so any message raised while opening is caught and,
    // through the check below, fails the test.
    prompter = std::make_unique<ScriptedPrompter>();
    window = std::make_unique<KQRMainWindow>();
    QCOMPARE(window->openDocument(path, true, false), 0);
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
    // Lets work queued during the open run before any test reads the window.
    QCoreApplication::processEvents();
}

void TestOddFinishedFlags::cleanupTestCase()
{
    // The window may be missing if initTestCase failed before creating it.
    if (window)
        window->closeDocument(false);
    window.reset();
    prompter.reset();
}

void TestOddFinishedFlags::everyPlaceAgrees_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("finished");
    // One data row for each flag, carrying its report id and its expected state.
    for (const Flag &flag : Flags)
        QTest::newRow(flag.name) << flag.report << flag.finished;
}

void TestOddFinishedFlags::everyPlaceAgrees()
{
    QFETCH(int, report);
    QFETCH(bool, finished);
    KQRDocument *doc = window->getDocument();
    QVERIFY(doc);
    KQRSqlTableModel *all = doc->modelEntryAll();
    // A negative row means the report's row was not found.
    const int row = all->rowById(report);
    QVERIFY(row >= 0);
    prompter->clear();

    // The report chosen in the report list; the window's delete and renumber commands follow it.
    KQRTableView *list = window->entryListWidget->tableView();
    // Selecting a cell in the list is what moves the editor. QTRY_COMPARE waits until the editor
    // has followed.
    list->setCurrentIndex(all->index(row, all->fieldIndex(QStringLiteral("number"))));
    KQREntryWidget *editor = window->ui.widgetEntry;
    QTRY_COMPARE(editor->currentRow(), row);
    // Gives updates queued by the row change a few event passes before the command states are
    // read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(list->currentIndex().row(), row);
    QCOMPARE(window->ui.actionEntryDelete->isEnabled(), !finished);
    QCOMPARE(window->ui.actionEntryAlterNumber->isEnabled(), !finished);

    // The editor: its inputs, the finish and delete commands.
    QCOMPARE(editor->form.entrydataEnvWeather1->isEnabled(), !finished);
    // Answering No means that even a draft is not finished here. Only a draft is asked the
    // question at all.
    prompter->answer(QMessageBox::No);
    editor->on_pushButtonFinish_clicked();
    QCOMPARE(prompter->hasText(QStringLiteral("Wenn Sie den Bericht abschließen")), !finished);
    prompter->clear();
    prompter->answer(QMessageBox::No);
    // A finished report gets the refusal and a draft gets the confirmation question. Either way,
    // No keeps the row, as the check below confirms.
    editor->actionDelete();
    QCOMPARE(prompter->hasText(QStringLiteral("Sie können einen abgeschlossenen Bericht nicht löschen!")),
             finished);
    QCOMPARE(prompter->hasText(QStringLiteral("wirklich löschen")), !finished);
    prompter->clear();
    QVERIFY(all->rowById(report) >= 0);

    // Time records of one of its workforce rows.
    QSqlQuery workforce(KQRDocument::db);
    // Needs at least one workforce row for the report; recordTimes is given its id.
    QVERIFY(workforce.exec(
        QStringLiteral("SELECT id FROM entry_workforce WHERE entry_id = %1 LIMIT 1").arg(report)));
    QVERIFY(workforce.next());
    // Each value starts at the opposite of what the dialog should report, so the checks fail if
    // the dialog never appears.
    bool cancelShown = finished;
    bool addEnabled = finished;
    bool readOnly = !finished;
    // The callback runs once recordTimes shows the dialog. If Cancel leaves the dialog open, OK
    // closes it so recordTimes can return.
    onModalDialog<KQRTimeRecordingWidget>(window.get(), [&](KQRTimeRecordingWidget *d) {
        cancelShown = !d->form.pushButtonCancel->isHidden();
        addEnabled = d->form.tableViewTimeRecording->buttonAdd()->isEnabled();
        readOnly = d->isReportLocked();
        d->form.pushButtonCancel->click();
        if (d->isVisible())
            d->form.pushButtonOk->click();
    });
    KQRTimeRecordingWidget::recordTimes(window.get(), doc, workforce.value(0).toInt(), report);
    QCOMPARE(readOnly, finished);
    QCOMPARE(cancelShown, !finished);
    QCOMPARE(addEnabled, !finished);

    // Its photos.
    KQRImageManagerWidget photos(1);
    photos.slotDocumentOpened(doc);
    photos.setModel(1, report);
    QCOMPARE(photos.reportLocked(), finished);
    QCOMPARE(photos.findChild<QToolButton *>(QStringLiteral("toolButtonRemoveImages"))->isEnabled(),
             !finished);

    // The report selection of printing and of the image export: in exactly one of the two groups.
    QCOMPARE(KQREntrySelectorWidget::chosenIds(doc, 2, 0, 0, -1).contains(report), finished);
    QCOMPARE(KQREntrySelectorWidget::chosenIds(doc, 3, 0, 0, -1).contains(report), !finished);
    KQRImageExportSelectorDialog exportSelector;
    exportSelector.setDocument(doc);
    // Under "locked" the report must be selected exactly when it is finished, and under "draft"
    // exactly when it is not.
    for (const char *button : {"rbAllLockedEntries", "rbAllDraftEntries"}) {
        auto *radio = exportSelector.findChild<QRadioButton *>(QLatin1String(button));
        QVERIFY(radio);
        radio->setChecked(true);
        exportSelector.getSelectedEntries();
        // True when the button matches the state, for example rbAllLockedEntries with finished.
        QCOMPARE(exportSelector.selectedEntries().contains(report),
                 (qstrcmp(button, "rbAllLockedEntries") == 0) == finished);
    }

    // Removing its company from the list warns of open reports only for a draft.
    KQRProjectDataWidget projectData;
    projectData.slotDocumentOpened(doc);
    auto *companies = projectData.findChild<KQRCompanyTableView *>(QStringLiteral("tableViewCompanies2"));
    QVERIFY(companies);
    const int companyRow = doc->modelCompany2()->rowById(companyOf(report));
    QVERIFY(companyRow >= 0);
    companies->selectRow(companyRow);
    // No declines the deletion. A log of exactly one prompt plus a model that is not dirty show
    // the company list was left untouched.
    prompter->answer(QMessageBox::No);
    companies->buttonDelete()->click();
    QVERIFY2(prompter->log().size() == 1, qPrintable(prompter->dump()));
    QCOMPARE(prompter->hasText(QStringLiteral("noch nicht abgeschlossenen Berichten")), !finished);
    QVERIFY(!doc->modelCompany2()->isDirty());
    prompter->clear();
}

void TestOddFinishedFlags::numbersFollowTheFlag()
{
    // The open gave each number the form of its report's state; a save writes them so and
    // leaves the flags as the other program stored them.
    KQRDocument *doc = window->getDocument();
    QVERIFY(doc);
    for (const Flag &flag : Flags) {
        const int row = doc->modelEntryAll()->rowById(flag.report);
        // Checks the number form that opening the document produced, before anything has been
        // saved.
        QCOMPARE(doc->modelEntryAll()->data(row, QStringLiteral("number"), Qt::EditRole).toString(),
                 numberOf(flag.report, flag.finished));
    }
    // Marks the document as changed so that saveDocument writes it.
    doc_modified = true;
    QCOMPARE(window->saveDocument(false, true), 0);
    for (const Flag &flag : Flags)
        QCOMPARE(storedNumber(flag.report), numberOf(flag.report, flag.finished));
    QSqlQuery query(KQRDocument::db);
    // quote() returns each stored value in SQL literal form. The expected list is the stored
    // column of Flags for reports 1, 4, 6 and 7, which shows the save left these values as they
    // were.
    QVERIFY(
        query.exec(QStringLiteral("SELECT quote(locked) FROM entry WHERE id IN (1, 4, 6, 7) ORDER BY id")));
    QStringList stored;
    while (query.next())
        stored << query.value(0).toString();
    QCOMPARE(stored, (QStringList{"NULL", "'true'", "''", "'1.0'"}));
}

QTEST_MAIN(TestOddFinishedFlags)
#include "tst_oddfinishedflags.moc"
