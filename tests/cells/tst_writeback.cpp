/*
 * Exercises how KQRItemDelegate writes editor values back to the fixture's models. Each test
 * builds a Cell, which has the delegate create and load the editor for one index, then changes the
 * editor and calls setModelData. The rule checked most often is that an editor left untouched
 * writes nothing, even when it cannot show the stored value exactly. Typed values, by contrast,
 * are normalised (blank runs, h:mm durations, times over midnight) and spread to linked rows such
 * as a deficiency's photos. Each test gets a fresh Document, Host and ScriptedPrompter, and
 * cleanup also resets the delegate's static reopened description and the clock.
 */
#include "cellsfixture.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/cells/kqrtexteditcombobox.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/kqrtimeedit.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/clock.h"
#include "platform/scriptedprompter.h"
#include "text/kqrcompleter.h"
#include "text/kqrcompleterlineedit.h"
#include "text/kqrcompletertextedit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

using namespace CellsFixture;

// Edits cells the way a view does: the delegate makes the editor, the test fills it, the
// delegate writes it back.
class Cell
{
public:
    // Builds the editor outside any real edit session. The view is resized but never shown, and
    // the option rect comes from visualRect. setEditorData is skipped when createEditor returns
    // null, so tests check `editor` before they use it.
    Cell(KQRSqlTableModel *model, int row, const QString &field) : model(model)
    {
        view.setModel(model);
        view.resize(900, 400);
        delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
        index = model->index(row, model->fieldIndex(field));
        QStyleOptionViewItem option;
        option.rect = view.visualRect(index);
        // Parented to the viewport, as in a real edit. The destructor deletes it first, which
        // removes it from the viewport's children so the view does not delete it again.
        editor = delegate->createEditor(view.viewport(), option, index);
        if (editor)
            delegate->setEditorData(editor, index);
    }
    ~Cell() { delete editor; }
    // Writes the editor's content into the model through the delegate, as closing an editor with
    // commit does.
    void commit() { delegate->setModelData(editor, model, index); }
    // The editor cast to the requested class, or null when it is another kind. Tests use it to
    // assert which editor a cell received.
    template <class T> T *as() const { return qobject_cast<T *>(editor); }

    // Not owned by Cell. The document keeps the model alive across cells.
    KQRSqlTableModel *model;
    KQRTableView view;
    KQRItemDelegate *delegate = nullptr;
    // The edited cell. Tests also read back through it what the commit wrote.
    QModelIndex index;
    QWidget *editor = nullptr;
};

class TestWriteBack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void blankRunsFolded_data();
    void blankRunsFolded();
    void untouchedTextWritesNothing_data();
    void untouchedTextWritesNothing();
    void untouchedDateWritesNothing_data();
    void untouchedDateWritesNothing();
    void untouchedTimeWritesNothing_data();
    void untouchedTimeWritesNothing();
    void equipmentTimes_data();
    void equipmentTimes();
    void timeRecordingTimes_data();
    void timeRecordingTimes();
    void completerLearnsWrittenText();
    void longCellTextKeptWhenTyping();
    void plainCellsKeepWhatTheyCannotShow_data();
    void plainCellsKeepWhatTheyCannotShow();
    void durations_data();
    void durations();
    void untouchedDurationWritesNothing_data();
    void untouchedDurationWritesNothing();
    void breaksAndHoursSignal_data();
    void breaksAndHoursSignal();
    void untouchedBreaksWriteNothing_data();
    void untouchedBreaksWriteNothing();
    void escapeRestoresOnlyTheReopenedCell();
    void emptiedDescriptionUnlinksPhotos();
    void companySpreads_data();
    void companySpreads();
    void newCompanyEntryWritesNothing();
    void chooserLinks_data();
    void chooserLinks();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Document> doc;
    std::unique_ptr<Host> host;
    std::unique_ptr<ScriptedPrompter> prompter;
};

void TestWriteBack::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // German locale, so dates show as dd.MM.yyyy and decimals use a comma, as the expected strings
    // assume.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestWriteBack::init()
{
    doc = std::make_unique<Document>(*env);
    QVERIFY(doc->get());
    host = std::make_unique<Host>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestWriteBack::cleanup()
{
    // The reopened description is static in the delegate and the fixed clock is global. Both are
    // reset so that one test's state cannot reach the next.
    KQRItemDelegate::clearReopenedDescription();
    Clock::setFixed(QDateTime());
    prompter.reset();
    host.reset();
    doc.reset();
}

void TestWriteBack::blankRunsFolded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Runs of blanks fold to one blank.
    QTest::newRow("three blanks") << "Wand   verputzt"
                                  << "Wand verputzt";
    // Blanks next to a line break still fold, while the break itself stays: "a  \n  b" becomes "a
    // \n b".
    QTest::newRow("line break kept") << "a  \n  b"
                                     << "a \n b";
    // A text emptied by the user is stored as a single blank.
    QTest::newRow("emptied") << ""
                             << " ";
    // Tabs are not folded, so two tabs stay two tabs.
    QTest::newRow("tab kept") << "a\t\tb"
                              << "a\t\tb";
}

void TestWriteBack::blankRunsFolded()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    KQRSqlTableModel *model = (*doc)->modelEntryConcern(1);
    // A fresh concern row for each data row, so no earlier text matters.
    const int row = (*doc)->appendEntryConcern(1);
    QVERIFY(row >= 0);
    Cell edit(model, row, QStringLiteral("description"));
    QVERIFY(edit.as<QTextEdit>());
    edit.as<QTextEdit>()->setPlainText(typed);
    edit.commit();
    QCOMPARE(edit.index.data(Qt::EditRole).toString(), stored);
}

void TestWriteBack::untouchedTextWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariant>("stored");
    // Texts a text field cannot show exactly: left alone, the cell keeps them as they are.
    for (const char *table : {"concern", "equipment", "deficiency"}) {
        const QByteArray kind(table);
        // A deficiency's description is never empty: emptied, it is no deficiency.
        if (kind != "deficiency")
            QTest::newRow(kind + ", empty") << table << QVariant(QStringLiteral(""));
        QTest::newRow(kind + ", blank runs") << table << QVariant(QStringLiteral("Wand   verputzt"));
        QTest::newRow(kind + ", Windows line ends")
            << table << QVariant(QStringLiteral("Zeile 1\r\nZeile 2"));
        QTest::newRow(kind + ", no-break space") << table << QVariant(QStringLiteral("5\u00A0m"));
    }
}

// The value is written and submitted first, so the model starts clean. After the untouched editor
// is loaded and committed, the model must still be clean, the cell must equal what it read back,
// and no warning may appear.
void TestWriteBack::untouchedTextWritesNothing()
{
    QFETCH(QString, table);
    QFETCH(QVariant, stored);
    KQRSqlTableModel *model = table == QLatin1String("concern")     ? (*doc)->modelEntryConcern(1)
                              : table == QLatin1String("equipment") ? (*doc)->modelEntryEquipment(1)
                                                                    : (*doc)->modelEntryDfcy(1);
    const int row = table == QLatin1String("concern")      ? (*doc)->appendEntryConcern(1)
                    : table == QLatin1String("deficiency") ? model->rowById(5)
                                                           : 0;
    const QString field = table == QLatin1String("equipment") ? QStringLiteral("equipment")
                                                              : QStringLiteral("description");
    QVERIFY(row >= 0);
    model->setData(model->index(row, model->fieldIndex(field)), stored, Qt::EditRole);
    // Submits only when setData left changes pending. lastError explains a failing submit.
    QVERIFY2(!model->isDirty() || model->submitAll(), qPrintable(model->lastError().text()));
    // Compared with what the model reads back rather than with the planted value, so the check
    // does not depend on how the file stores the text.
    const QVariant before = model->index(row, model->fieldIndex(field)).data(Qt::EditRole);
    QVERIFY(!model->isDirty());
    Cell edit(model, row, field);
    QVERIFY(field == QLatin1String("equipment") ? edit.as<QLineEdit>() != nullptr
                                                : edit.as<QTextEdit>() != nullptr);
    edit.commit();
    QVERIFY(!model->isDirty());
    QCOMPARE(edit.index.data(Qt::EditRole), before);
    QVERIFY(prompter->log().isEmpty());
}

void TestWriteBack::completerLearnsWrittenText()
{
    KQRSqlTableModel *concerns = (*doc)->modelEntryConcern(1);
    const int row = (*doc)->appendEntryConcern(1);
    Cell text(concerns, row, QStringLiteral("description"));
    auto *edit = text.as<KQRCompleterTextEdit>();
    QVERIFY(edit && edit->completer());
    // The text edit's completer is keyed by the model's objectName.
    QCOMPARE(edit->completer()->tableTitle(), concerns->objectName());
    edit->setPlainText(QStringLiteral("Statik  prüfen"));
    text.commit();
    // The completer learns the text as it was written, with the double blank already folded.
    QVERIFY(edit->completer()->entryList().contains(QStringLiteral("Statik prüfen")));

    Cell line((*doc)->modelEntryEquipment(1), 0, QStringLiteral("equipment"));
    auto *lineEdit = line.as<KQRCompleterLineEdit>();
    QVERIFY(lineEdit && lineEdit->ownCompleter());
    // The line edit brings its own completer, keyed by the field title Gerät.
    QCOMPARE(lineEdit->ownCompleter()->fieldTitle(), QStringLiteral("Gerät"));
    lineEdit->setText(QStringLiteral("Radlader"));
    line.commit();
    QCOMPARE((*doc)->modelEntryEquipment(1)->data(0, QStringLiteral("equipment"), Qt::EditRole).toString(),
             QStringLiteral("Radlader"));
}

void TestWriteBack::longCellTextKeptWhenTyping()
{
    // A text of a synced or imported file may be longer than a line edit holds by default: cut
    // to that length, it was written back so at the first keystroke.
    KQRSqlTableModel *equipment = (*doc)->modelEntryEquipment(1);
    // 40000 characters, beyond QLineEdit's default maxLength of 32767.
    const QString stored = QString(40000, QLatin1Char('x'));
    QVERIFY(equipment->setData(equipment->index(0, equipment->fieldIndex(QStringLiteral("equipment"))),
                               stored, Qt::EditRole));
    QVERIFY2(equipment->submitAll(), qPrintable(equipment->lastError().text()));
    Cell line(equipment, 0, QStringLiteral("equipment"));
    auto *edit = line.as<KQRCompleterLineEdit>();
    QVERIFY(edit);
    // The editor must hold the whole text, so its length limit must have been raised above the
    // stored size.
    QCOMPARE(edit->text().size(), stored.size());
    // Moves the cursor to the end without selecting, so the typed y appends instead of replacing.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Y);
    line.commit();
    QCOMPARE(equipment->data(0, QStringLiteral("equipment"), Qt::EditRole).toString(),
             stored + QLatin1Char('y'));
}

void TestWriteBack::untouchedDateWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    // An empty date shows today and one the field cannot read shows today too: left alone,
    // neither is a date the user gave.
    QTest::newRow("deficiency not yet removed") << "entry_progress" << 5 << "date"
                                                << "NULL";
    // An empty string rather than NULL.
    QTest::newRow("photo without date") << "entry_photo" << 3 << "date"
                                        << "''";
    // 30 February does not exist, so the stored value cannot be read as a date.
    QTest::newRow("delivery on a day that is none") << "entry_scheduleddelivery" << 1 << "deliverydate"
                                                    << "'2015-02-30'";
    QTest::newRow("delivery week as text") << "entry_scheduleddelivery" << 1 << "deliverydate"
                                           << "'KW 12'";
}

// The clock is fixed, so "today" is 4 May 2016 and the editor's text can be checked. The stored
// value is planted with raw SQL, so it never passed through the model's own conversion.
void TestWriteBack::untouchedDateWritesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    Clock::setFixed(QDateTime(QDate(2016, 5, 4), QTime(9, 0)));
    const QString where = QStringLiteral(" FROM %1 WHERE id = %2").arg(table).arg(id);
    QSqlQuery update(KQRDocument::db);
    QVERIFY(
        update.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE id = %4").arg(table, field, stored).arg(id)));
    // Read straight from the database. It is the reference after the submit.
    const QVariant before = raw(QStringLiteral("SELECT ") + field + where);
    KQRSqlTableModel *model = table == QLatin1String("entry_progress") ? (*doc)->modelEntryDfcy(1)
                              : table == QLatin1String("entry_photo")
                                  ? (*doc)->modelEntryPhoto2(1)
                                  : (*doc)->modelEntryScheduleddelivery(1);
    // select reloads the model, so the planted value is what the editor loads.
    QVERIFY(model->select());
    const int row = model->rowById(id);
    QVERIFY(row >= 0);
    {
        // Scoped, so this editor is gone before the second one is made on the same cell.
        Cell cell(model, row, field);
        auto *edit = cell.as<KQRDateEdit>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("04.05.2016"));
        cell.commit();
        QVERIFY(!model->isDirty());
        QVERIFY(prompter->log().isEmpty());
        // Submitting a clean model must leave the raw column unchanged.
        QVERIFY(model->submitAll());
        QCOMPARE(raw(QStringLiteral("SELECT ") + field + where), before);
    }
    // Today taken from the calendar is the user's date, though the field showed it already.
    Cell cell(model, row, field);
    auto *edit = cell.as<KQRDateEdit>();
    // Emitting clicked stands in for the user picking the day in the popup calendar.
    emit edit->calendar()->clicked(QDate(2016, 5, 4));
    cell.commit();
    // The date equals what the field already showed, yet it is stored now, because the user chose
    // it.
    QCOMPARE(model->data(row, field, Qt::EditRole).toDate(), QDate(2016, 5, 4));
}

void TestWriteBack::untouchedTimeWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Times a time field shows only in part (seconds) or not at all (24:00 for the end of a
    // day, a time as text): left alone, the cell keeps them.
    QTest::newRow("call with seconds") << "entry_telephone_notice" << 1 << "time"
                                       << "'10:15:30'"
                                       << "10:15";
    // 24:00 is no valid QTime, so the field shows empty.
    QTest::newRow("measure until 24:00") << "entry_constructionmeasure" << 1 << "timeto"
                                         << "'24:00'"
                                         << "";
    QTest::newRow("measure from text") << "entry_constructionmeasure" << 1 << "timefrom"
                                       << "'7.30 Uhr'"
                                       << "";
    // Equipment and time recording rows come from the fixture. Their companion columns,
    // operating_time and hours, are checked too.
    QTest::newRow("equipment entry with seconds") << "entry_equipment" << 1 << "entry_time"
                                                  << "'22:00:30'"
                                                  << "22:00";
    QTest::newRow("record with seconds") << "entry_time_recording" << 3 << "time_from"
                                         << "'07:00:30'"
                                         << "07:00";
}

// Each data row plants one value with raw SQL, loads the cell's time editor, checks the shown text
// and commits untouched. Neither the time nor a companion column may change, and no
// timeRecordingTimeChangedByUser may be emitted.
void TestWriteBack::untouchedTimeWritesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QSqlQuery query(KQRDocument::db);
    // Rows with id 1 are inserted into both tables for every data row, even where the planted
    // value lands in another table.
    QVERIFY(
        query.exec("INSERT INTO entry_telephone_notice (id, entry_id, description, company_id, time, pos) "
                   "VALUES (1, 1, 'Statiker angerufen', 3, '00:00:10', 1)"));
    QVERIFY(query.exec(
        "INSERT INTO entry_constructionmeasure (id, entry_id, description, timefrom, timeto, "
        "company_id, location, kks, pos) VALUES (1, 1, 'Verbau', '07:00:00', '16:00:00', 3, '', '', 1)"));
    QVERIFY(
        query.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE id = %4").arg(table, field, stored).arg(id)));
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE id = %3");
    // The companion column checked beside the time: operating_time for equipment, hours for time
    // records, and pos elsewhere. An untouched time must not rewrite it either.
    const QString others = table == QLatin1String("entry_equipment")        ? QStringLiteral("operating_time")
                           : table == QLatin1String("entry_time_recording") ? QStringLiteral("hours")
                                                                            : QStringLiteral("pos");
    const QVariant before = raw(select.arg(field, table).arg(id));
    const QVariant otherBefore = raw(select.arg(others, table).arg(id));
    KQRSqlTableModel *model =
        table == QLatin1String("entry_telephone_notice")      ? (*doc)->modelEntryTelephoneNotice(1)
        : table == QLatin1String("entry_constructionmeasure") ? (*doc)->modelEntryConstructionmeasure(1)
        : table == QLatin1String("entry_equipment")           ? (*doc)->modelEntryEquipment(1)
                                                              : (*doc)->modelEntryTimeRecording(1);
    QVERIFY(model->select());
    const int row = model->rowById(id);
    QVERIFY(row >= 0);
    QSignalSpy recorded(model, &KQRSqlTableModel::timeRecordingTimeChangedByUser);
    Cell cell(model, row, field);
    auto *edit = cell.as<KQRTimeEdit>();
    QVERIFY(edit);
    // Seconds are cut off in the display. A value the field cannot read shows as empty.
    QCOMPARE(edit->text(), shown);
    cell.commit();
    QVERIFY(!model->isDirty());
    QCOMPARE(recorded.count(), 0);
    QVERIFY(model->submitAll());
    QCOMPARE(raw(select.arg(field, table).arg(id)), before);
    QCOMPARE(raw(select.arg(others, table).arg(id)), otherBefore);
}

void TestWriteBack::plainCellsKeepWhatTheyCannotShow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    // Cells with the plain editor of their type: a line edit holds 32,767 characters by
    // default, a spin box whole numbers only.
    const QString longText = QStringLiteral("Hochbau Süd GmbH & Co. KG, Niederlassung Nord. ").repeated(900);
    QVERIFY(longText.size() > 32767);
    QTest::newRow("company name") << "company" << 5 << "company" << QVariant(longText);
    QTest::newRow("photo caption") << "entry_photo" << 3 << "caption" << QVariant(longText);
    QTest::newRow("address list e-mail") << "addresslist_item" << 1 << "email" << QVariant(longText);
    // An integer spin box cannot show 20.5, and it cannot show "ca. 20" at all.
    QTest::newRow("temperature with decimals")
        << "entry_constructionmaterial" << 1 << "material_temperature" << QVariant(20.5);
    QTest::newRow("temperature as text")
        << "entry_constructionmaterial" << 1 << "material_temperature" << QVariant(QStringLiteral("ca. 20"));
}

// A value too long or of a type the plain editor cannot hold must survive an untouched commit.
// When the editor is a line edit, a character typed at the end must also keep the whole text in
// front of it.
void TestWriteBack::plainCellsKeepWhatTheyCannotShow()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QSqlQuery query(KQRDocument::db);
    // A construction material row and an address list with one item are inserted for every data
    // row, so each table has an id 1 to update.
    QVERIFY(
        query.exec("INSERT INTO entry_constructionmaterial (id, entry_id, material, quantity, unit, process, "
                   "company_id, material_temperature, conditions, workflow, note, document, pos) VALUES "
                   "(1, 1, 'Beton C25/30', 12, 'm³', '', 3, 0, '', '', '', NULL, 1)"));
    QVERIFY(query.exec("INSERT INTO addresslist (id, name) VALUES (1, 'Bauherr')"));
    QVERIFY(
        query.exec("INSERT INTO addresslist_item (id, addresslist_id, active, bcc, type, lastname, company, "
                   "email) VALUES (1, 1, 1, 0, 'Bauherr', 'Huber', 'Neue Bau AG', 'huber@example.com')"));
    // Bound parameters keep the long text a string and 20.5 a double, where splicing into the SQL
    // would change them.
    QVERIFY(query.prepare(QStringLiteral("UPDATE %1 SET %2 = :value WHERE id = :id").arg(table, field)));
    query.bindValue(QStringLiteral(":value"), stored);
    query.bindValue(QStringLiteral(":id"), id);
    QVERIFY(query.exec());
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE id = %3").arg(field, table).arg(id);
    // Confirms the database kept the value as bound before any editor runs.
    QCOMPARE(raw(select), stored);
    KQRSqlTableModel *model = table == QLatin1String("company")       ? (*doc)->modelCompany2()
                              : table == QLatin1String("entry_photo") ? (*doc)->modelEntryPhoto2(1)
                              : table == QLatin1String("addresslist_item")
                                  ? (*doc)->modelAddresslistItem(1)
                                  : (*doc)->modelEntryConstructionmaterial(1);
    QVERIFY(model->select());
    const int row = model->rowById(id);
    QVERIFY(row >= 0);
    bool line = false;
    {
        Cell cell(model, row, field);
        QVERIFY(cell.editor);
        // Only line edit cells go on to the typing check. Cells with a spin box stop after the
        // untouched commit.
        line = cell.as<QLineEdit>() != nullptr;
        cell.commit();
        QVERIFY(!model->isDirty());
        QCOMPARE(raw(select), stored);
    }
    if (!line)
        return;
    // Typed at its end, the text keeps all that comes before.
    Cell cell(model, row, field);
    auto *edit = cell.as<QLineEdit>();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Y);
    cell.commit();
    QVERIFY(model->submitAll());
    QCOMPARE(raw(select).toString(), stored.toString() + QLatin1Char('y'));
}

// Each row presets entry and exit time, then types one of them. It expects operating_time in
// minutes, whether the other time was cleared, and whether the model became dirty.
void TestWriteBack::equipmentTimes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("minutes");
    QTest::addColumn<bool>("otherCleared");
    QTest::addColumn<bool>("changed");
    // 22:00 to 6:00 runs over midnight: 2 plus 6 hours, or 480 minutes.
    QTest::newRow("over midnight") << "22:00"
                                   << ""
                                   << "exit_time"
                                   << "6:00" << QVariant(480) << false << true;
    // 07:15 to 16:45 is 9.5 hours, or 570 minutes.
    QTest::newRow("day shift") << "07:15"
                               << ""
                               << "exit_time"
                               << "16:45" << QVariant(570) << false << true;
    // Typing the entry while only the exit is set yields the same 570.
    QTest::newRow("entry after exit") << ""
                                      << "16:45"
                                      << "entry_time"
                                      << "07:15" << QVariant(570) << false << true;
    // Equal times give 0, not a whole day.
    QTest::newRow("equal times") << "10:00"
                                 << ""
                                 << "exit_time"
                                 << "10:00" << QVariant(0) << false << true;
    // Emptying one time clears the other as well and leaves operating_time null.
    QTest::newRow("clearing clears both") << "22:00"
                                          << "06:00"
                                          << "exit_time"
                                          << "" << QVariant() << true << true;
    // Retyping the stored time leaves the model clean, and the preset 480 stays.
    QTest::newRow("same time changes nothing") << "22:00"
                                               << "06:00"
                                               << "entry_time"
                                               << "22:00" << QVariant(480) << false << false;
    // Midnight shows as an empty field; left so, nothing is cleared.
    QTest::newRow("midnight left as shown") << "16:00"
                                            << "00:00"
                                            << "exit_time"
                                            << "" << QVariant(480) << false << false;
    // With only one time set no duration exists, so operating_time stays at its preset 0.
    QTest::newRow("one time only") << ""
                                   << ""
                                   << "entry_time"
                                   << "07:00" << QVariant(0) << false << true;
}

void TestWriteBack::equipmentTimes()
{
    QFETCH(QString, entry);
    QFETCH(QString, exit);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, minutes);
    QFETCH(bool, otherCleared);
    QFETCH(bool, changed);
    KQRSqlTableModel *model = (*doc)->modelEntryEquipment(1);
    const int row = model->rowById(1);
    // An empty string presets a null time. Anything else is parsed as hh:mm.
    auto preset = [&](const char *name, const QString &time) {
        model->setData(row, QString::fromLatin1(name),
                       time.isEmpty() ? QVariant()
                                      : QVariant(QTime::fromString(time, QStringLiteral("hh:mm"))));
    };
    preset("entry_time", entry);
    preset("exit_time", exit);
    // Preset to 480 whenever both times are given. Every data row with two times spans 480
    // minutes, so an unchanged duration is consistent before the edit.
    model->setData(row, QStringLiteral("operating_time"), entry.isEmpty() || exit.isEmpty() ? 0 : 480);
    // Submitted, so that isDirty after the commit reflects only the edit.
    QVERIFY(model->submitAll());
    Cell cell(model, row, field);
    auto *edit = cell.as<KQRTimeEdit>();
    QVERIFY(edit);
    edit->setText(typed);
    cell.commit();
    QCOMPARE(model->isDirty(), changed);
    const QVariant value = model->data(row, QStringLiteral("operating_time"), Qt::EditRole);
    if (minutes.isNull())
        QVERIFY(value.isNull());
    else
        QCOMPARE(value.toInt(), minutes.toInt());
    const QString other =
        field == QLatin1String("entry_time") ? QStringLiteral("exit_time") : QStringLiteral("entry_time");
    // The other time must be valid only if it was preset and the edit did not clear it.
    const bool hadOther = !(field == QLatin1String("entry_time") ? exit : entry).isEmpty();
    QCOMPARE(model->data(row, other, Qt::EditRole).toTime().isValid(), hadOther && !otherCleared);
}

void TestWriteBack::timeRecordingTimes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("cleared");
    // Record 3 runs from 07:00 to 12:00.
    QTest::newRow("time cleared") << "time_from"
                                  << "" << 1 << true;
    QTest::newRow("time changed") << "time_to"
                                  << "13:00" << 1 << false;
}

// Clearing or changing a time of record 3 must emit timeRecordingTimeChangedByUser once, with its
// second argument telling whether the time was cleared.
void TestWriteBack::timeRecordingTimes()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, emitted);
    QFETCH(bool, cleared);
    KQRSqlTableModel *model = (*doc)->modelEntryTimeRecording(1);
    const int row = model->rowById(3);
    QSignalSpy spy(model, &KQRSqlTableModel::timeRecordingTimeChangedByUser);
    Cell cell(model, row, field);
    auto *edit = cell.as<KQRTimeEdit>();
    QVERIFY(edit);
    edit->setText(typed);
    cell.commit();
    QCOMPARE(spy.count(), emitted);
    QCOMPARE(spy.first().at(1).toBool(), cleared);
    QCOMPARE(!model->data(row, field, Qt::EditRole).toTime().isValid(), cleared);
    // Leaving an empty time empty says nothing.
    if (cleared) {
        // Committing the now empty cell unchanged must not emit again.
        Cell again(model, row, field);
        again.commit();
        QCOMPARE(spy.count(), emitted);
    }
}

void TestWriteBack::durations_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("timesCleared");
    QTest::addColumn<bool>("warned");
    // Row 0: 22:00 to 06:00, 480 minutes, downtime 45; row 1: no times, 0 minutes.
    QTest::newRow("typed time replaces times") << 0 << "operating_time"
                                               << "1:30" << QVariant(90) << true << false;
    // 8:00 equals the stored 480 minutes, so the times stay.
    QTest::newRow("same minutes change nothing") << 0 << "operating_time"
                                                 << "8:00" << QVariant(480) << false << false;
    // 0:00 on a row already at 0 changes nothing.
    QTest::newRow("0:00 over 0") << 1 << "operating_time"
                                 << "0:00" << QVariant(0) << false << false;
    QTest::newRow("emptied clears times") << 0 << "operating_time"
                                          << "" << QVariant() << true << false;
    // 2:05 is 125 minutes, and downtime does not touch entry or exit time.
    QTest::newRow("downtime keeps times") << 0 << "downtime"
                                          << "2:05" << QVariant(125) << false << false;
    // Malformed input warns and keeps the stored 45.
    QTest::newRow("colon first warns") << 0 << "downtime"
                                       << ":30" << QVariant(45) << false << true;
    QTest::newRow("no colon warns") << 0 << "downtime"
                                    << "30" << QVariant(45) << false << true;
    // More hours than an int can count as minutes. The stored 480 stays and a warning is shown.
    QTest::newRow("hours too large warn") << 0 << "operating_time"
                                          << "99999999999:00" << QVariant(480) << false << true;
}

void TestWriteBack::durations()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(bool, timesCleared);
    QFETCH(bool, warned);
    KQRSqlTableModel *model = (*doc)->modelEntryEquipment(1);
    Cell cell(model, row, field);
    // Durations are edited as h:mm text in a plain line edit.
    auto *edit = cell.as<QLineEdit>();
    QVERIFY(edit);
    edit->setText(typed);
    cell.commit();
    const QVariant value = model->data(row, field, Qt::EditRole);
    if (stored.isNull())
        QVERIFY(value.isNull());
    else
        QCOMPARE(value.toInt(), stored.toInt());
    // Row 1 starts without times, so its times are invalid whatever is typed.
    QCOMPARE(!model->data(row, QStringLiteral("entry_time"), Qt::EditRole).toTime().isValid(),
             timesCleared || row == 1);
    QCOMPARE(!model->data(row, QStringLiteral("exit_time"), Qt::EditRole).toTime().isValid(),
             timesCleared || row == 1);
    // The warning is recognised by a fragment of its text.
    QCOMPARE(prompter->hasText(QStringLiteral("ungültigen Wert")), warned);
}

void TestWriteBack::untouchedDurationWritesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    // Durations the field shows differently or not at all: left alone, they stay as stored,
    // without a warning about a value nobody typed.
    QTest::newRow("operating time as text") << "operating_time"
                                            << "'1:30'";
    // A negative number of minutes is another value the field does not show.
    QTest::newRow("operating time below zero") << "operating_time"
                                               << "-30";
    QTest::newRow("downtime as text") << "downtime"
                                      << "'45 min'";
}

// Each planted duration must survive an untouched commit together with both times, without a
// warning about a value nobody typed.
void TestWriteBack::untouchedDurationWritesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QSqlQuery query(KQRDocument::db);
    QVERIFY(query.exec(QStringLiteral("UPDATE entry_equipment SET %1 = %2 WHERE id = 1").arg(field, stored)));
    // The field, entry time and exit time are joined in SQL, so one comparison covers the duration
    // and both times.
    const QString select = QStringLiteral("SELECT %1 || '|' || entry_time || '|' || exit_time FROM "
                                          "entry_equipment WHERE id = 1")
                               .arg(field);
    const QVariant before = raw(select);
    KQRSqlTableModel *model = (*doc)->modelEntryEquipment(1);
    QVERIFY(model->select());
    {
        Cell cell(model, model->rowById(1), field);
        QVERIFY(cell.as<QLineEdit>());
        cell.commit();
    }
    QVERIFY(!model->isDirty());
    QVERIFY(prompter->log().isEmpty());
    QVERIFY(model->submitAll());
    QCOMPARE(raw(select), before);
}

void TestWriteBack::breaksAndHoursSignal_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("timeSignals");
    QTest::addColumn<int>("hourSignals");
    // Row 2 of the time records: breaks empty, hours 7,5.
    QTest::newRow("breaks 0 stored empty") << "breaks"
                                           << "0" << QVariant() << 1 << 0;
    QTest::newRow("breaks 30") << "breaks"
                               << "30" << QVariant(30) << 1 << 0;
    // "7,50" is exactly what the editor shows, so retyping it changes nothing.
    QTest::newRow("hours unchanged") << "hours"
                                     << "7,50" << QVariant(7.5) << 0 << 0;
    QTest::newRow("hours typed") << "hours"
                                 << "8" << QVariant(8.0) << 0 << 1;
    // Unreadable hours keep 7.5 and emit no signal.
    QTest::newRow("hours unreadable") << "hours"
                                      << "8,5,1" << QVariant(7.5) << 0 << 0;
    // Emptied hours are stored as null and reported.
    QTest::newRow("hours emptied") << "hours"
                                   << "" << QVariant() << 0 << 1;
}

// Breaks changes must emit timeRecordingTimeChangedByUser with "not cleared", and typed hours must
// emit hoursChangedByUser. Each field's editor is checked on the way.
void TestWriteBack::breaksAndHoursSignal()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(int, timeSignals);
    QFETCH(int, hourSignals);
    KQRSqlTableModel *model = (*doc)->modelEntryTimeRecording(1);
    const int row = model->rowById(3);
    QSignalSpy times(model, &KQRSqlTableModel::timeRecordingTimeChangedByUser);
    QSignalSpy hours(model, &KQRSqlTableModel::hoursChangedByUser);
    Cell cell(model, row, field);
    // Breaks get a spin box that steps by 5 with a " min" suffix. Hours get a line edit that shows
    // a decimal comma.
    if (auto *spin = cell.as<QSpinBox>()) {
        QCOMPARE(spin->singleStep(), 5);
        QCOMPARE(spin->suffix(), QStringLiteral(" min"));
        spin->setValue(typed.toInt());
    } else {
        auto *edit = cell.as<QLineEdit>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("7,50"));
        edit->setText(typed);
    }
    cell.commit();
    const QVariant value = model->data(row, field, Qt::EditRole);
    if (stored.isNull())
        QVERIFY(value.isNull());
    else
        QCOMPARE(value.toDouble(), stored.toDouble());
    QCOMPARE(times.count(), timeSignals);
    if (timeSignals)
        QCOMPARE(times.first().at(1).toBool(), false);
    QCOMPARE(hours.count(), hourSignals);
}

void TestWriteBack::untouchedBreaksWriteNothing_data()
{
    QTest::addColumn<QString>("stored");
    // Breaks the spin box shows differently or not at all: left alone, they stay, and the
    // record's hours are not counted again.
    QTest::newRow("none") << "NULL";
    QTest::newRow("with decimals") << "2.5";
    QTest::newRow("below zero") << "-15";
    QTest::newRow("as text") << "'30 min'";
}

// A planted breaks value must survive an untouched spin box. No time signal may fire, so the
// record's hours are not counted again.
void TestWriteBack::untouchedBreaksWriteNothing()
{
    QFETCH(QString, stored);
    QSqlQuery query(KQRDocument::db);
    QVERIFY(
        query.exec(QStringLiteral("UPDATE entry_time_recording SET breaks = %1 WHERE id = 3").arg(stored)));
    const QVariant before = raw(QStringLiteral("SELECT breaks FROM entry_time_recording WHERE id = 3"));
    KQRSqlTableModel *model = (*doc)->modelEntryTimeRecording(1);
    QVERIFY(model->select());
    const int row = model->rowById(3);
    QSignalSpy times(model, &KQRSqlTableModel::timeRecordingTimeChangedByUser);
    {
        Cell cell(model, row, QStringLiteral("breaks"));
        QVERIFY(cell.as<QSpinBox>());
        cell.commit();
    }
    QVERIFY(!model->isDirty());
    QCOMPARE(times.count(), 0);
    QVERIFY(model->submitAll());
    QCOMPARE(raw(QStringLiteral("SELECT breaks FROM entry_time_recording WHERE id = 3")), before);
}

// Renaming deficiency 5 from Fleck to Riss, the name of deficiency 2, leaves the delegate
// remembering Fleck as the reopened description. Escape in deficiency 2's editor must not restore
// it, and a unique name clears the state.
void TestWriteBack::escapeRestoresOnlyTheReopenedCell()
{
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    const int fleck = dfcy->rowById(5);
    const int riss = dfcy->rowById(2);
    {
        // Scoped, so this editor closes before the next one opens.
        Cell cell(dfcy, fleck, QStringLiteral("description"));
        cell.as<QTextEdit>()->setPlainText(QStringLiteral("Riss"));
        cell.commit();
    }
    QCOMPARE(KQRItemDelegate::reopenedDescription(), QStringLiteral("Fleck"));
    // Escape in another deficiency's editor leaves that deficiency alone.
    Cell other(dfcy, riss, QStringLiteral("description"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Calls the delegate's event filter directly with a synthetic Escape. The cast reaches it
    // through QObject's public declaration, and the call still dispatches to the delegate's
    // override.
    static_cast<QObject *>(other.delegate)->eventFilter(other.editor, &escape);
    QCOMPARE(dfcy->data(riss, QStringLiteral("description"), Qt::EditRole).toString(),
             QStringLiteral("Riss"));
    // Deficiency 5 keeps Riss too, because the Escape belonged to another editor.
    QCOMPARE(dfcy->data(fleck, QStringLiteral("description"), Qt::EditRole).toString(),
             QStringLiteral("Riss"));
    // A unique description ends the state.
    Cell again(dfcy, fleck, QStringLiteral("description"));
    again.as<QTextEdit>()->setPlainText(QStringLiteral("Fleck an der Wand"));
    again.commit();
    QVERIFY(KQRItemDelegate::reopenedDescription().isEmpty());
}

// A description of blanks counts as emptied. The deficiency's image count drops to 0, its photos 1
// and 2 get relation_id -1, and nothing is asked.
void TestWriteBack::emptiedDescriptionUnlinksPhotos()
{
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    KQRSqlTableModel *photos = (*doc)->modelEntryPhoto2(1);
    const int fleck = dfcy->rowById(5);
    Cell cell(dfcy, fleck, QStringLiteral("description"));
    cell.as<QTextEdit>()->setPlainText(QStringLiteral("   "));
    cell.commit();
    QCOMPARE(dfcy->data(fleck, QStringLiteral("image_cnt"), Qt::EditRole).toInt(), 0);
    for (int id : {1, 2})
        QCOMPARE(photos->dataById(id, QStringLiteral("relation_id"), Qt::EditRole).toInt(), -1);
    QVERIFY(prompter->log().isEmpty());
}

void TestWriteBack::companySpreads_data()
{
    QTest::addColumn<bool>("fromPhoto");
    QTest::newRow("deficiency to its photos") << false;
    QTest::newRow("photo to deficiency and other photo") << true;
}

// Changing the company on deficiency 5 or on one of its photos must set it on the deficiency and
// on every photo linked to it. Deficiency 2 keeps company 3.
void TestWriteBack::companySpreads()
{
    QFETCH(bool, fromPhoto);
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    KQRSqlTableModel *photos = (*doc)->modelEntryPhoto2(1);
    KQRSqlTableModel *model = fromPhoto ? photos : dfcy;
    const int row = fromPhoto ? photos->rowById(1) : dfcy->rowById(5);
    Cell cell(model, row, QStringLiteral("company_id"));
    auto *combo = cell.as<CWkCompanyComboBox>();
    QVERIFY(combo);
    // In the fixture, deficiency 5 and its photos carry company 3.
    QCOMPARE(combo->currentData().toInt(), 3);
    combo->setCurrentIndex(combo->findData(5));
    cell.commit();
    QCOMPARE(dfcy->dataById(5, QStringLiteral("company_id"), Qt::EditRole).toInt(), 5);
    for (int id : {1, 2})
        QCOMPARE(photos->dataById(id, QStringLiteral("company_id"), Qt::EditRole).toInt(), 5);
    // The unlinked photo keeps its own.
    QCOMPARE(photos->dataById(3, QStringLiteral("company_id"), Qt::EditRole).toInt(), 5);
    QCOMPARE(dfcy->dataById(2, QStringLiteral("company_id"), Qt::EditRole).toInt(), 3);
}

void TestWriteBack::newCompanyEntryWritesNothing()
{
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    // Choosing the combo's first entry must leave company 3 in place and the model clean.
    Cell cell(dfcy, dfcy->rowById(5), QStringLiteral("company_id"));
    cell.as<CWkCompanyComboBox>()->setCurrentIndex(0);
    cell.commit();
    QCOMPARE(dfcy->dataById(5, QStringLiteral("company_id"), Qt::EditRole).toInt(), 3);
    QVERIFY(!dfcy->isDirty());
}

void TestWriteBack::chooserLinks_data()
{
    // The counts show the fixture's starting point: photos 1 and 2 on Fleck (id 5), none on Riss
    // (id 2), and photo 3 unlinked.
    QTest::addColumn<int>("photo");
    QTest::addColumn<int>("chosen"); // deficiency id picked from the list, 0 for typing only
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("relation"); // expected; 0: the new deficiency
    QTest::addColumn<int>("fleckCount");
    QTest::addColumn<int>("rissCount");
    QTest::addColumn<QString>("fleckText");
    QTest::addColumn<int>("photoCompany");
    // Photo 3, unlinked, with new text creates a deficiency, which takes the photo's company 5.
    QTest::newRow("unlinked photo creates") << 3 << 0 << "Neuer Mangel" << 0 << 2 << 0 << "Fleck" << 5;
    // Emptying unlinks photo 1, setting relation -1 and dropping Fleck's count to 1.
    QTest::newRow("emptied unlinks") << 1 << 0 << "" << -1 << 1 << 0 << "Fleck" << 3;
    // Picking Riss moves photo 1 from Fleck to Riss.
    QTest::newRow("link to other") << 1 << 2 << "Riss" << 2 << 1 << 1 << "Fleck" << 3;
    // Photo 3 joins Fleck, which then has 3 photos, and photo 3's company becomes Fleck's 3.
    QTest::newRow("unlinked joins") << 3 << 5 << "Fleck" << 5 << 3 << 0 << "Fleck" << 3;
    // Typing on a linked photo without picking renames its deficiency instead of creating one.
    QTest::newRow("rename") << 1 << 0 << "Fleck groß" << 5 << 2 << 0 << "Fleck groß" << 3;
}

void TestWriteBack::chooserLinks()
{
    QFETCH(int, photo);
    QFETCH(int, chosen);
    QFETCH(QString, text);
    QFETCH(int, relation);
    QFETCH(int, fleckCount);
    QFETCH(int, rissCount);
    QFETCH(QString, fleckText);
    QFETCH(int, photoCompany);
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    KQRSqlTableModel *photos = (*doc)->modelEntryPhoto2(1);
    const int rowsBefore = dfcy->rowCount();
    Cell cell(photos, photos->rowById(photo), QStringLiteral("relation_id"));
    auto *chooser = cell.as<KQRTextEditComboBox>();
    QVERIFY(chooser);
    // The chooser offers the deficiency descriptions in the order Riss, Fleck.
    QCOMPARE(chooser->getLvModelStringList(), (QStringList{"Riss", "Fleck"}));
    // setCurrentId must find the id among the offered deficiencies.
    if (chosen)
        QVERIFY(chooser->setCurrentId(chosen));
    chooser->setText(text);
    cell.commit();

    const int linked = photos->dataById(photo, QStringLiteral("relation_id"), Qt::EditRole).toInt();
    // A created deficiency is appended as the last row, so its row index is the old row count.
    if (relation == 0) {
        QCOMPARE(dfcy->rowCount(), rowsBefore + 1);
        const int created = dfcy->data(rowsBefore, QStringLiteral("id"), Qt::EditRole).toInt();
        QCOMPARE(linked, created);
        QCOMPARE(dfcy->data(rowsBefore, QStringLiteral("description"), Qt::EditRole).toString(), text);
        QCOMPARE(dfcy->data(rowsBefore, QStringLiteral("company_id"), Qt::EditRole).toInt(), 5);
        QCOMPARE(dfcy->data(rowsBefore, QStringLiteral("image_cnt"), Qt::EditRole).toInt(), 1);
    } else {
        QCOMPARE(linked, relation);
        QCOMPARE(dfcy->rowCount(), rowsBefore);
    }
    QCOMPARE(dfcy->dataById(5, QStringLiteral("image_cnt"), Qt::EditRole).toInt(), fleckCount);
    QCOMPARE(dfcy->dataById(2, QStringLiteral("image_cnt"), Qt::EditRole).toInt(), rissCount);
    QCOMPARE(dfcy->dataById(5, QStringLiteral("description"), Qt::EditRole).toString(), fleckText);
    QCOMPARE(photos->dataById(photo, QStringLiteral("company_id"), Qt::EditRole).toInt(), photoCompany);
}

QTEST_MAIN(TestWriteBack)
#include "tst_writeback.moc"
