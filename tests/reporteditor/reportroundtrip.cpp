// The report editor end to end in a real X server: "fill FILE" types a report into every field,
// adds a row to every section and saves as FILE; "check FILE" (a new process) reads the file
// back through the program's own window and straight from SQL. Exit code 0 when all matched.
#include "app/kqrmainwindow.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrentrywidget.h"
#include "platform/scriptedprompter.h"
#include "showtab.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace
{
// Widget object name, the entry column that widget writes, and the UTF-8 text typed into it.
struct Text {
    const char *widget;
    const char *column;
    const char *value;
};
// Some values hold non-ASCII letters, which keys() sends as text-only key events. check compares
// every value both in SQL and in the reopened widget.
const Text texts[] = {
    {"entrydataEnvWeather1", "env_weather1", "heiter"},
    {"entrydataEnvWeather2", "env_weather2", "Nieselregen"},
    {"entrydataEnvWeather3", "env_weather3", "Böen"},
    {"entrydataEnvTemperature", "env_temperature", "18"},
    {"entrydataEnvHumidity", "env_humidity", "65"},
    {"entrydataProgress", "progress", "Decke über EG betoniert"},
    {"entrydataTests", "tests", "Druckprobe bestanden"},
    {"entrydataIntervention", "interventions", "Durchbruch W12"},
    {"entrydataSpecialIncident", "special_incidents", "Kran ausgefallen"},
    {"entrydataNotice", "notice", "Schild erneuern"},
};
struct Time {
    const char *widget;
    const char *column;
    QTime value;
};
// Each time is typed as hh:mm. check reads all three back from the widgets, but compares only
// inspection_time_from in SQL, as "07:15:00".
const Time times[] = {{"entrydataInspectionTimeFrom", "inspection_time_from", QTime(7, 15)},
                      {"entrydataInspectionTimeTo", "inspection_time_to", QTime(16, 45)},
                      {"entrydataEnvTime", "env_time", QTime(9, 30)}};
// Typed as "12.06.2015"; check expects "2015-06-12" in the inspection_date column.
const QDate date(2015, 6, 12);
// A text column of every section and the value its new row gets.
const char *const sectionColumns[] = {"comment",     "comment",     "description",    "description",
                                      "description", "description", "description",    "description",
                                      "description", "material",    "deliverynumber", "description",
                                      "description", "equipment"};
// Index i matches sectionColumns[i], sectionValue(i) and editor->sections()[i]. entry_progress
// appears four times and entry_task twice, so only the distinct "Zeile n" value tells those
// sections' rows apart. check loops over exactly 14 entries, while fill uses sections().size().
const char *const sectionTables[] = {"entry_attendee",
                                     "entry_workforce",
                                     "entry_progress",
                                     "entry_progress",
                                     "entry_progress",
                                     "entry_progress",
                                     "entry_task",
                                     "entry_task",
                                     "entry_constructionmeasure",
                                     "entry_constructionmaterial",
                                     "entry_scheduleddelivery",
                                     "entry_telephone_notice",
                                     "entry_concern",
                                     "entry_equipment"};
QString sectionValue(int i)
{
    // Example: i = 0 gives "Zeile 1", and i = 13 gives "Zeile 14".
    return QStringLiteral("Zeile %1").arg(i + 1);
}

// Counts failed expectations across the whole run; check exits with 1 when it is non-zero.
int failures = 0;
// A failed expectation does not stop the run: it prints a FAIL line to stderr and increments
// failures, so one run reports every mismatch.
void expect(bool ok, const QString &what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(what));
    }
}

// Key presses as the keyboard sends them; letters outside ASCII carry only their text.
void keys(QWidget *widget, const QString &text)
{
    // ASCII characters go through QTest::keyClick, which derives the key from the character.
    // Anything else is sent as a press/release pair with key 0 and only the text, delivered
    // straight to the widget.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void type(QWidget *widget, const QString &text, QWidget *next)
{
    // Focus is given and taken with TabFocusReason, as keyboard navigation would. processEvents
    // then lets the work triggered by the focus change run before the next field.
    widget->setFocus(Qt::TabFocusReason);
    keys(widget, text);
    next->setFocus(Qt::TabFocusReason); // leaving the field writes it
    QCoreApplication::processEvents();
}

int fill(KQRMainWindow &w, const QString &path)
{
    KQREntryWidget *editor = w.ui.widgetEntry;
    // With no report selected, a new one is created. If there is still none, fill exits with code
    // 2 before touching any field.
    if (editor->currentRow() < 0)
        editor->actionNew();
    if (editor->currentRow() < 0)
        return 2;
    // park is where focus goes after each field. When the field being typed is park itself, focus
    // moves to the humidity field instead, so a focus-out still happens.
    QWidget *park = editor->form.entrydataEnvTemperature;
    for (const Text &t : texts)
        type(editor->findChild<QWidget *>(t.widget), QString::fromUtf8(t.value),
             park == editor->findChild<QWidget *>(t.widget) ? editor->form.entrydataEnvHumidity : park);
    for (const Time &t : times) {
        auto *edit = editor->findChild<QLineEdit *>(t.widget);
        edit->setFocus(Qt::TabFocusReason);
        // selectAll makes the typed time replace the field's current content instead of being
        // inserted into it.
        edit->selectAll();
        QTest::keyClicks(edit, t.value.toString("hh:mm"));
        park->setFocus(Qt::TabFocusReason);
    }
    QLineEdit *dateEdit = editor->form.entrydataInspectionDate;
    dateEdit->setFocus(Qt::TabFocusReason);
    dateEdit->selectAll();
    QTest::keyClicks(dateEdit, date.toString("dd.MM.yyyy"));
    park->setFocus(Qt::TabFocusReason);
    for (QCheckBox *box : {editor->form.entrydataConstructionMaterialSample,
                           editor->form.entrydataPrintNotice, editor->form.entrydataPrintTelephoneNotice}) {
        // Each box is clicked once, near its left edge at half its height. check then expects the
        // sample box on and both print options off.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        park->setFocus(Qt::TabFocusReason);
    }
    const auto &sections = editor->sections();
    // Each section's tab is shown before Add is clicked. A section whose model is missing or has
    // no row after Add ends fill with code 3. The value is written into the last row, the one just
    // added.
    for (int i = 0; i < sections.size(); ++i) {
        KQRTableView *view = sections[i].view;
        showTabOf(view);
        view->buttonAdd()->click();
        auto *model = qobject_cast<KQRSqlTableModel *>(view->model());
        if (!model || model->rowCount() < 1)
            return 3;
        model->setData(model->rowCount() - 1, QString::fromLatin1(sectionColumns[i]), sectionValue(i));
    }
    // The scripted prompter answers the file-name prompt with path. The save result becomes fill's
    // exit code, and the prompter's record is printed with it.
    ScriptedPrompter prompter;
    prompter.answerText(path);
    const int saved = w.saveDocument(true, true);
    std::printf("saved %d: %s\n", saved, qPrintable(prompter.dump()));
    // Cleared before main closes the document.
    doc_modified = false;
    return saved;
}

int check(KQRMainWindow &w, const QString &path)
{
    {
        // A separate connection named "check" reads the file directly. The inner block destroys db
        // and q before removeDatabase("check"), which must not run while objects still use that
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // The report is found by its unique weather text. If it is missing, id becomes 0 and every
        // later SQL check fails as well.
        q.exec("SELECT id FROM entry WHERE env_weather1 = 'heiter'");
        expect(q.next(), "report row in SQL");
        const int id = q.value(0).toInt();
        for (const Text &t : texts) {
            q.exec(QString("SELECT %1 FROM entry WHERE id = %2").arg(t.column).arg(id));
            expect(q.next() && q.value(0).toString() == QString::fromUtf8(t.value),
                   QString("SQL ") + t.column);
        }
        q.exec(QString(
                   "SELECT inspection_date, inspection_time_from, construction_material_sample, print_notice "
                   "FROM entry WHERE id = %1")
                   .arg(id));
        // Of the four selected columns, only the date and the start time are compared.
        expect(q.next() && q.value(0).toString() == "2015-06-12" && q.value(1).toString() == "07:15:00",
               "SQL date and time");
        // Each section must hold exactly one row with its own value; zero or a duplicate both
        // fail.
        for (int i = 0; i < 14; ++i) {
            q.exec(QString("SELECT COUNT(*) FROM %1 WHERE entry_id = %2 AND %3 = '%4'")
                       .arg(sectionTables[i])
                       .arg(id)
                       .arg(sectionColumns[i])
                       .arg(sectionValue(i)));
            expect(q.next() && q.value(0).toInt() == 1, QString("SQL row of section %1").arg(i + 1));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("check");

    // The same file is then opened through the window. A non-zero result ends check with code 2.
    if (w.openDocument(path, true, true) != 0)
        return 2;
    KQREntryWidget *editor = w.ui.widgetEntry;
    KQRSqlTableModel *all = w.getDocument()->modelEntryAll();
    // Every row whose weather text matches is selected in turn, so the last match stays current.
    for (int row = 0; row < all->rowCount(); ++row) {
        if (all->data(row, "env_weather1", Qt::EditRole).toString() == "heiter")
            editor->actionGoto(row, -1);
    }
    expect(editor->currentRow() >= 0, "report shown");
    for (const Text &t : texts) {
        QWidget *widget = editor->findChild<QWidget *>(t.widget);
        // Line edits are read through "text", and the other text fields through "plainText".
        const QString shown =
            widget->property(qobject_cast<QLineEdit *>(widget) ? "text" : "plainText").toString();
        expect(shown == QString::fromUtf8(t.value), QString("field ") + t.widget + ": " + shown);
    }
    for (const Time &t : times)
        expect(editor->findChild<QWidget *>(t.widget)->property("time").toTime() == t.value,
               QString("time ") + t.widget);
    expect(editor->form.entrydataInspectionDate->date() == date, "date");
    expect(editor->form.entrydataConstructionMaterialSample->isChecked(), "sample checked");
    expect(!editor->form.entrydataPrintNotice->isChecked(), "print notice off");
    expect(!editor->form.entrydataPrintTelephoneNotice->isChecked(), "print telephone notes off");
    const auto &sections = editor->sections();
    for (int i = 0; i < sections.size(); ++i) {
        showTabOf(sections[i].view);
        auto *model = qobject_cast<KQRSqlTableModel *>(sections[i].view->model());
        bool found = false;
        // found stays true once any row of the section's model holds the expected value.
        for (int r = 0; model && r < model->rowCount(); ++r)
            found = found ||
                    model->data(r, QString::fromLatin1(sectionColumns[i]), Qt::EditRole) == sectionValue(i);
        expect(found, QString("row of ") + sections[i].view->objectName());
    }
    doc_modified = false;
    return failures == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quelmar - Software");
    QApplication::setApplicationName("Werkolog");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Exit code 64 when the mode or path is missing, and 70 when the window is not exposed within
    // 120 s. Any mode other than "fill" runs check.
    if (argc < 3)
        return 64;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    int result = 0;
    {
        KQRMainWindow w;
        // mainWindow points at the stack window only inside this block, which closes the document
        // before the window is destroyed.
        mainWindow = &w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w, 120000))
            return 70;
        result = mode == "fill" ? fill(w, path) : check(w, path);
        std::printf("%s: %s\n", qPrintable(mode), result == 0 ? "ok" : "failed");
        w.closeDocument(false);
    }
    return result;
}
