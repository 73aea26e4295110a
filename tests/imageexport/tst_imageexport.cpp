/*
 * Qt Test suite that checks the image export of reports: the selector, file-exists and format
 * dialogs, the photo query `ReportImageExport::photosOfReports`, and the `ImageExportRun` that
 * writes the files. `initTestCase` creates the test environment and the scripted prompter once.
 * `init` then builds a fresh saved document before every test, and `cleanup` deletes it
 * afterwards. Tests never press real message boxes: they read what the dialogs and runs sent to
 * the prompter's log and script its answers beforehand. The photo ids set up in `init` reappear in
 * expected file names such as `..._0046`.
 */
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "photos/export/imageexportrun.h"
#include "photos/export/kqrfileexistsdialog.h"
#include "photos/export/kqrimageexportselectordialog.h"
#include "photos/export/kqrimagefileformatdialog.h"
#include "photos/export/reportimageexport.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QtTest>

// A document "Neubau.wl2" with reports numbered 1 (locked), 2 (draft), 3a (locked) and 10 (draft);
// each report has one photo of kind 1 and one of kind 2.
class TestImageExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; the environment and prompter built here live for the whole run.
    void initTestCase();
    // Builds the document afresh for each test. With photo ids counted up from 40, report 1 gets
    // 41 (kind 1) and 42 (kind 2), report 2 gets 43/44, 3a gets 45/46 and 10 gets 47/48.
    void init();
    // Reads the working-copy path before the document is destroyed, since it cannot be asked
    // afterwards. Both files are removed so the next `init` saves over nothing.
    void cleanup();

    void selectorStartState();
    void selectorOkChecksInOrder();
    void selectorModes_data();
    void selectorModes();
    void selectorRangeWithoutReports();
    void selectorFolderByButtonAndNextRun();
    void fileExistsDialog();
    void formatDialog();

    void onlyChosenReportsAndKinds();
    void formats_data();
    void formats();
    void replaceOrKeep_data();
    void replaceOrKeep();
    void failuresReportEveryPhotoAndGoOn();
    void cancelAfterThird();
    void closingMessages_data();
    void closingMessages();

private:
    // Wrapper around `photosOfReports` that fails the test when the query reports failure. It
    // still returns whatever list came back.
    QList<ImageExportItem> items(const QList<int> &reports, QBitArray kinds);
    // File names only, sorted by name, so results compare the same on every platform.
    QStringList files(const QString &folder) const;
    // Empties and recreates a folder under the test environment so earlier tests leave no files
    // behind.
    QString freshFolder(const QString &name);
    // Maps report numbers to the row ids stored by `init`; an unknown number maps to 0.
    QList<int> idsOf(const QStringList &numbers);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    // Report number to database id, refilled in every `init`.
    QMap<QString, int> reportIds;
};

void TestImageExport::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestImageExport::init()
{
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    // A return value of 0 is taken as a successful save; the name "Neubau" becomes the prefix of
    // every exported file name.
    QCOMPARE(doc->saveDocument(env->file(QStringLiteral("Neubau.wl2"))), 0);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // One stored image shared by every photo row below.
    const int imageId = doc->createImage(QPixmap::fromImage(image));
    QVERIFY(imageId > 0);
    // A new document brings a first report of its own; these tests want exactly theirs.
    QVERIFY(QSqlQuery(*KQRDocument::database()).exec("DELETE FROM entry"));
    ReportFixture fixture(*KQRDocument::database());
    reportIds.clear();
    const QList<QPair<QString, int>> reports{{"1", 1}, {"2", 0}, {"3a", 1}, {"10", 0}};
    int photoId = 40;
    for (const auto &r : reports) {
        const int id = fixture.report({{"number", r.first}, {"locked", r.second}});
        reportIds.insert(r.first, id);
        for (int kind : {1, 2})
            fixture.insert("entry_photo", {{"id", ++photoId},
                                           {"entry_id", id},
                                           {"pos", kind},
                                           {"type", kind},
                                           {"photo_image_id", imageId},
                                           {"caption", ""},
                                           {"comment", ""},
                                           {"date", QDate(2024, 5, 2)}});
    }
    QVERIFY2(fixture.ok(), qPrintable(fixture.error()));
    // Reselects the entry model so dialogs that read it see the four reports just inserted by SQL.
    doc->modelEntryAll()->select();
    // Clears the remembered export folder so one test's chosen folder cannot become another test's
    // chooser start path.
    QSettings().remove(QStringLiteral("fileDialogPaths"));
    // Empties the prompt log so each test counts only its own prompts.
    prompter->clear();
}

void TestImageExport::cleanup()
{
    const QString path = doc->getFilepathWorkingCopy();
    doc->detachConnection();
    doc.reset();
    QFile::remove(path);
    QFile::remove(env->file(QStringLiteral("Neubau.wl2")));
}

QList<ImageExportItem> TestImageExport::items(const QList<int> &reports, QBitArray kinds)
{
    bool ok = false;
    const QList<ImageExportItem> result = ReportImageExport::photosOfReports(reports, kinds, &ok);
    // `QVERIFY` returns from the function it sits in, which must return void. Wrapping it in an
    // immediately called lambda lets this non-void helper use it.
    [&] { QVERIFY(ok); }();
    return result;
}

QStringList TestImageExport::files(const QString &folder) const
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QString TestImageExport::freshFolder(const QString &name)
{
    const QString folder = env->file(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QList<int> TestImageExport::idsOf(const QStringList &numbers)
{
    QList<int> ids;
    for (const QString &n : numbers)
        ids << reportIds.value(n);
    return ids;
}

using Answers = QList<QPair<bool, bool>>;

// Builds the five-bit category mask: kind k sets bit k-1, so `{2}` sets bit 1 only.
static QBitArray kindBits(std::initializer_list<int> kinds)
{
    QBitArray bits(5);
    for (int k : kinds)
        bits.setBit(k - 1);
    return bits;
}

// The selection accessors stay empty or zero until OK is accepted, even though the widgets already
// show every box and PNG checked.
void TestImageExport::selectorStartState()
{
    KQRImageExportSelectorDialog dialog;
    QCOMPARE(dialog.selectedEntryMode(), 1);
    for (const char *name : {"leFromEntry", "leToEntry"}) {
        auto *edit = dialog.findChild<QLineEdit *>(name);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!edit->isEnabled());
    }
    const auto boxes = dialog.findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 5);
    for (QCheckBox *box : boxes)
        QVERIFY(box->isChecked());
    QVERIFY(dialog.findChild<QRadioButton *>("rbFormatPNG")->isChecked());
    QVERIFY(dialog.selectedEntries().isEmpty());
    QCOMPARE(dialog.selectedPhotoCategories(), QBitArray(5));
    QVERIFY(dialog.selectedExportFolder().isEmpty());
    QCOMPARE(dialog.selectedFileFormat(), 0);
}

// Walks the OK checks one at a time: report choice first, then categories, then folder.
void TestImageExport::selectorOkChecksInOrder()
{
    KQRImageExportSelectorDialog dialog;
    auto *ok = dialog.findChild<QPushButton *>("pbOk");

    // Without a document nothing is selected.
    ok->click();
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().at(0).kind, Prompter::Warning);
    QCOMPARE(prompter->log().at(0).title, QString("Bilder-Export"));
    QCOMPARE(prompter->log().at(0).text, QString("Sie haben keinen Bericht ausgewählt."));
    // A warning leaves the result at 0.
    QCOMPARE(dialog.result(), 0);

    // The report check comes before the category check.
    dialog.setDocument(doc.get());
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        box->setChecked(false);
    dialog.findChild<QRadioButton *>("rbActualEntry")->setChecked(true);
    prompter->clear();
    ok->click();
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().at(0).text, QString("Sie haben keinen Bericht ausgewählt."));

    dialog.findChild<QRadioButton *>("rbAllEntries")->setChecked(true);
    prompter->clear();
    ok->click();
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().at(0).kind, Prompter::Warning);
    QCOMPARE(prompter->log().at(0).text, QString("Sie haben keine Foto-Kategorie ausgewählt."));
    QCOMPARE(dialog.result(), 0);

    // No folder: the chooser opens; cancelling it ends the dialog cancelled with everything cleared.
    dialog.findChild<QCheckBox *>("cbxDeficiencies")->setChecked(true);
    dialog.findChild<QRadioButton *>("rbFormatTIF")->setChecked(true);
    prompter->clear();
    prompter->answerText(QString());
    ok->click();
    QCOMPARE(prompter->count(Prompter::Directory), 1);
    QCOMPARE(prompter->log().at(0).title, QString("Export-Ordner wählen"));
    // The chooser opens at the environment's path when nothing is remembered yet.
    QCOMPARE(prompter->log().at(0).text, QDir::toNativeSeparators(env->path()));
    // A cancelled chooser rejects the dialog, clears all selections and stores no folder.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.selectedEntries().isEmpty());
    QVERIFY(dialog.selectedPhotoCategories().isEmpty());
    QCOMPARE(dialog.selectedFileFormat(), 0);
    QVERIFY(!QSettings().contains("fileDialogPaths/imageExportPath"));

    // Choosing a folder at OK stores it and accepts.
    const QString folder = freshFolder("ok");
    prompter->clear();
    prompter->answerText(folder);
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedEntries().size(), 4);
    QCOMPARE(dialog.selectedPhotoCategories(), kindBits({2}));
    QCOMPARE(dialog.selectedExportFolder(), folder);
    // TIF is format 3, the same numbering as `formats_data`: 1 PNG, 2 JPEG, 3 TIFF, 4 BMP.
    QCOMPARE(dialog.selectedFileFormat(), 3);
    QCOMPARE(QSettings().value("fileDialogPaths/imageExportPath").toString(), folder);
}

void TestImageExport::selectorModes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QStringList>("expected");
    // Locked reports are 1 and 3a, drafts 2 and 10, all as set in `init`.
    QTest::newRow("locked") << "rbAllLockedEntries"
                            << ""
                            << "" << -1 << QStringList{"1", "3a"};
    QTest::newRow("drafts") << "rbAllDraftEntries"
                            << ""
                            << "" << -1 << QStringList{"2", "10"};
    // Model row 2 is expected to be report 3a; a row of -1 stands for no current row and selects
    // nothing.
    QTest::newRow("current") << "rbActualEntry"
                             << ""
                             << "" << 2 << QStringList{"3a"};
    QTest::newRow("no current") << "rbActualEntry"
                                << ""
                                << "" << -1 << QStringList{};
    // The test expects 3a to fall inside 2 to 3, so its leading number counts. Likewise "x" as the
    // lower bound still lets report 1 through.
    QTest::newRow("range 2 to 3") << "rbEntriesByRange"
                                  << "2"
                                  << "3" << -1 << QStringList{"2", "3a"};
    QTest::newRow("range not a number") << "rbEntriesByRange"
                                        << "x"
                                        << "1" << -1 << QStringList{"1"};
}

void TestImageExport::selectorModes()
{
    QFETCH(QString, button);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, currentRow);
    QFETCH(QStringList, expected);
    KQRImageExportSelectorDialog dialog;
    dialog.setDocument(doc.get());
    dialog.setCurrentRowProvider([currentRow] { return currentRow; });
    dialog.findChild<QRadioButton *>(button)->setChecked(true);
    auto *fromEdit = dialog.findChild<QLineEdit *>("leFromEntry");
    auto *toEdit = dialog.findChild<QLineEdit *>("leToEntry");
    if (button == "rbEntriesByRange") {
        // Switching the range on shows the smallest and largest number.
        QCOMPARE(fromEdit->text(), QString("1"));
        QCOMPARE(toEdit->text(), QString("10"));
        QVERIFY(fromEdit->isEnabled());
        fromEdit->setText(from);
        toEdit->setText(to);
    }
    dialog.getSelectedEntries();
    QList<int> got = dialog.selectedEntries();
    QList<int> want = idsOf(expected);
    // The order of `selectedEntries` is not what is tested, so both lists are sorted first.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);

    // Leaving the range mode empties and disables both edits again.
    dialog.findChild<QRadioButton *>("rbAllEntries")->setChecked(true);
    QVERIFY(fromEdit->text().isEmpty());
    QVERIFY(!toEdit->isEnabled());
}

void TestImageExport::selectorRangeWithoutReports()
{
    QSqlQuery(*KQRDocument::database()).exec("DELETE FROM entry");
    doc->modelEntryAll()->select();
    KQRImageExportSelectorDialog dialog;
    dialog.setDocument(doc.get());
    dialog.findChild<QRadioButton *>("rbEntriesByRange")->setChecked(true);
    // With no reports, the range shows 99999 to 1, which matches nothing, so OK must warn.
    QCOMPARE(dialog.findChild<QLineEdit *>("leFromEntry")->text(), QString("99999"));
    QCOMPARE(dialog.findChild<QLineEdit *>("leToEntry")->text(), QString("1"));
    dialog.findChild<QPushButton *>("pbOk")->click();
    QVERIFY(prompter->hasText("Sie haben keinen Bericht ausgewählt."));
    QCOMPARE(dialog.result(), 0);
}

// A folder picked with the button is used by OK without asking again. A new dialog starts with no
// folder but opens the chooser at the remembered one.
void TestImageExport::selectorFolderByButtonAndNextRun()
{
    const QString folder = freshFolder("first");
    {
        KQRImageExportSelectorDialog dialog;
        dialog.setDocument(doc.get());
        prompter->answerText(folder);
        dialog.findChild<QPushButton *>("pbExportFolder")->click();
        dialog.findChild<QPushButton *>("pbOk")->click();
        // Only the button's chooser was shown; OK did not open a second one.
        QCOMPARE(prompter->count(Prompter::Directory), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedExportFolder(), folder);
    }
    KQRImageExportSelectorDialog second;
    second.setDocument(doc.get());
    QVERIFY(second.selectedExportFolder().isEmpty());
    prompter->clear();
    second.findChild<QPushButton *>("pbExportFolder")->click();
    QCOMPARE(prompter->log().at(0).text, QDir::toNativeSeparators(folder));
}

void TestImageExport::fileExistsDialog()
{
    struct Case {
        const char *button;
        bool tick;
        int result;
    };
    // Replace gives result 1 and Keep gives 0; `forAllStatus` follows the tick in each case.
    for (const Case &c : {Case{"pushButtonReplaceFile", true, 1}, Case{"pushButtonReplaceFile", false, 1},
                          Case{"pushButtonKeepFile", true, 0}}) {
        KQRFileExistsDialog dialog(nullptr, "Bilder Export", "Text");
        QCOMPARE(dialog.windowTitle(), QString("Bilder Export"));
        dialog.findChild<QCheckBox *>("checkBoxForAll")->setChecked(c.tick);
        dialog.findChild<QPushButton *>(c.button)->click();
        QCOMPARE(dialog.result(), c.result);
        QCOMPARE(dialog.forAllStatus(), c.tick);
    }
    // Escape keeps this one file and answers nothing for the rest.
    KQRFileExistsDialog dialog(nullptr, QString(), QString());
    QCOMPARE(dialog.windowTitle(), QString("Datei existiert"));
    dialog.findChild<QCheckBox *>("checkBoxForAll")->setChecked(true);
    // The zero-delay timer fires only once `exec` runs its event loop, so Escape reaches the open
    // dialog instead of blocking the test.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(!dialog.forAllStatus());
}

void TestImageExport::formatDialog()
{
    KQRImageFileFormatDialog tiff;
    tiff.findChild<QRadioButton *>("radioButton_FormatTIF")->setChecked(true);
    tiff.findChild<QPushButton *>("pushButtonOK")->click();
    // TIF maps to 3, as in `formats_data`.
    QCOMPARE(tiff.getSelectedFileFormat(), 3);

    // Escape leaves the dialog unanswered; the export still goes on as PNG.
    KQRImageFileFormatDialog escaped;
    escaped.findChild<QRadioButton *>("radioButtonFormatBMP")->setChecked(true);
    QTimer::singleShot(0, &escaped, [&escaped] { QTest::keyClick(&escaped, Qt::Key_Escape); });
    QCOMPARE(escaped.exec(), 0);
    // Despite BMP being checked, the escaped dialog reports 1 (PNG).
    QCOMPARE(escaped.getSelectedFileFormat(), 1);
}

void TestImageExport::onlyChosenReportsAndKinds()
{
    const QList<ImageExportItem> got = items(idsOf({"2", "10"}), kindBits({1}));
    QCOMPARE(got.size(), 2);
    QStringList numbers;
    for (const ImageExportItem &item : got) {
        QCOMPARE(item.kind, 1);
        numbers << item.reportNumber;
    }
    numbers.sort();
    // Sorted as strings, "10" comes before "2".
    QCOMPARE(numbers, QStringList({"10", "2"}));
    // An empty category mask yields no photos.
    QVERIFY(items(idsOf({"1"}), QBitArray(5)).isEmpty());
    // Kind 3 has no photos, so four reports times kinds 1 and 2 give 8.
    QCOMPARE(items(idsOf({"1", "2", "3a", "10"}), kindBits({1, 2, 3})).size(), 8);
}

void TestImageExport::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("PNG") << 1 << ".png" << QByteArray("\x89PNG");
    QTest::newRow("JPEG") << 2 << ".jpg" << QByteArray("\xff\xd8\xff");
    // The explicit length keeps the embedded zero byte, which would otherwise end the literal.
    QTest::newRow("TIFF") << 3 << ".tif" << QByteArray("II*\0", 4);
    QTest::newRow("BMP") << 4 << ".bmp" << QByteArray("BM");
    // A format number beyond 4 still writes PNG with ".png".
    QTest::newRow("outside the table") << 7 << ".png" << QByteArray("\x89PNG");
}

void TestImageExport::formats()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(QByteArray, magic);
    const QString folder = freshFolder("formats");
    ImageExportRun run(doc.get(), nullptr);
    // The return value is the number of files written.
    QCOMPARE(run.run(items(idsOf({"3a"}), kindBits({2})), folder, format), 1);
    // Name parts: document name, "Bericht", report number, "Mängel" for kind 2, and photo id 46
    // padded to four digits.
    const QString name = "Neubau_Bericht_3a_Mängel_0046" + extension;
    QCOMPARE(files(folder), QStringList{name});
    QFile file(folder + "/" + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(magic.size());
    if (format == 3)
        QVERIFY(head == magic || head == QByteArray("MM\0*", 4));
    else
        QCOMPARE(head, magic);
    // A run shows no prompts on success; the closing message is shown separately by
    // `showClosingMessage`.
    QVERIFY(prompter->log().isEmpty());
}

void TestImageExport::replaceOrKeep_data()
{
    // Four photos whose files all exist; answers as (replace, for all) in the order asked.
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("written");
    // Trace of "keep once, asked again": keep, replace, keep, then replace for all. That is four
    // questions and two files written. In the last row, "keep for all" on the second question
    // skips the remaining two without asking.
    QTest::newRow("keep for all") << Answers{{false, true}} << 1 << 0;
    QTest::newRow("replace for all") << Answers{{true, true}} << 1 << 4;
    QTest::newRow("keep once, asked again")
        << Answers{{false, false}, {true, false}, {false, false}, {true, true}} << 4 << 2;
    QTest::newRow("replace once, then keep for all") << Answers{{true, false}, {false, true}} << 2 << 1;
}

void TestImageExport::replaceOrKeep()
{
    QFETCH(Answers, answers);
    QFETCH(int, asked);
    QFETCH(int, written);
    const QString folder = freshFolder("replace");
    const QList<ImageExportItem> photos = items(idsOf({"1", "2"}), kindBits({1, 2}));
    QCOMPARE(photos.size(), 4);
    {
        ImageExportRun first(doc.get(), nullptr);
        // A first run with no asker set fills the folder with the four JPEG files.
        QCOMPARE(first.run(photos, folder, 2), 4);
    }
    for (const QString &f : files(folder)) {
        QFile file(folder + "/" + f);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwriting with "old" lets the second run's replacements be told apart from kept files.
        file.write("old");
    }
    ImageExportRun run(doc.get(), nullptr);
    int questions = 0;
    run.setAsker([&](const QString &name, bool *forAll) {
        [&] { QVERIFY(name.startsWith("Neubau_Bericht_")); }();
        // `value` past the end yields a default pair, i.e. keep and not for all.
        const auto answer = answers.value(questions++);
        *forAll = answer.second;
        return answer.first;
    });
    QCOMPARE(run.run(photos, folder, 2), written);
    QCOMPARE(questions, asked);
    int replaced = 0;
    for (const QString &f : files(folder)) {
        QFile file(folder + "/" + f);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Counts files whose content changed, which must equal what `run` reported as written.
        replaced += file.readAll() != "old";
    }
    QCOMPARE(replaced, written);
}

void TestImageExport::failuresReportEveryPhotoAndGoOn()
{
    // The photo of report 2, kind 2, points to an image row that does not exist.
    QVERIFY(QSqlQuery(*KQRDocument::database())
                .exec(QString("UPDATE entry_photo SET photo_image_id = 999 WHERE id = 44")));
    const QList<ImageExportItem> photos = items(idsOf({"1", "2"}), kindBits({1, 2}));
    const QString folder = freshFolder("missing");
    ImageExportRun run(doc.get(), nullptr);
    // The broken photo is reported once as critical, and the other three are still written.
    QCOMPARE(run.run(photos, folder, 1), 3);
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QCOMPARE(prompter->log().at(0).title, QString("Bilder Export"));
    QCOMPARE(prompter->log().at(0).text,
             QString("Fehler beim Export der Datei\n%1/Neubau_Bericht_2_Mängel_0044.png").arg(folder));
    QCOMPARE(files(folder).size(), 3);

    prompter->clear();
    const QString absent = env->file("absent");
    ImageExportRun again(doc.get(), nullptr);
    // Into a folder that does not exist, every one of the four photos fails with its own critical
    // message, and the folder is not created.
    QCOMPARE(again.run(photos, absent, 1), 0);
    QCOMPARE(prompter->count(Prompter::Critical), 4);
    QVERIFY(!QFileInfo::exists(absent));
}

void TestImageExport::cancelAfterThird()
{
    QList<ImageExportItem> photos;
    for (int i = 1; i <= 10; ++i)
        photos << ImageExportItem{100 + i, "5", 1, 1};
    // The stored image of the fixture has id 1 only when nothing else was stored before it.
    const int imageId = items(idsOf({"1"}), kindBits({1})).value(0).imageId;
    for (ImageExportItem &item : photos)
        item.imageId = imageId;
    const QString folder = freshFolder("cancel");
    ImageExportRun run(doc.get(), nullptr);
    // `stepped` fires as photos are handled; cancelling on step 3 is expected to stop the run with
    // exactly three files written.
    connect(&run, &ImageExportRun::stepped, &run, [&run](int step) {
        if (step == 3)
            run.progressDialog()->cancel();
    });
    QCOMPARE(run.run(photos, folder, 1), 3);
    QVERIFY(run.wasCancelled());
    QCOMPARE(files(folder).size(), 3);
}

void TestImageExport::closingMessages_data()
{
    QTest::addColumn<bool>("rowsSeen");
    QTest::addColumn<int>("exported");
    QTest::addColumn<QString>("text");
    // No rows, rows but zero written, and a count all lead to different information texts.
    QTest::newRow("no rows") << false << 0 << "Die Auswahl enthielt keine Bilder.";
    QTest::newRow("nothing written") << true << 0 << "Es wurden keine Bilder exportiert.";
    QTest::newRow("written") << true << 3 << "3 Bilder wurden exportiert.";
}

void TestImageExport::closingMessages()
{
    QFETCH(bool, rowsSeen);
    QFETCH(int, exported);
    QFETCH(QString, text);
    // Static and independent of any run, so it can be called with just the two values.
    ImageExportRun::showClosingMessage(nullptr, rowsSeen, exported);
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().at(0).kind, Prompter::Information);
    QCOMPARE(prompter->log().at(0).title, QString("Bilder Export"));
    QCOMPARE(prompter->log().at(0).text, text);
}

QTEST_MAIN(TestImageExport)
#include "tst_imageexport.moc"
