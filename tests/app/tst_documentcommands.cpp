#include "../lifecycle/tinymount.h"
#include "../sync/syncfixture.h"
#include "app/kqrmainwindow.h"
#include "app/settingsexchange/kqrsettingsexchange.h"
#include "app/startup.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backuprotation.h"
#include "filevalue.h"
#include "modaldriver.h"
#include "platform/scriptedprompter.h"
#include "sync/kqrsynclist.h"
#include "testenv.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace
{
// The project name in a document file; empty when it has none.
QString projectNameIn(const QString &file)
{
    return valueIn(file, "SELECT name FROM kqr").toString();
}

// Makes a saved document bigger by blobs random blocks of bytes each, in a table of its own.
bool padDocument(const QString &path, int blobs, int bytes)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "grow");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec("CREATE TABLE padding (data BLOB)");
            for (int i = 0; ok && i < blobs; ++i)
                ok = q.exec(QString("INSERT INTO padding VALUES (randomblob(%1))").arg(bytes));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("grow");
    return ok;
}
} // namespace

// The document commands of the main window on real files in a temporary folder.
class TestDocumentCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { doc_modified = false; }

    void largeFileAsksAfterOpen();
    void everySaveKeepsASettingsBackup();
    void masterDataExportSwitchesToTheFollowUp();
    void followUpThatCannotBeOpenedKeepsTheSourceOpen();
    void cancelledOpenLeavesTheDocumentUntouched();
    void oldFormatIsRefusedBeforeTheSaveQuestion();
    void saveQuestion_data();
    void saveQuestion();
    void saveAsThenOpenAndRecentFiles();
    void saveAsShowsTheSameReportWithItsNumberMended();
    void refusedFileLeavesTheDiaryOpen_data();
    void refusedFileLeavesTheDiaryOpen();
    void sampleProjectIsProtected();
    void cancelledCloseKeepsTheWindow();
    void workingCopyLeftBehindDoesNotEmptyTheWindow();
    void recoveredWorkIsNotLostOnQuit();
    void startAfterACrashWithANewerMobileCopy();
    void damagedLargeFileClosesWhenTheWindowIsFree();
    void compactionKeepsTheWindowBusy();

private:
    // A saved document file at path, made through New and Save As.
    void makeDocument(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &path);
    // What a crash leaves: the document at path, saved, and beside it a working copy with a
    // project name that was never saved.
    void crashWithUnsavedName(ScriptedPrompter &prompter, const QString &path, const QString &name);
    QScopedPointer<TestEnv> env;
};

void TestDocumentCommands::initTestCase()
{
    env.reset(new TestEnv);
}

void TestDocumentCommands::init()
{
    QSettings().clear();
    doc_modified = false;
}

void TestDocumentCommands::makeDocument(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &path)
{
    prompter.answerText(path);
    QCOMPARE(w.saveDocument(true, true), 0);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(w.getDocument()->getFilepath(), path);
}

void TestDocumentCommands::crashWithUnsavedName(ScriptedPrompter &prompter, const QString &path,
                                                const QString &name)
{
    const QString wc = path + ".workingcopy";
    const QString crashed = path + ".kopie";
    {
        KQRMainWindow w;
        makeDocument(w, prompter, path);
        QSqlQuery update(KQRDocument::db);
        update.prepare("UPDATE kqr SET name = ?");
        update.addBindValue(name);
        QVERIFY(update.exec());
        QVERIFY(QFile::copy(wc, crashed));
        prompter.answer(QMessageBox::Discard);
        QVERIFY(w.close());
    }
    QVERIFY(QFile::rename(crashed, wc));
}

void TestDocumentCommands::largeFileAsksAfterOpen()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString path = env->file("gross.wl2");
    makeDocument(w, prompter, path);
    w.ui.actionFileNew->trigger();
    // Over one megabyte of 1,024,000 bytes, above a threshold of 0.
    QVERIFY(padDocument(path, 1, 2150000));
    QSettings().setValue("file/FileSize", 1);

    // The size dialog comes up; the choice not to warn again is kept in the file.
    QString shown;
    onModalDialog<QDialog>(&w, [&shown](QDialog *dialog) {
        shown = dialog->windowTitle() + "|" + dialog->findChild<QLabel *>("messageLabel")->text();
        dialog->findChild<QCheckBox *>("dontShowAgainCheckBox")->setChecked(true);
        dialog->findChild<QPushButton *>("cancelButton")->click();
    });
    prompter.clear();
    QCOMPARE(w.openDocument(path, false, false), 0);
    QCOMPARE(shown, QString("Datei-Information|Diese Datei hat eine Größe von 2 MB.\nSie können eine "
                            "Folgedatei anlegen, indem Sie die Stammdaten exportieren."));
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump())); // no second box about the size
    QCOMPARE(w.getDocument()->noFileSizeWarning(), 1);

    // Asked again, the dialog would block here; no dialog and the document is open.
    w.ui.actionFileNew->trigger();
    QObject guard;
    bool again = false;
    onModalDialog<QDialog>(&guard, [&again](QDialog *dialog) {
        again = true;
        dialog->reject();
    });
    QCOMPARE(w.openDocument(path, false, false), 0);
    QVERIFY(!again);
    QCOMPARE(w.getDocument()->getFilepath(), path);
}

void TestDocumentCommands::everySaveKeepsASettingsBackup()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(folder).removeRecursively();
    QSettings().setValue("file/NumberOfBackups", 1);
    QSettings().setValue("sketch/width", 101);
    makeDocument(w, prompter, env->file("Sicherung.wl2"));
    prompter.clear();
    // Each save writes the settings as they are once it is done (behind the window, so the
    // test waits for it); the newest is number 01.
    for (int save = 2; save <= 14; ++save) {
        QSettings().setValue("sketch/width", 100 + save);
        w.ui.actionFileSave->trigger();
        w.getDocument()->finishWorkBehindSave();
    }
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    QStringList expected;
    for (int n = 1; n <= 12; ++n)
        expected << QString("WKB-Settings.%1.sxf").arg(n, 2, 10, QChar('0'));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    // Each is a real settings-exchange file.
    for (const auto &[file, width] :
         {std::pair{"WKB-Settings.01.sxf", 114}, std::pair{"WKB-Settings.12.sxf", 103}}) {
        QSettings().setValue("sketch/width", 800);
        const auto result = KQRSettingsExchange::importSettings(folder + "/" + file,
                                                                KQRSettingsExchange::ImportMode::Restore, &w);
        QVERIFY2(result.complete, file);
        QCOMPARE(QSettings().value("sketch/width").toInt(), width);
    }
}

void TestDocumentCommands::masterDataExportSwitchesToTheFollowUp()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString source = env->file("Bauabschnitt 1.wl2");
    QDir().mkpath(env->file("folge"));
    makeDocument(w, prompter, source);
    prompter.clear();
    prompter.answerText(env->file("folge/Bauabschnitt 2")); // the suffix is added
    w.ui.actionExportMasterData->trigger();
    const QString target = env->file("folge/Bauabschnitt 2.wl2");
    QVERIFY2(prompter.count(Prompter::Warning) + prompter.count(Prompter::Critical) == 0,
             qPrintable(prompter.dump()));
    QCOMPARE(prompter.log().first().kind, Prompter::SaveFile);
    QCOMPARE(prompter.log().first().title, QString("Stammdaten Export"));
    QCOMPARE(w.getDocument()->getFilepath(), target);
    QCOMPARE(w.windowTitle(), QString("Bauabschnitt 2.wl2 - Werkolog"));
    QCOMPARE(QSettings().value("fileDialogPaths/masterDataExportPath").toString(), env->file("folge"));
    QCOMPARE(w.recentFiles().first(), source); // the source was saved; the follow-up is not listed
}

void TestDocumentCommands::followUpThatCannotBeOpenedKeepsTheSourceOpen()
{
    // A name the open refuses (the old format's suffix): the follow-up is written, but the
    // window does not stand without a document afterwards; the saved source is open again.
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString source = env->file("Abschnitt Ä.wl2");
    makeDocument(w, prompter, source);
    prompter.clear();
    const QString target = env->file("Folge Ö.wkb");
    prompter.answerText(target);
    w.ui.actionExportMasterData->trigger();
    QVERIFY(QFileInfo::exists(target));
    QVERIFY2(w.getDocument()->isStateValid(), qPrintable(prompter.dump()));
    QCOMPARE(w.getDocument()->getFilepath(), source);
    QVERIFY(w.getDocument()->exportedTo());
}

void TestDocumentCommands::cancelledOpenLeavesTheDocumentUntouched()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    KQRDocument *doc = w.getDocument();
    const QString workingCopy = doc->getFilepathWorkingCopy();
    QVERIFY(doc->isStateNew());
    doc_modified = true;

    w.ui.actionFileOpen->trigger(); // the dialog is cancelled (unscripted)
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().kind, Prompter::OpenFile);
    QCOMPARE(prompter.log().first().title, QString("Dokument öffnen"));
    // No save question, nothing closed or replaced, the edits still count as unsaved.
    QVERIFY(doc->isStateValid());
    QCOMPARE(doc->getFilepathWorkingCopy(), workingCopy);
    QVERIFY(doc_modified);
    QCOMPARE(w.windowTitle(), QString("Neues Dokument - Werkolog"));
}

void TestDocumentCommands::oldFormatIsRefusedBeforeTheSaveQuestion()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString workingCopy = w.getDocument()->getFilepathWorkingCopy();
    doc_modified = true;
    prompter.answerText(env->file("alt.WKB"));
    QCOMPARE(w.openDocument(QString(), false, false), 2);
    QCOMPARE(prompter.count(Prompter::Information), 1);
    QCOMPARE(prompter.log().last().title, QString("Dateiformat"));
    QCOMPARE(prompter.count(Prompter::Question), 0);
    QCOMPARE(w.getDocument()->getFilepathWorkingCopy(), workingCopy);
    QVERIFY(doc_modified);
}

void TestDocumentCommands::saveQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // QMessageBox button, 0 for none
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("stillModified");
    QTest::addColumn<int>("questions");
    QTest::newRow("unmodified: nothing asked") << false << 0 << 0 << false << 0;
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << 1 << true << 1;
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << 0 << false << 1;
    // Save of a new document asks for a name; the cancelled dialog cancels the question.
    QTest::newRow("save, name cancelled") << true << int(QMessageBox::Save) << 1 << true << 1;
}

void TestDocumentCommands::saveQuestion()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(bool, stillModified);
    QFETCH(int, questions);
    ScriptedPrompter prompter;
    KQRMainWindow w;
    doc_modified = modified;
    if (answer)
        prompter.answer(QMessageBox::StandardButton(answer));
    QCOMPARE(w.saveDocument(false, false), result);
    QCOMPARE(doc_modified, stillModified);
    QCOMPARE(prompter.count(Prompter::Question), questions);
    if (questions) {
        QCOMPARE(prompter.log().first().title, QString("Dokument geändert"));
        QCOMPARE(prompter.log().first().text,
                 QString("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"));
    }
    QVERIFY(w.getDocument()->isStateNew()); // nothing was saved
}

void TestDocumentCommands::saveAsThenOpenAndRecentFiles()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString a = env->file("Halle 3.wl2");
    const QString b = env->file("Halle 4.wl2");
    makeDocument(w, prompter, a);
    QCOMPARE(w.windowTitle(), QString("Halle 3.wl2 - Werkolog"));
    QVERIFY(!doc_modified);
    w.ui.actionFileNew->trigger();
    QVERIFY(w.getDocument()->isStateNew());
    makeDocument(w, prompter, b);
    QCOMPARE(w.recentFiles(), QStringList({b, a}));
    QCOMPARE(QSettings().value("recentFileList").toStringList(), QStringList({b, a}));

    // An explicit save of an unchanged document still writes it.
    const QDateTime before = QFileInfo(b).lastModified();
    QTest::qWait(1100);
    prompter.clear();
    w.ui.actionFileSave->trigger();
    QCOMPARE(prompter.count(Prompter::Question), 0);
    QVERIFY(QFileInfo(b).lastModified() > before);

    // Through the dialog the file moves to the front; from the menu the order stays.
    prompter.answerText(a);
    w.ui.actionFileOpen->trigger();
    QCOMPARE(w.windowTitle(), QString("Halle 3.wl2 - Werkolog"));
    QCOMPARE(w.recentFiles(), QStringList({a, b}));
    const QList<QAction *> entries = w.ui.menuFileRecent->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(1)->text(), QString("Halle 4.wl2"));
    QCOMPARE(entries.at(1)->data().toString(), b);
    entries.at(1)->trigger();
    QCOMPARE(w.windowTitle(), QString("Halle 4.wl2 - Werkolog"));
    QCOMPARE(w.recentFiles(), QStringList({a, b}));

    // The same path once; absolute, but links are not resolved.
    const QString link = env->file("Verweis.wl2");
    QVERIFY(QFile::link(b, link));
    w.addRecentFile(link);
    QCOMPARE(w.recentFiles(), QStringList({link, a, b}));
    w.addRecentFile(env->path() + "/sub/../Halle 3.wl2");
    QCOMPARE(w.recentFiles(), QStringList({a, link, b}));
}

// Save As reopens the document under its new name: the editor shows the report it showed, and
// a number that disagrees with its report's lock state is brought in line in the window, as
// every open does.
void TestDocumentCommands::saveAsShowsTheSameReportWithItsNumberMended()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    makeDocument(w, prompter, env->file("Bauteil A.wl2"));
    KQRDocument *doc = w.getDocument();
    QVERIFY(doc->appendEntry() >= 0);
    QVERIFY(doc->appendEntry() >= 0);
    KQRSqlTableModel *all = doc->modelEntryAll();
    QCOMPARE(all->rowCount(), 3);
    const auto rowOf = [&](const QString &number) {
        for (int row = 0; row < all->rowCount(); ++row)
            if (all->data(row, "number", Qt::EditRole).toString() == number)
                return row;
        return -1;
    };
    const int second = rowOf("002 (Entwurf)");
    QVERIFY(second >= 0 && rowOf("003 (Entwurf)") >= 0);
    QVERIFY(doc->lockEntry(second, true));
    const int shown = all->data(second, "id", Qt::EditRole).toInt();
    const int draft = all->data(rowOf("003 (Entwurf)"), "id", Qt::EditRole).toInt();
    QVERIFY2(all->submitAll(), qPrintable(all->lastError().text()));
    // The third report's number lost its draft suffix in the file, as another program may leave it.
    QSqlQuery strip(KQRDocument::db);
    QVERIFY(strip.exec(QString("UPDATE entry SET number = '003' WHERE id = %1").arg(draft)));
    w.ui.widgetEntry->actionGoto(all->rowById(shown), -1);
    QCOMPARE(w.ui.widgetEntry->currentEntryId(), shown);

    const QString copy = env->file("Bauteil A Kopie.wl2");
    prompter.answerText(copy);
    QCOMPARE(w.saveDocument(true, true), 0);
    QVERIFY2(prompter.count(Prompter::Critical) == 0, qPrintable(prompter.dump()));
    QCOMPARE(doc->getFilepath(), copy);
    QVERIFY(!doc->savedWithoutReopening());
    QCOMPARE(w.ui.widgetEntry->currentEntryId(), shown);
    all = doc->modelEntryAll();
    QStringList numbers;
    for (int row = 0; row < all->rowCount(); ++row)
        numbers << all->data(row, "number", Qt::EditRole).toString();
    numbers.sort();
    QCOMPARE(numbers, (QStringList{"001 (Entwurf)", "002", "003 (Entwurf)"}));
}

// A file that is no diary is refused before anything happens to the diary in the window.
void TestDocumentCommands::refusedFileLeavesTheDiaryOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text") << "text"
                          << "keine Datenbank";
    QTest::newRow("another program's database") << "foreign"
                                                << "Tabelle kqr fehlt";
    QTest::newRow("empty file") << "empty"
                                << "Tabelle kqr fehlt";
    QTest::newRow("newer version") << "newer"
                                   << "mit einer neueren Version der Werkolog Software erstellt";
    QTest::newRow("missing") << "missing"
                             << "existiert nicht.";
}

void TestDocumentCommands::refusedFileLeavesTheDiaryOpen()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString path = env->file(QString("Tagebuch-%1.wl2").arg(file));
    makeDocument(w, prompter, path);
    QVERIFY(QSqlQuery(KQRDocument::db).exec("UPDATE kqr SET name = 'In Arbeit'"));
    doc_modified = true;
    KQRDocument *doc = w.getDocument();
    const QString workingCopy = doc->getFilepathWorkingCopy();
    const QString title = w.windowTitle();

    const QString other = env->file(QString("Fremd-%1.wl2").arg(file));
    if (file == "text" || file == "empty") {
        QVERIFY(syncfixture::write(other, file == "text" ? "Dies ist keine Datenbank.\n" : ""));
    } else if (file != "missing") {
        if (file == "newer")
            QVERIFY(QFile::copy(path, other));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(other);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(file == "newer"
                                           ? "UPDATE meta SET value = '0.9' WHERE key = 'fileversion'"
                                           : "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
    }
    const QByteArray otherBefore = syncfixture::read(other);

    prompter.clear();
    prompter.answerText(other);
    w.ui.actionFileOpen->trigger();
    // One message with the reason in German words; no save question, nothing closed.
    QCOMPARE(prompter.count(Prompter::Question), 0);
    QVERIFY2(prompter.hasText(reason), qPrintable(prompter.dump()));
    QCOMPARE(prompter.count(Prompter::Warning) + prompter.count(Prompter::Critical), 1);
    QVERIFY(doc->isStateValid());
    QCOMPARE(doc->getFilepath(), path);
    QCOMPARE(doc->getFilepathWorkingCopy(), workingCopy);
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(doc_modified);
    QSqlQuery q(KQRDocument::db);
    QVERIFY(q.exec("SELECT name FROM kqr") && q.next());
    QCOMPARE(q.value(0).toString(), QString("In Arbeit"));
    // The refused file is as it was, with nothing left beside it.
    QCOMPARE(syncfixture::read(other), otherBefore);
    QVERIFY(!QFileInfo::exists(other + ".workingcopy"));
    QVERIFY(!QFileInfo::exists(other + ".workingcopy.lock"));

    // A diary still opens after the save question, replacing the one in the window.
    prompter.clear();
    prompter.answer(QMessageBox::Discard);
    const QString good = env->file(QString("Gut-%1.wl2").arg(file));
    QVERIFY(QFile::copy(path, good));
    QCOMPARE(w.openDocument(good, false, false), 0);
    QCOMPARE(prompter.count(Prompter::Question), 1);
    QCOMPARE(doc->getFilepath(), good);
    QVERIFY(!QFileInfo::exists(workingCopy));
}

void TestDocumentCommands::sampleProjectIsProtected()
{
    // The program finds the sample project at "../Projects/" beside itself; put the one
    // built for the program there for this test program too.
    const QString sample = KQRMainWindow::demoProjectPath();
    const QString built =
        QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) + "/src/Projects/Musterprojekt.wl2";
    QVERIFY2(QFileInfo::exists(built), qPrintable(built));
    QDir().mkpath(QFileInfo(sample).absolutePath());
    QFile::remove(sample);
    QVERIFY(QFile::copy(built, sample));
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.ui.actionOpenDemoProject->trigger();
    QVERIFY2(w.getDocument()->isStateValid(), qPrintable(prompter.dump()));
    QVERIFY(w.getDocument()->isDemoProject());
    QCOMPARE(w.windowTitle(), QString("Musterprojekt.wl2 - Werkolog"));
    QCOMPARE(w.ui.projectdataName->text(), QString("Musterprojekt Kita Sonnenhof"));
    QVERIFY(w.recentFiles().isEmpty());
    // A few weeks of reports with the drawn photos.
    KQRSqlTableModel *reports = w.getDocument()->modelEntryAll();
    reports->fetch_all();
    QCOMPARE(reports->rowCount(), 15);
    QSqlQuery photos(KQRDocument::db);
    QVERIFY(photos.exec("SELECT image FROM image i JOIN entry_photo p ON p.photo_image_id = i.id"));
    int pictures = 0;
    while (photos.next()) {
        QVERIFY(!QImage::fromData(photos.value(0).toByteArray(), "JPG").isNull());
        ++pictures;
    }
    QVERIFY(pictures >= 5);

    prompter.clear();
    w.ui.actionFileSaveAs->trigger();
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().title, QString("Speichern"));
    QCOMPARE(prompter.log().first().text, QString("Das Musterprojekt kann nicht gespeichert werden."));

    // Saving in the save question is refused too, which cancels the command that asked.
    prompter.clear();
    doc_modified = true;
    prompter.answer(QMessageBox::Save);
    w.ui.actionFileNew->trigger();
    QVERIFY(w.getDocument()->isDemoProject());
    QVERIFY(prompter.hasText("Das Musterprojekt kann nicht gespeichert werden."));

    // Compaction and master-data export refuse the sample project before anything happens.
    prompter.clear();
    doc_modified = false;
    w.ui.actionCompactDB->trigger();
    w.ui.actionExportMasterData->trigger();
    QCOMPARE(prompter.log().size(), 2);
    QCOMPARE(prompter.log().at(0).text,
             QString("Eine Bereinigung der Datenbank ist für das Musterprojekt nicht möglich."));
    QCOMPARE(prompter.log().at(1).text,
             QString("Ein Stammdaten-Export ist für das Musterprojekt nicht möglich."));
    QVERIFY(w.getDocument()->isDemoProject());
}

void TestDocumentCommands::workingCopyLeftBehindDoesNotEmptyTheWindow()
{
    // The document's folder turns read-only while it is open: its working copy stays behind
    // when it is closed. That is said, and New and Quit go on, since the document is closed.
    for (const QString &command : {QStringLiteral("new"), QStringLiteral("quit")}) {
        ScriptedPrompter prompter;
        KQRMainWindow w;
        const QString folder = env->file("schreibgeschützt " + command);
        ReadOnlyFolder readOnly(folder);
        const QString path = folder + "/Bau Ä.wl2";
        makeDocument(w, prompter, path);
        if (readOnly.makeReadOnly() == 0)
            QSKIP("as root a folder refuses writes only on a read-only mount, and mounting is not allowed");
        prompter.clear();
        if (command == "new") {
            w.ui.actionFileNew->trigger();
            QVERIFY2(w.getDocument()->isStateValid(), qPrintable(prompter.dump()));
            QVERIFY(w.getDocument()->isStateNew());
        } else {
            w.show();
            QVERIFY(w.close());
        }
        QVERIFY(prompter.hasText("Löschen der Datei"));
        QVERIFY(QFileInfo::exists(path + ".workingcopy"));
    }
}

void TestDocumentCommands::cancelledCloseKeepsTheWindow()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.show();
    doc_modified = true;
    prompter.answer(QMessageBox::Cancel);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(!QSettings().contains("MainWindow/geometry"));
    QVERIFY(w.getDocument()->isStateValid());

    prompter.answer(QMessageBox::Discard);
    QVERIFY(w.close());
    QVERIFY(QSettings().contains("MainWindow/geometry"));
    QVERIFY(!w.getDocument()->isStateValid());
}

void TestDocumentCommands::recoveredWorkIsNotLostOnQuit()
{
    ScriptedPrompter prompter;
    const QString path = env->file("Absturz.wl2");
    const QString wc = path + ".workingcopy";
    crashWithUnsavedName(prompter, path, "Nach dem Absturz");

    KQRMainWindow w;
    w.show();
    prompter.clear();
    prompter.answer(QMessageBox::Yes);
    QCOMPARE(w.openDocument(path, false, false), 0);
    QVERIFY(prompter.log().first().text.contains("Arbeitskopie"));
    // Quitting asks, and saving keeps the recovered work.
    prompter.clear();
    prompter.answer(QMessageBox::Save);
    QVERIFY(w.close());
    QVERIFY2(prompter.hasText("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"),
             qPrintable(prompter.dump()));
    QVERIFY(!QFile::exists(wc));
    QCOMPARE(projectNameIn(path), QString("Nach dem Absturz"));
}

// The program was killed with unsaved work; meanwhile the mobile app saved the document. The
// start's synchronisation asks first, keeps both versions and says where; the start's open
// ("-file") takes the work up, and saving it sends it to the exchange folder.
void TestDocumentCommands::startAfterACrashWithANewerMobileCopy()
{
    ScriptedPrompter prompter;
    const QString exchange = syncfixture::makeDropbox(env->file("Dropbox"));
    const QString path = env->file("Baustelle Mobil.wl2");
    const QString wc = path + ".workingcopy";
    crashWithUnsavedName(prompter, path, "Am Schreibtisch");
    const QString mobile = exchange + "/Baustelle Mobil.wl2";
    QVERIFY(QFile::copy(path, mobile));
    KQRSyncList().addSyncFile2List(path, {syncfixture::mtime(path), syncfixture::mtime(mobile)});
    QVERIFY(execIn(mobile, "UPDATE kqr SET name = 'Auf der Baustelle'"));
    QVERIFY(syncfixture::touch(mobile, syncfixture::mtime(path).addSecs(120)));

    prompter.clear();
    prompter.answer(QMessageBox::Yes);
    KQRMainWindow w; // synchronises the listed documents
    QCOMPARE(w.openDocument(path, false, true), 0);
    QCOMPARE(prompter.count(Prompter::Question), 1);
    const QString backup = env->file("Baustelle Mobil.dropbox_backup.wl2");
    QVERIFY2(prompter.hasText(QDir::toNativeSeparators(backup)) &&
                 prompter.hasText(QDir::toNativeSeparators(wc)),
             qPrintable(prompter.dump()));
    QCOMPARE(w.getDocument()->modelKqr()->data(0, "name", Qt::EditRole).toString(),
             QString("Am Schreibtisch"));
    QVERIFY(doc_modified);
    QCOMPARE(projectNameIn(backup), QString("Auf der Baustelle"));

    prompter.clear();
    w.ui.actionFileSave->trigger();
    QVERIFY2(prompter.count(Prompter::Critical) == 0, qPrintable(prompter.dump()));
    QCOMPARE(projectNameIn(path), QString("Am Schreibtisch"));
    QCOMPARE(projectNameIn(mobile), QString("Am Schreibtisch"));
    QCOMPARE(projectNameIn(backup), QString("Auf der Baustelle"));
}

// A large file is read for damage while it is open. Found damaged, it is closed unsaved, but
// never under a dialog; the window then stands with a new document.
void TestDocumentCommands::damagedLargeFileClosesWhenTheWindowIsFree()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString path = env->file("beschaedigt.wl2");
    makeDocument(w, prompter, path);
    w.ui.actionFileNew->trigger();
    QVERIFY(padDocument(path, 17, 2097152));
    {
        // Pages deep inside the padding, which the open never reads.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(qint64(5000) * 4096));
        QCOMPARE(file.write(QByteArray(4 * 4096, '\0')), qint64(4 * 4096));
    }
    QSettings().setValue("file/FileSize", 100000);
    auto fileBytes = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes(path);

    // Another connection holding the file decides when its reading can start.
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
        prompter.clear();
        QCOMPARE(w.openDocument(path, false, false), 0);
        QCOMPARE(w.getDocument()->getFilepath(), path);
        QSqlQuery(holder).exec("ROLLBACK");
        holder.close();
    }
    QSqlDatabase::removeDatabase("holder");

    // A dialog is up when the answer comes: the document stays until it is closed.
    QDialog dialog(&w);
    bool openUnderDialog = false;
    QTimer poll;
    int afterAnswer = 0;
    connect(&poll, &QTimer::timeout, &dialog, [&] {
        const bool answered = w.getDocument()->isDamaged() || w.getDocument()->getFilepath() != path;
        if (answered && ++afterAnswer > 10) {
            openUnderDialog = w.getDocument()->isStateValid() && w.getDocument()->getFilepath() == path;
            dialog.accept();
        }
    });
    poll.start(20);
    QTimer::singleShot(120000, &dialog, &QDialog::reject);
    dialog.exec();
    poll.stop();
    QVERIFY(openUnderDialog);

    QTRY_VERIFY_WITH_TIMEOUT(w.getDocument()->isStateNew(), 120000);
    QVERIFY(w.getDocument()->isStateValid());
    QVERIFY(!w.getDocument()->isDamaged());
    QVERIFY2(prompter.hasText("beschädigt"), qPrintable(prompter.dump()));
    QCOMPARE(fileBytes(path), before);
    QVERIFY(!QFileInfo::exists(path + ".workingcopy"));
}

void TestDocumentCommands::compactionKeepsTheWindowBusy()
{
    // The compaction lets timers run from its question to its report. What waits for the
    // window to be free (the welcome page, a document a later start hands over) must not come
    // in the middle: another document opened there would be the one rebuilt.
    ScriptedPrompter prompter;
    KQRMainWindow w;
    const QString handed = env->file("Übergeben.wl2");
    const QString compacted = env->file("Bereinigt.wl2");
    makeDocument(w, prompter, handed);
    w.ui.actionFileNew->trigger();
    makeDocument(w, prompter, compacted);
    prompter.clear();

    bool compacting = false;
    bool ran = false;
    bool ranWhileCompacting = false;
    QTimer::singleShot(0, &w, [&] {
        Startup::whenFree(&w, [&w] { return w.isBusyWithDocument(); }, [&] {
            ran = true;
            ranWhileCompacting = compacting;
            w.openDocument(handed, false, false);
        });
    });
    compacting = true;
    w.ui.actionCompactDB->trigger();
    compacting = false;
    QVERIFY(!ranWhileCompacting);
    QVERIFY2(prompter.hasText("erfolgreich bereinigt"), qPrintable(prompter.dump()));
    QVERIFY(QFileInfo::exists(BackupRotation::backupName(compacted, 0)));
    QVERIFY(!QFileInfo::exists(BackupRotation::backupName(handed, 0)));
    QTRY_VERIFY(ran);
    QCOMPARE(w.getDocument()->getFilepath(), handed);
}

QTEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
