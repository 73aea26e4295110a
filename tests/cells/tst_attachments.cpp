/*
 * Checks KQRFileLineEdit, the cell editor that copies a chosen file into the proj_files folder
 * beside the project under a numbered name, opens it and marks it for removal. init builds a
 * project in a new temporary folder, opens it as KQRDocument::theDocument and puts in a
 * ScriptedPrompter, which answers file dialogs and records messages, and a RecordingOpener, which
 * records the URLs it is asked to open. Tests drive the edit through its click slots, keys or the
 * table delegate, then look at its text, the folder, counter.txt and the document's list of files
 * to remove.
 */
#include "cellsfixture.h"
#include "editor/cells/kqrfilelineedit.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace CellsFixture;

class TestAttachments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numbering();
    void garbageCounter();
    void unsavedDocument();
    void openAndRemoveMissing();
    void failedOpenIsShown();
    void buttonsByKeyboard();
    void namesReachNothingOutside_data();
    void namesReachNothingOutside();
    void removedFileGoesAtSaveWhenUnnamed_data();
    void removedFileGoesAtSaveWhenUnnamed();
    void emptyCellLeftAloneStaysUnchanged_data();
    void emptyCellLeftAloneStaysUnchanged();
    void largeFileCopiedBehindProgress_data();
    void largeFileCopiedBehindProgress();

private:
    // The attachment folder the edit is expected to use: proj_files next to proj.wl2 in the test's
    // temporary folder.
    QString folder() const { return dir->path() + QStringLiteral("/proj_files"); }
    QString source(const QString &name) const;
    QByteArray counterBytes() const;
    // env lives for the whole run; the other members are made in init and dropped in cleanup for
    // every test.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<RecordingOpener> opener;
};

void TestAttachments::initTestCase()
{
    env = std::make_unique<TestEnv>();
}

void TestAttachments::init()
{
    // Each test gets its own project folder; QTemporaryDir fills in the XXXXXX and deletes the
    // folder with everything in it when reset.
    dir = std::make_unique<QTemporaryDir>(env->file(QStringLiteral("projXXXXXX")));
    const QString path = dir->path() + QStringLiteral("/proj.wl2");
    QVERIFY(build(path));
    prompter = std::make_unique<ScriptedPrompter>();
    opener = std::make_unique<RecordingOpener>();
    doc = std::make_unique<KQRDocument>();
    // openDocument answers 0 on success, and the opened document must become the static current
    // document.
    QCOMPARE(doc->openDocument(path), 0);
    QCOMPARE(KQRDocument::theDocument, doc.get());
    // Drops whatever opening the document recorded, so each test counts only its own prompts.
    prompter->clear();
}

void TestAttachments::cleanup()
{
    // unsavedDocument closes this document itself, so it is closed here only while still valid.
    if (doc->isStateValid())
        doc->closeDocument();
    // The document goes before the temporary folder, whose removal deletes the project file and
    // every attachment.
    doc.reset();
    opener.reset();
    prompter.reset();
    dir.reset();
}

QString TestAttachments::source(const QString &name) const
{
    // Source files go under outside/, a sibling of proj_files, so every copy really leaves its
    // folder; the content names the file so copies can be told apart. If the file cannot be
    // written the path is returned anyway.
    const QString path = dir->path() + QStringLiteral("/outside/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("content of " + name.toUtf8());
    return path;
}

QByteArray TestAttachments::counterBytes() const
{
    QFile file(folder() + QStringLiteral("/counter.txt"));
    // An absent or unreadable counter reads as an empty array, which matches no expected value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestAttachments::numbering()
{
    // With false the edit can attach and remove; either way it is read-only for typing, so names
    // come only from the file dialog.
    KQRFileLineEdit edit(nullptr, false);
    QVERIFY(edit.isReadOnly());
    const struct {
        QString chosen;
        QString name;
        QByteArray counter; // Qt data stream string: byte count, then UTF-16 big endian
    } steps[] = {
        {source(QStringLiteral("plan.pdf")), QStringLiteral("plan_00001.pdf"),
         QByteArray("\0\0\0\2\0001", 6)},
        {source(QStringLiteral("plan.pdf")), QStringLiteral("plan_00002.pdf"),
         QByteArray("\0\0\0\2\0002", 6)},
        {source(QStringLiteral("notiz")), QStringLiteral("notiz_00003."), QByteArray("\0\0\0\2\0003", 6)},
        // Names as downloads leave them, with percent signs and digits.
        {source(QStringLiteral("Bauplan%3A Süd.pdf")), QStringLiteral("Bauplan%3A Süd_00004.pdf"),
         QByteArray("\0\0\0\2\0004", 6)},
        {source(QStringLiteral("Rechnung%2B%1.pdf")), QStringLiteral("Rechnung%2B%1_00005.pdf"),
         QByteArray("\0\0\0\2\0005", 6)},
    };
    // The number comes from the folder's counter, not the source: plan.pdf chosen twice gives
    // plan_00001.pdf and then plan_00002.pdf. A name without extension keeps a trailing dot
    // (notiz_00003.), and percent signs and %1 in a name stay exactly as they are.
    for (const auto &step : steps) {
        edit.setText(QString());
        prompter->answerText(step.chosen);
        edit.completer_clicked();
        QCOMPARE(edit.text(), step.name);
        QVERIFY(QFile::exists(folder() + QLatin1Char('/') + step.name));
        QCOMPARE(counterBytes(), step.counter);
    }
    // Attaching marks the document as modified.
    QVERIFY(doc_modified);
    QCOMPARE(prompter->log().size(), 5); // the file dialogs, no message
}

void TestAttachments::garbageCounter()
{
    // counter.txt gets a proper data-stream string that is not a number, which read_counter turns
    // into 0.
    QVERIFY(QDir().mkpath(folder()));
    {
        QFile file(folder() + QStringLiteral("/counter.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        out << QStringLiteral("abc");
    }
    const QByteArray garbage = counterBytes();
    KQRFileLineEdit edit(nullptr, false);
    QCOMPARE(edit.read_counter(folder() + QStringLiteral("/counter.txt")), 0);

    // Numbering starts again at 1; a file of that name, or the part of a copy a crash cut off,
    // is never overwritten: the attachment takes the next free number.
    QFile::copy(source(QStringLiteral("plan.pdf")), folder() + QStringLiteral("/plan_00001.pdf"));
    QFile::copy(source(QStringLiteral("plan.pdf")), folder() + QStringLiteral("/plan_00002.pdf.part"));
    QFile existing(folder() + QStringLiteral("/plan_00001.pdf"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    const QByteArray before = existing.readAll();
    existing.close();
    // With the counter at 0, number 1 is taken by a file and number 2 by a .part file, so the copy
    // becomes plan_00003.pdf and counter.txt ends with the same bytes as after the third
    // attachment in numbering.
    prompter->answerText(source(QStringLiteral("plan.pdf")));
    edit.completer_clicked();
    QVERIFY(!prompter->hasText(QStringLiteral("Die gewählte Datei konnte nicht kopiert werden.")));
    QCOMPARE(edit.text(), QStringLiteral("plan_00003.pdf"));
    QCOMPARE(counterBytes(), QByteArray("\0\0\0\2\0003", 6));
    QVERIFY(counterBytes() != garbage);
    // The file that held number 1 keeps its content and the .part file stays: neither is
    // overwritten or cleaned up.
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), before);
    QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/plan_00002.pdf.part")));
}

void TestAttachments::unsavedDocument()
{
    // The fixture document is closed so that a new, never saved document becomes current;
    // attaching then only shows the request to save first and opens no file dialog.
    doc->closeDocument();
    KQRDocument fresh;
    QVERIFY(fresh.createDocument());
    KQRFileLineEdit edit(nullptr, false);
    edit.completer_clicked();
    QVERIFY(prompter->hasText(QStringLiteral("Bitte speichern Sie zunächst das Projekt")));
    QCOMPARE(prompter->count(Prompter::OpenFile), 0);
    // fresh is closed here; cleanup then finds the first document invalid and skips it.
    fresh.closeDocument();
}

void TestAttachments::openAndRemoveMissing()
{
    KQRFileLineEdit edit(nullptr, false);
    // A name with no file behind it: opening shows the not-found message and calls no opener, and
    // removing clears the text but records no removed name, as there is no file to remove.
    edit.setText(QStringLiteral("weg_00009.pdf"));
    edit.opener_clicked();
    QVERIFY(prompter->hasText(QStringLiteral("Dokument wurde nicht gefunden")));
    QVERIFY(opener->opened.isEmpty());

    edit.remover_clicked();
    QCOMPARE(edit.text(), QString());
    QVERIFY(edit.removedName().isEmpty());

    // After a real attachment the open goes to the copy's file URL in the folder.
    prompter->answerText(source(QStringLiteral("plan.pdf")));
    edit.completer_clicked();
    edit.opener_clicked();
    QCOMPARE(opener->opened.size(), 1);
    QCOMPARE(opener->opened.first(), QUrl::fromLocalFile(folder() + QStringLiteral("/plan_00001.pdf")));

    // The read-only edit only opens.
    KQRFileLineEdit locked(nullptr, true);
    QVERIFY(!locked.attachButton());
    QVERIFY(!locked.removeButton());
    locked.setText(QStringLiteral("plan_00001.pdf"));
    // The locked edit lacks attach and remove buttons, yet its open button reaches the same
    // opener, raising the count to 2.
    locked.openButton()->click();
    QCOMPARE(opener->opened.size(), 2);
}

namespace
{
// A desktop with no program for the file's type.
class RefusingOpener : public Opener
{
public:
    // While it lives it is the Opener instance; its destructor leaves none installed, not the
    // recording opener, so it suits only the end of a test.
    RefusingOpener() { Opener::setInstance(this); }
    ~RefusingOpener() override { Opener::setInstance(nullptr); }
    // Records every URL and reports that no program opened it.
    bool openUrl(const QUrl &url) override
    {
        tried.append(url);
        return false;
    }
    QList<QUrl> tried;
};
} // namespace

void TestAttachments::failedOpenIsShown()
{
    KQRFileLineEdit edit(nullptr, false);
    prompter->answerText(source(QStringLiteral("Mängel Liste.xyz")));
    edit.completer_clicked();
    QCOMPARE(edit.text(), QStringLiteral("Mängel Liste_00001.xyz"));
    // Clears the file dialog from attaching, so the warning count covers the open alone.
    prompter->clear();

    RefusingOpener refusing;
    edit.opener_clicked();
    QCOMPARE(refusing.tried.size(), 1);
    QCOMPARE(refusing.tried.first().toLocalFile(), folder() + QStringLiteral("/Mängel Liste_00001.xyz"));
    // One warning naming the file, and the failed open leaves the cell's text as it was.
    QCOMPARE(prompter->count(Prompter::Warning), 1);
    QVERIFY(prompter->hasText(QStringLiteral("Mängel Liste_00001.xyz")));
    QCOMPARE(edit.text(), QStringLiteral("Mängel Liste_00001.xyz"));
}

// In a table Tab leaves the cell, so the keys stand in for the buttons.
void TestAttachments::buttonsByKeyboard()
{
    KQRFileLineEdit edit(nullptr, false);
    prompter->answerText(source(QStringLiteral("plan.pdf")));
    // Alt+Down attaches while the cell is empty; the second press, now with a name, opens that
    // file instead of a dialog, which is why only one file dialog is counted at the end.
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(edit.text(), QStringLiteral("plan_00001.pdf"));
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(opener->opened.size(), 1);
    QCOMPARE(opener->opened.first(), QUrl::fromLocalFile(folder() + QStringLiteral("/plan_00001.pdf")));

    // The read-only edit opens but never removes.
    KQRFileLineEdit locked(nullptr, true);
    locked.setText(edit.text());
    QTest::keyClick(&locked, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(opener->opened.size(), 2);
    // Delete on the locked edit changes nothing.
    QTest::keyClick(&locked, Qt::Key_Delete);
    QCOMPARE(locked.text(), QStringLiteral("plan_00001.pdf"));

    // On the editable edit Delete clears the text and records the name as removed.
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), QString());
    QCOMPARE(edit.removedName(), QStringLiteral("plan_00001.pdf"));
    QCOMPARE(prompter->count(Prompter::OpenFile), 1);
}

void TestAttachments::namesReachNothingOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    // Each name pointing above or outside proj_files must open nothing. The last is a legal file
    // name full of quotes and shell substitutions; it is created in the folder and must open as
    // exactly that path, while none of the marker files its commands name may appear.
    QTest::newRow("parent folder") << "../proj.wl2" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("quotes and command") << "a\"$(touch hacked)\"`touch hacked2`.pdf" << true;
}

void TestAttachments::namesReachNothingOutside()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QVERIFY(QDir().mkpath(folder()));
    // Only the legal name gets a real file; the others have nothing to open.
    if (opens)
        QVERIFY(QFile::copy(source(QStringLiteral("plan.pdf")), folder() + QLatin1Char('/') + name));
    KQRFileLineEdit edit(nullptr, false);
    edit.setText(name);
    edit.opener_clicked();
    QCOMPARE(opener->opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opener->opened.first().toLocalFile(), folder() + QLatin1Char('/') + name);
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/hacked")));
    QVERIFY(!QDir::current().exists(QStringLiteral("hacked")));
    QVERIFY(!QDir::current().exists(QStringLiteral("hacked2")));
    edit.remover_clicked();
    // Removing records a name only for the file inside the folder, and nothing reaches the
    // document's removal list without a commit.
    QCOMPARE(edit.removedName().isEmpty(), !opens);
    QVERIFY(doc->filesToRemove().isEmpty());
    // The project file, which ../proj.wl2 points at, must survive.
    QVERIFY(QFile::exists(dir->path() + QStringLiteral("/proj.wl2")));
}

void TestAttachments::removedFileGoesAtSaveWhenUnnamed_data()
{
    // committed: the editor's value reaches the model; namedAgain: another delivery names the same
    // file before saving; deleted: whether saving deletes it. The file goes only when the removal
    // is committed and no row names it any more.
    QTest::addColumn<bool>("committed");
    QTest::addColumn<bool>("namedAgain");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("removed and committed") << true << false << true;
    QTest::newRow("editor left with Escape") << false << false << false;
    QTest::newRow("another cell names it") << true << true << false;
}

void TestAttachments::removedFileGoesAtSaveWhenUnnamed()
{
    QFETCH(bool, committed);
    QFETCH(bool, namedAgain);
    QFETCH(bool, deleted);
    QVERIFY(QDir().mkpath(folder()));
    const QString file = folder() + QStringLiteral("/plan_00001.pdf");
    QVERIFY(QFile::copy(source(QStringLiteral("plan.pdf")), file));

    KQRSqlTableModel *deliveries = doc->modelEntryScheduleddelivery(1);
    KQRTableView view;
    view.setModel(deliveries);
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const QModelIndex index = deliveries->index(0, deliveries->fieldIndex(QStringLiteral("document")));
    // The editor is declared after the view, so it is destroyed first and leaves the viewport's
    // children; if the view went first it would be deleted twice.
    std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), index));
    auto *edit = qobject_cast<KQRFileLineEdit *>(widget.get());
    QVERIFY(edit);
    delegate->setEditorData(edit, index);
    QCOMPARE(edit->text(), QStringLiteral("plan_00001.pdf"));
    // Clicking remove changes only the editor; the file joins filesToRemove when setModelData
    // writes the empty value to the model.
    edit->remover_clicked();
    QVERIFY(doc->filesToRemove().isEmpty());
    if (committed)
        delegate->setModelData(edit, deliveries, index);
    QCOMPARE(doc->filesToRemove().size(), committed ? 1 : 0);
    if (namedAgain) {
        // appendEntryScheduleddelivery answers the new row, or a negative number on failure.
        const int row = doc->appendEntryScheduleddelivery(1);
        QVERIFY(row >= 0);
        deliveries->setData(row, QStringLiteral("document"), QStringLiteral("plan_00001.pdf"));
    }
    // Escape is played by never calling setModelData and reverting the model's changes.
    if (!committed)
        deliveries->revertAll();
    // Saving answers 0 and empties the removal list whether or not it deleted the file.
    QCOMPARE(doc->saveDocument(), 0);
    QCOMPARE(QFile::exists(file), !deleted);
    QVERIFY(doc->filesToRemove().isEmpty());
}

void TestAttachments::emptyCellLeftAloneStaysUnchanged_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("draft") << false;
    QTest::newRow("finished report") << true;
}

// A delivery without a document, its editor opened and left without attaching anything: the
// row is not changed (a finished report least of all).
void TestAttachments::emptyCellLeftAloneStaysUnchanged()
{
    QFETCH(bool, locked);
    // The document column is set to NULL straight in the database and the model reselected, so the
    // cell holds a null, not an empty string.
    QSqlQuery update(KQRDocument::db);
    QVERIFY(update.exec("UPDATE entry_scheduleddelivery SET document = NULL"));
    KQRSqlTableModel *deliveries = doc->modelEntryScheduleddelivery(1);
    QVERIFY(deliveries->select());
    KQRTableView view;
    view.setModel(deliveries);
    // disable_editors(false) is the locked state, as the attach-button check below shows.
    view.disable_editors(!locked);
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const QModelIndex index = deliveries->index(0, deliveries->fieldIndex(QStringLiteral("document")));
    QVERIFY(index.data(Qt::EditRole).isNull());
    std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), index));
    auto *edit = qobject_cast<KQRFileLineEdit *>(widget.get());
    QVERIFY(edit);
    QCOMPARE(edit->attachButton() == nullptr, locked);
    delegate->setEditorData(edit, index);
    // Writing the untouched empty editor back must leave the model clean and the value null rather
    // than an empty string.
    delegate->setModelData(edit, deliveries, index);
    QVERIFY(!deliveries->isDirty());
    QVERIFY(index.data(Qt::EditRole).isNull());
}

QTEST_MAIN(TestAttachments)
void TestAttachments::largeFileCopiedBehindProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("copied") << false;
    QTest::newRow("cancelled") << true;
}

void TestAttachments::largeFileCopiedBehindProgress()
{
    QFETCH(bool, cancel);
    // A film of the site: the window keeps answering while it is copied.
    const QString film = source(QStringLiteral("Rundgang.mp4"));
    {
        QFile file(film);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The film is made just larger than KQRFileLineEdit::ProgressFrom so the copy takes the
        // path with a progress dialog; a marker written at that offset later proves the tail was
        // copied.
        QVERIFY(file.resize(KQRFileLineEdit::ProgressFrom + 12345));
        QVERIFY(file.seek(KQRFileLineEdit::ProgressFrom));
        file.write("end of the film");
    }
    KQRFileLineEdit edit(nullptr, false);
    bool answered = false;
    QTimer watch;
    // A 0 ms timer fires whenever events are processed, so it runs during completer_clicked only
    // if the copy keeps the event loop going; answered records that it saw the progress dialog
    // visible, and in the cancel row it presses cancel.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *progress = edit.findChild<QProgressDialog *>();
        if (!progress || !progress->isVisible())
            return;
        answered = true;
        if (cancel)
            progress->cancel();
    });
    watch.start(0);
    prompter->answerText(film);
    edit.completer_clicked();
    watch.stop();
    QVERIFY(answered);
    const QString copy = folder() + QStringLiteral("/Rundgang_00001.mp4");
    if (cancel) {
        // Nothing attached, nothing left behind, no message: the user chose so.
        QVERIFY(edit.text().isEmpty());
        // The counter file is still written on cancel, and it is the only file in the folder.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList({QStringLiteral("counter.txt")}));
        QCOMPARE(prompter->count(Prompter::Warning), 0);
        return;
    }
    QCOMPARE(edit.text(), QStringLiteral("Rundgang_00001.mp4"));
    // The same size and the marker at the same offset show the whole film was copied.
    QCOMPARE(QFileInfo(copy).size(), QFileInfo(film).size());
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly) && copied.seek(KQRFileLineEdit::ProgressFrom));
    QCOMPARE(copied.read(15), QByteArray("end of the film"));
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2); // the copy and the counter
}

#include "tst_attachments.moc"
