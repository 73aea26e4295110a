/*
 * Drives the photo window's export button end to end against a real saved document, and checks the
 * proposed names, the files written and the prompts shown. Message boxes and file and folder
 * dialogs go through a ScriptedPrompter, whose log records each prompt and whose queued answers
 * reply to them. The format and file-exists dialogs open as real modal widgets, so a zero-interval
 * timer answers whatever modal widget is active. Before every test, init builds a fresh document
 * with one report and three photos. bound then creates the window, and select followed by
 * clickExport runs a whole export before returning.
 */
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/tableview/kqrtableview.h"
#include "photos/export/imageexportnames.h"
#include "photos/export/kqrimageexportselectordialog.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// These are the save dialog's filters; the chosen one decides which suffix is appended to a typed
// name.
const QString PngFilter = QStringLiteral("Portable Network Graphics (*.png)");
const QString JpegFilter = QStringLiteral("Joint Photographic Experts Group (*.jpg)");
const QString TiffFilter = QStringLiteral("Tagged Image File (*.tif)");
const QString BmpFilter = QStringLiteral("Windows Bitmap (*.bmp)");
// Joined with ";;" in the form Qt file dialogs take, this is the full filter list the save dialog
// must be offered.
const QString AllFilters = PngFilter + ";;" + JpegFilter + ";;" + TiffFilter + ";;" + BmpFilter;
// This is the default name prefix for report "007 (Entwurf)" in Neubau.wl2 with kind 2; each test
// appends the id padded to four digits and then the suffix.
const QString Base = QStringLiteral("Neubau_Bericht_007_Mängel_");

// (replace, for all) for each replace-or-keep question, in the order asked.
using Answers = QList<QPair<bool, bool>>;
} // namespace

// The deficiency photo window of report "007 (Entwurf)" in "Neubau.wl2", with the photos 41, 42
// and 43 (red, green, blue) in rows 0 to 2.
class TestPhotoWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultName_data();
    void defaultName();
    void pathCheck_data();
    void pathCheck();
    void singlePhoto();
    void singlePhotoDeclinedOrFailing();
    void severalPhotos_data();
    void severalPhotos();
    void keepAndReplace_data();
    void keepAndReplace();
    void cancelStopsTheWalk();

private:
    // Each call replaces any earlier window, so the returned pointer is valid only until the next
    // call or until cleanup.
    KQRImageManagerWidget *bound();
    // Each pair is (row, column); any earlier selection is cleared first, and two cells of one row
    // still count as one photo.
    void select(const QList<QPair<int, int>> &cells);
    void selectAll() { select({{0, 0}, {1, 0}, {2, 0}}); }
    void clickExport();
    // Handles each modal dialog as it comes up, while the export runs.
    void whileModal(std::function<void(QWidget *)> handle);
    // Returns an empty folder under the test environment, removing whatever an earlier test or row
    // left in it.
    QString folder(const QString &name);
    QStringList files(const QString &dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    // While no export folder is stored, the export dialogs propose this folder.
    QString documentFolder() const { return QFileInfo(doc->getFilepath()).absolutePath(); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<KQRImageManagerWidget> window;
    // Owned here so that cleanup can stop it before the window and the test locals its handler
    // captures go away.
    std::unique_ptr<QTimer> modalTimer;
    // This is the report made in init; bound needs it to load that report's photos.
    int reportId = 0;
};

void TestPhotoWindowExport::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // The prompter is made once and reused; init empties it before each test.
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestPhotoWindowExport::init()
{
    // Clearing the settings stops a folder stored by an earlier test from changing the proposed
    // start folder.
    QSettings().clear();
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    // Saving gives the document a file path, from which the default names and the proposed folder
    // are derived.
    QCOMPARE(doc->saveDocument(env->file(QStringLiteral("Neubau.wl2"))), 0);
    // Removing all entries leaves the fixture's report as the only one, which matters because
    // defaultName updates the number of every entry.
    QVERIFY(QSqlQuery(*KQRDocument::database()).exec("DELETE FROM entry"));
    ReportFixture fixture(*KQRDocument::database());
    reportId = fixture.report({{"number", "007 (Entwurf)"}});
    // Each photo is one plain colour, so showsColour can tell which row a file came from. Ids 41
    // to 43 go to rows 0 to 2 by pos, and type 2 is the same value bound passes to the window.
    const QList<Qt::GlobalColor> colours{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colours.at(i));
        const int imageId = doc->createImage(QPixmap::fromImage(image));
        QVERIFY(imageId > 0);
        fixture.insert("entry_photo", {{"id", 41 + i},
                                       {"entry_id", reportId},
                                       {"pos", i + 1},
                                       {"type", 2},
                                       {"photo_image_id", imageId},
                                       {"caption", ""},
                                       {"comment", ""},
                                       {"date", QDate(2024, 5, 2)}});
    }
    QVERIFY2(fixture.ok(), qPrintable(fixture.error()));
    // The model is reselected because the rows were written with direct SQL.
    doc->modelEntryAll()->select();
    // Emptying the prompter means the log counts in a test cover only that test's own prompts.
    prompter->clear();
}

void TestPhotoWindowExport::cleanup()
{
    // The timer is reset first, because its handler holds references to test locals and must not
    // fire again.
    modalTimer.reset();
    window.reset();
    // The working copy path is read while the document still exists; the working copy and the
    // saved file are both removed, so the next init starts anew.
    const QString path = doc->getFilepathWorkingCopy();
    doc->detachConnection();
    doc.reset();
    QFile::remove(path);
    QFile::remove(env->file(QStringLiteral("Neubau.wl2")));
}

KQRImageManagerWidget *TestPhotoWindowExport::bound()
{
    window = std::make_unique<KQRImageManagerWidget>(2);
    window->slotDocumentOpened(doc.get());
    window->setModel(2, reportId);
    // Loads every row of the photo model, so that rows 0 to 2 exist when select builds its
    // indexes.
    window->photoModel()->fetch_all();
    return window.get();
}

void TestPhotoWindowExport::select(const QList<QPair<int, int>> &cells)
{
    QItemSelectionModel *selection = window->table()->selectionModel();
    selection->clearSelection();
    for (const auto &cell : cells)
        selection->select(window->table()->model()->index(cell.first, cell.second),
                          QItemSelectionModel::Select);
}

void TestPhotoWindowExport::clickExport()
{
    // The button must be enabled; click() runs the whole export, modal dialogs included, before it
    // returns.
    auto *button = window->findChild<QToolButton *>("toolButtonExportImages");
    QVERIFY(button->isEnabled());
    button->click();
}

void TestPhotoWindowExport::whileModal(std::function<void(QWidget *)> handle)
{
    // A zero-interval timer keeps firing inside the nested event loops of modal dialogs, which
    // lets the test reach them while click() blocks. Because it fires again and again, each
    // handler has to close or answer a dialog in one go.
    modalTimer = std::make_unique<QTimer>();
    modalTimer->setInterval(0);
    // The lambda keeps its own copy of handle, but anything handle captures by reference must
    // outlive the timer.
    connect(modalTimer.get(), &QTimer::timeout, modalTimer.get(), [handle] {
        if (QWidget *modal = QApplication::activeModalWidget())
            handle(modal);
    });
    modalTimer->start();
}

QString TestPhotoWindowExport::folder(const QString &name)
{
    const QString path = env->file(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The document stores JPEG: the colour of the picture, within its rounding.
static bool showsColour(const QString &path, Qt::GlobalColor colour)
{
    const QImage image(path);
    if (image.isNull())
        return false;
    // Samples the middle of the 40x30 picture and allows a difference of up to 11 per channel. For
    // example, a stored (0, 255, 4) still counts as Qt::green.
    const QColor got = image.pixelColor(20, 15);
    const QColor want(colour);
    return qAbs(got.red() - want.red()) < 12 && qAbs(got.green() - want.green()) < 12 &&
           qAbs(got.blue() - want.blue()) < 12;
}

void TestPhotoWindowExport::defaultName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("photoId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("draft") << "007 (Entwurf)" << true << 42 << "Neubau_Bericht_007_Mängel_0042";
    QTest::newRow("never saved") << "007 (Entwurf)" << false << 42 << "Bericht_007_Mängel_0042";
    QTest::newRow("five digits") << "007 (Entwurf)" << true << 12345 << "Neubau_Bericht_007_Mängel_12345";
    // The stored number is not trimmed: a leading blank leaves the number part empty.
    QTest::newRow("leading blank") << " 007 (Entwurf)" << true << 42 << "Neubau_Bericht__Mängel_0042";
    // A slash, backslash or control character after the digits becomes one underscore and ends the
    // number.
    QTest::newRow("slash") << "12/3" << true << 42 << "Neubau_Bericht_12__Mängel_0042";
    QTest::newRow("backslash") << "12\\3" << true << 42 << "Neubau_Bericht_12__Mängel_0042";
    QTest::newRow("control character")
        << QString("4") + QChar(1) + "x" << true << 42 << "Neubau_Bericht_4__Mängel_0042";
}

void TestPhotoWindowExport::defaultName()
{
    QFETCH(QString, number);
    QFETCH(bool, saved);
    QFETCH(int, photoId);
    QFETCH(QString, expected);
    QSqlQuery query(*KQRDocument::database());
    QVERIFY(query.prepare("UPDATE entry SET number = :number"));
    query.bindValue(":number", number);
    QVERIFY(query.exec());
    // Renames photo 42 so that the row-1 photo carries the tested id; the window is created
    // afterwards, so it reads the new values.
    QVERIFY(query.exec(QString("UPDATE entry_photo SET id = %1 WHERE id = 42").arg(photoId)));
    doc->modelEntryAll()->select();
    KQRImageManagerWidget *w = bound();
    // The 1 picks row 1, whose photo is the renamed one; with an empty path the name has no
    // document part.
    const QString name = w->createDefaultFilename4ImageExport(saved ? doc->getFilepath() : QString(), 1);
    QCOMPARE(name, expected);
    // Appending the name to the folder must not leave the folder, whatever the number held.
    QCOMPARE(QFileInfo(env->path() + "/" + name + ".png").absolutePath(), env->path());
}

void TestPhotoWindowExport::pathCheck_data()
{
    // answer: -1 no question expected, 0 "Datei ersetzen", 1 "Abbrechen".
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    // The suffix is appended unless the name already ends in the filter's suffix in the same case,
    // so "foto.PNG" becomes "foto.PNG.png"; an unknown filter appends nothing.
    QTest::newRow("png, no suffix") << PngFilter << "foto" << -1 << "foto.png";
    QTest::newRow("png, png") << PngFilter << "foto.png" << -1 << "foto.png";
    QTest::newRow("png, upper case") << PngFilter << "foto.PNG" << -1 << "foto.PNG.png";
    QTest::newRow("jpeg, png") << JpegFilter << "foto.png" << -1 << "foto.png.jpg";
    QTest::newRow("tiff") << TiffFilter << "foto" << -1 << "foto.tif";
    QTest::newRow("bmp") << BmpFilter << "foto.bmp" << -1 << "foto.bmp";
    QTest::newRow("unknown filter") << "Alle Dateien (*)"
                                    << "foto" << -1 << "foto";
    // bild.png exists: typed with its suffix the file dialog asked already, without it we ask.
    QTest::newRow("existing, typed whole") << PngFilter << "bild.png" << -1 << "bild.png";
    QTest::newRow("existing, replaced") << PngFilter << "bild" << 0 << "bild.png";
    QTest::newRow("existing, cancelled") << PngFilter << "bild" << 1 << "";
}

void TestPhotoWindowExport::pathCheck()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    // Each row starts from a fresh folder that holds an empty bild.png.
    const QString dir = folder("check");
    QFile existing(dir + "/bild.png");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    KQRImageManagerWidget *w = bound();
    if (answer >= 0)
        prompter->answerChoice(answer);
    const QString got = w->checkFilepath4ImageExport(filter, dir + "/" + typed);
    QCOMPARE(got, expected.isEmpty() ? QString() : dir + "/" + expected);
    // Rows without a question must leave the log empty. Otherwise exactly one replace-or-cancel
    // warning naming the full path is expected; answer 0 returns the path and answer 1 returns an
    // empty string.
    if (answer < 0) {
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
        return;
    }
    QCOMPARE(prompter->log().size(), 1);
    const ScriptedPrompter::Entry &question = prompter->log().at(0);
    QCOMPARE(question.kind, Prompter::Warning);
    QCOMPARE(question.title, QString("Bilder Export"));
    QCOMPARE(question.text, QString("Die Datei\n%1/bild.png\nexistiert bereits.\n").arg(dir));
    QCOMPARE(question.buttons, QStringList({"Datei ersetzen", "Abbrechen"}));
}

void TestPhotoWindowExport::singlePhoto()
{
    bound();
    // Nothing selected.
    clickExport();
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().at(0).kind, Prompter::Warning);
    QCOMPARE(prompter->log().at(0).title, QString("Bilder Export"));
    QCOMPARE(prompter->log().at(0).text, QString("Sie haben kein Bild ausgewählt!"));

    // Two cells of one row are one photo: saved through the save dialog.
    const QString other = folder("other");
    select({{1, 0}, {1, 1}});
    prompter->clear();
    // The typed path has no suffix and the filter is PNG, so the file written is foto.png.
    prompter->answerText(other + "/foto");
    prompter->answerFilter(PngFilter);
    clickExport();
    QCOMPARE(prompter->log().size(), 1);
    const ScriptedPrompter::Entry &dialog = prompter->log().at(0);
    QCOMPARE(dialog.kind, Prompter::SaveFile);
    QCOMPARE(dialog.title, QString("Bild exportieren"));
    // With no folder stored yet, the proposal is the document's folder plus the default name for
    // photo 42.
    QCOMPARE(dialog.text, documentFolder() + "/" + Base + "0042");
    QCOMPARE(dialog.informativeText, AllFilters);
    QCOMPARE(files(other), QStringList{"foto.png"});
    QVERIFY(showsColour(other + "/foto.png", Qt::green));
    // A successful save stores the folder it wrote to.
    QCOMPARE(QSettings().value(ImageExportNames::ImageExportPathKey).toString(), other);

    // The next export from a photo window and the report export's folder choice start there.
    select({{2, 0}});
    prompter->clear();
    prompter->answerText(other + "/blau.jpg");
    prompter->answerFilter(JpegFilter);
    clickExport();
    // The proposal now starts in the stored folder and names photo 43 from row 2. Because
    // "blau.jpg" already ends in the JPEG suffix, nothing is appended.
    QCOMPARE(prompter->log().at(0).text, other + "/" + Base + "0043");
    QCOMPARE(files(other), QStringList({"blau.jpg", "foto.png"}));
    // The report export's selector dialog opens its folder dialog at the same stored folder.
    KQRImageExportSelectorDialog selector;
    selector.setDocument(doc.get());
    prompter->clear();
    selector.findChild<QPushButton *>("pbExportFolder")->click();
    QCOMPARE(prompter->log().at(0).kind, Prompter::Directory);
    QCOMPARE(prompter->log().at(0).text, other);
}

void TestPhotoWindowExport::singlePhotoDeclinedOrFailing()
{
    bound();
    const QString dir = folder("declined");
    QFile existing(dir + "/foto.png");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    select({{0, 0}});

    // Cancelling the save dialog, or declining to replace, writes nothing and keeps no folder.
    clickExport();
    QCOMPARE(prompter->count(Prompter::SaveFile), 1);
    prompter->clear();
    prompter->answerText(dir + "/foto");
    prompter->answerFilter(PngFilter);
    // Choice 1 is "Abbrechen" on the replace question, so the log holds the save dialog followed
    // by that question.
    prompter->answerChoice(1);
    clickExport();
    QCOMPARE(prompter->log().size(), 2);
    QCOMPARE(prompter->log().at(1).text, QString("Die Datei\n%1/foto.png\nexistiert bereits.\n").arg(dir));
    QFile kept(dir + "/foto.png");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    QVERIFY(!QSettings().contains(ImageExportNames::ImageExportPathKey));

    // "Datei ersetzen" overwrites it.
    prompter->clear();
    prompter->answerText(dir + "/foto");
    prompter->answerFilter(PngFilter);
    prompter->answerChoice(0);
    clickExport();
    // Row 0 holds the red photo, and the replaced file now decodes as that picture.
    QVERIFY(showsColour(dir + "/foto.png", Qt::red));

    // A folder that does not exist: the error names the path.
    const QString absent = env->file("absent/foto.png");
    prompter->clear();
    prompter->answerText(absent);
    prompter->answerFilter(PngFilter);
    clickExport();
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QCOMPARE(prompter->log().last().title, QString("Bilder Export"));
    QCOMPARE(prompter->log().last().text, "Fehler beim Export der Datei\n" + absent);
    QVERIFY(!QFileInfo::exists(absent));
}

void TestPhotoWindowExport::severalPhotos_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("magic");
    // These are the leading bytes each format must start with; TIFF also accepts the big-endian
    // form checked below.
    QTest::newRow("TIFF") << "radioButton_FormatTIF" << false << ".tif" << QByteArray("II*\0", 4);
    QTest::newRow("JPEG") << "radioButtonFormatJPG" << false << ".jpg" << QByteArray("\xff\xd8\xff");
    // Escape does not cancel: the photos go out as PNG whatever was ticked.
    QTest::newRow("Escape") << "radioButtonFormatBMP" << true << ".png" << QByteArray("\x89PNG");
}

void TestPhotoWindowExport::severalPhotos()
{
    QFETCH(QString, button);
    QFETCH(bool, escape);
    QFETCH(QString, extension);
    QFETCH(QByteArray, magic);
    bound();
    const QString dir = folder("several");
    selectAll();
    // With several photos selected, a folder dialog takes the place of the save dialog, and its
    // answer is the target folder.
    prompter->answerText(dir);
    QStringList modals;
    // The handler ticks the row's radio button, then clicks OK or presses Escape; modals records
    // every modal widget seen, and it must hold only the format dialog.
    whileModal([&](QWidget *modal) {
        modals << modal->objectName();
        modal->findChild<QRadioButton *>(button)->setChecked(true);
        if (escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->findChild<QPushButton *>("pushButtonOK")->click();
    });
    clickExport();
    QCOMPARE(modals, QStringList{"KQRImageFileFormatDialogClass"});
    // The folder dialog comes before the format dialog and proposes the document's folder, since
    // the settings are empty.
    QCOMPARE(prompter->log().at(0).kind, Prompter::Directory);
    QCOMPARE(prompter->log().at(0).title, QString("Export-Ordner wählen"));
    QCOMPARE(prompter->log().at(0).text, documentFolder());
    // Every file gets the default name for its photo; files() sorts by name, which here matches
    // row order.
    const QStringList expected{Base + "0041" + extension, Base + "0042" + extension,
                               Base + "0043" + extension};
    QCOMPARE(files(dir), expected);
    for (const QString &name : expected) {
        QFile file(dir + "/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(magic.size());
        // A TIFF file may begin with either byte order, "II" or "MM".
        QVERIFY2(head == magic || (extension == ".tif" && head == QByteArray("MM\0*", 4)), qPrintable(name));
    }
    if (extension != ".jpg")
        QVERIFY(showsColour(dir + "/" + expected.at(2), Qt::blue));
    // The export ends with an information message that counts the files written, and it stores the
    // chosen folder.
    QCOMPARE(prompter->log().last().kind, Prompter::Information);
    QCOMPARE(prompter->log().last().title, QString("Bilder Export"));
    QCOMPARE(prompter->log().last().text, QString("3 Bilder wurden exportiert."));
    QCOMPARE(QSettings().value(ImageExportNames::ImageExportPathKey).toString(), dir);
}

void TestPhotoWindowExport::keepAndReplace_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<QString>("closing");
    // The columns are: ids whose file exists beforehand, the answers as (replace, for all) pairs,
    // the ids asked about in order, the ids whose file gets new content, and the closing message.
    QTest::newRow("one kept") << QList<int>{42} << Answers{{false, false}} << QList<int>{42}
                              << QList<int>{41, 43} << "2 Bilder wurden exportiert.";
    // The walk goes from the highest row down; keeping without "Für alle" asks again.
    QTest::newRow("all kept one by one")
        << QList<int>{41, 42, 43} << Answers{{false, false}, {false, false}, {false, false}}
        << QList<int>{43, 42, 41} << QList<int>{} << "Es wurden keine Bilder exportiert.";
    // Keeping for all asks once, at 43, and then skips 42 and 41 without asking.
    QTest::newRow("kept for all") << QList<int>{41, 42, 43} << Answers{{false, true}} << QList<int>{43}
                                  << QList<int>{} << "Es wurden keine Bilder exportiert.";
    // Replacing for all asks once, at 43. After that, 41 is replaced silently and 42, which did
    // not exist, is simply written.
    QTest::newRow("replaced for all") << QList<int>{41, 43} << Answers{{true, true}} << QList<int>{43}
                                      << QList<int>{41, 42, 43} << "3 Bilder wurden exportiert.";
}

void TestPhotoWindowExport::keepAndReplace()
{
    QFETCH(QList<int>, existing);
    QFETCH(Answers, answers);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, written);
    QFETCH(QString, closing);
    bound();
    const QString dir = folder("keep");
    for (int id : existing) {
        // Each existing file holds "old", so a rewritten file can be told apart by its content;
        // the id is padded to four digits, as the export does.
        QFile file(dir + "/" + Base + QString("%1.png").arg(id, 4, 10, QChar('0')));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    selectAll();
    prompter->answerText(dir);
    QStringList questions;
    QStringList others;
    whileModal([&](QWidget *modal) {
        // The format dialog is accepted unchanged, which yields .png files like the pre-made ones.
        if (modal->objectName() == "KQRImageFileFormatDialogClass") {
            modal->findChild<QPushButton *>("pushButtonOK")->click();
            return;
        }
        if (modal->objectName() != "KQRFileExistsDialogClass") {
            others << modal->objectName();
            return;
        }
        questions << modal->findChild<QLabel *>("labelMessage")->text();
        // Past the end of the list, value() returns (false, false), so an extra question keeps the
        // file without "Für alle".
        const auto answer = answers.value(questions.size() - 1);
        modal->findChild<QCheckBox *>("checkBoxForAll")->setChecked(answer.second);
        modal->findChild<QPushButton *>(answer.first ? "pushButtonReplaceFile" : "pushButtonKeepFile")
            ->click();
    });
    clickExport();
    QVERIFY2(others.isEmpty(), qPrintable(others.join(", ")));
    QStringList expectedQuestions;
    for (int id : asked)
        expectedQuestions << QString("Es existiert bereits eine Datei\n%1%2\nim Zielordner.\nMöchten Sie die "
                                     "Datei ersetzen?")
                                 .arg(Base)
                                 .arg(id, 4, 10, QChar('0'));
    QCOMPARE(questions, expectedQuestions);
    for (int id : {41, 42, 43}) {
        QFile file(dir + "/" + Base + QString("%1.png").arg(id, 4, 10, QChar('0')));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A file differs from "old" exactly when its id is in written.
        QCOMPARE(file.readAll() != "old", written.contains(id));
    }
    QCOMPARE(prompter->log().last().text, closing);
}

void TestPhotoWindowExport::cancelStopsTheWalk()
{
    bound();
    const QString dir = folder("cancel");
    selectAll();
    prompter->answerText(dir);
    whileModal([](QWidget *modal) {
        if (modal->objectName() == "KQRImageFileFormatDialogClass")
            modal->findChild<QPushButton *>("pushButtonOK")->click();
    });
    // The progress dialog shows only after a delay; its cancel is there from the first photo on.
    QList<QPointer<QProgressDialog>> progress;
    // A second polling timer looks for the window's progress dialog and cancels it the first time
    // it appears. The QPointer list remembers dialogs already handled, and its entries turn null
    // if a dialog is deleted.
    QTimer cancel;
    cancel.setInterval(0);
    connect(&cancel, &QTimer::timeout, &cancel, [&] {
        if (auto *dialog = window->findChild<QProgressDialog *>(); dialog && !progress.contains(dialog)) {
            progress << dialog;
            QCOMPARE(dialog->windowTitle(), QString("Bilder Export"));
            QCOMPARE(dialog->labelText(), QString("Bilder werden exportiert..."));
            dialog->cancel();
        }
    });
    cancel.start();
    clickExport();
    // Exactly one progress dialog appeared, and only the file for photo 43 exists: the walk begins
    // at the highest row, and the cancel stops it before the next photo.
    QCOMPARE(progress.size(), 1);
    QCOMPARE(files(dir), QStringList{Base + "0043.png"});
    QCOMPARE(prompter->log().last().text, QString("1 Bilder wurden exportiert."));
}

QTEST_MAIN(TestPhotoWindowExport)
#include "tst_photowindowexport.moc"
