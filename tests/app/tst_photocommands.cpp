// The main window's photo commands on a real document file: "Bilder exportieren" from the
// action to the closing message, and the report editor's sketch buttons.
#include "app/kqrmainwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "editor/report/kqrentrywidget.h"
#include "modaldriver.h"
#include "photos/editor/kqrimageeditorwidget.h"
#include "photos/export/kqrimageexportselectordialog.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// "Rohbau.wl2": report 1 (locked) with a photo of kinds 1 and 2, report 2 (draft) with one of
// kind 3, report 3 (draft) without photos.
class TestPhotoCommands : public QObject
{
    Q_OBJECT

private slots:
    // Creates the environment once for the whole class; init makes a new document file inside it
    // for each test.
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init();
    void cleanup();

    void sketchButtonsReachTheSketchEditor();
    void imagesExport_data();
    void imagesExport();

private:
    int rowOf(int entryId) const;
    static QVariant raw(const QString &sql);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRMainWindow> w;
};

// Saving a new document (its path given through the prompter) creates an empty file in the
// application's schema. The file is then closed, filled directly over SQL and reopened, so every
// test starts from the same three reports.
void TestPhotoCommands::init()
{
    QSettings().clear();
    prompter = std::make_unique<ScriptedPrompter>();
    // The window fills this seam; a leftover from another test must not pass for it.
    KQREntryWidget::sketchEditor = nullptr;
    w = std::make_unique<KQRMainWindow>();

    const QString path = env->file("Rohbau.wl2");
    // Removes the previous test's file before it is saved over.
    QFile::remove(path);
    prompter->answerText(path);
    QCOMPARE(w->saveDocument(true, true), 0);
    w->closeDocument(false);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Clears the rows the new document came with, so only the fixture's reports and photos
        // remain.
        QVERIFY(QSqlQuery(db).exec("DELETE FROM entry"));
        QVERIFY(QSqlQuery(db).exec("DELETE FROM entry_photo"));
        // A single 40×30 PNG serves as the image for all three photos.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        ReportFixture f(db);
        f.report({{"id", 1}, {"number", "1"}, {"locked", 1}});
        f.report({{"id", 2}, {"number", "2"}, {"locked", 0}});
        f.report({{"id", 3}, {"number", "3"}, {"locked", 0}});
        f.photo(1, 1, 1, png, 40, 30);
        f.photo(1, 2, 1, png, 40, 30);
        f.photo(2, 3, 1, png, 40, 30);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        db.close();
    }
    // Called after the block has released the connection's last handle.
    QSqlDatabase::removeDatabase("fill");
    QCOMPARE(w->openDocument(path, false, false), 0);
    // Clears the save prompt from the log so the count checks in the tests see only their own
    // prompts.
    prompter->clear();
}

void TestPhotoCommands::cleanup()
{
    w.reset();
    prompter.reset();
    // Leaves the modified flag cleared for whichever test runs next.
    doc_modified = false;
}

// fetch_all loads every row first, so a report beyond the first fetched batch is still found. The
// search is linear and returns -1 when the id is missing.
int TestPhotoCommands::rowOf(int entryId) const
{
    KQRSqlTableModel *all = w->getDocument()->modelEntryAll();
    all->fetch_all();
    for (int row = 0; row < all->rowCount(); ++row) {
        if (all->data(row, "id", Qt::EditRole).toInt() == entryId)
            return row;
    }
    return -1;
}

// Returns the first column of the first row from the document's database, bypassing the models. It
// returns an invalid QVariant if the query fails or finds no row.
QVariant TestPhotoCommands::raw(const QString &sql)
{
    QSqlQuery q(*KQRDocument::database());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

void TestPhotoCommands::sketchButtonsReachTheSketchEditor()
{
    // init cleared this, so only the new window can have set it.
    QVERIFY(KQREntryWidget::sketchEditor);
    KQREntryWidget *editor = w->ui.widgetEntry;
    const QList<QPushButton *> buttons{editor->form.pushButtonSketch1, editor->form.pushButtonSketch2,
                                       editor->form.pushButtonSketch3};
    // Report 1 is the locked report, report 2 a draft.
    editor->actionGoto(rowOf(1));
    for (QPushButton *button : buttons)
        QVERIFY(!button->isEnabled()); // a finished report takes no new sketch
    editor->actionGoto(rowOf(2));
    QCOMPARE(editor->currentEntryId(), 2);
    for (QPushButton *button : buttons)
        QVERIFY(button->isEnabled());

    bool seen = false;
    onModalDialog<KQRImageEditorWidget>(w.get(), [&seen](KQRImageEditorWidget *sketch) {
        seen = true;
        QCOMPARE(sketch->windowTitle(), QString("Skizze erstellen"));
        sketch->findChild<QPushButton *>("pushButtonCancel")->click();
    });
    editor->form.pushButtonSketch2->click();
    QVERIFY(seen);
    // Still the fixture's three photos, so cancelling the sketch stored nothing.
    QCOMPARE(raw("SELECT COUNT(*) FROM entry_photo").toInt(), 3);
}

void TestPhotoCommands::imagesExport_data()
{
    QTest::addColumn<QString>("reports");   // the selector's report button
    QTest::addColumn<QStringList>("kinds"); // category boxes left ticked
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("closing");
    const QStringList all{"cbxPerformanceLevel", "cbxDeficiencies", "cbxObstructions",
                          "cbxConstructionMeasures", "cbxConstructionMaterial"};
    // One file per photo across both reports. The names combine the file name, the report number
    // and the photo kind.
    QTest::newRow("all reports") << "rbAllEntries" << all
                                 << QStringList{"Rohbau_Bericht_1_Leistungsstand_0001.png",
                                                "Rohbau_Bericht_1_Mängel_0002.png",
                                                "Rohbau_Bericht_2_Behinderungen_0003.png"}
                                 << "3 Bilder wurden exportiert.";
    // The shown report (2) is the one the window reports as current.
    QTest::newRow("current report") << "rbActualEntry" << all
                                    << QStringList{"Rohbau_Bericht_2_Behinderungen_0003.png"}
                                    << "1 Bilder wurden exportiert.";
    // Only construction material is ticked and no fixture photo has that kind, so no file is
    // written and the closing message is a different one.
    QTest::newRow("no photos of the chosen kind") << "rbAllEntries" << QStringList{"cbxConstructionMaterial"}
                                                  << QStringList{} << "Die Auswahl enthielt keine Bilder.";
}

void TestPhotoCommands::imagesExport()
{
    QFETCH(QString, reports);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, files);
    QFETCH(QString, closing);
    const QString folder = env->file("export");
    // Empties the folder so the listing below shows only this run's files.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));

    // An edit of the shown report not yet written: the command writes it before anything else.
    KQREntryWidget *editor = w->ui.widgetEntry;
    // Leaves an unwritten edit on draft report 2, which is also the "current report" the data row
    // refers to.
    editor->actionGoto(rowOf(2));
    editor->form.entrydataEnvWeather1->setText("Nebel");
    editor->dataMapper()->submit();
    QVERIFY(editor->hasPendingEdits());

    QString storedWhileAsked;
    onModalDialog<KQRImageExportSelectorDialog>(w.get(), [&](KQRImageExportSelectorDialog *dialog) {
        // Read while the dialog is showing, so "Nebel" here proves the edit was written before the
        // dialog opened.
        storedWhileAsked = raw("SELECT env_weather1 FROM entry WHERE id = 2").toString();
        dialog->findChild<QRadioButton *>(reports)->setChecked(true);
        // Leaves a box ticked only when its name is in the row's kinds.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            box->setChecked(kinds.contains(box->objectName()));
        dialog->findChild<QPushButton *>("pbOk")->click(); // the folder is asked for at OK
        if (dialog->isVisible())                           // a refused OK would leave the test waiting
            dialog->reject();
    });
    // The answer to the folder prompt that OK raises.
    prompter->answerText(folder);
    w->ui.actionImagesExport->trigger();

    QCOMPARE(storedWhileAsked, QString("Nebel"));
    QVERIFY(!editor->hasPendingEdits());
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
    // Exactly two prompts in total: the folder question and the closing message.
    QCOMPARE(prompter->count(Prompter::Directory), 1);
    QCOMPARE(prompter->log().size(), 2);
    QCOMPARE(prompter->log().last().kind, Prompter::Information);
    QCOMPARE(prompter->log().last().title, QString("Bilder Export"));
    QCOMPARE(prompter->log().last().text, closing);
}

QTEST_MAIN(TestPhotoCommands)
#include "tst_photocommands.moc"
