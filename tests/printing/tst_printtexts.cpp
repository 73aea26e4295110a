/*
 * Qt Test suite for the print-text store: the CWkTexts singleton's 88 template texts, the
 * two-column KQRPrintTextModel that maps each template to a user text saved in a QSettings group
 * per language, its placeholder check, and the editor dialog's OK, Cancel, Escape, close and
 * factory-default paths. The singleton and its model live across all tests, so init clears the
 * settings and re-reads the model before each one. A test can seed a group with storeRows before
 * it calls readSettings. Tests that trigger a message box first queue the reply on a
 * ScriptedPrompter.
 */
#include "testenv.h"

#include "platform/scriptedprompter.h"
#include "printing/cwktexts.h"
#include "printing/kqrprinttextmodel.h"
#include "printing/kqrprinttextseditor.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestPrintTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaults();
    void equalDefaultsShareOneUserText();
    void perLanguageGroup();
    void oldVersionIgnored();
    void restartCollapsesEqualTemplates();
    void placeholderCheck_data();
    void placeholderCheck();
    void editKeepsOrRefuses();
    void resetModelKeepsSettings();
    void editorCancelOkAndDefaults();
    void escapeIsCancel();

private:
    // Writes rows in the layout readSettings reads: group printTexts_<language>, an array "values"
    // of centry (template) and transEntry (user text) pairs, and a "version" key that is left out
    // when version is negative.
    static void storeRows(int version, const QList<QPair<QString, QString>> &rows, int language = 42);
    // Test environment held for the whole run; it is built before any settings are touched.
    std::unique_ptr<TestEnv> env;
};

void TestPrintTexts::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // Language 42 is stored before the call below first creates the singleton.
    QSettings().setValue(QStringLiteral("language"), 42);
    CWkTexts::self();
}

void TestPrintTexts::init()
{
    QSettings s;
    // clear also drops the language key, so it is written again right after.
    s.clear();
    s.setValue(QStringLiteral("language"), 42);
    s.sync();
    KQRPrintTextModel *m = CWkTexts::self()->model;
    // Resets the shared model to the defaults and reads the now empty settings, so edits made by
    // the previous test do not leak into this one.
    m->initSettings(CWkTexts::TextList);
    m->readSettings();
}

void TestPrintTexts::storeRows(int version, const QList<QPair<QString, QString>> &rows, int language)
{
    QSettings s;
    s.beginGroup(QStringLiteral("printTexts_%1").arg(language));
    // A negative version writes no version key; oldVersionIgnored uses this to store a group that
    // has no version.
    if (version >= 0)
        s.setValue(QStringLiteral("version"), version);
    // QSettings stores array entries from 1, so row index 0 ends up as values/1/centry and
    // values/1/transEntry, the keys the tests read back.
    s.beginWriteArray(QStringLiteral("values"));
    for (int i = 0; i < rows.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("centry"), rows.at(i).first);
        s.setValue(QStringLiteral("transEntry"), rows.at(i).second);
    }
    s.endArray();
}

void TestPrintTexts::defaults()
{
    CWkTexts *t = CWkTexts::self();
    // Ids -1 and 88 fall outside the 88 entries and give an empty string; id 71 is expected to be
    // empty as well.
    QCOMPARE(CWkTexts::TextList.size(), 88);
    QCOMPARE(t->text(-1), QString());
    QCOMPARE(t->text(88), QString());
    QCOMPARE(t->text(71), QString());
    QCOMPARE(t->text(0), QStringLiteral("Wetter:"));
    QCOMPARE(t->text(2), QStringLiteral("Luftfeuchtigkeit: %1%"));
    QCOMPARE(t->text(3), QStringLiteral(" um %1 Uhr"));
    QCOMPARE(t->text(14), QStringLiteral("Mängelliste"));
    QCOMPARE(t->text(38), QStringLiteral("Alle Rechte vorbehalten."));
    QCOMPARE(t->text(40), QStringLiteral("Seite ${page.cur}/${page.count}"));
    QCOMPARE(t->text(44), QStringLiteral("Ort        Datum        Unterschrift Bauleitung"));
    QCOMPARE(t->text(64), QStringLiteral("Einsatzzeiten:\n"));
    QCOMPARE(t->text(84), QStringLiteral("Bilder mit Mangelzuordnung"));
    QCOMPARE(t->text(87), QStringLiteral("(siehe %1 Fotos)"));

    KQRPrintTextModel *m = t->model;
    // The tester checks the model's index, row and header consistency for as long as this test
    // runs.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m->rowCount(), 88);
    QCOMPARE(m->columnCount(), 2);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Vorlage"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Druckausgabe"));
    // The vertical header shows the row number itself: row 87 gives 87.
    QCOMPARE(m->headerData(87, Qt::Vertical).toInt(), 87);
    // Column 0 shows the template and is read-only, so setData on it fails; column 1 holds the
    // editable user text.
    QVERIFY(!(m->flags(m->index(5, 0)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(5, 1)) & Qt::ItemIsEditable);
    QVERIFY(!m->setData(m->index(5, 0), QStringLiteral("x")));
    // With nothing stored, each user text equals its default template.
    for (int i = 0; i < 88; ++i)
        QCOMPARE(m->data(m->index(i, 1)).toString(), CWkTexts::TextList.at(i));
}

void TestPrintTexts::equalDefaultsShareOneUserText()
{
    // Stored rows are keyed by template text, not by id: one stored pair for "(siehe Fotos)"
    // changes all four ids that share that template, while id 11 keeps its default.
    storeRows(3, {{QStringLiteral("(siehe Fotos)"), QStringLiteral("(vgl. Fotos)")},
                  {QStringLiteral("%1 Mannstunden"), QStringLiteral("%1 Arbeitsstunden")}});
    KQRPrintTextModel *m = CWkTexts::self()->model;
    QVERIFY(m->readSettings());
    CWkTexts *t = CWkTexts::self();
    for (int id : {10, 17, 74, 75})
        QCOMPARE(t->text(id), QStringLiteral("(vgl. Fotos)"));
    for (int id : {49, 55})
        QCOMPARE(t->text(id), QStringLiteral("%1 Arbeitsstunden"));
    QCOMPARE(t->text(11), QStringLiteral("Verzüge:"));
    // getValues is static and maps each template to its current user text.
    QCOMPARE(KQRPrintTextModel::getValues().value(QStringLiteral("(siehe Fotos)")),
             QStringLiteral("(vgl. Fotos)"));
}

void TestPrintTexts::perLanguageGroup()
{
    // The same template is stored under language 31 and 42; the language setting picks which group
    // is read.
    storeRows(3, {{QStringLiteral("Wetter:"), QStringLiteral("Weather:")}}, 31);
    storeRows(3, {{QStringLiteral("Wetter:"), QStringLiteral("Witterung:")}}, 42);
    KQRPrintTextModel *m = CWkTexts::self()->model;
    QVERIFY(m->readSettings());
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Witterung:"));
    QSettings().setValue(QStringLiteral("language"), 31);
    // The model is re-initialised after the language changes so that readSettings reads group 31.
    m->initSettings(CWkTexts::TextList);
    QVERIFY(m->readSettings());
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Weather:"));
    // Writing in English leaves the German wording alone.
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Weather today:")));
    m->writeSettings();
    // values/1 is array row 0, the "Wetter:" pair written by storeRows for group 42.
    QCOMPARE(QSettings().value(QStringLiteral("printTexts_42/values/1/transEntry")).toString(),
             QStringLiteral("Witterung:"));
    // Restores language 42; init writes it again before the next test in any case.
    QSettings().setValue(QStringLiteral("language"), 42);
}

void TestPrintTexts::oldVersionIgnored()
{
    KQRPrintTextModel *m = CWkTexts::self()->model;
    // A stored version of 2 makes readSettings return false, and the default text stays in force.
    storeRows(2, {{QStringLiteral("Wetter:"), QStringLiteral("X")}});
    QVERIFY(!m->readSettings());
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Wetter:"));
    // The group is removed so the version key from the first write cannot carry over into the
    // no-version case.
    QSettings().remove(QStringLiteral("printTexts_42"));
    storeRows(-1, {{QStringLiteral("Wetter:"), QStringLiteral("X")}});
    QVERIFY(!m->readSettings());
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Wetter:"));
}

void TestPrintTexts::restartCollapsesEqualTemplates()
{
    KQRPrintTextModel *m = CWkTexts::self()->model;
    // Row 39's default is "Baubericht-Nr.: %1"; the new text keeps %1, so no warning is raised.
    QVERIFY(m->setData(m->index(39, 1), QStringLiteral("Bericht Nr. %1"))); // keeps its placeholder
    QVERIFY(m->isModified());
    QVERIFY(m->writeSettings());
    // A successful writeSettings clears the modified flag.
    QVERIFY(!m->isModified());
    QSettings s;
    QCOMPARE(s.value(QStringLiteral("printTexts_42/version")).toInt(), 3);
    // Version 3 is written with all 88 ids, duplicate templates included.
    QCOMPARE(s.value(QStringLiteral("printTexts_42/values/size")).toInt(), 88);

    // A model built from TextList has 83 rows because ids with equal templates share one row.
    // text() still takes the 88-entry id, and the stored edit to id 39 is read back.
    KQRPrintTextModel restarted(CWkTexts::TextList);
    QCOMPARE(restarted.rowCount(), 83);
    QCOMPARE(restarted.text(39), QStringLiteral("Bericht Nr. %1"));
    QCOMPARE(restarted.text(75), QStringLiteral("(siehe Fotos)"));
    QCOMPARE(restarted.text(20), QStringLiteral("Zusatzleistungen:"));
}

void TestPrintTexts::placeholderCheck_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("ok");
    // Placeholders are compared as %n tokens: order does not matter, %10 is one token, each repeat
    // counts, and ${...} page markers and a lone % are not tokens.
    QTest::newRow("dropped placeholder") << "Baubericht-Nr.: %1"
                                         << "Nr." << false;
    QTest::newRow("reordered") << "vom %2 bis %3"
                               << "bis %3 vom %2" << true;
    QTest::newRow("extra placeholder") << "vom %2 bis %3"
                                       << "vom %2 bis %3 (%4)" << false;
    QTest::newRow("%10 is one token, not %1") << "Bild %10"
                                              << "Bild %1" << false;
    QTest::newRow("%10 kept") << "Bild %10"
                              << "Foto %10" << true;
    QTest::newRow("page markers ignored") << "Seite ${page.cur}/${page.count}"
                                          << "S. ${page.cur}" << true;
    QTest::newRow("lone percent ignored") << "Luftfeuchtigkeit: %1%"
                                          << "Feuchte %1 %" << true;
    QTest::newRow("duplicate needs both") << "%1 und %1"
                                          << "%1" << false;
}

void TestPrintTexts::placeholderCheck()
{
    QFETCH(QString, templ);
    QFETCH(QString, edited);
    QFETCH(bool, ok);
    // The static check is called directly here, so no prompter is involved.
    QCOMPARE(KQRPrintTextModel::placeholdersMatch(templ, edited), ok);
}

void TestPrintTexts::editKeepsOrRefuses()
{
    KQRPrintTextModel *m = CWkTexts::self()->model;
    const QModelIndex cell = m->index(39, 1);
    ScriptedPrompter prompter;
    // Refused: the warning is shown, "Abbrechen" keeps the old text.
    prompter.answerChoice(1);
    QVERIFY(!m->setData(cell, QStringLiteral("Nr.")));
    QCOMPARE(prompter.count(Prompter::Warning), 1);
    QCOMPARE(prompter.log().last().title, QStringLiteral("Fehler in Parametern"));
    QCOMPARE(prompter.log().last().text,
             QStringLiteral(
                 "Anzahl oder Format der Parameter stimmt nicht!\nMöchten Sie den Text trotzdem ändern?"));
    QCOMPARE(CWkTexts::self()->text(39), QStringLiteral("Baubericht-Nr.: %1"));
    // A refused edit leaves the model unmodified.
    QVERIFY(!m->isModified());
    // Without an answer the edit is refused as well.
    QVERIFY(!m->setData(cell, QStringLiteral("Nr.")));
    QCOMPARE(CWkTexts::self()->text(39), QStringLiteral("Baubericht-Nr.: %1"));
    // "Text ändern" stores it anyway.
    prompter.answerChoice(0);
    QVERIFY(m->setData(cell, QStringLiteral("Nr.")));
    QCOMPARE(CWkTexts::self()->text(39), QStringLiteral("Nr."));
    // A matching edit asks nothing.
    const int shown = prompter.log().size();
    QVERIFY(m->setData(m->index(54, 1), QStringLiteral("%2 – %3")));
    QCOMPARE(prompter.log().size(), shown);
}

void TestPrintTexts::resetModelKeepsSettings()
{
    storeRows(3, {{QStringLiteral("Wetter:"), QStringLiteral("Witterung:")}});
    KQRPrintTextModel *m = CWkTexts::self()->model;
    QVERIFY(m->readSettings());
    CWkTexts::self()->resetModel();
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Wetter:"));
    QCOMPARE(QSettings().value(QStringLiteral("printTexts_42/values/1/transEntry")).toString(),
             QStringLiteral("Witterung:"));
    QVERIFY(m->readSettings());
    QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Witterung:"));
}

void TestPrintTexts::editorCancelOkAndDefaults()
{
    storeRows(3, {{QStringLiteral("Wetter:"), QStringLiteral("Witterung:")}});
    KQRPrintTextModel *m = CWkTexts::self()->model;
    m->readSettings();
    ScriptedPrompter prompter;

    // Cancel without edits closes at once.
    {
        KQRPrintTextsEditor editor;
        // The editor shows the shared model itself, so edits land in it at once.
        QCOMPARE(editor.findChild<QTableView *>(QStringLiteral("tableView"))->model(), m);
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pushButtonCancel")),
                          Qt::LeftButton);
        // Nothing was modified, so Cancel rejects without asking.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(prompter.log().size(), 0);
    }
    // Cancel after an edit asks; "Abort" keeps the dialog, OK discards.
    {
        KQRPrintTextsEditor editor;
        // The dialog is shown so that isVisible tells whether Cancel closed it.
        editor.show();
        QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Wetterlage:")));
        prompter.answer(QMessageBox::Abort);
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pushButtonCancel")),
                          Qt::LeftButton);
        QVERIFY(editor.isVisible());
        QCOMPARE(prompter.log().last().title, QStringLiteral("Änderungen verwerfen"));
        prompter.answer(QMessageBox::Ok);
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pushButtonCancel")),
                          Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        // Discarding restores the text read from settings, "Witterung:", not the factory default.
        QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Witterung:"));
    }
    // Factory defaults, then OK stores the defaults; the dialog keeps its geometry.
    {
        KQRPrintTextsEditor editor;
        // This size is expected to be saved when the dialog is accepted and restored by the next
        // editor.
        editor.resize(700, 333);
        QTest::mouseClick(editor.findChild<QToolButton *>(QStringLiteral("pb_factoryDefaults")),
                          Qt::LeftButton);
        // Factory defaults reset the shared model at once, before OK is pressed.
        QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Wetter:"));
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pushButtonOk")), Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }
    // OK wrote the default over the stored "Witterung:".
    QCOMPARE(QSettings().value(QStringLiteral("printTexts_42/values/1/transEntry")).toString(),
             QStringLiteral("Wetter:"));
    QVERIFY(QSettings().contains(QStringLiteral("Geometries/PrintTexts/Geometry")));
    QVERIFY(QSettings().contains(QStringLiteral("Geometries/PrintTexts/HeaderH")));
    KQRPrintTextsEditor again;
    // A new editor comes back at the 700×333 size saved by the accepted dialog.
    QCOMPARE(again.size(), QSize(700, 333));
}

// Escape and the window's close button are the keyboard's and the title bar's Cancel: edits
// not stored were left in force for every printout until the program ended.
void TestPrintTexts::escapeIsCancel()
{
    storeRows(3, {{QStringLiteral("Wetter:"), QStringLiteral("Witterung:")}});
    KQRPrintTextModel *m = CWkTexts::self()->model;
    m->readSettings();
    ScriptedPrompter prompter;
    // The same sequence runs for the Escape key and for close() from the title bar.
    for (const bool escape : {true, false}) {
        KQRPrintTextsEditor editor;
        editor.show();
        // Waiting for the window to be exposed lets the key click reach the dialog.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Wetterlage:")));
        const int asked = prompter.log().size();
        prompter.answer(QMessageBox::Abort);
        if (escape)
            QTest::keyClick(&editor, Qt::Key_Escape);
        else
            editor.close();
        // Abort keeps the dialog open after exactly one prompt.
        QVERIFY(editor.isVisible());
        QCOMPARE(prompter.log().size(), asked + 1);
        prompter.answer(QMessageBox::Ok);
        if (escape)
            QTest::keyClick(&editor, Qt::Key_Escape);
        else
            editor.close();
        QVERIFY(!editor.isVisible());
        // Closing with OK still counts as a rejection. The model drops the edit, shows the stored
        // text and is no longer modified.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(CWkTexts::self()->text(0), QStringLiteral("Witterung:"));
        QVERIFY(!m->isModified());
    }
}

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrintTexts)
#include "tst_printtexts.moc"
